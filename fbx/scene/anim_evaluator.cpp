/*
 * Answers where a node is at a time from a cache of per-node states, computing again only what no
 * longer holds. A query first sets the cache's time, then walks up from the node to the first
 * parent whose state is current, and goes back down evaluating each state that fails its checks.
 * Parents are thus settled before their children, whose checks compare the parent's evaluation
 * stamp. Two shared counters, the cache's epoch and the global count of transform edits, let an
 * unchanged state be returned without the walk. The derived class supplies the computation itself.
 */
#include "fbx/scene/anim_evaluator.h"

#include "fbx/animation/anim_stack.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"

namespace fbx {

FbxClassId FbxAnimEvaluator::ClassId;

// The pointer leads into the node itself, so it must be cleared before the node goes; ForgetNode
// does that.
FbxAnimEvalState::FbxAnimEvalState(FbxNode* node) : mTransform(node ? &node->GetTransform() : nullptr) {}

// ---------------------------------------------------------------------------
// Cache

void FbxAnimEvalStateCache::SetTime(FbxTime time) {
    time_ = time;
    // The old values and stamps remain, but one time is held at once: queries that alternate
    // between two times evaluate again at each switch.
    dirty_.assign(nodes_.size(), true);
    ++epoch_;
}

FbxAnimEvalState* FbxAnimEvalStateCache::FindOrInsertNode(FbxNode* node, int& position, bool& outOfDate) {
    outOfDate = false;
    if (!node)
        return nullptr;
    // A position kept from an earlier query is checked: the entry there may
    // belong to another node since (a node that was forgotten, a parent
    // that changed).
    if (position < 0 || position >= GetNodeCount() ||
        nodes_[static_cast<std::size_t>(position)].node != node) {
        auto found = positions_.find(node);
        if (found != positions_.end()) {
            position = found->second;
        } else {
            position = GetNodeCount();
            // nodes_, dirty_ and positions_ grow together, so one index serves them all. The state
            // sits behind a unique_ptr, so its address survives when the vector grows, and callers
            // hold such pointers during a walk.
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

// Only this node's bit is set. Its descendants are reached through the new epoch: they stop being
// current, their next query walks up to this node, and its fresh stamp makes them evaluate again.
void FbxAnimEvalStateCache::MarkNodeDirty(const FbxNode* node) {
    auto found = positions_.find(node);
    if (found == positions_.end())
        return;
    dirty_[static_cast<std::size_t>(found->second)] = true;
    ++epoch_;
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
    ++epoch_;
}

// Destroys the states, so pointers and references to them end here. A position kept by a caller is
// harmless, since FindOrInsertNode compares the node found there. The epoch goes on counting
// rather than starting over.
void FbxAnimEvalStateCache::Reset() {
    time_ = FbxTime(FbxTime::kInfinite);
    nodes_.clear();
    dirty_.clear();
    positions_.clear();
    ++epoch_;
}

// ---------------------------------------------------------------------------
// Evaluator

void FbxAnimEvaluator::Construct(const FbxObject* cloneSource) {
    ParentClass::Construct(cloneSource);
    cache_.Reset();
    context_ = nullptr;
}

// The stack is only referred to, not owned, so the pointer is just cleared. The states go before
// the base class is taken down.
void FbxAnimEvaluator::Destruct(bool recursive) {
    cache_.Reset();
    context_ = nullptr;
    ParentClass::Destruct(recursive);
}

// The quick test: neither counter has moved since the state was last confirmed. An edit to some
// other node fails it too; StillValid then decides from what this state itself depends on. Stamp 0
// means never evaluated.
bool FbxAnimEvaluator::IsCurrent(const FbxAnimEvalState& state) const {
    const FbxAnimEvalState::Validity& v = state.mValidity;
    return v.stamp != 0 && v.cacheEpoch == cache_.GetEpoch() &&
           v.editCount == FbxTransformEditStamp::GetEditCount();
}

void FbxAnimEvaluator::MarkCurrent(FbxAnimEvalState& state) const {
    state.mValidity.cacheEpoch = cache_.GetEpoch();
    state.mValidity.editCount = FbxTransformEditStamp::GetEditCount();
}

bool FbxAnimEvaluator::StillValid(const FbxAnimEvalState& state, const FbxNode& node, const FbxNode* parent,
                                  const FbxAnimEvalState* parentState, int pivotSet, bool applyTarget) const {
    // Comparing the parent's address is not enough, as its state may have been evaluated again or
    // a new node may occupy the address. The stamp tells both apart: a child that recorded 7 is
    // invalid once its parent carries 9. A state that used other nodes fails outright, because
    // their changes are not recorded here.
    const FbxAnimEvalState::Validity& v = state.mValidity;
    return v.stamp != 0 && !v.usedOtherNodes && v.recordRevision == node.GetTransform().GetRevision() &&
           v.parent == parent && v.parentStamp == (parentState ? parentState->mValidity.stamp : 0) &&
           v.pivotSet == pivotSet && v.applyTarget == applyTarget;
}

void FbxAnimEvaluator::Evaluate(FbxAnimEvalState& state, FbxNode& node, const FbxAnimEvalState* parentState,
                                FbxTime time, int pivotSet, bool applyTarget) {
    FbxAnimEvalState::Validity& v = state.mValidity;
    // Cleared before the evaluation, which sets it again through NoteOtherNodesUsed when it reads
    // another node.
    v.usedOtherNodes = false;
    EvaluateNodeTransform(state, node, time, GetContext(), pivotSet, applyTarget);
    // The counter is not restarted by a cache reset, so a stamp is not handed out twice.
    v.stamp = ++evaluations_;
    // Read after the evaluation, which may itself write the record.
    v.recordRevision = node.GetTransform().GetRevision();
    v.parent = node.GetParent();
    v.parentStamp = parentState ? parentState->mValidity.stamp : 0;
    v.pivotSet = pivotSet;
    v.applyTarget = applyTarget;
}

FbxAnimEvalState* FbxAnimEvaluator::GetNodeEvalState(FbxNode* node, int& position, FbxTime time, int pivotSet,
                                                     bool applyTarget, bool force) {
    if (!node)
        return nullptr;
    if (cache_.GetTime() != time)
        cache_.SetTime(time);
    bool outOfDate = false;
    FbxAnimEvalState* state = cache_.FindOrInsertNode(node, position, outOfDate);
    // A state holds the result for one pivot set and one target setting, so a query with other
    // settings must evaluate it again.
    auto matches = [&](const FbxAnimEvalState& s) {
        return s.mValidity.pivotSet == pivotSet && s.mValidity.applyTarget == applyTarget;
    };
    // A busy state is returned even when forced; evaluating it again would recurse without end on
    // a cycle.
    if (state->mValidity.busy || (!force && !outOfDate && IsCurrent(*state) && matches(*state)))
        return state;

    // The chain of the node and its parents up to the first one that is
    // current (or on a chain being evaluated, or the root of the tree).
    std::vector<Link> chain{{node, state, position, outOfDate}};
    // The links hold raw state pointers until the walk down ends, so EvaluateNodeTransform must
    // not cause a cache reset. Nested queries that add nodes are fine.
    state->mValidity.busy = true;
    FbxAnimEvalState* above = nullptr; // the state above the chain's top
    for (FbxNode* child = node; FbxNode* parent = child->GetParent();) {
        FbxAnimEvalState* childState = chain.back().state;
        bool parentOutOfDate = false;
        // The parent's position is written into the child's state, which spares the next walk the
        // map search.
        FbxAnimEvalState* parentState =
            cache_.FindOrInsertNode(parent, childState->mParentPosition, parentOutOfDate);
        if (parentState->mValidity.busy ||
            (!parentOutOfDate && IsCurrent(*parentState) && matches(*parentState))) {
            above = parentState;
            break;
        }
        parentState->mValidity.busy = true;
        chain.push_back({parent, parentState, childState->mParentPosition, parentOutOfDate});
        child = parent;
    }

    // From the top down, each state evaluated again when it is not valid.
    for (std::size_t i = chain.size(); i-- > 0;) {
        const Link& link = chain[i];
        const FbxAnimEvalState* parentState = i + 1 < chain.size() ? chain[i + 1].state : above;
        const FbxNode* parent = link.node->GetParent();
        if (!parent)
            parentState = nullptr;
        const bool renew = link.outOfDate || (force && i == 0) ||
                           !StillValid(*link.state, *link.node, parent, parentState, pivotSet, applyTarget);
        if (renew)
            Evaluate(*link.state, *link.node, parentState, time, pivotSet, applyTarget);
        cache_.ClearNodeDirty(link.position);
        // Runs after the evaluation, so edits made by the evaluation itself are already counted. A
        // state that was still valid is confirmed here without being computed.
        MarkCurrent(*link.state);
        link.state->mValidity.busy = false;
    }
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

// The reference leads into the cached state: a later evaluation of the node overwrites it and a
// reset destroys it, so copy the matrix to keep it. A null node gives the identity. The other
// getters work the same way, with a zero vector for null, scaling included.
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
    // The scene's first stack is looked up on demand and then kept. While there is none, each
    // evaluation looks again and runs with a null stack.
    if (!context_)
        if (FbxScene* scene = GetScene())
            context_ = scene->GetSrcObject<FbxAnimStack>(0);
    return context_;
}

void FbxAnimEvaluator::SetContext(FbxAnimStack* stack) {
    if (stack == context_)
        return;
    // The cached states were computed from the stack being replaced.
    if (context_)
        cache_.Reset();
    context_ = stack;
}

} // namespace fbx
