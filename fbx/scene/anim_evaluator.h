#pragma once
// The animation evaluator: a node's local translation, rotation and scaling
// and its local and global matrices at a time, for one of its two pivot
// sets, kept in a per-node cache valid for one time. At the infinite time
// only static property values and the transform record are read; at a
// finite time the layers of the context stack are evaluated and blended.
//
// A cached state stays valid only while neither its node nor any ancestor
// has changed: a property write marks the node dirty, an edit of its
// transform record (pivot-set writes included) changes the record's
// revision, and a re-evaluated parent invalidates its children. Queries
// walk the ancestors iteratively, so deep trees cost no stack and a
// repeated query costs no walk.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "fbx/core/fbx_object.h"
#include "fbx/core/fbx_time.h"
#include "fbx/scene/node_transform_data.h"

namespace fbx {

class FbxAnimCurveNode;
class FbxAnimLayer;
class FbxAnimStack;
class FbxNode;

// The evaluated transform of one node.
class FbxAnimEvalState {
public:
    FbxAnimEvalState(FbxNode* node, FbxNodeTransformData* transform) : mNode(node), mTransform(transform) {}

    FbxVector4 mLT; // local translation
    FbxVector4 mLR; // local rotation, Euler degrees
    FbxVector4 mLS; // local scaling
    FbxAMatrix mLX; // local matrix
    FbxAMatrix mGX; // global matrix
    FbxNode* mNode;
    FbxNodeTransformData* mTransform;
    int mParentPosition = -1;
    int mTargetPosition = -1;
    int mUpVectorPosition = -1;
    // The curve nodes of "Lcl Translation", "Lcl Rotation" and "Lcl Scaling"
    // on the layer they were looked up on.
    FbxAnimCurveNode* mFirstLayerCurveNodes[3] = {nullptr, nullptr, nullptr};
    FbxAnimLayer* mFirstLayer = nullptr;

private:
    friend class FbxAnimEvaluator;
    friend class FbxAnimEvalClassic;

    // What the last evaluation read, to tell whether it is still current.
    std::uint64_t stamp_ = 0; // unique per evaluation within the cache
    std::uint64_t recordRevision_ = 0;
    FbxNode* parent_ = nullptr;
    std::uint64_t parentStamp_ = 0;
    bool usedOtherNodes_ = false; // a look-at target or up-vector node
    int pivotSet_ = 0;
    bool applyTarget_ = false;
    // The cache epoch at which the state was last found current.
    std::uint64_t validCacheEpoch_ = 0;
    std::uint64_t validEditCount_ = 0;
    std::uint64_t walkMark_ = 0;
};

class FbxAnimEvalStateCache {
public:
    FbxAnimEvalStateCache() = default;
    FbxAnimEvalStateCache(const FbxAnimEvalStateCache&) = delete;
    FbxAnimEvalStateCache& operator=(const FbxAnimEvalStateCache&) = delete;

    FbxTime GetTime() const { return time_; }
    // Stores the time and marks every entry dirty.
    void SetTime(FbxTime time);
    // The node's state: at a position of 0 or more the entry there (a
    // position this cache gave for the node since its last reset), else the
    // node's entry, appended when missing. The position is written back;
    // `renew` tells whether the entry is new or dirty.
    FbxAnimEvalState& FindOrInsertNode(FbxNode* node, FbxNodeTransformData* transform, int& position,
                                       bool& renew);
    // The node's state or null, without inserting.
    FbxAnimEvalState* FindNode(const FbxNode* node) const;
    void ClearNodeDirty(int position);
    void MarkNodeDirty(const FbxNode* node);
    // Time back to infinite, every state deleted.
    void Reset();
    int GetNodeCount() const { return static_cast<int>(entries_.size()); }
    // Changes whenever an entry turns dirty or the cache is reset.
    std::uint64_t GetEpoch() const { return epoch_; }

private:
    struct Entry {
        FbxNode* node;
        std::unique_ptr<FbxAnimEvalState> state;
    };

