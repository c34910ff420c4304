#pragma once
// The working state of the 6.x reader and the readers of its sections and
// objects. One record lives as long as its reader; every section reader
// works on the reader's field parser, positioned by the caller on the block
// that holds the section, and leaves the parser at that block's level.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fbx/core/system_unit.h"
#include "fbx/core/take_info.h"
#include "fbx/import/progress.h"
#include "fbx/import/reader_class_resolution.h"
#include "fbx/readers/fbx6/fbx6_reader.h"
#include "fbx/readers/fbx6/fbx6_references.h"
#include "fbx/scene/axis_system.h"

namespace fbx {

class FbxAnimCurveNode;
class FbxAnimStack;
class FbxAnimStackNames;
class FbxClassId;
class FbxCluster;
class FbxDocument;
class FbxDocumentInfo;
class FbxFileTexture;
class FbxGeometry;
class FbxIO;
class FbxIOArrayBatch;
class FbxIOSettings;
class FbxLayerElementBinormal;
class FbxLayerElementCrease;
class FbxLayerElementHole;
class FbxLayerElementMaterial;
class FbxLayerElementNormal;
class FbxLayerElementPolygonGroup;
class FbxLayerElementSmoothing;
class FbxLayerElementTangent;
class FbxLayerElementTexture;
class FbxLayerElementUserData;
class FbxLayerElementUV;
class FbxLayerElementVertexColor;
class FbxLayerElementVisibility;
class FbxLayeredTexture;
class FbxManager;
class FbxMesh;
class FbxNode;
class FbxObject;
class FbxPose;
class FbxProperty;
class FbxScene;
class FbxShape;
class FbxSkin;
class FbxStatus;
class FbxSurfaceMaterial;
class FbxTakeInfo;
class FbxVideo;
class KFCurveNode;

// Whether the document is a scene (the steps of a read that only scenes have).
bool Fbx6IsScene(const FbxObject* document);

// The scene classes the reader makes and asks, found by name; invalid or
// null while they are not registered.
FbxClassId Fbx6NodeClass(const FbxManager& manager);
// Empties a scene for a read: every source but the root node goes, and new
// global settings come.
void Fbx6ClearScene(FbxDocument* scene);
FbxObject* Fbx6SceneRootNode(FbxDocument* scene);
// The first global settings among the document's sources.
FbxObject* Fbx6SceneGlobalSettings(FbxDocument* scene);

// The node attribute of a node, where property entries of the attribute
// ('N') go; null for an object that is no node or a node without one.
FbxObject* Fbx6NodeAttributeOf(FbxObject* object);

class FbxFormat6ReaderImpl : public FbxFormatReaderState {
public:
    explicit FbxFormat6ReaderImpl(FbxFormat6Reader& reader);
    ~FbxFormat6ReaderImpl();
    FbxFormat6ReaderImpl(const FbxFormat6ReaderImpl&) = delete;
    FbxFormat6ReaderImpl& operator=(const FbxFormat6ReaderImpl&) = delete;

    // --- Opening and the header (fbx6_reader.cpp) ----------------------------

    // The prescans read the reader's own parser, on the file just opened.
    void PrescanGlobalSettings();
    void PrescanDefinitionCounts();
    bool ReadHeaderSummary();
    void ReadHeaderInfo();
    FbxDocumentInfo* ReadHeaderSceneInfo();
    FbxDocumentInfo* ReadSceneInfo(const std::string& type);
    void ReplaceSceneInfo(FbxDocumentInfo* info);

    // --- Property blocks (fbx6_properties.cpp) -------------------------------

    bool ReadProperties(FbxObject* object, FbxIO& io, bool nodeAttributeEntries);
    // The same after a progress step named after the object, while the
    // object section is read.
    bool ReadPropertiesWithProgress(FbxObject* object, FbxIO& io, bool nodeAttributeEntries);
    void ReadPropertyEntry(FbxObject* object, FbxIO& io, bool properties70, bool nodeAttributeEntries);
    void ReadBlobValue(FbxProperty& property, FbxIO& io);
    class Blobs; // ReadBlobValue for the typed-value reader
    // Copies the property template of the object's runtime class into the
    // object: values it does not override, flags it does not hold, and the
    // properties it lacks. False when the class has no template.
    static bool ApplyPropertyTemplate(const FbxClassTemplateMap& templates, FbxObject* object);
    // Whether any of the 23 flag bits is set on the property itself.
    static bool HasLocalFlags(const FbxProperty& property);

    // --- The read sequence (fbx6_read.cpp, fbx6_scene.cpp) -------------------

