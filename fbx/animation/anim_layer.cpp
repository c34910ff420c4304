/*
 * Gives an animation layer its blending settings and links curve nodes to layers and to the
 * properties they animate. CreateCurveNode connects a new node twice, as a member of the layer and
 * as a source of the property. The FbxProperty lookups rely on both links: they walk the
 * property's sources and keep a node that also belongs to the wanted layer, and fall back on
 * CreateCurveNode when asked to create.
 */
#include "fbx/animation/anim_layer.h"

#include "fbx/animation/anim_curve_node.h"
#include "fbx/animation/anim_stack.h"
#include "fbx/core/class_property.h"
#include "fbx/scene/scene.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxAnimLayer)

namespace {

const FbxDouble3 kDefaultColor(0.8, 0.8, 0.8);

} // namespace

void FbxAnimLayer::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    auto boolean = [&](const char* name) {
        return FbxConstructClassProperty<FbxBool>(*this, forceSet, FbxBoolDT, name, false);
    };
    auto enumeration = [&](const char* name) {
        return FbxConstructClassProperty<FbxInt>(*this, forceSet, FbxEnumDT, name, 0);
    };
    // Weight alone is passed the animatable flag here, the flag CreateCurveNode demands before it
    // gives a property a curve node.
    Weight = FbxConstructClassProperty<FbxDouble>(*this, forceSet, FbxNumberDT, "Weight", 100.0,
                                                  FbxPropertyFlags::eAnimatable);
    Mute = boolean("Mute");
    Solo = boolean("Solo");
    Lock = boolean("Lock");
    Color = FbxConstructClassProperty<FbxDouble3>(*this, forceSet, FbxColorDT, "Color", kDefaultColor);
    BlendMode = enumeration("BlendMode");
    RotationAccumulationMode = enumeration("RotationAccumulationMode");
    ScaleAccumulationMode = enumeration("ScaleAccumulationMode");
    BlendModeBypass =
        FbxConstructClassProperty<FbxULongLong>(*this, forceSet, FbxULongLongDT, "BlendModeBypass", 0);
}

// Repeats the defaults that ConstructProperties passes; a default changed in one place has to be
// changed in the other.
void FbxAnimLayer::ResetProperties() {
    Weight.Set<FbxDouble>(100.0);
    Mute.Set<FbxBool>(false);
    Solo.Set<FbxBool>(false);
    Lock.Set<FbxBool>(false);
    Color.Set<FbxDouble3>(kDefaultColor);
    BlendMode.Set<FbxInt>(0);
    RotationAccumulationMode.Set<FbxInt>(0);
    ScaleAccumulationMode.Set<FbxInt>(0);
    BlendModeBypass.Set<FbxULongLong>(0);
}

bool FbxAnimLayer::GetBlendModeBypass(int typeCode) const {
    if (typeCode < 1 || typeCode > 23)
        return false;
    // Each type code owns the bit of its own number: with a mask of 8, code 3 gives 8 >> 3 = 1, so
    // true, and code 2 gives 2, whose lowest bit is 0, so false.
    return (BlendModeBypass.Get<FbxULongLong>() >> typeCode) & 1u;
}

void FbxAnimLayer::SetBlendModeBypass(int typeCode, bool state) {
    if (typeCode < 1 || typeCode > kAllTypes)
        return;
    FbxULongLong bits = BlendModeBypass.Get<FbxULongLong>();
    // The mask for all types is 0xFFFFFF, bits 0 to 23; bit 0 belongs to no code and
    // GetBlendModeBypass never reads it. A single code leaves the other bits alone: clearing code
    // 3 from 0xFFFFFF leaves 0xFFFFF7.
    if (typeCode == kAllTypes)
        bits = state ? (FbxULongLong(1) << 24) - 1 : 0;
    else if (state)
        bits |= FbxULongLong(1) << typeCode;
    else
        bits &= ~(FbxULongLong(1) << typeCode);
    BlendModeBypass.Set<FbxULongLong>(bits);
}

