// "Model" objects (nodes) and "NodeAttribute" objects: the class an
// attribute's sub-type makes, and the fields that older files keep outside
// the property blocks.
#include <string>

#include "fbx/core/data_type.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/import/io_settings.h"
#include "fbx/readers/fbx7/fbx7_reader_impl.h"
#include "fbx/readers/reader_fields.h"
#include "fbx/scene/camera.h"
#include "fbx/scene/camera_switcher.h"
#include "fbx/scene/light.h"
#include "fbx/scene/marker.h"
#include "fbx/scene/node.h"
#include "fbx/scene/node_attribute.h"
#include "fbx/scene/node_attribute_kinds.h"
#include "fbx/scene/null.h"
#include "fbx/scene/skeleton.h"

namespace fbx {

namespace {

// A class a node attribute may be made of: one an object read from a file
// may have, and a node attribute.
FbxClassId AttributeClass(const FbxClassId& classId) {
    // A rejected class turns into an empty, invalid id, so callers need just one IsValid test for
    // both conditions.
    return FbxReaderMayCreateClass(classId) && classId.Is(FbxNodeAttribute::ClassId) ? classId : FbxClassId();
}

// The class for a node attribute's sub-type no row names: the class
// registered for the pair ("NodeAttribute", sub-type), else the class named
// as the sub-type, else the class named "NodeAttribute", else a new runtime
// class "NodeAttribute_<sub-type>" under FbxNodeAttribute.
FbxClassId ResolveNodeAttributeClass(FbxManager& manager, const std::string& subType) {
    // Each candidate goes through AttributeClass, so a sub-type that happens to name a class of
    // another kind does not end the search but moves on to the next step.
    if (FbxClassId found = AttributeClass(manager.FindFbxFileClass("NodeAttribute", subType.c_str()));
        found.IsValid())
        return found;
    if (FbxClassId found = AttributeClass(manager.FindClass(subType.c_str())); found.IsValid())
        return found;
    if (FbxClassId found = AttributeClass(manager.FindClass("NodeAttribute")); found.IsValid())
        return found;
    // A sub-type "Foo" gives the class "NodeAttribute_Foo". It is registered for the pair
    // ("NodeAttribute", "Foo"), the same pair the first lookup asks for, so later attributes of
    // that sub-type can find it there.
    const std::string name = "NodeAttribute_" + subType;
    return AttributeClass(manager.RegisterRuntimeFbxClass(name.c_str(), FbxNodeAttribute::ClassId,
                                                          FbxNodeAttribute::ClassId.GetAllocator(),
                                                          "NodeAttribute", subType.c_str()));
}

// A missing field gives the zero vector. The fourth component is 0.0 in either case.
FbxVector4 Read3(FbxIO& io, const char* name) {
    double values[3] = {0.0, 0.0, 0.0};
    const double defaults[3] = {0.0, 0.0, 0.0};
    io.FieldRead3DByName(name, values, defaults);
    return FbxVector4(values[0], values[1], values[2], 0.0);
}

// Supplies the starting colour for ReadMarkerFields, so that a file without a colour leaves the
// marker as it was.
FbxDouble3 CurrentDouble3(const FbxObject& object, const char* name, const FbxDouble3& fallback) {
    const FbxProperty property = object.FindProperty(name);
    return property.IsValid() ? property.Get<FbxDouble3>() : fallback;
}

// A "Properties" block of a null or a skeleton: "Size", and with `color`
// the limb-node colour. False when there is no such block.
bool ReadSizeBlock(FbxFormat7ReaderImpl& reader, FbxObject& attribute, bool color) {
    FbxIO& io = reader.IO();
    if (!io.FieldReadBegin("Properties"))
        return false;
    // The return value tells whether the record exists, not whether its block could be entered.
    // The limb-node reader relies on this to decide whether to look for a bare Size field.
    if (reader.EnterBlock()) {
        FbxReadSizeAndColor(io, attribute, color);
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
    return true;
}

// Copies the camera fields kept outside the property block into properties. ReadNodeAttribute runs
// the generic read afterwards, so a value given there replaces the one set here.
void ReadCameraFields(FbxIO& io, FbxCamera& camera) {
    io.FieldReadIByName("Version", 0);
    // The three vectors are written only when their field is present; a missing one leaves the
    // camera's property alone. The flags, audio colour and zoom further down are always written,
    // with a default if need be.
    auto vector = [&](const char* field, const char* property) {
        if (io.FieldReadBegin(field)) {
            double v[3] = {0.0, 0.0, 0.0};
            io.FieldRead3D(v);
            FbxSetDouble3Property(camera, property, FbxDouble3(v[0], v[1], v[2]), FbxVectorDT);
            io.FieldReadEnd();
        }
    };
    vector("Position", "Position");
    vector("Up", "UpVector");
    vector("LookAt", "InterestPosition");
    FbxSetBoolProperty(camera, "ShowInfoOnMoving", io.FieldReadBoolByName("ShowInfoOnMoving", true));
    FbxSetBoolProperty(camera, "ShowAudio", io.FieldReadBoolByName("ShowAudio", false));
    double audio[3] = {0.0, 0.0, 0.0};
    // Without an AudioColor field the colour is pure green.
    const double audioDefault[3] = {0.0, 1.0, 0.0};
    io.FieldRead3DByName("AudioColor", audio, audioDefault);
    FbxSetDouble3Property(camera, "AudioColor", FbxDouble3(audio[0], audio[1], audio[2]), FbxColorDT);
    FbxSetDoubleProperty(camera, "OrthoZoom", io.FieldReadDByName("CameraOrthoZoom", 1.0));
}

// The "Default" of one "X", "Y" or "Z" channel of a colour channel block.
double ChannelDefault(FbxFormat7ReaderImpl& reader, const char* axis, double fallback) {
    FbxIO& io = reader.IO();
    double value = fallback;
    const int count = io.FieldGetCount("Channel");
    for (int i = 0; i < count; ++i) {
        if (!io.FieldReadBeginIndex("Channel", i))
            break;
        if (FbxObject::StripPrefix(io.FieldReadS()) == axis && reader.EnterBlock()) {
            value = io.FieldReadDByName("Default", fallback);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    return value;
}

// Handles two layouts: a Properties block with named fields, or, without one, an animation-like
// Channel record named "Color". In both cases the colour starts from the marker's present one and
// is written back once at the end.
void ReadMarkerFields(FbxFormat7ReaderImpl& reader, FbxMarker& marker) {
    FbxIO& io = reader.IO();
    FbxDouble3 color = CurrentDouble3(marker, FbxNodeAttribute::sColor, FbxNodeAttribute::sDefaultColor);
    if (io.FieldReadBegin("Properties")) {
        if (reader.EnterBlock()) {
            // The marker's present value serves as the default for a missing field, so a file that
            // omits Look, Size or ShowLabel does not reset it. Zero or false applies when the
            // marker lacks the property altogether.
            const FbxProperty look = marker.FindProperty("Look");
            FbxSetIntProperty(marker, "Look",
                              io.FieldReadIByName("Look", look.IsValid() ? look.Get<FbxInt>() : 0));
            const FbxProperty size = marker.FindProperty("Size");
            FbxSetDoubleProperty(marker, "Size",
                                 io.FieldReadDByName("Size", size.IsValid() ? size.Get<FbxDouble>() : 0.0));
            if (io.FieldReadBegin("Color")) {
                // Preloaded with the present colour, so the array holds defined values before the
                // read.
                double rgb[3] = {color[0], color[1], color[2]};
                io.FieldRead3D(rgb);
                color = FbxDouble3(rgb[0], rgb[1], rgb[2]);
                io.FieldReadEnd();
            }
            if (io.FieldReadBegin("IKPivot")) {
                double pivot[3] = {0.0, 0.0, 0.0};
                io.FieldRead3D(pivot);
                FbxSetDouble3Property(marker, "IKPivot", FbxDouble3(pivot[0], pivot[1], pivot[2]),
                                      FbxVectorDT);
                io.FieldReadEnd();
            }
            const FbxProperty label = marker.FindProperty("ShowLabel");
            const int shown =
                io.FieldReadIByName("ShowLabel", label.IsValid() && label.Get<FbxBool>() ? 1 : 0);
            FbxSetBoolProperty(marker, "ShowLabel", shown != 0);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    } else {
        const int count = io.FieldGetCount("Channel");
        for (int i = 0; i < count; ++i) {
            if (!io.FieldReadBeginIndex("Channel", i))
                break;
            // The prefix is stripped before the comparison. The flag is kept apart from EnterBlock
            // so that the search stops at the first Color channel even if that one has no block.
            const bool isColor = FbxObject::StripPrefix(io.FieldReadS()) == "Color";
            if (isColor && reader.EnterBlock()) {
                // Each axis falls back to its own present component: if the file gives just X = 1
                // and the marker is (0.5, 0.5, 0.5), the result is (1, 0.5, 0.5).
                color =
                    FbxDouble3(ChannelDefault(reader, "X", color[0]), ChannelDefault(reader, "Y", color[1]),
                               ChannelDefault(reader, "Z", color[2]));
                io.FieldReadBlockEnd();
            }
            io.FieldReadEnd();
            if (isColor)
                break;
        }
        // The search moved through the records by index, so the position is reset for the readers
        // that run after this one.
        io.FieldReadResetPosition();
    }
    FbxSetDouble3Property(marker, FbxNodeAttribute::sColor, color, FbxColorDT);

    // Depends on the marker type having been set already, which ReadNodeAttribute does when it
    // makes the object, before any field is read.
    if (marker.GetType() == FbxMarker::eEffectorIK) {
        // The reach properties use their own data types where the registry knows them and the
        // plain number type otherwise, so the properties can be made in both cases.
        const FbxDataType translation = FbxDataTypeRegistry::FromName("IK Reach Translation");
        const FbxDataType rotation = FbxDataTypeRegistry::FromName("IK Reach Rotation");
        const struct {
            const char* field;
            const char* property;
            FbxDataType type;
        } values[] = {
            {"IKReachTranslation", "IK Reach Translation", translation.IsValid() ? translation : FbxNumberDT},
            {"IKReachRotation", "IK Reach Rotation", rotation.IsValid() ? rotation : FbxNumberDT},
            {"IKPull", "IK Pull", FbxNumberDT},
            {"IKPullHips", "IK Pull Hips", FbxNumberDT}};
        // The field names have no spaces while the property names do, hence the table. Each
        // property is requested as animatable, and a missing field sets it to 0.0.
        for (const auto& v : values)
            FbxPropertyFor(marker, v.property, v.type, FbxPropertyFlags::eAnimatable)
                .Set<FbxDouble>(io.FieldReadDByName(v.field, 0.0));
    }
}

} // namespace

// Reads the node's older fields first, then its properties, and finally updates the pivots and
// limits, which are taken from those properties and so have to come last.
bool FbxFormat7ReaderImpl::ReadModel(FbxNode* node) {
    FbxIO& io = IO();
    // A model without a Version field counts as version 100 and is therefore marked as old too.
    if (io.FieldReadIByName("Version", 100) < 232)
        node->SetOldModel(true);
    io.FieldReadSByName("Hidden", "");
    FbxReadModelShading(io, *node);
    FbxReadModelCulling(io, *node);
    node->SetPostTargetRotation(Read3(io, "PostTargetRotation"));
    node->SetUpTargetRotation(Read3(io, "UpTargetRotation"));
    ReadGenericObject(node);
    node->UpdatePivotsAndLimitsFromProperties();
    return true;
}

// Makes the object for the sub-type, reads the fields outside the property block, then the generic
// properties. An object passed as referenced is handed to the creation call in every branch that
// uses it. Returns null for id 0 or when no object could be made.
FbxObject* FbxFormat7ReaderImpl::ReadNodeAttribute(const std::string& subType, const std::string& name,
                                                   int64_t id, FbxObject* referenced) {
    if (id == 0)
        return nullptr;
    const char* objectName = name.c_str();
    FbxObject* attribute = nullptr;
    // The type is set right after creation because ReadMarkerFields looks at it to decide whether
    // the IK fields apply.
    auto marker = [&](FbxMarker::EType type) {
        FbxMarker* made = CreateOrReuseObject<FbxMarker>(objectName, referenced, "");
        if (made)
            made->SetType(type);
        return made;
    };
    // Four sub-types share the skeleton class and differ in the type set here. As with the
    // markers, a failed creation passes null on to the common check below.
    auto skeleton = [&](FbxSkeleton::EType type) {
        FbxSkeleton* made = CreateOrReuseObject<FbxSkeleton>(objectName, referenced, "");
        if (made)
            made->SetSkeletonType(type);
        return made;
    };
    // Sub-types are matched exactly, including case. One that differs in spelling ends up in the
    // class lookup of the last branch.
    if (subType == "CachedEffect")
        attribute = CreateOrReuseObject<FbxCachedEffect>(objectName, referenced, "");
    else if (subType == "LodGroup")
        attribute = CreateOrReuseObject<FbxLODGroup>(objectName, referenced, "");
    else if (subType == "Null")
        attribute = CreateOrReuseObject<FbxNull>(objectName, referenced, "");
    else if (subType == "Light")
        attribute = CreateOrReuseObject<FbxLight>(objectName, referenced, "LightDefinition");
    else if (subType == "Camera")
        attribute = CreateOrReuseObject<FbxCamera>(objectName, referenced, "");
    else if (subType == "CameraStereo")
        attribute = CreateOrReuseObject<FbxCameraStereo>(objectName, referenced, "");
    else if (subType == "CameraSwitcher")
        attribute = CreateOrReuseObject<FbxCameraSwitcher>(objectName, referenced, "");
    else if (subType == "Optical")
        attribute = CreateOrReuseObject<FbxOpticalReference>(objectName, referenced, "");
    else if (subType == "Marker")
        attribute = marker(FbxMarker::eStandard);
    else if (subType == "OpticalMarker")
        attribute = marker(FbxMarker::eOptical);
    else if (subType == "IKEffector")
        attribute = marker(FbxMarker::eEffectorIK);
    else if (subType == "FKEffector")
        attribute = marker(FbxMarker::eEffectorFK);
    else if (subType == "Root")
        attribute = skeleton(FbxSkeleton::eRoot);
    else if (subType == "Effector")
        attribute = skeleton(FbxSkeleton::eEffector);
    else if (subType == "Limb")
        attribute = skeleton(FbxSkeleton::eLimb);
    else if (subType == "LimbNode")
        attribute = skeleton(FbxSkeleton::eLimbNode);
    else {
        // May register a new runtime class, so an unknown sub-type still normally yields an
        // attribute rather than losing the object.
        const FbxClassId classId = ResolveNodeAttributeClass(manager, subType);
        if (!classId.IsValid())
            return nullptr;
        if (referenced) {
            attribute = CreateOrReuseGenericObject(objectName, referenced, classId);
        } else {
            // A new object made directly through the manager gets its property template here,
            // before the fields and properties of the file are read over it.
            attribute = manager.CreateNewObjectFromClassId(classId, objectName);
            ApplyPropertyTemplate(attribute);
        }
    }
    if (!attribute)
        return nullptr;
    // The older fields go first, so the property block read next has the last word where both set
    // the same property.
    ReadNodeAttributeFields(subType, attribute);
    ReadGenericObject(attribute);
    // Has to follow the generic read, because the precomputed file's names are taken from the
    // camera's properties.
    if (subType == "CameraStereo")
        ReadPrecomputedFile(attribute);
    return attribute;
}

// Selects the older fields by sub-type, not by the object's class. Sub-types without a branch,
// such as Light or Effector, have nothing read here. The casts guard against an object of a
// different class than the sub-type suggests.
void FbxFormat7ReaderImpl::ReadNodeAttributeFields(const std::string& subType, FbxObject* attribute) {
    FbxIO& io = IO();
    if (subType == "Null" || subType == "Root") {
        ReadSizeBlock(*this, *attribute, false);
    } else if (subType == "Camera") {
        if (FbxCamera* camera = FbxCast<FbxCamera>(attribute))
            ReadCameraFields(io, *camera);
    } else if (subType == "CameraStereo") {
        io.FieldReadIByName("Version", 0);
    } else if (subType == "CameraSwitcher") {
        if (FbxCameraSwitcher* switcher = FbxCast<FbxCameraSwitcher>(attribute))
            ReadCameraSwitcher(switcher);
    } else if (subType == "Marker" || subType == "OpticalMarker" || subType == "IKEffector" ||
               subType == "FKEffector") {
        if (FbxMarker* marker = FbxCast<FbxMarker>(attribute))
            ReadMarkerFields(*this, *marker);
    } else if (subType == "Limb") {
        // LimbLength stands beside the Properties block rather than in it, so it is read before
        // that block is opened.
        if (io.FieldReadBegin("LimbLength")) {
            FbxSetDoubleProperty(*attribute, "LimbLength", io.FieldReadD());
            io.FieldReadEnd();
        }
        ReadSizeBlock(*this, *attribute, true);
    } else if (subType == "LimbNode") {
        // The bare Size field is a fallback for when there is no Properties block, and it is in a
        // unit a hundred times larger: 0.5 in the file becomes a Size of 50.
        if (!ReadSizeBlock(*this, *attribute, true) && io.FieldReadBegin("Size")) {
            FbxSetDoubleProperty(*attribute, "Size", io.FieldReadD() * 100.0);
            io.FieldReadEnd();
        }
    }
}

// Writes the file embedded in a stereo camera into the media folder. Nothing happens when the
// import does not extract embedded data, or when the camera lacks either of the two name
// properties.
void FbxFormat7ReaderImpl::ReadPrecomputedFile(FbxObject* camera) {
    FbxIO& io = IO();
    if (!ExtractsEmbeddedData())
        return;
    const FbxProperty fileName = camera->FindProperty("PrecompFileName");
    const FbxProperty relativeName = camera->FindProperty("RelativePrecompFileName");
    if (!fileName.IsValid() || !relativeName.IsValid())
        return;
    std::string absolute = fileName.Get<FbxString>();
    std::string relative = relativeName.Get<FbxString>();
    // The record is opened as the last test, so it is not left open when a name is empty. Both
    // names must be filled before anything is extracted.
    if (absolute.empty() || relative.empty() || !io.FieldReadBegin("PrecompFileContent"))
        return;
    // The copies of the names take the written file's, if one was written;
    // the camera keeps its own.
    (void)io.FieldExtractEmbeddedFile(absolute, relative, MediaFolder(true).c_str());
    io.FieldReadEnd();
}

} // namespace fbx
