/*
 * Manages a tree of animation nodes, each of which may hold a curve, children, a chain of layers
 * and a time warp. EvaluateCurves and KeyAppend both take a node's own curve first and then its
 * children in order, so their value arrays line up. Layers hang on nextLayer_ in ascending id
 * order, which lets searches and cache clearing stop early. Name records may be shared between
 * nodes, so the child index, built on the first lookup that needs it, is checked against a global
 * renaming counter. A node destroys its children, and its curve unless that is marked as shared.
 */
#include "fbx/animation/kfcurve_node.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

#include "fbx/core/ascii_case.h"
#include "fbx/math/rotation_order.h"

namespace fbx {

namespace {

bool EqualsNoCase(const char* a, const char* b) { return a && b && FbxEqualsNoCase(a, b); }

// The layer chain after a node, nearest first.
std::vector<KFCurveNode*> FollowingLayers(const KFCurveNode* node) {
    std::vector<KFCurveNode*> layers;
    for (KFCurveNode* layer = node->GetNextLayer(); layer; layer = layer->GetNextLayer())
        layers.push_back(layer);
    return layers;
}

// Below this many children a lookup walks them.
constexpr size_t kIndexedChildren = 16;

// Counts the renamings through shared name records, which may rename
// children of any node: an index made before one is made again.
std::atomic<uint64_t> sRecordRenamings{0};

// The key form of a name, so that map lookups ignore ASCII case as the plain walks do. A null name
// gives the same key as an empty one.
std::string Folded(const char* name) {
    std::string folded = name ? name : "";
    for (char& c : folded)
        c = FbxAsciiToLower(c);
    return folded;
}

} // namespace

// For each folded name and each value type among the children: the position
// of the first child that has it and how many have it.
struct KFCurveNode::ChildIndex {
    struct Entry {
        int first;
        int count;
    };
    std::unordered_map<std::string, Entry> byName;
    std::unordered_map<const KFCurveNodeType*, Entry> byType;
    // The value of sRecordRenamings when the index was built; a different value now means some
    // name may have changed unseen.
    uint64_t renamings = 0;

