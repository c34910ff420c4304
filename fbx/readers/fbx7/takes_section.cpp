// The "Takes" section: the takes of the file with their time spans and which
// one is current, read into take information by the header options pass;
// the read copies the takes still selected into the scene.
#include <string>
#include <unordered_map>

#include "fbx/animation/anim_stack.h"
#include "fbx/core/status.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/import/io_settings.h"
#include "fbx/readers/fbx7/fbx7_reader_impl.h"
#include "fbx/readers/take_file_path.h"
#include "fbx/scene/scene.h"
#include "fbx/scene/thumbnail.h"
#include "platform/file_system.h"

namespace fbx {

namespace {

constexpr const char kCurrentTakeName[] = "Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name";

void ReadTakeValues(FbxIO& io, FbxTakeInfo& take) {
    take.mDescription = io.FieldReadSByName("Comments", "");
    take.mLocalTimeSpan = io.FieldReadTSByName("LocalTime");
    take.mReferenceTimeSpan = io.FieldReadTSByName("ReferenceTime");
}

} // namespace

void FbxFormat7ReaderImpl::ReadTakeInfo() {
    FbxIO& io = IO();
    takeInfos.clear();
    auto setCurrent = [this](const std::string& name) {
        if (settings)
            settings->SetStringProp(kCurrentTakeName, name);
    };
    setCurrent("");
    if (!io.FieldReadBegin("Takes"))
        return;
    bool currentFound = false;
    if (EnterBlock()) {
        const std::string current = io.FieldReadSByName("Current", "");
        setCurrent(current);
        while (io.FieldReadBegin("Take")) {
            auto take = std::make_unique<FbxTakeInfo>();
            take->mName = io.FieldReadS();
            if (EnterBlock()) {
                bool fromMainFile = true;
                if (io.FieldReadBegin("FileName")) {
                    const std::string fileName = io.FieldReadS();
                    io.FieldReadEnd();
                    // Only an ordinary file in the main file's folder or below
                    // it is opened: a folder, a device or a pipe could not be
                    // read or might never end, and a file elsewhere is none of
                    // the main file's business.
                    const std::string path = TakeFilePath(io, fileName);
                    const FbxStatus before = status;
                    FbxIO takeFile(status);
                    takeFile.SetFbx7Support(true); // a take file may be of the main file's version
                    if (!path.empty() && platform::IsRegularFile(path) &&
                        takeFile.ProjectOpenDirect(path.c_str(), nullptr, false, true)) {
                        ReadTakeValues(takeFile, *take);
                        takeFile.ProjectClose();
                        fromMainFile = false;
                    } else {
                        // A take file that cannot be read is no error.
                        status = before;
                        fromMainFile = io.IsVersion2000OrLater();
                    }
                }
                if (fromMainFile) {
                    ReadTakeValues(io, *take);
                    take->SetTakeThumbnail(ReadThumbnailBlock());
                }
                io.FieldReadBlockEnd();
            }
            take->mImportName = take->mName;
            currentFound = currentFound || take->mName == current;
            takeInfos.push_back(std::move(take));
            io.FieldReadEnd();
        }
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
    if (!currentFound)
        setCurrent(takeInfos.empty() ? std::string() : takeInfos.front()->mName);
}

bool FbxFormat7ReaderImpl::ReadTakesSection(FbxDocument* document) {
    FbxScene* takeScene = FbxCast<FbxScene>(document);
    if (!takeScene)
        return true;
    FbxIO& io = IO();
    if (!io.FieldReadBegin("Takes"))
        return true;
    if (!EnterBlock()) {
        io.FieldReadEnd();
        return true;
    }
    // The first take of each name, and the first stack, found by name.
    std::unordered_map<std::string, const FbxTakeInfo*> byName;
    for (const auto& take : takeInfos)
        byName.emplace(take->mName, take.get());
    const FbxAnimStackNames stacks(*takeScene);
    while (io.FieldReadBegin("Take")) {
        const std::string name = io.FieldReadS();
        const auto found = name.empty() ? byName.end() : byName.find(name);
        if (found != byName.end() && found->second->mSelect)
            takeScene->SetTakeInfo(*found->second, stacks.Find(name));
        io.FieldReadEnd();
    }
    io.FieldReadBlockEnd();
    io.FieldReadEnd();
    return true;
}

} // namespace fbx
