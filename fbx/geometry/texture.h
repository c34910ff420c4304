#pragma once
// The base of every texture: how an image is placed on a surface. Fourteen
// properties (use, alpha, mapping, wrap modes, UV swap, premultiplied alpha,
// transform, blend mode, UV set) and the plain fields mapping type, planar
// normal, alpha source, cropping, UV scaling and UV translation.
// "CurrentMappingType" and the mapping fields stay in step: setting either
// side updates the other.
#include <cstdint>

#include "fbx/core/fbx_object.h"
#include "fbx/math/fbx_vector2.h"

namespace fbx {

class FbxTexture : public FbxObject {
    FBX_OBJECT_DECLARE(FbxTexture, FbxObject)

public:
    enum EAlphaSource { eNone = 0, eRGBIntensity = 1, eBlack = 2 };
    enum EMappingType {
        eNull = 0,
        ePlanar = 1,
        eSpherical = 2,
        eCylindrical = 3,
        eBox = 4,
        eFace = 5,
        eUV = 6,
        eEnvironment = 7,
    };
    enum EPlanarMappingNormal { ePlanarNormalX = 0, ePlanarNormalY = 1, ePlanarNormalZ = 2 };
    enum ETextureUse {
        eStandard = 0,
        eShadowMap = 1,
        eLightMap = 2,
        eSphericalReflectionMap = 3,
        eSphereReflectionMap = 4,
        eBumpNormalMap = 5,
    };
    enum EWrapMode { eRepeat = 0, eClamp = 1 };
    enum EBlendMode { eTranslucent = 0, eAdditive = 1, eModulate = 2, eModulate2 = 3 };

    // Property handles, in creation order.
    FbxProperty TextureTypeUse;          // "Enum", 0 "Color"; see SetTextureUse
    FbxProperty Alpha;                   // "Texture alpha": "Number", 1, animatable
    FbxProperty CurrentMappingType;      // "Enum", 0 UV; a code of its own, see SetMappingType
    FbxProperty WrapModeU;               // "Enum", 0 repeat
    FbxProperty WrapModeV;               // "Enum", 0 repeat
    FbxProperty UVSwap;                  // "Bool", false
    FbxProperty PremultiplyAlpha;        // "Bool", true
    FbxProperty Translation;             // "Vector", (0, 0, 0), animatable
    FbxProperty Rotation;                // "Vector", (0, 0, 0), animatable
    FbxProperty Scaling;                 // "Vector", (1, 1, 1), animatable
    FbxProperty RotationPivot;           // "TextureRotationPivot": "Vector", (0, 0, 0)
    FbxProperty ScalingPivot;            // "TextureScalingPivot": "Vector", (0, 0, 0)
    FbxProperty CurrentTextureBlendMode; // "Enum" of EBlendMode, 1 additive
    FbxProperty UVSet;                   // "KString", "default"

    void SetAlphaSource(int alphaSource) { alphaSource_ = alphaSource; }
    int GetAlphaSource() const { return alphaSource_; }
    // Stored as cropping 1 = first, 2 = third, 3 = second, 4 = fourth.
    void SetCropping(int first, int second, int third, int fourth);
    // Cropping 1 to 4 for index 0 to 3; 0 for any other index.
    int GetCropping(int index) const;
    void SetUVTranslation(double u, double v) { uvTranslation_.Set(u, v); }
    const FbxVector2& GetUVTranslation() const { return uvTranslation_; }
    void SetUVScaling(double u, double v) { uvScaling_.Set(u, v); }
    const FbxVector2& GetUVScaling() const { return uvScaling_; }
    // Stores the code, then writes its unified form into "CurrentMappingType".
    void SetMappingType(int mappingType);
    int GetMappingType() const { return mappingType_; }
    void SetPlanarMappingNormal(int normal);
    int GetPlanarMappingNormal() const { return planarNormal_; }
    void SetTextureUse(int use); // stored in "TextureTypeUse" in its file order
    void SetWrapMode(int u, int v);
    void SetBlendMode(int mode);
    void SetDefaultAlpha(double alpha);
    void SetSwapUV(bool swap);

    // Mapping fields back to their construction values.
    virtual void Reset();
    // Same placement: names compared without a trailing run of digits and
    // spaces; see the source for the fields that take part.
    virtual bool operator==(const FbxTexture& other) const;
    bool operator!=(const FbxTexture& other) const { return !(*this == other); }

    // Copies names, property values and the mapping fields, but not the
    // cropping, from a texture of the same class.
    FbxObject& Copy(const FbxObject& other) override;
    bool PropertyNotify(EFbxPropertyNotifyType type, FbxProperty& property) override;

protected:
    void Construct(const FbxObject* cloneSource) override;
    void ConstructProperties(bool forceSet) override;
    void ResetFields();

private:
    void WriteUnifiedMappingType();

    int cropping_[4] = {0, 0, 0, 0};
    int alphaSource_ = eNone;
    int mappingType_ = eUV;
    int planarNormal_ = ePlanarNormalX;
    FbxVector2 uvScaling_{1.0, 1.0};
    FbxVector2 uvTranslation_{0.0, 0.0};
};

} // namespace fbx
