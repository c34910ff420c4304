/*
 * Creates the two base properties of a surface material under its root property and gives them
 * their default values.
 */
#include "fbx/core/surface_material.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxSurfaceMaterial)

const char* const FbxSurfaceMaterial::sShadingModel = "ShadingModel";
const char* const FbxSurfaceMaterial::sMultiLayer = "MultiLayer";
const char* const FbxSurfaceMaterial::sShadingModelDefault = "Unknown";

void FbxSurfaceMaterial::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);

    bool found = false;
    ShadingModel = FbxProperty::Create(RootProperty(), FbxKStringDT, sShadingModel, "", true, &found);
    // A shading model that was already there keeps its value unless forceSet is true; a new or
    // forced one becomes "Unknown".
    if (forceSet || !found)
        ShadingModel.Set<FbxString>(sShadingModelDefault);
    ShadingModel.ModifyFlag(FbxPropertyFlags::eClassDefined, true);

    MultiLayer = FbxProperty::Create(RootProperty(), FbxBoolDT, sMultiLayer, "", true, &found);
    if (forceSet)
        MultiLayer.Set<FbxBool>(sMultiLayerDefault);
}

} // namespace fbx
