/*
 * Keeps a take's description, time spans and thumbnail in the stack's properties, indexes a
 * document's stacks by name, and gathers the curves of a stack. The thumbnail is held as a source
 * connection, not a value, so its accessors raise the property's notifications themselves. Both
 * gathering functions go layer by layer and share one helper for a node's curves; one reaches the
 * nodes through an object's properties, the other through layer membership.
 */
#include "fbx/animation/anim_stack.h"

#include "fbx/animation/anim_curve.h"
#include "fbx/animation/anim_curve_node.h"
#include "fbx/animation/anim_layer.h"
#include "fbx/core/class_property.h"
#include "fbx/core/take_info.h"
#include "fbx/scene/document.h"
#include "fbx/scene/thumbnail.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxAnimStack)

void FbxAnimStack::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    auto time = [&](const char* name) {
        return FbxConstructClassProperty<FbxTime>(*this, forceSet, FbxTimeDT, name, FbxTime(0));
    };
    Description =
        FbxConstructClassProperty<FbxString>(*this, forceSet, FbxKStringDT, "Description", FbxString());
    LocalStart = time("LocalStart");
    LocalStop = time("LocalStop");
    ReferenceStart = time("ReferenceStart");
    ReferenceStop = time("ReferenceStop");
    bool found = false;
    TakeThumbnail = FbxProperty::Create(RootProperty(), FbxObjectDT, "TakeThumbnail", "", true, &found);
    // An existing property keeps its connected thumbnail unless forceSet is given; a new or forced
    // one is emptied, provided NotifySetRequest accepts the change.
    if (forceSet || !found) {
        TakeThumbnail.ModifyFlag(FbxPropertyFlags::eNotSavable, true);
        if (TakeThumbnail.NotifySetRequest()) {
            TakeThumbnail.DisconnectAllSrcObject();
            TakeThumbnail.NotifySet();
        }
    }
    TakeThumbnail.ModifyFlag(FbxPropertyFlags::eClassDefined, true);
}

FbxTimeSpan FbxAnimStack::GetLocalTimeSpan() const {
    return FbxTimeSpan(LocalStart.Get<FbxTime>(), LocalStop.Get<FbxTime>());
}

void FbxAnimStack::SetLocalTimeSpan(const FbxTimeSpan& span) {
    LocalStart.Set<FbxTime>(span.GetStart());
    LocalStop.Set<FbxTime>(span.GetStop());
}

FbxTimeSpan FbxAnimStack::GetReferenceTimeSpan() const {
    return FbxTimeSpan(ReferenceStart.Get<FbxTime>(), ReferenceStop.Get<FbxTime>());
}

void FbxAnimStack::SetReferenceTimeSpan(const FbxTimeSpan& span) {
    ReferenceStart.Set<FbxTime>(span.GetStart());
    ReferenceStop.Set<FbxTime>(span.GetStop());
}

void FbxAnimStack::ResetFromTakeInfo(const FbxTakeInfo* takeInfo) {
    Description.Set<FbxString>(takeInfo ? takeInfo->mDescription : FbxString());
    for (FbxProperty* time : {&LocalStart, &LocalStop, &ReferenceStart, &ReferenceStop})
        time->Set<FbxTime>(FbxTime(0));
    if (!takeInfo)
        return;
    SetLocalTimeSpan(takeInfo->mLocalTimeSpan);
    SetReferenceTimeSpan(takeInfo->mReferenceTimeSpan);
    SetTakeThumbnail(takeInfo->GetTakeThumbnail());
}

void FbxAnimStack::SetTakeThumbnail(FbxThumbnail* thumbnail) {
    // The request has to come before any disconnection, so that a refusal leaves the current
    // thumbnail connected; NotifySet follows once the new connection is in place.
    if (!TakeThumbnail.IsValid() || !TakeThumbnail.NotifySetRequest())
        return;
    TakeThumbnail.DisconnectAllSrcObject();
    if (thumbnail)
        TakeThumbnail.ConnectSrcObject(thumbnail);
    TakeThumbnail.NotifySet();
}

FbxThumbnail* FbxAnimStack::GetTakeThumbnail() const {
    if (!TakeThumbnail.IsValid())
        return nullptr;
    TakeThumbnail.NotifyGet();
    return FbxCast<FbxThumbnail>(TakeThumbnail.GetSrcObject(0));
}

