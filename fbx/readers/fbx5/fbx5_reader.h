#pragma once
// The reader of FBX files whose major version is below 6: the 5.x generation
// and the older files that share its field syntax. Every FBX file passes
// through one as the first probe of the reader choice. A 5.x file is read in
// one of two layouts, the old one with its models at the top level of the
// main section, linked by name, the later one with "Definitions", "Objects"
// and "Connections" sections; the field parser's old-format flag tells which.
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "fbx/import/reader.h"
#include "fbx/readers/format_reader.h"

namespace fbx {

class FbxAnimLayer;
class FbxCamera;
class FbxCluster;
class FbxFileTexture;
class FbxGeometry;
class FbxIO;
class FbxIOBase;
class FbxLayer;
class FbxMesh;
class FbxNode;
class FbxNodeAttribute;
class FbxPose;
class FbxScene;
class FbxShape;
class FbxSkin;
class FbxSurfaceMaterial;
class FbxTakeInfo;
class FbxVideo;
class Fbx5NodesByName;

class FbxFormat5Reader : public FbxFormatReader {
public:
    // Takes the importer's settings; the importer may be null.
    FbxFormat5Reader(FbxManager& manager, FbxIOBase* importer, int readerId, FbxStatus& status);
    ~FbxFormat5Reader() override;

    // Closes the file; the parser stays when its close fails.
    bool FileClose() override;
    // Reads the open file into a scene; no import events and no plug-in
    // read begin or end.
    bool ReadDocument(FbxDocument* document) override;
    bool GetFrameRate(int& timeMode) override;
    FbxDocumentInfo* GetSceneInfo() override { return sceneInfo_; }
    const FbxTakeInfoArray* GetTakeInfo() override { return &takeInfos_; }

    // The header options, take infos and scene info: from the last
    // "Summary" of the extension sections, or (with parseFileAsNeeded) from
    // the main section's top level or the block a section already open is at.
    bool ReadHeaderOptions(FbxIO* parser, bool parseFileAsNeeded) override;
    // Read takes only a scene. It is true when the file could be read; a
    // take that could not be read is skipped and its failure left in the
    // status, with the rest of the scene kept.

    // The layout rule: the old layout for versions below 5.0.0, for 5.x with
    // a minor number below 8, and for exactly 5.8.0 without "Definitions" at
    // the top level of the main section; the later layout otherwise.
    static bool UsesOldLayout(int major, int minor, int revision, bool hasDefinitions);
    // Sets the parser's old-format flag by the rule. With the main section
    // open, "Definitions" is looked for at its current level; otherwise the
    // main section is opened for that (only 5.8.0 needs it) and closed
    // again, and the flag keeps its value when it cannot be opened.
    void ApplyOldLayoutRule(bool mainSectionOpen);

    // The mode names of 5.x layer elements: mapping none (0), reference
    // direct (0) and blend mode 0 for names outside the tables.
    static int MappingModeFromName(const std::string& name);
    static int ReferenceModeFromName(const std::string& name);
    static int BlendModeFromName(const std::string& name);
    // "Model::Producer Perspective" and the other viewer cameras (and
    // "Model::Camera Switcher") without their prefix; other names unchanged.
    static std::string ConvertViewerCameraName(const std::string& name);

    // The objects of the last read under the names connections and takes use.
    const std::map<std::string, FbxObject*>& GetObjectMap() const { return objectNameMap_; }

private:
    // A list of (name, object) pairs in ascending byte order of the names;
    // a name may occur more than once, the latest entry first.
    using NameTable = std::multimap<std::string, FbxNode*>;
    struct TakeContext;

    bool OpenIn(FbxIO& io, const OpenSource& source) override;
    bool AcceptsDocument(FbxDocument* document) override;
    bool EmitsImportEvents() const override { return false; }
    void BeginRead(FbxDocument* document) override;
    void MainSectionOpened() override { ApplyOldLayoutRule(true); }
    void PrepareDocument(FbxDocument* document) override;
    bool ReadSections(FbxDocument* document, FbxIO& io, bool borrowed) override;

    bool OldLayout() const;
    bool OptionOn(const char* path, bool defaultValue) const;
    static void EnterName(NameTable& table, const std::string& name, FbxNode* node);
    static FbxNode* FindName(const NameTable& table, const std::string& name);
    void EnterInObjectMap(const std::string& name, FbxObject* object);
    FbxObject* FindObject(const std::string& name) const;
    void ClearTables();

    // Opening and the header (fbx5_reader.cpp).
    bool ReadSummary();
    void ReadHeaderInfo();
    FbxDocumentInfo* ReadHeaderSceneInfo();
    FbxDocumentInfo* ReadSceneInfo(const std::string& type);
    void ReplaceSceneInfo(FbxDocumentInfo* info);

    // The read sequence (fbx5_read.cpp).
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

    // Objects and models (fbx5_objects.cpp, fbx5_models.cpp).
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

    // Property blocks (fbx5_properties.cpp).
    void ReadProperties(FbxObject* object);

    // Connections (fbx5_connections.cpp).
    void ReadConnections(FbxScene* scene);

    // Takes (fbx5_takes.cpp).
    void ReadTakes(FbxScene* scene);
    bool ReadTake(TakeContext& take, FbxTakeInfo& takeInfo, std::string& reason);
    bool ReadTakeContent(FbxIO& parser, TakeContext& take, FbxTakeInfo& takeInfo);
    FbxNode* FindTakeModel(FbxScene* scene, const std::string& fullName) const;
    void ReadTakeObjects(FbxIO& parser, const TakeContext& take, const char* kind);
    bool ApplyTakeTimeOffset(const TakeContext& take, FbxTakeInfo& takeInfo);

    // Meshes, old layout (fbx5_meshes.cpp).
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

    // Layer elements, later layout (fbx5_layer_elements.cpp).
    void ReadLayers(FbxMesh* mesh);

    // Materials, textures, video and media (fbx5_materials.cpp).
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

    // Deformers, shapes and poses (fbx5_deformers.cpp).
    void ReadDeformerSkin(FbxSkin* skin);
    void ReadCluster(FbxCluster* cluster);
    void ReadLinks(FbxGeometry* geometry);
    void ReadLinkCluster(FbxCluster* cluster);
    bool ReadShapes(FbxGeometry* geometry);
    void ReadShape(FbxShape* shape, FbxGeometry* geometry);
    void ReadPose(FbxPose* pose, bool bindPose);

    // Every node made for a model, and the targets models name.
    NameTable nodeTable_;
    NameTable lookAtTable_;
    NameTable upVectorTable_;
    // Old-layout cameras under the names of their background textures.
    std::multimap<std::string, FbxCamera*> cameraTextureTable_;
    // Objects under the names that connections, poses and takes use; the
    // first object of a name keeps it.
    std::map<std::string, FbxObject*> objectNameMap_;
    FbxTakeInfoArray takeInfos_;
    FbxDocumentInfo* sceneInfo_ = nullptr; // an object of the manager, destroyed with the reader
    FbxAnimLayer* currentLayer_ = nullptr; // the layer of the take being read; not owned
    // Whether the read merged duplicate materials or textures.
    bool mergedDuplicates_ = false;
    // The nested textures of the old-layout mesh being read, in file order.
    std::vector<FbxFileTexture*> geometryTextures_;
};

} // namespace fbx
