// The built-in object classes, registered by the first manager in the order
// of the table below.
#include "fbx/animation/anim_curve.h"
#include "fbx/animation/anim_curve_node.h"
#include "fbx/animation/anim_layer.h"
#include "fbx/animation/anim_stack.h"
#include "fbx/core/fbx_object.h"
#include "fbx/core/manager.h"
#include "fbx/core/surface_material.h"
#include "fbx/geometry/cluster.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/geometry_kinds.h"
#include "fbx/geometry/geometry_weighted_map.h"
#include "fbx/geometry/layered_texture.h"
#include "fbx/geometry/mesh.h"
#include "fbx/geometry/procedural_texture.h"
#include "fbx/geometry/shape_deformers.h"
#include "fbx/geometry/skin.h"
#include "fbx/geometry/surface_materials.h"
#include "fbx/geometry/video.h"
#include "fbx/import/importer.h"
#include "fbx/import/io_base.h"
#include "fbx/import/io_settings.h"
#include "fbx/scene/anim_eval_classic.h"
#include "fbx/scene/anim_evaluator.h"
#include "fbx/scene/binding_table.h"
#include "fbx/scene/camera.h"
#include "fbx/scene/camera_switcher.h"
#include "fbx/scene/carried_objects.h"
#include "fbx/scene/character_pose.h"
#include "fbx/scene/constraint.h"
#include "fbx/scene/container.h"
#include "fbx/scene/document_info.h"
#include "fbx/scene/global_settings.h"
#include "fbx/scene/library.h"
#include "fbx/scene/light.h"
#include "fbx/scene/marker.h"
#include "fbx/scene/node.h"
#include "fbx/scene/node_attribute_kinds.h"
#include "fbx/scene/null.h"
#include "fbx/scene/pose.h"
#include "fbx/scene/scene.h"
#include "fbx/scene/skeleton.h"
#include "fbx/scene/thumbnail.h"

