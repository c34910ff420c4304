/*
 * Exercises the list of blend records that a layered texture keeps beside its source textures.
 * Record i belongs to source texture i, so connecting a texture adds a record unless one is
 * already waiting, and disconnecting removes the record at the same position, whichever side makes
 * the change. The list can also be sized directly with SetInputCount, which lets it be longer or
 * shorter than the list of sources. Equality and copying treat the two lists differently.
 */
#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

#include "fbx/core/manager.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/layered_texture.h"

using namespace fbx;

namespace {

using RecordList = std::vector<std::pair<int, double>>;

struct LayeredTextures : ::testing::Test {
    void SetUp() override {
        manager = FbxManager::Create();
        layered = FbxLayeredTexture::Create(manager, "layered");
    }
    void TearDown() override { manager->Destroy(); }
    FbxFileTexture* Texture(const char* name = "tex") { return FbxFileTexture::Create(manager, name); }
    // {blend mode, alpha} of every record.
    std::vector<std::pair<int, double>> Records() const {
        std::vector<std::pair<int, double>> records;
        for (int i = 0; i < layered->GetInputCount(); ++i)
            records.emplace_back(layered->GetInput(i)->mBlendMode, layered->GetInput(i)->mAlpha);
        return records;
    }
    FbxManager* manager = nullptr;
    FbxLayeredTexture* layered = nullptr;
};

} // namespace

// A new connection gets blend mode 5 and alpha 1.0. The inner layered texture counts as a source
// like the file textures, and being connected adds no record to its own list.
TEST_F(LayeredTextures, ConnectedTexturesGetOneNormalOpaqueRecordEachInOrder) {
    ASSERT_NE(layered, nullptr);
    EXPECT_EQ(layered->GetInputCount(), 0);
    EXPECT_EQ(manager->FindFbxFileClass("LayeredTexture", ""), FbxLayeredTexture::ClassId);
    FbxFileTexture* a = Texture("a");
    FbxFileTexture* b = Texture("b");
    FbxLayeredTexture* inner = FbxLayeredTexture::Create(manager, "inner"); // a texture too
    ASSERT_TRUE(layered->ConnectSrcObject(a));
    ASSERT_TRUE(layered->ConnectSrcObject(b));
    ASSERT_TRUE(layered->ConnectSrcObject(inner));
    EXPECT_EQ(Records(), (RecordList{{5, 1.0}, {5, 1.0}, {5, 1.0}}));
    EXPECT_EQ(layered->GetSrcTextureCount(), 3);
    EXPECT_EQ(layered->GetSrcTexture(0), a);
    EXPECT_EQ(layered->GetSrcTexture(2), inner);
    EXPECT_EQ(layered->GetSrcTexture(3), nullptr);
    EXPECT_EQ(inner->GetInputCount(), 0);
}

// SetInputCount has to come before the connections here. The first two textures find records
// waiting and take them unchanged, even the zero alpha of the second. The third finds two records
// for three sources, so a default one is appended.
TEST_F(LayeredTextures, RecordsAReaderMadeBeforeConnectingStay) {
    ASSERT_TRUE(layered->SetInputCount(2));
    ASSERT_TRUE(layered->SetTextureBlendMode(0, 12));
    ASSERT_TRUE(layered->SetTextureAlpha(0, 0.25));
    ASSERT_TRUE(layered->SetTextureBlendMode(1, 2));
    layered->ConnectSrcObject(Texture("a"));
    layered->ConnectSrcObject(Texture("b"));
    EXPECT_EQ(Records(), (RecordList{{12, 0.25}, {2, 0.0}}));
    // A third texture gets a record of its own.
    layered->ConnectSrcObject(Texture("c"));
    EXPECT_EQ(Records(), (RecordList{{12, 0.25}, {2, 0.0}, {5, 1.0}}));
}

