#pragma once
// The animation curve node ("AnimationCurveNode" in files): the curves of
// one animated property of one object in one animation layer. Each
// component of the animated value is a channel, a child property of the
// node's compound "d"; the curves that drive a channel are its FbxAnimCurve
// sources, the first one driving evaluation. The node is a source of the
// property it animates and a member of its layer.
//
// On demand the node builds a legacy curve node that shares its channels'
// curves; it evaluates rotations through quaternions when a rotation
// interpolation mode is set, and the legacy take reading works on it.
#include <cstdint>
#include <vector>

#include "fbx/core/fbx_object.h"

namespace fbx {

class FbxAnimCurve;
class KFCurveNode;

class FbxAnimCurveNode : public FbxObject {
    FBX_OBJECT_DECLARE(FbxAnimCurveNode, FbxObject)

public:
    enum ETransformKind : uint32_t {
        eNoTransform = 0,
        eTranslation = 1,
        eRotation = 2,
        eScaling = 3,
        eQuaternion = 4
    };

    // A node in the container (the scene) named after the property ("T", "R"
    // and "S" for the local transform), with one channel per component of
    // the property's value holding that component. Null for a null
    // container or an invalid property.
    static FbxAnimCurveNode* CreateTypedCurveNode(const FbxProperty& property, FbxObject* scene);
    // "Lcl Translation", "Lcl Rotation" and "Lcl Scaling" become "T", "R" and
    // "S"; null the empty string; any other name stays.
    static FbxString ShortenTRSName(const char* name);

    FbxObject& Copy(const FbxObject& other) override;

    int GetTypedChannelCount() const { return typedChannelCount_; }
    uint32_t GetTransformKind() const { return transformKind_; }
    // The kind from the property's data type: the local transform types.
    void DetectTransformType(const FbxProperty& property);
    uint16_t GetQuaternionInterpolation() const { return rotationMode_; }
    // Modes 0 to 4 ("OFF", "Classic", "Auto", "Slerp", "Squad"); false for others.
    bool SetQuaternionInterpolation(uint16_t mode);

    // ---- Channels ----
    int GetChannelsCount() const;
    // An index of 0 or less gives the first channel; past the end an invalid property.
    FbxProperty GetChannel(int index) const;
    // The first channel for a null or empty name.
    FbxProperty GetChannelByName(const char* name) const;
    // 0 for a null or empty name, -1 when none has the name.
    int GetChannelIndex(const char* name) const;
    FbxString GetChannelName(int index) const; // empty outside the channels
    // Nothing, or the default, for a channel that does not exist.
    void SetChannelDouble(int index, double value);
    float GetChannelFloat(int index, float defaultValue) const;
    float GetChannelValueByName(const char* name, float defaultValue) const;
    // Destroys the channels after the typed ones.
    void RemoveAddedChannels();

    // ---- Curves ----
    // Of channel i of the node that Find(nodeName) gives, or of this node.
    int GetCurveCount(int channel, const char* nodeName = nullptr) const;
    FbxAnimCurve* GetCurve(int channel, int index = 0, const char* nodeName = nullptr) const;
    FbxAnimCurve* GetCurveOfNode(int channel, int index, const FbxAnimCurveNode* node) const;
    // A new curve in this node's scene connected to the channel of the node
    // that Find(nodeName) gives, its default value that of this node's
    // channel of that index or name. Null without a node name, node,
    // channel or scene.
    FbxAnimCurve* CreateCurve(const char* nodeName, int channel = 0);
    FbxAnimCurve* CreateCurveByName(const char* nodeName, const char* channelName);
    // In front, the curve becomes the channel's first source, the one that
    // evaluation uses. True when connected.
    bool ConnectToChannel(FbxAnimCurve* curve, int channel, bool inFront = false);
    bool ConnectToChannelByName(FbxAnimCurve* curve, const char* name, bool inFront = false);
    static bool ConnectToChannelProperty(FbxProperty& channel, FbxAnimCurve* curve, bool inFront = false);
    bool DisconnectFromChannel(FbxAnimCurve* curve, int channel);
    static void SetCurveDefaultValue(FbxAnimCurve* curve, double value);
    void CopyCurveDefaultsToChannels();

    // ---- Evaluation and queries ----
    // One value per channel; a channel without a curve gives its own value.
    void Evaluate(double* values, FbxTime time);
    // Widens the span by the child nodes' and the channels' first curves'
    // intervals; true when any contributed.
    bool GetAnimationInterval(FbxTimeSpan& span) const;
    bool IsAnimated(bool recursive = false) const;
    bool IsComposite() const;
    // This node when its name starts the shortened name, else the first
    // matching child node.
    FbxAnimCurveNode* Find(const char* name);
    static FbxAnimCurveNode* FindChild(FbxAnimCurveNode* node, const char* name);

    // ---- Legacy link ----
    // Builds the legacy node (unless noCreate) and fills it from the
    // current channels: their curves' cores, shared, or new cores that the
    // legacy node owns.
    KFCurveNode* GetKFCurveNode(bool noCreate = false);
    // Takes the shared cores back out of the legacy node and empties it.
    void SyncKFCurveNode();
    void ReleaseKFCurveNode();
    // A core taken out of the legacy node into a curve of the caller's must
    // lose its flag before the release, else the release destroys it.
    void ResetChannelFlag(int channel);
    bool GetChannelFlag(int channel) const;

protected:
    void Construct(const FbxObject* cloneSource) override;
    void ConstructProperties(bool forceSet) override;
    void Destruct(bool recursive) override;

private:
    // Channel i, strictly: invalid for a negative index too.
    FbxProperty ChannelAt(int index) const;
    // A new curve of this node's scene connected to the channel, with the
    // default value; null for an invalid channel or without a scene.
    FbxAnimCurve* CreateChannelCurve(FbxProperty channel, float defaultValue);
    bool FindDepth(const char* shortened, int depth, FbxAnimCurveNode*& found);
    bool IntervalOf(FbxTimeSpan& span, int depth) const;
    bool AnimatedAt(bool recursive, int depth) const;

    uint8_t typedChannelCount_ = 0;
    FbxProperty channels_; // "d"
    KFCurveNode* legacy_ = nullptr;
    std::vector<uint8_t> channelFlags_;
    bool hasChannelFlags_ = false;
    uint32_t transformKind_ = eNoTransform;
    uint16_t rotationMode_ = 0;
    std::vector<int32_t> lastKeys_; // key-index hints, one per channel of the first evaluation
};

} // namespace fbx
