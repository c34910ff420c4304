// The node's 71 transform properties, their typed accessors and the
// notification that keeps the scene's evaluator up to date.
#include "fbx/core/class_property.h"
#include "fbx/scene/anim_evaluator.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"

namespace fbx {

namespace {

// Passed for the three local transform properties and Visibility; the boolean helper's own flags
// default to 0.
constexpr uint32_t kAnimatable = FbxPropertyFlags::eAnimatable;

} // namespace

// Binds the node's property members to properties looked up or made by name under the root
// property. The lambdas fix the value type and the data type, so that most entries need just a
// name and a default, and they all hand on the same forceSet.
void FbxNode::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);

    const FbxDouble3 zero(0.0, 0.0, 0.0);
    const FbxDouble3 one(1.0, 1.0, 1.0);
    auto boolean = [&](const char* name, bool value, uint32_t flags = 0) {
        return FbxConstructClassProperty<FbxBool>(*this, forceSet, FbxBoolDT, name, value, flags);
    };
    auto number = [&](const char* name, double value) {
        return FbxConstructClassProperty<FbxDouble>(*this, forceSet, FbxNumberDT, name, value);
    };
    auto vector = [&](const char* name, const FbxDouble3& value) {
        return FbxConstructClassProperty<FbxDouble3>(*this, forceSet, FbxVectorDT, name, value);
    };
    auto enumeration = [&](const char* name) {
        return FbxConstructClassProperty<FbxInt>(*this, forceSet, FbxEnumDT, name, 0);
    };
    // The two object references: their default is no source object.
    auto reference = [&](const char* name) {
        // Create reports through found whether the property was already there. Without forceSet an
        // existing reference keeps its connected object; a new one, or any under forceSet, is
        // emptied.
        bool found = false;
        FbxProperty property = FbxProperty::Create(RootProperty(), FbxObjectDT, name, "", true, &found);
        // The request can be refused, in which case the connections stay as they are and no set
        // notification follows. The class-defined flag is set either way.
        if ((forceSet || !found) && property.NotifySetRequest()) {
            property.DisconnectAllSrcObject();
            property.NotifySet();
        }
        property.ModifyFlag(FbxPropertyFlags::eClassDefined, true);
        return property;
    };

    QuaternionInterpolate = enumeration("QuaternionInterpolate");
    // The order of the names is the meaning of the stored number: "OFF" is 0 and "Squad" is 4. The
    // update after reading and the pivot sets both treat 0 as the default, so the first entry must
    // stay first.
    FbxAddEnumItems(QuaternionInterpolate, {"OFF", "Classic", "Auto", "Slerp", "Squad"});
    RotationOffset = vector("RotationOffset", zero);
    RotationPivot = vector("RotationPivot", zero);
    ScalingOffset = vector("ScalingOffset", zero);
    ScalingPivot = vector("ScalingPivot", zero);
    TranslationActive = boolean("TranslationActive", false);
    TranslationMin = vector("TranslationMin", zero);
    TranslationMax = vector("TranslationMax", zero);
    TranslationMinX = boolean("TranslationMinX", false);
    TranslationMinY = boolean("TranslationMinY", false);
    TranslationMinZ = boolean("TranslationMinZ", false);
    TranslationMaxX = boolean("TranslationMaxX", false);
    TranslationMaxY = boolean("TranslationMaxY", false);
    TranslationMaxZ = boolean("TranslationMaxZ", false);
    RotationOrder = enumeration("RotationOrder");
    // Seven names for the values 0 to 6 that a pivot record holds. The transform record takes
    // twice the value, so "Euler ZYX", number 5, becomes 10 there.
    FbxAddEnumItems(RotationOrder, {"Euler XYZ", "Euler XZY", "Euler YZX", "Euler YXZ", "Euler ZXY",
                                    "Euler ZYX", "Spheric XYZ"});
    RotationSpaceForLimitOnly = boolean("RotationSpaceForLimitOnly", false);
    RotationStiffnessX = number("RotationStiffnessX", 0.0);
    RotationStiffnessY = number("RotationStiffnessY", 0.0);
    RotationStiffnessZ = number("RotationStiffnessZ", 0.0);
    AxisLen = number("AxisLen", 10.0);
    PreRotation = vector("PreRotation", zero);
    PostRotation = vector("PostRotation", zero);
    RotationActive = boolean("RotationActive", false);
    RotationMin = vector("RotationMin", zero);
    RotationMax = vector("RotationMax", zero);
    RotationMinX = boolean("RotationMinX", false);
    RotationMinY = boolean("RotationMinY", false);
    RotationMinZ = boolean("RotationMinZ", false);
    RotationMaxX = boolean("RotationMaxX", false);
    RotationMaxY = boolean("RotationMaxY", false);
    RotationMaxZ = boolean("RotationMaxZ", false);
    InheritType = enumeration("InheritType");
    FbxAddEnumItems(InheritType, {"RrSs", "RSrs", "Rrs"});
    ScalingActive = boolean("ScalingActive", false);
    ScalingMin = vector("ScalingMin", zero);
    // The upper scaling limit starts at one, while the translation and rotation limits start at
    // zero on both sides.
    ScalingMax = vector("ScalingMax", one);
    ScalingMinX = boolean("ScalingMinX", false);
    ScalingMinY = boolean("ScalingMinY", false);
    ScalingMinZ = boolean("ScalingMinZ", false);
    ScalingMaxX = boolean("ScalingMaxX", false);
    ScalingMaxY = boolean("ScalingMaxY", false);
    ScalingMaxZ = boolean("ScalingMaxZ", false);
    GeometricTranslation = vector("GeometricTranslation", zero);
    GeometricRotation = vector("GeometricRotation", zero);
    // Must agree with FbxNodePivots::DefaultOf and with the test in
    // UpdatePivotsAndLimitsFromProperties. With any other default here, an untouched node would
    // look as if its pivots had been changed, and its source set would be written.
    GeometricScaling = vector("GeometricScaling", one);
    MinDampRangeX = number("MinDampRangeX", 0.0);
    MinDampRangeY = number("MinDampRangeY", 0.0);
    MinDampRangeZ = number("MinDampRangeZ", 0.0);
    MaxDampRangeX = number("MaxDampRangeX", 0.0);
    MaxDampRangeY = number("MaxDampRangeY", 0.0);
    MaxDampRangeZ = number("MaxDampRangeZ", 0.0);
    MinDampStrengthX = number("MinDampStrengthX", 0.0);
    MinDampStrengthY = number("MinDampStrengthY", 0.0);
    MinDampStrengthZ = number("MinDampStrengthZ", 0.0);
    MaxDampStrengthX = number("MaxDampStrengthX", 0.0);
    MaxDampStrengthY = number("MaxDampStrengthY", 0.0);
    MaxDampStrengthZ = number("MaxDampStrengthZ", 0.0);
    PreferedAngleX = number("PreferedAngleX", 0.0);
    PreferedAngleY = number("PreferedAngleY", 0.0);
    PreferedAngleZ = number("PreferedAngleZ", 0.0);
    LookAtProperty = reference("LookAtProperty");
    UpVectorProperty = reference("UpVectorProperty");
    Show = boolean("Show", true);
    NegativePercentShapeSupport = boolean("NegativePercentShapeSupport", true);
    DefaultAttributeIndex =
        FbxConstructClassProperty<FbxInt>(*this, forceSet, FbxIntegerDT, "DefaultAttributeIndex", -1);
    Freeze = boolean("Freeze", false);
    LODBox = boolean("LODBox", false);
    // These names contain a space, unlike the members they are bound to, so a lookup by name has
    // to use "Lcl Translation" and not "LclTranslation".
    LclTranslation = FbxConstructClassProperty<FbxDouble3>(*this, forceSet, FbxLclTranslationDT,
                                                           "Lcl Translation", zero, kAnimatable);
    LclRotation = FbxConstructClassProperty<FbxDouble3>(*this, forceSet, FbxLclRotationDT, "Lcl Rotation",
                                                        zero, kAnimatable);
    LclScaling = FbxConstructClassProperty<FbxDouble3>(*this, forceSet, FbxLclScalingDT, "Lcl Scaling", one,
                                                       kAnimatable);
    // A number and not a boolean, although SetVisibility writes only 1.0 or 0.0 and Copy reduces
    // any nonzero value to 1.0.
    Visibility = FbxConstructClassProperty<FbxDouble>(*this, forceSet, FbxVisibilityDT, "Visibility", 1.0,
                                                      kAnimatable);
    VisibilityInheritance = FbxConstructClassProperty<FbxBool>(*this, forceSet, FbxVisibilityInheritanceDT,
                                                               "Visibility Inheritance", true);
}

