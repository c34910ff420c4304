#pragma once
// The base of the animation evaluators: where a node is at a time, for one
// of its pivot sets, kept per node in a cache valid for one time. How a
// state is computed is the derived evaluator's EvaluateNodeTransform; the
// scene's default evaluator is one.
//
// A cached state is answered only while it is current: the time is the
// same, no property of the node was set since, its transform record (pivot
// sets, limits, rotation space) has not been edited, its parent is the same
// node and that parent's state was not evaluated again. A query checks the
// chain of parents iteratively, so deep trees cost no stack, and a state
// once found current in an unchanged cache is answered without any walk.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fbx/core/fbx_object.h"
#include "fbx/math/fbx_matrix.h"
#include "fbx/math/fbx_vector4.h"

namespace fbx {

class FbxAnimCurveNode;
class FbxAnimLayer;
class FbxAnimStack;
class FbxNode;
class FbxNodeTransformData;

// What the evaluator knows of one node at the cache's time.
struct FbxAnimEvalState {
    explicit FbxAnimEvalState(FbxNode* node);

    FbxVector4 mLT{0.0, 0.0, 0.0, 0.0}; // local translation
    FbxVector4 mLR{0.0, 0.0, 0.0, 0.0}; // local rotation, Euler degrees
    FbxVector4 mLS{0.0, 0.0, 0.0, 0.0}; // local scaling
    FbxAMatrix mLX;                     // local matrix
    FbxAMatrix mGX;                     // global matrix
    FbxNodeTransformData* mTransform;   // the node's transform record; null once the node is gone
    int mParentPosition = -1;           // positions in the cache, -1 when unknown
    int mTargetPosition = -1;
    int mUpVectorPosition = -1;
    // The curve nodes of "Lcl Translation", "Lcl Rotation" and "Lcl Scaling"
    // on mLayer, kept between queries.
    FbxAnimCurveNode* mCurveNodeT = nullptr;
    FbxAnimCurveNode* mCurveNodeR = nullptr;
    FbxAnimCurveNode* mCurveNodeS = nullptr;
    FbxAnimLayer* mLayer = nullptr;

    // What the last evaluation read, so that a query can tell whether the
    // state is still current; kept by the evaluator.
    struct Validity {
        std::uint64_t stamp = 0; // unique per evaluation within the cache
        std::uint64_t recordRevision = 0;
        const FbxNode* parent = nullptr;
        std::uint64_t parentStamp = 0;
        bool usedOtherNodes = false; // a look-at target or an up-vector node
        int pivotSet = 0;
        bool applyTarget = false;
        std::uint64_t cacheEpoch = 0; // when last found current
        std::uint64_t editCount = 0;
        bool busy = false; // on the chain being evaluated
    } mValidity;
};

// The states of the nodes, in insertion order, with one dirty bit per
// position. Positions stay valid until Reset.
class FbxAnimEvalStateCache {
public:
    FbxTime GetTime() const { return time_; }
    // Stores the time and marks every state out of date.
    void SetTime(FbxTime time);
    // The state at `position` when it is a position of this cache, else the
    // node's state, made when missing; the position is written back.
    // `outOfDate` tells whether the state is new or dirty. Null for a null node.
    FbxAnimEvalState* FindOrInsertNode(FbxNode* node, int& position, bool& outOfDate);
    void ClearNodeDirty(int position);
    void MarkNodeDirty(const FbxNode* node); // nothing for a node not in the cache
    // A node that goes: its state can no longer be found, and keeps no
    // reference into it.
    void ForgetNode(const FbxNode* node);
    int GetNodeCount() const { return static_cast<int>(nodes_.size()); }
    bool IsNodeDirty(int position) const;
    // The infinite time, no states.
    void Reset();
    // Changes whenever a state turns out of date or the cache is reset.
    std::uint64_t GetEpoch() const { return epoch_; }

private:
    struct Entry {
        FbxNode* node;
        std::unique_ptr<FbxAnimEvalState> state;
    };

    FbxTime time_{FbxTime::kInfinite};
    std::vector<Entry> nodes_;
    std::vector<bool> dirty_;
    std::unordered_map<const FbxNode*, int> positions_;
    std::uint64_t epoch_ = 1;
};

class FbxAnimEvaluator : public FbxObject {
public:
    using ParentClass = FbxObject;
    static FbxClassId ClassId;
    FbxClassId GetClassId() const override { return ClassId; }

    // Parts of the node's state at the time; each evaluates the node when
    // it is not current (or always when forced). Pivot set 0 is the node's
    // source set, 1 its destination set.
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
    // With a position that an earlier query gave for the node, no search
    // is made. Null for a null node. The parents of the node are brought up
    // to date first; a state on the chain being evaluated (a cycle of
    // parents or look-at targets) is answered as it stands.
    FbxAnimEvalState* GetNodeEvalState(FbxNode* node, int& position, FbxTime time, int pivotSet,
                                       bool applyTarget, bool force);

    // The property's value at the time, one value per channel.
    std::vector<double> GetPropertyValue(FbxProperty& property, FbxTime time) {
        return EvaluatePropertyValue(property, time);
    }

    // The stack evaluated; without one, the scene's first stack is taken.
    FbxAnimStack* GetContext();
    // Another stack empties the cache when one was in use.
    void SetContext(FbxAnimStack* stack);

    // The node's state is evaluated again on its next query.
    void InvalidateNode(const FbxNode* node) { cache_.MarkNodeDirty(node); }
    void ForgetNode(const FbxNode* node) { cache_.ForgetNode(node); }
    // Every state dropped: after a change of a whole scene.
    void Reset() { cache_.Reset(); }
    const FbxAnimEvalStateCache& GetCache() const { return cache_; }
    // The number of node evaluations so far.
    std::uint64_t GetEvaluationCount() const { return evaluations_; }

protected:
    FbxAnimEvaluator(FbxManager* manager, const char* name) : FbxObject(manager, name) {}
    ~FbxAnimEvaluator() override = default;

    void Construct(const FbxObject* cloneSource) override;
    void Destruct(bool recursive) override;

    // Computes the state of the node at the time from the stack (null for
    // static values only). The node's parent is current when it is called.
    virtual void EvaluateNodeTransform(FbxAnimEvalState& state, FbxNode& node, FbxTime time,
                                       FbxAnimStack* context, int pivotSet, bool applyTarget) = 0;
    virtual std::vector<double> EvaluatePropertyValue(FbxProperty& property, FbxTime time) = 0;
    // Records what an evaluation read of other nodes (look-at target,
    // up-vector node), so that the state is checked again on every change.
    static void NoteOtherNodesUsed(FbxAnimEvalState& state) { state.mValidity.usedOtherNodes = true; }

private:
    struct Link {
        FbxNode* node;
        FbxAnimEvalState* state;
        int position;
        bool outOfDate;
    };

    bool IsCurrent(const FbxAnimEvalState& state) const;
    void MarkCurrent(FbxAnimEvalState& state) const;
    bool StillValid(const FbxAnimEvalState& state, const FbxNode& node, const FbxNode* parent,
                    const FbxAnimEvalState* parentState, int pivotSet, bool applyTarget) const;
    void Evaluate(FbxAnimEvalState& state, FbxNode& node, const FbxAnimEvalState* parentState, FbxTime time,
                  int pivotSet, bool applyTarget);

    FbxAnimEvalStateCache cache_;
    FbxAnimStack* context_ = nullptr;
    std::uint64_t evaluations_ = 0;
};

} // namespace fbx
