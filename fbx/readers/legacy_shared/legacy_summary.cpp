/*
 * Moves what a legacy header tells about a file into the import settings, the take information and
 * a document information object. The summary path finds its extension section, reads flags and
 * counts, and then hands over to the scene information callback and the take reader, all inside
 * the same open block. The other functions work on the section or block the parser already stands
 * in. Settings may be null, in which case the fields are read and not stored.
 */
#include "fbx/readers/legacy_shared/legacy_summary.h"

#include <string>

#include "fbx/fileio/fbx_io.h"
#include "fbx/import/io_settings.h"
#include "fbx/readers/legacy_shared/legacy_header.h"
#include "fbx/readers/legacy_shared/legacy_thumbnail.h"
#include "fbx/scene/document_info.h"

namespace fbx {

namespace {

// The template and password flags and the content counts of the summary
// block the parser stands in; answers the summary's version.
int ReadSummaryFields(FbxIO& io, FbxIOSettings* settings) {
    // A summary without a version counts as 100, which is below the 101 that LegacyReadSummary
    // asks for before it reads scene information.
    const int version = io.FieldReadIByName("Version", 100);
    const bool isTemplate = io.FieldReadBoolByName("Template", false);
    const bool passwordProtected = io.FieldReadBoolByName("PasswordProtection", false);
    if (settings) {
        settings->SetBoolProp(legacy_options::kTemplate, isTemplate);
        settings->SetBoolProp(legacy_options::kPasswordEnable, passwordProtected);
    }
    if (io.FieldReadBegin("ContentCount")) {
        if (io.FieldReadBlockBegin()) {
            static const struct {
                const char* field;
                const char* option;
            } kContent[] = {
                {"Model", legacy_options::kModelCount},           {"Device", legacy_options::kDeviceCount},
                {"Character", legacy_options::kCharacterCount},   {"Actor", legacy_options::kActorCount},
                {"Constraint", legacy_options::kConstraintCount}, {"Media", legacy_options::kMediaCount},
            };
            for (const auto& entry : kContent) {
                // A count missing from the block is stored as 0. Without a "ContentCount" block
                // the count options keep what they held before.
                const int count = io.FieldReadIByName(entry.field, 0);
                if (settings)
                    settings->SetIntProp(entry.option, count);
            }
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    return version;
}

} // namespace

bool LegacyReadSummary(FbxIO& io, FbxIOSettings* settings, FbxStatus& status, FbxTakeInfoArray& takes,
                       const std::function<void()>& readSceneInfo, FbxManager* manager) {
    bool found = false;
    // Runs from the last section down and stops at the first hit, leaving that section and its
    // "Summary" field open for the code below. A section without a summary is closed before the
    // next one is opened.
    for (int section = io.ProjectGetExtensionSectionCount() - 1; section >= 0 && !found; --section) {
        if (!io.ProjectOpenExtensionSection(section))
            continue;
        found = io.FieldReadBegin("Summary");
        if (!found)
            io.ProjectCloseSection();
    }
    if (!found)
        return false;
    // A summary without a block still counts as found: the answer is true, though no flag, count
    // or take is read.
    if (!io.FieldReadBlockBegin()) {
        io.FieldReadEnd();
        io.ProjectCloseSection();
        return true;
    }
    if (ReadSummaryFields(io, settings) >= 101)
        readSceneInfo();
    ReadLegacyTakeInfo(io, status, settings, takes, manager);
    io.FieldReadBlockEnd();
    io.FieldReadEnd();
    io.ProjectCloseSection();
    return true;
}

void LegacyReadHeaderModels(FbxIO& io, FbxIOSettings* settings) {
    // Earlier reads may have moved the parser past some models, so the search goes back to the
    // start of the section.
    io.FieldReadResetPosition();
    if (settings) {
        settings->SetBoolProp(legacy_options::kPasswordEnable, io.IsPasswordProtected());
        settings->SetIntProp(legacy_options::kModelCount, io.FieldGetCount("Model"));
    }
    while (io.FieldReadBegin("Model")) {
        const std::string fullName = io.FieldReadS();
        io.FieldReadEnd();
        // For "Model::~fbxexport~" the last colon is at index 6, so the rest from index 7 is
        // "~fbxexport~". A name without a colon is compared whole.
        const std::size_t colon = fullName.rfind(':');
        const std::string rest = colon == std::string::npos ? fullName : fullName.substr(colon + 1);
        if (rest == "~fbxexport~") {
            if (settings)
                settings->SetBoolProp(legacy_options::kTemplate, true);
            // One such model settles the question. When there is none, the template option is left
            // as it was, not set to false.
            break;
        }
    }
}

void LegacyReadMetaData(FbxIO& io, FbxDocumentInfo& info) {
    if (!io.FieldReadBegin("MetaData"))
        return;
    if (io.FieldReadBlockBegin()) {
        io.FieldReadIByName("Version", 0);
        info.mTitle = io.FieldReadSByName("Title", "");
        info.mSubject = io.FieldReadSByName("Subject", "");
        info.mAuthor = io.FieldReadSByName("Author", "");
        info.mKeywords = io.FieldReadSByName("Keywords", "");
        info.mRevision = io.FieldReadSByName("Revision", "");
        info.mComment = io.FieldReadSByName("Comment", "");
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
}

FbxDocumentInfo* LegacyReadUserDataInfo(FbxIO& io, FbxManager& manager, const std::string& type) {
    if (type != "UserData")
        return nullptr;
    FbxDocumentInfo* info = FbxDocumentInfo::Create(&manager, "");
    // Null here means that the object could not be made; callers see the same answer as for a
    // foreign type.
    if (!info)
        return nullptr;
    io.FieldReadIByName("Version", 0);
    info->SetSceneThumbnail(LegacyReadThumbnail(io, io, manager));
    LegacyReadMetaData(io, *info);
    return info;
}

FbxDocumentInfo* LegacyReadSceneInfoRecord(FbxIO& io,
                                           const std::function<FbxDocumentInfo*(const std::string&)>& read) {
    if (!io.FieldReadBegin("SceneInfo"))
        return nullptr;
    FbxDocumentInfo* info = nullptr;
    if (io.FieldReadBlockBegin()) {
        // The callback runs while the block is open, so it can read more fields by name, as
        // LegacyReadUserDataInfo does. It gets an empty type when the field is missing, and a null
        // answer is passed on.
        info = read(io.FieldReadSByName("Type", ""));
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
    return info;
}

} // namespace fbx
