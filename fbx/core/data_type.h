#pragma once
// Data types: a named type over a base type code, held as a data-type page
// whose root entry carries the name and the type. The process-wide registry
// maps names to data types; the first manager fills it and the last empties
// it. Name lookups ignore ASCII letter case, then accept the older names.
#include <string_view>

#include "fbx/core/property_handle.h"

namespace fbx {

class FbxDataType {
public:
    FbxDataType() = default; // the undefined data type
    explicit FbxDataType(const FbxPropertyHandle& root) : handle_(root) {}

    static FbxDataType Create(const char* name, EFbxType type);
    static FbxDataType CreateDerived(const char* name, const FbxDataType& base);
    void Destroy(); // destroys the data-type page; this handle becomes undefined

    bool IsValid() const { return handle_.IsValid(); }
    EFbxType GetType() const { return handle_.GetType(); }
    const char* GetName() const { return handle_.GetName(); }
    const FbxPropertyHandle& GetHandle() const { return handle_; }

    friend bool operator==(const FbxDataType& a, const FbxDataType& b) { return a.handle_ == b.handle_; }
    friend bool operator!=(const FbxDataType& a, const FbxDataType& b) { return !(a == b); }

private:
    FbxPropertyHandle handle_;
};

extern const FbxDataType FbxUndefinedDT;

class FbxDataTypeRegistry {
public:
    // Registers the 112 built-in data types in their fixed order and points
    // the built-in handles and texture-channel slots at them.
    static void RegisterBuiltIns();
    // A data type of that name over that code, registered unless the name,
    // or an older name, is already known; an unregistered one is still
    // destroyed by Clear.
    static FbxDataType Create(const char* name, EFbxType type);
    static FbxDataType FromName(std::string_view name);
    // Destroys every data type made here; built-in handles and
    // texture-channel slots become undefined.
    static void Clear();

