/*
 * Keeps the registry of named data types and the global handles to the built-in ones.
 * RegisterBuiltIns walks a table of names and type codes, finds or creates each type, stores it in
 * its global handle and then copies the handles the texture channels use. Lookups by name search a
 * sorted index first and a short list of older names second. The global handles are empty before
 * RegisterBuiltIns and again after Clear, which destroys the types the registry holds, so anything
 * that reads them has to run between the two.
 */
#include "fbx/core/data_type.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "fbx/core/ascii_case.h"

namespace fbx {

// Const and never filled in, unlike the handles below, so it stays the empty data type for the
// whole run.
const FbxDataType FbxUndefinedDT;

// These handles start empty. Each is assigned through its row in kBuiltIns, so a new handle also
// needs a row there or it stays empty. A copy taken before RegisterBuiltIns is not updated later.
FbxDataType FbxByteDT;
FbxDataType FbxUByteDT;
FbxDataType FbxShortDT;
FbxDataType FbxUShortDT;
FbxDataType FbxUIntegerDT;
FbxDataType FbxLongLongDT;
FbxDataType FbxULongLongDT;
FbxDataType FbxHalfFloatDT;
FbxDataType FbxBoolDT;
FbxDataType FbxIntegerDT;
FbxDataType FbxFloatDT;
FbxDataType FbxNumberDT;
FbxDataType FbxVector2DT;
FbxDataType FbxVectorDT;
FbxDataType FbxVector4DT;
FbxDataType FbxMatrixDT;
FbxDataType FbxEnumDT;
FbxDataType FbxStringlistDT;
FbxDataType FbxTimeDT;
FbxDataType FbxTimeCodeDT;
FbxDataType FbxReferenceDT;
FbxDataType FbxKStringDT;
FbxDataType FbxCharptrDT;
FbxDataType FbxActionDT;
FbxDataType FbxEventDT;
FbxDataType FbxCompoundDT;
FbxDataType FbxBlobDT;
FbxDataType FbxDistanceDT;
FbxDataType FbxDateTimeDT;
FbxDataType FbxColorDT;
FbxDataType FbxColorAndAlphaDT;
FbxDataType FbxObjectDT;
FbxDataType FbxReferencePropertyDT;
FbxDataType FbxRealDT;
FbxDataType FbxTranslationDT;
FbxDataType FbxRotationDT;
FbxDataType FbxScalingDT;
FbxDataType FbxQuaternionDT;
FbxDataType FbxLclTranslationDT;
FbxDataType FbxLclRotationDT;
FbxDataType FbxLclScalingDT;
FbxDataType FbxLclQuaternionDT;
FbxDataType FbxMatrixTransformationDT;
FbxDataType FbxMatrixTranslationDT;
FbxDataType FbxMatrixRotationDT;
FbxDataType FbxMatrixScalingDT;
FbxDataType FbxEmissiveDT;
FbxDataType FbxEmissiveFactorDT;
FbxDataType FbxAmbientDT;
FbxDataType FbxAmbientFactorDT;
FbxDataType FbxDiffuseDT;
FbxDataType FbxDiffuseFactorDT;
FbxDataType FbxNormalMapDT;
FbxDataType FbxBumpDT;
FbxDataType FbxTransparentDT;
FbxDataType FbxTransparencyFactorDT;
FbxDataType FbxSpecularDT;
FbxDataType FbxSpecularFactorDT;
FbxDataType FbxShininessDT;
FbxDataType FbxReflectionDT;
FbxDataType FbxReflectionFactorDT;
FbxDataType FbxDisplacementDT;
FbxDataType FbxVectorDisplacementDT;
FbxDataType FbxUnknownFactorDT;
FbxDataType FbxUnknownTextureDT;
FbxDataType FbxUrlDT;
FbxDataType FbxXRefUrlDT;
FbxDataType FbxLayerElementUndefinedDT;
FbxDataType FbxLayerElementNormalDT;
FbxDataType FbxLayerElementBinormalDT;
FbxDataType FbxLayerElementTangentDT;
FbxDataType FbxLayerElementMaterialDT;
FbxDataType FbxLayerElementTextureDT;
FbxDataType FbxLayerElementPolygonGroupDT;
FbxDataType FbxLayerElementUVDT;
FbxDataType FbxLayerElementVertexColorDT;
FbxDataType FbxLayerElementSmoothingDT;
FbxDataType FbxLayerElementCreaseDT;
FbxDataType FbxLayerElementHoleDT;
FbxDataType FbxLayerElementUserDataDT;
FbxDataType FbxLayerElementVisibilityDT;
FbxDataType FbxIntensityDT;
FbxDataType FbxConeAngleDT;
FbxDataType FbxFogDT;
FbxDataType FbxShapeDT;
FbxDataType FbxFieldOfViewDT;
FbxDataType FbxFieldOfViewXDT;
FbxDataType FbxFieldOfViewYDT;
FbxDataType FbxOpticalCenterXDT;
FbxDataType FbxOpticalCenterYDT;
FbxDataType FbxRollDT;
FbxDataType FbxCameraIndexDT;
FbxDataType FbxTimeWarpDT;
FbxDataType FbxVisibilityDT;
FbxDataType FbxVisibilityInheritanceDT;
FbxDataType FbxTranslationUVDT;
FbxDataType FbxScalingUVDT;
FbxDataType FbxTextureRotationDT;
FbxDataType FbxHSBDT;
FbxDataType FbxOrientationDT;
FbxDataType FbxLookAtDT;
FbxDataType FbxOcclusionDT;
FbxDataType FbxWeightDT;
FbxDataType FbxIKReachTranslationDT;
FbxDataType FbxIKReachRotationDT;
FbxDataType FbxPresetsDT;
FbxDataType FbxStatisticsDT;
FbxDataType FbxUnitsDT;
FbxDataType FbxWarningDT;
FbxDataType FbxWebDT;
FbxDataType FbxTextLineDT;
FbxDataType FbxAliasDT;

// Channel names in the same order as kChannelTypes, so one index serves both: 9 is "NormalMap"
// here and FbxNormalMapDT there. These are not always the names of the data types: channel 0 is
// "DiffuseColor" but its type is registered as "Diffuse". An insertion or a change of order has to
// be made in both arrays.
const char* const FbxTextureChannelNames[kFbxTextureChannelCount] = {
    "DiffuseColor",
    "DiffuseFactor",
    "EmissiveColor",
    "EmissiveFactor",
    "AmbientColor",
    "AmbientFactor",
    "SpecularColor",
    "SpecularFactor",
    "ShininessExponent",
    "NormalMap",
    "Bump",
    "TransparentColor",
    "TransparencyFactor",
    "ReflectionColor",
    "ReflectionFactor",
    "DisplacementColor",
    "VectorDisplacementColor",
};

// Copies of the handles named by kChannelTypes, not references to them. They are filled by
// RegisterBuiltIns and emptied by Clear, and do not follow a later change to a global handle.
FbxDataType FbxTextureChannelDataTypes[kFbxTextureChannelCount];

namespace {

// One row of the built-in table: the name to register, the code of the value it stores, and the
// global handle that receives the result.
struct BuiltIn {
    const char* name;
    EFbxType type;
    // An address rather than a value, so the table can stay constant while RegisterBuiltIns and
    // Clear write to the handle through it.
    FbxDataType* handle;
};

// Many names share one code: "Vector", "Color" and "Translation" all store eFbxDouble3 and differ
// only as types. Names must be unique without regard to case, since a second row with a known name
// would just receive the first row's type. With an empty registry, row order becomes registration
// order, so GetAt(0) gives "Byte".
const BuiltIn kBuiltIns[] = {
    {"Byte", eFbxChar, &FbxByteDT},
    {"UByte", eFbxUChar, &FbxUByteDT},
    {"Short", eFbxShort, &FbxShortDT},
    {"UShort", eFbxUShort, &FbxUShortDT},
    {"UInteger", eFbxUInt, &FbxUIntegerDT},
    {"LongLong", eFbxLongLong, &FbxLongLongDT},
    {"ULongLong", eFbxULongLong, &FbxULongLongDT},
    {"HalfFloat", eFbxHalfFloat, &FbxHalfFloatDT},
    {"Bool", eFbxBool, &FbxBoolDT},
    {"Integer", eFbxInt, &FbxIntegerDT},
    {"Float", eFbxFloat, &FbxFloatDT},
    {"Number", eFbxDouble, &FbxNumberDT},
    {"Vector2", eFbxDouble2, &FbxVector2DT},
    {"Vector", eFbxDouble3, &FbxVectorDT},
    {"Vector4", eFbxDouble4, &FbxVector4DT},
    {"Matrix", eFbxDouble4x4, &FbxMatrixDT},
    {"Enum", eFbxEnum, &FbxEnumDT},
    {"stringlist", eFbxEnum, &FbxStringlistDT},
    {"Time", eFbxTime, &FbxTimeDT},
    {"TimeCode", eFbxDouble3, &FbxTimeCodeDT},
    {"Reference", eFbxReference, &FbxReferenceDT},
    {"KString", eFbxString, &FbxKStringDT},
    {"charptr", eFbxString, &FbxCharptrDT},
    {"Action", eFbxBool, &FbxActionDT},
    {"event", eFbxUndefined, &FbxEventDT},
    {"Compound", eFbxUndefined, &FbxCompoundDT},
    {"Blob", eFbxBlob, &FbxBlobDT},
    {"Distance", eFbxDistance, &FbxDistanceDT},
    {"DateTime", eFbxDateTime, &FbxDateTimeDT},
    {"Color", eFbxDouble3, &FbxColorDT},
    {"ColorAndAlpha", eFbxDouble4, &FbxColorAndAlphaDT},
    {"object", eFbxReference, &FbxObjectDT},
    {"ReferenceProperty", eFbxReference, &FbxReferencePropertyDT},
    {"Real", eFbxDouble, &FbxRealDT},
    {"Translation", eFbxDouble3, &FbxTranslationDT},
    {"Rotation", eFbxDouble3, &FbxRotationDT},
    {"Scaling", eFbxDouble3, &FbxScalingDT},
    {"Quaternion", eFbxDouble4, &FbxQuaternionDT},
    {"Lcl Translation", eFbxDouble3, &FbxLclTranslationDT},
    {"Lcl Rotation", eFbxDouble3, &FbxLclRotationDT},
    {"Lcl Scaling", eFbxDouble3, &FbxLclScalingDT},
    {"Lcl Quaternion", eFbxDouble4, &FbxLclQuaternionDT},
    {"Matrix Transformation", eFbxDouble4x4, &FbxMatrixTransformationDT},
    {"Matrix Translation", eFbxDouble4x4, &FbxMatrixTranslationDT},
    {"Matrix Rotation", eFbxDouble4x4, &FbxMatrixRotationDT},
    {"Matrix Scaling", eFbxDouble4x4, &FbxMatrixScalingDT},
    {"Emissive", eFbxDouble3, &FbxEmissiveDT},
    {"EmissiveFactor", eFbxDouble, &FbxEmissiveFactorDT},
    {"Ambient", eFbxDouble3, &FbxAmbientDT},
    {"AmbientFactor", eFbxDouble, &FbxAmbientFactorDT},
    {"Diffuse", eFbxDouble3, &FbxDiffuseDT},
    {"DiffuseFactor", eFbxDouble, &FbxDiffuseFactorDT},
    {"NormalMap", eFbxDouble3, &FbxNormalMapDT},
    {"Bump", eFbxDouble, &FbxBumpDT},
    {"Transparent", eFbxDouble3, &FbxTransparentDT},
    {"TransparencyFactor", eFbxDouble, &FbxTransparencyFactorDT},
    {"Specular", eFbxDouble3, &FbxSpecularDT},
    {"SpecularFactor", eFbxDouble, &FbxSpecularFactorDT},
    {"Shininess", eFbxDouble, &FbxShininessDT},
    {"Reflection", eFbxDouble3, &FbxReflectionDT},
    {"ReflectionFactor", eFbxDouble, &FbxReflectionFactorDT},
    {"Displacement", eFbxDouble3, &FbxDisplacementDT},
    {"VectorDisplacement", eFbxDouble3, &FbxVectorDisplacementDT},
    {"Unknown Factor", eFbxDouble, &FbxUnknownFactorDT},
    {"Unknown texture", eFbxDouble3, &FbxUnknownTextureDT},
    {"Url", eFbxString, &FbxUrlDT},
    {"XRefUrl", eFbxString, &FbxXRefUrlDT},
    {"LayerElementUndefined", eFbxUndefined, &FbxLayerElementUndefinedDT},
    {"LayerElementNormal", eFbxDouble4, &FbxLayerElementNormalDT},
    {"LayerElementBinormal", eFbxDouble4, &FbxLayerElementBinormalDT},
    {"LayerElementTangent", eFbxDouble4, &FbxLayerElementTangentDT},
    {"LayerElementMaterial", eFbxReference, &FbxLayerElementMaterialDT},
    {"LayerElementTexture", eFbxReference, &FbxLayerElementTextureDT},
    {"LayerElementPolygonGroup", eFbxInt, &FbxLayerElementPolygonGroupDT},
    {"LayerElementUV", eFbxDouble2, &FbxLayerElementUVDT},
    {"LayerElementVertexColor", eFbxDouble4, &FbxLayerElementVertexColorDT},
    {"LayerElementSmoothing", eFbxInt, &FbxLayerElementSmoothingDT},
    {"LayerElementCrease", eFbxDouble, &FbxLayerElementCreaseDT},
    {"LayerElementHole", eFbxBool, &FbxLayerElementHoleDT},
    {"LayerElementUserData", eFbxReference, &FbxLayerElementUserDataDT},
    {"LayerElementVisibility", eFbxBool, &FbxLayerElementVisibilityDT},
    {"Intensity", eFbxDouble, &FbxIntensityDT},
    {"Cone angle", eFbxDouble, &FbxConeAngleDT},
    {"Fog", eFbxDouble, &FbxFogDT},
    {"Shape", eFbxDouble, &FbxShapeDT},
    {"FieldOfView", eFbxDouble, &FbxFieldOfViewDT},
    {"FieldOfViewX", eFbxDouble, &FbxFieldOfViewXDT},
    {"FieldOfViewY", eFbxDouble, &FbxFieldOfViewYDT},
    {"OpticalCenterX", eFbxDouble, &FbxOpticalCenterXDT},
    {"OpticalCenterY", eFbxDouble, &FbxOpticalCenterYDT},
    {"Roll", eFbxDouble, &FbxRollDT},
    {"Camera Index", eFbxInt, &FbxCameraIndexDT},
    {"TimeWarp", eFbxDouble, &FbxTimeWarpDT},
    {"Visibility", eFbxDouble, &FbxVisibilityDT},
    {"Visibility Inheritance", eFbxBool, &FbxVisibilityInheritanceDT},
    {"Translation UV", eFbxDouble3, &FbxTranslationUVDT},
    {"Scaling UV", eFbxDouble3, &FbxScalingUVDT},
    {"TextureRotation", eFbxDouble3, &FbxTextureRotationDT},
    {"HSB", eFbxDouble3, &FbxHSBDT},
    {"Orientation", eFbxDouble3, &FbxOrientationDT},
    {"Look at", eFbxDouble3, &FbxLookAtDT},
    {"Occlusion", eFbxDouble, &FbxOcclusionDT},
    {"Weight", eFbxDouble, &FbxWeightDT},
    {"IK Reach Translation", eFbxDouble, &FbxIKReachTranslationDT},
    {"IK Reach Rotation", eFbxDouble, &FbxIKReachRotationDT},
    {"Presets", eFbxEnum, &FbxPresetsDT},
    {"Statistics", eFbxString, &FbxStatisticsDT},
    {"Units", eFbxString, &FbxUnitsDT},
    {"Warning", eFbxString, &FbxWarningDT},
    {"Web", eFbxString, &FbxWebDT},
    {"TextLine", eFbxString, &FbxTextLineDT},
    {"Alias", eFbxEnum, &FbxAliasDT},
};

// The data type of each texture channel's property, by channel.
FbxDataType* const kChannelTypes[kFbxTextureChannelCount] = {
    &FbxDiffuseDT,
    &FbxDiffuseFactorDT,
    &FbxEmissiveDT,
    &FbxEmissiveFactorDT,
    &FbxAmbientDT,
    &FbxAmbientFactorDT,
    &FbxSpecularDT,
    &FbxSpecularFactorDT,
    &FbxShininessDT,
    &FbxNormalMapDT,
    &FbxBumpDT,
    &FbxTransparentDT,
    &FbxTransparencyFactorDT,
    &FbxReflectionDT,
    &FbxReflectionFactorDT,
    &FbxDisplacementDT,
    &FbxVectorDisplacementDT,
};

// Older names, compared exactly, and the registered names they stand for.
const std::pair<const char*, const char*> kOlderNames[] = {
    {"bool", "Bool"},        {"int", "Integer"},
    {"ColorRGB", "Color"},   {"ColorRGBA", "ColorAndAlpha"},
    {"KTime", "Time"},       {"KTimeCode", "TimeCode"},
    {"enum", "Enum"},        {"double", "Number"},
    {"Vector2D", "Vector2"}, {"Vector3D", "Vector"},
    {"Vector4D", "Vector4"}, {"float", "Float"},
    {"matrix4x4", "Matrix"},
};

// The three lists work together: types owns the order, byName points into it by index, and
// unregistered holds pages that no lookup can reach but that Clear still has to destroy.
struct Registry {
    std::vector<FbxDataType> types;                  // registration order
    // The int is an index into types. Types are only appended until Clear empties everything, so a
    // stored index stays right; removing or reordering single entries would break it.
    std::vector<std::pair<std::string, int>> byName; // sorted without regard to case
    std::vector<FbxDataType> unregistered;           // made by Create under a known name
};

// A function-local static is built on first use, so the registry is ready even when another file's
// static initializer calls in first. Nothing locks its contents afterwards.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// Gives the first entry not less than the name without regard to case. That is the match if there
// is one, and otherwise the place where inserting the name keeps the order. The same comparison
// has to be used for searching and inserting, or the binary search would miss entries.
auto LowerBoundByName(std::vector<std::pair<std::string, int>>& names, std::string_view name) {
    return std::lower_bound(names.begin(), names.end(), name,
                            [](const std::pair<std::string, int>& e, std::string_view key) {
                                return FbxCompareNoCase(e.first, key) < 0;
                            });
}

} // namespace

// Makes a page without registering it, so FromName will not find it and Clear will not destroy it.
// The undefined code is allowed, as built-ins such as "Compound" use it, while a null name or a
// code outside the enum gives an empty type.
FbxDataType FbxDataType::Create(const char* name, EFbxType type) {
    if (!name || type < eFbxUndefined || type >= eFbxTypeCount)
        return FbxDataType();
    return FbxDataType(FbxPropertyHandle::CreatePage(name, type));
}

// The new page is made from the base type's handle, so no type code is passed. The result is not
// registered, and a null name or an invalid base gives an empty type.
FbxDataType FbxDataType::CreateDerived(const char* name, const FbxDataType& base) {
    if (!name || !base.IsValid())
        return FbxDataType();
    return FbxDataType(FbxPropertyHandle::CreateDataTypePage(name, base.handle_));
}

void FbxDataType::Destroy() {
    // Only a handle with id 0 destroys the page; one with another id is merely let go. Validity is
    // tested first, before the id is read. Other copies of the handle are not emptied.
    if (handle_.IsValid() && handle_.GetId() == 0)
        handle_.Destroy();
    handle_ = FbxPropertyHandle();
}

void FbxDataTypeRegistry::RegisterBuiltIns() {
    for (const BuiltIn& b : kBuiltIns) {
        // Looking first makes repeated calls harmless: a second run finds all the names and reuses
        // the types, where Create would add an unregistered duplicate for each. It also means that
        // a type registered earlier under a built-in name is kept, with whatever code it was
        // given.
        FbxDataType known = FromName(b.name);
        *b.handle = known.IsValid() ? known : Create(b.name, b.type);
    }
    // This has to follow the loop above, since it copies the handles that loop assigns; run
    // earlier, it would copy empty ones.
    for (int i = 0; i < kFbxTextureChannelCount; ++i)
        FbxTextureChannelDataTypes[i] = *kChannelTypes[i];
}

// Returns a new type on every valid call, even when the name is already known. In that case the
// existing type keeps the name and the new one is only remembered for Clear.
FbxDataType FbxDataTypeRegistry::Create(const char* name, EFbxType type) {
    FbxDataType made = FbxDataType::Create(name, type);
    // A null name ends here, before it could reach FromName, where building a string_view from
    // null is undefined.
    if (!made.IsValid())
        return made;
    Registry& r = TheRegistry();
    // Known includes other casings and older names. Once the built-ins are registered, both
    // "COLOR" and "int" count as known, the second through "Integer", so neither gets an entry of
    // its own.
    if (FromName(name).IsValid()) {
        r.unregistered.push_back(made);
        return made;
    }
    // Appended before the index entry is made, so the index is the new size minus one: with 3
    // types present, the fourth is stored at 3.
    r.types.push_back(made);
    r.byName.insert(LowerBoundByName(r.byName, name),
                    {std::string(name), static_cast<int>(r.types.size()) - 1});
    return made;
}

// Registered names win over older ones and ignore case; older names must match exactly. "KTime"
// leads to "Time", but "KTIME" finds nothing unless a type was registered under that name. An
// unknown name gives an empty type.
FbxDataType FbxDataTypeRegistry::FromName(std::string_view name) {
    Registry& r = TheRegistry();
    auto it = LowerBoundByName(r.byName, name);
    // The lower bound may be the end or merely the next name in order, so both have to be ruled
    // out before it counts as a match.
    if (it != r.byName.end() && FbxCompareNoCase(it->first, name) == 0)
        return r.types[it->second];
    for (const auto& [older, current] : kOlderNames)
        if (name == older)
            return FromName(current);
    return FbxDataType();
}

// Pages are destroyed through the two lists first, and the lists are emptied after that. The
// global and channel handles are only copies, so they are reset rather than destroyed. Since no
// name is left, RegisterBuiltIns can then build everything afresh.
void FbxDataTypeRegistry::Clear() {
    Registry& r = TheRegistry();
    for (FbxDataType& t : r.types)
        t.Destroy();
    for (FbxDataType& t : r.unregistered)
        t.Destroy();
    r.types.clear();
    r.unregistered.clear();
    r.byName.clear();
    for (const BuiltIn& b : kBuiltIns)
        *b.handle = FbxDataType();
    for (FbxDataType& slot : FbxTextureChannelDataTypes)
        slot = FbxDataType();
}

// Types made under an already known name are not counted.
int FbxDataTypeRegistry::GetCount() { return static_cast<int>(TheRegistry().types.size()); }

// Indices follow registration order and hold until Clear. A negative index or one past the end
// gives an empty type.
FbxDataType FbxDataTypeRegistry::GetAt(int index) {
    const Registry& r = TheRegistry();
    return (index >= 0 && index < GetCount()) ? r.types[index] : FbxDataType();
}

// Picks one type per code although several may share it: eFbxDouble3 gives "Vector", never
// "Color", and eFbxString gives "KString". The table holds addresses, so it stays right after
// Clear and a new registration; between the two, the result is an empty type.
FbxDataType FbxGetDataTypeFromEnum(EFbxType type) {
    // The first built-in of each code is the one named in the type-code table.
    static const FbxDataType* const kByCode[eFbxTypeCount] = {
        nullptr,        &FbxByteDT,      &FbxUByteDT,     &FbxShortDT,   &FbxUShortDT,   &FbxUIntegerDT,
        &FbxLongLongDT, &FbxULongLongDT, &FbxHalfFloatDT, &FbxBoolDT,    &FbxIntegerDT,  &FbxFloatDT,
        &FbxNumberDT,   &FbxVector2DT,   &FbxVectorDT,    &FbxVector4DT, &FbxMatrixDT,   &FbxEnumDT,
        &FbxKStringDT,  &FbxTimeDT,      &FbxReferenceDT, &FbxBlobDT,    &FbxDistanceDT, &FbxDateTimeDT,
    };
    // The undefined code is refused along with values outside the enum, because its slot is null
    // and would be dereferenced below.
    if (type <= eFbxUndefined || type >= eFbxTypeCount)
        return FbxDataType();
    return *kByCode[type];
}

} // namespace fbx
