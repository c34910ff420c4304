/*
 * Returns a header record to its empty state, and supplies a base hook that accepts a header
 * without reading further.
 */
#include "fbx/fileio/file_header_info.h"

namespace fbx {

void FbxIOFileHeaderInfo::Reset() {
    mDefaultRenderResolution.Reset();
    mFileVersion = 0;
    mCreationTimeStampPresent = false;
    mCreationTimeStamp = FbxTimeStamp();
    mCreator.clear();
    mIOPlugin = false;
    mPLE = false;
}

bool FbxIOFileHeaderInfo::ReadHeaderExtras(FbxIO*) { return true; }

} // namespace fbx
