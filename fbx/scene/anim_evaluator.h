#pragma once
// The base of the animation evaluators: where a node is at a time, for one
// of its pivot sets, kept per node in a cache valid for one time. A query
// evaluates a node when its state is new or out of date (a property of the
// node was set, or the time changed) and answers the cached state
// otherwise. How a state is computed is the derived evaluator's
// EvaluateNodeTransform; the scene's default evaluator is one.
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fbx/core/fbx_object.h"
#include "fbx/scene/fbx_matrix.h"
#include "fbx/scene/fbx_vector4.h"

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

private:
    struct Entry {
        FbxNode* node;
        std::unique_ptr<FbxAnimEvalState> state;
    };

    FbxTime time_{FbxTime::kInfinite};
    std::vector<Entry> nodes_;
    std::vector<bool> dirty_;
    std::unordered_map<const FbxNode*, int> positions_;
};

class FbxAnimEvaluator : public FbxObject {
public:
    using ParentClass = FbxObject;
    static FbxClassId ClassId;
    FbxClassId GetClassId() const override { return ClassId; }

    // Parts of the node's state at the time; each evaluates the node when
    // needed (or always when forced). Pivot set 0 is the node's source set,
    // 1 its destination set.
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
    // is made. Null for a null node.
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
    const FbxAnimEvalStateCache& GetCache() const { return cache_; }

protected:
    FbxAnimEvaluator(FbxManager* manager, const char* name) : FbxObject(manager, name) {}
    ~FbxAnimEvaluator() override = default;

    void Construct(const FbxObject* cloneSource) override;
    void Destruct(bool recursive) override;

    // Computes the state of the node at the time from the stack (null for
    // static values only).
    virtual void EvaluateNodeTransform(FbxAnimEvalState& state, FbxNode& node, FbxTime time,
                                       FbxAnimStack* context, int pivotSet, bool applyTarget) = 0;
    virtual std::vector<double> EvaluatePropertyValue(FbxProperty& property, FbxTime time) = 0;

private:
    FbxAnimEvalStateCache cache_;
    FbxAnimStack* context_ = nullptr;
};

} // namespace fbx
