// The "Embedding" section: media files a file carries, written into its
// media folder, and the file-name properties of the objects that use them
// pointed at the written files. The names a file records are not to be
// trusted: only their plain file-name part is used, always inside the media
// folder, and only into files that did not exist before (or that hold the
// same bytes already).
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fbx/core/status.h"
#include "fbx/core/xref_manager.h"
#include "fbx/fileio/embedded_media.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/video.h"
#include "fbx/import/io_settings.h"
#include "fbx/readers/fbx7/embedding_section.h"
#include "fbx/readers/fbx7/fbx7_reader_impl.h"

namespace fbx {

namespace {

// Takes the length of the property's value from the budget; false, taking
// nothing, once the budget is spent.
bool SpendOnRewrite(const FbxProperty& property, uint64_t& budget) {
    if (budget == 0)
        return false;
    const uint64_t cost = property.Get<FbxString>().size() + 1;
    budget = cost < budget ? budget - cost : 0;
    return true;
}

} // namespace

std::string FbxReplaceUrlPart(const std::string& text, int index, const std::string& replacement) {
    if (text.empty())
        return std::string();
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t bar = text.find('|'); bar != std::string::npos; bar = text.find('|', start)) {
        parts.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    parts.push_back(text.substr(start));
    if (index >= 0 && static_cast<size_t>(index) < parts.size())
        parts[static_cast<size_t>(index)] = replacement;
    std::string result;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            result += '|';
        result += parts[i];
    }
    return result;
}

FbxBinaryDataFileSink::FbxBinaryDataFileSink(FbxEmbeddedFilePlacer& placer, const std::string& recordedName,
                                             uint64_t sizeLimit)
    : placer_(placer), name_(FbxPlainMediaFileName(recordedName)), sizeLimit_(sizeLimit) {}

bool FbxBinaryDataFileSink::Begin(int64_t totalSize) {
    bytes_.clear();
    total_ = 0;
    if (name_.empty() || totalSize < 0 || static_cast<uint64_t>(totalSize) > sizeLimit_)
        return false;
    total_ = static_cast<uint64_t>(totalSize);
    return true;
}

bool FbxBinaryDataFileSink::Write(const void* bytes, size_t length) {
    if (length > total_ - bytes_.size())
        return false;
    const unsigned char* first = static_cast<const unsigned char*>(bytes);
    bytes_.insert(bytes_.end(), first, first + length);
    return true;
}

std::string FbxBinaryDataFileSink::Finish() { return placer_.Place(name_, bytes_); }

bool FbxFormat7ReaderImpl::ExtractEmbeddedMedia(FbxDocument* /*document*/) {
    FbxIO& io = IO();
    if (!io.FieldReadBegin("Embedding"))
        return true;
    if (!ExtractsEmbeddedData() || !EnterBlock()) {
        io.FieldReadEnd();
        return true;
    }
    std::string mediaFolder;
    std::optional<FbxEmbeddedFilePlacer> placer;
    uint64_t rewriteBudget = io.GetDecodedBytesLimit();
    const int files = io.FieldGetCount("File");
    for (int i = 0; i < files; ++i) {
        if (!io.FieldReadBeginIndex("File", i))
            break;
        if (mediaFolder.empty()) {
            mediaFolder = MediaFolder(true);
            if (mediaFolder.empty()) {
                io.FieldReadEnd();
                status.SetCodeMessage(FbxStatus::eFailure,
                                      "Unable to create .fbm folder to extract embedded files");
                break;
            }
            placer.emplace(mediaFolder);
        }
        if (EnterBlock()) {
            const std::string fileName = io.FieldReadSByName("Filename", "");
            std::string written;
            if (io.FieldReadBegin("Content")) {
                FbxBinaryDataFileSink sink(*placer, fileName, io.GetFileSize());
                if (ReadBinaryDataProperty(sink))
                    written = sink.Finish();
                io.FieldReadEnd();
            }
            // Consumers are pointed only at a file that was written.
            if (io.FieldReadBegin("Consumers")) {
                if (!written.empty())
                    ReadMediaConsumers(written, rewriteBudget);
                io.FieldReadEnd();
            }
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    io.FieldReadBlockEnd();
    io.FieldReadEnd();
    return true;
}

void FbxFormat7ReaderImpl::ReadMediaConsumers(const std::string& path, uint64_t& rewriteBudget) {
    FbxIO& io = IO();
    if (!EnterBlock())
        return;
    const int consumers = io.FieldGetCount("Consumer");
    for (int i = 0; i < consumers; ++i) {
        if (!io.FieldReadBeginIndex("Consumer", i))
            break;
        const int64_t id = io.FieldReadLL();
        const std::string propertyName = io.FieldReadS();
        const int part = io.FieldReadI();
        if (FbxObject* object = ResolveId(id)) {
            FbxProperty property = object->FindPropertyHierarchical(propertyName.c_str(), true);
            // Each rewrite reads the whole value: many consumers of one long
            // value would cost their product.
            if (property.IsValid() && !SpendOnRewrite(property, rewriteBudget)) {
                status.SetCodeMessage(FbxStatus::eFailure, "Too many consumers of embedded files");
                property = FbxProperty();
            }
            if (property.IsValid() && FbxXRefManager::GetUrlPart(property, part) != path) {
                const FbxString value = FbxReplaceUrlPart(property.Get<FbxString>(), part, path);
                FbxVideo* video = FbxCast<FbxVideo>(object);
                if (video && property == video->Path) {
                    // Through the clip, so that its textures take the
                    // extracted file as they do a clip's own content.
                    video->SetFileName(value.c_str());
                    video->SetRelativeFileName(io.GetRelativeFilePath(value.c_str()));
                } else {
                    property.Set<FbxString>(value);
                }
            }
        }
        io.FieldReadEnd();
    }
    io.FieldReadBlockEnd();
}

} // namespace fbx