    // The child at `position` is the last one.
    void Append(const KFCurveNode& child, int position) {
        Add(byName, Folded(child.GetName()), position);
        Add(byType, child.GetType(), position);
    }
    template <class Key> static void Add(std::unordered_map<Key, Entry>& map, const Key& key, int position) {
        const auto found = map.find(key);
        if (found == map.end()) {
            map.emplace(key, Entry{position, 1});
            return;
        }
        // A renamed child can stand before those already counted under its new name, so the
        // smaller position wins.
        found->second.first = std::min(found->second.first, position);
        ++found->second.count;
    }
    // `next` finds the first position after the given one that has the key.
    template <class Key, class Next>
    static void Remove(std::unordered_map<Key, Entry>& map, const Key& key, int position, const Next& next) {
        const auto found = map.find(key);
        if (found == map.end())
            return;
        // An entry goes away with its last child, so a found entry has a count of at least 1. The
        // search for a successor runs just when the first holder leaves and others remain.
        if (--found->second.count == 0)
            map.erase(found);
        else if (found->second.first == position)
            found->second.first = next(position);
    }
};

// ---- Construction and destruction ----

KFCurveNode::KFCurveNode(const char* name, const char* userName, const KFCurveNodeType* type, int layerType,
                         int layerId)
    : record_(new KFCurveNodeNameRecord), baseLayer_(this) {
    record_->mName = name ? name : "";
    record_->mUserName = userName ? userName : "";
    record_->mType = type;
    // There are no children yet, so this merely stores the type; a quaternion node gets no W here.
    SetLayerType(layerType);
    layerId_ = layerId;
}

// An instance shares the name record, so a later SetName on either node renames both. The source's
// curve, children, layers and layer id are not taken over here; Clone adds curves and children.
KFCurveNode::KFCurveNode(KFCurveNode* instanceOf) : record_(instanceOf->record_), baseLayer_(this) {
    ++record_->mRefCount;
    SetLayerType(instanceOf->layerType_);
    rotationOrder_ = instanceOf->rotationOrder_;
    rotationMode_ = instanceOf->rotationMode_;
    CopyCacheFrom(*instanceOf);
}

KFCurveNode::~KFCurveNode() {
    Clear();
    // Reached when a child is deleted directly. DestroyChild clears the parent link first, so the
    // child is not searched for and erased a second time.
    if (parent_) {
        const int index = parent_->FindChildIndex(this);
        if (index >= 0) {
            parent_->children_.erase(parent_->children_.begin() + index);
            parent_->childIndex_.reset();
        }
        parent_ = nullptr;
    }
    ReleaseNameRecord();
}

KFCurveNode* KFCurveNode::Create(const char* name, const KFCurveNodeType* type, int layerType, int layerId) {
    const char* userName = type == KFCurveNodeTypes::TimeWarp ? "" : name;
    return new (std::nothrow) KFCurveNode(name, userName, type, layerType, layerId);
}

KFCurveNode* KFCurveNode::CreateByTypeName(const char* name, const char* userName, const char* typeName,
                                           int layerType, int layerId) {
    return new (std::nothrow)
        KFCurveNode(name, userName, KFCurveNodeTypeRegistry::Find(typeName), layerType, layerId);
}

KFCurveNode* KFCurveNode::CreateInstance(KFCurveNode* source) {
    return source ? new (std::nothrow) KFCurveNode(source) : nullptr;
}

// Copies the node and its subtree, but not its layer chain or time warp. Returns null for a null
// source or a failed node allocation. emptyCurves matters only when copyKeys is false: it then
// gives a curve without keys wherever the source has one.
KFCurveNode* KFCurveNode::Clone(KFCurveNode* source, bool asInstance, bool copyKeys, bool emptyCurves,
                                int layerId) {
    if (!source)
        return nullptr;
    KFCurveNode* node = nullptr;
    int childId = layerId;
    if (asInstance) {
        node = CreateInstance(source);
    } else {
        // An id of -1 stands for the source's own id. The resolved id is handed to the children,
        // so with a root of id 2 the copied children get 2 as well.
        const int id = layerId == -1 ? source->layerId_ : layerId;
        childId = id;
        node = new (std::nothrow)
            KFCurveNode(source->GetName(), source->GetUserName(), source->GetType(), source->layerType_, id);
        if (node) {
            node->rotationMode_ = source->rotationMode_;
            node->rotationOrder_ = source->rotationOrder_;
            // A copy with a non-zero id belongs to the source's base layer; one with id 0 stays
            // its own base.
            if (id != 0)
                node->baseLayer_ = source->baseLayer_;
        }
    }
    if (!node)
        return nullptr;
    if (source->curve_) {
        if (copyKeys) {
            node->curve_ = KFCurve::Create();
            if (node->curve_)
                node->curve_->CopyFrom(*source->curve_, true);
        } else if (emptyCurves) {
            node->curve_ = KFCurve::Create();
        }
    }
    // The constructor set the layer type while there were no children, so the W of a quaternion
    // source arrives here as an ordinary fourth child and is not made twice.
    for (KFCurveNode* child : source->children_)
        if (KFCurveNode* copy = Clone(child, asInstance, copyKeys, emptyCurves, childId))
            node->AddChild(copy);
    return node;
}

void KFCurveNode::Destroy(KFCurveNode* node) { delete node; }

void KFCurveNode::Release(KFCurveNode* node) {
    if (!node)
        return;
    // The test is for below 1 and not for exactly 0, so a node whose count was never raised is
    // also destroyed by its first release.
    if (--node->refCount_ < 1)
        Destroy(node);
}

void KFCurveNode::ReleaseNameRecord() {
    if (record_ && --record_->mRefCount == 0)
        delete record_;
    record_ = nullptr;
}

void KFCurveNode::SetName(const char* name) {
    // This writes into the shared record, so every node using it changes its name at once. Their
    // parents are not known here, which is why the global counter makes all child indexes rebuild
    // at their next use.
    record_->mName = name ? name : "";
    ++sRecordRenamings;
}

void KFCurveNode::SetNameRecord(KFCurveNodeNameRecord* record) {
    if (!record || record == record_)
        return;
    // A copy is needed because ReleaseNameRecord may delete the old record, while ChildRenamed
    // still has to know the old name and type.
    const KFCurveNodeNameRecord previous = *record_;
    ++record->mRefCount;
    ReleaseNameRecord();
    record_ = record;
    // Just this one node changes its name, so the parent's index can be patched and the global
    // counter is left alone.
    if (parent_)
        parent_->ChildRenamed(this, previous);
}

void KFCurveNode::CopyCacheFrom(const KFCurveNode& source) {
    cacheState_ = source.cacheState_;
    std::copy(std::begin(source.cacheValues_), std::end(source.cacheValues_), cacheValues_);
    cacheCount_ = source.cacheCount_;
    cacheTime_ = source.cacheTime_;
}

// ---- Children ----

void KFCurveNode::Clear() {
    // Children go from the last to the first, so no erase has to shift the remaining ones.
    while (!children_.empty())
        DestroyChild(static_cast<int>(children_.size()) - 1);
    children_.shrink_to_fit();
    childIndex_.reset();
    // A shared curve belongs to someone else and is merely forgotten.
    if (!curveShared_)
        KFCurve::Destroy(curve_);
    curve_ = nullptr;
    curveShared_ = false;
    // The link is cleared before the release. If this ends the next layer, its own Clear releases
    // the one after it, so the chain unwinds layer by layer.
    KFCurveNode* next = nextLayer_;
    nextLayer_ = nullptr;
    Release(next);
    KFCurveNode* warp = timeWarp_;
    timeWarp_ = nullptr;
    Release(warp);
    baseLayer_ = this;
}

// The node takes ownership: Clear later destroys the child. Returns the child's position, or -1
// for null.
int KFCurveNode::AddChild(KFCurveNode* child) {
    if (!child)
        return -1;
    child->SetParent(this);
    children_.push_back(child);
    const int position = static_cast<int>(children_.size()) - 1;
    // Appending moves no other child, so the index is extended, where removal and sorted insertion
    // have to drop it.
    if (childIndex_)
        childIndex_->Append(*child, position);
    return position;
}

// The child is detached but not destroyed, so it passes to the caller. An index out of range is
// ignored.
void KFCurveNode::RemoveChild(int index) {
    KFCurveNode* child = GetChild(index);
    if (!child)
        return;
    child->SetParent(nullptr);
    children_.erase(children_.begin() + index);
    childIndex_.reset();
}

void KFCurveNode::DestroyChild(int index) {
    KFCurveNode* child = GetChild(index);
    if (!child)
        return;
    // With the parent link cleared, the child's destructor leaves this node's list alone.
    child->SetParent(nullptr);
    children_.erase(children_.begin() + index);
    childIndex_.reset();
    Destroy(child);
}

// Returns null for a short child list, which tells the lookups to walk instead. The pointer is
// good until the children change or the index is rebuilt.
KFCurveNode::ChildIndex* KFCurveNode::IndexedChildren() const {
    if (children_.size() < kIndexedChildren)
        return nullptr;
    // The counter is read once, so the stamp is never newer than the names the index was built
    // from.
    const uint64_t renamings = sRecordRenamings;
    if (!childIndex_ || childIndex_->renamings != renamings) {
        childIndex_ = std::make_unique<ChildIndex>();
        childIndex_->renamings = renamings;
        for (size_t i = 0; i < children_.size(); ++i)
            childIndex_->Append(*children_[i], static_cast<int>(i));
    }
    return childIndex_.get();
}

void KFCurveNode::ChildRenamed(const KFCurveNode* child, const KFCurveNodeNameRecord& previous) {
    if (!childIndex_)
        return;
    const std::string before = Folded(previous.mName.c_str());
    const std::string after = Folded(child->GetName());
    // The keys are folded, so a change from "Walk" to "WALK" with the same type leaves the index
    // right as it is.
    if (before == after && previous.mType == child->GetType())
        return;
    // The child's position: the first of its old name when it was the only
    // one of that name, else found by a walk.
    const auto old = childIndex_->byName.find(before);
    const int position = old != childIndex_->byName.end() && old->second.count == 1 ? old->second.first
                                                                                    : FindChildIndex(child);
    if (position < 0)
        return;
    // The child already carries its new name when this runs, and the search starts after it, so
    // what is found is another holder of the old name.
    auto nextNamed = [&](int from) {
        for (size_t i = static_cast<size_t>(from) + 1; i < children_.size(); ++i)
            if (Folded(children_[i]->GetName()) == before)
                return static_cast<int>(i);
        return -1;
    };
    auto nextTyped = [&](int from) {
        for (size_t i = static_cast<size_t>(from) + 1; i < children_.size(); ++i)
            if (children_[i]->GetType() == previous.mType)
                return static_cast<int>(i);
        return -1;
    };
    // Removal must come before adding, since one of the two keys may be unchanged. Say children 2
    // and 5 are both named "x" and child 2 changes its type: removing gives first 5 and count 1,
    // adding gives first 2 and count 2. The other order would leave 5 as the first. The stamp is
    // not renewed, so an index already outdated by SetName is still rebuilt.
    ChildIndex::Remove(childIndex_->byName, before, position, nextNamed);
    ChildIndex::Add(childIndex_->byName, after, position);
    ChildIndex::Remove(childIndex_->byType, previous.mType, position, nextTyped);
    ChildIndex::Add(childIndex_->byType, child->GetType(), position);
}

KFCurveNode* KFCurveNode::GetChild(int index) const {
    return index >= 0 && index < GetChildCount() ? children_[static_cast<size_t>(index)] : nullptr;
}

bool KFCurveNode::IsChild(const KFCurveNode* node, bool recursive) const {
    // Each child's subtree is searched before the next sibling when recursive is set.
    for (const KFCurveNode* child : children_)
        if (child == node || (recursive && child->IsChild(node, true)))
            return true;
    return false;
}

KFCurveNode* KFCurveNode::FindChildByType(const KFCurveNodeType* type) const {
    // Both ways give the first child of the type, since the index keeps the lowest position.
    if (const ChildIndex* index = IndexedChildren()) {
        const auto found = index->byType.find(type);
        return found == index->byType.end() ? nullptr : children_[static_cast<size_t>(found->second.first)];
    }
    for (KFCurveNode* child : children_)
        if (child->GetType() == type)
            return child;
    return nullptr;
}

int KFCurveNode::FindChildIndex(const KFCurveNode* node) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i] == node)
            return static_cast<int>(i);
    return -1;
}

