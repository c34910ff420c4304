// The dispatch of "Objects" records by type token and sub-type: which class
// an object becomes, which reader fills it, and how it is registered; and
// the small readers that read a version and the object's properties only.
#include <string>

#include "fbx/animation/anim_curve.h"
#include "fbx/animation/anim_curve_node.h"
#include "fbx/animation/anim_layer.h"
#include "fbx/animation/anim_stack.h"
#include "fbx/core/collection.h"
#include "fbx/core/surface_material.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/cluster.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/geometry_kinds.h"
#include "fbx/geometry/layered_texture.h"
#include "fbx/geometry/mesh.h"
#include "fbx/geometry/procedural_texture.h"
#include "fbx/geometry/shape_deformers.h"
#include "fbx/geometry/skin.h"
#include "fbx/geometry/video.h"
#include "fbx/readers/fbx7/fbx7_reader.h"
#include "fbx/readers/fbx7/fbx7_reader_impl.h"
#include "fbx/scene/binding_table.h"
#include "fbx/scene/carried_objects.h"
#include "fbx/scene/character_pose.h"
#include "fbx/scene/constraint.h"
#include "fbx/scene/container.h"
#include "fbx/scene/document.h"
#include "fbx/scene/global_settings.h"
#include "fbx/scene/node.h"
#include "fbx/scene/pose.h"
#include "fbx/scene/scene.h"
#include "fbx/scene/thumbnail.h"