    // The sections, once the main section is open and the password accepted.
    bool ReadSections(FbxDocument* document, FbxIO& io);
    // After the sections, or in their place; `io` is null when there was no
    // parser to read.
    void EndRead(FbxDocument* document, FbxIO* io, bool ok);
    void ReadDocumentName(FbxDocument* document);
    void ReadReferencesSection(FbxDocument* document);
    int ResolveExternalReferences(FbxDocument* document, FbxDocument* otherDocument, bool external);
    void ReadDefinitionsSection(std::vector<std::string>& definitionTypes);
    void ReadVersion5Section(FbxDocument* document);
    void ReadSettingsSection(FbxObject* globalSettings);
    void ReadAmbientRenderSettings(FbxObject* globalSettings);
    void ReadRendererSetting(FbxObject* globalSettings);
    void RunSceneFixUps(FbxDocument* document);
    // Takes the nodes out of the node list and the object map, in one walk
    // of the list.
    void ForgetNodes(const std::vector<FbxNode*>& nodes);
    void StripSubDocumentPrefixes(FbxDocument* document);
    void StoreMediaFolder(FbxDocument* document);

    // --- The object section (fbx6_objects.cpp) -------------------------------

    bool ReadObjectsSection(FbxDocument* document, const std::vector<std::string>& definitionTypes);
    void ReadObject(FbxDocument* document, const std::string& typeName, const std::string& subType,
                    const std::string& name, const std::string& fullName, FbxObject* referencedObject);
    FbxObject* ReferencedObjectOf(const std::string& referenceName) const;
    void Register(FbxDocument* document, const std::string& fullName, FbxObject* object);
    void EnterInObjectMap(const std::string& fullName, FbxObject* object);
    // Create-or-reuse: a clone of the referenced object when it is of the
    // class, else an object of the class named by `definitionName` (when
    // registered), else one of the class; the template applied.
    FbxObject* CreateOrReuse(const FbxClassId& classId, const char* name, FbxObject* referencedObject,
                             const char* definitionName = "");
    // The same for a class given by id alone, the referenced object taken
    // whatever its class.
    FbxObject* CreateOrReuseObject(const char* name, FbxObject* referencedObject, const FbxClassId& classId);
    void ReadGenericObject(FbxDocument* document, const FbxClassId& classId, const std::string& name,
                           const std::string& fullName, FbxObject* referencedObject);
    void ReadSmallObject(FbxObject* object, int versionDefault);

    // --- Models and node attributes (fbx6_models.cpp) ------------------------
    // `node` is a node of the scene classes.

    void AddToNodeList(FbxObject* node);
    bool ReadModel(FbxObject* node, const std::string& subType);
    bool ReadModelNodeAttribute(FbxNode* node, const std::string& subType, bool& nodeAttributeEntries);
    FbxObject* ReadNodeAttribute(const std::string& typeName, const std::string& name,
                                 const std::string& fullName, FbxObject* referenceObject);

    // --- Meshes (fbx6_meshes.cpp) ---------------------------------------------

    bool ReadMesh(FbxMesh* mesh);
    void ReadMeshSmoothness(FbxMesh* mesh);
    void ReadMeshVertices(FbxMesh* mesh);
    void ReadMeshPolygonVertexIndex(FbxMesh* mesh);
    void ReadMeshEdges(FbxMesh* mesh);
    void ReadLayers(FbxMesh* mesh);

    // --- Layer elements (fbx6_layer_elements.cpp) ------------------------------
    // Each reads every field of its block name in the mesh block, in file
    // order, into new elements of the mesh, and appends them to `list`. An
    // element that cannot bind leaves a null entry, so later elements keep
    // their positions. The parser stays in the mesh block.

    bool ReadLayerElementMaterial(FbxMesh* mesh, std::vector<FbxLayerElementMaterial*>& list);
    bool ReadLayerElementNormal(FbxMesh* mesh, std::vector<FbxLayerElementNormal*>& list);
    bool ReadLayerElementBinormal(FbxMesh* mesh, std::vector<FbxLayerElementBinormal*>& list);
    bool ReadLayerElementTangent(FbxMesh* mesh, std::vector<FbxLayerElementTangent*>& list);
    bool ReadLayerElementColor(FbxMesh* mesh, std::vector<FbxLayerElementVertexColor*>& list);
    // Channels 14 to 30.
    bool ReadLayerElementTexture(FbxMesh* mesh, std::vector<FbxLayerElementTexture*>& list, int channel);
    bool ReadLayerElementUV(FbxMesh* mesh, std::vector<FbxLayerElementUV*>& list, int channel);
    bool ReadLayerElementPolygonGroup(FbxMesh* mesh, std::vector<FbxLayerElementPolygonGroup*>& list);
    bool ReadLayerElementSmoothing(FbxMesh* mesh, std::vector<FbxLayerElementSmoothing*>& list);
    bool ReadLayerElementUserData(FbxMesh* mesh, std::vector<FbxLayerElementUserData*>& list);
    bool ReadLayerElementVisibility(FbxMesh* mesh, std::vector<FbxLayerElementVisibility*>& list);
    bool ReadLayerElementEdgeCrease(FbxMesh* mesh, std::vector<FbxLayerElementCrease*>& list);
    bool ReadLayerElementVertexCrease(FbxMesh* mesh, std::vector<FbxLayerElementCrease*>& list);
    bool ReadLayerElementHole(FbxMesh* mesh, std::vector<FbxLayerElementHole*>& list);