int KFCurveNode::FindChildIndexByName(const char* name) const {
    if (!name)
        return -1;
    if (const ChildIndex* index = IndexedChildren()) {
        const auto found = index->byName.find(Folded(name));
        return found == index->byName.end() ? -1 : found->second.first;
    }
    for (size_t i = 0; i < children_.size(); ++i)
        if (EqualsNoCase(children_[i]->GetName(), name))
            return static_cast<int>(i);
    return -1;
}

int KFCurveNode::InsertChildSorted(KFCurveNode* child) {
    if (!child)
        return -1;
    size_t at = 0;
    // The walk stops at the first name that is not smaller, so a new child goes before those of
    // equal name: inserting "B" into "a", "b", "c" returns 1. This assumes that the children are
    // already in order.
    while (at < children_.size() && FbxCompareNoCase(children_[at]->GetName(), child->GetName()) < 0)
        ++at;
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(at), child);
    childIndex_.reset();
    return static_cast<int>(at);
}

KFCurveNode* KFCurveNode::FindRecursive(const char* name) const {
    if (!name)
        return nullptr;
    const std::string wanted = name;
    for (KFCurveNode* child : children_) {
        // The search is depth first, so a match deep under the first child wins over a direct
        // match in the second. The short forms T, R and S are case-sensitive, unlike the names:
        // "t" finds a child named "T", but not a translation node by its type.
        const KFCurveNodeType* type = child->GetType();
        if (EqualsNoCase(child->GetName(), name) ||
            (wanted == "T" && type == KFCurveNodeTypes::LclTranslation) ||
            (wanted == "R" && type == KFCurveNodeTypes::LclRotation) ||
            (wanted == "S" && type == KFCurveNodeTypes::LclScaling))
            return child;
        if (KFCurveNode* found = child->FindRecursive(name))
            return found;
    }
    return nullptr;
}

