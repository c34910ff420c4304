/*
 * Keeps a texture's placement, mapping and use partly in named properties and partly in plain
 * fields. The mapping lives in both: the setters change the fields and write one combined number
 * to CurrentMappingType, and PropertyNotify turns that number back into fields when the property
 * is set directly. Both directions rely on the same table of unified values and have to change
 * together. Comparison and copying work on the fields as well as the properties.
 */
#include "fbx/geometry/texture.h"

#include "fbx/core/class_property.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxTexture)

namespace {

// Values of "CurrentMappingType". They are not the indices of the enum
// items of the same text: 0 is UV mapping, 1 to 3 planar along Z, X and Y.
enum UnifiedMapping : int {
    kUnifiedUV = 0,
    kUnifiedPlanarZ = 1,
    kUnifiedPlanarX = 2,
    kUnifiedPlanarY = 3,
    kUnifiedSpherical = 4,
    kUnifiedCylindrical = 5,
    kUnifiedEnvironment = 6,
    // The value 7 has no name here: WriteUnifiedMappingType does not produce it, and
    // PropertyNotify reads it as eNull.
    kUnifiedBox = 8,
    kUnifiedFace = 9,
    kUnifiedNone = 10,
};

// The unified value of a planar mapping along a normal; -1 for a normal
// outside X, Y, Z.
int UnifiedPlanar(int normal) {
    switch (normal) {
    case FbxTexture::ePlanarNormalX:
        return kUnifiedPlanarX;
    case FbxTexture::ePlanarNormalY:
        return kUnifiedPlanarY;
    case FbxTexture::ePlanarNormalZ:
        return kUnifiedPlanarZ;
    default:
        return -1;
    }
}

// "TextureTypeUse" lists the uses in an order of its own.
int StoredTextureUse(int use) {
    switch (use) {
    case FbxTexture::eShadowMap:
        return 3;
    case FbxTexture::eLightMap:
        return 4;
    case FbxTexture::eSphericalReflectionMap:
        return 1;
    case FbxTexture::eSphereReflectionMap:
        return 2;
    case FbxTexture::eBumpNormalMap:
        return 5;
    // A use without a case of its own is stored as 0, the "Color" item.
    default:
        return 0;
    }
}

// The tag tells SetValue what the pointer points to, so it has to match the variable's type.
void SetInt(FbxProperty& property, int value) { property.SetValue(&value, eFbxInt, true); }

// The name without a trailing run of decimal digits and white space.
std::string_view NameStem(const FbxString& name) {
    std::size_t end = name.size();
    while (end > 0) {
        const char c = name[end - 1];
        // Spelled out instead of using the character functions of the C library, so the result
        // does not depend on the locale and negative char values are no problem.
        if (!(c >= '0' && c <= '9') && c != ' ' && c != '\t' && c != '\n' && c != '\v' && c != '\f' &&
            c != '\r')
            break;
        --end;
    }
    return std::string_view(name).substr(0, end);
}

bool SameVectors(const FbxVector2& a, const FbxVector2& b) { return !(a != b); }

} // namespace

void FbxTexture::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    const FbxObject& self = *this;
    const uint32_t animatable = FbxPropertyFlags::eAnimatable;
    const FbxInt zero = 0;
    const FbxInt additive = eAdditive;
    const FbxDouble one = 1.0;
    const FbxBool no = false;
    const FbxBool yes = true;
    const FbxDouble3 origin(0.0, 0.0, 0.0);
    const FbxDouble3 unit(1.0, 1.0, 1.0);
    const FbxString defaultUVSet = "default";

    TextureTypeUse = FbxConstructClassProperty(self, forceSet, FbxEnumDT, "TextureTypeUse", zero);
    FbxAddEnumItems(TextureTypeUse, {"Color", "Spherical Reflection Map", "Sphere Map", "Shadow Map",
                                     "Light Map", "Bump Map (NormalMap)"});
    Alpha = FbxConstructClassProperty(self, forceSet, FbxNumberDT, "Texture alpha", one, animatable);
    // Zero is kUnifiedUV, in step with the eUV that ResetFields stores, although the first item of
    // the list reads "None".
    CurrentMappingType = FbxConstructClassProperty(self, forceSet, FbxEnumDT, "CurrentMappingType", zero);
    FbxAddEnumItems(CurrentMappingType, {"None", "UV", "Z", "X", "Y", "Spherical", "Cylindrical",
                                         "Environment", "Projection", "Box", "Face"});
    WrapModeU = FbxConstructClassProperty(self, forceSet, FbxEnumDT, "WrapModeU", zero);
    FbxAddEnumItems(WrapModeU, {"Repeat", "Clamp"});
    WrapModeV = FbxConstructClassProperty(self, forceSet, FbxEnumDT, "WrapModeV", zero);
    FbxAddEnumItems(WrapModeV, {"Repeat", "Clamp"});
    UVSwap = FbxConstructClassProperty(self, forceSet, FbxBoolDT, "UVSwap", no);
    PremultiplyAlpha = FbxConstructClassProperty(self, forceSet, FbxBoolDT, "PremultiplyAlpha", yes);
    Translation = FbxConstructClassProperty(self, forceSet, FbxVectorDT, "Translation", origin, animatable);
    Rotation = FbxConstructClassProperty(self, forceSet, FbxVectorDT, "Rotation", origin, animatable);
    Scaling = FbxConstructClassProperty(self, forceSet, FbxVectorDT, "Scaling", unit, animatable);
    RotationPivot = FbxConstructClassProperty(self, forceSet, FbxVectorDT, "TextureRotationPivot", origin);
    ScalingPivot = FbxConstructClassProperty(self, forceSet, FbxVectorDT, "TextureScalingPivot", origin);
    CurrentTextureBlendMode =
        FbxConstructClassProperty(self, forceSet, FbxEnumDT, "CurrentTextureBlendMode", additive);
    FbxAddEnumItems(CurrentTextureBlendMode, {"Translucent", "Additive", "Modulate", "Modulate2"});
    UVSet = FbxConstructClassProperty(self, forceSet, FbxKStringDT, "UVSet", defaultUVSet);
}

