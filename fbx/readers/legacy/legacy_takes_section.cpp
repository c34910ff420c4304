/*
 * Walks the takes of a file and hands the wanted ones to a callback, then picks the scene's active
 * animation stack. Takes are matched by name against information gathered earlier, so that list
 * must be filled beforehand. The active stack is settled last because it depends on which takes
 * the scene has received.
 */
#include "fbx/readers/legacy/legacy_takes_section.h"

#include <string>
#include <unordered_map>

#include "fbx/fileio/fbx_io.h"
#include "fbx/fileio/io_settings.h"
#include "fbx/readers/legacy/legacy_header.h"
#include "fbx/readers/legacy/legacy_take_reader.h"
#include "fbx/scene/scene.h"

namespace fbx {

void LegacyReadTakesSection(FbxIO& io, FbxScene& scene, const FbxTakeInfoArray& takeInfos,
                            const FbxIOSettings* settings,
                            const std::function<bool(FbxTakeInfo&)>& readTake) {
    // The first take information of each name.
    std::unordered_map<std::string, FbxTakeInfo*> byName;
    // emplace does not replace an existing key, which is what keeps the first of two equal names.
    // The map borrows its pointers, so readTake must not remove entries from the list.
    for (const std::unique_ptr<FbxTakeInfo>& info : takeInfos)
        if (info)
            byName.emplace(info->mName, info.get());
    if (io.FieldReadBegin("Takes")) {
        if (LegacyEnterBlock(io)) {
            while (io.FieldReadBegin("Take")) {
                const std::string name = io.FieldReadS();
                const auto found = name.empty() ? byName.end() : byName.find(name);
                FbxTakeInfo* takeInfo = found == byName.end() ? nullptr : found->second;
                // Entering the block comes last in the test, so it is entered only for a take that
                // will be read, and the block end below stays matched.
                if (takeInfo && takeInfo->mSelect && LegacyEnterBlock(io)) {
                    if (readTake(*takeInfo))
                        scene.SetTakeInfo(*takeInfo);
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
    // This also runs when the file has no "Takes" section, since the scene may already hold the
    // take.
    if (scene.GetTakeInfo(current))
        scene.ActiveAnimStackName.Set<FbxString>(current);
}

} // namespace fbx