// ---- Curve ----

KFCurve* KFCurveNode::SetCurve(KFCurve* curve, bool destroyOld) {
    // Setting the curve already held changes nothing, not even whether it is shared, and returns
    // null.
    if (curve == curve_)
        return nullptr;
    KFCurve* previous = curve_;
    // With destroyOld false the previous curve is returned undestroyed; otherwise the result is
    // null.
    if (destroyOld) {
        if (!curveShared_)
            KFCurve::Destroy(previous);
        previous = nullptr;
    }
    curve_ = curve;
    curveShared_ = false;
    return previous;
}

void KFCurveNode::ReplaceCurve(KFCurve* curve) {
    if (curve == curve_)
        return;
    if (!curveShared_)
        KFCurve::Destroy(curve_);
    curve_ = curve;
    curveShared_ = false;
}

void KFCurveNode::SetSharedCurve(KFCurve* curve) {
    // Passing the curve the node already owns keeps it alive and just gives up the ownership.
    if (curve != curve_ && !curveShared_)
        KFCurve::Destroy(curve_);
    curve_ = curve;
    curveShared_ = curve != nullptr;
}

void KFCurveNode::CreateMissingCurves() {
    // Only nodes without children get a curve; a node with children passes the request down.
    if (children_.empty()) {
        if (!curve_)
            curve_ = KFCurve::Create();
        return;
    }
    for (KFCurveNode* child : children_)
        child->CreateMissingCurves();
}

// ---- Time warp ----

void KFCurveNode::SetTimeWarp(KFCurveNode* node) {
    if (node == timeWarp_)
        return;
    KFCurveNode* previous = timeWarp_;
    timeWarp_ = node;
    // The new node is counted before the old one is released, so it survives even if the old warp
    // held the last other reference to it.
    if (node)
        ++node->refCount_;
    Release(previous);
}

// ---- Layers ----

void KFCurveNode::SetNextLayer(KFCurveNode* node, bool destroyOld) {
    if (node == nextLayer_)
        return;
    // Destroying the old layer also releases the layers after it, because its Clear follows the
    // chain. A caller that wants to keep them passes false and links them again, as InsertLayer
    // does.
    if (destroyOld)
        Destroy(nextLayer_);
    nextLayer_ = node;
}

KFCurveNode* KFCurveNode::FindLayer(int layerId) {
    for (KFCurveNode* node = this; node; node = node->nextLayer_) {
        if (node->layerId_ == layerId)
            return node;
        // The ids ascend, so with layers 0, 2 and 5 a search for 3 ends at 5.
        if (node->layerId_ > layerId)
            return nullptr;
    }
    return nullptr;
}

