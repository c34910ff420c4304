#pragma once
// What the "FBXHeaderExtension" record of a file tells: its version, the
// default camera resolution, the creation time stamp, the creator and two flags.
#include <string>

#include "fbx/core/fbx_time.h"

namespace fbx {

class FbxIO;

struct FbxIODefaultRenderResolution {
    bool mIsOK = false;
    std::string mCameraName;
    std::string mResolutionMode;
    double mResolutionW = 0.0;
    double mResolutionH = 0.0;

    void Reset() { *this = FbxIODefaultRenderResolution(); }
};

class FbxIOFileHeaderInfo {
public:
    FbxIOFileHeaderInfo() = default;
    virtual ~FbxIOFileHeaderInfo() = default;

    virtual void Reset();
    // Run at the end of the header extension read with the parser positioned
    // inside it; readers that need more of it derive from this record.
    [[nodiscard]] virtual bool ReadHeaderExtras(FbxIO* io);

    FbxIODefaultRenderResolution mDefaultRenderResolution;
    int mFileVersion = 0;
    bool mCreationTimeStampPresent = false;
    FbxTimeStamp mCreationTimeStamp;
    std::string mCreator;
    bool mIOPlugin = false;
    bool mPLE = false;
};

} // namespace fbx
