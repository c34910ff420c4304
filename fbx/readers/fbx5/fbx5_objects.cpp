// The objects of 5.x files: the "Objects" section of the later layout, read
// type by type in the order of "Definitions", the top-level "Model" fields
// of the old layout, and the poses and scene information of the
// "SceneGenericPersistence" block.
#include <iterator>
#include <string>
#include <vector>

#include "fbx/core/fbx_object.h"
#include "fbx/core/input_limits.h"
#include "fbx/core/manager.h"
#include "fbx/core/property.h"
#include "fbx/core/status.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/cluster.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/skin.h"
#include "fbx/geometry/surface_materials.h"
#include "fbx/geometry/video.h"
#include "fbx/import/importer.h"
#include "fbx/import/io_settings.h"
#include "fbx/readers/fbx5/fbx5_reader_impl.h"
#include "fbx/readers/legacy_shared/legacy_sections.h"
#include "fbx/scene/carried_objects.h"
#include "fbx/scene/character_pose.h"
#include "fbx/scene/constraint.h"
#include "fbx/scene/document_info.h"
#include "fbx/scene/node.h"
#include "fbx/scene/pose.h"
#include "fbx/scene/scene.h"

namespace fbx {

// The shared section reader walks the objects and calls back for each with its type. The callback
// then takes the full name and the subtype by position, so these two reads must keep their order.
// An object without a block is dropped after its names are read.
bool FbxFormat5ReaderImpl::ReadObjectsSection(FbxScene* scene, const std::vector<std::string>& definitions) {
    FbxIO& io = Io();
    return LegacyReadObjectsSection(io, GetManager(), definitions, [&](const std::string& type) {
        const std::string fullName = io.FieldReadS();
        const std::string name = FbxObject::StripPrefix(fullName);
        const std::string subType = io.FieldReadS();
        if (io.FieldReadBlockBegin()) {
            ReadObject(scene, type, subType, name, fullName);
            io.FieldReadBlockEnd();
        }
    });
}

// Old-layout models sit at the top level and carry their type inside the block, so no dispatch by
// type is needed. The loop stops at the count taken at the start or at the first field that does
// not open, whichever comes first.
bool FbxFormat5ReaderImpl::ReadModelsFlat(FbxScene* scene) {
    FbxIO& io = Io();
    const int count = io.FieldGetCount("Model");
    for (int i = 0; i < count && io.FieldReadBegin("Model"); ++i) {
        // The allowance is checked before a node is created. When it runs out the open field is
        // closed and the read reports failure; models read up to then stay in the scene.
        if (!io.SpendObjectAllowance(GetManager().GetLiveObjectCount(), "Model")) {
            io.FieldReadEnd();
            return false;
        }
        const std::string name = FbxObject::StripPrefix(io.FieldReadS());
        FbxNode* node = CreateModel(scene, name);
        if (node && io.FieldReadBlockBegin()) {
            ReadModel(scene, node);
            io.FieldReadBlockEnd();
            // The key here is the stripped name, whereas ReadObject enters its objects under the
            // full name. A node whose block does not open stays in the scene and the name table
            // but is not entered in this map.
            EnterInObjectMap(name, node);
        }
        io.FieldReadEnd();
    }
    return true;
}

// Used by both layouts, so a node is in the scene and in nodeTable before ReadModel runs on it.
// The caller must handle null, in which case neither has been touched.
FbxNode* FbxFormat5ReaderImpl::CreateModel(FbxScene* scene, const std::string& name) {
    FbxNode* node = FbxNode::Create(&GetManager(), name.c_str());
    if (!node)
        return nullptr;
    // A member of the scene from the start, whatever parent it gets.
    scene->AddNode(node);
    EnterName(nodeTable, name, node);
    return node;
}

namespace {

// Creates an object of the class, a member of the scene.
template <class T> T* CreateMember(FbxManager& manager, FbxScene* scene, const std::string& name) {
    // A failed creation is passed on as null without touching the scene, so callers test the
    // result before reading into it.
    T* object = T::Create(&manager, name.c_str());
    if (object)
        scene->ConnectSrcObject(object);
    return object;
}

} // namespace

// Dispatches on the type and, where one type covers several classes, on the subtype too. The
// caller has opened the block and closes it, so a pair that matches no branch is skipped without
// further work. Objects carry the stripped name but are mapped under the full one, which keeps
// apart, for example, "Model::Box" and "Material::Box". Scene information and poses are not
// entered in the map.
void FbxFormat5ReaderImpl::ReadObject(FbxScene* scene, const std::string& type, const std::string& subType,
                                      const std::string& name, const std::string& fullName) {
    FbxManager& manager = GetManager();
    FbxIO& io = Io();
    if (type == "SceneInfo") {
        scene->SetDocumentInfo(ReadSceneInfo(subType));
    } else if (type == "Model") {
        if (FbxNode* node = CreateModel(scene, name)) {
            ReadModel(scene, node);
            EnterInObjectMap(fullName, node);
        }
    } else if (type == "Material") {
        if (FbxSurfacePhong* material = FbxSurfacePhong::Create(&manager, name.c_str())) {
            // Materials, textures and videos are read and mapped before they join the scene, while
            // models, skins and clusters join it as they are created.
            ReadMaterial(material);
            EnterInObjectMap(fullName, material);
            scene->AddMaterial(material);
        }
    } else if (type == "Texture") {
        if (FbxFileTexture* texture = FbxFileTexture::Create(&manager, name.c_str())) {
            ReadTexture(texture);
            EnterInObjectMap(fullName, texture);
            scene->AddTexture(texture);
        }
    } else if (type == "Video") {
        if (FbxVideo* video = FbxVideo::Create(&manager, name.c_str())) {
            ReadVideo(video);
            EnterInObjectMap(fullName, video);
            scene->AddVideo(video);
        }
    } else if (type == "Deformer" && subType == "Skin") {
        if (FbxSkin* skin = CreateMember<FbxSkin>(manager, scene, name)) {
            ReadDeformerSkin(skin);
            EnterInObjectMap(fullName, skin);
        }
    } else if (type == "Deformer" && subType == "Cluster") {
        if (FbxCluster* cluster = CreateMember<FbxCluster>(manager, scene, name)) {
            ReadCluster(cluster);
            EnterInObjectMap(fullName, cluster);
        }
    } else if (type == "Pose" && (subType == "BindPose" || subType == "RestPose")) {
        // One flag separates the two kinds: "BindPose" passes true and "RestPose" false.
        ReadPoseObject(scene, name, subType == "BindPose");
    } else if (type == "Pose" && subType == "CharacterPose") {
        ReadCharacterPose(scene, name);
    } else if (type == "GenericNode") {
        if (FbxGenericNode* node = CreateMember<FbxGenericNode>(manager, scene, name)) {
            io.FieldReadIByName("Version", 0);
            EnterInObjectMap(fullName, node);
        }
    } else if (type == "ControlSetPlug" && subType == "ControlSetPlug") {
        if (FbxControlSetPlug* plug = CreateMember<FbxControlSetPlug>(manager, scene, name)) {
            ReadProperties(plug);
            EnterInObjectMap(fullName, plug);
        }
    }
    // Constraints and characters do not reach the host; their objects are
    // passed over.
}

// The kind is set before the contents are read, and the pose joins the scene afterwards. False
// means that no pose could be created.
bool FbxFormat5ReaderImpl::ReadPoseObject(FbxScene* scene, const std::string& name, bool bindPose) {
    FbxPose* pose = FbxPose::Create(&GetManager(), name.c_str());
    if (!pose)
        return false;
    pose->SetIsBindPose(bindPose);
    ReadPose(pose, bindPose);
    scene->AddPose(pose);
    return true;
}

void FbxFormat5ReaderImpl::ReadSceneGenericPersistence(FbxScene* scene) {
    FbxIO& io = Io();
    if (!io.FieldReadBegin("SceneGenericPersistence"))
        return;
    if (io.FieldReadBlockBegin()) {
        // The character option, on by default, controls character poses alone; bind and rest poses
        // are read either way. The scene information comes from the same open block, so it must be
        // read before the block is closed.
        ReadPoseSection(scene, OptionOn(fbx5_options::kCharacter, true));
        scene->SetDocumentInfo(ReadHeaderSceneInfo());
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
}

void FbxFormat5ReaderImpl::ReadPoseSection(FbxScene* scene, bool characterPoses) {
    FbxIO& io = Io();
    while (io.FieldReadBegin("Pose")) {
        const std::string name = FbxObject::StripPrefix(io.FieldReadS());
        if (io.FieldReadBlockBegin()) {
            // Here the kind is a "Type" field inside the block, not a value after the name as in
            // the objects section. A pose of another kind, or a character pose while those are
            // turned off, is passed over but still closed, which lets the loop reach the next one.
            const std::string type = io.FieldReadSByName("Type", "");
            if (type == "BindPose" || type == "RestPose")
                ReadPoseObject(scene, name, type == "BindPose");
            else if (type == "CharacterPose" && characterPoses)
                ReadCharacterPose(scene, name);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
}

namespace {

// Depth of pose scenes being read on this thread. It lives outside the reader because each pose
// scene goes through an importer of its own, and a per-thread count keeps parallel reads from
// adding to each other's depth.
thread_local int poseSceneNesting = 0;

// Ties one level of depth to a scope, so the count drops again however the scope is left. Copying
// is barred because a copy would subtract a level it had not added.
class PoseSceneNesting {
public:
    PoseSceneNesting() { ++poseSceneNesting; }
    ~PoseSceneNesting() { --poseSceneNesting; }
    PoseSceneNesting(const PoseSceneNesting&) = delete;
    PoseSceneNesting& operator=(const PoseSceneNesting&) = delete;
};

// The import options the read of a pose scene turns off, kept and put back.
const char* const kPoseSceneOptionsOff[] = {
    "Import|AdvOptGrp|FileFormat|Fbx|Model",     "Import|AdvOptGrp|FileFormat|Fbx|Material",
    "Import|AdvOptGrp|FileFormat|Fbx|Texture",   "Import|AdvOptGrp|FileFormat|Fbx|Shape",
    "Import|AdvOptGrp|FileFormat|Fbx|Gobo",      "Import|AdvOptGrp|FileFormat|Fbx|Pivot",
    "Import|AdvOptGrp|FileFormat|Fbx|Animation", "Import|AdvOptGrp|FileFormat|Fbx|Global_Settings"};

// Turns the listed options off for its lifetime and then restores them, which matters because the
// settings may be those of the surrounding read. Scopes may nest: an inner one saves false and
// puts false back, and the outer one restores the first values. The settings object is held by
// reference and must outlive this one.
class PoseSceneOptions {
public:
    explicit PoseSceneOptions(FbxIOSettings& settings) : settings_(settings) {
        for (size_t i = 0; i < std::size(kPoseSceneOptionsOff); ++i) {
            // An option that the settings do not hold is read as true, and so is put back as true.
            saved_[i] = settings.GetBoolProp(kPoseSceneOptionsOff[i], true);
            settings.SetBoolProp(kPoseSceneOptionsOff[i], false);
        }
    }
    ~PoseSceneOptions() {
        for (size_t i = 0; i < std::size(kPoseSceneOptionsOff); ++i)
            settings_.SetBoolProp(kPoseSceneOptionsOff[i], saved_[i]);
    }
    PoseSceneOptions(const PoseSceneOptions&) = delete;
    PoseSceneOptions& operator=(const PoseSceneOptions&) = delete;

private:
    FbxIOSettings& settings_;
    // Sized from the option table and matched to it by index, so a new table entry gets its slot
    // without further change.
    bool saved_[std::size(kPoseSceneOptionsOff)] = {};
};

} // namespace

// Returns true just when the embedded scene was read. ReadPoseScene relies on the parser standing
// inside the "PoseScene" block, so the block is opened before that call and closed after it,
// whatever the outcome.
bool FbxFormat5ReaderImpl::ReadCharacterPose(FbxScene* scene, const std::string& name) {
    FbxIO& io = Io();
    if (!io.FieldReadBegin("PoseScene"))
        return false;
    bool read = false;
    if (io.FieldReadBlockBegin()) {
        read = ReadPoseScene(scene, name);
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
    return read;
}

bool FbxFormat5ReaderImpl::ReadPoseScene(FbxScene* scene, const std::string& name) {
    FbxIO& io = Io();
    // The depth is tested before the allowance is taken and before anything is created, so a pose
    // nested too deeply costs nothing. It is skipped without setting a status, unlike the
    // allowance failure below.
    if (poseSceneNesting >= kFbxMaxPoseSceneNesting)
        return false;
    if (!io.TakeDecodeAllowance(kFbxPoseSceneBytes)) {
        GetStatus().SetCodeMessage(FbxStatus::eFailure, "Too many character poses for \"%s\"", name.c_str());
        return false;
    }
    FbxManager& manager = GetManager();
    const int index = scene->CreateCharacterPose(name.c_str());
    // Each step needs the one before it, so a null anywhere along this chain leaves importer null.
    // The import is then skipped and read stays false.
    FbxCharacterPose* pose = scene->GetCharacterPose(index);
    FbxScene* poseScene = pose ? pose->GetPoseScene() : nullptr;
    FbxImporter* importer = poseScene ? FbxImporter::Create(&manager, "") : nullptr;
    // The pose scene is read by an importer of its own through the parser
    // at its block, with the options of this read (a tree of its own when
    // this read has none).
    FbxIOSettings* settings = GetIOSettings();
    // Separate from settings so that the cleanup destroys a tree created here and leaves the
    // reader's own settings alone.
    FbxIOSettings* ownSettings = importer && !settings ? FbxIOSettings::Create(&manager, "IOSRoot") : nullptr;
    if (ownSettings)
        settings = ownSettings;
    bool read = false;
    if (importer && settings) {
        importer->SetIOSettings(settings);
        // Both guards end with this block, before the settings can be destroyed below; the options
        // are restored through a reference to them.
        const PoseSceneOptions off(*settings);
        const PoseSceneNesting nested;
        read = importer->ImportEmbeddedDocument(poseScene, &io);
    }
    // The importer holds the settings it was given, so it goes first and the temporary settings
    // after it.
    if (importer)
        importer->Destroy();
    if (ownSettings)
        ownSettings->Destroy();
    // A failed import removes the character pose created above, so the scene keeps no partly read
    // one.
    if (!read && pose)
        scene->DestroyCharacterPose(index);
    return read;
}

} // namespace fbx
