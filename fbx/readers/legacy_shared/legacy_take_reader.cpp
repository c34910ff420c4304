/*
 * Brings the channels, time warps and offsets of legacy takes into the scene's animation curves.
 * An object's channels are first read into a temporary legacy tree, then matched by name or type
 * to its properties, and default values and keys are copied out before the tree is destroyed. Thin
 * handles wrap legacy nodes and curves and tolerate null. Time warps differ from channels in that
 * their curves are handed over rather than copied, and the warp set holds a reference on each warp
 * until it is cleared. Merging and shifting are separate steps that work on curves already in
 * place.
 */
#include "fbx/readers/legacy_shared/legacy_take_reader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fbx/animation/anim_curve.h"
#include "fbx/animation/anim_curve_node.h"
#include "fbx/animation/anim_layer.h"
#include "fbx/animation/anim_stack.h"
#include "fbx/animation/kfcurve.h"
#include "fbx/core/ascii_case.h"
#include "fbx/core/fbx_object.h"
#include "fbx/core/property.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/readers/legacy_shared/legacy_take_filters.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"

namespace fbx {

namespace {

// One frame at 30 frames per second: the sampling period of merged layers.
constexpr FbxLongLong kMergePeriod = 1539538600LL;

// How many doubles a value of the type holds.
int ComponentCount(EFbxType type) {
    // A type not listed here counts as one value, so integers, booleans and the like are carried
    // as a single double.
    switch (type) {
    case eFbxDouble2:
        return 2;
    case eFbxDouble3:
        return 3;
    case eFbxDouble4:
        return 4;
    case eFbxDouble4x4:
        return 16;
    default:
        return 1;
    }
}

// The inverse of ComponentCount for the sizes it can return; it names the layout of the array
// given to SetValue.
EFbxType DoublesType(int components) {
    switch (components) {
    case 2:
        return eFbxDouble2;
    case 3:
        return eFbxDouble3;
    case 4:
        return eFbxDouble4;
    case 16:
        return eFbxDouble4x4;
    default:
        return eFbxDouble;
    }
}

// The channel names a typed curve node of the property would have.
std::vector<FbxString> TypedChannelNames(const FbxProperty& property, int components) {
    static const char* const kVector[] = {"X", "Y", "Z", "W"};
    static const char kMatrix[] = "0123456789ABCDEF";
    std::vector<FbxString> names;
    // The sixteen matrix channels are named by one hexadecimal digit each, so index 10 is "A" and
    // index 15 is "F".
    if (components == 16) {
        for (int i = 0; i < 16; ++i)
            names.emplace_back(1, kMatrix[i]);
    } else if (components > 1) {
        for (int i = 0; i < components; ++i)
            names.emplace_back(kVector[i]);
    } else {
        // A single value has one channel, named after the property itself.
        names.push_back(property.GetName());
    }
    return names;
}

std::vector<FbxString> ChannelNames(const FbxAnimCurveNode& node) {
    std::vector<FbxString> names;
    const int count = node.GetChannelsCount();
    for (int i = 0; i < count; ++i)
        names.push_back(node.GetChannelName(i));
    return names;
}

} // namespace

bool LegacyEnterBlock(FbxIO& parser) {
    // The current field is remembered because a block begin that fails may still have moved the
    // parser. If the field differs afterwards, the block end takes it back, so a false answer
    // leaves the caller only its own field to end.
    const FbxIOFieldInstance* field = parser.FieldReadGetInstance();
    if (parser.FieldReadBlockBegin())
        return true;
    if (parser.FieldReadGetInstance() != field)
        parser.FieldReadBlockEnd();
    return false;
}

void LegacyTakeCoreExtrapolation(FbxAnimCurve* curve, const KFCurve& core) {
    // All four are read first: each setter writes all four back into the core.
    const int preType = core.GetPreExtrapolation();
    const uint32_t preCount = core.GetPreExtrapolationCount();
    const int postType = core.GetPostExtrapolation();
    const uint32_t postCount = core.GetPostExtrapolationCount();
    curve->SetPreExtrapolation(static_cast<FbxAnimCurveBase::EExtrapolationType>(preType));
    curve->SetPreExtrapolationCount(preCount);
    curve->SetPostExtrapolation(static_cast<FbxAnimCurveBase::EExtrapolationType>(postType));
    curve->SetPostExtrapolationCount(postCount);
}

// ---------------------------------------------------------------------------
// KFCurveNodeHandle

KFCurveNodeHandle KFCurveNodeHandle::Create(const char* name) {
    return KFCurveNodeHandle(KFCurveNode::Create(name, nullptr, 0, 0));
}

KFCurveNodeHandle KFCurveNodeHandle::CreateAndRetrieve(FbxIO* parser) {
    return KFCurveNodeHandle(parser ? KFCurveNode::CreateAndRetrieve(parser, false, false) : nullptr);
}

KFCurveNodeHandle KFCurveNodeHandle::Retrieve(FbxIO* parser, KFCurveNodeHandle node, bool onlyDefault) {
    // An empty handle is the end signal for loops that retrieve channel after channel, and a
    // missing parser or node gives the same answer.
    if (!parser || !node)
        return KFCurveNodeHandle();
    return KFCurveNodeHandle(KFCurveNode::Retrieve(parser, node.Get(), onlyDefault, true, false));
}

void KFCurveNodeHandle::RetrieveLayerInfo(FbxIO* parser) const {
    if (node_ && parser)
        node_->RetrieveLayerInfo(parser, false, false, false);
}

KFCurveNodeHandle KFCurveNodeHandle::FromCurveNode(FbxAnimCurveNode* curveNode) {
    return KFCurveNodeHandle(curveNode ? curveNode->GetKFCurveNode(false) : nullptr);
}

void KFCurveNodeHandle::ReleaseCurveNodeLink(FbxAnimCurveNode* curveNode) {
    if (curveNode)
        curveNode->ReleaseKFCurveNode();
}

void KFCurveNodeHandle::Destroy() {
    if (!node_)
        return;
    // Destroying a node destroys the curve it holds, so a childless node lets go of its curve
    // first and the curve outlives it. A node with children is destroyed with what it holds.
    if (node_->GetChildCount() == 0)
        node_->SetCurve(nullptr, false);
    KFCurveNode::Destroy(node_);
    // Clearing the pointer makes a second call on this handle do nothing. Other handles to the
    // same node are not cleared and must not be used afterwards.
    node_ = nullptr;
}

const char* KFCurveNodeHandle::GetUserName() const { return node_ ? node_->GetUserName() : nullptr; }

KFCurveNodeHandle KFCurveNodeHandle::GetTimeWarp() const {
    return KFCurveNodeHandle(node_ ? node_->GetTimeWarp() : nullptr);
}

KFCurveNodeHandle KFCurveNodeHandle::FindLayer(int layerId) const {
    return KFCurveNodeHandle(node_ ? node_->FindLayer(layerId) : nullptr);
}

KFCurveNodeHandle KFCurveNodeHandle::FindRecursive(const char* name) const {
    return KFCurveNodeHandle(node_ && name ? node_->FindRecursive(name) : nullptr);
}

int KFCurveNodeHandle::GetChildCount() const { return node_ ? node_->GetChildCount() : 0; }

KFCurveNodeHandle KFCurveNodeHandle::GetChild(int index) const {
    return KFCurveNodeHandle(node_ ? node_->GetChild(index) : nullptr);
}

KFCurve* KFCurveNodeHandle::GetCurve(int index) const {
    if (!node_)
        return nullptr;
    // Index -1 stands for the node's own curve and other indices for the curve of that child;
    // SetCurve follows the same convention.
    if (index == -1)
        return node_->GetCurve();
    const KFCurveNode* child = node_->GetChild(index);
    return child ? child->GetCurve() : nullptr;
}

void KFCurveNodeHandle::SetCurve(KFCurve* curve, int index) const {
    if (!node_)
        return;
    // An index without a child is ignored, so the caller keeps the curve it wanted to place.
    KFCurveNode* holder = index == -1 ? node_ : node_->GetChild(index);
    if (holder)
        holder->SetCurve(curve, false);
}

bool KFCurveNodeHandle::MergeLayers(KFCurveNodeHandle node, KFCurveNodeHandle timeWarp) {
    if (!node)
        return false;
    // The interval starts out reversed. If there are no keys to widen it, start stays after stop
    // and the merge writes default values without keys.
    FbxTime start(FbxTime::kInfinite), stop(FbxTime::kMinusInfinite);
    // With a time warp, the range to sample is that of the warp's keys, because these lie in the
    // time of the merged result; the node's own keys lie in the time before warping.
    const KFCurveNode* span = timeWarp ? timeWarp.Get() : node.Get();
    span->GetAnimationInterval(start, stop);
    return KFCurveNodeMergeLayers(node.Get(), start, stop, FbxTime(kMergePeriod));
}

// ---------------------------------------------------------------------------
// KFCurveHandle

KFCurveHandle KFCurveHandle::FromKFCurve(KFCurve* curve) {
    // A handle is filled on one side only: here the legacy curve, in FromAnimCurve the animation
    // curve. The methods look at the legacy side first.
    KFCurveHandle handle;
    handle.core_ = curve;
    return handle;
}

KFCurveHandle KFCurveHandle::FromAnimCurve(FbxAnimCurve* curve) {
    KFCurveHandle handle;
    handle.animCurve_ = FbxAnimCurveKFCurve::FromObject(curve);
    return handle;
}

KFCurve* KFCurveHandle::Core() const {
    if (core_)
        return core_;
    // With no legacy curve set, the core is taken from the animation curve's wrapper. The answer
    // is null when there is neither, and the value methods then read 0 or write nothing.
    FbxAnimCurveKFCurve* wrapper = FbxAnimCurveKFCurve::FromObject(animCurve_);
    return wrapper ? wrapper->GetKFCurve() : nullptr;
}

float KFCurveHandle::GetValue() const {
    const KFCurve* core = Core();
    return core ? core->GetValue() : 0.0f;
}

void KFCurveHandle::SetValue(float value) const {
    if (KFCurve* core = Core())
        core->SetValue(value);
}

int KFCurveHandle::KeyGetCount() const {
    // The count comes from whichever side is set; an empty handle counts no keys.
    if (core_)
        return core_->KeyGetCount();
    return animCurve_ ? animCurve_->KeyGetCount() : 0;
}

void KFCurveHandle::AdoptKFCurve(KFCurve* curve) const {
    FbxAnimCurveKFCurve* wrapper = FbxAnimCurveKFCurve::FromObject(animCurve_);
    // No core to take leaves the curve's own in place.
    if (!wrapper || !curve)
        return;
    // The wrapper takes over this very curve, not a copy, so a former holder has to detach it. The
    // extrapolation follows because the wrapper must be told what its new core says.
    wrapper->SetKFCurve(curve);
    LegacyTakeCoreExtrapolation(wrapper, *curve);
}

int KFCurveHandle::GetPreExtrapolation() const {
    if (core_)
        return core_->GetPreExtrapolation();
    return animCurve_ ? animCurve_->GetPreExtrapolation() : 1;
}

uint32_t KFCurveHandle::GetPreExtrapolationCount() const {
    if (core_)
        return core_->GetPreExtrapolationCount();
    return animCurve_ ? animCurve_->GetPreExtrapolationCount() : 0;
}

int KFCurveHandle::GetPostExtrapolation() const {
    if (core_)
        return core_->GetPostExtrapolation();
    return animCurve_ ? animCurve_->GetPostExtrapolation() : 1;
}

uint32_t KFCurveHandle::GetPostExtrapolationCount() const {
    if (core_)
        return core_->GetPostExtrapolationCount();
    return animCurve_ ? animCurve_->GetPostExtrapolationCount() : 0;
}

void KFCurveHandle::CopyKeysInto(FbxAnimCurve* target) const {
    FbxAnimCurveKFCurve* wrapper = FbxAnimCurveKFCurve::FromObject(target);
    KFCurve* targetCore = wrapper ? wrapper->Core() : nullptr;
    const KFCurve* source = Core();
    // Copying a curve onto itself is skipped, as is a copy with either side missing.
    if (!targetCore || !source || source == targetCore)
        return;
    targetCore->CopyFrom(*source, true);
    // Read from the target after the copy, so the wrapper agrees with the core it now has.
    LegacyTakeCoreExtrapolation(wrapper, *targetCore);
}

// ---------------------------------------------------------------------------
// Time warps

LegacyTimeWarpSet::LegacyTimeWarpSet() {
    entries_.reserve(20);
    curves_.reserve(20);
}

void LegacyTimeWarpSet::Insert(int32_t id, KFCurveNode* warp, FbxAnimCurve* curve) {
    if (!warp)
        return;
    // Entries and curves are parallel lists: index i of one belongs to index i of the other, and
    // both must be changed together. The curve may be null.
    entries_.emplace_back(id, warp);
    curves_.push_back(curve);
    // Sorting is put off until somebody asks, so a run of inserts costs one sort.
    ordered_ = false;
    // This reference is given back in Clear, which destroys the warp if no other is left.
    warp->IncReferenceCount();
}

void LegacyTimeWarpSet::Order() const {
    if (ordered_)
        return;
    // By id; of equal ids the one entered later first.
    std::vector<size_t> order(entries_.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // The position breaks ties, which gives one fixed result although std::sort is not stable. Ids
    // 3, 1, 3 entered at positions 0, 1, 2 come out as positions 1, 2, 0.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return entries_[a].first != entries_[b].first ? entries_[a].first < entries_[b].first : a > b;
    });
    KFCurveNodeTimeWarpSet entries;
    std::vector<FbxAnimCurve*> curves;
    entries.reserve(std::max<size_t>(order.size(), 20));
    curves.reserve(entries.capacity());
    for (size_t i : order) {
        entries.push_back(entries_[i]);
        curves.push_back(curves_[i]);
    }
    entries_.swap(entries);
    curves_.swap(curves);
    // Positions have changed, so the index is built anew. If a warp was entered twice, emplace
    // keeps its first place in the sorted order.
    index_.clear();
    for (size_t i = 0; i < entries_.size(); ++i)
        index_.emplace(entries_[i].second, i);
    ordered_ = true;
}

