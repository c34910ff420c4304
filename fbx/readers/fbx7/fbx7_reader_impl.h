#pragma once
// The working state of the 7.x reader and the readers of its sections and
// objects. One record lives as long as its reader; every section reader
// works on the reader's field parser, positioned by the caller on the block
// that holds the section, and leaves the parser at that block's level.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fbx/core/fbx_object.h"
#include "fbx/core/manager.h"
#include "fbx/core/take_info.h"
#include "fbx/import/progress.h"
#include "fbx/import/reader_class_resolution.h"
#include "fbx/readers/fbx7/fbx7_reader.h"

namespace fbx {

// The import option that turns the reading of shapes on or off.
constexpr const char kFbx7ShapeOption[] = "Import|AdvOptGrp|FileFormat|Fbx|Shape";

class FbxAnimCurve;
class FbxAnimCurveNode;
class FbxAnimLayer;
class FbxAnimStack;
class FbxBlendShape;
class FbxBlendShapeChannel;
class FbxCameraSwitcher;
class FbxCharacterPose;
class FbxCluster;
class FbxConstraint;
class FbxContainer;
class FbxDocument;
class FbxDocumentInfo;
class FbxFileTexture;
class FbxFormat7Reader;
class FbxGenericNode;
class FbxGlobalSettings;
class FbxIO;
class FbxIOArrayBatch;
class FbxIOBase;
class FbxIOSettings;
class FbxLayerElementCrease;
class FbxLayerElementBinormal;
class FbxLayerElementHole;
class FbxLayerElementMaterial;
class FbxLayerElementNormal;
class FbxLayerElementPolygonGroup;
class FbxLayerElementSmoothing;
class FbxLayerElementTangent;
class FbxLayerElementUserData;
class FbxLayerElementUV;
class FbxLayerElementVertexColor;
class FbxLayerElementVisibility;
class FbxLayeredTexture;
class FbxMesh;
class FbxNode;
class FbxPose;
class FbxScene;
class FbxShape;
class FbxSkin;
class FbxStatus;
class FbxSurfaceMaterial;
class FbxThumbnail;
class FbxVertexCacheDeformer;
class FbxVideo;

// One "Reference" record of the "References" section: a name for an object of
// another document, and the object once it is resolved.
struct FbxReferenceRecord {
    bool external = false;
    std::string referenceName;
    std::string objectName;
    std::string firstDocument;
    std::string fullDocumentPath;
    FbxObject* resolvedObject = nullptr;
    int64_t objectId = -1;
};
using FbxReferenceRecordList = std::vector<FbxReferenceRecord>;

// File ids to objects; ascending signed ids, the first object of an id stays.
using FbxIdObjectMap = std::map<int64_t, FbxObject*>;

// Receives the bytes of a "BinaryData" chunk sequence.
class FbxBinaryDataSink {
public:
    virtual ~FbxBinaryDataSink() = default;
    virtual bool Begin(int64_t totalSize) = 0;
    virtual bool Write(const void* bytes, size_t length) = 0;
};

class FbxFormat7ReaderImpl {
public:
    FbxFormat7ReaderImpl(FbxManager& manager, FbxIOBase* importer, FbxFormat7Reader& reader,
                         FbxStatus& status);
    ~FbxFormat7ReaderImpl();
    FbxFormat7ReaderImpl(const FbxFormat7ReaderImpl&) = delete;
    FbxFormat7ReaderImpl& operator=(const FbxFormat7ReaderImpl&) = delete;

    // --- Field parser helpers -------------------------------------------

    // The parser in use: one a caller passed for the current call, else the reader's own.
    FbxIO& IO() const { return reader.Io(); }
    bool HasParser() const { return reader.HasParser(); }
    // Enters the current record's child block. A block that is there but
    // fails to load counts as damage of the file (the read goes on and
    // fails at its end); a record without a block does not.
    bool EnterBlock();
    // One progress step with the text, while "Objects" is read.
    void ProgressStep(const char* text);
    // The import option at the path; the default without settings.
    bool BoolOption(const char* path, bool defaultValue) const;
    // Whether the import options let embedded files be written out.
    bool ExtractsEmbeddedData() const;
    // The folder embedded files go to, below the folder the import options
    // name when they name one; made first when `create` asks for it. Empty
    // when there is none.
    std::string MediaFolder(bool create) const;

    // --- Header options and prescans ---------------------------------------

    void ReadHeaderInfo();
    void PrescanGlobalSettings(FbxGlobalSettings* settingsObject, bool openAndClose);
    void PrescanDefinitionCounts();