// Makes a layer with the structure of this node, whose curves have no keys but hold the neutral
// value, and links it directly after this node. If the clone fails the chain is unchanged.
KFCurveNode* KFCurveNode::CreateLayer(int layerId, bool destroyOld) {
    KFCurveNode* layer = Clone(this, false, false, true, layerId);
    if (!layer)
        return nullptr;
    SetNextLayer(layer, destroyOld);
    // At least four entries are needed, because GetNeutralValues writes four for a quaternion
    // whatever the number of children.
    std::vector<double> neutral(static_cast<size_t>(std::max(GetChildCount(), 4)), 0.0);
    GetNeutralValues(neutral.data());
    if (KFCurve* own = layer->curve_) {
        own->SetValue(static_cast<float>(neutral[0]));
        if (curve_)
            own->SetColor(curve_->GetColor());
    }
    // The value at position i goes to child i. Deeper descendants get their empty curves from
    // Clone but no neutral value.
    for (int i = 0; i < GetChildCount(); ++i) {
        const KFCurve* mine = children_[static_cast<size_t>(i)]->curve_;
        KFCurveNode* copy = layer->GetChild(i);
        if (!mine || !copy || !copy->curve_)
            continue;
        copy->curve_->SetValue(static_cast<float>(neutral[static_cast<size_t>(i)]));
        copy->curve_->SetColor(mine->GetColor());
    }
    return layer;
}

void KFCurveNode::InsertLayer(int layerId) {
    // A node never gets a layer of a lower id after it: the chain stays ascending.
    if (layerId_ >= layerId)
        return;
    if (!nextLayer_) {
        CreateLayer(layerId, true);
        return;
    }
    KFCurveNode* p = this;
    // Ends with p as the last layer of a lower id. With ids 0, 2 and 5, inserting 3 gives p = 2
    // and q = 5, and the chain becomes 0, 2, 3, 5.
    while (p->nextLayer_ && p->nextLayer_->layerId_ < layerId)
        p = p->nextLayer_;
    KFCurveNode* q = p->nextLayer_;
    // A layer of this id exists already and is kept as it is.
    if (q && q->layerId_ == layerId)
        return;
    if (q) {
        // CreateLayer replaces the link to q, so q must survive that call and be attached behind
        // the new layer. The new layer is modelled on p, not on the node the call started from.
        if (KFCurveNode* layer = p->CreateLayer(layerId, false))
            layer->nextLayer_ = q;
    } else {
        p->CreateLayer(layerId, true);
    }
}

void KFCurveNode::SetLayerType(int type) {
    if (type == layerType_)
        return;
    // A quaternion needs a fourth component, so X, Y and Z get a W with an empty curve behind
    // them. Going back to rotation removes it again, but only when the old type was quaternion,
    // which is why layerType_ is written last.
    if (type == eLayerQuaternion && GetChildCount() == 3) {
        if (KFCurveNode* w = Create("W", KFCurveNodeTypes::Number, 0, layerId_)) {
            w->curve_ = KFCurve::Create();
            AddChild(w);
        }
    } else if (type == eLayerRotation && GetChildCount() == 4 && layerType_ == eLayerQuaternion) {
        DestroyChild(3);
    }
    layerType_ = type;
}

// ---- Rotation ----

void KFCurveNode::SetRotationOrder(int order) {
    // The order is set on this node and the layers after it; layers before it keep theirs.
    for (KFCurveNode* node = this; node; node = node->nextLayer_)
        node->rotationOrder_ = order;
}

void KFCurveNode::SetQuaternionInterpolation(uint16_t mode) {
    for (KFCurveNode* node = this; node; node = node->nextLayer_)
        node->rotationMode_ = mode;
    // Clearing starts at the base layer, since the mode has changed on layers that are evaluated
    // together with it.
    baseLayer_->ClearCache(0, true);
}

// ---- Keys and time ----

int KFCurveNode::KeyGetCount(bool withLayers) const {
    // Layers are followed from the top node alone: each layer has its own children, which its own
    // call counts.
    int count = withLayers && nextLayer_ ? nextLayer_->KeyGetCount(true) : 0;
    if (curve_)
        count += curve_->KeyGetCount();
    for (const KFCurveNode* child : children_)
        count += child->KeyGetCount(false);
    return count;
}