const KFCurveNodeTimeWarpSet& LegacyTimeWarpSet::Entries() const {
    // Each reader calls Order first. References and pointers obtained earlier do not survive a
    // later insert followed by another query.
    Order();
    return entries_;
}

const size_t* LegacyTimeWarpSet::IndexOf(const KFCurveNode* warp) const {
    Order();
    const auto found = index_.find(warp);
    return found == index_.end() ? nullptr : &found->second;
}

bool LegacyTimeWarpSet::FindId(const KFCurveNode* warp, int32_t& id) const {
    // Null is not looked up. When the warp is unknown, `id` keeps the value the caller gave it.
    const size_t* at = warp ? IndexOf(warp) : nullptr;
    if (at)
        id = entries_[*at].first;
    return at != nullptr;
}

FbxAnimCurve* LegacyTimeWarpSet::CurveOf(const KFCurveNode* warp) const {
    const size_t* at = warp ? IndexOf(warp) : nullptr;
    return at ? curves_[*at] : nullptr;
}

void LegacyTimeWarpSet::Clear() {
    // Gives back one reference for each insert, last entry first; a warp still referenced
    // elsewhere lives on.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        KFCurveNode* warp = it->second;
        warp->DecReferenceCount();
        // A warp whose curve moved into an animation curve no longer holds
        // it; one that kept its curve destroys it with itself.
        if (warp->GetReferenceCount() < 1)
            KFCurveNode::Destroy(warp);
    }
    entries_.clear();
    curves_.clear();
    index_.clear();
    // An empty set is in order, so the next query has nothing to sort.
    ordered_ = true;
}