    FbxTime time_ = FbxTime(FbxTime::kInfinite);
    std::vector<Entry> entries_; // in insertion order
    std::vector<bool> dirty_;
    std::unordered_map<const FbxNode*, int> positions_;
    std::uint64_t epoch_ = 1;
};

// The base of the evaluators ("FbxAnimEvaluator", no allocator).
class FbxAnimEvaluator : public FbxObject {
    FBX_OBJECT_DECLARE(FbxAnimEvaluator, FbxObject)

public:
    const FbxAMatrix& GetNodeGlobalTransform(FbxNode* node, FbxTime time = FbxTime(FbxTime::kInfinite),
                                             int pivotSet = 0, bool applyTarget = false, bool force = false);
    const FbxAMatrix& GetNodeLocalTransform(FbxNode* node, FbxTime time = FbxTime(FbxTime::kInfinite),
                                            int pivotSet = 0, bool applyTarget = false, bool force = false);
    const FbxVector4& GetNodeLocalTranslation(FbxNode* node, FbxTime time = FbxTime(FbxTime::kInfinite),
                                              int pivotSet = 0, bool applyTarget = false, bool force = false);
    const FbxVector4& GetNodeLocalRotation(FbxNode* node, FbxTime time = FbxTime(FbxTime::kInfinite),
                                           int pivotSet = 0, bool applyTarget = false, bool force = false);
    const FbxVector4& GetNodeLocalScaling(FbxNode* node, FbxTime time = FbxTime(FbxTime::kInfinite),
                                          int pivotSet = 0, bool applyTarget = false, bool force = false);
    // The same with a cache position that an earlier call gave for the node
    // (-1 searches); the position is written back.
    const FbxAMatrix& GetNodeGlobalTransformFast(FbxNode* node, int& position, FbxTime time, int pivotSet,
                                                 bool applyTarget, bool force);
    const FbxAMatrix& GetNodeLocalTransformFast(FbxNode* node, int& position, FbxTime time, int pivotSet,
                                                bool applyTarget, bool force);
    const FbxVector4& GetNodeLocalTranslationFast(FbxNode* node, int& position, FbxTime time, int pivotSet,
                                                  bool applyTarget, bool force);
    const FbxVector4& GetNodeLocalRotationFast(FbxNode* node, int& position, FbxTime time, int pivotSet,
                                               bool applyTarget, bool force);
    const FbxVector4& GetNodeLocalScalingFast(FbxNode* node, int& position, FbxTime time, int pivotSet,
                                              bool applyTarget, bool force);

    // The node's state, evaluated when it, or an ancestor, is not current.
    FbxAnimEvalState& GetNodeEvalState(FbxNode* node, int& position, FbxTime time, int pivotSet,
                                       bool applyTarget, bool force);

    // The context stack; without one, the first stack of the evaluator's
    // scene is adopted (null when there is none).
    FbxAnimStack* GetContext();
    // Another stack resets the cache first when a context was set.
    void SetContext(FbxAnimStack* stack);

    // Marks the node's cached state out of date.
    void InvalidateNode(FbxNode* node);
    // Drops every cached state (after a whole-scene change).
    void Reset();

    FbxAnimEvalStateCache& GetCache() { return *cache_; }

protected:
    void Construct(const FbxObject* cloneSource) override;
    void Destruct(bool recursive) override;
    void ConstructEvaluator(const FbxObject* cloneSource);

    // Fills the state's T, R, S and matrices; the other nodes it needs are
    // current in the cache when it is called.
    virtual void EvaluateNodeTransform(FbxAnimEvalState& state, FbxNode* node, FbxTime time,
                                       FbxAnimStack* context, int pivotSet, bool applyTarget) = 0;
    // No caller on the import road; evaluates nothing in the base.
    virtual void EvaluatePropertyValue(FbxProperty& /*property*/, FbxTime /*time*/) {}

    // The state of another node (parent, target, up-vector node) for the
    // evaluation in progress.
    FbxAnimEvalState& GetOtherNodeState(FbxNode* node, int& position, FbxTime time, int pivotSet,
                                        bool applyTarget);

private:
    bool IsCurrent(FbxAnimEvalState& state, FbxNode* node, FbxNode* parent, FbxAnimEvalState* parentState,
                   int pivotSet, bool applyTarget) const;
    void Evaluate(FbxAnimEvalState& state, int position, FbxNode* node, FbxTime time, int pivotSet,
                  bool applyTarget);
    void MarkCurrent(FbxAnimEvalState& state) const;

