// The readers of objects that have fields of their own besides their
// properties: models, node attributes, meshes and other geometry, shapes,
// materials, textures, videos, skins, clusters, poses, thumbnails,
// containers and constraints. Each reads, for now, the object's properties
// with its progress step; the fields of each kind join here, in its reader.
#include <string>

#include "fbx/core/surface_material.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/cluster.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/layered_texture.h"
#include "fbx/geometry/mesh.h"
#include "fbx/geometry/node_attribute.h"
#include "fbx/geometry/skin.h"
#include "fbx/geometry/video.h"
#include "fbx/readers/fbx7/fbx7_reader_impl.h"
#include "fbx/readers/fbx7/object_classes.h"
#include "fbx/readers/fbx7/thumbnail.h"
#include "fbx/scene/node.h"
#include "fbx/scene/pose.h"

namespace fbx {

namespace {

// A class a node attribute may be made of: one an object read from a file
// may have, and a node attribute.
FbxClassId AttributeClass(const FbxClassId& classId) {
    return FbxReaderMayCreateClass(classId) && classId.Is(FbxNodeAttribute::ClassId) ? classId : FbxClassId();
}

// The class for a node attribute's sub-type: the class registered for the
// pair ("NodeAttribute", sub-type), else the class named as the sub-type,
// else the class named "NodeAttribute", else a new runtime class
// "NodeAttribute_<sub-type>" under FbxNodeAttribute.
FbxClassId ResolveNodeAttributeClass(FbxManager& manager, const std::string& subType) {
    if (FbxClassId found = AttributeClass(manager.FindFbxFileClass("NodeAttribute", subType.c_str()));
        found.IsValid())
        return found;
    if (FbxClassId found = AttributeClass(manager.FindClass(subType.c_str())); found.IsValid())
        return found;
    if (FbxClassId found = AttributeClass(manager.FindClass("NodeAttribute")); found.IsValid())
        return found;
    const std::string name = "NodeAttribute_" + subType;
    return AttributeClass(manager.RegisterRuntimeFbxClass(name.c_str(), FbxNodeAttribute::ClassId,
                                                          FbxNodeAttribute::ClassId.GetAllocator(),
                                                          "NodeAttribute", subType.c_str()));
}

} // namespace

bool FbxFormat7ReaderImpl::ReadModel(FbxNode* node) {
    ReadGenericObject(node);
    node->UpdatePivotsAndLimitsFromProperties();
    return true;
}

FbxObject* FbxFormat7ReaderImpl::ReadNodeAttribute(const std::string& subType, const std::string& name,
                                                   int64_t id, FbxObject* referenced) {
    if (id == 0)
        return nullptr;
    const FbxClassId classId = ResolveNodeAttributeClass(manager, subType);
    if (!classId.IsValid())
        return nullptr;
    FbxObject* attribute = nullptr;
    if (referenced) {
        attribute = CreateOrReuseGenericObject(name.c_str(), referenced, classId);
    } else {
        attribute = manager.CreateNewObjectFromClassId(classId, name.c_str());
        ApplyPropertyTemplate(attribute);
    }
    if (attribute)
        ReadGenericObject(attribute);
    return attribute;
}

bool FbxFormat7ReaderImpl::ReadMesh(FbxMesh* mesh) { return ReadGenericObject(mesh); }

bool FbxFormat7ReaderImpl::ReadGeometry(FbxObject* geometry) {
    IO().FieldReadIByName("Version", 100);
    return ReadGenericObject(geometry);
}

bool FbxFormat7ReaderImpl::ReadShape(FbxShape* shape) { return ReadGenericObject(shape); }

FbxSurfaceMaterial* FbxFormat7ReaderImpl::ReadMaterial(const std::string& name,
                                                       FbxSurfaceMaterial* referenced) {
    FbxSurfaceMaterial* material = CreateOrReuseObject<FbxSurfaceMaterial>(name.c_str(), referenced, "");
    if (material)
        ReadGenericObject(material);
    return material;
}

bool FbxFormat7ReaderImpl::ReadTexture(FbxFileTexture* texture) { return ReadGenericObject(texture); }

bool FbxFormat7ReaderImpl::ReadLayeredTexture(FbxLayeredTexture* texture) {
    return ReadGenericObject(texture);
}

bool FbxFormat7ReaderImpl::ReadVideo(FbxVideo* video) { return ReadGenericObject(video); }

bool FbxFormat7ReaderImpl::ReadSkin(FbxSkin* skin) { return ReadGenericObject(skin); }

bool FbxFormat7ReaderImpl::ReadCluster(FbxCluster* cluster) { return ReadGenericObject(cluster); }

bool FbxFormat7ReaderImpl::ReadPose(FbxPose* pose) { return ReadGenericObject(pose); }

bool FbxFormat7ReaderImpl::ReadThumbnail(FbxThumbnail* thumbnail) { return ReadGenericObject(thumbnail); }

bool FbxFormat7ReaderImpl::ReadContainer(FbxContainer* container) { return ReadGenericObject(container); }

bool FbxFormat7ReaderImpl::ReadConstraint(FbxConstraint* constraint) { return ReadGenericObject(constraint); }

} // namespace fbx