    // --- Documents and scene information -----------------------------------

    bool ReadDocumentsSection(FbxDocument* document);
    FbxDocument* CreateSubDocument(const char* className, const char* name, bool hasRootNode);
    void RegisterRootNode(FbxDocument* document, int64_t rootId);
    FbxDocumentInfo* ReadSceneInfo();
    FbxDocumentInfo* ReadDocumentInfo(const std::string& type);
    FbxThumbnail* ReadThumbnailBlock();
    void StripDocumentPrefixes(FbxDocument* document);

    // --- Definitions and property templates ---------------------------------

    bool ReadDefinitionsSection(FbxDocument* document, std::vector<std::string>& typeList);
    bool ApplyPropertyTemplate(FbxObject* object);
    // Destroys the templates of the last read.
    void ClearTemplates();

    // --- Objects and the id maps --------------------------------------------

    bool ReadObjectsSection(FbxDocument* document, std::vector<std::string>& typeList,
                            const FbxReferenceRecordList& references);
    static void OrderObjectTypes(std::vector<std::string>& typeList);
    // An object of class T named `name`: a clone of the referenced object,
    // or a new one (of the registered class `className` when there is one),
    // with its class's property template applied.
    template <class T> T* CreateOrReuseObject(const char* name, FbxObject* referenced, const char* className);
    FbxObject* CreateOrReuseGenericObject(const char* name, FbxObject* referenced, const FbxClassId& classId);
    // Whether a copy of the referenced object still fits the read's allowance
    // of copies; a refusal is noted in the status.
    bool TakeCopyAllowance(const FbxObject& referenced, const char* name);
    void RegisterObject(int64_t id, FbxObject* object);
    void RegisterObjectInDocument(int64_t id, FbxObject* object, FbxDocument* document);
    void UnregisterObject(FbxObject* object);
    // 0 is the scene's root node while a scene is read; other ids are looked up.
    FbxObject* ResolveId(int64_t id) const;

    // --- Connections ----------------------------------------------------------

    bool ReadConnectionsSection(FbxDocument* document);

    // --- Takes ----------------------------------------------------------------

    void ReadTakeInfo();
    bool ReadTakesSection(FbxDocument* document);

    // --- Property blocks and binary data --------------------------------------

    bool ReadProperties70(FbxObject* object);
    // Decodes the current record's total size and the "BinaryData" records
    // of its block into the sink.
    bool ReadBinaryDataProperty(FbxBinaryDataSink& sink);

    // --- Object dispatch ------------------------------------------------------

    bool ReadObject(FbxDocument* document, const std::string& type, const std::string& subType,
                    const std::string& name, int64_t id, FbxObject* referenced,
                    const FbxReferenceRecordList& references);
    bool ReadGenericObject(FbxObject* object);
    bool ReadGlobalSettings(FbxGlobalSettings* settingsObject);
    bool ReadAnimationStack(FbxAnimStack* stack);
    bool ReadAnimationLayer(FbxAnimLayer* layer);
    bool ReadAnimationCurveNode(FbxAnimCurveNode* curveNode);
    bool ReadAnimationCurve(FbxAnimCurve* curve);
    bool ReadSceneReference(FbxObject* reference);
    bool ReadGenericNode(FbxGenericNode* node);
    bool ReadCharacterPose(FbxCharacterPose* pose);
    bool ReadDocumentObject(FbxDocument* document);
    bool ReadVertexCacheDeformer(FbxVertexCacheDeformer* deformer);
    bool ReadBlendShape(FbxBlendShape* blendShape);
    bool ReadBlendShapeChannel(FbxBlendShapeChannel* channel);

    // The readers of objects with fields of their own (object_readers.cpp).
    bool ReadModel(FbxNode* node);
    FbxObject* ReadNodeAttribute(const std::string& subType, const std::string& name, int64_t id,
                                 FbxObject* referenced);
    bool ReadMesh(FbxMesh* mesh);
    bool ReadGeometry(FbxObject* geometry);
    bool ReadShape(FbxShape* shape);
    FbxSurfaceMaterial* ReadMaterial(const std::string& name, const std::string& subType,
                                     FbxSurfaceMaterial* referenced);
    bool ReadTexture(FbxFileTexture* texture);
    bool ReadLayeredTexture(FbxLayeredTexture* texture);
    bool ReadVideo(FbxVideo* video);
    bool ReadDeformerSkin(FbxSkin* skin);
    bool ReadCluster(FbxCluster* cluster);
    bool ReadPose(FbxScene* scene, FbxPose* pose, bool isBindPose);
    bool ReadThumbnail(FbxThumbnail* thumbnail);
    bool ReadContainer(FbxContainer* container);
    bool ReadConstraint(FbxConstraint* constraint);

