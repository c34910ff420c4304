#pragma once
// The reader of FBX files of major version 6. Opening a file can prescan it:
// its global settings (axis system, unit, time mode) and the object counts of
// its "Definitions" and header summary, which the importer turns into the
// progress total. Reading a document walks the file's sections in a fixed
// order: document name, references, definitions with property templates,
// objects (created by type in the order of the definitions, entered in the
// object map under their full names), connections by name, takes, and the
// scene fix-ups.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fbx/core/system_unit.h"
#include "fbx/import/progress.h"
#include "fbx/import/reader.h"
#include "fbx/import/reader_class_resolution.h"
#include "fbx/readers/fbx6/fbx6_references.h"
#include "fbx/readers/format_reader.h"
#include "fbx/scene/axis_system.h"

namespace fbx {

class FbxIOArrayBatch;

class FbxAnimCurveNode;
class FbxAnimStack;
class FbxAnimStackNames;
class FbxCluster;
class FbxGeometry;
class FbxIO;
class FbxIOBase;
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
class FbxMesh;
class FbxNode;
class FbxPose;
class FbxProperty;
class FbxScene;
class FbxShape;
class FbxSkin;
class FbxSurfaceMaterial;
class FbxFileTexture;
class FbxVideo;
class KFCurveNode;

class FbxFormat6Reader : public FbxFormatReader {
public:
    // Takes the importer's settings; the importer may be null.
    FbxFormat6Reader(FbxManager& manager, FbxIOBase* importer, int readerId, FbxStatus& status);
    ~FbxFormat6Reader() override;

    // The current block's property block into the object; entries of the
    // node attribute ('N') are left out.
    void ReadObjectProperties(FbxObject* object) override;
    bool GetAxisInfo(FbxAxisSystem* axisSystem, FbxSystemUnit* systemUnit) override;
    // The counts of the last open's prescan.
    bool GetStatistics(FbxIOObjectTypeCounts* counts) override;
    bool GetFrameRate(int& timeMode) override;
    // The document information of the header, when it has one.
    FbxDocumentInfo* GetSceneInfo() override { return sceneInfo_; }
    const FbxTakeInfoArray* GetTakeInfo() override { return &takeInfos_; }
    void SetProgress(FbxProgress* progress) override { progress_ = progress; }

    // The header options, take infos and scene info: from the header
    // summary, or (with parseFileAsNeeded) from the main section's top
    // level. `parser`, when given, stands in for the reader's own.
    bool ReadHeaderOptions(FbxIO* parser, bool parseFileAsNeeded) override;
    // Read is true when every step that can fail succeeded.

    // A "Properties70" (preferred) or "Properties60" block of the current
    // block into the object; false when the block has neither. With
    // nodeAttributeEntries, entries flagged 'N' go to the node attribute of
    // a node; without, they are skipped.
    bool ReadProperties(FbxObject* object, FbxIO& io, bool nodeAttributeEntries);
    // The same after a progress step named after the object, while the
    // object section is read.
    bool ReadPropertiesWithProgress(FbxObject* object, FbxIO& io, bool nodeAttributeEntries);

    // Copies the property template of the object's runtime class into the
    // object: values it does not override, flags it does not hold, and the
    // properties it lacks. False when the class has no template.
    static bool ApplyPropertyTemplate(const FbxClassTemplateMap& templates, FbxObject* object);
    // Whether any of the 23 flag bits is set on the property itself.
    static bool HasLocalFlags(const FbxProperty& property);

    // The mapping-mode and blend-mode names of 6.x layer elements: mapping
    // mode 0 and blend mode 5 ("Normal") for names they do not know.
    static int ConvertMappingModeName(const char* name);
    static int ConvertBlendModeName(const char* name);

    // After the object section, on the open file: file names of textures
    // made clean and given a relative form, and cameras and lights that
    // name a clip by its media name given the clip's file.
    bool FixTextureFileNames(FbxDocument* document);

    // Objects of the last read under their full file names ("Model::Cube").
    const std::map<std::string, FbxObject*>& GetObjectMap() const { return objectMap_; }

private:
    // The skeleton's steps.
    bool OpenIn(FbxIO& io, const OpenSource& source) override;
    void BeginRead(FbxDocument* document) override;
    void PrepareDocument(FbxDocument* document) override;
    bool ReadSections(FbxDocument* document, FbxIO& io, bool borrowed) override;
    void EndRead(FbxDocument* document, FbxIO* io, bool ok) override;