namespace fbx {

namespace {

// One row of the table below: what RegisterClasses needs to build a class id, enter it in the
// registry and make it findable by file type. A row holds only addresses and string literals, so
// the table can exist before a single class is registered. A new row has to stand below the row of
// its parent, whose handle is read when the row's turn comes: FbxCollection (14) stands above
// FbxDocument (16), and that above FbxScene (17).
struct ClassRow {
    // The key by which FbxManager::FindClass finds the class in the registry.
    // RegisterRuntimeFbxClass looks a name up there first and returns the class it finds, so a
    // name used in this table cannot be given to a different class at run time.
    const char* name;
    // The address of the parent's handle rather than a copy of it: a copy would be fixed when the
    // table is built, before the parent has been registered. Null stands for no parent and occurs
    // only in the FbxObject row, the root of the tree.
    const FbxClassId* parent; // read when the row is registered
    // Null in four rows: FbxAnimCurveBase, FbxAnimCurve, FbxAnimEvaluator and FbxBindingTableBase.
    // FbxAnimCurve receives its allocator from the step after row 30; the other three get none
    // here and serve as parents of the rows below them.
    FbxObjectCreateProc allocator;
    // First half of the key under which a file's object type is looked up. Null where the class
    // has no file type of its own, as for FbxIOSettings or FbxTexture; AddFbxFileClass enters
    // nothing for a class whose type name comes out empty.
    const char* fbxFileTypeName;
    // Second half of the lookup key, which lets several classes share one file type: "Deformer"
    // with "Skin" is FbxSkin, "Deformer" with "Cluster" is FbxCluster, and "Deformer" with no
    // subtype is FbxDeformer. The pair must match exactly, so a change of spelling here makes
    // files that use the old one miss the class.
    const char* fbxFileSubTypeName;
    // Includes the trailing "::" where it is given. Null means that RegisterClasses sets no prefix
    // for the class, which is the usual case for classes that share the file type of their parent,
    // such as the constraints below FbxConstraint.
    const char* objectTypePrefix;
    // Must be the static ClassId of the class the row names: the rows of child classes point to
    // this same variable as their parent, and code such as FbxManager::IsDependentSource compares
    // against it. A handle copied from a neighbouring row would tie the wrong class to the name.
    FbxClassId* handle;       // the class's own handle, nulled when the registry is emptied
    // Only row 30 uses it. The default value lets the other rows leave the field out; being the
    // last member, it can be omitted without touching the initialisers before it. A step takes no
    // arguments, so it has to reach the classes it works on through their static handles.
    void (*then)() = nullptr; // a step that runs right after the row
};

// Registration order decides which class a file type pair shared by several
// rows resolves to: the first one registered keeps it ("Material" stays with
// FbxSurfaceMaterial, "AnimationCurve" with FbxAnimCurve, "Geometry" with
// FbxGeometryBase). The classes that are not part of the library yet are
// named at their places, numbered, with their parent, file types and prefix;
// a class joins with a row there. Steps that run between two rows stand after
// the row they follow.
const ClassRow kBuiltInClasses[] = {
    {"FbxObject", nullptr, &FbxObject::Allocate, "Object", nullptr, nullptr, &FbxObject::ClassId}, // 1
    {"FbxThumbnail", &FbxObject::ClassId, &FbxThumbnail::Allocate, // 2
     "Thumbnail", nullptr, "Thumbnail::", &FbxThumbnail::ClassId},
    {"FbxDocumentInfo", &FbxObject::ClassId, &FbxDocumentInfo::Allocate, // 3
     "SceneInfo", nullptr, nullptr, &FbxDocumentInfo::ClassId},
    {"FbxGeometryWeightedMap", &FbxObject::ClassId, &FbxGeometryWeightedMap::Allocate, // 4
     "GeometryWeightedMap", nullptr, "GeometryWeightedMap::", &FbxGeometryWeightedMap::ClassId},
    {"FbxPose", &FbxObject::ClassId, &FbxPose::Allocate, // 5
     "Pose", nullptr, "Pose::", &FbxPose::ClassId},
    {"FbxControlSetPlug", &FbxObject::ClassId, &FbxControlSetPlug::Allocate, // 6
     "ControlSetPlug", "ControlSetPlug", "ControlSetPlug::", &FbxControlSetPlug::ClassId},
    {"FbxCharacterPose", &FbxObject::ClassId, &FbxCharacterPose::Allocate, // 7
     "Pose", "CharacterPose", "Pose::", &FbxCharacterPose::ClassId},
    {"FbxIOSettings", &FbxObject::ClassId, &FbxIOSettings::Allocate, // 8
     nullptr, nullptr, nullptr, &FbxIOSettings::ClassId},
    {"FbxCache", &FbxObject::ClassId, &FbxCache::Allocate, // 9
     "Cache", nullptr, "Cache::", &FbxCache::ClassId},
    {"FbxGlobalSettings", &FbxObject::ClassId, &FbxGlobalSettings::Allocate, // 10
     "GlobalSettings", nullptr, nullptr, &FbxGlobalSettings::ClassId},
    {"FbxIOBase", &FbxObject::ClassId, &FbxIOBase::Allocate, // 11
     nullptr, nullptr, nullptr, &FbxIOBase::ClassId},
    // 12: FbxEnvironment, below FbxObject; file type "KFbxEnvironment", prefix "KFbxEnvironment::"
    {"FbxObjectMetaData", &FbxObject::ClassId, &FbxObjectMetaData::Allocate, // 13
     "ObjectMetaData", "ObjectMetaData", "ObjectMetaData::", &FbxObjectMetaData::ClassId},
    {"FbxCollection", &FbxObject::ClassId, &FbxCollection::Allocate, // 14
     "Collection", nullptr, "Collection::", &FbxCollection::ClassId},
    // 15: FbxCollectionExclusive, below FbxCollection; file type "CollectionExclusive",
    //     prefix "CollectionExclusive::"
    {"FbxDocument", &FbxCollection::ClassId, &FbxDocument::Allocate, // 16
     "Document", nullptr, "Document::", &FbxDocument::ClassId},
    {"FbxScene", &FbxDocument::ClassId, &FbxScene::Allocate, // 17
     "Scene", nullptr, "Scene::", &FbxScene::ClassId},
    {"FbxLibrary", &FbxDocument::ClassId, &FbxLibrary::Allocate, // 18
     nullptr, nullptr, nullptr, &FbxLibrary::ClassId},
    {"FbxContainer", &FbxObject::ClassId, &FbxContainer::Allocate, // 19
     "Container", "Container", "Container::", &FbxContainer::ClassId},
    {"FbxContainerTemplate", &FbxObject::ClassId, &FbxContainerTemplate::Allocate, // 20
     "Container", "ContainerTemplate", nullptr, &FbxContainerTemplate::ClassId},
    {"FbxSceneReference", &FbxObject::ClassId, &FbxSceneReference::Allocate, // 21
     "SceneReference", "SceneReference", "SceneReference::", &FbxSceneReference::ClassId},
    {"FbxSelectionSet", &FbxCollection::ClassId, &FbxSelectionSet::Allocate, // 22
     "Collection", "SelectionSet", "SelectionSet::", &FbxSelectionSet::ClassId},
    {"FbxSelectionNode", &FbxObject::ClassId, &FbxSelectionNode::Allocate, // 23
     "SelectionNode", nullptr, "SelectionNode::", &FbxSelectionNode::ClassId},
    // 24: FbxDisplayLayer, below FbxCollectionExclusive; file type "CollectionExclusive" /
    //     "DisplayLayer", prefix "DisplayLayer::"
    {"FbxAnimStack", &FbxCollection::ClassId, &FbxAnimStack::Allocate, // 25
     "AnimationStack", nullptr, "AnimStack::", &FbxAnimStack::ClassId},
    {"FbxAnimLayer", &FbxCollection::ClassId, &FbxAnimLayer::Allocate, // 26
     "AnimationLayer", nullptr, "AnimLayer::", &FbxAnimLayer::ClassId},
    {"FbxAnimCurveNode", &FbxObject::ClassId, &FbxAnimCurveNode::Allocate, // 27
     "AnimationCurveNode", nullptr, "AnimCurveNode::", &FbxAnimCurveNode::ClassId},
    {"FbxAnimCurveBase", &FbxObject::ClassId, nullptr, // 28
     nullptr, nullptr, nullptr, &FbxAnimCurveBase::ClassId},
    // registered without allocator; the step after row 30 gives it its allocator
    {"FbxAnimCurve", &FbxAnimCurveBase::ClassId, nullptr, // 29
     "AnimationCurve", nullptr, "AnimCurve::", &FbxAnimCurve::ClassId},
    // then: FbxAnimCurve takes the allocator of FbxAnimCurveKFCurve, both get the prefix
    // "AnimCurve::", and the curve-key allocation hooks are installed
    {"FbxAnimCurveKFCurve", &FbxAnimCurve::ClassId, &FbxAnimCurveKFCurve::Allocate, // 30
     "AnimationCurve", nullptr, "AnimCurve::", &FbxAnimCurveKFCurve::ClassId,
     &FbxAnimCurve::CompleteClassRegistration},
    {"FbxAnimEvaluator", &FbxObject::ClassId, nullptr, // 31
     nullptr, nullptr, "AnimEvaluator::", &FbxAnimEvaluator::ClassId},
    {"FbxAnimEvalClassic", &FbxAnimEvaluator::ClassId, &FbxAnimEvalClassic::Allocate, // 32
     "AnimationEvaluator", nullptr, nullptr, &FbxAnimEvalClassic::ClassId},
    // then: the log-message categories, if kept
    {"FbxImporter", &FbxIOBase::ClassId, &FbxImporter::Allocate, // 33
     nullptr, nullptr, nullptr, &FbxImporter::ClassId},
    // 34: FbxExporter, below FbxIOBase
    {"FbxNode", &FbxObject::ClassId, &FbxNode::Allocate, // 35
     "Model", nullptr, "Model::", &FbxNode::ClassId},
    {"FbxGenericNode", &FbxObject::ClassId, &FbxGenericNode::Allocate, // 36
     "GenericNode", "GenericNode", nullptr, &FbxGenericNode::ClassId},
    {"FbxDeformer", &FbxObject::ClassId, &FbxDeformer::Allocate, // 37
     "Deformer", nullptr, "Deformer::", &FbxDeformer::ClassId},
    {"FbxSubDeformer", &FbxObject::ClassId, &FbxSubDeformer::Allocate, // 38
     "SubDeformer", nullptr, "SubDeformer::", &FbxSubDeformer::ClassId},
    {"FbxConstraint", &FbxObject::ClassId, &FbxConstraint::Allocate, // 39
     "Constraint", "Constraint", "Constraint::", &FbxConstraint::ClassId},
    {"FbxVideo", &FbxObject::ClassId, &FbxVideo::Allocate, // 40
     "Video", "Clip", "Video::", &FbxVideo::ClassId},
    {"FbxSurfaceMaterial", &FbxObject::ClassId, &FbxSurfaceMaterial::Allocate, // 41
     "Material", nullptr, "Material::", &FbxSurfaceMaterial::ClassId},
    {"FbxNodeAttribute", &FbxObject::ClassId, &FbxNodeAttribute::Allocate, // 42
     "NodeAttribute", "NodeAttribute", "NodeAttribute::", &FbxNodeAttribute::ClassId},
    {"FbxSkin", &FbxDeformer::ClassId, &FbxSkin::Allocate, // 43
     "Deformer", "Skin", nullptr, &FbxSkin::ClassId},
    {"FbxBlendShape", &FbxDeformer::ClassId, &FbxBlendShape::Allocate, // 44
     "Deformer", "BlendShape", nullptr, &FbxBlendShape::ClassId},
    {"FbxVertexCacheDeformer", &FbxDeformer::ClassId, &FbxVertexCacheDeformer::Allocate, // 45
     "Deformer", "VertexCacheDeformer", nullptr, &FbxVertexCacheDeformer::ClassId},
    {"FbxCluster", &FbxSubDeformer::ClassId, &FbxCluster::Allocate, // 46
     "Deformer", "Cluster", nullptr, &FbxCluster::ClassId},
    {"FbxBlendShapeChannel", &FbxSubDeformer::ClassId, &FbxBlendShapeChannel::Allocate, // 47
     "Deformer", "BlendShapeChannel", nullptr, &FbxBlendShapeChannel::ClassId},
    {"FbxConstraintAim", &FbxConstraint::ClassId, &FbxConstraintAim::Allocate, // 48
     "Constraint", "Aim", nullptr, &FbxConstraintAim::ClassId},
    {"FbxConstraintParent", &FbxConstraint::ClassId, &FbxConstraintParent::Allocate, // 49
     "Constraint", "Parent-Child", nullptr, &FbxConstraintParent::ClassId},
    {"FbxConstraintPosition", &FbxConstraint::ClassId, &FbxConstraintPosition::Allocate, // 50
     "Constraint", "Position From Positions", nullptr, &FbxConstraintPosition::ClassId},
    {"FbxConstraintRotation", &FbxConstraint::ClassId, &FbxConstraintRotation::Allocate, // 51
     "Constraint", "Rotation From Rotations", nullptr, &FbxConstraintRotation::ClassId},
    {"FbxConstraintScale", &FbxConstraint::ClassId, &FbxConstraintScale::Allocate, // 52
     "Constraint", "Scale From Scales", nullptr, &FbxConstraintScale::ClassId},
    {"FbxCharacter", &FbxConstraint::ClassId, &FbxCharacter::Allocate, // 53
     "Constraint", "Character", nullptr, &FbxCharacter::ClassId},
    {"FbxConstraintSingleChainIK", &FbxConstraint::ClassId, &FbxConstraintSingleChainIK::Allocate, // 54
     "Constraint", "Single Chain IK", nullptr, &FbxConstraintSingleChainIK::ClassId},
    // 55: FbxConstraintCustom, below FbxConstraint; file type "Constraint" / "Custom"
    {"FbxCachedEffect", &FbxNodeAttribute::ClassId, &FbxCachedEffect::Allocate, // 56
     nullptr, nullptr, nullptr, &FbxCachedEffect::ClassId},
    {"FbxLODGroup", &FbxNodeAttribute::ClassId, &FbxLODGroup::Allocate, // 57
     "NodeAttribute", "LodGroup", nullptr, &FbxLODGroup::ClassId},
    {"FbxNull", &FbxNodeAttribute::ClassId, &FbxNull::Allocate, // 58
     "NodeAttribute", "Null", nullptr, &FbxNull::ClassId},
    {"FbxMarker", &FbxNodeAttribute::ClassId, &FbxMarker::Allocate, // 59
     nullptr, nullptr, nullptr, &FbxMarker::ClassId},
    {"FbxCamera", &FbxNodeAttribute::ClassId, &FbxCamera::Allocate, // 60
     "NodeAttribute", "Camera", nullptr, &FbxCamera::ClassId},
    {"FbxCameraStereo", &FbxCamera::ClassId, &FbxCameraStereo::Allocate, // 61
     "NodeAttribute", "CameraStereo", nullptr, &FbxCameraStereo::ClassId},
    {"FbxCameraSwitcher", &FbxNodeAttribute::ClassId, &FbxCameraSwitcher::Allocate, // 62
     "NodeAttribute", "CameraSwitcher", nullptr, &FbxCameraSwitcher::ClassId},
    {"FbxLight", &FbxNodeAttribute::ClassId, &FbxLight::Allocate, // 63
     "NodeAttribute", "Light", nullptr, &FbxLight::ClassId},
    {"FbxSkeleton", &FbxNodeAttribute::ClassId, &FbxSkeleton::Allocate, // 64
     nullptr, nullptr, nullptr, &FbxSkeleton::ClassId},
    {"FbxOpticalReference", &FbxNodeAttribute::ClassId, &FbxOpticalReference::Allocate, // 65
     "NodeAttribute", "Optical", nullptr, &FbxOpticalReference::ClassId},
    {"FbxLayerContainer", &FbxNodeAttribute::ClassId, &FbxLayerContainer::Allocate, // 66
     nullptr, nullptr, nullptr, &FbxLayerContainer::ClassId},
    {"FbxGeometryBase", &FbxLayerContainer::ClassId, &FbxGeometryBase::Allocate, // 67
     "Geometry", nullptr, "Geometry::", &FbxGeometryBase::ClassId},
    {"FbxShape", &FbxGeometryBase::ClassId, &FbxShape::Allocate, // 68
     "Geometry", "Shape", nullptr, &FbxShape::ClassId},
    {"FbxGeometry", &FbxGeometryBase::ClassId, &FbxGeometry::Allocate, // 69
     nullptr, nullptr, nullptr, &FbxGeometry::ClassId},
    {"FbxMesh", &FbxGeometry::ClassId, &FbxMesh::Allocate, // 70
     "Geometry", "Mesh", nullptr, &FbxMesh::ClassId},
    {"FbxPatch", &FbxGeometry::ClassId, &FbxPatch::Allocate, // 71
     "Geometry", "Patch", nullptr, &FbxPatch::ClassId},
    {"FbxNurbs", &FbxGeometry::ClassId, &FbxNurbs::Allocate, // 72
     "Geometry", "Nurb", nullptr, &FbxNurbs::ClassId},
    {"FbxNurbsSurface", &FbxGeometry::ClassId, &FbxNurbsSurface::Allocate, // 73
     "Geometry", "NurbsSurface", nullptr, &FbxNurbsSurface::ClassId},
    {"FbxNurbsCurve", &FbxGeometry::ClassId, &FbxNurbsCurve::Allocate, // 74
     "Geometry", "NurbsCurve", nullptr, &FbxNurbsCurve::ClassId},
    {"FbxLine", &FbxGeometry::ClassId, &FbxLine::Allocate, // 75
     "Geometry", "Line", nullptr, &FbxLine::ClassId},
    {"FbxTrimNurbsSurface", &FbxGeometry::ClassId, &FbxTrimNurbsSurface::Allocate, // 76
     "Geometry", "TrimNurbsSurface", nullptr, &FbxTrimNurbsSurface::ClassId},
    {"FbxBoundary", &FbxGeometry::ClassId, &FbxBoundary::Allocate, // 77
     "Geometry", "Boundary", nullptr, &FbxBoundary::ClassId},
    // 78: FbxProceduralGeometry, below FbxGeometry; file type "Geometry"
    // 79: FbxSubDiv, below FbxGeometry; file type "Geometry" / "Subdiv"
    {"FbxImplementation", &FbxObject::ClassId, &FbxImplementation::Allocate, // 80
     "Implementation", nullptr, "Implementation::", &FbxImplementation::ClassId},
    {"FbxBindingTableBase", &FbxObject::ClassId, nullptr, // 81
     nullptr, nullptr, nullptr, &FbxBindingTableBase::ClassId},
    {"FbxBindingTable", &FbxBindingTableBase::ClassId, &FbxBindingTable::Allocate, // 82
     "BindingTable", nullptr, "BindingTable::", &FbxBindingTable::ClassId},
    {"FbxBindingOperator", &FbxBindingTableBase::ClassId, &FbxBindingOperator::Allocate, // 83
     "BindingOperator", nullptr, "BindingOperator::", &FbxBindingOperator::ClassId},
    // then: the binding-operator functions, if kept
    {"FbxTexture", &FbxObject::ClassId, &FbxTexture::Allocate, // 84
     nullptr, nullptr, nullptr, &FbxTexture::ClassId},
    {"FbxFileTexture", &FbxTexture::ClassId, &FbxFileTexture::Allocate, // 85
     "Texture", nullptr, "Texture::", &FbxFileTexture::ClassId},
    {"FbxLayeredTexture", &FbxTexture::ClassId, &FbxLayeredTexture::Allocate, // 86
     "LayeredTexture", nullptr, "LayeredTexture::", &FbxLayeredTexture::ClassId},
    {"FbxProceduralTexture", &FbxTexture::ClassId, &FbxProceduralTexture::Allocate, // 87
     "ProceduralTexture", nullptr, "ProceduralTexture::", &FbxProceduralTexture::ClassId},
    {"FbxSurfaceLambert", &FbxSurfaceMaterial::ClassId, &FbxSurfaceLambert::Allocate, // 88
     "Material", nullptr, nullptr, &FbxSurfaceLambert::ClassId},
    {"FbxSurfacePhong", &FbxSurfaceLambert::ClassId, &FbxSurfacePhong::Allocate, // 89
     "Material", nullptr, nullptr, &FbxSurfacePhong::ClassId},
    // 90: FbxCameraManipulator, below FbxObject
    // 91: FbxProcessor, below FbxObject
    // 92: FbxProcessorXRefCopy, below FbxProcessor
    // 93: FbxProcessorXRefCopyUserLibrary, below FbxProcessorXRefCopy
    // 94: FbxProcessorShaderDependency, below FbxProcessor
};

} // namespace

// Walks the table once, from top to bottom, and for each row builds the id, adds it to the
// registry, enters its file type in this manager's map, sets the prefix and runs the row's step.
// The constructor calls it only when no other manager lives; a later manager fills its map from
// the registry instead. It runs before the constructor creates the libraries, because their class,
// FbxLibrary, is itself one of the rows (18).
void FbxManager::RegisterClasses() {
    // The order of the walk is also the order in which FbxClassRegistry::GetInAddOrder later hands
    // the classes to further managers, so moving a row changes how shared file types resolve in
    // those managers as well as in this one.
    for (const ClassRow& row : kBuiltInClasses) {
        // The parent's handle is followed here, at the row's turn, when the parent's own row has
        // already been through Add. For FbxMesh (70) this reads FbxGeometry::ClassId, set up by
        // row 69; for FbxObject the pointer is null and an empty id stands for "no parent".
        FbxClassId classId(row.name, row.parent ? *row.parent : FbxClassId(), row.allocator,
                           row.fbxFileTypeName, row.fbxFileSubTypeName);
        // The registry gets the address of the static handle along with the id, which is how it
        // can null that handle again when it is emptied. The last manager empties it in its
        // destructor, so the next manager to be created counts as the first and comes through this
        // loop again.
        if (!FbxClassRegistry::Add(classId, row.handle)) {
            // A refused id did not enter the registry, so it is destroyed here, on the one path
            // where nothing else will use it. The refusal costs only this row: the walk goes on
            // with the next one, while the refused class gets no file type entry, no prefix and no
            // following step.
            classId.Destroy();
            continue;
        }
        // Comes after Add, so that a refused class can never be found by its file type. The map
        // keeps the first entry for a pair: "Material" without a subtype is offered by rows 41, 88
        // and 89, and FbxSurfaceMaterial from row 41 stays, while FbxSurfaceLambert and
        // FbxSurfacePhong are reached by class name or handle.
        AddFbxFileClass(classId);
        // The check keeps a null pointer from being passed on as a prefix. FbxDeformer (37) gets
        // "Deformer::" here, while FbxSkin (43) brings none and is left as its id was built.
        if (row.objectTypePrefix)
            classId.SetObjectTypePrefix(row.objectTypePrefix);
        // Runs once the row's class is registered and before the next row is read. The step of row
        // 30 depends on that place: it gives FbxAnimCurve (29) the allocator of
        // FbxAnimCurveKFCurve (30), so both classes have to be in the registry by then.
        if (row.then)
            row.then();
    }
}

} // namespace fbx