    // --- Fields of node attributes, meshes and deformers -----------------------

    // The fields of a node attribute's row kept outside its properties.
    void ReadNodeAttributeFields(const std::string& subType, FbxObject* attribute);
    // The stereo camera's embedded precomputed file, after its properties.
    void ReadPrecomputedFile(FbxObject* camera);
    // Copies min(count, the current record's doubles) values and zeroes the
    // rest of the `count` targets; nothing for a count of 0 or less.
    void ReadDoubleArrayToBuffer(int count, double* target);
    // The same for the bytes of the current record's byte array.
    void ReadThumbnailImageData(int64_t count, uint8_t* buffer);
    // The parts of a mesh block after its polygons.
    void ReadMeshSubdivision(FbxMesh* mesh);
    void ReadMeshVertices(FbxMesh* mesh);
    void ReadMeshPolygons(FbxMesh* mesh);
    void ReadMeshEdges(FbxMesh* mesh);
    void ReadMeshLinks(FbxMesh* mesh);
    void ReadMeshShapes(FbxMesh* mesh);
    // A "Link" record of a mesh block into the cluster.
    void ReadLink(FbxCluster* cluster);
    // The link mode, user data, control point indices and weights of the
    // current cluster block or "Link" block.
    void ReadClusterWeights(FbxCluster* cluster);
    // "Indexes", "Vertices" and "Normals" of the current block into the shape.
    void ReadShapeData(FbxShape* shape);

    // --- Layer elements (layer_element_readers.cpp) ----------------------------

    // Without a batch of the mesh's arrays open, the arrays are set at once;
    // with one, the batch is finished before the layers are bound.
    bool ReadLayers(FbxMesh* mesh);
    void ReadLayerElementMaterial(FbxMesh* mesh, std::vector<FbxLayerElementMaterial*>& list);
    void ReadLayerElementNormal(FbxMesh* mesh, std::vector<FbxLayerElementNormal*>& list);
    void ReadLayerElementBinormal(FbxMesh* mesh, std::vector<FbxLayerElementBinormal*>& list);
    void ReadLayerElementTangent(FbxMesh* mesh, std::vector<FbxLayerElementTangent*>& list);
    void ReadLayerElementColor(FbxMesh* mesh, std::vector<FbxLayerElementVertexColor*>& list);
    void ReadLayerElementPolygonGroup(FbxMesh* mesh, std::vector<FbxLayerElementPolygonGroup*>& list);
    void ReadLayerElementSmoothing(FbxMesh* mesh, std::vector<FbxLayerElementSmoothing*>& list);
    void ReadLayerElementUserData(FbxMesh* mesh, std::vector<FbxLayerElementUserData*>& list);
    void ReadLayerElementVisibility(FbxMesh* mesh, std::vector<FbxLayerElementVisibility*>& list);
    void ReadLayerElementEdgeCrease(FbxMesh* mesh, std::vector<FbxLayerElementCrease*>& list);
    void ReadLayerElementVertexCrease(FbxMesh* mesh, std::vector<FbxLayerElementCrease*>& list);
    void ReadLayerElementHole(FbxMesh* mesh, std::vector<FbxLayerElementHole*>& list);
    void ReadLayerElementUV(FbxMesh* mesh, std::vector<FbxLayerElementUV*>& list, int channel);

    // --- Materials and textures -----------------------------------------------

    // Looks at every texture's media name and the file names of cameras and
    // lights; changes nothing.
    bool FixupTextures(FbxDocument* document, const char* text);

    // --- External references (references_section.cpp) -------------------------

    bool ReadReferencesSection(FbxDocument* document, FbxReferenceRecordList& records);
    void ReadDocumentPath(std::string& first, std::string& full, std::string& last);
    // Resolves the records against every other document of the manager;
    // code 1 "Unresolved external references" when an external one stays unresolved.
    void ResolveAllReferences(FbxReferenceRecordList& records, FbxDocument* document);
    void ResolveReferences(FbxReferenceRecordList& records, FbxDocument* document, FbxDocument* other,
                           bool sameRoot);

    // --- Embedded media (embedding_section.cpp) --------------------------------

