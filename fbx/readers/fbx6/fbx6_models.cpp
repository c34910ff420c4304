// Models of 6.x files and their node attributes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "fbx/core/fbx_object.h"
#include "fbx/core/manager.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/geometry_kinds.h"
#include "fbx/geometry/mesh.h"
#include "fbx/readers/fbx6/fbx6_reader_impl.h"
#include "fbx/readers/legacy_shared/legacy_scene_fields.h"
#include "fbx/readers/reader_fields.h"
#include "fbx/scene/camera.h"
#include "fbx/scene/camera_switcher.h"
#include "fbx/scene/light.h"
#include "fbx/scene/marker.h"
#include "fbx/scene/node.h"
#include "fbx/scene/node_attribute_kinds.h"
#include "fbx/scene/null.h"
#include "fbx/scene/skeleton.h"

namespace fbx {

namespace {

// A node attribute kind of the model's sub-type: its class and the class
// whose objects may stand in for it.
struct AttributeKind {
    const char* typeName;
    // The address is stored, not a copy, so the id is read when an attribute is made and may be
    // assigned after this table is initialised.
    const FbxClassId* classId;
    // An empty name tells CreateOrReuse to skip the definition class and use classId directly.
    const char* definitionName;
};

// Several sub-types share a class: "Root" and "Limb" both make an FbxSkeleton, and
// ReadNodeAttribute tells them apart again by the sub-type's text. A sub-type not listed makes no
// attribute. The names must stay unique, because the search there runs to the end and would take
// the last match.
const AttributeKind kAttributeKinds[] = {
    {"LodGroup", &FbxLODGroup::ClassId, ""},
    {"Null", &FbxNull::ClassId, ""},
    {"Marker", &FbxMarker::ClassId, ""},
    {"OpticalMarker", &FbxMarker::ClassId, ""},
    {"FKEffector", &FbxMarker::ClassId, ""},
    {"IKEffector", &FbxMarker::ClassId, ""},
    {"Root", &FbxSkeleton::ClassId, ""},
    {"Limb", &FbxSkeleton::ClassId, ""},
    {"LimbNode", &FbxSkeleton::ClassId, ""},
    {"Effector", &FbxSkeleton::ClassId, ""},
    {"Nurb", &FbxNurbs::ClassId, ""},
    {"Patch", &FbxPatch::ClassId, ""},
    {"Mesh", &FbxMesh::ClassId, ""},
    {"Light", &FbxLight::ClassId, "LightDefinition"},
    {"Camera", &FbxCamera::ClassId, ""},
    {"CameraStereo", &FbxCameraStereo::ClassId, ""},
    {"CameraSwitcher", &FbxCameraSwitcher::ClassId, ""},
    {"Optical", &FbxOpticalReference::ClassId, ""},
};

// The names are compared exactly, so a camera called "producer top" is treated as an ordinary one.
bool IsViewerCameraName(const char* name) {
    static const char* const kNames[] = {"Producer Perspective", "Producer Top",   "Producer Front",
                                         "Producer Back",        "Producer Right", "Producer Left",
                                         "Producer Bottom"};
    for (const char* n : kNames)
        if (std::strcmp(name, n) == 0)
            return true;
    return false;
}

// The position, up vector and look-at point of the camera being read, as
// its legacy fields left them; they belong to this one camera and read.
struct ViewerCameraValues {
    FbxDouble3 position, up, interest;

    // Takes its copies at construction, which therefore has to fall after the legacy fields are
    // read and before the property block is.
    explicit ViewerCameraValues(const FbxCamera& camera)
        : position(camera.Position.Get<FbxDouble3>()), up(camera.UpVector.Get<FbxDouble3>()),
          interest(camera.InterestPosition.Get<FbxDouble3>()) {}

