/*
 * Walks the two large sections of a legacy file by pairing begin and end calls on the parser, so
 * that a record or block that was entered is left again before control returns. The callbacks read
 * the content, while the code here decides which records reach them. Objects are visited type by
 * type, takes in file order. A take's content may come from a second parser opened on a file of
 * its own.
 */
#include "fbx/readers/legacy_shared/legacy_sections.h"

#include <memory>
#include <string>
#include <unordered_map>

#include "fbx/animation/anim_stack.h"
#include "fbx/core/manager.h"
#include "fbx/core/status.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/import/io_settings.h"
#include "fbx/readers/format_reader.h"
#include "fbx/readers/legacy_shared/legacy_header.h"
#include "fbx/readers/legacy_shared/legacy_take_reader.h"
#include "fbx/scene/scene.h"
#include "platform/file_system.h"

namespace fbx {

bool LegacyReadObjectsSection(FbxIO& io, const FbxManager& manager, const std::vector<std::string>& types,
                              const std::function<void(const std::string& type)>& read) {
    if (!io.FieldReadBegin("Objects"))
        return true;
    if (!io.FieldReadBlockBegin()) {
        io.FieldReadEnd();
        return true;
    }
    bool full = false; // the objects passed the file's allowance
    for (const std::string& type : types) {
        while (!full && io.FieldReadBegin(type.c_str())) {
            // The charge comes before the read, so a record past the allowance never reaches
            // `read`. It has been begun by then and must still be ended; `full` then stops the
            // outer loop too.
            if (!io.SpendObjectAllowance(manager.GetLiveObjectCount(), type.c_str())) {
                full = true;
                io.FieldReadEnd();
                break;
            }
            read(type);
            io.FieldReadEnd();
        }
        if (full)
            break;
    }
    io.FieldReadBlockEnd();
    io.FieldReadEnd();
    return !full;
}

void LegacyReadTakesSection(FbxIO& io, FbxScene& scene, const FbxTakeInfoArray& takeInfos,
                            const FbxIOSettings* settings, const FbxAnimStackNames& stacks,
                            const std::function<bool(FbxTakeInfo&)>& readTake) {
    // The first take information of each name.
    std::unordered_map<std::string, FbxTakeInfo*> byName;
    for (const std::unique_ptr<FbxTakeInfo>& info : takeInfos)
        if (info)
            byName.emplace(info->mName, info.get());
    if (io.FieldReadBegin("Takes")) {
        if (LegacyEnterBlock(io)) {
            while (io.FieldReadBegin("Take")) {
                const std::string name = io.FieldReadS();
                // An empty name is not looked up, so a nameless record cannot match take
                // information that has no name either.
                const auto found = name.empty() ? byName.end() : byName.find(name);
                FbxTakeInfo* takeInfo = found == byName.end() ? nullptr : found->second;
                // The block is entered last in this test, so a take that is unknown or not
                // selected is passed over with nothing but its record to end.
                if (takeInfo && takeInfo->mSelect && LegacyEnterBlock(io)) {
                    if (readTake(*takeInfo))
                        scene.SetTakeInfo(*takeInfo, stacks.Find(takeInfo->mName));
                    io.FieldReadBlockEnd();
                }
                io.FieldReadEnd();
            }
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    const FbxString current =
        settings ? settings->GetStringProp(legacy_options::kCurrentTakeName, "") : FbxString();
    // Comes after the takes, since those read above are in the scene only now. It also runs when
    // the file has no "Takes" section.
    if (scene.GetTakeInfo(current))
        scene.ActiveAnimStackName.Set<FbxString>(current);
}

bool LegacyReadTakeSource(FbxIO& io, const FbxIOSettings* settings, std::string& reason,
                          const std::function<bool(FbxIO&)>& readContent) {
    if (!io.FieldReadBegin("FileName"))
        return readContent(io);
    const std::string fileName = io.FieldReadS();
    // The field is closed before any content is read, so that `readContent` starts at the level of
    // the take's block.
    io.FieldReadEnd();
    const std::string path = LegacyTakeFilePath(io, fileName);
    // A take file that cannot be opened is no failure of its own: a later
    // file keeps the take in its block as well.
    FbxStatus fileStatus;
    std::unique_ptr<FbxIO> takeFile = FbxNewFieldParser(fileStatus, settings);
    if (!path.empty() && platform::IsRegularFile(path) &&
        takeFile->ProjectOpenDirect(path.c_str(), nullptr, false, true)) {
        // The answer is kept until the take file is closed. Once that file has opened, a false
        // answer is final and the block is not tried.
        const bool read = readContent(*takeFile);
        takeFile->ProjectClose();
        return read;
    }
    if (io.IsVersion2000OrLater())
        return readContent(io);
    reason = "its take file \"" + fileName + "\" could not be opened";
    return false;
}

} // namespace fbx
