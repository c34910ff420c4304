// The read of an opened 7.x file into a document: the order of its
// sections, which failures stop the read, the import events, and the
// repairs that follow the sections.
#include <string>
#include <vector>

#include "fbx/animation/anim_curve_node.h"
#include "fbx/core/manager.h"
#include "fbx/core/status.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/import/import_events.h"
#include "fbx/import/io_settings.h"
#include "fbx/readers/fbx7/fbx7_reader.h"
#include "fbx/readers/fbx7/fbx7_reader_impl.h"
#include "fbx/scene/document.h"
#include "fbx/scene/document_info.h"
#include "fbx/scene/scene.h"

namespace fbx {

namespace {

constexpr const char kAnimationOption[] = "Import|AdvOptGrp|FileFormat|Fbx|Animation";
constexpr const char kTextureOption[] = "Import|AdvOptGrp|FileFormat|Fbx|Texture";

// Every curve node that drives exactly one property learns its transform
// kind from that property.
void DetectCurveNodeTransformTypes(FbxDocument& document) {
    const int count = document.GetSrcObjectCount<FbxAnimCurveNode>();
    for (int i = 0; i < count; ++i) {
        FbxAnimCurveNode* curveNode = document.GetSrcObject<FbxAnimCurveNode>(i);
        if (curveNode && curveNode->GetDstPropertyCount() == 1) {
            const FbxProperty driven = curveNode->GetDstProperty(0);
            if (driven.IsValid())
                curveNode->DetectTransformType(driven);
        }
    }
}

} // namespace

FbxManager& FbxFormat7Reader::ReadManager(FbxDocument* document) {
    return document->GetFbxManager() ? *document->GetFbxManager() : GetManager();
}

void FbxFormat7Reader::BeginRead(FbxDocument* document) {
    FbxFormat7ReaderImpl& d = GetImpl();
    d.scene = FbxCast<FbxScene>(document);
    d.ClearTemplates();
    // The objects of an earlier read may be gone: neither map keeps them.
    d.idToObject.clear();
    d.objectToId.clear();
    d.failedBlocks = 0;
    d.refusedConnections = 0;
}

void FbxFormat7Reader::MainSectionFailed() {
    GetStatus().SetCodeMessage(FbxStatus::eFailure, "File is corrupted (or invalid)");
}

void FbxFormat7Reader::PrepareDocument(FbxDocument* document) {
    FbxFormat7ReaderImpl& d = GetImpl();
    if (d.scene) {
        d.scene->Clear();
        d.nodesByName.clear();
    }
    if (d.headerSceneInfo) {
        document->SetDocumentInfo(d.headerSceneInfo);
        d.headerSceneInfo = nullptr;
    }
}

void FbxFormat7Reader::EndRead(FbxDocument* /*document*/, FbxIO* /*io*/, bool /*ok*/) {
    GetImpl().scene = nullptr;
}

bool FbxFormat7Reader::ReadSections(FbxDocument* document, FbxIO& parser, bool /*borrowed*/) {
    FbxFormat7ReaderImpl& d = GetImpl();
    FbxStatus& status = GetStatus();
    FbxIO* io = &parser;
    bool result = true;
    if (d.scene && result && io->FieldReadBegin("GlobalSettings")) {
        if (d.EnterBlock()) {
            d.ReadGlobalSettings(d.scene->GetGlobalSettings());
            io->FieldReadBlockEnd();
        }
        io->FieldReadEnd();
    }
    if (result)
        result = d.ReadDocumentsSection(document);

    FbxReferenceRecordList references;
    if (result) {
        d.ReadReferencesSection(document, references);
        // An external reference that stays unresolved leaves a message; the read goes on.
        d.ResolveAllReferences(references, document);
    }

    std::vector<std::string> typeList;
    if (result)
        d.ReadDefinitionsSection(document, typeList);

    d.progressPaused = false;
    if (result) {
        d.ReadSwitcherSection();
        io->FieldReadResetPosition();
        result = d.ReadObjectsSection(document, typeList, references);
    }
    d.progressPaused = true;

    if (d.scene && result)
        d.MoveProducerCamerasAndSwitchers();

    if (result) {
        if (d.BoolOption(kTextureOption, true))
            d.FixupTextures(document, "");
        d.ReadConnectionsSection(document);
        if (d.BoolOption(kAnimationOption, true) && !d.takeInfos.empty()) {
            const bool takesRead = d.ReadTakesSection(document);
            if (d.scene && !takesRead)
                result = false;
            else if (d.scene)
                DetectCurveNodeTransformTypes(*document);
        }
        if (result)
            result = d.ExtractEmbeddedMedia(document);
    }

    if (d.scene && result) {
        d.scene->FixInheritType(d.scene->GetRootNode());
        d.RemapCameraSwitcherIndices(d.scene);
        // Trim surfaces are carried as objects without boundaries: they have
        // no regions to rebuild.
        if (d.BoolOption(kFbx7ShapeOption, true))
            d.ConvertRelativeShapes(d.scene);
        d.FixLayeredTextureAlphas(d.scene);
        const int version = d.FileVersion();
        if (version <= 7200)
            d.FixLegacyLights(d.scene); // characters are carried without their rig: nothing to upgrade
        if (version <= 7400)
            d.FixConstraintLinks(d.scene);
    }

    // Damage that did not stop the read fails it now that all of the file
    // that could be read is in the document.
    if (result && d.failedBlocks > 0) {
        status.SetCodeMessage(FbxStatus::eInvalidFile, "File is corrupted %s", io->GetFullPath());
        result = false;
    }
    if (result && d.refusedConnections > 0) {
        status.SetCodeMessage(FbxStatus::eInvalidFile,
                              "File is corrupted (or invalid): %d connection(s) would make a node its own "
                              "ancestor, give the root node a parent or make a document its own member",
                              d.refusedConnections);
        result = false;
    }

    if (result) {
        // The file's media folder, when it has one, is recorded in the
        // document information.
        const std::string folder = d.MediaFolder(false);
        if (!folder.empty()) {
            FbxDocumentInfo* info = document->GetDocumentInfo();
            if (!info) {
                info = FbxDocumentInfo::Create(&d.manager, "");
                document->SetDocumentInfo(info);
            }
            if (info)
                info->EmbeddedUrl.Set<FbxString>(folder);
        }
        d.StripDocumentPrefixes(document);
    }
    return result;
}

} // namespace fbx