void ReadLegacyTimeWarps(FbxIO& parser, LegacyTimeWarpSet& set, FbxScene* scene, FbxSceneTakeRecord* record) {
    if (!parser.FieldReadBegin("TimeWarps"))
        return;
    if (!LegacyEnterBlock(parser)) {
        parser.FieldReadEnd();
        return;
    }
    // Takes away the warp set that all legacy nodes share before new warps are read. Nothing in
    // this function installs another.
    KFCurveNode::SetTimeWarpSet(nullptr);
    parser.FieldReadIByName("Version", 0);
    while (parser.FieldReadBegin("TW")) {
        const int32_t id = parser.FieldReadI();
        // A "TW" record without a block adds nothing to the set, but its field is still ended
        // below.
        if (LegacyEnterBlock(parser)) {
            if (KFCurveNode* warp = KFCurveNode::CreateAndRetrieve(&parser, false, false)) {
                FbxAnimCurve* curve =
                    scene ? FbxAnimCurve::CreateInObject(scene, warp->GetUserName()) : nullptr;
                // The keys move only when there is an animation curve to take them and the warp
                // has a curve to give; otherwise the warp keeps its own.
                if (curve && warp->GetCurve()) {
                    const KFCurveHandle target = KFCurveHandle::FromAnimCurve(curve);
                    if (target) {
                        target.AdoptKFCurve(warp->GetCurve());
                        // The curve now belongs to the animation curve. Without this step,
                        // destroying the warp in LegacyTimeWarpSet::Clear would destroy the curve
                        // under its new owner.
                        warp->SetCurve(nullptr, false);
                    }
                }
                if (curve && record)
                    record->Insert(id, curve);
                // The warp is entered even without an animation curve, as when there is no scene;
                // CurveOf then answers null for it.
                set.Insert(id, warp, curve);
            }
            parser.FieldReadBlockEnd();
        }
        parser.FieldReadEnd();
    }
    parser.FieldReadBlockEnd();
    parser.FieldReadEnd();
}

