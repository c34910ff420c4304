#pragma once
// Containers and the templates they were made from, which files hold and the
// import carries along.
#include "fbx/core/fbx_object.h"

namespace fbx {

// The template a container was made from: the path of its template file.
class FbxContainerTemplate : public FbxObject {
    FBX_OBJECT_DECLARE(FbxContainerTemplate, FbxObject)
public:
    FbxProperty ContainerTemplatePath; // "containerTemplatePath", KString, empty

protected:
    void ConstructProperties(bool forceSet) override;
};

// A container; the template files embedded for it are extracted into the
// media folder, and its template object keeps the path of its own one.
class FbxContainer : public FbxObject {
    FBX_OBJECT_DECLARE(FbxContainer, FbxObject)
public:
    // The template object, a source of the container, made on first request
    // and destroyed with the container; null when it cannot be made.
    FbxContainerTemplate* GetContainerTemplate();
    const FbxContainerTemplate* GetContainerTemplate() const { return GetSrcObject<FbxContainerTemplate>(); }

protected:
    void Destruct(bool recursive) override;
};

} // namespace fbx
