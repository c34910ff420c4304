// The "Objects" section of 6.x files: objects read by type in the order of
// the definitions, created or reused by class, given their property
// template, entered in the object map and connected to the document.
#include <string>
#include <vector>

#include "fbx/core/collection.h"
#include "fbx/core/fbx_object.h"
#include "fbx/core/manager.h"
#include "fbx/core/property.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/cluster.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/layered_texture.h"
#include "fbx/geometry/mesh.h"
#include "fbx/geometry/skin.h"
#include "fbx/geometry/surface_materials.h"
#include "fbx/geometry/video.h"
#include "fbx/import/reader_class_resolution.h"
#include "fbx/readers/clone_budget.h"
#include "fbx/readers/fbx6/fbx6_reader_impl.h"
#include "fbx/readers/legacy_shared/legacy_sections.h"
#include "fbx/readers/legacy_shared/legacy_thumbnail.h"
#include "fbx/scene/document.h"
#include "fbx/scene/document_info.h"
#include "fbx/scene/global_settings.h"
#include "fbx/scene/pose.h"
#include "fbx/scene/scene.h"
#include "fbx/scene/thumbnail.h"

namespace fbx {

namespace {

bool OneOf(const std::string& value, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (value == name)
            return true;
    return false;
}

} // namespace

// The shared section reader calls this lambda with the type name of an object, and the lambda
// reads the values that follow it. Object order is left to that reader, which is given the
// definition types.
bool FbxFormat6ReaderImpl::ReadObjectsSection(FbxDocument* document,
                                              const std::vector<std::string>& definitionTypes) {
    FbxIO& io = Io();
    return LegacyReadObjectsSection(io, GetManager(), definitionTypes, [&](const std::string& typeName) {
        // Each call takes the field's next value: full name, sub-type, then perhaps "ReferenceTo"
        // followed by the reference's name. The reads must keep this order.
        const std::string fullName = io.FieldReadS();
        const std::string subType = io.FieldReadS();
        const std::string third = io.FieldReadS();
        FbxObject* referenced = nullptr;
        if (third == "ReferenceTo")
            referenced = ReferencedObjectOf(io.FieldReadS());
        // An object without a block is not made. ReadObject returns early in many places, so the
        // block is closed here, where all those ways out meet.
        if (io.FieldReadBlockBegin()) {
            const FbxString name = FbxObject::StripPrefix(fullName);
            ReadObject(document, typeName, subType, name, fullName, referenced);
            io.FieldReadBlockEnd();
        }
    });
}

// The first record with the name decides, even if it yields null. An external reference carries
// its object; an internal one goes through the object map, so its target must have been read
// already.
FbxObject* FbxFormat6ReaderImpl::ReferencedObjectOf(const std::string& referenceName) const {
    for (const FbxExternalReferenceInfo& reference : references) {
        if (reference.mReferenceName != referenceName)
            continue;
        if (reference.mExternal)
            return reference.mObject;
        return FindObject(reference.mObjectName);
    }
    return nullptr;
}

FbxObject* FbxFormat6ReaderImpl::FindObject(const std::string& fullName) const {
    const auto it = objectMap.find(fullName);
    return it == objectMap.end() ? nullptr : it->second;
}

// Null is ignored so that an object that could not be made does not take the name from a later one
// that can.
void FbxFormat6ReaderImpl::EnterInObjectMap(const std::string& fullName, FbxObject* object) {
    if (object)
        objectMap.emplace(fullName, object); // the first object of a name keeps it
}

// Accepts null, so callers can pass a creation result straight in. A second object of a known name
// is still connected to the document, although lookups by name keep finding the first.
void FbxFormat6ReaderImpl::Register(FbxDocument* document, const std::string& fullName, FbxObject* object) {
    if (!object)
        return;
    EnterInObjectMap(fullName, object);
    document->ConnectSrcObject(object);
}

// Tries three sources in turn: the referenced object, the definition class, the class itself. The
// property template is applied before the object is returned, so values read from the file later
// override it. The result is null or an object of classId.
FbxObject* FbxFormat6ReaderImpl::CreateOrReuse(const FbxClassId& classId, const char* name,
                                               FbxObject* referencedObject, const char* definitionName) {
    FbxManager& manager = GetManager();
    if (!classId.IsValid())
        return nullptr;
    // A reference to an object of another class is disregarded, and the object is made as if there
    // were none.
    bool reuse = referencedObject && referencedObject->Is(classId);
    // ContentLoad is called just for a matching reference whose content is not in memory yet.
    const bool loaded =
        reuse && (referencedObject->ContentIsLoaded() || referencedObject->ContentLoad() != 0);
    // Objects naming one reference each get a copy of its arrays: the copies
    // together stay within what the file may decode, so a small file cannot
    // copy one large array without end. An object past that is made fresh.
    if (loaded && !FbxTakeCopyAllowance(Io(), GetStatus(), *referencedObject, name))
        reuse = false;
    if (reuse) {
        // A reference without loaded content is returned itself, under its own name; the one with
        // content is cloned and renamed.
        FbxObject* result = referencedObject;
        if (loaded) {
            FbxObject* clone = referencedObject->Clone();
            if (clone) {
                clone->SetInitialName(name);
                clone->SetName(name);
            }
            // A clone that fails or has the wrong class gives null. There is no fall back to a
            // fresh object here, unlike in CreateOrReuseObject.
            result = clone && clone->Is(classId) ? clone : nullptr;
            if (clone && !result)
                clone->Destroy();
        }
        if (result)
            ApplyPropertyTemplate(templates, result);
        return result;
    }
    // A registered definition class, such as "LightDefinition" for lights, stands in for classId
    // as long as its objects pass the class test. If they do not, the result is null and the plain
    // class is not tried; if none is registered, creation goes on below.
    if (definitionName && *definitionName) {
        const FbxClassId definition = manager.FindClass(definitionName);
        if (definition.IsValid()) {
            FbxObject* object = manager.CreateNewObjectFromClassId(definition, name);
            if (object && object->Is(classId)) {
                ApplyPropertyTemplate(templates, object);
                return object;
            }
            if (object)
                object->Destroy();
            return nullptr;
        }
    }
    FbxObject* object = manager.CreateNewObjectFromClassId(classId, name);
    if (object)
        ApplyPropertyTemplate(templates, object);
    return object;
}

// The looser sibling of CreateOrReuse: the reference may be of another class than classId, there
// is no definition class, and a refused or failed clone is replaced by a fresh object. Callers
// that need a certain class have to test the result.
FbxObject* FbxFormat6ReaderImpl::CreateOrReuseObject(const char* name, FbxObject* referencedObject,
                                                     const FbxClassId& classId) {
    FbxObject* result = nullptr;
    if (referencedObject) {
        result = referencedObject;
        // Without loaded content the referenced object itself remains the result and keeps its
        // name.
        if (referencedObject->ContentIsLoaded() || referencedObject->ContentLoad() != 0) {
            // Past the copy allowance the object is made fresh from its class.
            result = FbxTakeCopyAllowance(Io(), GetStatus(), *referencedObject, name)
                         ? referencedObject->Clone()
                         : nullptr;
            if (result) {
                result->SetInitialName(name);
                result->SetName(name);
            }
        }
    }
    // Objects made from a class are always made through the manager, which
    // owns them from then on.
    if (!result && classId.IsValid())
        result = GetManager().CreateNewObjectFromClassId(classId, name);
    if (result)
        ApplyPropertyTemplate(templates, result);
    return result;
}

// The path for types that need no fields of their own: make the object, apply the template, read
// the property block, register. If no object can be made, the block goes unread and the name stays
// free.
void FbxFormat6ReaderImpl::ReadGenericObject(FbxDocument* document, const FbxClassId& classId,
                                             const std::string& name, const std::string& fullName,
                                             FbxObject* referencedObject) {
    FbxObject* object = nullptr;
    if (referencedObject) {
        object = CreateOrReuseObject(name.c_str(), referencedObject, classId);
    } else if (classId.IsValid()) {
        object = GetManager().CreateNewObjectFromClassId(classId, name.c_str());
        if (object)
            ApplyPropertyTemplate(templates, object);
    }
    if (!object)
        return;
    ReadPropertiesWithProgress(object, Io(), true);
    Register(document, fullName, object);
}

void FbxFormat6ReaderImpl::ReadSmallObject(FbxObject* object, int versionDefault) {
    FbxIO& io = Io();
    io.FieldReadIByName("Version", versionDefault);
    ReadPropertiesWithProgress(object, io, true);
}

// One chain of tests on the type name, and the first match wins, so narrower tests must stand
// before wider ones: "Collection" with sub-type "SelectionSet" is caught ahead of plain
// "Collection". Branches make the object, read its block where needed and then enter its name. A
// return drops this object alone; the section goes on with the next.
void FbxFormat6ReaderImpl::ReadObject(FbxDocument* document, const std::string& typeName,
                                      const std::string& subType, const std::string& name,
                                      const std::string& fullName, FbxObject* referencedObject) {
    FbxManager& manager = GetManager();
    const bool scene = Fbx6IsScene(document);
    const char* shortName = name.c_str();

    if (typeName == "PluginParameters") {
        reader.ReportMissingPlugin(shortName, subType.c_str());
    } else if (typeName == "SceneInfo") {
        if (FbxDocumentInfo* info = ReadSceneInfo(subType))
            document->SetDocumentInfo(info);
    } else if (typeName == "Model") {
        // Without a sub-type, the name decides: "Camera Switcher" gets a switcher, other models a
        // mesh.
        std::string modelType = subType;
        if (modelType.empty())
            modelType = name == "Camera Switcher" ? "CameraSwitcher" : "Mesh";
        FbxObject* node = CreateOrReuse(Fbx6NodeClass(manager), shortName, referencedObject);
        if (!node)
            return;
        AddToNodeList(node);
        // The node is registered after it is read, so its own entry is not yet in the object map
        // while ReadModel searches there for a shared attribute.
        ReadModel(node, modelType);
        Register(document, fullName, node);
    } else if (typeName == "NodeAttribute") {
        // ReadNodeAttribute has already entered a non-empty name in the object map, so what
        // Register adds then is the connection to the document.
        if (FbxObject* attribute = ReadNodeAttribute(subType, name, fullName, referencedObject)) {
            ReadPropertiesWithProgress(attribute, Io(), true);
            Register(document, fullName, attribute);
        }
    } else if (typeName == "Geometry") {
        if (subType == "Mesh") {
            FbxMesh* mesh = FbxCast<FbxMesh>(CreateOrReuse(FbxMesh::ClassId, shortName, referencedObject));
            if (!mesh)
                return;
            ReadMesh(mesh);
            EnterInObjectMap(fullName, mesh);
            document->ConnectSrcObject(mesh);
        } else if (OneOf(subType, {"Subdiv", "Nurb", "NurbsSurface", "Patch", "NurbsCurve",
                                   "TrimNurbsSurface", "Boundary"})) {
            // These surfaces do not reach the host: they are made as their
            // resolved class without content, so that connections to them
            // resolve.
            FbxObject* object = CreateOrReuseObject(
                shortName, referencedObject,
                FbxReaderResolveGeometryClassId(typeName.c_str(), subType.c_str(), manager));
            if (!object)
                return;
            EnterInObjectMap(fullName, object);
            document->ConnectSrcObject(object);
        } else {
            // Other sub-types have no reader of their own here, but unlike the surfaces above they
            // do get their property block read.
            ReadGenericObject(document,
                              FbxReaderResolveGeometryClassId(typeName.c_str(), subType.c_str(), manager),
                              name, fullName, referencedObject);
        }
    } else if (typeName == "Material") {
        // The test precedes the reading, so a repeated material is neither made nor connected. It
        // looks at the whole map, whatever the type of the object that holds the name.
        if (objectMap.count(fullName))
            return; // the first material of a name wins
        Register(document, fullName,
                 ReadMaterial(shortName, subType.c_str(), FbxCastToSurfaceMaterial(referencedObject)));
    } else if (typeName == "Texture") {
        // CreateOrReuse has tested the class, so the cast below holds even when
        // "TextureDefinition" supplied the object.
        FbxObject* texture =
            CreateOrReuse(FbxFileTexture::ClassId, shortName, referencedObject, "TextureDefinition");
        if (!texture)
            return;
        ReadTexture(FbxCast<FbxFileTexture>(texture));
        Register(document, fullName, texture);
    } else if (typeName == "Thumbnail") {
        FbxObject* thumbnail = CreateOrReuse(FbxThumbnail::ClassId, shortName, referencedObject);
        if (!thumbnail)
            return;
        if (FbxThumbnail* image = FbxCast<FbxThumbnail>(thumbnail))
            LegacyReadThumbnailFields(Io(), Io(), *image);
        Register(document, fullName, thumbnail);
    } else if (typeName == "Video") {
        FbxObject* video = CreateOrReuse(FbxVideo::ClassId, shortName, referencedObject);
        if (!video)
            return;
        ReadVideo(FbxCast<FbxVideo>(video));
        Register(document, fullName, video);
    } else if (typeName == "Deformer") {
        // Outside a scene, deformers are skipped altogether.
        if (!scene)
            return;
        // Skins and clusters have readers for their own fields; the rest get by with their
        // property block.
        if (subType == "Skin" || subType == "Cluster") {
            FbxObject* deformer = CreateOrReuse(subType == "Skin" ? FbxSkin::ClassId : FbxCluster::ClassId,
                                                shortName, referencedObject);
            if (!deformer)
                return;
            if (FbxSkin* skin = FbxCast<FbxSkin>(deformer))
                ReadDeformerSkin(skin);
            else if (FbxCluster* cluster = FbxCast<FbxCluster>(deformer))
                ReadCluster(cluster);
            Register(document, fullName, deformer);
        } else {
            ReadGenericObject(document,
                              FbxReaderResolveDeformerClassId(typeName.c_str(), subType.c_str(), manager),
                              name, fullName, referencedObject);
        }
    } else if (typeName == "Pose") {
        FbxScene* poseScene = FbxCast<FbxScene>(document);
        if (poseScene && subType == "CharacterPose") {
            // The posed skeleton's scene does not reach the host: the pose
            // is made, its block is not read.
            poseScene->CreateCharacterPose(shortName);
            return;
        }
        // Poses of another sub-type are ignored, as are poses outside a scene.
        if (!poseScene || (subType != "BindPose" && subType != "RestPose"))
            return;
        FbxPose* pose = FbxPose::Create(&manager, shortName);
        if (!pose)
            return;
        const bool bindPose = subType == "BindPose";
        // The flag is set before the entries are read, so the pose already has its kind when
        // ReadPose fills it.
        pose->SetIsBindPose(bindPose);
        // The scene takes the pose once it is read in full; a failed one is destroyed here, as
        // nothing else refers to it. Poses do not enter the object map, so a search by full name
        // does not find them.
        if (ReadPose(poseScene, pose, bindPose))
            poseScene->AddPose(pose);
        else
            pose->Destroy();
    } else if (scene &&
               OneOf(typeName, {"Container", "GenericNode", "Constraint", "ControlSetPlug", "Cache"})) {
        // Objects that do not reach the host: made as the resolved class so
        // that connections to them resolve; their blocks are not read.
        const FbxClassId classId =
            typeName == "Constraint"
                ? FbxReaderResolveConstraintClassId(typeName.c_str(), subType.c_str(), manager)
                : FbxReaderResolveClassId(typeName.c_str(), subType.c_str(), manager);
        FbxObject* object = CreateOrReuseObject(shortName, referencedObject, classId);
        if (!object)
            return;
        // These two types can be found by name but are not connected to the document; the other
        // three get both.
        if (typeName == "GenericNode" || typeName == "ControlSetPlug")
            EnterInObjectMap(fullName, object);
        else
            Register(document, fullName, object);
    } else if (scene && typeName == "GlobalSettings") {
        // The scene's own settings object is filled in place. No object is made, so there is
        // nothing to register.
        if (FbxObject* settings = Fbx6SceneGlobalSettings(document))
            ReadSmallObject(settings, 1000);
    } else if (OneOf(typeName, {"Implementation", "BindingTable", "BindingOperator", "SelectionNode"}) ||
               (typeName == "Collection" && subType == "SelectionSet")) {
        // The block of these objects is not read: they get their template's values and a place in
        // the object map. A null result is passed on, as Register ignores it.
        FbxObject* object = CreateOrReuseObject(
            shortName, referencedObject, FbxReaderResolveClassId(typeName.c_str(), subType.c_str(), manager));
        Register(document, fullName, object);
    } else if (typeName == "Collection") {
        Register(document, fullName, CreateOrReuse(FbxCollection::ClassId, shortName, referencedObject));
    } else if (typeName == "Document") {
        FbxObject* inner = CreateOrReuse(FbxDocument::ClassId, shortName, referencedObject);
        if (!inner)
            return;
        ReadSmallObject(inner, 100);
        Register(document, fullName, inner);
    } else if (typeName == "LayeredTexture") {
        FbxObject* texture = CreateOrReuse(FbxLayeredTexture::ClassId, shortName, referencedObject);
        if (!texture)
            return;
        ReadLayeredTexture(FbxCast<FbxLayeredTexture>(texture));
        Register(document, fullName, texture);
    } else if (typeName == "ObjectMetaData") {
        FbxObject* object = CreateOrReuseObject(
            shortName, referencedObject, FbxReaderResolveClassId(typeName.c_str(), subType.c_str(), manager));
        if (!object)
            return;
        // Unlike the objects two kinds above, metadata needs its property block, as its content
        // lies there.
        ReadPropertiesWithProgress(object, Io(), true);
        Register(document, fullName, object);
    } else if (typeName == "AnimationStack" || typeName == "AnimationLayer") {
        // The class is looked up by name in the manager. If it is not registered there, the stack
        // or layer is skipped.
        const FbxClassId classId =
            manager.FindClass(typeName == "AnimationStack" ? "FbxAnimStack" : "FbxAnimLayer");
        if (!classId.IsValid())
            return;
        // The document is handed over at creation, which is why just the name is entered
        // afterwards and Register is not used.
        FbxObject* object = manager.CreateNewObjectFromClassId(classId, shortName, document);
        if (!object)
            return;
        ReadPropertiesWithProgress(object, Io(), true);
        EnterInObjectMap(fullName, object);
    } else {
        // Types without a branch of their own end here and depend on the class resolver; with no
        // reference and no valid class, the object is dropped.
        ReadGenericObject(document, FbxReaderResolveClassId(typeName.c_str(), subType.c_str(), manager), name,
                          fullName, referencedObject);
    }
}

// Gives an object the template values of its class, matched by property path. It runs before the
// object's own block is read and leaves alone what the object already overrides. False means there
// was no object or no template.
bool FbxFormat6ReaderImpl::ApplyPropertyTemplate(const FbxClassTemplateMap& templates, FbxObject* object) {
    if (!object)
        return false;
    FbxObject* templateObject = templates.Find(object->GetRuntimeClassId());
    if (!templateObject)
        return false;
    const FbxProperty& objectRoot = object->RootProperty();
    const FbxProperty& templateRoot = templateObject->RootProperty();
    // The cache stays open for the whole loop. The loop skips with continue and has no return; one
    // added inside it would leave the cache open.
    objectRoot.BeginPropertyLookupCache();
    for (FbxProperty p = templateRoot.GetFirstDescendent(); p.IsValid();
         p = templateRoot.GetNextDescendent(p)) {
        // A value counts if it is set on the template's property itself; an inherited one says
        // nothing the object would not get from its class.
        const bool ownValue = p.GetValueInheritType() == eFbxOverride;
        const bool localFlags = HasLocalFlags(p);
        if (!ownValue && !localFlags)
            continue;
        const std::string path = p.GetHierarchicalName();
        FbxProperty target = object->FindPropertyHierarchical(path, true);
        if (target.IsValid()) {
            // A cloned or referenced object may bring values of its own, and those outrank the
            // template's.
            if (!target.IsValueOverridden() && ownValue)
                target.CopyValue(p);
            // Flags are merged bit by bit, apart from the value, so a property can keep its own
            // value and still take a flag. The bits run from 0 to 22; bit 3, for example, tests
            // the flag 8.
            if (localFlags)
                for (int bit = 0; bit < 23; ++bit) {
                    const uint32_t flag = 1u << bit;
                    if (!target.IsFlagOverridden(flag) && p.IsFlagOverridden(flag))
                        target.ModifyFlag(flag, p.GetFlag(flag));
                }
            continue;
        }
        // The object lacks this property, so it is created at the same place in the tree. For a
        // path "A|B" that means under the object's own "A"; if "A" is absent there, the property
        // is skipped.
        const FbxProperty parent = p.GetParent();
        if (!parent.IsValid())
            continue;
        // The template's root corresponds to the object's root and is matched directly; deeper
        // parents are found by their path.
        const FbxProperty destination =
            parent == templateRoot ? objectRoot
                                   : object->FindPropertyHierarchical(parent.GetHierarchicalName(), true);
        if (!destination.IsValid())
            continue;
        // The new property takes its description from the template's, and the value is copied in a
        // step of its own.
        FbxProperty created = FbxProperty::CreateFromProperty(destination, p, false);
        if (created.IsValid())
            created.CopyValue(p);
    }
    objectRoot.EndPropertyLookupCache();
    return true;
}

} // namespace fbx
