/*
 * Creates the named properties of the Lambert and Phong materials with their defaults and keeps a
 * handle to each in a member. Construction runs from the base class down, so a Phong material
 * first receives all Lambert properties and then its own. Each level ends by writing its own name
 * as the shading model, and the last write stands.
 */
#include "fbx/geometry/surface_materials.h"

#include "fbx/core/class_property.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxSurfaceLambert)
FBX_OBJECT_IMPLEMENT(FbxSurfacePhong)

namespace {

constexpr uint32_t kAnimatable = FbxPropertyFlags::eAnimatable;
constexpr uint32_t kFixed = FbxPropertyFlags::eNone;

// SetValue gets the address of a value whose type the tag names, so the text is first put into an
// FbxString; the address of the char pointer would not match eFbxString.
void SetShadingModel(FbxProperty& shadingModel, const char* model) {
    const FbxString value = model;
    shadingModel.SetValue(&value, eFbxString, true);
}

} // namespace

// The parent has to run first: ShadingModel, written at the end, is not created here. The order of
// the calls is the order in which the properties are created, so moving a line changes it.
void FbxSurfaceLambert::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    // Serves as the zero vector for Bump and NormalMap as well as for the black colours.
    const FbxDouble3 black(0.0, 0.0, 0.0);
    const FbxDouble3 grey(0.2, 0.2, 0.2);
    const FbxDouble3 diffuse(0.8, 0.8, 0.8);
    const FbxDouble one = 1.0;
    const FbxDouble zero = 0.0;
    const FbxObject& self = *this;
    EmissiveColor =
        FbxConstructClassProperty(self, forceSet, FbxColorDT, "EmissiveColor", black, kAnimatable);
    EmissiveFactor =
        FbxConstructClassProperty(self, forceSet, FbxNumberDT, "EmissiveFactor", one, kAnimatable);
    AmbientColor = FbxConstructClassProperty(self, forceSet, FbxColorDT, "AmbientColor", grey, kAnimatable);
    AmbientFactor = FbxConstructClassProperty(self, forceSet, FbxNumberDT, "AmbientFactor", one, kAnimatable);
    DiffuseColor =
        FbxConstructClassProperty(self, forceSet, FbxColorDT, "DiffuseColor", diffuse, kAnimatable);
    DiffuseFactor = FbxConstructClassProperty(self, forceSet, FbxNumberDT, "DiffuseFactor", one, kAnimatable);
    Bump = FbxConstructClassProperty(self, forceSet, FbxVectorDT, "Bump", black, kFixed);
    NormalMap = FbxConstructClassProperty(self, forceSet, FbxVectorDT, "NormalMap", black, kFixed);
    BumpFactor = FbxConstructClassProperty(self, forceSet, FbxNumberDT, "BumpFactor", one, kFixed);
    TransparentColor =
        FbxConstructClassProperty(self, forceSet, FbxColorDT, "TransparentColor", black, kAnimatable);
    // The one factor that starts at 0; the others start at 1.
    TransparencyFactor =
        FbxConstructClassProperty(self, forceSet, FbxNumberDT, "TransparencyFactor", zero, kAnimatable);
    DisplacementColor =
        FbxConstructClassProperty(self, forceSet, FbxColorDT, "DisplacementColor", black, kFixed);
    DisplacementFactor =
        FbxConstructClassProperty(self, forceSet, FbxNumberDT, "DisplacementFactor", one, kFixed);
    VectorDisplacementColor =
        FbxConstructClassProperty(self, forceSet, FbxColorDT, "VectorDisplacementColor", black, kFixed);
    VectorDisplacementFactor =
        FbxConstructClassProperty(self, forceSet, FbxNumberDT, "VectorDisplacementFactor", one, kFixed);
    // Written whatever `forceSet` says, so constructing the properties again puts the name back.
    SetShadingModel(ShadingModel, "Lambert");
}

// The parent call creates the Lambert properties and leaves "Lambert" as the shading model.
void FbxSurfacePhong::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    const FbxDouble3 black(0.0, 0.0, 0.0);
    const FbxDouble3 grey(0.2, 0.2, 0.2);
    const FbxDouble one = 1.0;
    const FbxDouble shininess = 20.0;
    const FbxObject& self = *this;
    SpecularColor = FbxConstructClassProperty(self, forceSet, FbxColorDT, "SpecularColor", grey, kAnimatable);
    SpecularFactor =
        FbxConstructClassProperty(self, forceSet, FbxNumberDT, "SpecularFactor", one, kAnimatable);
    ShininessExponent =
        FbxConstructClassProperty(self, forceSet, FbxNumberDT, "ShininessExponent", shininess, kAnimatable);
    ReflectionColor =
        FbxConstructClassProperty(self, forceSet, FbxColorDT, "ReflectionColor", black, kAnimatable);
    ReflectionFactor =
        FbxConstructClassProperty(self, forceSet, FbxNumberDT, "ReflectionFactor", one, kAnimatable);
    // Has to come after the parent call, which would otherwise overwrite "Phong" with "Lambert".
    SetShadingModel(ShadingModel, "Phong");
}

// Accepts both classes above, as Phong derives from Lambert and Lambert from FbxSurfaceMaterial.
FbxSurfaceMaterial* FbxCastToSurfaceMaterial(FbxObject* object) {
    return FbxCast<FbxSurfaceMaterial>(object);
}

} // namespace fbx