TEST_F(LayeredTextures, DisconnectingATextureRemovesItsRecord) {
    FbxFileTexture* textures[] = {Texture("a"), Texture("b"), Texture("c")};
    for (FbxFileTexture* t : textures)
        layered->ConnectSrcObject(t);
    // The blend modes 0, 1 and 2 mark which record is which. Removing the middle texture must
    // leave 0 and 2; dropping the last record instead would leave 0 and 1.
    layered->SetTextureBlendMode(0, 0);
    layered->SetTextureBlendMode(1, 1);
    layered->SetTextureBlendMode(2, 2);
    ASSERT_TRUE(layered->DisconnectSrcObject(textures[1]));
    EXPECT_EQ(Records(), (RecordList{{0, 1.0}, {2, 1.0}}));
    EXPECT_EQ(layered->GetSrcTexture(1), textures[2]);
    // Destroying a source disconnects it from its side; its record goes too.
    textures[0]->Destroy();
    EXPECT_EQ(Records(), (RecordList{{2, 1.0}}));
    // A connection made from the texture's side gets its record as well.
    FbxFileTexture* late = Texture("late");
    ASSERT_TRUE(late->ConnectDstObject(layered));
    EXPECT_EQ(Records(), (RecordList{{2, 1.0}, {5, 1.0}}));
    ASSERT_TRUE(late->DisconnectDstObject(layered));
    EXPECT_EQ(Records(), (RecordList{{2, 1.0}}));
}

TEST_F(LayeredTextures, ConnectionsThatAreNotATextureObjectAddNoRecord) {
    FbxFileTexture* t = Texture("t");
    FbxObject* object = FbxObject::Create(manager, "object");
    layered->ConnectSrcObject(layered);
    layered->ConnectSrcObject(object);
    layered->ConnectSrcProperty(t->Translation); // a texture's property, not the texture
    layered->Rotation.ConnectSrcObject(t);       // a texture on one of this texture's properties
    // The direction matters: here the layered texture becomes a source of the other one, which
    // gains a source object while the layered texture gains no record.
    layered->ConnectDstObject(t);                // this texture as the other's source
    EXPECT_EQ(layered->GetInputCount(), 0);
    EXPECT_EQ(t->GetSrcObjectCount(), 1);
    // Removing those connections removes no record either.
    layered->ConnectSrcObject(Texture("real"));
    // The plain object was connected before this texture, yet the texture has the first record.
    // Records follow the order of source textures, not of source objects, so disconnecting the
    // object must leave this one in place.
    ASSERT_EQ(layered->GetInputCount(), 1);
    layered->Rotation.DisconnectSrcObject(t);
    layered->DisconnectSrcObject(object);
    EXPECT_EQ(layered->GetInputCount(), 1);
}

TEST_F(LayeredTextures, BlendModeAndAlphaRefuseIndicesAndValuesOutOfRange) {
    layered->SetInputCount(2);
    struct AlphaCase {
        double alpha;
        bool ok;
    };
    const AlphaCase alphas[] = {{0.0, true},   {1.0, true},
                                {0.5, true},   {1.5, false},
                                {-0.1, false}, {std::numeric_limits<double>::quiet_NaN(), false}};
    for (const AlphaCase& c : alphas) {
        // Reset before each case so that a refused value can be told from a stored one. NaN
        // compares false with both bounds, so checking just for below 0 or above 1 would let it
        // through.
        layered->GetInput(1)->mAlpha = 0.75;
        EXPECT_EQ(layered->SetTextureAlpha(1, c.alpha), c.ok) << c.alpha;
        double stored = -1.0;
        ASSERT_TRUE(layered->GetTextureAlpha(1, stored));
        EXPECT_EQ(stored, c.ok ? c.alpha : 0.75);
    }
    EXPECT_FALSE(layered->SetTextureAlpha(2, 0.5));
    EXPECT_FALSE(layered->SetTextureAlpha(-1, 0.5));

    EXPECT_TRUE(layered->SetTextureBlendMode(1, 0));
    EXPECT_FALSE(layered->SetTextureBlendMode(1, -1));
    EXPECT_FALSE(layered->SetTextureBlendMode(2, 3)); // index equal to the count
    EXPECT_FALSE(layered->SetTextureBlendMode(-1, 3));
    int mode = 42;
    EXPECT_FALSE(layered->GetTextureBlendMode(2, mode));
    // A failed get leaves the caller's variable as it was.
    EXPECT_EQ(mode, 42);
    EXPECT_TRUE(layered->GetTextureBlendMode(1, mode));
    EXPECT_EQ(mode, 0);
}