bool KFCurveNode::GetAnimationInterval(FbxTime& start, FbxTime& stop) const {
    bool found = false;
    FbxTime first(FbxTime::kInfinite), last(FbxTime::kMinusInfinite);
    // A lambda cannot name itself, so it receives itself as an argument in order to recurse.
    auto visit = [&](const KFCurveNode* node, auto& self) -> void {
        if (const KFCurve* curve = node->curve_) {
            const int count = curve->KeyGetCount();
            if (count > 0) {
                found = true;
                first = std::min(first, curve->KeyGetTime(0));
                last = std::max(last, curve->KeyGetTime(count - 1));
            }
        }
        for (const KFCurveNode* child : node->children_)
            self(child, self);
    };
    for (const KFCurveNode* layer = this; layer; layer = layer->nextLayer_)
        visit(layer, visit);
    if (!found)
        return false;
    // The caller's interval is widened and not replaced, so both values must be set beforehand: 0
    // to 10 with keys from 5 to 20 becomes 0 to 20. Without keys they stay untouched and the
    // result is false.
    start = std::min(start, first);
    stop = std::max(stop, last);
    return true;
}

FbxTime KFCurveNode::GetPrevKeyTime(FbxTime time, const uint8_t* selection) const {
    bool any = false;
    FbxTime best = time;
    auto offer = [&](FbxTime candidate) {
        // Only strictly earlier times count. A child without an earlier key returns the time it
        // was given, and this test discards it.
        if (candidate < time && (!any || candidate > best)) {
            best = candidate;
            any = true;
        }
    };
    if (curve_) {
        const int count = curve_->KeyGetCount();
        // The small step excludes a key exactly at the time: a KeyFind result of 3.0 gives key 2,
        // while 3.4 gives key 3.
        const double k = std::floor(curve_->KeyFind(time) - 0.000001);
        if (k >= 0.0 && k < count)
            offer(curve_->KeyGetTime(static_cast<int>(k)));
    }
    for (int i = 0; i < GetChildCount(); ++i) {
        // A null selection takes every child and a zero entry leaves one out. The node's own curve
        // is read regardless.
        if (selection && selection[i] == 0)
            continue;
        offer(children_[static_cast<size_t>(i)]->GetPrevKeyTime(time, selection ? selection + i : nullptr));
    }
    return best;
}

FbxTime KFCurveNode::GetNextKeyTime(FbxTime time, const uint8_t* selection, bool withLayers) const {
    bool any = false;
    FbxTime best = time;
    auto offer = [&](FbxTime candidate) {
        if (candidate > time && (!any || candidate < best)) {
            best = candidate;
            any = true;
        }
    };
    for (const KFCurveNode* layer = this; layer; layer = withLayers ? layer->nextLayer_ : nullptr) {
        if (layer->curve_) {
            const int count = layer->curve_->KeyGetCount();
            // The mirror of the earlier search: both 3.0 and 3.4 give key 4. A result of -1 rounds
            // up to zero and picks the first key.
            const double k = std::ceil(layer->curve_->KeyFind(time) + 0.000001);
            if (k >= 0.0 && k < count)
                offer(layer->curve_->KeyGetTime(static_cast<int>(k)));
        }
        for (int i = 0; i < layer->GetChildCount(); ++i) {
            if (selection && selection[i] == 0)
                continue;
            // Layers are not followed below this level, as the loop over this node's chain already
            // visits them.
            offer(layer->children_[static_cast<size_t>(i)]->GetNextKeyTime(
                time, selection ? selection + i : nullptr, false));
        }
    }
    return best;
}

// Writes one value per curve and returns the position after the last one, so the array needs room
// for GetCurveValueCount() values. Layers are not read.
double* KFCurveNode::EvaluateCurves(double* values, FbxTime time, int* hint) const {
    if (curve_)
        *values++ = curve_->Evaluate(time, hint);
    for (const KFCurveNode* child : children_)
        values = child->EvaluateCurves(values, time, hint);
    return values;
}

int KFCurveNode::GetNeutralValues(double* values) const {
    // A quaternion gives the identity 0, 0, 0, 1 and always writes four values, even with fewer
    // children.
    if (layerType_ == eLayerQuaternion) {
        values[0] = values[1] = values[2] = 0.0;
        values[3] = 1.0;
        return 4;
    }
    const int n = children_.empty() ? (curve_ ? 1 : 0) : GetChildCount();
    const double neutral = layerType_ == eLayerScaling ? 1.0 : 0.0;
    std::fill(values, values + n, neutral);
    return n;
}

