/*
 * Covers the defaults of a take record and the ways to copy one. CopyConstruct makes a new record,
 * Assign overwrites an existing one and CopyLayers takes over the layer list with the current
 * layer. Layers are copied by value, while the thumbnail stays a shared pointer.
 */
#include "fbx/core/take_info.h"

#include <gtest/gtest.h>

using namespace fbx;

TEST(TakeInfo, ANewRecordHasTheDefaults) {
    const FbxTakeInfo take;
    EXPECT_EQ(take.mName, "");
    EXPECT_EQ(take.mImportName, "");
    EXPECT_EQ(take.mDescription, "");
    EXPECT_TRUE(take.mSelect);
    EXPECT_EQ(take.mLocalTimeSpan.GetStart(), FbxTime(0));
    EXPECT_EQ(take.mLocalTimeSpan.GetStop(), FbxTime(0));
    EXPECT_EQ(take.mReferenceTimeSpan.GetStop(), FbxTime(0));
    EXPECT_EQ(take.mImportOffset, FbxTime(0));
    // This default is not eAbsolute, which has the value 0 in the copy test below.
    EXPECT_EQ(take.mImportOffsetType, 1u);
    EXPECT_TRUE(take.mLayerInfoList.empty());
    EXPECT_EQ(take.mCurrentLayer, -1);
    EXPECT_EQ(take.GetTakeThumbnail(), nullptr);
}

TEST(TakeInfo, CopiesAreIndependentOfTheirSource) {
    FbxTakeInfo source;
    source.mName = "Take 001";
    source.mImportName = "Imported";
    source.mDescription = "walk";
    source.mSelect = false;
    source.mLocalTimeSpan = FbxTimeSpan(FbxTime(1), FbxTime(2));
    source.mReferenceTimeSpan = FbxTimeSpan(FbxTime(3), FbxTime(4));
    source.mImportOffset = FbxTime(5);
    source.mImportOffsetType = FbxTakeInfo::eAbsolute;
    source.mLayerInfoList = {{"Base", 0}, {"Upper", 3}, {"Face", 7}};
    source.mCurrentLayer = 1;
    auto* thumbnail = reinterpret_cast<FbxThumbnail*>(&source); // any address: records only point to it
    source.SetTakeThumbnail(thumbnail);

    const std::unique_ptr<FbxTakeInfo> copy = FbxTakeInfo::CopyConstruct(source);
    // The source is changed after the copy: a shared list would now show "Changed" and two layers,
    // where the copy must keep "Base" and three.
    source.mLayerInfoList[0].mName = "Changed";
    source.mLayerInfoList.pop_back();
    ASSERT_EQ(copy->mLayerInfoList.size(), 3u);
    EXPECT_EQ(copy->mLayerInfoList[0].mName, "Base");
    EXPECT_EQ(copy->mLayerInfoList[2].mId, 7);
    EXPECT_EQ(copy->mCurrentLayer, 1);
    EXPECT_EQ(copy->mName, "Take 001");
    EXPECT_EQ(copy->mImportName, "Imported");
    EXPECT_EQ(copy->mDescription, "walk");
    EXPECT_FALSE(copy->mSelect);
    EXPECT_EQ(copy->mLocalTimeSpan.GetStop(), FbxTime(2));
    EXPECT_EQ(copy->mReferenceTimeSpan.GetStart(), FbxTime(3));
    EXPECT_EQ(copy->mImportOffset, FbxTime(5));
    EXPECT_EQ(copy->mImportOffsetType, 0u);
    EXPECT_EQ(copy->GetTakeThumbnail(), thumbnail);

    FbxTakeInfo assigned;
    // One layer is present beforehand so that a size of 3 proves replacement; appending would give
    // 4.
    assigned.mLayerInfoList = {{"Old", 9}};
    assigned.Assign(*copy);
    EXPECT_EQ(assigned.mLayerInfoList.size(), 3u);
    EXPECT_EQ(assigned.mName, "Take 001");
    // Assigning a record to itself must not clear the layers before they are read.
    assigned.Assign(assigned);
    EXPECT_EQ(assigned.mLayerInfoList.size(), 3u);
    EXPECT_EQ(assigned.mDescription, "walk");

    // Copying the layers of a record without layers still takes its current layer.
    FbxTakeInfo none;
    none.mCurrentLayer = 4;
    assigned.CopyLayers(none);
    // An empty source list empties the destination, so the three layers held before are gone.
    EXPECT_TRUE(assigned.mLayerInfoList.empty());
    EXPECT_EQ(assigned.mCurrentLayer, 4);
}
