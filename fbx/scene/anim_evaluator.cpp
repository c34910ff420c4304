#include "fbx/scene/anim_evaluator.h"

#include "fbx/animation/anim_stack.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"

namespace fbx {

FbxClassId FbxAnimEvaluator::ClassId;

FbxAnimEvalState::FbxAnimEvalState(FbxNode* node) : mTransform(node ? &node->GetTransform() : nullptr) {}

// ---------------------------------------------------------------------------
// Cache

void FbxAnimEvalStateCache::SetTime(FbxTime time) {
    time_ = time;
    dirty_.assign(nodes_.size(), true);
}

FbxAnimEvalState* FbxAnimEvalStateCache::FindOrInsertNode(FbxNode* node, int& position, bool& outOfDate) {
    outOfDate = false;
    if (!node)
        return nullptr;
    if (position < 0 || position >= GetNodeCount()) {
        auto found = positions_.find(node);
        if (found != positions_.end()) {
            position = found->second;
        } else {
            position = GetNodeCount();
            nodes_.push_back({node, std::make_unique<FbxAnimEvalState>(node)});
            dirty_.push_back(true);
            positions_.emplace(node, position);
        }
    }
    const std::size_t at = static_cast<std::size_t>(position);
    outOfDate = dirty_[at];
    return nodes_[at].state.get();
}

void FbxAnimEvalStateCache::ClearNodeDirty(int position) {
    if (position >= 0 && position < GetNodeCount())
        dirty_[static_cast<std::size_t>(position)] = false;
}

bool FbxAnimEvalStateCache::IsNodeDirty(int position) const {
    return position >= 0 && position < GetNodeCount() && dirty_[static_cast<std::size_t>(position)];
}

void FbxAnimEvalStateCache::MarkNodeDirty(const FbxNode* node) {
    auto found = positions_.find(node);
    if (found != positions_.end())
        dirty_[static_cast<std::size_t>(found->second)] = true;
}

void FbxAnimEvalStateCache::ForgetNode(const FbxNode* node) {
    auto found = positions_.find(node);
    if (found == positions_.end())
        return;
    // The entry keeps its position, so that the positions handed out stay
    // valid, but no longer names the node: a node made later at the same
    // address gets an entry of its own.
    Entry& entry = nodes_[static_cast<std::size_t>(found->second)];
    entry.node = nullptr;
    entry.state->mTransform = nullptr;
    dirty_[static_cast<std::size_t>(found->second)] = true;
    positions_.erase(found);
}

void FbxAnimEvalStateCache::Reset() {
    time_ = FbxTime(FbxTime::kInfinite);
    nodes_.clear();
    dirty_.clear();
    positions_.clear();
}

// ---------------------------------------------------------------------------
// Evaluator

void FbxAnimEvaluator::Construct(const FbxObject* cloneSource) {
    ParentClass::Construct(cloneSource);
    cache_.Reset();
    context_ = nullptr;
}

void FbxAnimEvaluator::Destruct(bool recursive) {
    cache_.Reset();
    context_ = nullptr;
    ParentClass::Destruct(recursive);
}

FbxAnimEvalState* FbxAnimEvaluator::GetNodeEvalState(FbxNode* node, int& position, FbxTime time, int pivotSet,
                                                     bool applyTarget, bool force) {
    if (!node)
        return nullptr;
    if (cache_.GetTime() != time)
        cache_.SetTime(time);
    bool outOfDate = false;
    FbxAnimEvalState* state = cache_.FindOrInsertNode(node, position, outOfDate);
    if (!outOfDate && !force)
        return state;
    EvaluateNodeTransform(*state, *node, time, GetContext(), pivotSet, applyTarget);
    cache_.ClearNodeDirty(position);
    return state;
}

namespace {

const FbxAMatrix& IdentityMatrix() {
    static const FbxAMatrix identity;
    return identity;
}

const FbxVector4& ZeroVector() {
    static const FbxVector4 zero(0.0, 0.0, 0.0, 0.0);
    return zero;
}

} // namespace

const FbxAMatrix& FbxAnimEvaluator::GetNodeGlobalTransform(FbxNode* node, FbxTime time, int pivotSet,
                                                           bool applyTarget, bool force) {
    int position = -1;
    const FbxAnimEvalState* state = GetNodeEvalState(node, position, time, pivotSet, applyTarget, force);
    return state ? state->mGX : IdentityMatrix();
}

const FbxAMatrix& FbxAnimEvaluator::GetNodeLocalTransform(FbxNode* node, FbxTime time, int pivotSet,
                                                          bool applyTarget, bool force) {
    int position = -1;
    const FbxAnimEvalState* state = GetNodeEvalState(node, position, time, pivotSet, applyTarget, force);
    return state ? state->mLX : IdentityMatrix();
}

const FbxVector4& FbxAnimEvaluator::GetNodeLocalTranslation(FbxNode* node, FbxTime time, int pivotSet,
                                                            bool applyTarget, bool force) {
    int position = -1;
    const FbxAnimEvalState* state = GetNodeEvalState(node, position, time, pivotSet, applyTarget, force);
    return state ? state->mLT : ZeroVector();
}

const FbxVector4& FbxAnimEvaluator::GetNodeLocalRotation(FbxNode* node, FbxTime time, int pivotSet,
                                                         bool applyTarget, bool force) {
    int position = -1;
    const FbxAnimEvalState* state = GetNodeEvalState(node, position, time, pivotSet, applyTarget, force);
    return state ? state->mLR : ZeroVector();
}

const FbxVector4& FbxAnimEvaluator::GetNodeLocalScaling(FbxNode* node, FbxTime time, int pivotSet,
                                                        bool applyTarget, bool force) {
    int position = -1;
    const FbxAnimEvalState* state = GetNodeEvalState(node, position, time, pivotSet, applyTarget, force);
    return state ? state->mLS : ZeroVector();
}

FbxAnimStack* FbxAnimEvaluator::GetContext() {
    if (!context_)
        if (FbxScene* scene = GetScene())
            context_ = scene->GetSrcObject<FbxAnimStack>(0);
    return context_;
}

void FbxAnimEvaluator::SetContext(FbxAnimStack* stack) {
    if (stack == context_)
        return;
    if (context_)
        cache_.Reset();
    context_ = stack;
}

} // namespace fbx
