#pragma once
// One take of a file, described without its animation: names, description,
// selection, the local and reference spans, an import offset, layer entries
// and a thumbnail. Readers fill one per take while they read a file's header;
// the importer and the document keep copies. A record never owns its thumbnail.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fbx/core/fbx_time.h"

namespace fbx {

class FbxThumbnail;

// A layer of a take: its name and id.
struct FbxTakeLayerInfo {
    std::string mName;
    int32_t mId = 0;
};

class FbxTakeInfo {
public:
    // How the import offset moves the keys.
    enum EImportOffsetType : uint32_t {
        eAbsolute = 0, // the animation is moved to start at the offset
        eRelative = 1, // the offset is the shift itself
    };

    FbxTakeInfo() = default;
    // Copies everything, the layer entries into new entries of this record.
    FbxTakeInfo(const FbxTakeInfo& other);
    FbxTakeInfo& operator=(const FbxTakeInfo& other);
    virtual ~FbxTakeInfo() = default;

    static std::unique_ptr<FbxTakeInfo> CopyConstruct(const FbxTakeInfo& other) {
        return std::make_unique<FbxTakeInfo>(other);
    }
    void Assign(const FbxTakeInfo& other) { *this = other; }
    // Replaces the layer entries with copies of other's and takes its current layer.
    void CopyLayers(const FbxTakeInfo& other);

    FbxThumbnail* GetTakeThumbnail() const { return mTakeThumbnail; }
    void SetTakeThumbnail(FbxThumbnail* thumbnail) { mTakeThumbnail = thumbnail; }

    std::string mName;
    std::string mImportName;
    std::string mDescription;
    bool mSelect = true;
    FbxTimeSpan mLocalTimeSpan;
    FbxTimeSpan mReferenceTimeSpan;
    FbxTime mImportOffset{0};
    uint32_t mImportOffsetType = eRelative;
    std::vector<FbxTakeLayerInfo> mLayerInfoList;
    int32_t mCurrentLayer = -1;

private:
    FbxThumbnail* mTakeThumbnail = nullptr; // not owned
};

// The take records a reader, an importer or a document owns.
using FbxTakeInfoArray = std::vector<std::unique_ptr<FbxTakeInfo>>;

} // namespace fbx