// ---------------------------------------------------------------------------
// Stacks by name

FbxAnimStackNames::FbxAnimStackNames(const FbxDocument& document) {
    const int count = document.GetSrcObjectCount<FbxAnimStack>();
    for (int i = 0; i < count; ++i)
        Added(document.GetSrcObject<FbxAnimStack>(i));
}

FbxAnimStack* FbxAnimStackNames::Find(const std::string& name) const {
    const auto found = first_.find(name);
    return found == first_.end() ? nullptr : found->second;
}

void FbxAnimStackNames::Added(FbxAnimStack* stack) {
    // An existing entry is left alone by emplace, so the first stack of a name stays. The key is
    // the name at this moment: a stack renamed later is still found under the old one.
    if (stack)
        first_.emplace(stack->GetNameAsString(), stack);
}

// Call it while the stack is still alive and has the name it was added under, since the entry is
// found by that name.
void FbxAnimStackNames::Removing(const FbxAnimStack* stack) {
    // Added last, it is the first of its name only when it is the only one.
    const auto found = stack ? first_.find(stack->GetNameAsString()) : first_.end();
    // With stacks A and B both named Take, only A is recorded; removing B finds A, the pointers
    // differ, and the entry stays.
    if (found != first_.end() && found->second == stack)
        first_.erase(found);
}

// ---------------------------------------------------------------------------
// Gathering curves

namespace {

// Takes every source curve of a channel, not just the first one that drives evaluation. Repeats
// are not filtered, so a curve connected to two channels is appended twice.
void AppendCurvesOf(const FbxAnimCurveNode& node, std::vector<FbxAnimCurve*>& curves) {
    const int channels = node.GetChannelsCount();
    for (int c = 0; c < channels; ++c) {
        const int count = node.GetCurveCount(c);
        for (int j = 0; j < count; ++j)
            if (FbxAnimCurve* curve = node.GetCurveOfNode(c, j, &node))
                curves.push_back(curve);
    }
}

} // namespace

void FbxGetObjectAnimCurves(FbxObject* object, FbxAnimStack* stack, std::vector<FbxAnimCurve*>& curves) {
    if (!object || !stack)
        return;
    // Swapping with an empty vector also gives up the old storage, which clear would keep.
    std::vector<FbxAnimCurve*>().swap(curves);
    // Paired with EndPropertyLookupCache below; a return added in between would skip that call.
    object->RootProperty().BeginPropertyLookupCache();
    const int layers = stack->GetSrcObjectCount<FbxAnimLayer>();
    for (int i = 0; i < layers; ++i) {
        FbxAnimLayer* layer = stack->GetSrcObject<FbxAnimLayer>(i);
        if (!layer)
            continue;
        // Passing false keeps the query from creating nodes. GetCurveNode gives one node per
        // property and layer, so further nodes of the same pair add nothing here.
        for (FbxProperty property = object->GetFirstProperty(); property.IsValid();
             property = object->GetNextProperty(property))
            if (const FbxAnimCurveNode* node = property.GetCurveNode(layer, false))
                AppendCurvesOf(*node, curves);
    }
    object->RootProperty().EndPropertyLookupCache();
}

void FbxGetAllAnimCurves(FbxAnimStack* stack, std::vector<FbxAnimCurve*>& curves) {
    if (!stack)
        return;
    std::vector<FbxAnimCurve*>().swap(curves);
    const int layers = stack->GetSrcObjectCount<FbxAnimLayer>();
    for (int i = 0; i < layers; ++i) {
        const FbxAnimLayer* layer = stack->GetSrcObject<FbxAnimLayer>(i);
        if (!layer)
            continue;
        // Membership alone counts here, so a node adds its curves whatever property it animates,
        // and a node in two of the layers adds them twice.
        const int nodes = layer->GetSrcObjectCount<FbxAnimCurveNode>();
        for (int n = 0; n < nodes; ++n)
            if (const FbxAnimCurveNode* node = layer->GetSrcObject<FbxAnimCurveNode>(n))
                AppendCurvesOf(*node, curves);
    }
}

} // namespace fbx