namespace fbx {

// Tries the rows from top to bottom, and the first that matches the type, often with the sub-type,
// settles the record. Each path returns true, so a record that is ignored, rejected or cannot be
// made does not show in the result. A row usually makes the object, fills it from the current
// record and then registers it under its id.
bool FbxFormat7ReaderImpl::ReadObject(FbxDocument* document, const std::string& type,
                                      const std::string& subType, const std::string& name, int64_t id,
                                      FbxObject* referenced, const FbxReferenceRecordList& /*references*/) {
    const char* objectName = name.c_str();
    // Null for a document that is not a scene. Rows that depend on a scene test inScene before
    // they use this pointer.
    FbxScene* documentScene = FbxCast<FbxScene>(document);
    const bool inScene = documentScene != nullptr;
    // Registers what a row made; a row that made nothing ignores the object.
    auto registered = [&](FbxObject* object) {
        // Rows pass their pointer on even when creation gave null, so this call has to cope with
        // null.
        RegisterObjectInDocument(id, object, document);
        return true;
    };

    // There is no return here, and no later row names this type, so the record ends up in the
    // run-time class step at the bottom.
    if (type == "PluginParameters")
        reader.ReportMissingPlugin(objectName, subType.c_str()); // then read on as an object of its own

    if (type == "SceneInfo")
        return true; // read with the "Documents" section

    if (type == "Model") {
        FbxNode* node = CreateOrReuseObject<FbxNode>(objectName, referenced, "");
        if (node) {
            ReadModel(node);
            // The key is the name the node reports after ReadModel, not the name argument of the
            // record.
            nodesByName.emplace(node->GetName(), node);
        }
        return registered(node);
    }

    if (type == "NodeAttribute") {
        // ReadNodeAttribute picks the class from the sub-type itself. A null result is skipped
        // here instead of being handed to the registration.
        if (FbxObject* attribute = ReadNodeAttribute(subType, name, id, referenced))
            registered(attribute);
        return true;
    }

    if (type == "Geometry") {
        if (subType == "Mesh") {
            FbxMesh* mesh = CreateOrReuseObject<FbxMesh>(objectName, referenced, "");
            if (mesh)
                ReadMesh(mesh);
            return registered(mesh);
        }
        // These seven kinds share ReadGeometry, which takes any of them, so the chain only chooses
        // the class to make.
        FbxObject* geometry = nullptr;
        if (subType == "Nurb")
            geometry = CreateOrReuseObject<FbxNurbs>(objectName, referenced, "");
        else if (subType == "NurbsSurface")
            geometry = CreateOrReuseObject<FbxNurbsSurface>(objectName, referenced, "");
        else if (subType == "Patch")
            geometry = CreateOrReuseObject<FbxPatch>(objectName, referenced, "");
        else if (subType == "NurbsCurve")
            geometry = CreateOrReuseObject<FbxNurbsCurve>(objectName, referenced, "");
        else if (subType == "TrimNurbsSurface")
            geometry = CreateOrReuseObject<FbxTrimNurbsSurface>(objectName, referenced, "");
        else if (subType == "Boundary")
            geometry = CreateOrReuseObject<FbxBoundary>(objectName, referenced, "");
        else if (subType == "Line")
            geometry = CreateOrReuseObject<FbxLine>(objectName, referenced, "");
        // Null means that no sub-type matched or that creation failed. Both cases go on to the
        // tests below, and in the end to the class lookup.
        if (geometry) {
            ReadGeometry(geometry);
            return registered(geometry);
        }
        // With the shape option off, a shape is not dropped: it falls through to the class lookup
        // below and is read for its properties alone. Blend shapes and their channels, in the
        // deformer rows, are skipped outright by the same option.
        if (subType == "Shape" && BoolOption(kFbx7ShapeOption, true)) {
            FbxShape* shape = CreateOrReuseObject<FbxShape>(objectName, referenced, "");
            if (shape)
                ReadShape(shape);
            return registered(shape);
        }
        const FbxClassId classId = FbxReaderResolveGeometryClassId(type.c_str(), subType.c_str(), manager);
        FbxObject* object = CreateOrReuseGenericObject(objectName, referenced, classId);
        if (object)
            ReadGenericObject(object);
        return registered(object);
    }

    if (type == "Material") {
        // Tested before ReadMaterial, so a repeated id neither makes a second material nor
        // overwrites what the first one read.
        if (idToObject.count(id) != 0)
            return true; // the first material of an id is the one read
        // The cast gives null when the referenced object is not a surface material, so
        // ReadMaterial is never handed an object of the wrong class.
        FbxSurfaceMaterial* material = ReadMaterial(name, subType, FbxCast<FbxSurfaceMaterial>(referenced));
        return registered(material);
    }

    if (type == "Texture") {
        FbxFileTexture* texture =
            CreateOrReuseObject<FbxFileTexture>(objectName, referenced, "TextureDefinition");
        if (texture)
            ReadTexture(texture);
        return registered(texture);
    }

    if (type == "Thumbnail") {
        FbxThumbnail* thumbnail = CreateOrReuseObject<FbxThumbnail>(objectName, referenced, "");
        if (thumbnail)
            ReadThumbnail(thumbnail);
        return registered(thumbnail);
    }

    if (type == "Video") {
        FbxVideo* video = CreateOrReuseObject<FbxVideo>(objectName, referenced, "");
        if (video)
            ReadVideo(video);
        return registered(video);
    }

    // The scene test is part of the condition, so outside a scene the record is not ignored: it
    // goes on to the run-time class step at the bottom. Deformers, poses and caches return early
    // in that case.
    if (type == "Container" && inScene) {
        FbxContainer* container = CreateOrReuseObject<FbxContainer>(objectName, referenced, "");
        if (container)
            ReadContainer(container);
        return registered(container);
    }

    if (type == "Deformer") {
        if (!inScene)
            return true;
        if (subType == "Skin") {
            FbxSkin* skin = CreateOrReuseObject<FbxSkin>(objectName, referenced, "");
            if (skin)
                ReadDeformerSkin(skin);
            return registered(skin);
        }
        if (subType == "Cluster") {
            FbxCluster* cluster = CreateOrReuseObject<FbxCluster>(objectName, referenced, "");
            if (cluster)
                ReadCluster(cluster);
            return registered(cluster);
        }
        if (subType == "VertexCacheDeformer") {
            FbxVertexCacheDeformer* deformer =
                CreateOrReuseObject<FbxVertexCacheDeformer>(objectName, referenced, "");
            if (deformer)
                ReadVertexCacheDeformer(deformer);
            return registered(deformer);
        }
        if (subType == "BlendShape" || subType == "BlendShapeChannel") {
            // One test covers both sub-types, so the option never leaves channels without their
            // blend shape or the other way round.
            if (!BoolOption(kFbx7ShapeOption, true))
                return true;
            if (subType == "BlendShape") {
                FbxBlendShape* blendShape = CreateOrReuseObject<FbxBlendShape>(objectName, referenced, "");
                if (blendShape)
                    ReadBlendShape(blendShape);
                return registered(blendShape);
            }
            FbxBlendShapeChannel* channel =
                CreateOrReuseObject<FbxBlendShapeChannel>(objectName, referenced, "");
            if (channel)
                ReadBlendShapeChannel(channel);
            return registered(channel);
        }
        // Deformers of other sub-types keep their properties only, in whatever class the lookup
        // gives for the type and sub-type.
        const FbxClassId classId = FbxReaderResolveDeformerClassId(type.c_str(), subType.c_str(), manager);
        FbxObject* object = CreateOrReuseGenericObject(objectName, referenced, classId);
        if (object)
            ReadGenericObject(object);
        return registered(object);
    }

    if (type == "Pose") {
        if (!inScene)
            return true;
        if (subType == "BindPose" || subType == "RestPose") {
            // Made directly, so a referenced object is not reused and the property template has to
            // be applied here, before ReadPose, so that it cannot overwrite values read from the
            // file.
            FbxPose* pose = FbxPose::Create(&manager, objectName);
            if (!pose)
                return true;
            ApplyPropertyTemplate(pose);
            pose->SetIsBindPose(subType == "BindPose");
            // A pose that cannot be read is destroyed before it is registered, so its id never
            // leads to a dead object.
            if (!ReadPose(documentScene, pose, subType == "BindPose")) {
                pose->Destroy();
                return true;
            }
            return registered(pose);
        }
        if (subType == "CharacterPose") {
            // The scene makes this kind of pose and hands back an index, which is also what its
            // removal takes. The index is used at once, before another pose could be added or
            // removed. As the scene already holds the pose, only its id is registered.
            const int index = documentScene->CreateCharacterPose(objectName);
            FbxCharacterPose* pose = documentScene->GetCharacterPose(index);
            if (!pose)
                return true;
            if (!ReadCharacterPose(pose)) {
                documentScene->DestroyCharacterPose(index);
                return true;
            }
            RegisterObject(id, pose);
        }
        return true; // other kinds are none
    }

    if (type == "GenericNode") {
        FbxGenericNode* node = FbxGenericNode::Create(&manager, objectName);
        if (node) {
            ApplyPropertyTemplate(node);
            ReadGenericNode(node);
        }
        return registered(node);
    }

    if (type == "Constraint") {
        if (subType == "Character") {
            // Created inside the document, so RegisterObject is enough to record the id and the
            // shared registration helper is not used. The properties are read before the id
            // becomes known.
            FbxCharacter* character = FbxCharacter::CreateInObject(document, objectName);
            if (character) {
                ApplyPropertyTemplate(character);
                ReadGenericObject(character);
                RegisterObject(id, character);
            }
            return true;
        }
        FbxObject* object = nullptr;
        // A class registered with the manager for this file type and sub-type comes first; the
        // built-in lookup is used only when there is none or when it does not give a constraint.
        const FbxClassId registeredClass = manager.FindFbxFileClass(type.c_str(), subType.c_str());
        if (registeredClass.IsValid())
            object = manager.CreateNewObjectFromClassId(registeredClass, objectName);
        // A registered class may turn out to be something other than a constraint. Its object is
        // dropped and the pointer cleared, so that the branch below makes a replacement.
        if (object && !FbxCast<FbxConstraint>(object)) {
            object->Destroy();
            object = nullptr;
        }
        if (object) {
            ApplyPropertyTemplate(object);
        } else {
            const FbxClassId classId =
                FbxReaderResolveConstraintClassId(type.c_str(), subType.c_str(), manager);
            object = CreateOrReuseGenericObject(objectName, referenced, classId);
        }
        // Checked again because the built-in lookup may also give null or another class, and
        // ReadConstraint needs a constraint.
        FbxConstraint* constraint = FbxCast<FbxConstraint>(object);
        if (!constraint) {
            if (object)
                object->Destroy();
            return true;
        }
        // Registration comes last, so a constraint that fails to read can be destroyed without
        // leaving its id behind.
        if (!ReadConstraint(constraint)) {
            constraint->Destroy();
            return true;
        }
        return registered(constraint);
    }

    if (type == "ControlSetPlug") {
        if (!inScene || subType != "ControlSetPlug")
            return true;
        FbxControlSetPlug* plug = FbxControlSetPlug::CreateInObject(document, objectName);
        if (plug) {
            ApplyPropertyTemplate(plug);
            // The result is dropped, so nothing here depends on the version in the file. The same
            // holds for the version reads in the small readers below.
            IO().FieldReadIByName("Version", 100);
            ReadGenericObject(plug);
            RegisterObject(id, plug);
        }
        return true;
    }

    if (type == "Cache") {
        if (!inScene)
            return true;
        FbxCache* cache = CreateOrReuseObject<FbxCache>(objectName, referenced, "");
        if (cache)
            ReadGenericObject(cache);
        return registered(cache);
    }

    if (type == "GlobalSettings") {
        // The scene already has its settings object, so the record is read into that one: nothing
        // is created and no id is registered.
        if (inScene)
            ReadGlobalSettings(documentScene->GetGlobalSettings());
        return true;
    }

    // Kinds whose readers read their version and properties only.
    FbxObject* plain = nullptr;
    // Tells a type that no row names from one whose object could not be made, since plain is null
    // in both cases. Only the first may go on to the rows below.
    bool plainKind = true;
    // The order matters for collections: the test with the SelectionSet sub-type stands before the
    // one on the type alone, which would otherwise take selection sets as plain collections.
    if (type == "Implementation")
        plain = CreateOrReuseObject<FbxImplementation>(objectName, referenced, "");
    else if (type == "BindingTable")
        plain = CreateOrReuseObject<FbxBindingTable>(objectName, referenced, "");
    else if (type == "BindingOperator")
        plain = CreateOrReuseObject<FbxBindingOperator>(objectName, referenced, "");
    else if (type == "SelectionNode")
        plain = CreateOrReuseObject<FbxSelectionNode>(objectName, referenced, "");
    else if (type == "Collection" && subType == "SelectionSet")
        plain = CreateOrReuseObject<FbxSelectionSet>(objectName, referenced, "");
    else if (type == "Collection")
        plain = CreateOrReuseObject<FbxCollection>(objectName, referenced, "");
    else if (type == "ProceduralTexture")
        plain = CreateOrReuseObject<FbxProceduralTexture>(objectName, referenced, "");
    else if (type == "ObjectMetaData")
        plain = CreateOrReuseObject<FbxObjectMetaData>(objectName, referenced, "");
    else
        plainKind = false;
    if (plainKind) {
        if (plain)
            ReadGenericObject(plain);
        return registered(plain);
    }

    if (type == "Document") {
        FbxDocument* inner = CreateOrReuseObject<FbxDocument>(objectName, referenced, "");
        if (inner)
            ReadDocumentObject(inner);
        return registered(inner);
    }

    if (type == "LayeredTexture") {
        FbxLayeredTexture* texture = CreateOrReuseObject<FbxLayeredTexture>(objectName, referenced, "");
        if (texture)
            ReadLayeredTexture(texture);
        return registered(texture);
    }

    if (type == "AnimationStack") {
        FbxAnimStack* stack = CreateOrReuseObject<FbxAnimStack>(objectName, referenced, "");
        if (stack)
            ReadAnimationStack(stack);
        return registered(stack);
    }

    if (type == "AnimationLayer") {
        FbxAnimLayer* layer = CreateOrReuseObject<FbxAnimLayer>(objectName, referenced, "");
        if (layer)
            ReadAnimationLayer(layer);
        return registered(layer);
    }

    if (type == "AnimationCurveNode") {
        FbxAnimCurveNode* curveNode = CreateOrReuseObject<FbxAnimCurveNode>(objectName, referenced, "");
        if (curveNode)
            ReadAnimationCurveNode(curveNode);
        return registered(curveNode);
    }

    if (type == "AnimationCurve") {
        FbxAnimCurve* curve = CreateOrReuseObject<FbxAnimCurve>(objectName, referenced, "");
        if (curve)
            ReadAnimationCurve(curve);
        return registered(curve);
    }

    if (type == "SceneReference") {
        FbxSceneReference* reference = CreateOrReuseObject<FbxSceneReference>(objectName, referenced, "");
        // Scene references are handed to the manager's flagged objects instead of being registered
        // under their id here.
        if (reference) {
            ReadSceneReference(reference);
            manager.AddFlaggedObject(reference);
        }
        return true;
    }

    // Anything else: a class for the token and sub-type, made at run time
    // when none is registered, keeping every property value of the object.
    const FbxClassId classId = FbxReaderResolveClassId(type.c_str(), subType.c_str(), manager);
    // With no valid class there is nothing to create, so the record is left unread and the import
    // goes on.
    if (!classId.IsValid())
        return true;
    FbxObject* object = nullptr;
    // A referenced object goes through the reuse path. Without one, a new object is made from the
    // class id and gets the property template before its own values are read.
    if (referenced) {
        object = CreateOrReuseGenericObject(objectName, referenced, classId);
    } else {
        object = manager.CreateNewObjectFromClassId(classId, objectName);
        ApplyPropertyTemplate(object);
    }
    if (object)
        ReadGenericObject(object);
    return registered(object);
}

// ---------------------------------------------------------------------------
// Small readers

bool FbxFormat7ReaderImpl::ReadGenericObject(FbxObject* object) {
    // Lets callers pass an object that could not be made; false then means that nothing was read.
    if (!object)
        return false;
    // Progress moves on by one step per object, ahead of the reading, and shows the object's name.
    ProgressStep(object->GetName());
    return ReadProperties70(object);
}

bool FbxFormat7ReaderImpl::ReadGlobalSettings(FbxGlobalSettings* settingsObject) {
    IO().FieldReadIByName("Version", 1000);
    return ReadGenericObject(settingsObject);
}

// Stacks, layers and curve nodes have nothing read beyond their properties; only curves, below, go
// on to further data.
bool FbxFormat7ReaderImpl::ReadAnimationStack(FbxAnimStack* stack) { return ReadGenericObject(stack); }

bool FbxFormat7ReaderImpl::ReadAnimationLayer(FbxAnimLayer* layer) { return ReadGenericObject(layer); }

bool FbxFormat7ReaderImpl::ReadAnimationCurveNode(FbxAnimCurveNode* curveNode) {
    return ReadGenericObject(curveNode);
}

bool FbxFormat7ReaderImpl::ReadAnimationCurve(FbxAnimCurve* curve) {
    // When the properties fail, the curve's own data is not tried. Otherwise the curve takes it
    // from the same IO object, so Retrieve must run while the curve's record is still the current
    // one.
    if (!ReadGenericObject(curve))
        return false;
    curve->Retrieve(&IO());
    return true;
}

bool FbxFormat7ReaderImpl::ReadSceneReference(FbxObject* reference) { return ReadGenericObject(reference); }

bool FbxFormat7ReaderImpl::ReadCharacterPose(FbxCharacterPose* pose) {
    // The posed skeleton's own scene does not reach the host: the pose
    // keeps its version and properties.
    ApplyPropertyTemplate(pose);
    IO().FieldReadIByName("Version", 100);
    ReadGenericObject(pose);
    // The result of the property read is ignored on purpose of keeping the pose: false would make
    // ReadObject destroy it, even if it merely had no properties to read.
    return true;
}

bool FbxFormat7ReaderImpl::ReadGenericNode(FbxGenericNode* node) {
    IO().FieldReadIByName("Version", 100);
    return ReadGenericObject(node);
}

bool FbxFormat7ReaderImpl::ReadDocumentObject(FbxDocument* document) {
    IO().FieldReadIByName("Version", 100);
    return ReadGenericObject(document);
}

bool FbxFormat7ReaderImpl::ReadVertexCacheDeformer(FbxVertexCacheDeformer* deformer) {
    IO().FieldReadIByName("Version", 100);
    return ReadGenericObject(deformer);
}

bool FbxFormat7ReaderImpl::ReadBlendShape(FbxBlendShape* blendShape) {
    // No channels are read here. They are records of their own, and the blend shape finds them
    // through its source connections.
    IO().FieldReadIByName("Version", 100);
    return ReadGenericObject(blendShape);
}

bool FbxFormat7ReaderImpl::ReadBlendShapeChannel(FbxBlendShapeChannel* channel) {
    FbxIO& io = IO();
    io.FieldReadIByName("Version", 100);
    ReadGenericObject(channel);
    // The record is optional; without it the channel keeps the weights it had. FieldReadEnd
    // belongs inside the branch, since it may only close a record that was opened.
    if (io.FieldReadBegin("FullWeights")) {
        int count = 0;
        // Sets count to the number of values, so weights of 25, 50 and 100 give a count of 3 and
        // replace the whole list. A null array or a count of 0 empties the list instead.
        const double* weights = io.FieldReadArrayD(count);
        // The decoded array lives until the record ends: copy it first.
        channel->SetTargetShapeFullWeights(weights, count);
        io.FieldReadEnd();
    }
    // Returns true even when the properties could not be read, as the weights are read on their
    // own.
    return true;
}

} // namespace fbx