// Only a completed set invalidates the node in the evaluator; other notifications go straight to
// the base class. There is no filter on the property, so a change to Show counts just like one to
// Lcl Rotation. A node without a scene, or a scene without an evaluator, skips that step, and the
// base class decides the result in every case.
bool FbxNode::PropertyNotify(EFbxPropertyNotifyType type, FbxProperty& property) {
    if (type == eFbxPropertySet)
        if (FbxScene* scene = GetScene())
            if (FbxAnimEvaluator* evaluator = scene->GetAnimationEvaluator())
                evaluator->InvalidateNode(this);
    return ParentClass::PropertyNotify(type, property);
}

void FbxNode::SetVisibility(bool visible) {
    if (Visibility.IsValid())
        Visibility.Set<FbxDouble>(visible ? 1.0 : 0.0);
}

void FbxNode::SetTransformationInheritType(int type) {
    // The inherit type is held twice, in the property and in the transform record, and both have
    // to be written to stay equal. The property takes the integer as an enum value.
    InheritType.SetValue(&type, eFbxEnum, true);
    transform_.SetInheritType(type);
}

// Answers from the property, not from the transform record.
void FbxNode::GetTransformationInheritType(int& type) const { InheritType.GetValue(&type, eFbxEnum); }

void FbxNode::SetRotationActive(bool active) {
    // The flag is held both in the rotation limits and in the property.
    // UpdatePivotsAndLimitsFromProperties later copies the property over the limits, so a flag
    // written to the limits alone would be lost there.
    transform_.GetRotationLimits().SetActive(active);
    RotationActive.Set<FbxBool>(active);
}

} // namespace fbx