// Consumes one value per curve and returns the first unread one, which is how siblings share a
// single array.
const double* KFCurveNode::KeyAppend(FbxTime time, const double* values, bool adjustEuler) {
    if (curve_) {
        curve_->KeyAppendFast(time, static_cast<float>(*values));
        ++values;
    }
    if (adjustEuler && !curve_ && GetChildCount() == 3) {
        int consumed = 0;
        for (const KFCurveNode* child : children_)
            consumed += child->GetCurveValueCount();
        // Fewer than three values cannot form a rotation, so such a node falls through to the
        // plain append below.
        if (consumed >= 3) {
            std::vector<double> adjusted(values, values + consumed);
            // When there is no earlier key this returns the time itself, and the reference is then
            // what the curves give at that time.
            const FbxTime previous = GetPrevKeyTime(time);
            std::vector<double> reference(static_cast<size_t>(consumed), 0.0);
            EvaluateCurves(reference.data(), previous, nullptr);
            FbxVector4 nearest;
            FbxRotationOrder(rotationOrder_)
                .V2VRef(nearest, FbxVector4(adjusted[0], adjusted[1], adjusted[2]),
                        FbxVector4(reference[0], reference[1], reference[2]));
            for (int i = 0; i < 3; ++i)
                adjusted[static_cast<size_t>(i)] = nearest[i];
            const double* read = adjusted.data();
            for (KFCurveNode* child : children_)
                read = child->KeyAppend(time, read, false);
            // The children read from the adjusted copy, so the distance they advanced is carried
            // over to the caller's array.
            return values + (read - adjusted.data());
        }
    }
    for (KFCurveNode* child : children_)
        values = child->KeyAppend(time, values, false);
    return values;
}

// Computes what must be added to v so that it lies within about half a turn of ref on each axis.
// When the result is true, the middle axis is mirrored: its new value is offsets[1] - v[1], not a
// sum.
bool KFCurveNode::GetEulerOffsets(const double* v, const double* ref, double* offsets) const {
    FbxVector4 nearest;
    const bool flip = FbxRotationOrder(rotationOrder_)
                          .V2VRef(nearest, FbxVector4(v[0], v[1], v[2]), FbxVector4(ref[0], ref[1], ref[2]));
    double value[3] = {v[0], v[1], v[2]};
    // The same rotation can be written as x + 180, 180 - y, z + 180, and the whole turns are
    // counted from that form.
    if (flip) {
        value[0] += 180.0;
        value[1] = 180.0 - value[1];
        value[2] += 180.0;
    }
    // Two units in the last place beyond a half turn.
    constexpr double kHalf = 0.5000000000000002;
    for (int i = 0; i < 3; ++i) {
        double whole = 0.0;
        // modf cuts towards zero, so the fraction decides on one more turn. For ref 350 and value
        // 10, 340 / 360 gives 0 turns and a fraction of 0.944, which becomes 1 turn and an offset
        // of 360; 10 then turns into 370.
        const double fraction = std::modf((ref[i] - value[i]) / 360.0, &whole);
        if (fraction > kHalf)
            whole += 1.0;
        else if (fraction < -kHalf)
            whole -= 1.0;
        offsets[i] = whole * 360.0 + (flip ? 180.0 : 0.0);
    }
    return flip;
}