    std::unique_ptr<FbxAnimEvalStateCache> cache_;
    FbxAnimStack* context_ = nullptr;
    std::uint64_t evaluations_ = 0;
    std::uint64_t walks_ = 0;
    struct ChainLink {
        FbxNode* node;
        FbxAnimEvalState* state;
        int position;
    };
    std::vector<ChainLink> chain_; // scratch of GetNodeEvalState
};

// The default evaluator ("FbxAnimEvalClassic", file type "AnimationEvaluator").
class FbxAnimEvalClassic : public FbxAnimEvaluator {
    FBX_OBJECT_DECLARE(FbxAnimEvalClassic, FbxAnimEvaluator)

public:
    // ---- Layer blending ----
    // Blends one layer's values of the property into v (kind 0 translation,
    // 1 rotation, 2 scaling).
    void EvaluateCurveNode(FbxVector4& v, FbxProperty& property, FbxAnimLayer* layer, FbxTime time, int kind,
                           const FbxAnimEvalState& state);
    // Blend modes: 0 additive, 1 override, 2 override with pass-through;
    // any other leaves v as it is. Only the first `count` values (at most
    // three) are blended.
    static void BlendValues(FbxVector4& v, const double* values, int count, double weight, int blendMode);
    // Scale accumulation 0 multiplies magnitudes (weighted as powers) and
    // keeps the signs of the factors, so mirroring survives; 1 blends as
    // BlendValues.
    static void BlendScaling(FbxVector4& v, const double* values, int count, double weight, int blendMode,
                             int accumulationMode);
    // Rotation accumulation 0 blends through quaternions in the order's
    // axes; 1 blends per channel as BlendValues.
    static void BlendRotation(FbxVector4& v, const double* values, int count, double weight, int blendMode,
                              int accumulationMode, int order);
    // q raised to the power t.
    static FbxQuaternion ScaleQuaternion(const FbxQuaternion& q, double t);
    static FbxQuaternion SlerpQuaternion(const FbxQuaternion& a, const FbxQuaternion& b, double t);

    // ---- Transform composition (the other nodes current in the cache) ----
    void ComputeLocalTRS(FbxAnimEvalState& state, FbxNode* node, FbxTime time, FbxAnimStack* context);
    void ComputeGlobalTransform(FbxAnimEvalState& state, FbxNode* node, FbxTime time, FbxAnimStack* context,
                                int pivotSet, bool applyTarget);
    void ComputeLocalTransform(FbxAnimEvalState& state, FbxNode* node, FbxTime time, FbxAnimStack* context,
                               int pivotSet, bool applyTarget);

    // The global matrix of a node with local t, r, s and the given record
    // under a parent (null for none) with its global matrix and local
    // scaling; the parts are returned for a look-at to replace the rotation.
    static void ComposeGlobal(const FbxNodeTransformData& transform, const FbxVector4& t, const FbxVector4& r,
                              const FbxVector4& s, const FbxAMatrix* parentGlobal,
                              const FbxVector4& parentLocalScaling, FbxVector4& globalTranslation,
                              FbxAMatrix& globalRotation, FbxAMatrix& globalScaling);
    // The rotation that aims X at the target from `position`, Y toward
    // `upPosition` (or +Y without one), then the post-target rotation.
    static FbxAMatrix AimRotation(const FbxVector4& position, const FbxVector4& targetPosition,
                                  const FbxVector4* upPosition, const FbxVector4& postTargetRotation);
    // Limits and the rotation space applied to T, R, S as the node's
    // "TranslationActive", "RotationActive" and "ScalingActive" ask.
    static void ApplyLimits(const FbxNodeTransformData& transform, bool translationActive,
                            bool rotationActive, bool scalingActive, bool limitOnly, FbxVector4& t,
                            FbxVector4& r, FbxVector4& s);

protected:
    void Construct(const FbxObject* cloneSource) override;
    void EvaluateNodeTransform(FbxAnimEvalState& state, FbxNode* node, FbxTime time, FbxAnimStack* context,
                               int pivotSet, bool applyTarget) override;

private:
    std::vector<double> curveNodeValues_; // grows to the largest channel count met
};

} // namespace fbx