TEST_F(LayeredTextures, InputCountKeepsZeroFillsAndFrees) {
    ASSERT_TRUE(layered->SetInputCount(1));
    layered->SetTextureBlendMode(0, 7);
    ASSERT_TRUE(layered->SetInputCount(3));
    // Growing from one record to three keeps mode 7 and fills the rest with zeros. Records made
    // this way start at mode 0 and alpha 0.0, unlike the 5 and 1.0 that a connection gives.
    EXPECT_EQ(Records(), (RecordList{{7, 0.0}, {0, 0.0}, {0, 0.0}}));
    EXPECT_FALSE(layered->SetInputCount(-1));
    EXPECT_EQ(layered->GetInputCount(), 3);
    ASSERT_TRUE(layered->SetInputCount(0));
    EXPECT_EQ(layered->GetInputCount(), 0);
    EXPECT_EQ(layered->GetInput(0), nullptr);
}

TEST_F(LayeredTextures, EqualityComparesSourcesAndBlendModesButNotAlphas) {
    FbxLayeredTexture* other = FbxLayeredTexture::Create(manager, "layered 2");
    FbxFileTexture* a = Texture("a");
    FbxFileTexture* b = Texture("b");
    for (FbxLayeredTexture* l : {layered, other}) {
        l->ConnectSrcObject(a);
        l->ConnectSrcObject(b);
    }
    other->SetTextureAlpha(1, 0.5);
    EXPECT_TRUE(*layered == *other);
    other->SetTextureBlendMode(1, 3);
    EXPECT_FALSE(*layered == *other);
    // Each difference is undone before the next is tried, so a mismatch has a single cause.
    other->SetTextureBlendMode(1, 5);
    other->SetMappingType(FbxTexture::eBox); // the texture part counts
    EXPECT_FALSE(*layered == *other);
    other->SetMappingType(FbxTexture::eUV);
    ASSERT_TRUE(*layered == *other);

    // Same textures in another order.
    FbxLayeredTexture* swapped = FbxLayeredTexture::Create(manager, "layered");
    swapped->ConnectSrcObject(b);
    swapped->ConnectSrcObject(a);
    // Both sides hold two identical default records, so the order of the sources is the one thing
    // that can make them differ.
    EXPECT_FALSE(*layered == *swapped);
    // A source without its record.
    FbxLayeredTexture* short1 = FbxLayeredTexture::Create(manager, "layered");
    FbxLayeredTexture* short2 = FbxLayeredTexture::Create(manager, "layered");
    for (FbxLayeredTexture* l : {short1, short2}) {
        l->ConnectSrcObject(a);
        // Emptying the list after connecting leaves one source and no record. The two objects
        // match each other, but they still compare unequal because the record for the source is
        // missing.
        l->SetInputCount(0);
    }
    EXPECT_FALSE(*short1 == *short2);
}

TEST_F(LayeredTextures, CopyTakesTheRecordsButNotTheSources) {
    layered->ConnectSrcObject(Texture("a"));
    layered->ConnectSrcObject(Texture("b"));
    layered->SetTextureBlendMode(1, 9);
    layered->SetTextureAlpha(0, 0.5);
    layered->SetMappingType(FbxTexture::eSpherical);
    FbxLayeredTexture* copy = FbxLayeredTexture::Create(manager, "copy");
    copy->SetInputCount(5);
    copy->Copy(*layered);
    // The five earlier records are replaced, not merged. The copy ends with two records and no
    // sources, the same state as after SetInputCount before connecting. Alpha is copied even
    // though equality ignores it.
    EXPECT_EQ(copy->GetInputCount(), 2);
    EXPECT_EQ(copy->GetInput(0)->mAlpha, 0.5);
    EXPECT_EQ(copy->GetInput(1)->mBlendMode, 9);
    EXPECT_EQ(copy->GetMappingType(), FbxTexture::eSpherical);
    EXPECT_EQ(copy->GetSrcTextureCount(), 0);

    FbxLayeredTexture* empty = FbxLayeredTexture::Create(manager, "empty");
    copy->Copy(*empty);
    EXPECT_EQ(copy->GetInputCount(), 0);
    // Not from another texture class.
    FbxFileTexture* file = Texture("file");
    layered->Copy(*file);
    // A source of another class changes nothing: the records and the name both stay.
    EXPECT_EQ(layered->GetInputCount(), 2);
    EXPECT_EQ(layered->GetNameAsString(), "layered");
}
