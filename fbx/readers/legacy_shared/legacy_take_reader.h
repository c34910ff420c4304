#pragma once
// What the take readings of 6.x and 5.x files share. Both read an animated
// object's "Channel" blocks into legacy curve node trees and move the trees'
// curves into the curve nodes and curves of the scene; they do it through
// the handles below. While one take is read, its time warps form the set
// that "TimeWarpID" fields are resolved against.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "fbx/animation/kfcurve_node.h"
#include "fbx/core/fbx_time.h"
#include "fbx/core/fbx_types.h"

namespace fbx {

class FbxAnimCurve;
class FbxAnimCurveNode;
class FbxAnimLayer;
class FbxAnimStack;
class FbxIO;
class FbxObject;
class FbxScene;
class FbxSceneTakeRecord;
class KFCurve;

// A legacy curve node, or none. Copying or dropping a handle neither makes
// nor destroys a node; on a null handle every operation answers null, 0 or
// nothing.
class KFCurveNodeHandle {
public:
    KFCurveNodeHandle() = default;
    explicit KFCurveNodeHandle(KFCurveNode* node) : node_(node) {}
    KFCurveNode* Get() const { return node_; }
    explicit operator bool() const { return node_ != nullptr; }

    // A node of that name without value type, of layer type and id 0.
    static KFCurveNodeHandle Create(const char* name);
    // The tree of the next "Channel" field of the current block.
    static KFCurveNodeHandle CreateAndRetrieve(FbxIO* parser);
    // The next "Channel" field read into a child of `node`, made when no
    // child matches; the node that received it, null when none is left.
    static KFCurveNodeHandle Retrieve(FbxIO* parser, KFCurveNodeHandle node, bool onlyDefault);
    // The block of the field the parser is on, read into this node.
    void RetrieveLayerInfo(FbxIO* parser) const;

    // The curve node's legacy node, built from its channels; null for none.
    static KFCurveNodeHandle FromCurveNode(FbxAnimCurveNode* curveNode);
    static void ReleaseCurveNodeLink(FbxAnimCurveNode* curveNode);
    // A leaf first lets go of its curve, which it has handed on; then the
    // tree is destroyed and the handle is null.
    void Destroy();

    const char* GetUserName() const;
    KFCurveNodeHandle GetTimeWarp() const;
    KFCurveNodeHandle FindLayer(int layerId) const;
    KFCurveNodeHandle FindRecursive(const char* name) const;
    int GetChildCount() const;
    KFCurveNodeHandle GetChild(int index) const;
    // -1: the node's own curve; otherwise child i's.
    KFCurve* GetCurve(int index) const;
    // Puts the curve there without destroying the one held before.
    void SetCurve(KFCurve* curve, int index) const;

    // Samples the node with its layers (and its time warp) over the warp's
    // interval, else the node's, into one layer; false when nothing merged.
    static bool MergeLayers(KFCurveNodeHandle node, KFCurveNodeHandle timeWarp);
    static void SetTimeWarpSet(const KFCurveNodeTimeWarpSet* set) { KFCurveNode::SetTimeWarpSet(set); }

private:
    KFCurveNode* node_ = nullptr;
};

// A curve core, bare or wrapped in an animation curve, read the same way.
class KFCurveHandle {
public:
    KFCurveHandle() = default;
    static KFCurveHandle FromKFCurve(KFCurve* curve);
    // Null unless the object is an animation curve holding a core.
    static KFCurveHandle FromAnimCurve(FbxAnimCurve* curve);
    explicit operator bool() const { return core_ != nullptr || animCurve_ != nullptr; }

    float GetValue() const;
    void SetValue(float value) const;
    int KeyGetCount() const;
    // The animation curve takes over the core (destroying its own); the
    // curve's extrapolation settings become the core's.
    void AdoptKFCurve(KFCurve* curve) const;
    int GetPreExtrapolation() const;
    uint32_t GetPreExtrapolationCount() const;
    int GetPostExtrapolation() const;
    uint32_t GetPostExtrapolationCount() const;
    // Copies this curve, keys and extrapolation included, into the core of
    // the target animation curve.
    void CopyKeysInto(FbxAnimCurve* target) const;

private:
    KFCurve* Core() const;