// Existing nodes are not looked for, so another successful call adds another node; GetCurveNode
// with create set reuses the layer's node first.
FbxAnimCurveNode* FbxAnimLayer::CreateCurveNode(FbxProperty& property) {
    FbxScene* scene = GetScene();
    if (!property.IsValid() || !property.GetFlag(FbxPropertyFlags::eAnimatable) || !scene)
        return nullptr;
    FbxAnimCurveNode* node = FbxAnimCurveNode::CreateTypedCurveNode(property, scene);
    if (!node)
        return nullptr;
    ConnectSrcObject(node);
    property.ModifyFlag(FbxPropertyFlags::eAnimated, true);
    property.ConnectSrcObject(node);
    return node;
}

// ---------------------------------------------------------------------------
// A property's curve nodes and curves

FbxAnimCurveNode* FbxProperty::CreateCurveNode(FbxAnimLayer* layer) {
    return layer ? layer->CreateCurveNode(*this) : nullptr;
}

FbxAnimCurveNode* FbxProperty::GetCurveNode(FbxAnimLayer* layer, bool create) {
    if (!IsValid() || !layer)
        return nullptr;
    const FbxCriteria curveNodes = FbxCriteria::ObjectType(FbxAnimCurveNode::ClassId);
    const int count = GetSrcObjectCount(curveNodes);
    for (int i = 0; i < count; ++i) {
        FbxAnimCurveNode* node = FbxCast<FbxAnimCurveNode>(GetSrcObject(curveNodes, i));
        if (node && layer->IsMember(node))
            return node;
    }
    return create ? layer->CreateCurveNode(*this) : nullptr;
}

FbxAnimCurveNode* FbxProperty::GetCurveNodeInStack(bool create, const char* stackName) {
    FbxObject* owner = GetFbxObject();
    FbxScene* scene = owner ? owner->GetScene() : nullptr;
    if (!scene)
        return nullptr;
    FbxAnimStack* stack = stackName && *stackName ? scene->FindSrcObject<FbxAnimStack>(stackName)
                                                  : scene->GetSrcObject<FbxAnimStack>(0);
    if (!stack)
        return nullptr;
    // A property of a layer itself, such as Weight, is looked up in that layer, any other in the
    // stack's first layer only. The stack has to exist in both cases.
    FbxAnimLayer* layer = FbxCast<FbxAnimLayer>(owner);
    if (!layer)
        layer = stack->GetSrcObject<FbxAnimLayer>(0);
    return layer ? GetCurveNode(layer, create) : nullptr;
}

FbxAnimCurve* FbxProperty::GetCurve(FbxAnimLayer* layer, const char* curveNodeName, const char* channelName,
                                    bool create) {
    if (!IsValid() || !GetFlag(FbxPropertyFlags::eAnimatable) || !curveNodeName || !*curveNodeName || !layer)
        return nullptr;
    FbxAnimCurveNode* node = nullptr;
    const FbxCriteria curveNodes = FbxCriteria::ObjectType(FbxAnimCurveNode::ClassId);
    const int count = GetSrcObjectCount(curveNodes);
    for (int i = 0; i < count && !node; ++i) {
        FbxAnimCurveNode* candidate = FbxCast<FbxAnimCurveNode>(GetSrcObject(curveNodes, i));
        if (!candidate || !layer->IsMember(candidate))
            continue;
        // An exact name match needs no search; otherwise Find may give a child of the candidate,
        // so the node need not be a direct source of the property.
        node = std::string_view(candidate->GetName()) == curveNodeName ? candidate
                                                                       : candidate->Find(curveNodeName);
    }
    if (!node) {
        if (!create)
            return nullptr;
        node = layer->CreateCurveNode(*this);
        if (!node)
            return nullptr;
    }
    // A null or empty channel name gives 0, the first channel; an unknown one gives -1 and ends
    // the call even when create is set.
    const int channel = node->GetChannelIndex(channelName);
    if (channel < 0)
        return nullptr;
    FbxAnimCurve* curve = node->GetCurve(channel, 0, curveNodeName);
    if (!curve && create)
        curve = node->CreateCurveByName(curveNodeName, channelName);
    return curve;
}

} // namespace fbx
