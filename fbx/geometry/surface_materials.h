#pragma once
// The two material classes that readers create: Lambert (emissive, ambient,
// diffuse, bump, transparency and displacement colours with their factors)
// and Phong (Lambert plus specular, shininess and reflection). All their data
// lives in named properties; "ShadingModel" reads "Lambert" or "Phong".
#include "fbx/core/surface_material.h"

namespace fbx {

class FbxSurfaceLambert : public FbxSurfaceMaterial {
    FBX_OBJECT_DECLARE(FbxSurfaceLambert, FbxSurfaceMaterial)

public:
    // Handles in declaration order; the properties are created in the order
    // of the table in the source, which differs for Bump and NormalMap.
    FbxProperty EmissiveColor;            // "Color", (0, 0, 0)
    FbxProperty EmissiveFactor;           // "Number", 1
    FbxProperty AmbientColor;             // "Color", (0.2, 0.2, 0.2)
    FbxProperty AmbientFactor;            // "Number", 1
    FbxProperty DiffuseColor;             // "Color", (0.8, 0.8, 0.8)
    FbxProperty DiffuseFactor;            // "Number", 1
    FbxProperty NormalMap;                // "Vector", (0, 0, 0), not animatable
    FbxProperty Bump;                     // "Vector", (0, 0, 0), not animatable
    FbxProperty BumpFactor;               // "Number", 1, not animatable
    FbxProperty TransparentColor;         // "Color", (0, 0, 0)
    FbxProperty TransparencyFactor;       // "Number", 0
    FbxProperty DisplacementColor;        // "Color", (0, 0, 0), not animatable
    FbxProperty DisplacementFactor;       // "Number", 1, not animatable
    FbxProperty VectorDisplacementColor;  // "Color", (0, 0, 0), not animatable
    FbxProperty VectorDisplacementFactor; // "Number", 1, not animatable

protected:
    void ConstructProperties(bool forceSet) override;
};

class FbxSurfacePhong : public FbxSurfaceLambert {
    FBX_OBJECT_DECLARE(FbxSurfacePhong, FbxSurfaceLambert)

public:
    FbxProperty SpecularColor;     // "Color", (0.2, 0.2, 0.2)
    FbxProperty SpecularFactor;    // "Number", 1
    FbxProperty ShininessExponent; // "Number", 20
    FbxProperty ReflectionColor;   // "Color", (0, 0, 0)
    FbxProperty ReflectionFactor;  // "Number", 1

protected:
    void ConstructProperties(bool forceSet) override;
};

// The object when it is a surface material of any kind, else null.
FbxSurfaceMaterial* FbxCastToSurfaceMaterial(FbxObject* object);

} // namespace fbx
