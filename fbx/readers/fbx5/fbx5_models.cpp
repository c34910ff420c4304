// Models of 5.x files: a node's visibility, shading, culling, look-at data,
// child names, node attribute, limits, pivots, user properties and the
// default values of its channels.
#include <cmath>
#include <limits>
#include <string>

#include "fbx/core/ascii_case.h"
#include "fbx/core/data_type.h"
#include "fbx/core/fbx_object.h"
#include "fbx/core/manager.h"
#include "fbx/core/property.h"
#include "fbx/core/property_page.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/layer.h"
#include "fbx/geometry/mesh.h"
#include "fbx/readers/fbx5/fbx5_reader_impl.h"
#include "fbx/readers/legacy_shared/legacy_scene_fields.h"
#include "fbx/readers/legacy_shared/legacy_take_reader.h"
#include "fbx/readers/reader_fields.h"
#include "fbx/scene/camera.h"
#include "fbx/scene/camera_switcher.h"
#include "fbx/scene/light.h"
#include "fbx/scene/limits_utilities.h"
#include "fbx/scene/marker.h"
#include "fbx/scene/node.h"
#include "fbx/scene/null.h"
#include "fbx/scene/scene.h"
#include "fbx/scene/skeleton.h"

namespace fbx {

namespace {

// A single default stands in for all three components, and the fourth component of the result is
// fixed at 0. With defaultValue 0.0 and no such field in the file, the call yields (0, 0, 0, 0).
FbxVector4 Read3D(FbxIO& io, const char* name, double defaultValue) {
    const double defaults[3] = {defaultValue, defaultValue, defaultValue};
    double values[3] = {defaultValue, defaultValue, defaultValue};
    io.FieldRead3DByName(name, values, defaults);
    return FbxVector4(values[0], values[1], values[2], 0.0);
}

// Counterpart of Read3D for vectors that the file spreads over three separate scalar fields. The
// default applies per component, so a block holding just "SYDefault" 2 with default 1.0 gives (1,
// 2, 1, 0).
FbxVector4 ReadVector(FbxIO& io, const char* x, const char* y, const char* z, double defaultValue) {
    return FbxVector4(io.FieldReadDByName(x, defaultValue), io.FieldReadDByName(y, defaultValue),
                      io.FieldReadDByName(z, defaultValue), 0.0);
}

// The kinds of attribute a model's "Type" names; the ones marked with user
// properties read the old layout's "UserProperty" fields after the kind.
enum class Kind { Mesh, Null, Marker, Skeleton, Camera, Light, Switcher, Other };

// An absent "Type" field and an empty one differ: without the field the model counts as a mesh,
// while a present but empty or unknown name ends up as Other and gets no attribute. The caller
// therefore passes hasType along with the text. Several names fold into one kind, and the exact
// name is used again later to pick the marker or skeleton type.
Kind KindOf(const std::string& type, bool hasType) {
    if (!hasType || type == "Mesh")
        return Kind::Mesh;
    if (type == "Null")
        return Kind::Null;
    if (type == "Marker" || type == "OpticalMarker" || type == "IKEffector" || type == "FKEffector")
        return Kind::Marker;
    if (type == "Root" || type == "Limb" || type == "LimbNode" || type == "Effector")
        return Kind::Skeleton;
    if (type == "Camera")
        return Kind::Camera;
    if (type == "Light")
        return Kind::Light;
    if (type == "CameraSwitcher")
        return Kind::Switcher;
    // "Nurb", "Patch" and "Optical" name kinds whose attributes do not reach
    // the host; the other names name none.
    return Kind::Other;
}

// Tells whether the type name is one the format knows, which is wider than what KindOf turns into
// an attribute. "Nurb", "Patch" and "Optical" are listed here though KindOf maps them to Other, so
// such a model can still have its user properties read.
bool ListedKind(const std::string& type, bool hasType) {
    if (!hasType)
        return true;
    static const char* const kListed[] = {"Mesh",       "Null",       "Marker",         "OpticalMarker",
                                          "IKEffector", "FKEffector", "Root",           "Limb",
                                          "LimbNode",   "Effector",   "Nurb",           "Patch",
                                          "Light",      "Camera",     "CameraSwitcher", "Optical"};
    for (const char* listed : kListed)
        if (type == listed)
            return true;
    return false;
}

} // namespace

// Fills a node whose model block the caller has already opened, and leaves closing it to the
// caller. The steps look up fields by name inside that block. The old layout keeps limits and
// pivots in blocks of their own, while the later one carries them as properties, hence the two
// branches.
void FbxFormat5ReaderImpl::ReadModel(FbxScene* scene, FbxNode* node) {
    FbxIO& io = Io();
    // A model without a "Version" field is taken as version 100, which is below 232, so it is
    // marked as old too. Version 232 itself is not.
    if (io.FieldReadIByName("Version", 100) < 232)
        node->SetOldModel(true);
    ReadVisibilityAndShading(node);
    ReadCulling(node);
    ReadLookAt(node);
    ReadChildren(node);
    ReadNodeAttribute(scene, node);
    if (OldLayout()) {
        ReadLimits(node);
        if (OptionOn(fbx5_options::kPivot, true))
            ReadPivots(node);
    } else {
        // The properties have to be read first, because the pivots and limits are then derived
        // from their values.
        ReadProperties(node);
        node->UpdatePivotsAndLimitsFromProperties();
    }
    ReadModelChannels(node);
}

// The node starts as visible and is hidden just when "Hidden" holds "True" in any letter case;
// another value, or no field, leaves it shown. The visibility and the Show property are set
// together each time so that the two agree.
void FbxFormat5ReaderImpl::ReadVisibilityAndShading(FbxNode* node) {
    FbxIO& io = Io();
    node->SetVisibility(true);
    node->Show.Set<FbxBool>(true);
    if (io.FieldReadBegin("Hidden")) {
        if (FbxEqualsNoCase(io.FieldReadS(), "True")) {
            node->SetVisibility(false);
            node->Show.Set<FbxBool>(false);
        }
        io.FieldReadEnd();
    }
    FbxReadModelShading(io, *node);
}

void FbxFormat5ReaderImpl::ReadCulling(FbxNode* node) { FbxReadModelCulling(Io(), *node); }

// Targets are named, not linked: the table entry pairs the target's stripped name with the node
// that refers to it, so a target may appear later in the file than this node. The look-at and
// up-vector targets go to separate tables, and the two rotation offsets fall back to zero.
void FbxFormat5ReaderImpl::ReadLookAt(FbxNode* node) {
    FbxIO& io = Io();
    if (io.FieldReadBegin("LookAtModel")) {
        EnterName(lookAtTable, FbxObject::StripPrefix(io.FieldReadS()), node);
        io.FieldReadEnd();
    }
    node->SetPostTargetRotation(Read3D(io, "PostTargetRotation", 0.0));
    node->SetUpTargetRotation(Read3D(io, "UpTargetRotation", 0.0));
    if (io.FieldReadBegin("UpVectorModel")) {
        EnterName(upVectorTable, FbxObject::StripPrefix(io.FieldReadS()), node);
        io.FieldReadEnd();
    }
}

// The number of values is taken once, before the first read, and each pass consumes one value. The
// names are stored on the node as text, so the children need not exist yet.
void FbxFormat5ReaderImpl::ReadChildren(FbxNode* node) {
    FbxIO& io = Io();
    if (!io.FieldReadBegin("Children"))
        return;
    // An empty value names no child; the names after it still count.
    for (int remain = io.FieldReadGetRemain(); remain > 0; --remain) {
        const std::string name = FbxObject::StripPrefix(io.FieldReadS());
        if (!name.empty())
            node->AddChildName(name.c_str());
    }
    io.FieldReadEnd();
}

// Creates the attribute that the type calls for, fills it from the same model block and hands it
// to the node. If creation fails or the kind is Other, attribute stays null and the node is left
// without one, but the steps after the switch still run.
void FbxFormat5ReaderImpl::ReadNodeAttribute(FbxScene* scene, FbxNode* node) {
    FbxIO& io = Io();
    FbxManager& manager = GetManager();
    const bool hasType = Fbx5HasField(io, "Type");
    const std::string type = hasType ? io.FieldReadSByName("Type", "") : std::string();
    FbxNodeAttribute* attribute = nullptr;
    switch (KindOf(type, hasType)) {
    case Kind::Mesh:
        if (FbxMesh* mesh = FbxMesh::Create(&manager, "")) {
            // A member of the scene before its block is read, so that the
            // materials and textures it holds join the scene too.
            scene->AddGeometry(mesh);
            ReadMesh(mesh);
            attribute = mesh;
        }
        break;
    case Kind::Null:
        // The assignment inside the condition is intended: the size fields are read just when the
        // object was created.
        if ((attribute = FbxNull::Create(&manager, "")))
            LegacyReadSizeFields(io, "Null", *attribute);
        break;
    case Kind::Marker:
        if (FbxMarker* marker = FbxMarker::Create(&manager, "")) {
            marker->SetType(static_cast<FbxMarker::EType>(LegacyMarkerType(type)));
            attribute = marker;
        }
        break;
    case Kind::Skeleton:
        if (FbxSkeleton* skeleton = FbxSkeleton::Create(&manager, "")) {
            skeleton->SetSkeletonType(static_cast<FbxSkeleton::EType>(LegacySkeletonType(type)));
            // The type text itself, such as "Limb", is passed on to the size reader, where the
            // Null case passes a fixed word. Skeleton kinds thus differ in what they hand over.
            LegacyReadSizeFields(io, type, *skeleton);
            attribute = skeleton;
        }
        break;
    case Kind::Camera:
        if (FbxCamera* camera = FbxCamera::Create(&manager, "")) {
            ReadCameraBackground(camera);
            attribute = camera;
        }
        break;
    case Kind::Light:
        if (FbxLight* light = FbxLight::Create(&manager, "")) {
            // An old-layout light names the clip it projects by its media name.
            if (OldLayout() && io.FieldReadBegin("FileName")) {
                light->FileName.Set<FbxString>(FbxObject::StripPrefix(io.FieldReadS()));
                io.FieldReadEnd();
            }
            attribute = light;
        }
        break;
    case Kind::Switcher:
        attribute = FbxCameraSwitcher::Create(&manager, "");
        break;
    case Kind::Other:
        break;
    }
    // A mesh already joined the scene through AddGeometry, so the generic connection is made for
    // the other attributes alone; otherwise the mesh would be connected a second time.
    if (attribute) {
        if (!FbxCast<FbxMesh>(attribute))
            scene->ConnectSrcObject(attribute);
        node->SetNodeAttribute(attribute);
    }
    // Attribute and user properties are decided separately. In the old layout "Nurb" yields no
    // attribute but has its user properties read, "CameraSwitcher" yields an attribute but has
    // none read, and an unknown name gets neither.
    if (OldLayout() && ListedKind(type, hasType) && type != "CameraSwitcher")
        ReadUserProperties(node);
    // This list is a member of the reader and outlives the call, so it is emptied here to keep one
    // model's entries from reaching the next. The shrink asks for its storage back as well.
    geometryTextures.clear();
    geometryTextures.shrink_to_fit();
}

void FbxFormat5ReaderImpl::ReadCameraBackground(FbxCamera* camera) {
    // Old-layout cameras name what they show behind their view: a texture,
    // linked once every object is read, and a clip of the media section.
    FbxIO& io = Io();
    if (!OldLayout())
        return;
    if (io.FieldReadBegin("BackgroundTexture")) {
        const std::string texture = FbxObject::StripPrefix(io.FieldReadS());
        // The entry is keyed by texture name with the camera as its value. An empty name has
        // nothing to link to and is left out, but the field is still closed below.
        if (!texture.empty())
            cameraTextureTable.emplace(texture, camera);
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("BackgroundMedia")) {
        camera->SetBackgroundMediaName(FbxObject::StripPrefix(io.FieldReadS()).c_str());
        io.FieldReadEnd();
    }
}

// Turns each "UserProperty" block into a property on the node. Every pass must close the field it
// opened, including a field that has no block, since the loop finds the next one by calling
// FieldReadBegin again.
void FbxFormat5ReaderImpl::ReadUserProperties(FbxNode* node) {
    FbxIO& io = Io();
    if (!OldLayout() || !Fbx5HasField(io, "UserProperty"))
        return;
    // Many properties in a row: the node's lookup index is built once.
    const FbxProperty& lookup = node->RootProperty();
    // Has to be paired with EndPropertyLookupCache. The early return comes before this call and
    // the continue stays inside the loop, so both ways through the loop lead to the closing call.
    lookup.BeginPropertyLookupCache();
    while (io.FieldReadBegin("UserProperty")) {
        if (!io.FieldReadBlockBegin()) {
            io.FieldReadEnd();
            continue;
        }
        std::string name = io.FieldReadSByName("Name", "UserProp");
        const std::string type = io.FieldReadSByName("Type", "");
        const std::string label = io.FieldReadSByName("Label", "");
        // The type becomes part of the property name unless it is "Vector" in any letter case.
        // "Speed" of type "Number" is created as "Speed (Number)", while "Aim" of type "Vector"
        // stays "Aim".
        if (!FbxEqualsNoCase(type, "Vector"))
            name += " (" + type + ")";
        const FbxDataType dataType = FbxDataTypeRegistry::FromName(type);
        // A type name the registry does not know gives an invalid property. The value and limits
        // are then skipped, but the block and field are closed as usual and the loop goes on.
        FbxProperty property = dataType.IsValid()
                                   ? FbxProperty::CreateInObject(node, dataType, name.c_str(), label.c_str())
                                   : FbxProperty();
        if (property.IsValid()) {
            property.ModifyFlag(FbxPropertyFlags::eUserDefined, true);
            property.ModifyFlag(FbxPropertyFlags::eAnimatable, true);
            property.ModifyFlag(FbxPropertyFlags::eImported, true);
            const std::string typeName = dataType.GetName();
            if (typeName == "Color" || typeName == "ColorAndAlpha") {
                if (io.FieldReadBegin("Value")) {
                    // Three components are read and the fourth is set to 1, for "ColorAndAlpha" as
                    // well. A value of 0.2, 0.4, 0.6 is stored as (0.2, 0.4, 0.6, 1).
                    FbxDouble4 color;
                    io.FieldRead3D(color.mData);
                    color[3] = 1.0;
                    property.SetValue(&color, eFbxDouble4, false);
                    io.FieldReadEnd();
                }
            } else {
                // The storage type of the created property picks how "Value" is read. Scalar cases
                // write false or 0 when the field is absent, whereas the vector case then leaves
                // the property's own value alone. Types without a case keep their property but
                // take no value from the file.
                switch (property.GetPropertyDataType().GetType()) {
                case eFbxBool: {
                    const bool value = io.FieldReadBoolByName("Value", false);
                    property.SetValue(&value, eFbxBool, false);
                    break;
                }
                case eFbxInt: {
                    const int value = io.FieldReadIByName("Value", 0);
                    property.SetValue(&value, eFbxInt, false);
                    break;
                }
                case eFbxFloat:
                case eFbxDouble: {
                    const double value = io.FieldReadDByName("Value", 0.0);
                    property.SetValue(&value, eFbxDouble, false);
                    break;
                }
                case eFbxDouble3:
                case eFbxDouble4:
                    if (io.FieldReadBegin("Value")) {
                        FbxDouble3 value;
                        io.FieldRead3D(value.mData);
                        property.SetValue(&value, eFbxDouble3, false);
                        io.FieldReadEnd();
                    }
                    break;
                default:
                    break;
                }
            }
            // An absent "Min" or "Max" becomes an infinity of the matching sign, which leaves that
            // side unbounded.
            property.SetMinLimit(io.FieldReadDByName("Min", -std::numeric_limits<double>::infinity()));
            property.SetMaxLimit(io.FieldReadDByName("Max", std::numeric_limits<double>::infinity()));
        }
        io.FieldReadBlockEnd();
        io.FieldReadEnd();
    }
    lookup.EndPropertyLookupCache();
}

// Without a "Limits" field the node is not touched. Once the block opens, each setting below is
// written, with its default where the field is absent: automatic on, limits disabled, translation
// and rotation 0, scaling 1.
void FbxFormat5ReaderImpl::ReadLimits(FbxNode* node) {
    FbxIO& io = Io();
    if (!io.FieldReadBegin("Limits"))
        return;
    if (io.FieldReadBlockBegin()) {
        FbxLimitsUtilities limits(node);
        using L = FbxLimitsUtilities;
        limits.SetAuto(L::eTranslation, io.FieldReadIByName("TAuto", 1) != 0);
        limits.SetAuto(L::eRotation, io.FieldReadIByName("RAuto", 1) != 0);
        limits.SetAuto(L::eScaling, io.FieldReadIByName("SAuto", 1) != 0);
        limits.SetEnable(L::eTranslation, io.FieldReadIByName("TEnable", 0) != 0);
        limits.SetEnable(L::eRotation, io.FieldReadIByName("REnable", 0) != 0);
        limits.SetEnable(L::eScaling, io.FieldReadIByName("SEnable", 0) != 0);
        limits.SetDefault(L::eTranslation, ReadVector(io, "TXDefault", "TYDefault", "TZDefault", 0.0));
        limits.SetDefault(L::eRotation, ReadVector(io, "RXDefault", "RYDefault", "RZDefault", 0.0));
        // The same vector serves as both the default and the maximum of scaling, so "SXDefault" 2
        // sets both to 2 on X.
        const FbxVector4 scaling = ReadVector(io, "SXDefault", "SYDefault", "SZDefault", 1.0);
        limits.SetDefault(L::eScaling, scaling);
        limits.SetMax(L::eScaling, scaling);
        limits.SetRotationType(io.FieldReadIByName("RType", 1));
        io.FieldReadIByName("RClampType", 0);
        limits.SetRotationAxis(ReadVector(io, "RXAxis", "RYAxis", "RZAxis", 0.0));
        limits.SetAxisLength(io.FieldReadDByName("AxisLen", 1.0));
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
}

// Reads two pivot sets with one loop: "Package" fills the source set and "File" the destination
// set. Either block may be absent, and its set then stays as it was.
void FbxFormat5ReaderImpl::ReadPivots(FbxNode* node) {
    FbxIO& io = Io();
    if (!io.FieldReadBegin("Pivots"))
        return;
    if (io.FieldReadBlockBegin()) {
        io.FieldReadIByName("Version", 0);
        const struct {
            const char* block;
            FbxNode::EPivotSet set;
        } kSets[] = {{"Package", FbxNode::eSourcePivot}, {"File", FbxNode::eDestinationPivot}};
        for (const auto& entry : kSets) {
            if (!io.FieldReadBegin(entry.block))
                continue;
            if (io.FieldReadBlockBegin()) {
                if (io.FieldReadBegin("PivotEnabled")) {
                    // The flag and the state run opposite ways: a nonzero "PivotEnabled" gives
                    // state 0, and 0 gives state 1. Without the field the state is not set.
                    node->SetPivotState(entry.set, io.FieldReadI() != 0 ? 0 : 1);
                    io.FieldReadEnd();
                }
                // Pairs each field with the setter that takes it, so a further vector needs just a
                // new row. The names do not always match: "TranslationOffset" goes to the rotation
                // offset. A vector whose field is absent is not written.
                const struct {
                    const char* field;
                    void (FbxNode::*set)(FbxNode::EPivotSet, const FbxVector4&);
                } kVectors[] = {{"TranslationOffset", &FbxNode::SetRotationOffset},
                                {"RotationPivot", &FbxNode::SetRotationPivot},
                                {"PreRotation", &FbxNode::SetPreRotation},
                                {"PostRotation", &FbxNode::SetPostRotation},
                                {"ScalingPivot", &FbxNode::SetScalingPivot}};
                for (const auto& vector : kVectors)
                    if (io.FieldReadBegin(vector.field)) {
                        double values[3] = {0.0, 0.0, 0.0};
                        io.FieldRead3D(values);
                        (node->*vector.set)(entry.set, FbxVector4(values[0], values[1], values[2], 0.0));
                        io.FieldReadEnd();
                    }
                io.FieldReadBlockEnd();
            }
            io.FieldReadEnd();
        }
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
}

// ReadModel calls this last and for both layouts, so the channels are read once the attribute and
// the limits, pivots or properties are in place.
void FbxFormat5ReaderImpl::ReadModelChannels(FbxNode* node) {
    // Only the default values: no curve node and no curve is made here.
    ReadLegacyObjectChannels(Io(), node, nullptr, true);
}

} // namespace fbx