void KFCurveNode::Replace(KFCurveNode* source, FbxTime start, FbxTime stop, bool keepRange, bool keepEnds,
                          FbxTime offset) {
    if (!source)
        return;
    if (layerType_ == eLayerQuaternion) {
        if (GetChildCount() != source->GetChildCount() || GetChildCount() < 4)
            return;
        std::vector<double> at(static_cast<size_t>(std::max(GetCurveValueCount(), 4)), 0.0);
        // Both lengths are measured before any curve changes. This node is read at shifted times,
        // because offset separates its time from the source's.
        EvaluateCurves(at.data(), start + offset);
        const double startLength = std::sqrt(at[0] * at[0] + at[1] * at[1] + at[2] * at[2] + at[3] * at[3]);
        std::fill(at.begin(), at.end(), 0.0);
        EvaluateCurves(at.data(), stop + offset);
        const double stopLength = std::sqrt(at[0] * at[0] + at[1] * at[1] + at[2] * at[2] + at[3] * at[3]);
        for (int i = 0; i < 4; ++i) {
            KFCurve* mine = children_[static_cast<size_t>(i)]->curve_;
            KFCurve* theirs = source->children_[static_cast<size_t>(i)]->curve_;
            if (mine && theirs)
                mine->ReplaceWithScale(*theirs, start, stop, static_cast<float>(startLength),
                                       static_cast<float>(stopLength), keepRange, keepEnds, offset);
        }
        return;
    }
    if (layerType_ == eLayerRotation) {
        KFCurve* mine[3];
        KFCurve* theirs[3];
        for (int i = 0; i < 3; ++i) {
            const KFCurveNode* a = GetChild(i);
            const KFCurveNode* b = source->GetChild(i);
            mine[i] = a ? a->curve_ : nullptr;
            theirs[i] = b ? b->curve_ : nullptr;
            if (!mine[i] || !theirs[i])
                return; // a rotation needs X, Y and Z with curves on both sides
        }
        // The furthest position among the three curves decides whether the start is aligned: at 0
        // or below, the source keeps its own values there.
        double position = -1.0;
        for (int i = 2; i >= 0; --i)
            position = std::max(position, mine[i]->KeyFind(start + offset));
        double a[3], b[3], c[3], d[3];
        for (int i = 0; i < 3; ++i) {
            // All end values are read before the first replacement, as each one changes the curves
            // being read.
            a[i] = mine[i]->Evaluate(start + offset);
            b[i] = mine[i]->Evaluate(stop + offset);
            c[i] = theirs[i]->Evaluate(start);
            d[i] = theirs[i]->Evaluate(stop);
        }
        double startOffsets[3] = {0.0, 0.0, 0.0};
        bool startFlip = false;
        if (position > 0.0) {
            startFlip = GetEulerOffsets(c, a, startOffsets);
            // The source's end value gets the same correction as its start, so the stop offsets
            // below are measured against the shifted source. With a flip, an offset of 180 turns a
            // Y of 30 into 150.
            d[0] += startOffsets[0];
            d[1] = startFlip ? startOffsets[1] - d[1] : d[1] + startOffsets[1];
            d[2] += startOffsets[2];
        }
        double stopOffsets[3];
        // The roles are swapped here: at the start the source is brought near this node's value,
        // at the stop this node's own value is brought near the corrected source.
        const bool stopFlip = GetEulerOffsets(b, d, stopOffsets);
        for (int i = 0; i < 3; ++i) {
            // Only Y is mirrored by a flip; X and Z are merely shifted.
            const bool middle = i == 1;
            mine[i]->ReplaceWithOffset(*theirs[i], start, stop, static_cast<float>(startOffsets[i]),
                                       static_cast<float>(stopOffsets[i]), middle && startFlip,
                                       middle && stopFlip, keepRange, keepEnds, offset);
        }
        return;
    }
    if (curve_ && source->curve_)
        curve_->Replace(*source->curve_, start, stop, keepRange, keepEnds, offset);
    // Children are paired by position, so trees with different child counts are not descended
    // into.
    if (GetChildCount() == source->GetChildCount())
        for (int i = 0; i < GetChildCount(); ++i)
            children_[static_cast<size_t>(i)]->Replace(source->children_[static_cast<size_t>(i)], start, stop,
                                                       keepRange, keepEnds, offset);
}

void KFCurveNode::ClearCache(int layerId, bool following) {
    KFCurveNode* node = this;
    // A node of another id passes the clearing along its chain.
    while (node->layerId_ != layerId) {
        // Ids ascend along the chain, so a larger id means that the wanted layer does not exist
        // and nothing is cleared.
        KFCurveNode* next = node->nextLayer_;
        if (!next || next->layerId_ > layerId)
            return;
        node = next;
    }
    if (node->curve_)
        node->curve_->CacheClear();
    node->cacheTime_ = FbxTime(FbxTime::kInfinite);
    node->cacheState_ = eCacheEmpty;
    // Children get the id and not a layer pointer, so each finds the matching layer in its own
    // chain.
    for (KFCurveNode* child : node->children_)
        child->ClearCache(layerId, following);
    if (following && node->nextLayer_) {
        // This call clears the layers after the next one but not the next one itself, which is why
        // the line below follows.
        node->nextLayer_->ClearFollowingLayerCaches();
        node->nextLayer_->ClearCache(node->nextLayer_->layerId_, false);
    }
}

void KFCurveNode::ClearFollowingLayerCaches() {
    // The chain is linked forwards only, so it is collected first in order to clear from the
    // furthest layer back to the nearest.
    const std::vector<KFCurveNode*> layers = FollowingLayers(this);
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
        (*it)->ClearCache((*it)->layerId_, false);
}

// ---- Value counts ----

int KFCurveNode::GetCurveValueCount() const {
    // Counts the curves in this subtree, which is the number of values EvaluateCurves writes and
    // KeyAppend reads.
    int count = curve_ ? 1 : 0;
    for (const KFCurveNode* child : children_)
        count += child->GetCurveValueCount();
    return count;
}

int KFCurveNode::ValueBound() const {
    int children = 0;
    for (const KFCurveNode* child : children_)
        children += child->GetValueCount();
    // A rotation takes at least three values even when children or their curves are missing; a
    // quaternion with four single-curve children keeps its four.
    if (layerType_ == eLayerRotation || layerType_ == eLayerQuaternion)
        children = std::max(children, 3);
    return (curve_ ? 1 : 0) + children;
}

int KFCurveNode::GetValueCount() const {
    int bound = 0;
    // The largest need of any layer from here on: a rotation of three values followed by a
    // quaternion layer of four gives 4.
    for (const KFCurveNode* node = this; node; node = node->nextLayer_)
        bound = std::max(bound, node->ValueBound());
    return bound;
}

} // namespace fbx