    // --- Materials, textures and video (fbx6_materials.cpp) -------------------

    // A material is made of the shading model's class (or copied from
    // `materialToCopy`); null when none can be.
    FbxSurfaceMaterial* ReadMaterial(const char* name, const char* shadingModel,
                                     FbxSurfaceMaterial* materialToCopy);
    void ReadTexture(FbxFileTexture* texture);
    bool ReadLayeredTexture(FbxLayeredTexture* layeredTexture);
    // True when the clip ends with a file name; embedded content is written
    // to the media folder.
    bool ReadVideo(FbxVideo* video);
    bool FixTextureFileNames(FbxDocument* document);

    // --- Deformers and poses (fbx6_deformers.cpp) ------------------------------

    void ReadDeformerSkin(FbxSkin* skin);
    void ReadCluster(FbxCluster* cluster);
    // The skin clusters ("Link") and shapes ("Shape") of a geometry block.
    bool ReadLinks(FbxGeometry* geometry);
    bool ReadLinkCluster(FbxCluster* cluster);
    bool ReadShapes(FbxGeometry* geometry);
    bool ReadShape(FbxShape* shape, FbxGeometry* geometry);
    bool ReadPose(FbxScene* scene, FbxPose* pose, bool isBindPose);

    // --- Connections (fbx6_connections.cpp) ------------------------------------

    void ReadConnectionsSection(FbxDocument* document);
    FbxObject* FindObject(const std::string& fullName) const;

    // --- Takes (fbx6_takes.cpp) -------------------------------------------------
    // Each selected take of the "Takes" section becomes an animation stack.
    // A take that cannot be read is skipped and reported in the status; the
    // section, and so the read, still succeeds.

    struct TakeState; // the take being read: its stack, layers, record and time warps
    bool ReadTakesSection(FbxDocument* document);
    bool ReadTake(FbxScene* scene, FbxTakeInfo& takeInfo, FbxAnimStackNames& stacks);
    bool ReadTakeContent(FbxIO& parser, TakeState& take, FbxTakeInfo& takeInfo);
    void ReadLayerNames(FbxIO& parser, FbxTakeInfo& takeInfo);
    void ReadTakeObject(FbxIO& parser, TakeState& take, const char* typeName);
    void ReadObjectChannels(FbxIO& parser, FbxObject* object, TakeState& take, bool inTransform, int depth);
    void ReadPropertyChannel(FbxIO& parser, FbxProperty& property, TakeState& take);
    void TransferLegacyCurves(KFCurveNode* legacyNode, FbxAnimCurveNode* curveNode, TakeState& take);
    bool ApplyTakeTimeOffset(FbxScene* scene, FbxAnimStack* stack, FbxTakeInfo& takeInfo);

    // --- State ----------------------------------------------------------------

    // While a mesh block is read: the batch its arrays decode in.
    FbxIOArrayBatch* meshArrays = nullptr;
    // Nodes of "Model" objects, kept sorted by name (a name read again goes
    // after those read before it).
    std::multimap<std::string, FbxObject*> nodeList;
    // Objects under their full file names with type prefix ("Model::Cube");
    // the first object of a name keeps it.
    std::map<std::string, FbxObject*> objectMap;
    FbxAxisSystem axisSystem;
    FbxSystemUnit systemUnit;
    int timeMode = 0;
    std::unique_ptr<FbxIOReaderObjectTypeCounts> typeCounts;
    FbxTakeInfoArray takeInfos;
    FbxDocumentInfo* sceneInfo = nullptr; // an object of the manager, destroyed with the reader
    FbxClassTemplateMap templates;
    FbxProgress* progress = nullptr;
    bool progressSuspended = true;
    // The size of the open file: no blob of a property block is larger.
    uint64_t fileSize = 0;
    // The external references of the read in progress.
    std::vector<FbxExternalReferenceInfo> references;
};

} // namespace fbx
