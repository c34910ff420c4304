/*
 * Hands a header's render resolution to the reader and builds the list of takes from the "Takes"
 * block. The name of a take comes from the main file; its description and time spans come from its
 * own file when that opens, else from its block where the version allows. The current take option
 * is written along the way and settled only at the end, once all the names are known.
 */
#include "fbx/readers/legacy_shared/legacy_header.h"

#include <algorithm>

#include "fbx/core/path_utils.h"
#include "fbx/core/status.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/fileio/file_header_info.h"
#include "fbx/import/io_settings.h"
#include "fbx/import/reader.h"
#include "fbx/readers/legacy_shared/legacy_thumbnail.h"
#include "fbx/readers/take_file_path.h"
#include "platform/file_system.h"

namespace fbx {

// A zero width or height or an empty mode makes the resolution incomplete, and the reader then
// keeps what it has. The camera name is passed on even when empty.
void KeepHeaderRenderResolution(FbxReader& reader, const FbxIOFileHeaderInfo& header) {
    const FbxIODefaultRenderResolution& r = header.mDefaultRenderResolution;
    if (r.mResolutionW != 0.0 && r.mResolutionH != 0.0 && !r.mResolutionMode.empty())
        reader.SetDefaultRenderResolution(r.mCameraName.c_str(), r.mResolutionMode.c_str(), r.mResolutionW,
                                          r.mResolutionH);
}

namespace {

// Looks the fields up by name wherever the cursor stands, so it serves the take's block in the
// main file and a newly opened take file alike.
void ReadTakeValues(FbxIO& io, FbxTakeInfo& take) {
    take.mDescription = io.FieldReadSByName("Comments", "");
    take.mLocalTimeSpan = io.FieldReadTSByName("LocalTime");
    take.mReferenceTimeSpan = io.FieldReadTSByName("ReferenceTime");
}

} // namespace

std::string LegacyTakeFilePath(const FbxIO& io, const std::string& name) { return TakeFilePath(io, name); }

void ReadLegacyTakeInfo(FbxIO& io, FbxStatus& status, FbxIOSettings* settings, FbxTakeInfoArray& takes,
                        FbxManager* manager) {
    // The values, and the thumbnail, from the take's block in the main file.
    auto readFromBlock = [&](FbxTakeInfo& take) {
        ReadTakeValues(io, take);
        if (manager)
            take.SetTakeThumbnail(LegacyReadThumbnail(io, io, *manager));
    };
    // The list and the option are reset before "Takes" is looked for, so a file without that block
    // leaves no takes or name from an earlier read.
    takes.clear();
    auto setCurrent = [settings](const std::string& name) {
        if (settings)
            settings->SetStringProp(legacy_options::kCurrentTakeName, name);
    };
    setCurrent("");
    if (!io.FieldReadBegin("Takes"))
        return;
    bool currentFound = false;
    if (io.FieldReadBlockBegin()) {
        const std::string current = io.FieldReadSByName("Current", "");
        // Provisional: the name stays only if one of the takes read below has it.
        setCurrent(current);
        while (io.FieldReadBegin("Take")) {
            auto take = std::make_unique<FbxTakeInfo>();
            take->mName = io.FieldReadS();
            if (io.FieldReadBlockBegin()) {
                if (io.FieldReadBegin("FileName")) {
                    const std::string fileName = io.FieldReadS();
                    // Closed before the fallback below, which looks up its fields in the take's
                    // block and not inside "FileName".
                    io.FieldReadEnd();
                    const std::string path = TakeFilePath(io, fileName);
                    // A take file that cannot be opened is no failure: its
                    // take falls back on the block or stays empty. Only an
                    // ordinary file is opened (a pipe might never answer).
                    FbxStatus fileStatus;
                    FbxIO takeFile(fileStatus);
                    if (!path.empty() && platform::IsRegularFile(path) &&
                        takeFile.ProjectOpenDirect(path.c_str(), nullptr, false, true)) {
                        ReadTakeValues(takeFile, *take);
                        takeFile.ProjectClose();
                        // The take has its own status, so only an error from a file that did open
                        // reaches the caller. The take is still added to the list, and the loop
                        // goes on.
                        if (fileStatus.Error())
                            status = fileStatus; // a take file that is corrupted
                    } else if (io.IsVersion2000OrLater()) {
                        // In an older file a take whose own file does not open keeps just its
                        // name.
                        readFromBlock(*take);
                    }
                } else {
                    readFromBlock(*take);
                }
                io.FieldReadBlockEnd();
            }
            // Stands outside the block test, so a take without a block is listed too, with its
            // name alone.
            take->mImportName = take->mName;
            currentFound = currentFound || take->mName == current;
            takes.push_back(std::move(take));
            io.FieldReadEnd();
        }
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
    // With "Current" naming "Run" but only "Walk" and "Idle" in the block, the option becomes
    // "Walk".
    if (!currentFound)
        setCurrent(takes.empty() ? std::string() : takes.front()->mName);
}

} // namespace fbx
