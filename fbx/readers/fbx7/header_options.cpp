// What the importer learns before a document is read: the header options
// pass (password, counts of top-level records, takes) and the two prescans
// that an open can run (global settings, object counts per type).
#include <string>

#include "fbx/core/status.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/import/io_settings.h"
#include "fbx/readers/fbx7/fbx7_reader.h"
#include "fbx/readers/fbx7/fbx7_reader_impl.h"
#include "fbx/scene/document_info.h"

namespace fbx {

namespace {

// Gathers facts about a file ahead of the full read, working through one parser shared by the
// reader's methods. The header pass replaces the reader's scene info with a clone of the header's,
// then, if asked to parse, scans the main section into the import settings and goes on to the
// takes. The two prescans are separate entries that fill a settings object and the per-type
// counts.
constexpr const char kPasswordEnable[] = "Import|AdvOptGrp|FileFormat|Fbx|Password_Enable";
constexpr const char kModelCount[] = "Import|AdvOptGrp|FileFormat|Fbx|Model_Count";
constexpr const char kTemplate[] = "Import|AdvOptGrp|FileFormat|Fbx|Template";
constexpr const char kDeviceCount[] = "Import|AdvOptGrp|FileFormat|Fbx|Device_Count";

} // namespace

// Without `parse` the result is false even though the scene info may already have been replaced,
// so false does not by itself mean an error.
bool FbxFormat7Reader::ReadHeaderOptions(FbxIO* parser, bool parse) {
    FbxFormat7ReaderImpl& d = GetImpl();
    ParserScope scope(*this, parser);
    if (!parser && !OwnParserReady()) {
        GetStatus().SetCodeMessage(FbxStatus::eFailure, "File not opened");
        return false;
    }
    // The old scene info is destroyed even when cloning fails or yields another type; `sceneInfo`
    // is then null.
    if (d.headerSceneInfo) {
        FbxObject* clone = d.headerSceneInfo->Clone(FbxObject::eReferenceClone, nullptr);
        FbxDocumentInfo* info = FbxCast<FbxDocumentInfo>(clone);
        if (clone && !info)
            clone->Destroy();
        if (d.sceneInfo)
            d.sceneInfo->Destroy();
        d.sceneInfo = info;
    }
    if (!parse)
        return false;
    FbxIO& io = d.IO();
    // A section that is already open is read in place and left open; only one opened here is
    // closed here.
    if (io.ProjectGetCurrentSection() >= 0) {
        d.ReadHeaderInfo();
        return true;
    }
    if (!io.ProjectOpenMainSection())
        return false;
    d.ReadHeaderInfo();
    io.ProjectCloseSection();
    return true;
}

void FbxFormat7ReaderImpl::ReadHeaderInfo() {
    FbxIO& io = IO();
    io.FieldReadResetPosition();
    if (settings) {
        settings->SetBoolProp(kPasswordEnable, io.IsPasswordProtected());
        settings->SetIntProp(kModelCount, io.FieldGetCount("Model"));
    }
    while (io.FieldReadBegin("Model")) {
        const std::string name = io.FieldReadS();
        io.FieldReadEnd();
        // Only the part after the last colon is compared: in "Model::~fbxexport~" the last colon
        // is at 6, so comparison starts at 7. A name without a colon is compared whole.
        const size_t colon = name.rfind(':');
        if (name.compare(colon == std::string::npos ? 0 : colon + 1, std::string::npos, "~fbxexport~") == 0) {
            if (settings)
                settings->SetBoolProp(kTemplate, true);
            break;
        }
    }
    if (settings)
        settings->SetIntProp(kDeviceCount, io.FieldGetCount("Device"));
    ReadTakeInfo();
    io.FieldReadResetPosition();
}

void FbxFormat7ReaderImpl::PrescanGlobalSettings(FbxGlobalSettings* settingsObject, bool openAndClose) {
    FbxIO& io = IO();
    // True only once the "Objects" block has been entered, so the cleanup ends no block that was
    // never begun.
    bool insideObjects = false;
    bool ready = true;
    if (openAndClose) {
        if (!io.ProjectOpenMainSection())
            return;
        int major = 0, minor = 0, revision = 0;
        FbxIO::SplitVersionNumber(io.ProjectGetSectionVersion(0), major, minor, revision);
        // Files of version 7.0 keep "GlobalSettings" inside "Objects".
        if (minor == 0) {
            ready = io.FieldReadBegin("Objects") && EnterBlock();
            insideObjects = ready;
        }
    }
    if (ready && io.FieldReadBegin("GlobalSettings")) {
        if (EnterBlock()) {
            ReadGlobalSettings(settingsObject);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    if (openAndClose) {
        if (insideObjects)
            io.FieldReadBlockEnd();
        io.FieldReadEnd();
        io.FieldReadResetPosition();
        io.ProjectCloseSection();
    }
}

// Opens and closes no section itself, unlike the settings prescan with `openAndClose`.
void FbxFormat7ReaderImpl::PrescanDefinitionCounts() { FbxPrescanDefinitionCounts(IO(), typeCounts); }

} // namespace fbx