    static int GetCount();
    static FbxDataType GetAt(int index); // undefined when out of range
};

// The built-in data types: undefined while the registry is empty.
extern FbxDataType FbxByteDT;
extern FbxDataType FbxUByteDT;
extern FbxDataType FbxShortDT;
extern FbxDataType FbxUShortDT;
extern FbxDataType FbxUIntegerDT;
extern FbxDataType FbxLongLongDT;
extern FbxDataType FbxULongLongDT;
extern FbxDataType FbxHalfFloatDT;
extern FbxDataType FbxBoolDT;
extern FbxDataType FbxIntegerDT;
extern FbxDataType FbxFloatDT;
extern FbxDataType FbxNumberDT;
extern FbxDataType FbxVector2DT;
extern FbxDataType FbxVectorDT;
extern FbxDataType FbxVector4DT;
extern FbxDataType FbxMatrixDT;
extern FbxDataType FbxEnumDT;
extern FbxDataType FbxStringlistDT;
extern FbxDataType FbxTimeDT;
extern FbxDataType FbxTimeCodeDT;
extern FbxDataType FbxReferenceDT;
extern FbxDataType FbxKStringDT;
extern FbxDataType FbxCharptrDT;
extern FbxDataType FbxActionDT;
extern FbxDataType FbxEventDT;
extern FbxDataType FbxCompoundDT;
extern FbxDataType FbxBlobDT;
extern FbxDataType FbxDistanceDT;
extern FbxDataType FbxDateTimeDT;
extern FbxDataType FbxColorDT;
extern FbxDataType FbxColorAndAlphaDT;
extern FbxDataType FbxObjectDT;
extern FbxDataType FbxReferencePropertyDT;
extern FbxDataType FbxRealDT;
extern FbxDataType FbxTranslationDT;
extern FbxDataType FbxRotationDT;
extern FbxDataType FbxScalingDT;
extern FbxDataType FbxQuaternionDT;
extern FbxDataType FbxLclTranslationDT;
extern FbxDataType FbxLclRotationDT;
extern FbxDataType FbxLclScalingDT;
extern FbxDataType FbxLclQuaternionDT;
extern FbxDataType FbxMatrixTransformationDT;
extern FbxDataType FbxMatrixTranslationDT;
extern FbxDataType FbxMatrixRotationDT;
extern FbxDataType FbxMatrixScalingDT;
extern FbxDataType FbxEmissiveDT;
extern FbxDataType FbxEmissiveFactorDT;
extern FbxDataType FbxAmbientDT;
extern FbxDataType FbxAmbientFactorDT;
extern FbxDataType FbxDiffuseDT;
extern FbxDataType FbxDiffuseFactorDT;
extern FbxDataType FbxNormalMapDT;
extern FbxDataType FbxBumpDT;
extern FbxDataType FbxTransparentDT;
extern FbxDataType FbxTransparencyFactorDT;
extern FbxDataType FbxSpecularDT;
extern FbxDataType FbxSpecularFactorDT;
extern FbxDataType FbxShininessDT;
extern FbxDataType FbxReflectionDT;
extern FbxDataType FbxReflectionFactorDT;
extern FbxDataType FbxDisplacementDT;
extern FbxDataType FbxVectorDisplacementDT;
extern FbxDataType FbxUnknownFactorDT;
extern FbxDataType FbxUnknownTextureDT;
extern FbxDataType FbxUrlDT;
extern FbxDataType FbxXRefUrlDT;
extern FbxDataType FbxLayerElementUndefinedDT;
extern FbxDataType FbxLayerElementNormalDT;
extern FbxDataType FbxLayerElementBinormalDT;
extern FbxDataType FbxLayerElementTangentDT;
extern FbxDataType FbxLayerElementMaterialDT;
extern FbxDataType FbxLayerElementTextureDT;
extern FbxDataType FbxLayerElementPolygonGroupDT;
extern FbxDataType FbxLayerElementUVDT;
extern FbxDataType FbxLayerElementVertexColorDT;
extern FbxDataType FbxLayerElementSmoothingDT;
extern FbxDataType FbxLayerElementCreaseDT;
extern FbxDataType FbxLayerElementHoleDT;
extern FbxDataType FbxLayerElementUserDataDT;
extern FbxDataType FbxLayerElementVisibilityDT;
extern FbxDataType FbxIntensityDT;
extern FbxDataType FbxConeAngleDT;
extern FbxDataType FbxFogDT;
extern FbxDataType FbxShapeDT;
extern FbxDataType FbxFieldOfViewDT;
extern FbxDataType FbxFieldOfViewXDT;
extern FbxDataType FbxFieldOfViewYDT;
extern FbxDataType FbxOpticalCenterXDT;
extern FbxDataType FbxOpticalCenterYDT;
extern FbxDataType FbxRollDT;
extern FbxDataType FbxCameraIndexDT;
extern FbxDataType FbxTimeWarpDT;
extern FbxDataType FbxVisibilityDT;
extern FbxDataType FbxVisibilityInheritanceDT;
extern FbxDataType FbxTranslationUVDT;
extern FbxDataType FbxScalingUVDT;
extern FbxDataType FbxTextureRotationDT;
extern FbxDataType FbxHSBDT;
extern FbxDataType FbxOrientationDT;
extern FbxDataType FbxLookAtDT;
extern FbxDataType FbxOcclusionDT;
extern FbxDataType FbxWeightDT;
extern FbxDataType FbxIKReachTranslationDT;
extern FbxDataType FbxIKReachRotationDT;
extern FbxDataType FbxPresetsDT;
extern FbxDataType FbxStatisticsDT;
extern FbxDataType FbxUnitsDT;
extern FbxDataType FbxWarningDT;
extern FbxDataType FbxWebDT;
extern FbxDataType FbxTextLineDT;
extern FbxDataType FbxAliasDT;

// The texture channels, in layer-element order, by property name, and the
// data type of each channel's property while the registry is filled.
constexpr int kFbxTextureChannelCount = 17;
extern const char* const FbxTextureChannelNames[kFbxTextureChannelCount];
extern FbxDataType FbxTextureChannelDataTypes[kFbxTextureChannelCount];

// The built-in data type of a type code (undefined for 0 and past 23).
FbxDataType FbxGetDataTypeFromEnum(EFbxType type);

} // namespace fbx
