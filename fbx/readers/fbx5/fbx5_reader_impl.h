#pragma once
// The working state of the 5.x reader and the readers of its sections and
// objects. One record lives as long as its reader; every section reader
// works on the reader's field parser, positioned by the caller on the block
// that holds the section, and leaves the parser at that block's level.
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "fbx/core/take_info.h"
#include "fbx/readers/fbx5/fbx5_reader.h"

namespace fbx {

class FbxAnimLayer;
class FbxCamera;
class FbxCluster;
class FbxDocumentInfo;
class FbxFileTexture;
class FbxGeometry;
class FbxIO;
class FbxIOSettings;
class FbxManager;
class FbxMesh;
class FbxNode;
class FbxObject;
class FbxPose;
class FbxScene;
class FbxShape;
class FbxSkin;
class FbxStatus;
class FbxSurfaceMaterial;
class FbxTakeInfo;
class FbxVideo;
class Fbx5NodesByName;

namespace fbx5_options {
constexpr char kModel[] = "Import|AdvOptGrp|FileFormat|Fbx|Model";
constexpr char kMaterial[] = "Import|AdvOptGrp|FileFormat|Fbx|Material";
constexpr char kTexture[] = "Import|AdvOptGrp|FileFormat|Fbx|Texture";
constexpr char kLink[] = "Import|AdvOptGrp|FileFormat|Fbx|Link";
constexpr char kShape[] = "Import|AdvOptGrp|FileFormat|Fbx|Shape";
constexpr char kPivot[] = "Import|AdvOptGrp|FileFormat|Fbx|Pivot";
constexpr char kCharacter[] = "Import|AdvOptGrp|FileFormat|Fbx|Character";
constexpr char kGlobalSettings[] = "Import|AdvOptGrp|FileFormat|Fbx|Global_Settings";
constexpr char kExtractEmbedded[] = "Import|AdvOptGrp|FileFormat|Fbx|ExtractEmbeddedData";
constexpr char kMergeLayers[] = "Import|AdvOptGrp|FileFormat|Fbx|Merge_Layer_and_Timewarp";
constexpr char kAnimation[] = "Import|IncludeGrp|Animation";
constexpr char kMediaFolder[] = "Import|IncludeGrp|EmbedTexture|EmbededMediaFolder";
} // namespace fbx5_options

// The values of the named field of the current block, whole (separate
// values or one array value); empty when the field is missing. The copy
// outlives the field.
void Fbx5ReadDoubleField(FbxIO& io, const char* name, std::vector<double>& out);
void Fbx5ReadIntField(FbxIO& io, const char* name, std::vector<int>& out);
// Whether the block has a field of that name.
bool Fbx5HasField(const FbxIO& io, const char* name);

class FbxFormat5ReaderImpl : public FbxFormatReaderState {
public:
    explicit FbxFormat5ReaderImpl(FbxFormat5Reader& reader);
    ~FbxFormat5ReaderImpl();
    FbxFormat5ReaderImpl(const FbxFormat5ReaderImpl&) = delete;
    FbxFormat5ReaderImpl& operator=(const FbxFormat5ReaderImpl&) = delete;

    // A list of (name, object) pairs in ascending byte order of the names;
    // a name may occur more than once, the latest entry first.
    using NameTable = std::multimap<std::string, FbxNode*>;
    struct TakeContext;

    // --- Small shared steps (fbx5_reader.cpp) -------------------------------

    bool OldLayout() const;
    static void EnterName(NameTable& table, const std::string& name, FbxNode* node);
    static FbxNode* FindName(const NameTable& table, const std::string& name);
    void EnterInObjectMap(const std::string& name, FbxObject* object);
    FbxObject* FindObject(const std::string& name) const;
    void ClearTables();

    // --- The header (fbx5_reader.cpp) ----------------------------------------

    bool ReadSummary();
    void ReadHeaderInfo();
    FbxDocumentInfo* ReadHeaderSceneInfo();
    FbxDocumentInfo* ReadSceneInfo(const std::string& type);
    void ReplaceSceneInfo(FbxDocumentInfo* info);

    // --- The read sequence (fbx5_read.cpp) -----------------------------------

    // The sections of the open file into the scene, once the main section is
    // open; false for a damaged file, with what could be read kept.
    bool ReadSections(FbxScene* scene, FbxIO& io);
    void ReadDefinitions(std::vector<std::string>& definitions);
    void ResolveOldLayoutLinks(FbxScene* scene);
    void BuildHierarchyFromChildNames(FbxNode* root);
    void ResolveClusterLinks(FbxNode* root, const Fbx5NodesByName& nodes);
    void ResolveTargets(const Fbx5NodesByName& nodes, const NameTable& table, bool upVector);
    void ResolveCameraBackgroundTextures(FbxScene* scene);
    void RemoveViewerCameras(FbxScene* scene);
    void ForgetNodes(const std::vector<FbxNode*>& nodes);
    void ConnectNestedMaterials();
    void ReadGlobalSettingsSections(FbxScene* scene);
    void ReadAmbientSettings(FbxScene* scene);
    void ReadGlobalSettings(FbxScene* scene);
    void ReadTimeSettings(FbxScene* scene);
    void ReadRendererSetting(FbxScene* scene, bool intoGlobalSettings);
    void RunFixUps(FbxScene* scene);
    // "Model::Producer Perspective" and the other viewer cameras (and
    // "Model::Camera Switcher") without their prefix; other names unchanged.
    static std::string ConvertViewerCameraName(const std::string& name);

    // --- Objects and models (fbx5_objects.cpp, fbx5_models.cpp) -------------

