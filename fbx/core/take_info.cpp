/*
 * Copies take records member by member; the copy constructor and the assignment both leave the
 * layer entries and the current layer to CopyLayers.
 */
#include "fbx/core/take_info.h"

namespace fbx {

FbxTakeInfo::FbxTakeInfo(const FbxTakeInfo& other)
    : mName(other.mName), mImportName(other.mImportName), mDescription(other.mDescription),
      mSelect(other.mSelect), mLocalTimeSpan(other.mLocalTimeSpan),
      mReferenceTimeSpan(other.mReferenceTimeSpan), mImportOffset(other.mImportOffset),
      mImportOffsetType(other.mImportOffsetType), mTakeThumbnail(other.mTakeThumbnail) {
    CopyLayers(other);
}

// A member added to the class has to be added here and in the copy constructor, or it is lost in
// copies. The thumbnail pointer is shared, not duplicated.
FbxTakeInfo& FbxTakeInfo::operator=(const FbxTakeInfo& other) {
    if (this == &other)
        return *this;
    mName = other.mName;
    mImportName = other.mImportName;
    mDescription = other.mDescription;
    mSelect = other.mSelect;
    mLocalTimeSpan = other.mLocalTimeSpan;
    mReferenceTimeSpan = other.mReferenceTimeSpan;
    mImportOffset = other.mImportOffset;
    mImportOffsetType = other.mImportOffsetType;
    mTakeThumbnail = other.mTakeThumbnail;
    CopyLayers(other);
    return *this;
}

void FbxTakeInfo::CopyLayers(const FbxTakeInfo& other) {
    if (this != &other)
        mLayerInfoList = other.mLayerInfoList;
    mCurrentLayer = other.mCurrentLayer;
}

} // namespace fbx
