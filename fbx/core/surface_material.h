#pragma once
// The base of every surface material: an object of FBX type "Material" with
// the name of its shading model and a multi-layer switch. The material
// classes with colours and factors derive from it.
#include "fbx/core/fbx_object.h"

namespace fbx {

class FbxSurfaceMaterial : public FbxObject {
    FBX_OBJECT_DECLARE(FbxSurfaceMaterial, FbxObject)

public:
    static const char* const sShadingModel;        // "ShadingModel"
    static const char* const sMultiLayer;          // "MultiLayer"
    static const char* const sShadingModelDefault; // "Unknown"
    static constexpr bool sMultiLayerDefault = false;

    FbxProperty ShadingModel; // "KString"
    FbxProperty MultiLayer;   // "Bool"

protected:
    void ConstructProperties(bool forceSet) override;
};

} // namespace fbx