    // False when the objects passed the file's allowance, which stops them.
    bool ReadObjectsSection(FbxScene* scene, const std::vector<std::string>& definitions);
    bool ReadModelsFlat(FbxScene* scene);
    void ReadObject(FbxScene* scene, const std::string& type, const std::string& subType,
                    const std::string& name, const std::string& fullName);
    FbxNode* CreateModel(FbxScene* scene, const std::string& name);
    void ReadModel(FbxScene* scene, FbxNode* node);
    void ReadVisibilityAndShading(FbxNode* node);
    void ReadCulling(FbxNode* node);
    void ReadLookAt(FbxNode* node);
    void ReadChildren(FbxNode* node);
    void ReadNodeAttribute(FbxScene* scene, FbxNode* node);
    void ReadCameraBackground(FbxCamera* camera);
    void ReadUserProperties(FbxNode* node);
    void ReadLimits(FbxNode* node);
    void ReadPivots(FbxNode* node);
    void ReadModelChannels(FbxNode* node);
    void ReadSceneGenericPersistence(FbxScene* scene);
    void ReadPoseSection(FbxScene* scene, bool characterPoses);
    // A character pose whose "PoseScene" block holds its scene, read with
    // the import options that carry only its skeleton; a pose whose scene
    // cannot be read goes again.
    bool ReadCharacterPose(FbxScene* scene, const std::string& name);
    bool ReadPoseScene(FbxScene* scene, const std::string& name);
    bool ReadPoseObject(FbxScene* scene, const std::string& name, bool bindPose);

    // --- Property blocks (fbx5_properties.cpp) -------------------------------

    void ReadProperties(FbxObject* object);

    // --- Connections (fbx5_connections.cpp) ----------------------------------

    void ReadConnections(FbxScene* scene);

    // --- Takes (fbx5_takes.cpp) -----------------------------------------------

    void ReadTakes(FbxScene* scene);
    bool ReadTake(TakeContext& take, FbxTakeInfo& takeInfo, std::string& reason);
    bool ReadTakeContent(FbxIO& parser, TakeContext& take, FbxTakeInfo& takeInfo);
    FbxNode* FindTakeModel(FbxScene* scene, const std::string& fullName) const;
    void ReadTakeObjects(FbxIO& parser, const TakeContext& take, const char* kind);
    bool ApplyTakeTimeOffset(const TakeContext& take, FbxTakeInfo& takeInfo);

    // --- Meshes, old layout (fbx5_meshes.cpp) --------------------------------

    void ReadMesh(FbxMesh* mesh);
    void ReadVertices(FbxMesh* mesh);
    void ReadPolygonVertexIndex(FbxMesh* mesh);
    void ReadNormals(FbxMesh* mesh);
    void ReadPolygonGroups(FbxMesh* mesh);
    void ReadVertexColors(FbxMesh* mesh);
    void ReadGeometryMaterials(FbxMesh* mesh);
    void ReadGeometryTextures(FbxMesh* mesh);
    void ReadGeometryLayers(FbxMesh* mesh);
    void ReadLayerTextureInfo(FbxMesh* mesh, int layerIndex);
    void ReadMaterialAssignation(FbxMesh* mesh);
    void ReadMaterialIndices(FbxMesh* mesh);
    void ReadTextureIndices(FbxMesh* mesh);
    void ReadUVMapping(FbxMesh* mesh);
    void ReadTextureUV(FbxMesh* mesh);
    void ReadTextureUVIndices(FbxMesh* mesh);
    void CompleteLayerTextures(FbxMesh* mesh);

    // --- Layer elements, later layout (fbx5_layer_elements.cpp) --------------

    void ReadLayers(FbxMesh* mesh);

    // --- Materials, textures, video and media (fbx5_materials.cpp) -----------

    void ReadMaterial(FbxSurfaceMaterial* material);
    void ReadTexture(FbxFileTexture* texture);
    bool ReadVideo(FbxVideo* video);
    template <class T> void RedirectObjectNames(const std::unordered_map<const T*, T*>& replacement);
    void RemoveDuplicateTextures(FbxScene* scene);
    void RemoveDuplicateMaterials(FbxScene* scene);
    void ReadMedia(FbxScene* scene);
    std::string ReadMediaVideoFileName();
    std::string ResolveMediaFileName(const std::string& fileName, const std::string& relativeName);
    std::string MediaFolderOption() const;

    // --- Deformers, shapes and poses (fbx5_deformers.cpp) --------------------

    void ReadDeformerSkin(FbxSkin* skin);
    void ReadCluster(FbxCluster* cluster);
    void ReadLinks(FbxGeometry* geometry);
    void ReadLinkCluster(FbxCluster* cluster);
    bool ReadShapes(FbxGeometry* geometry);
    void ReadShape(FbxShape* shape, FbxGeometry* geometry);
    void ReadPose(FbxPose* pose, bool bindPose);

    // --- State ----------------------------------------------------------------

    // Every node made for a model, and the targets models name.
    NameTable nodeTable;
    NameTable lookAtTable;
    NameTable upVectorTable;
    // Old-layout cameras under the names of their background textures.
    std::multimap<std::string, FbxCamera*> cameraTextureTable;
    // Objects under the names that connections, poses and takes use; the
    // first object of a name keeps it.
    std::map<std::string, FbxObject*> objectNameMap;
    FbxTakeInfoArray takeInfos;
    FbxDocumentInfo* sceneInfo = nullptr; // an object of the manager, destroyed with the reader
    FbxAnimLayer* currentLayer = nullptr; // the layer of the take being read; not owned
    // Whether the read merged duplicate materials or textures.
    bool mergedDuplicates = false;
    // The nested textures of the old-layout mesh being read, in file order.
    std::vector<FbxFileTexture*> geometryTextures;
};

} // namespace fbx