// ---------------------------------------------------------------------------
// Channels of one object of a 5.x take

KFCurveNode* LegacyChildForChannel(const KFCurveNode* legacy, const std::vector<FbxString>& channelNames,
                                   int channel) {
    if (!legacy || channel < 0 || static_cast<size_t>(channel) >= channelNames.size())
        return nullptr;
    // A child with the channel's name is preferred, wherever it stands among the children.
    if (KFCurveNode* named = legacy->GetChild(legacy->FindChildIndexByName(channelNames[channel].c_str())))
        return named;
    KFCurveNode* atIndex = legacy->GetChild(channel);
    if (!atIndex)
        return nullptr;
    // The child at the channel's index is taken only if it bears no channel's name. With channels
    // X, Y, Z and children X, Z, channel Y finds no name, and the child at index 1 is Z, so Y gets
    // null instead of Z's keys.
    for (const FbxString& name : channelNames)
        if (FbxEqualsNoCase(name.c_str(), atIndex->GetName()))
            return nullptr;
    return atIndex;
}

namespace {

// The keys of the legacy curve copied into channel i's first curve of the
// node, made when the channel has none.
void CopyChannelKeys(const KFCurve* legacyCurve, FbxAnimCurveNode* curveNode, int channel) {
    // A curve without keys makes no animation curve; its value still reaches the property through
    // SetValue in ReadPropertyFromChannels.
    if (!legacyCurve || legacyCurve->KeyGetCount() == 0 || !curveNode)
        return;
    FbxAnimCurve* curve = curveNode->GetCurve(channel);
    if (!curve)
        curve = curveNode->CreateCurve(curveNode->GetName(), channel);
    // The handle takes a curve that is not const, but CopyKeysInto only reads its source, so the
    // cast changes nothing in the tree.
    if (curve)
        KFCurveHandle::FromKFCurve(const_cast<KFCurve*>(legacyCurve)).CopyKeysInto(curve);
}

void ReadPropertyFromChannels(FbxProperty& property, const KFCurveNode* legacy, FbxAnimLayer* layer,
                              bool onlyDefault) {
    // When only defaults are wanted the curve node stays null, which makes each CopyChannelKeys
    // call below return at once, and no curve node is created.
    FbxAnimCurveNode* curveNode = onlyDefault ? nullptr : property.GetCurveNode(layer, true);
    const int components = ComponentCount(property.GetType());
    std::vector<double> values(static_cast<size_t>(components), 0.0);

    if (legacy->GetChildCount() > 0) {
        // The channels the curve node really has come first; the names derived from the type are
        // used when there is no node or it has no channels.
        const std::vector<FbxString> names = curveNode && curveNode->GetChannelsCount() > 0
                                                 ? ChannelNames(*curveNode)
                                                 : TypedChannelNames(property, components);
        const int n = static_cast<int>(names.size());
        for (int i = 0; i < n; ++i) {
            const KFCurveNode* child = LegacyChildForChannel(legacy, names, i);
            const KFCurve* curve = child ? child->GetCurve() : nullptr;
            // A node may have more channels than the type has components. The extra ones get their
            // keys but must not be written past the end of `values`. A channel without a legacy
            // curve gives 0.
            if (i < components)
                values[static_cast<size_t>(i)] = curve ? curve->GetValue() : 0.0;
            CopyChannelKeys(curve, curveNode, i);
        }
    } else {
        const KFCurve* curve = legacy->GetCurve();
        // With neither children nor a curve there is no value to take, and the property keeps the
        // one it has.
        if (!curve)
            return;
        values[0] = curve->GetValue();
        CopyChannelKeys(curve, curveNode, 0);
    }
    // The type passed describes the array, not the property: one component goes in as eFbxDouble
    // whatever type the property has.
    property.SetValue(values.data(), DoublesType(components), true);
}

// What KFCurveNode::FindRecursive finds in a tree, for many names: the
// tree is walked once, depth first, keeping the first node of each name
// (letter case folded) and of each local transform type with its place in
// the walk.
class TreeNameLookup {
public:
    explicit TreeNameLookup(const KFCurveNode& root) {
        size_t order = 0;
        // The path is an explicit stack, so deep trees need no recursion. Each entry holds a node
        // and the index of the child to visit next; the root is where the walk starts and is
        // itself not recorded.
        std::vector<std::pair<const KFCurveNode*, int>> path = {{&root, 0}};
        while (!path.empty()) {
            auto& [node, next] = path.back();
            const KFCurveNode* child = node->GetChild(next++);
            if (!child) {
                path.pop_back();
                continue;
            }
            // Numbers are given on the way down: with children A and B of the root and a1 under A,
            // the order is A 0, a1 1, B 2.
            const Hit hit{order++, child};
            // emplace leaves an existing entry alone, so the first node of a name in the walk
            // wins.
            byName_.emplace(Folded(child->GetName()), hit);
            const KFCurveNodeType* type = child->GetType();
            for (auto& [wanted, first] : typed_)
                if (type == wanted && !first.node)
                    first = hit;
            // Has to come last in the loop: growing the path may move its elements, and `node` and
            // `next` refer into it.
            path.emplace_back(child, 0);
        }
    }