    // The legacy values win when the property block moved the camera.
    void RestoreWhenMoved(FbxCamera& camera) const {
        // The position alone decides, but all three values go back together so that they still fit
        // each other. With (0, 100, 0) kept, a new position of (0, 100, 0.5) restores them. A
        // drift of 0.0000005 is within the tolerance, and the block's up vector and look-at point
        // then stand.
        const FbxDouble3 now = camera.Position.Get<FbxDouble3>();
        bool moved = false;
        for (int i = 0; i < 3; ++i)
            moved = moved || std::fabs(now[i] - position[i]) > 1e-6;
        if (!moved)
            return;
        camera.Position.Set(position);
        camera.UpVector.Set(up);
        camera.InterestPosition.Set(interest);
    }
};

} // namespace

FbxClassId Fbx6NodeClass(const FbxManager& /*manager*/) { return FbxNode::ClassId; }

FbxObject* Fbx6NodeAttributeOf(FbxObject* object) {
    FbxNode* node = FbxCast<FbxNode>(object);
    return node ? node->GetNodeAttribute() : nullptr;
}

void FbxFormat6ReaderImpl::AddToNodeList(FbxObject* node) { nodeList.emplace(node->GetName(), node); }

// Fills the node in a fixed order: its own fields, its attribute, the property block, and last the
// copy of matching properties to the attribute. An object that is no node is left alone and still
// yields true.
bool FbxFormat6ReaderImpl::ReadModel(FbxObject* object, const std::string& subType) {
    FbxNode* node = FbxCast<FbxNode>(object);
    if (!node)
        return true;
    FbxIO& io = Io();
    // A missing version counts as 100, so such a model is marked old as well.
    if (io.FieldReadIByName("Version", 100) < 232)
        node->SetOldModel(true);
    FbxReadModelShading(io, *node);
    FbxReadModelCulling(io, *node);
    // One buffer serves both rotations. The zero passed to each read is its fallback, so an absent
    // second field does not take over the first one's angles.
    const double zero[3] = {0.0, 0.0, 0.0};
    double rotation[3] = {0.0, 0.0, 0.0};
    io.FieldRead3DByName("PostTargetRotation", rotation, zero);
    node->SetPostTargetRotation(FbxVector4(rotation[0], rotation[1], rotation[2], 0.0));
    io.FieldRead3DByName("UpTargetRotation", rotation, zero);
    node->SetUpTargetRotation(FbxVector4(rotation[0], rotation[1], rotation[2], 0.0));

    bool nodeAttributeEntries = true;
    // The attribute comes before the property block because the flag set here tells that block's
    // reader whether the attribute's entries are to be taken.
    ReadModelNodeAttribute(node, subType, nodeAttributeEntries);
    FbxCamera* camera = node->GetCamera();
    std::optional<ViewerCameraValues> kept;
    // For a camera of another name nothing is kept, and the property block has the last word.
    if (camera && IsViewerCameraName(node->GetName()))
        kept.emplace(*camera);
    ReadPropertiesWithProgress(node, io, nodeAttributeEntries);
    node->UpdatePivotsAndLimitsFromProperties();

    // Values that the file stores on the model but that belong to its attribute are carried over
    // here. Name and data type must both match, so a node property of the same name but another
    // type is ignored.
    if (FbxNodeAttribute* attribute = node->GetNodeAttribute()) {
        const FbxProperty& nodeRoot = node->RootProperty();
        // The loop looks up a node property for each one of the attribute, hence the cache. It
        // writes to the attribute and adds nothing to the node, and the cache must be closed again
        // after it.
        nodeRoot.BeginPropertyLookupCache();
        for (FbxProperty p = attribute->GetFirstProperty(); p.IsValid(); p = attribute->GetNextProperty(p)) {
            const FbxProperty onNode = node->FindPropertyOfType(p.GetName(), p.GetPropertyDataType(), true);
            if (onNode.IsValid())
                p.CopyValue(onNode);
        }
        nodeRoot.EndPropertyLookupCache();
    }
    // This stays last, since both the property block and the copy above can change the camera's
    // position.
    if (kept)
        kept->RestoreWhenMoved(*camera);
    return true;
}

// Finds or makes the node's attribute. A name without a reference that is already in the object
// map is shared, and a name with a reference is built from the referenced object; otherwise a new
// one is made. False comes back just when the object found under the name is no node attribute.
bool FbxFormat6ReaderImpl::ReadModelNodeAttribute(FbxNode* node, const std::string& subType,
                                                  bool& nodeAttributeEntries) {
    FbxIO& io = Io();
    nodeAttributeEntries = true;
    const std::string referenceName = io.FieldReadSByName("NodeAttributeRefTo", "");
    const std::string attributeName = io.FieldReadSByName("NodeAttributeName", "");
    FbxObject* referenceObject = nullptr;
    if (!attributeName.empty() && referenceName.empty()) {
        if (FbxObject* shared = FindObject(attributeName)) {
            // The shared attribute was filled by whoever made it, so this model's entries must not
            // overwrite it.
            nodeAttributeEntries = false;
            FbxNodeAttribute* attribute = FbxCast<FbxNodeAttribute>(shared);
            if (!attribute)
                return false;
            node->SetNodeAttribute(attribute);
            return true;
        }
    } else if (!attributeName.empty()) {
        // If the reference does not resolve this stays null, and the attribute is made fresh.
        referenceObject = ReferencedObjectOf(referenceName);
    }
    // The short name goes on the object, while the full name stays the key of the object map.
    const FbxString shortName = FbxObject::StripPrefix(attributeName);
    FbxNodeAttribute* attribute =
        FbxCast<FbxNodeAttribute>(ReadNodeAttribute(subType, shortName, attributeName, referenceObject));
    if (attribute)
        node->SetNodeAttribute(attribute);
    else
        nodeAttributeEntries = false;
    return true;
}

// Serves models, through ReadModelNodeAttribute, and free-standing "NodeAttribute" objects alike.
// It reads the legacy fields of the kind; the property block is left to the caller.
FbxObject* FbxFormat6ReaderImpl::ReadNodeAttribute(const std::string& typeName, const std::string& name,
                                                   const std::string& fullName, FbxObject* referenceObject) {
    const AttributeKind* kind = nullptr;
    for (const AttributeKind& k : kAttributeKinds)
        if (typeName == k.typeName)
            kind = &k;
    if (!kind)
        return nullptr;
    FbxObject* object = CreateOrReuse(*kind->classId, name.c_str(), referenceObject, kind->definitionName);
    FbxNodeAttribute* attribute = FbxCast<FbxNodeAttribute>(object);
    if (!attribute)
        return nullptr;
    FbxIO& io = Io();
    if (FbxMesh* mesh = FbxCast<FbxMesh>(attribute)) {
        ReadMesh(mesh);
    } else if (FbxCamera* camera = FbxCast<FbxCamera>(attribute)) {
        // Of the camera's legacy fields, the place, up vector and look-at point.
        const struct {
            const char* field;
            FbxProperty* property;
        } kLegacy[] = {{"Position", &camera->Position},
                       {"Up", &camera->UpVector},
                       {"LookAt", &camera->InterestPosition}};
        // An absent field leaves its property at the value the camera already has.
        for (const auto& legacy : kLegacy)
            if (io.FieldReadBegin(legacy.field)) {
                FbxDouble3 value;
                io.FieldRead3D(value.mData);
                legacy.property->Set(value);
                io.FieldReadEnd();
            }
    } else if (typeName == "CameraStereo") {
        io.FieldReadIByName("Version", 0);
    } else if (FbxSkeleton* skeleton = FbxCast<FbxSkeleton>(attribute)) {
        // A negative result means the sub-type names no skeleton type, and the skeleton keeps the
        // one it has.
        const int type = LegacySkeletonType(typeName);
        if (type >= 0)
            skeleton->SetSkeletonType(static_cast<FbxSkeleton::EType>(type));
        LegacyReadSizeFields(io, typeName, *skeleton);
    } else if (FbxMarker* marker = FbxCast<FbxMarker>(attribute)) {
        const int type = LegacyMarkerType(typeName);
        if (type >= 0)
            marker->SetType(static_cast<FbxMarker::EType>(type));
    } else if (FbxCast<FbxNull>(attribute)) {
        LegacyReadSizeFields(io, typeName, *attribute);
    }
    // The other kinds' own fields (markers beyond their type, lights,
    // switchers) do not reach the host and are not read.
    if (!fullName.empty())
        EnterInObjectMap(fullName, attribute);
    return attribute;
}

} // namespace fbx