    KFCurve* core_ = nullptr;
    FbxAnimCurve* animCurve_ = nullptr;
};

// The time warps of the take being read, by id in id order (a new entry
// goes before the entries of an equal id, so that lookups find the latest),
// each with the animation curve made for it, if any. The set holds a share
// of every warp: the channel trees that use a warp may come and go, and
// Clear destroys each warp no tree uses any more. Entries are put in order
// when they are next looked at, so that many warps read in n log n.
class LegacyTimeWarpSet {
public:
    LegacyTimeWarpSet();
    ~LegacyTimeWarpSet() { Clear(); }
    LegacyTimeWarpSet(const LegacyTimeWarpSet&) = delete;
    LegacyTimeWarpSet& operator=(const LegacyTimeWarpSet&) = delete;

    void Insert(int32_t id, KFCurveNode* warp, FbxAnimCurve* curve = nullptr);
    int GetCount() const { return static_cast<int>(entries_.size()); }
    const KFCurveNodeTimeWarpSet& Entries() const;
    // The id the warp is entered under; false when it is not in the set.
    bool FindId(const KFCurveNode* warp, int32_t& id) const;
    // The animation curve made for the warp; null for none.
    FbxAnimCurve* CurveOf(const KFCurveNode* warp) const;
    void Clear();

private:
    void Order() const;
    const size_t* IndexOf(const KFCurveNode* warp) const;

    mutable KFCurveNodeTimeWarpSet entries_;
    mutable std::vector<FbxAnimCurve*> curves_; // beside entries_, index for index
    mutable bool ordered_ = true;
    // The first entry of each warp, once ordered.
    mutable std::unordered_map<const KFCurveNode*, size_t> index_;
};

// Makes the set the one "TimeWarpID" fields are looked up in while the
// scope lives; no set afterwards.
class LegacyTimeWarpScope {
public:
    explicit LegacyTimeWarpScope(const LegacyTimeWarpSet& set) {
        KFCurveNode::SetTimeWarpSet(&set.Entries());
    }
    ~LegacyTimeWarpScope() { KFCurveNode::SetTimeWarpSet(nullptr); }
    LegacyTimeWarpScope(const LegacyTimeWarpScope&) = delete;
    LegacyTimeWarpScope& operator=(const LegacyTimeWarpScope&) = delete;
};

// Reads the "TimeWarps" block of the current block (a take's), when it has
// one: each "TW" field's id and the warp read from its "Channel". With a
// scene, the warp's curve moves into a new animation curve of the scene
// named after the warp's user name, which the record (when given) enters
// under the warp's id. Warps refer to no other warps: no set is installed
// while the block is read.
void ReadLegacyTimeWarps(FbxIO& parser, LegacyTimeWarpSet& set, FbxScene* scene, FbxSceneTakeRecord* record);

// The "Channel" fields of the current block (one object of a 5.x take) read
// into a temporary tree; each property of the object that a channel names
// takes the channel's default values, and (unless onlyDefault) the
// property's curve node in the layer, taken or made, receives copies of the
// keyed curves. The values are written as the property's own number of
// components: missing ones are 0, extra ones are left out.
void ReadLegacyObjectChannels(FbxIO& parser, FbxObject* object, FbxAnimLayer* layer, bool onlyDefault);

// The optional step after an object's channels: each property of the object
// animated in the layer has its legacy node built; a node with further
// layers gets them merged, its rotation keys unrolled (after they were
// synchronised) and its redundant constant keys removed. The legacy nodes
// stay linked to their curve nodes. Nothing for a null object or layer.
void KFCurveNodeTakeRead(FbxObject* object, FbxAnimLayer* layer);

// Moves every key of the curves by the shift; values and key attributes stay.
// Times beyond the representable range stop at its ends.
void ShiftLegacyTakeCurves(const std::vector<FbxAnimCurve*>& curves, FbxTime shift);
// The same for the curves of the stack on every node of the scene.
void ShiftLegacySceneCurves(FbxScene* scene, FbxAnimStack* stack, FbxTime shift);

// Enters the current field's block; a block that failed its check, which
// the parser enters all the same, is left again. False when not entered.
bool LegacyEnterBlock(FbxIO& parser);

// The curve's own extrapolation settings taken from the core it holds, which
// a copy or an adoption changed behind the curve's back.
void LegacyTakeCoreExtrapolation(FbxAnimCurve* curve, const KFCurve& core);

// The channel of a curve node or property that a legacy child stands for:
// the child named like the channel (letter case ignored), else the child at
// the channel's index unless that child is named like another channel.
KFCurveNode* LegacyChildForChannel(const KFCurveNode* legacy, const std::vector<FbxString>& channelNames,
                                   int channel);

} // namespace fbx
