// The read of an opened 7.x file into a document: the order of its
// sections, which failures stop the read, the import events, and the
// repairs that follow the sections.
#include <string>
#include <vector>

#include "fbx/animation/anim_curve_node.h"
#include "fbx/core/manager.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/fileio/import_events.h"
#include "fbx/fileio/io_settings.h"
#include "fbx/fileio/status.h"
#include "fbx/readers/fbx7/fbx7_reader.h"
#include "fbx/readers/fbx7/fbx7_reader_impl.h"
#include "fbx/scene/document.h"
#include "fbx/scene/document_info.h"
#include "fbx/scene/scene.h"

namespace fbx {

namespace {

constexpr const char kPassword[] = "Import|AdvOptGrp|FileFormat|Fbx|Password";
constexpr const char kAnimationOption[] = "Import|AdvOptGrp|FileFormat|Fbx|Animation";
constexpr const char kMediaFolderOption[] = "Import|IncludeGrp|EmbedTexture|EmbededMediaFolder";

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

bool FbxFormat7Reader::Read(FbxDocument* document, FbxIO* parser) {
    FbxFormat7ReaderImpl& d = GetImpl();
    FbxStatus& status = GetStatus();
    if (!document) {
        status.SetCodeMessage(FbxStatus::eFailure, "Invalid document handle");
        return false;
    }
    FbxManager& manager = document->GetFbxManager() ? *document->GetFbxManager() : GetManager();
    d.scene = FbxCast<FbxScene>(document);
    manager.EmitPluginsEvent(FbxEventPreImport(document));

    d.ClearTemplates();
    // The objects of an earlier read may be gone: neither map keeps them.
    d.idToObject.clear();
    d.objectToId.clear();
    d.failedBlocks = 0;
    d.refusedConnections = 0;

    bool result = true;
    FbxFormat7ExternalParserScope scope(d, parser);
    if (!parser && !(d.parser && d.fileOpen)) {
        status.SetCodeMessage(FbxStatus::eFailure, "File not opened");
        result = false;
    }
    FbxIO* io = result ? &d.IO() : nullptr;
    const FbxXRefManager* savedXRefManager = nullptr;
    if (io) {
        savedXRefManager = io->GetXRefManager();
        io->SetXRefManager(&manager.GetXRefManager());
        if (io->ProjectGetCurrentSection() < 0) {
            if (!io->ProjectOpenMainSection()) {
                status.SetCodeMessage(FbxStatus::eFailure, "File is corrupted (or invalid)");
                result = false;
            }
        } else if (!parser) {
            io->FieldReadResetPosition();
        }
        if (result && !parser && io->IsPasswordProtected()) {
            const FbxString password = d.settings ? d.settings->GetStringProp(kPassword, "") : FbxString();
            if (!io->IsPasswordValid(password.c_str())) {
                status.SetCodeMessage(FbxStatus::ePasswordError, "Wrong password");
                result = false;
            }
        }
    }

    if (d.scene) {
        d.scene->Clear();
        d.nodesByName.clear();
    }
    if (d.headerSceneInfo) {
        document->SetDocumentInfo(d.headerSceneInfo);
        d.headerSceneInfo = nullptr;
    }

    if (d.scene && result && io->FieldReadBegin("GlobalSettings")) {
        if (d.EnterBlock()) {
            d.ReadGlobalSettings(d.scene->GetGlobalSettings());
            io->FieldReadBlockEnd();
        }
        io->FieldReadEnd();
    }
    if (result)
        result = d.ReadDocumentsSection(document);

    // The "References" records and their resolution against the other
    // documents of the manager join here with the external-reference reader.
    FbxReferenceRecordList references;

    std::vector<std::string> typeList;
    if (result)
        d.ReadDefinitionsSection(document, typeList);

    d.progressPaused = false;
    if (result) {
        // The "Switcher" settings of a scene join here with the camera switchers.
        io->FieldReadResetPosition();
        result = d.ReadObjectsSection(document, typeList, references);
    }
    d.progressPaused = true;

    // For a scene, the nodes of producer cameras and camera switchers move
    // into the scene's camera settings here, with the camera fix-ups.

    if (result) {
        // With the "Texture" option (default true), the texture fix-up joins
        // here with the texture reader.
        d.ReadConnectionsSection(document);
        if (d.BoolOption(kAnimationOption, true) && !d.takeInfos.empty()) {
            const bool takesRead = d.ReadTakesSection(document);
            if (d.scene && !takesRead)
                result = false;
            else if (d.scene)
                DetectCurveNodeTransformTypes(*document);
        }
        // The "Embedding" section joins here with the extraction of embedded media.
    }

    if (d.scene && result) {
        d.scene->FixInheritType(d.scene->GetRootNode());
        // The repairs of camera switchers, trim surfaces, relative shapes,
        // layered texture alphas and of files up to 7.2 and 7.4 join here.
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
        const FbxString parent = d.settings ? d.settings->GetStringProp(kMediaFolderOption, "") : FbxString();
        const std::string folder = io->GetMediaDirectory(false, parent.empty() ? nullptr : parent.c_str());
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
    if (result)
        manager.EmitPluginsEvent(FbxEventPostImport(document));
    d.scene = nullptr;
    if (io)
        io->SetXRefManager(savedXRefManager);
    return result;
}

} // namespace fbx