// The fields start from their defaults even when there is a clone source; Copy is what brings over
// another texture's fields.
void FbxTexture::Construct(const FbxObject* cloneSource) {
    ParentClass::Construct(cloneSource);
    ResetFields();
}

// Touches only the plain fields; the named properties, CurrentMappingType among them, keep their
// values.
void FbxTexture::ResetFields() {
    mappingType_ = eUV;
    planarNormal_ = ePlanarNormalX;
    alphaSource_ = eNone;
    for (int& c : cropping_)
        c = 0;
    uvScaling_.Set(1.0, 1.0);
    uvTranslation_.Set(0.0, 0.0);
}

void FbxTexture::Reset() { ResetFields(); }

// The two middle arguments change places in storage: SetCropping(1, 2, 3, 4) stores 1, 3, 2, 4, so
// GetCropping(1) answers 3.
void FbxTexture::SetCropping(int first, int second, int third, int fourth) {
    cropping_[0] = first;
    cropping_[1] = third;
    cropping_[2] = second;
    cropping_[3] = fourth;
}

// An index outside 0 to 3 gives 0, which cannot be told from a stored 0.
int FbxTexture::GetCropping(int index) const { return index >= 0 && index < 4 ? cropping_[index] : 0; }

void FbxTexture::SetMappingType(int mappingType) {
    // Must be stored before the call below, which reads the field.
    mappingType_ = mappingType;
    WriteUnifiedMappingType();
}

// The normal is remembered under every mapping but reaches the property only under a planar one.
// Setting Y while the mapping is eUV leaves the property at 0; a later SetMappingType(ePlanar)
// then writes 3.
void FbxTexture::SetPlanarMappingNormal(int normal) {
    planarNormal_ = normal;
    if (mappingType_ == ePlanar)
        WriteUnifiedMappingType();
}

// Folds mapping type and planar normal into the one number of the property. PropertyNotify does
// the reverse and does not write the property itself, so the two cannot call each other endlessly.
void FbxTexture::WriteUnifiedMappingType() {
    int unified = kUnifiedNone;
    switch (mappingType_) {
    case ePlanar:
        unified = UnifiedPlanar(planarNormal_);
        if (unified < 0)
            return; // a planar mapping along no axis leaves the property alone
        break;
    case eSpherical:
        unified = kUnifiedSpherical;
        break;
    case eCylindrical:
        unified = kUnifiedCylindrical;
        break;
    case eBox:
        unified = kUnifiedBox;
        break;
    case eFace:
        unified = kUnifiedFace;
        break;
    case eUV:
        unified = kUnifiedUV;
        break;
    case eEnvironment:
        unified = kUnifiedEnvironment;
        break;
    // eNull and unknown types keep the kUnifiedNone set at the top.
    default:
        break;
    }
    SetInt(CurrentMappingType, unified);
}

void FbxTexture::SetTextureUse(int use) { SetInt(TextureTypeUse, StoredTextureUse(use)); }

// The numbers are stored unchecked; 0 and 1 are the positions of "Repeat" and "Clamp" in the item
// lists.
void FbxTexture::SetWrapMode(int u, int v) {
    SetInt(WrapModeU, u);
    SetInt(WrapModeV, v);
}

void FbxTexture::SetBlendMode(int mode) { SetInt(CurrentTextureBlendMode, mode); }