    const KFCurveNode* Find(const char* name) const {
        const auto named = byName_.find(Folded(name));
        Hit best = named == byName_.end() ? Hit() : named->second;
        // "T", "R" and "S" also stand for a node of their type.
        const char* const letters[] = {"T", "R", "S"};
        for (size_t i = 0; i < 3; ++i)
            if (std::strcmp(name, letters[i]) == 0 && typed_[i].second.node &&
                (!best.node || typed_[i].second.order < best.order))
                best = typed_[i].second;
        return best.node;
    }

private:
    struct Hit {
        size_t order = 0;
        const KFCurveNode* node = nullptr;
    };
    static std::string Folded(const char* name) {
        // Both the stored names and the searched one pass through here, so they compare equal
        // without regard to ASCII case.
        std::string folded = name;
        for (char& c : folded)
            c = FbxAsciiToLower(c);
        return folded;
    }

    std::unordered_map<std::string, Hit> byName_;
    std::pair<const KFCurveNodeType*, Hit> typed_[3] = {{KFCurveNodeTypes::LclTranslation, Hit()},
                                                        {KFCurveNodeTypes::LclRotation, Hit()},
                                                        {KFCurveNodeTypes::LclScaling, Hit()}};
};

} // namespace

void ReadLegacyObjectChannels(FbxIO& parser, FbxObject* object, FbxAnimLayer* layer, bool onlyDefault) {
    if (!object)
        return;
    KFCurveNodeHandle temp = KFCurveNodeHandle::Create("temp");
    if (!temp)
        return;
    // The retrieval does the work in the condition: each call reads one more channel into the
    // temporary tree until an empty handle comes back.
    while (KFCurveNodeHandle::Retrieve(&parser, temp, onlyDefault)) {
    }
    if (temp.GetChildCount() > 0) {
        // The tree is left as it is while its curves are copied out.
        const TreeNameLookup channels(*temp.Get());
        const FbxProperty& root = object->RootProperty();
        // The lookup cache spans the whole walk over the properties and must be ended on the same
        // root.
        root.BeginPropertyLookupCache();
        for (FbxProperty property = object->GetFirstProperty(); property.IsValid();
             property = object->GetNextProperty(property)) {
            // The tree is searched by the shortened name, which is what lets Find match "T", "R"
            // and "S" by node type as well.
            const FbxString name = FbxAnimCurveNode::ShortenTRSName(property.GetName().c_str());
            if (const KFCurveNode* legacy = channels.Find(name.c_str()))
                ReadPropertyFromChannels(property, legacy, layer, onlyDefault);
        }
        root.EndPropertyLookupCache();
    }
    // Can happen only now, because the lookup and the legacy nodes it returned point into this
    // tree. The keys were copied, so the properties keep nothing of it.
    temp.Destroy();
}