    // Opening and the header.
    void RunPrescans();
    void PrescanGlobalSettings();
    void PrescanDefinitionCounts();
    bool ReadHeaderSummary();
    void ReadHeaderInfo();
    FbxDocumentInfo* ReadHeaderSceneInfo();
    FbxDocumentInfo* ReadSceneInfo(const std::string& type);
    void ReplaceSceneInfo(FbxDocumentInfo* info);

    // Property blocks.
    void ReadPropertyEntry(FbxObject* object, FbxIO& io, bool properties70, bool nodeAttributeEntries);
    void ReadBlobValue(FbxProperty& property, FbxIO& io);
    class Blobs; // ReadBlobValue for the typed-value reader

    // The read sequence.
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

    // The object section.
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

    // Models and node attributes. `node` is a node of the scene classes.
    void AddToNodeList(FbxObject* node);
    bool ReadModel(FbxObject* node, const std::string& subType);
    bool ReadModelNodeAttribute(FbxNode* node, const std::string& subType, bool& nodeAttributeEntries);
    FbxObject* ReadNodeAttribute(const std::string& typeName, const std::string& name,
                                 const std::string& fullName, FbxObject* referenceObject);

    // Meshes.
    bool ReadMesh(FbxMesh* mesh);
    void ReadMeshSmoothness(FbxMesh* mesh);
    void ReadMeshVertices(FbxMesh* mesh);
    void ReadMeshPolygonVertexIndex(FbxMesh* mesh);
    void ReadMeshEdges(FbxMesh* mesh);
    void ReadLayers(FbxMesh* mesh);

    // Layer elements: each reads every field of its block name in the mesh
    // block, in file order, into new elements of the mesh, and appends them
    // to `list`. An element that cannot bind leaves a null entry, so later
    // elements keep their positions. The parser stays in the mesh block.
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

    // Materials, textures and video. A material is made of the shading
    // model's class (or copied from `materialToCopy`); null when none can be.
    FbxSurfaceMaterial* ReadMaterial(const char* name, const char* shadingModel,
                                     FbxSurfaceMaterial* materialToCopy);
    void ReadTexture(FbxFileTexture* texture);
    bool ReadLayeredTexture(FbxLayeredTexture* layeredTexture);
    // True when the clip ends with a file name; embedded content is written
    // to the media folder.
    bool ReadVideo(FbxVideo* video);

    // Deformers and poses.
    void ReadDeformerSkin(FbxSkin* skin);
    void ReadCluster(FbxCluster* cluster);
    // The skin clusters ("Link") and shapes ("Shape") of a geometry block.
    bool ReadLinks(FbxGeometry* geometry);
    bool ReadLinkCluster(FbxCluster* cluster);
    bool ReadShapes(FbxGeometry* geometry);
    bool ReadShape(FbxShape* shape, FbxGeometry* geometry);
    bool ReadPose(FbxScene* scene, FbxPose* pose, bool isBindPose);

    // An import option of the reader's settings, the default without them.
    bool OptionOn(const char* path, bool defaultValue) const;

    // Connections.
    void ReadConnectionsSection(FbxDocument* document);
    FbxObject* FindObject(const std::string& fullName) const;

    // Takes: each selected take of the "Takes" section becomes an animation
    // stack. A take that cannot be read is skipped and reported in the
    // status; the section, and so the read, still succeeds.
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

    // While a mesh block is read: the batch its arrays decode in.
    FbxIOArrayBatch* meshArrays_ = nullptr;
    // Nodes of "Model" objects, kept sorted by name (a name read again goes
    // after those read before it).
    std::multimap<std::string, FbxObject*> nodeList_;
    // Objects under their full file names with type prefix ("Model::Cube");
    // the first object of a name keeps it.
    std::map<std::string, FbxObject*> objectMap_;
    FbxAxisSystem axisSystem_;
    FbxSystemUnit systemUnit_;
    int timeMode_ = 0;
    std::unique_ptr<FbxIOReaderObjectTypeCounts> typeCounts_;
    FbxTakeInfoArray takeInfos_;
    FbxDocumentInfo* sceneInfo_ = nullptr; // an object of the manager, destroyed with the reader
    FbxClassTemplateMap templates_;
    FbxProgress* progress_ = nullptr;
    bool progressSuspended_ = true;
    // The size of the open file: no blob of a property block is larger.
    uint64_t fileSize_ = 0;
    // The external references of the read in progress.
    std::vector<FbxExternalReferenceInfo> references_;
};

} // namespace fbx