void FbxTexture::SetDefaultAlpha(double alpha) { Alpha.SetValue(&alpha, eFbxDouble, true); }

void FbxTexture::SetSwapUV(bool swap) { UVSwap.SetValue(&swap, eFbxBool, true); }

// Brings the fields in line when CurrentMappingType is set by name, as a reader of properties may
// do. Other properties and other kinds of notice go straight to the parent.
bool FbxTexture::PropertyNotify(EFbxPropertyNotifyType type, FbxProperty& property) {
    if (type == eFbxPropertySet && property == CurrentMappingType) {
        switch (CurrentMappingType.Get<FbxInt>()) {
        case kUnifiedUV:
            mappingType_ = eUV;
            break;
        // A planar number carries the normal too, so both fields change; the other cases leave
        // planarNormal_ at its last value.
        case kUnifiedPlanarZ:
            mappingType_ = ePlanar;
            planarNormal_ = ePlanarNormalZ;
            break;
        case kUnifiedPlanarX:
            mappingType_ = ePlanar;
            planarNormal_ = ePlanarNormalX;
            break;
        case kUnifiedPlanarY:
            mappingType_ = ePlanar;
            planarNormal_ = ePlanarNormalY;
            break;
        case kUnifiedSpherical:
            mappingType_ = eSpherical;
            break;
        case kUnifiedCylindrical:
            mappingType_ = eCylindrical;
            break;
        case kUnifiedEnvironment:
            mappingType_ = eEnvironment;
            break;
        case kUnifiedBox:
            mappingType_ = eBox;
            break;
        case kUnifiedFace:
            mappingType_ = eFace;
            break;
        default: // projection, none and anything unknown
            mappingType_ = eNull;
            break;
        }
    }
    // The parent hears of every notice, after the fields are up to date, and its answer is the
    // result.
    return ParentClass::PropertyNotify(type, property);
}

// Compares name stem, placement, alpha, cropping, mapping and use, so "wood 1" and "wood 2" can be
// equal. Wrap modes, blend mode, pivots and the UV set name take no part.
bool FbxTexture::operator==(const FbxTexture& other) const {
    // Both stems are views, so they are compared within the expression that obtains the names and
    // not kept.
    if (NameStem(GetNameAsString()) != NameStem(other.GetNameAsString()))
        return false;
    const FbxDouble3 translation = Translation.Get<FbxDouble3>();
    const FbxDouble3 otherTranslation = other.Translation.Get<FbxDouble3>();
    const FbxDouble3 scaling = Scaling.Get<FbxDouble3>();
    const FbxDouble3 otherScaling = other.Scaling.Get<FbxDouble3>();
    // Texture placement is two-dimensional: the third translation and
    // scaling components take no part.
    for (int i = 0; i < 2; ++i)
        if (!(translation[i] == otherTranslation[i]) || !(scaling[i] == otherScaling[i]))
            return false;
    // Rotation counts with all three components, unlike translation and scaling.
    if (Rotation.Get<FbxDouble3>() != other.Rotation.Get<FbxDouble3>())
        return false;
    if (!(Alpha.Get<FbxDouble>() == other.Alpha.Get<FbxDouble>()))
        return false;
    for (int i = 0; i < 4; ++i)
        if (cropping_[i] != other.cropping_[i])
            return false;
    // The planar normal counts under every mapping: two eUV textures whose remembered normals
    // differ are unequal.
    return alphaSource_ == other.alphaSource_ && mappingType_ == other.mappingType_ &&
           planarNormal_ == other.planarNormal_ &&
           TextureTypeUse.Get<FbxInt>() == other.TextureTypeUse.Get<FbxInt>() &&
           UVSwap.Get<FbxBool>() == other.UVSwap.Get<FbxBool>() &&
           PremultiplyAlpha.Get<FbxBool>() == other.PremultiplyAlpha.Get<FbxBool>() &&
           SameVectors(uvScaling_, other.uvScaling_) && SameVectors(uvTranslation_, other.uvTranslation_);
}

FbxObject& FbxTexture::Copy(const FbxObject& other) {
    if (!IsCopyableFrom(&other))
        return *this;
    // Runs before the field assignments, so a mapping notice raised while properties are copied
    // cannot override the fields taken from the other texture.
    ParentClass::Copy(other);
    // Same class id: the other object is of this object's class.
    const auto& texture = static_cast<const FbxTexture&>(other);
    alphaSource_ = texture.alphaSource_;
    mappingType_ = texture.mappingType_;
    planarNormal_ = texture.planarNormal_;
    uvScaling_ = texture.uvScaling_;
    uvTranslation_ = texture.uvTranslation_;
    return *this;
}

} // namespace fbx