// ---------------------------------------------------------------------------
// The optional merge step

void KFCurveNodeTakeRead(FbxObject* object, FbxAnimLayer* layer) {
    if (!object || !layer)
        return;
    const FbxProperty& root = object->RootProperty();
    root.BeginPropertyLookupCache();
    for (FbxProperty property = object->GetFirstProperty(); property.IsValid();
         property = object->GetNextProperty(property)) {
        // Asks for an existing curve node without making one, so a property that is not animated
        // on this layer is passed over.
        FbxAnimCurveNode* curveNode = property.GetCurveNode(layer, false);
        const KFCurveNodeHandle legacy = KFCurveNodeHandle::FromCurveNode(curveNode);
        if (!legacy || !legacy.Get()->GetNextLayer())
            continue;
        // The order matters: merging writes a key for each sample, unrolling then changes rotation
        // values, and only after that is it known which keys are redundant. For a node that is no
        // rotation the unrolling changes nothing.
        KFCurveNodeHandle::MergeLayers(legacy, legacy.GetTimeWarp());
        KFCurveNodeUnrollEuler(legacy.Get(), FbxTime(FbxTime::kMinusInfinite), FbxTime(FbxTime::kInfinite));
        ReduceConstantKeys(curveNode);
    }
    root.EndPropertyLookupCache();
}