    bool ExtractEmbeddedMedia(FbxDocument* document);
    // With the "Consumers" record current: the properties that name the file
    // take `path` in the part they name it in. Each costs the length of its
    // value from `rewriteBudget`; once that is spent, the rest stay as read.
    void ReadMediaConsumers(const std::string& path, uint64_t& rewriteBudget);

    // --- Fix-ups after the sections (read_fixups.cpp) --------------------------

    bool ReadCameraSwitcher(FbxCameraSwitcher* switcher);
    void ReadSwitcherSection();
    // Nodes of producer cameras and camera switchers move into the scene's
    // camera settings.
    void MoveProducerCamerasAndSwitchers();
    void RemapCameraSwitcherIndices(FbxScene* scene);
    void ConvertRelativeShapes(FbxScene* scene);
    void FixLayeredTextureAlphas(FbxScene* scene);
    // Light angles of files up to version 7200, constraint links of files up to 7400.
    void FixLegacyLights(FbxScene* scene);
    void FixConstraintLinks(FbxScene* scene);
    // The file's version, major x 1000 + minor x 100 + revision.
    int FileVersion() const;

    // --- State ----------------------------------------------------------------

    FbxManager& manager;
    FbxIOBase* importer;
    FbxFormat7Reader& reader;
    FbxStatus& status;
    // Nodes made from "Model" objects, by name.
    std::set<std::pair<std::string, FbxNode*>> nodesByName;
    FbxIdObjectMap idToObject;
    std::map<const FbxObject*, int64_t> objectToId;
    FbxDocumentInfo* headerSceneInfo = nullptr;      // owned; handed to the document read
    FbxGlobalSettings* tempGlobalSettings = nullptr; // owned
    std::unique_ptr<FbxIOReaderObjectTypeCounts> typeCounts;
    FbxClassTemplateMap templates;
    FbxScene* scene = nullptr; // the document read, while Read runs, when it is a scene
    FbxTakeInfoArray takeInfos;
    FbxDocumentInfo* sceneInfo = nullptr; // owned
    FbxIOSettings* settings = nullptr;
    FbxProgress* progress = nullptr;
    bool progressPaused = true;
    bool cancelled = false;

    // Damage met during one read that does not stop it: child blocks that
    // failed to load, and connections refused because they would make a
    // node its own ancestor, give the root node a parent or make a document
    // its own member. Either fails the read at its end.
    int failedBlocks = 0;
    int refusedConnections = 0;

    // While a mesh block is read: the batch its arrays decode in.
    FbxIOArrayBatch* meshArrays = nullptr;

private:
    // What a template gives each object of its class: the properties that
    // hold a value or flags of their own, worked out once per template.
    struct TemplateEntry {
        FbxProperty property;
        std::string path;
        std::string parentPath; // empty for a property of the root
        bool localValue = false;
        uint32_t localFlags = 0; // the bits the template property holds itself
    };
    const std::vector<TemplateEntry>& TemplateEntries(FbxObject* templateObject);
    std::map<const FbxObject*, std::vector<TemplateEntry>> templateEntries_;

    class NodeLinks;
    bool ConnectionAllowed(FbxObject* source, FbxObject* destination, NodeLinks& links);
};

// ---------------------------------------------------------------------------

template <class T>
T* FbxFormat7ReaderImpl::CreateOrReuseObject(const char* name, FbxObject* referenced, const char* className) {
    if (T* source = FbxCast<T>(referenced)) {
        T* result = source; // content that cannot be loaded: the referenced object stands for itself
        if (source->ContentIsLoaded() || source->ContentLoad() != 0) {
            result = nullptr; // past the copy allowance the object is made fresh
            if (TakeCopyAllowance(*source, name)) {
                FbxObject* clone = source->Clone(FbxObject::eInstanceClone, nullptr);
                result = FbxCast<T>(clone);
                if (clone && !result)
                    clone->Destroy();
                if (result)
                    result->SetInitialName(name);
            }
        }
        if (result) {
            ApplyPropertyTemplate(result);
            return result;
        }
    }
    const FbxClassId registered = manager.FindClass(className ? className : "");
    FbxObject* made = registered.IsValid() ? manager.CreateNewObjectFromClassId(registered, name)
                                           : T::Create(&manager, name);
    T* object = FbxCast<T>(made);
    if (made && !object)
        made->Destroy(); // a registered class that is no T gives none
    if (object)
        ApplyPropertyTemplate(object);
    return object;
}

} // namespace fbx
