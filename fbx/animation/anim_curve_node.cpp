/*
 * Keeps an animation node's channels as child properties of the compound "d" and answers for their
 * curves, values and time intervals. The first curve connected to a channel animates it; a channel
 * without one supplies its own property value. For rotation modes other than 0, and for callers
 * that want the legacy form, GetKFCurveNode builds a KFCurveNode mirror whose cores are shared
 * with curve objects or made for the mirror. channelFlags_ records which cores were made here, and
 * SyncKFCurveNode has to run before the mirror is refilled or destroyed so that shared cores are
 * detached.
 */
#include "fbx/animation/anim_curve_node.h"

#include <algorithm>
#include <cstring>

#include "fbx/animation/anim_curve.h"
#include "fbx/animation/kfcurve_node.h"
#include "fbx/core/class_id.h"
#include "fbx/core/data_type.h"
#include "fbx/core/input_limits.h"
#include "fbx/core/property_page.h"
#include "fbx/scene/scene.h"

namespace fbx {

namespace {

const char* const kVectorChannels[] = {"X", "Y", "Z", "W"};
// The position in the table is the channel index, counted row by row: row 2, column 3 of a matrix
// is index 2 * 4 + 3 = 11, named "B".
const char* const kMatrixChannels[] = {"0", "1", "2", "3", "4", "5", "6", "7",
                                       "8", "9", "A", "B", "C", "D", "E", "F"};

FbxCriteria CurveCriteria() { return FbxCriteria::ObjectType(FbxAnimCurve::ClassId); }

// The criteria skip connected objects that are not curves, so index 0 is the first curve even when
// something else was connected before it.
FbxAnimCurve* FirstCurve(const FbxProperty& channel) {
    return FbxCast<FbxAnimCurve>(channel.GetSrcObject(CurveCriteria(), 0));
}

// The core of a curve object that wraps one, else null.
KFCurve* CoreOf(FbxAnimCurve* curve) {
    FbxAnimCurveKFCurve* holder = FbxAnimCurveKFCurve::FromObject(curve);
    return holder ? holder->GetKFCurve() : nullptr;
}

// A type not listed here counts as one channel, and CreateTypedCurveNode then gives that channel
// the property's own type instead of a number type.
int ChannelCountOf(uint32_t typeCode) {
    switch (typeCode) {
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

// Room for the legacy node's values: on the stack for the usual node.
class ValueBuffer {
public:
    // Up to 16 values use the inline array; 17 or more move to the heap. The vector is not resized
    // afterwards, so data_ stays valid for the buffer's life.
    explicit ValueBuffer(int count) {
        if (count > kInline) {
            heap_.assign(static_cast<size_t>(count), 0.0);
            data_ = heap_.data();
        }
    }
    double* Data() { return data_; }

private:
    static constexpr int kInline = 16;
    double inline_[kInline] = {};
    std::vector<double> heap_;
    double* data_ = inline_;
};

} // namespace

FBX_OBJECT_IMPLEMENT(FbxAnimCurveNode)

// ---- Construction ----

void FbxAnimCurveNode::Construct(const FbxObject* cloneSource) {
    typedChannelCount_ = 0;
    channels_ = FbxProperty();
    legacy_ = nullptr;
    channelFlags_.clear();
    hasChannelFlags_ = false;
    transformKind_ = eNoTransform;
    rotationMode_ = 0;
    lastKeys_.clear();
    ParentClass::Construct(cloneSource);
}

void FbxAnimCurveNode::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    channels_ = FbxProperty::Create(RootProperty(), FbxCompoundDT, "d", "", true);
}

// The mirror is emptied while the channels still exist, because SyncKFCurveNode walks them to tell
// shared cores from owned ones. The parent's destruction therefore comes last.
void FbxAnimCurveNode::Destruct(bool recursive) {
    lastKeys_.clear();
    lastKeys_.shrink_to_fit();
    SyncKFCurveNode();
    KFCurveNode::Destroy(legacy_);
    legacy_ = nullptr;
    ParentClass::Destruct(recursive);
}

FbxObject& FbxAnimCurveNode::Copy(const FbxObject& other) {
    if (!IsCopyableFrom(&other))
        return *this;
    ParentClass::Copy(other);
    const FbxAnimCurveNode& source = static_cast<const FbxAnimCurveNode&>(other);
    typedChannelCount_ = source.typedChannelCount_;
    channels_.CopyValue(source.channels_);
    rotationMode_ = source.rotationMode_;
    return *this;
}

// Just the three exact names are shortened; other names pass through unchanged and null gives an
// empty string. Lookups shorten both sides, so "Lcl Rotation" and "R" find the same node.
FbxString FbxAnimCurveNode::ShortenTRSName(const char* name) {
    if (!name)
        return FbxString();
    if (std::strcmp(name, "Lcl Translation") == 0)
        return "T";
    if (std::strcmp(name, "Lcl Rotation") == 0)
        return "R";
    if (std::strcmp(name, "Lcl Scaling") == 0)
        return "S";
    return name;
}

// Builds a node with one channel per component and copies the property's current value into the
// channels, so that the node evaluates to that value until curves are connected. Returns null
// without a scene or a valid property.
FbxAnimCurveNode* FbxAnimCurveNode::CreateTypedCurveNode(const FbxProperty& property, FbxObject* scene) {
    if (!scene || !property.IsValid())
        return nullptr;
    const FbxDataType type = property.GetPropertyDataType();
    const int count = ChannelCountOf(type.GetType());
    const FbxString propertyName = property.GetName();
    FbxAnimCurveNode* node = CreateInObject(scene, ShortenTRSName(propertyName.c_str()).c_str());
    if (!node)
        return nullptr;

    // The tests run in order and accept either the type or the short name, so the first match
    // decides: a quaternion property whose node is named "R" is classed as a rotation.
    const FbxString name = node->GetName();
    if (type == FbxLclTranslationDT || name == "T")
        node->transformKind_ = eTranslation;
    else if (type == FbxLclRotationDT || name == "R")
        node->transformKind_ = eRotation;
    else if (type == FbxLclQuaternionDT)
        node->transformKind_ = eQuaternion;
    else if (type == FbxLclScalingDT || name == "S")
        node->transformKind_ = eScaling;
    else
        node->transformKind_ = eNoTransform;

    // Remembers how many channels come from the type, which is the boundary RemoveAddedChannels
    // uses. The largest count is 16, so it fits the byte.
    node->typedChannelCount_ = static_cast<uint8_t>(count);
    if (count == 1) {
        FbxProperty channel = FbxProperty::Create(node->channels_, type, propertyName.c_str(), "", true);
        channel.ModifyFlag(FbxPropertyFlags::eAnimatable, true);
        channel.CopyValue(property);
        return node;
    }
    double components[16] = {};
    if (count == 16) {
        const FbxDouble4x4 matrix = property.Get<FbxDouble4x4>();
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                components[row * 4 + column] = matrix[row][column];
    } else {
        // Relies on the double vector types having consecutive enumerators: a count of 3 gives
        // eFbxDouble2 + 1, which must be eFbxDouble3.
        property.GetValue(components, static_cast<EFbxType>(eFbxDouble2 + (count - 2)));
    }
    for (int k = 0; k < count; ++k) {
        const char* channelName = count == 16 ? kMatrixChannels[k] : kVectorChannels[k];
        FbxProperty channel = FbxProperty::Create(node->channels_, FbxNumberDT, channelName, "", true);
        channel.ModifyFlag(FbxPropertyFlags::eAnimatable, true);
        channel.Set<FbxDouble>(components[k]);
    }
    return node;
}

// Judges by the data type alone, unlike CreateTypedCurveNode, which also goes by the name. A
// mirror that already exists keeps the type it was created with.
void FbxAnimCurveNode::DetectTransformType(const FbxProperty& property) {
    const FbxDataType type = property.GetPropertyDataType();
    if (type == FbxLclTranslationDT)
        transformKind_ = eTranslation;
    else if (type == FbxLclRotationDT)
        transformKind_ = eRotation;
    else if (type == FbxLclQuaternionDT)
        transformKind_ = eQuaternion;
    else if (type == FbxLclScalingDT)
        transformKind_ = eScaling;
    else
        transformKind_ = eNoTransform;
}

// Accepts modes 0 to 4. A mode other than 0 makes Evaluate go through the mirror, so an existing
// mirror is told at once; a rotation mirror created later picks the mode up in GetKFCurveNode.
bool FbxAnimCurveNode::SetQuaternionInterpolation(uint16_t mode) {
    if (mode >= 5)
        return false;
    rotationMode_ = mode;
    if (legacy_)
        legacy_->SetQuaternionInterpolation(mode);
    return true;
}

// ---- Channels ----

int FbxAnimCurveNode::GetChannelsCount() const {
    int count = 0;
    for (FbxProperty channel = channels_.GetChild(); channel.IsValid(); channel = channel.GetSibling())
        ++count;
    return count;
}

// Gives an invalid property for a negative index or one past the end. GetChannel differs in that
// it turns a negative index into 0.
FbxProperty FbxAnimCurveNode::ChannelAt(int index) const {
    if (index < 0)
        return FbxProperty();
    FbxProperty channel = channels_.GetChild();
    for (int i = 0; i < index && channel.IsValid(); ++i)
        channel = channel.GetSibling();
    return channel;
}

FbxProperty FbxAnimCurveNode::GetChannel(int index) const { return ChannelAt(index < 0 ? 0 : index); }

FbxProperty FbxAnimCurveNode::GetChannelByName(const char* name) const {
    if (!name || !*name)
        return GetChannel(0);
    return channels_.Find(name, true);
}

// A null or empty name means channel 0, matching GetChannelByName, and is answered without
// checking that the node has a channel. An unknown name gives -1.
int FbxAnimCurveNode::GetChannelIndex(const char* name) const {
    if (!name || !*name)
        return 0;
    int index = 0;
    for (FbxProperty channel = channels_.GetChild(); channel.IsValid();
         channel = channel.GetSibling(), ++index)
        if (channel.GetName() == name)
            return index;
    return -1;
}

FbxString FbxAnimCurveNode::GetChannelName(int index) const {
    const FbxProperty channel = ChannelAt(index);
    return channel.IsValid() ? channel.GetName() : FbxString();
}

void FbxAnimCurveNode::SetChannelDouble(int index, double value) {
    FbxProperty channel = GetChannel(index);
    if (channel.IsValid())
        channel.SetValue(&value, eFbxDouble, true);
}

float FbxAnimCurveNode::GetChannelFloat(int index, float defaultValue) const {
    const FbxProperty channel = GetChannel(index);
    float value = defaultValue;
    // The default is put back after a failed read, so the result does not depend on what the read
    // may have left in value.
    if (channel.IsValid() && !channel.GetValue(&value, eFbxFloat))
        value = defaultValue;
    return value;
}

float FbxAnimCurveNode::GetChannelValueByName(const char* name, float defaultValue) const {
    const FbxProperty channel = GetChannelByName(name);
    float value = defaultValue;
    if (channel.IsValid() && !channel.GetValue(&value, eFbxFloat))
        value = defaultValue;
    return value;
}

void FbxAnimCurveNode::RemoveAddedChannels() {
    // The channels are gathered first and destroyed afterwards, since destroying one during the
    // walk would pull away the link to its sibling. With 3 typed channels out of 5, indices 3 and
    // 4 go.
    std::vector<FbxProperty> added;
    int index = 0;
    for (FbxProperty channel = channels_.GetChild(); channel.IsValid();
         channel = channel.GetSibling(), ++index)
        if (index >= typedChannelCount_)
            added.push_back(channel);
    for (FbxProperty& channel : added)
        channel.Destroy();
}

// ---- Curves ----

int FbxAnimCurveNode::GetCurveCount(int channel, const char* nodeName) const {
    const FbxAnimCurveNode* node = const_cast<FbxAnimCurveNode*>(this)->Find(nodeName);
    // A name that finds nothing, including null or empty, falls back to this node. GetCurve
    // follows the same rule, so counts and indices refer to the same node.
    if (!node)
        node = this;
    const FbxProperty property = node->ChannelAt(channel);
    return property.IsValid() ? property.GetSrcObjectCount(CurveCriteria()) : 0;
}

FbxAnimCurve* FbxAnimCurveNode::GetCurve(int channel, int index, const char* nodeName) const {
    const FbxAnimCurveNode* node = const_cast<FbxAnimCurveNode*>(this)->Find(nodeName);
    return GetCurveOfNode(channel, index, node ? node : this);
}

FbxAnimCurve* FbxAnimCurveNode::GetCurveOfNode(int channel, int index, const FbxAnimCurveNode* node) const {
    if (!node || index < 0)
        return nullptr;
    const FbxProperty property = node->ChannelAt(channel);
    if (!property.IsValid() || index >= property.GetSrcObjectCount(CurveCriteria()))
        return nullptr;
    return FbxCast<FbxAnimCurve>(property.GetSrcObject(CurveCriteria(), index));
}

// Unlike GetCurve, there is no fallback to this node: an empty or unknown name creates nothing and
// returns null.
FbxAnimCurve* FbxAnimCurveNode::CreateCurve(const char* nodeName, int channel) {
    FbxAnimCurveNode* node = nodeName && *nodeName ? Find(nodeName) : nullptr;
    return node ? CreateChannelCurve(node->GetChannel(channel), GetChannelFloat(channel, 0.0f)) : nullptr;
}

FbxAnimCurve* FbxAnimCurveNode::CreateCurveByName(const char* nodeName, const char* channelName) {
    FbxAnimCurveNode* node = nodeName && *nodeName ? Find(nodeName) : nullptr;
    return node ? CreateChannelCurve(node->GetChannelByName(channelName),
                                     GetChannelValueByName(channelName, 0.0f))
                : nullptr;
}

// The curve is created in the node's scene, so a node outside a scene gets null. The default value
// goes into the curve's core, where CopyCurveDefaultsToChannels can read it back.
FbxAnimCurve* FbxAnimCurveNode::CreateChannelCurve(FbxProperty channel, float defaultValue) {
    if (!channel.IsValid())
        return nullptr;
    FbxScene* scene = GetScene();
    FbxAnimCurve* curve = scene ? FbxAnimCurve::CreateInObject(scene, "") : nullptr;
    if (!curve)
        return nullptr;
    channel.ConnectSrcObject(curve);
    SetCurveDefaultValue(curve, defaultValue);
    return curve;
}

bool FbxAnimCurveNode::ConnectToChannel(FbxAnimCurve* curve, int channel, bool inFront) {
    FbxProperty property = GetChannel(channel);
    return ConnectToChannelProperty(property, curve, inFront);
}

bool FbxAnimCurveNode::ConnectToChannelByName(FbxAnimCurve* curve, const char* name, bool inFront) {
    FbxProperty property = GetChannelByName(name);
    return ConnectToChannelProperty(property, curve, inFront);
}

// Position matters because evaluation, intervals and the mirror use a channel's first curve. A
// curve connected in front takes over the channel; one added at the end does so just when the
// channel had no curve.
bool FbxAnimCurveNode::ConnectToChannelProperty(FbxProperty& channel, FbxAnimCurve* curve, bool inFront) {
    if (!channel.IsValid() || !curve)
        return false;
    if (!inFront)
        return channel.ConnectSrcObject(curve);
    // Sources can be appended but not inserted, so going in front means taking the others off and
    // reconnecting them in their old order. With A and B connected, adding C gives C, A, B.
    std::vector<FbxObject*> removed;
    while (channel.GetSrcObjectCount() > 0) {
        FbxObject* source = channel.GetSrcObject(0);
        if (!channel.DisconnectSrcObject(source))
            break; // a refused disconnection would repeat for ever
        removed.push_back(source);
    }
    const bool connected = channel.ConnectSrcObject(curve);
    // The old sources are reconnected even when the new curve was refused, so a failed call does
    // not cost the channel its existing connections.
    for (FbxObject* source : removed)
        channel.ConnectSrcObject(source);
    return connected;
}

bool FbxAnimCurveNode::DisconnectFromChannel(FbxAnimCurve* curve, int channel) {
    if (!curve || channel >= GetChannelsCount())
        return false;
    FbxProperty property = GetChannel(channel);
    return property.IsValid() && property.DisconnectSrcObject(curve);
}

// Reaches just curves that wrap a core; for another kind of curve, or null, nothing is set and
// nothing is reported.
void FbxAnimCurveNode::SetCurveDefaultValue(FbxAnimCurve* curve, double value) {
    FbxAnimCurveKFCurve* holder = FbxAnimCurveKFCurve::FromObject(curve);
    if (holder && holder->Core())
        holder->Core()->SetValue(static_cast<float>(value));
}

// Writes the curves' default values back to the channel properties. The core of the channel's
// first curve object is preferred, and the mirror's child at the same index is used when there is
// none.
void FbxAnimCurveNode::CopyCurveDefaultsToChannels() {
    const int count = GetChannelsCount();
    for (int i = 0; i < count; ++i) {
        FbxAnimCurveKFCurve* holder = FbxAnimCurveKFCurve::FromObject(GetCurve(i, 0));
        if (holder && holder->Core()) {
            SetChannelDouble(i, holder->Core()->GetValue());
            continue;
        }
        const KFCurveNode* child = legacy_ ? legacy_->GetChild(i) : nullptr;
        if (child && child->GetCurve())
            SetChannelDouble(i, child->GetCurve()->GetValue());
    }
}

// ---- Evaluation and queries ----

void FbxAnimCurveNode::Evaluate(double* values, FbxTime time) {
    if (!values)
        return;
    const int count = GetChannelsCount();
    // Holds one key-search hint per channel, kept between calls. The vector is not enlarged once
    // filled, so a channel added later is evaluated with a null hint.
    if (lastKeys_.empty() && count > 0)
        lastKeys_.assign(static_cast<size_t>(count), 0);
    if (rotationMode_ != 0) {
        if (!legacy_)
            GetKFCurveNode(false);
        if (legacy_) {
            // The channels take what the legacy node writes, as far as there
            // are channels; channels it leaves unwritten read 0.
            ValueBuffer buffer(legacy_->GetValueCount());
            // The legacy call returns the position after its last value, so the difference is the
            // number written. With 3 written and 5 channels, 3 are copied and the last 2 become 0;
            // with 4 written and 3 channels, the fourth is dropped.
            const int written =
                static_cast<int>(legacy_->Evaluate(buffer.Data(), time, nullptr, true) - buffer.Data());
            const int copied = std::min(written, count);
            std::copy(buffer.Data(), buffer.Data() + copied, values);
            std::fill(values + copied, values + count, 0.0);
        }
        return;
    }
    int i = 0;
    for (FbxProperty channel = channels_.GetChild(); channel.IsValid(); channel = channel.GetSibling(), ++i) {
        if (FbxAnimCurve* curve = FirstCurve(channel)) {
            int* hint =
                static_cast<size_t>(i) < lastKeys_.size() ? &lastKeys_[static_cast<size_t>(i)] : nullptr;
            values[i] = curve->Evaluate(time, hint);
        } else {
            double value = 0.0;
            channel.GetValue(&value, eFbxDouble);
            values[i] = value;
        }
    }
}

// Joins the intervals of the child nodes and of each channel's first curve into the caller's span,
// which is not reset beforehand. When nothing contributes, the result is false and the span is
// unchanged.
bool FbxAnimCurveNode::IntervalOf(FbxTimeSpan& span, int depth) const {
    bool contributed = false;
    // The depth limit ends the recursion even if nodes are connected in a cycle. A node at the
    // limit still adds its own channels; just its children are skipped.
    if (depth < kFbxMaxCurveNodeDepth) {
        const int children = GetSrcObjectCount<FbxAnimCurveNode>();
        for (int c = 0; c < children; ++c)
            if (const FbxAnimCurveNode* child = GetSrcObject<FbxAnimCurveNode>(c))
                contributed |= child->IntervalOf(span, depth + 1);
    }
    for (FbxProperty channel = channels_.GetChild(); channel.IsValid(); channel = channel.GetSibling()) {
        const FbxAnimCurve* curve = FirstCurve(channel);
        FbxTimeSpan interval(FbxTime(0), FbxTime(0));
        if (curve && curve->GetTimeInterval(interval)) {
            span.UnionAssignment(interval);
            contributed = true;
        }
    }
    return contributed;
}

bool FbxAnimCurveNode::GetAnimationInterval(FbxTimeSpan& span) const { return IntervalOf(span, 0); }

// The recursive form looks through child nodes before this node's channels and stops at the first
// key found. The other form considers this node alone, so a curve without keys or a composite node
// counts as not animated.
bool FbxAnimCurveNode::AnimatedAt(bool recursive, int depth) const {
    if (recursive) {
        if (depth < kFbxMaxCurveNodeDepth) {
            const int children = GetSrcObjectCount<FbxAnimCurveNode>();
            for (int c = 0; c < children; ++c) {
                const FbxAnimCurveNode* child = GetSrcObject<FbxAnimCurveNode>(c);
                if (child && child->AnimatedAt(true, depth + 1))
                    return true;
            }
        }
    } else if (IsComposite()) {
        return false;
    }
    for (FbxProperty channel = channels_.GetChild(); channel.IsValid(); channel = channel.GetSibling()) {
        const FbxAnimCurve* curve = FirstCurve(channel);
        if (curve && curve->KeyGetCount() > 0)
            return true;
    }
    return false;
}

bool FbxAnimCurveNode::IsAnimated(bool recursive) const { return AnimatedAt(recursive, 0); }

// A composite merely groups other nodes: it has child nodes but neither channels nor directly
// connected curves.
bool FbxAnimCurveNode::IsComposite() const {
    return GetSrcObjectCount<FbxAnimCurveNode>() > 0 && GetSrcObjectCount<FbxAnimCurve>() == 0 &&
           GetChannelsCount() == 0;
}

// Searches depth first, testing a node before its children, so a parent wins over a descendant of
// the same name. The name test precedes the depth check, which means that nodes at the limit can
// still be found.
bool FbxAnimCurveNode::FindDepth(const char* shortened, int depth, FbxAnimCurveNode*& found) {
    if (ShortenTRSName(GetName()) == shortened) {
        found = this;
        return true;
    }
    if (depth >= kFbxMaxCurveNodeDepth)
        return false;
    const int children = GetSrcObjectCount<FbxAnimCurveNode>();
    for (int c = 0; c < children; ++c) {
        FbxAnimCurveNode* child = GetSrcObject<FbxAnimCurveNode>(c);
        if (child && child->FindDepth(shortened, depth + 1, found))
            return true;
    }
    return false;
}

// The search starts at the given node, so the result can be that node itself and not just one
// below it.
FbxAnimCurveNode* FbxAnimCurveNode::FindChild(FbxAnimCurveNode* node, const char* name) {
    if (!node)
        return nullptr;
    const FbxString shortened = ShortenTRSName(name);
    FbxAnimCurveNode* found = nullptr;
    node->FindDepth(shortened.c_str(), 0, found);
    return found;
}

FbxAnimCurveNode* FbxAnimCurveNode::Find(const char* name) {
    const FbxString shortened = ShortenTRSName(name);
    if (shortened.empty())
        return nullptr;
    if (shortened.compare(0, std::strlen(GetName()), GetName()) == 0)
        return this;
    return FindChild(this, shortened.c_str());
}

// ---- Legacy link ----

KFCurveNode* FbxAnimCurveNode::GetKFCurveNode(bool noCreate) {
    // With noCreate set, an existing mirror is still refilled below; the flag just prevents a new
    // one from being made.
    if (!legacy_ && !noCreate) {
        const KFCurveNodeType* type = KFCurveNodeTypes::Number;
        // Rotation and quaternion nodes share the legacy rotation type, the one type to which the
        // interpolation mode is passed on creation.
        if (transformKind_ == eTranslation)
            type = KFCurveNodeTypes::Translation;
        else if (transformKind_ == eRotation || transformKind_ == eQuaternion)
            type = KFCurveNodeTypes::LclRotation;
        else if (transformKind_ == eScaling)
            type = KFCurveNodeTypes::Scaling;
        legacy_ = KFCurveNode::Create(GetName(), type, static_cast<int>(transformKind_), 0);
        if (legacy_ && type == KFCurveNodeTypes::LclRotation)
            legacy_->SetQuaternionInterpolation(rotationMode_);
    }
    // Each call empties the mirror and fills it again from the present channels, so children and
    // cores from an earlier call must not be kept. This has to precede the flag setup, because
    // syncing clears the flags.
    SyncKFCurveNode();
    if (!legacy_)
        return nullptr;

    const int count = GetChannelsCount();
    channelFlags_.assign(static_cast<size_t>(count), 0);
    hasChannelFlags_ = true;
    // A channel's core: its first curve's, shared (the legacy node never
    // destroys it, whatever its reading does to its children), or a new one
    // the legacy node owns.
    auto giveCore = [&](KFCurveNode* holder, const FbxProperty& channel, int i) {
        if (KFCurve* shared = CoreOf(FirstCurve(channel))) {
            // Shared or new, the core takes the channel's current value as its default, so the
            // mirror starts from what the property holds.
            shared->SetValue(GetChannelFloat(i, 0.0f));
            holder->SetSharedCurve(shared);
        } else if (KFCurve* own = KFCurve::Create()) {
            // Marks the core as made here, which tells SyncKFCurveNode to leave it with the legacy
            // node instead of detaching it.
            channelFlags_[static_cast<size_t>(i)] = 1;
            own->SetValue(GetChannelFloat(i, 0.0f));
            holder->SetCurve(own, false);
        }
    };
    // A single channel puts its core on the mirror itself, with no child node; SyncKFCurveNode
    // tells the two layouts apart by the child count.
    if (count == 1) {
        giveCore(legacy_, ChannelAt(0), 0);
        return legacy_;
    }
    int i = 0;
    for (FbxProperty channel = channels_.GetChild(); channel.IsValid(); channel = channel.GetSibling(), ++i) {
        KFCurveNode* child = KFCurveNode::Create(channel.GetName().c_str(), KFCurveNodeTypes::Number, 0, 0);
        if (!child)
            continue;
        giveCore(child, channel, i);
        legacy_->AddChild(child);
    }
    return legacy_;
}

// Detaches the cores that belong to others, then empties the mirror but keeps it for the next
// GetKFCurveNode. Without a mirror it does nothing.
void FbxAnimCurveNode::SyncKFCurveNode() {
    if (!legacy_)
        return;
    const bool hasChildren = legacy_->GetChildCount() > 0;
    int i = 0;
    for (FbxProperty channel = channels_.GetChild(); channel.IsValid(); channel = channel.GetSibling(), ++i) {
        KFCurveNode* holder = hasChildren ? legacy_->GetChild(i) : legacy_;
        if (!holder)
            continue;
        KFCurve* held = holder->GetCurve();
        if (!held)
            continue;
        // Sharing is checked against the channel's present first curve and overrides the flag: a
        // core made here that a curve object has since come to wrap is detached as well.
        const bool shared = held == CoreOf(FirstCurve(channel));
        const bool owned = hasChannelFlags_ && static_cast<size_t>(i) < channelFlags_.size() &&
                           channelFlags_[static_cast<size_t>(i)] != 0;
        if (shared || !owned)
            holder->SetCurve(nullptr, false);
    }
    channelFlags_.clear();
    channelFlags_.shrink_to_fit();
    hasChannelFlags_ = false;
    if (KFCurveNode* warp = legacy_->GetTimeWarp()) {
        // The warp outlives the legacy node: its other users keep it.
        warp->IncReferenceCount();
        legacy_->SetTimeWarp(nullptr);
        warp->DecReferenceCount();
    }
    // Clearing comes last, when the cores still attached are those flagged as made here.
    legacy_->Clear();
}

// After this, Evaluate in a rotation mode or GetKFCurveNode(false) builds a new mirror from the
// channels.
void FbxAnimCurveNode::ReleaseKFCurveNode() {
    SyncKFCurveNode();
    KFCurveNode::Destroy(legacy_);
    legacy_ = nullptr;
}

// Gives up the mirror's ownership of a channel's core: with the flag at 0, the next
// SyncKFCurveNode detaches the core instead of leaving it to be cleared. An index out of range, or
// a call while no flags exist, has no effect.
void FbxAnimCurveNode::ResetChannelFlag(int channel) {
    if (hasChannelFlags_ && channel >= 0 && static_cast<size_t>(channel) < channelFlags_.size())
        channelFlags_[static_cast<size_t>(channel)] = 0;
}

// True while the channel's core is one made for the mirror. It turns false once the mirror is
// synced, since the flags exist just between a refill and the next sync.
bool FbxAnimCurveNode::GetChannelFlag(int channel) const {
    return hasChannelFlags_ && channel >= 0 && static_cast<size_t>(channel) < channelFlags_.size() &&
           channelFlags_[static_cast<size_t>(channel)] != 0;
}

} // namespace fbx