// ---------------------------------------------------------------------------
// Take offsets

void ShiftLegacyTakeCurves(const std::vector<FbxAnimCurve*>& curves, FbxTime shift) {
    if (shift.Get() == 0)
        return;
    const FbxLongLong by = shift.Get();
    for (FbxAnimCurve* curve : curves) {
        KFCurve* core = curve ? curve->Core() : nullptr;
        if (!core)
            continue;
        // The key times are changed between the begin and end of one modification, and the loop
        // moves each key by index.
        core->KeyModifyBegin();
        for (int i = 0; i < core->KeyGetCount(); ++i) {
            const FbxLongLong t = core->KeyGetTime(i).Get();
            FbxLongLong moved = 0;
            if (by > 0)
                moved = t > FbxTime::kInfinite - by ? FbxTime::kInfinite : t + by;
            else
                moved = t < FbxTime::kMinusInfinite - by ? FbxTime::kMinusInfinite : t + by;
            core->KeySetTime(i, FbxTime(moved));
        }
        core->KeyModifyEnd();
    }
}

// Gathers the curves that each node of the scene has in the given stack and shifts them. The scene
// must not be null.
void ShiftLegacySceneCurves(FbxScene* scene, FbxAnimStack* stack, FbxTime shift) {
    std::vector<FbxAnimCurve*> curves;
    for (int i = 0; i < scene->GetSrcObjectCount<FbxNode>(); ++i) {
        FbxGetObjectAnimCurves(scene->GetSrcObject<FbxNode>(i), stack, curves);
        ShiftLegacyTakeCurves(curves, shift);
    }
}

} // namespace fbx
