/*
 * Defines containers and their templates. A container finds its template through its source
 * connections instead of a member pointer, so creation and destruction both work on those
 * connections.
 */
#include "fbx/scene/container.h"

#include "fbx/core/class_property.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxContainer)
FBX_OBJECT_IMPLEMENT(FbxContainerTemplate)

void FbxContainerTemplate::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    ContainerTemplatePath =
        FbxConstructClassProperty(*this, forceSet, FbxKStringDT, "containerTemplatePath", FbxString());
}

FbxContainerTemplate* FbxContainer::GetContainerTemplate() {
    if (FbxContainerTemplate* existing = GetSrcObject<FbxContainerTemplate>())
        return existing;
    FbxContainerTemplate* made = FbxContainerTemplate::Create(GetFbxManager(), GetName());
    // An unconnected template would not be found again or destroyed with the container, so it is
    // destroyed at once.
    if (made && !ConnectSrcObject(made)) {
        made->Destroy();
        made = nullptr;
    }
    return made;
}

void FbxContainer::Destruct(bool recursive) {
    // Destroys the first template found until none is left; the loop relies on Destroy taking the
    // template out of the sources.
    while (FbxContainerTemplate* containerTemplate = GetSrcObject<FbxContainerTemplate>())
        containerTemplate->Destroy();
    ParentClass::Destruct(recursive);
}

} // namespace fbx
