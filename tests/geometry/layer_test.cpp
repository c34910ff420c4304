/*
 * Exercises the numbered element slots of a layer and the ownership of what they point to. Codes 1
 * to 13 name one slot each; codes 14 to 30 name channels with a texture slot and a UV slot, told
 * apart by a flag. Slots hold pointers, while the container holds the elements, so its element
 * count shows what was created, replaced or destroyed. Code 6 is a second view of the diffuse UV
 * slot, so clearing, copying and measuring must treat that element as one.
 */
#include "fbx/geometry/layer.h"

#include <gtest/gtest.h>

#include <vector>

#include "fbx/core/manager.h"
#include "fbx/geometry/layer_container.h"
#include "fbx/geometry/layer_element_user_data.h"
#include "memory_stream.h"

using namespace fbx;

namespace {

// Gives each test a fresh manager, a container and one layer in it. Elements are created with the
// container as owner, and TearDown destroys just the manager, so the tests release nothing by
// hand.
struct Layers : ::testing::Test {
    void SetUp() override {
        manager = FbxManager::Create();
        container = FbxLayerContainer::Create(manager, "container");
        layer = container->GetLayer(container->CreateLayer());
    }
    void TearDown() override { manager->Destroy(); }

    FbxManager* manager = nullptr;
    FbxLayerContainer* container = nullptr;
    FbxLayer* layer = nullptr;
};

} // namespace

// Kind 6 and the diffuse channel must answer with the same element, and a UV set on another
// channel must not show through kind 6.
TEST_F(Layers, TheKindSixSlotIsTheDiffuseUVSlot) {
    FbxLayerElementUV* diffuse = FbxLayerElementUV::Create(container, "diffuse");
    FbxLayerElementUV* emissive = FbxLayerElementUV::Create(container, "emissive");
    layer->SetUVs(diffuse, FbxLayerElement::eTextureDiffuse);
    EXPECT_EQ(layer->GetLayerElementOfType(FbxLayerElement::eUV), diffuse);
    EXPECT_EQ(layer->GetUVs(), diffuse);
    layer->SetUVs(emissive, FbxLayerElement::eTextureEmissive);
    EXPECT_EQ(layer->GetLayerElementOfType(FbxLayerElement::eUV), diffuse);
    EXPECT_EQ(layer->GetUVs(FbxLayerElement::eTextureEmissive), emissive);
    layer->SetUVs(emissive, 13); // not a channel: ignored
    layer->SetUVs(emissive, 31);
    // Code 13 is the visibility slot, just below the first channel, so null here shows that the
    // refused UV set did not land in it. Code 31 is one past the last channel.
    EXPECT_EQ(layer->GetLayerElementOfType(13, true), nullptr);
    EXPECT_EQ(layer->GetUVs(13), nullptr);
    EXPECT_EQ(layer->GetUVs(31), nullptr);
}

// The flag matters for channel codes: 14 gives the texture element with false and the UV element
// with true. For single slots it changes nothing, so code 1 gives the normals either way.
TEST_F(Layers, ElementsByTypeCode) {
    FbxLayerElementNormal* normals = FbxLayerElementNormal::Create(container, "");
    FbxLayerElementCrease* vertexCrease = FbxLayerElementCrease::Create(container, "");
    FbxLayerElementCrease* edgeCrease = FbxLayerElementCrease::Create(container, "");
    FbxLayerElementTexture* diffuseTextures = FbxLayerElementTexture::Create(container, "");
    FbxLayerElementUV* diffuseUVs = FbxLayerElementUV::Create(container, "");
    layer->SetNormals(normals);
    layer->SetVertexCrease(vertexCrease);
    layer->SetEdgeCrease(edgeCrease);
    layer->SetTextures(FbxLayerElement::eTextureDiffuse, diffuseTextures);
    layer->SetUVs(diffuseUVs);
    struct Case {
        int type;
        bool isUV;
        FbxLayerElement* expected;
    };
    // The null rows cover two kinds of miss: 2 and 15 are valid codes with empty slots, while -1,
    // 0 and 31 lie outside the range 1 to 30.
    const Case cases[] = {
        {1, false, normals},    {1, true, normals},           {9, false, vertexCrease},
        {10, true, edgeCrease}, {14, false, diffuseTextures}, {14, true, diffuseUVs},
        {6, false, diffuseUVs}, {15, false, nullptr},         {0, false, nullptr},
        {0, true, nullptr},     {31, false, nullptr},         {31, true, nullptr},
        {-1, true, nullptr},    {2, false, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layer->GetLayerElementOfType(c.type, c.isUV), c.expected) << c.type << " " << c.isUV;
    EXPECT_EQ(layer->GetTextures(FbxLayerElement::eTextureDiffuse), diffuseTextures);
    EXPECT_EQ(layer->GetTextures(13), nullptr);
}

// SetTextures also changes the element it is given: the data type goes from the generic texture
// type to emissive, then to bump, following the channel of the latest call. Passing null empties
// the slot.
TEST_F(Layers, TexturesTakeTheirChannelsDataType) {
    FbxLayerElementTexture* textures = FbxLayerElementTexture::Create(container, "");
    EXPECT_EQ(textures->GetDataType(), FbxLayerElementTextureDT);
    layer->SetTextures(FbxLayerElement::eTextureEmissive, textures);
    EXPECT_EQ(textures->GetDataType(), FbxEmissiveDT);
    layer->SetTextures(FbxLayerElement::eTextureBump, textures);
    EXPECT_STREQ(textures->GetDataType().GetName(), "Bump");
    layer->SetTextures(FbxLayerElement::eTextureBump, nullptr);
    EXPECT_EQ(layer->GetTextures(FbxLayerElement::eTextureBump), nullptr);
}

TEST_F(Layers, CreateByTypeCode) {
    struct Case {
        int type;
        bool isUV;
        const char* dataType; // null when nothing is created
    };
    // The rows share one layer and use different codes, so no row replaces an earlier one's
    // element. Codes 9 and 10 are two slots of the same crease type. Code 12, user data, is still
    // empty here and is not filled by code.
    const Case cases[] = {
        {1, false, "LayerElementNormal"},
        {2, false, "LayerElementBinormal"},
        {3, false, "LayerElementTangent"},
        {4, false, "LayerElementMaterial"},
        {5, false, "LayerElementPolygonGroup"},
        {7, false, "LayerElementVertexColor"},
        {8, false, "LayerElementSmoothing"},
        {9, false, "LayerElementCrease"},
        {10, false, "LayerElementCrease"},
        {11, false, "LayerElementHole"},
        {13, false, "LayerElementVisibility"},
        {12, false, nullptr},
        {14, false, "LayerElementTexture"},
        {30, false, "LayerElementTexture"},
        {15, true, "LayerElementUV"},
        {0, false, nullptr},
        {31, true, nullptr},
    };
    for (const Case& c : cases) {
        // Taken before the call to show that a refused code (0, 12 or 31) also leaves no stray
        // element in the container.
        const int before = container->GetElementCount();
        FbxLayerElement* element = layer->CreateLayerElementOfType(c.type, c.isUV);
        if (!c.dataType) {
            EXPECT_EQ(element, nullptr) << c.type;
            EXPECT_EQ(container->GetElementCount(), before) << c.type;
            continue;
        }
        ASSERT_NE(element, nullptr) << c.type;
        EXPECT_STREQ(element->GetDataType().GetName(), c.dataType) << c.type;
        EXPECT_EQ(layer->GetLayerElementOfType(c.type, c.isUV), element) << c.type;
        EXPECT_EQ(element->GetOwner(), container);
        EXPECT_STREQ(element->GetName(), "");
    }
    // Code 6 fills both UV slots; a replaced element stays the container's.
    FbxLayerElement* first = layer->CreateLayerElementOfType(FbxLayerElement::eUV);
    FbxLayerElement* second = layer->CreateLayerElementOfType(FbxLayerElement::eTextureDiffuse, true);
    EXPECT_EQ(layer->GetUVs(), second);
    EXPECT_EQ(layer->GetLayerElementOfType(FbxLayerElement::eUV), second);
    // The container lists elements in creation order, so the last entry is the replacement and the
    // one before it is the replaced element.
    EXPECT_EQ(container->GetElementFromList(container->GetElementCount() - 2), first);
    // The user-data slot is answered as it is.
    FbxLayerElementUserData* data = FbxLayerElementUserData::Create(container, "", 0, {}, {});
    layer->SetUserData(data);
    EXPECT_EQ(layer->CreateLayerElementOfType(FbxLayerElement::eUserData), data);
}

TEST_F(Layers, UVSetTypesInChannelOrder) {
    std::vector<int> types = {99};
    layer->GetUVSetTypes(types);
    EXPECT_TRUE(types.empty());
    layer->CreateLayerElementOfType(FbxLayerElement::eTextureNormalMap, true);
    layer->CreateLayerElementOfType(FbxLayerElement::eTextureDiffuse, true);
    // A texture element does not make its channel a UV set, so emissive is missing from the
    // result. Diffuse (14) comes before normal map (23) although it was created later.
    layer->CreateLayerElementOfType(FbxLayerElement::eTextureEmissive, false);
    layer->GetUVSetTypes(types);
    EXPECT_EQ(types, (std::vector<int>{14, 23}));
}

TEST_F(Layers, ClearDestroysEachElementOnce) {
    layer->CreateLayerElementOfType(FbxLayerElement::eUV); // seen through two slots
    FbxLayerElementCrease* crease = FbxLayerElementCrease::Create(container, "");
    layer->SetVertexCrease(crease); // one element set into two slots
    layer->SetEdgeCrease(crease);
    layer->CreateLayerElementOfType(FbxLayerElement::eTextureSpecular);
    layer->CreateLayerElementOfType(FbxLayerElement::eNormal);
    FbxLayerElementNormal* loose = FbxLayerElementNormal::Create(container, "loose");
    // The five are the UV set, the shared crease, the specular textures, the normals and the loose
    // normals. The last is in no slot, so it is the one that survives Clear.
    ASSERT_EQ(container->GetElementCount(), 5);
    layer->Clear();
    EXPECT_EQ(container->GetElementCount(), 1);
    EXPECT_EQ(container->GetElementFromList(0), loose);
    // Runs one code past each end of the valid range and asks with both flags, so the texture and
    // UV halves of each channel are both checked.
    for (int type = 0; type <= 31; ++type) {
        EXPECT_EQ(layer->GetLayerElementOfType(type, false), nullptr) << type;
        EXPECT_EQ(layer->GetLayerElementOfType(type, true), nullptr) << type;
    }
}

// Assignment clears the target layer, then makes a new element for each source element, owned by
// the target's container. The second container makes that change of owner visible.
TEST_F(Layers, CopyMakesNewElementsForTheCopysOwner) {
    FbxLayerElementCrease* vertexCrease = FbxLayerElementCrease::Create(container, "vertex");
    vertexCrease->SetMappingMode(FbxLayerElement::eByControlPoint);
    vertexCrease->GetDirectArray().Add(0.5);
    layer->SetVertexCrease(vertexCrease);
    FbxLayerElementCrease* edgeCrease = FbxLayerElementCrease::Create(container, "edge");
    layer->SetEdgeCrease(edgeCrease);
    FbxLayerElementTexture* textures = FbxLayerElementTexture::Create(container, "maps");
    textures->SetBlendMode(3);
    textures->SetAlpha(0.25);
    textures->SetMappingMode(FbxLayerElement::eAllSame);
    textures->GetIndexArray().Add(0);
    layer->SetTextures(FbxLayerElement::eTextureAmbient, textures);
    FbxLayerElementUV* uvs = FbxLayerElementUV::Create(container, "set");
    uvs->GetDirectArray().Add(FbxVector2(1, 2));
    layer->SetUVs(uvs, FbxLayerElement::eTextureAmbient);
    layer->SetUserData(FbxLayerElementUserData::Create(container, "data", 4, {FbxBoolDT}, {"b"}));

    FbxLayerContainer* other = FbxLayerContainer::Create(manager, "other");
    FbxLayer* copy = other->GetLayer(other->CreateLayer());
    *copy = *layer;
    // Two creases, one texture element, one UV set and one user-data element.
    EXPECT_EQ(other->GetElementCount(), 5);

    FbxLayerElementCrease* copiedVertex = copy->GetVertexCrease();
    FbxLayerElementCrease* copiedEdge = copy->GetEdgeCrease();
    ASSERT_TRUE(copiedVertex && copiedEdge);
    EXPECT_NE(copiedVertex, copiedEdge);
    EXPECT_NE(copiedVertex, vertexCrease);
    EXPECT_STREQ(copiedVertex->GetName(), "vertex");
    EXPECT_EQ(copiedVertex->GetOwner(), other);
    EXPECT_EQ(copiedVertex->GetMappingMode(), FbxLayerElement::eByControlPoint);
    EXPECT_EQ(copiedVertex->GetDirectArray().GetAt(0), 0.5);

    FbxLayerElementTexture* copiedTextures = copy->GetTextures(FbxLayerElement::eTextureAmbient);
    ASSERT_NE(copiedTextures, nullptr);
    EXPECT_EQ(copiedTextures->GetBlendMode(), 3);
    EXPECT_EQ(copiedTextures->GetAlpha(), 0.25);
    EXPECT_EQ(copiedTextures->GetMappingMode(), FbxLayerElement::eAllSame);
    EXPECT_EQ(copiedTextures->GetIndexArray().GetCount(), 1);
    EXPECT_EQ(copiedTextures->GetDataType(), FbxAmbientDT);
    EXPECT_STREQ(copy->GetUVs(FbxLayerElement::eTextureAmbient)->GetName(), "set");
    ASSERT_NE(copy->GetUserData(), nullptr);
    EXPECT_STREQ(copy->GetUserData()->GetName(), "data");
    EXPECT_EQ(copy->GetUserData()->GetId(), 4);
    // No diffuse UVs in the source: the kind-6 slot of the copy stays empty.
    EXPECT_EQ(copy->GetLayerElementOfType(FbxLayerElement::eUV), nullptr);

    layer->CreateLayerElementOfType(FbxLayerElement::eUV);
    *copy = *layer;
    ASSERT_NE(copy->GetUVs(), nullptr);
    // Both views must lead to one new element. Copying each view separately would create two and
    // raise the count below to 7.
    EXPECT_EQ(copy->GetLayerElementOfType(FbxLayerElement::eUV), copy->GetUVs());
    EXPECT_NE(copy->GetUVs(), layer->GetUVs());
    EXPECT_EQ(other->GetElementCount(), 6); // the first copy's elements went with its clear
}

// The UV set can be reached through kind 6 and through the diffuse channel. Adding up per slot
// would count its array twice, 320 bytes instead of 160.
TEST_F(Layers, MemoryUsageCountsEveryElementOnce) {
    FbxLayerElementUV* uvs =
        static_cast<FbxLayerElementUV*>(layer->CreateLayerElementOfType(FbxLayerElement::eUV));
    uvs->GetDirectArray().SetCount(10);
    // A temporary layer with empty slots gives the fixed part of the total, so the expectation
    // holds whatever the size of the layer itself.
    const std::size_t empty = FbxLayer(container).MemoryUsage();
    EXPECT_EQ(layer->MemoryUsage(), empty + 10 * 16);
}

TEST_F(Layers, ContentStreamRoundTrip) {
    FbxLayerElementNormal* normals =
        static_cast<FbxLayerElementNormal*>(layer->CreateLayerElementOfType(FbxLayerElement::eNormal));
    normals->SetName("normals");
    normals->GetDirectArray().Add(FbxVector4(0, 0, 1, 0));
    FbxLayerElementUV* uvs =
        static_cast<FbxLayerElementUV*>(layer->CreateLayerElementOfType(FbxLayerElement::eTextureBump, true));
    uvs->SetName("bumps");
    layer->SetUserData(FbxLayerElementUserData::Create(container, "data", 1, {FbxIntegerDT}, {"i"}));
    geotest::MemoryStream stream;
    ASSERT_TRUE(layer->ContentWriteTo(stream));

    FbxLayer read(container);
    ASSERT_TRUE(read.ContentReadFrom(stream));
    ASSERT_NE(read.GetNormals(), nullptr);
    EXPECT_STREQ(read.GetNormals()->GetName(), "normals");
    EXPECT_EQ(read.GetNormals()->GetDirectArray().GetAt(0).mData[2], 1.0);
    ASSERT_NE(read.GetUVs(FbxLayerElement::eTextureBump), nullptr);
    EXPECT_STREQ(read.GetUVs(FbxLayerElement::eTextureBump)->GetName(), "bumps");
    // No user-data element can be made for the entry: it is passed over
    // and the entries after it are still read.
    EXPECT_EQ(read.GetUserData(), nullptr);
    // The bump channel had UVs but no textures, so the stream must keep the two halves of a
    // channel apart.
    EXPECT_EQ(read.GetTextures(FbxLayerElement::eTextureBump), nullptr);
    read.Clear();

    // An entry of another code is passed over, present or not; a stream
    // that then ends too soon is refused.
    auto entries = [](int32_t firstCode, uint8_t firstFlag, int count) {
        geotest::MemoryStream out;
        for (int i = 0; i < count; ++i) {
            // Each entry is a four-byte code and a one-byte presence flag. Positions 1 to 12 hold
            // codes 2 to 13; after that each channel code appears twice, so positions 13 and 14
            // both hold 14, and 45 and 46 both hold 30.
            const int32_t code = i == 0 ? firstCode : (i < 13 ? i + 1 : 14 + (i - 13) / 2);
            const uint8_t flag = i == 0 ? firstFlag : 0;
            out.Write(&code, 4);
            out.Write(&flag, 1);
        }
        return out;
    };
    // Thirteen single slots, then a texture and a UV entry for each of 17 channels: 47 entries.
    const int kEntries = 13 + 2 * 17;
    for (uint8_t flag : {uint8_t(0), uint8_t(1)}) {
        // Code 2 stands where code 1 belongs. With flag 1 there is still no element data behind
        // it, so a reader that tried to load an element for the unexpected code would eat into the
        // following entries and fail.
        geotest::MemoryStream passed = entries(2, flag, kEntries);
        FbxLayer other(container);
        EXPECT_TRUE(other.ContentReadFrom(passed)) << int(flag);
        EXPECT_EQ(other.GetNormals(), nullptr);
    }
    // The single mismatched entry is passed over as before; the failure comes from the second
    // entry, which is not there.
    geotest::MemoryStream shortStream = entries(2, 0, 1);
    FbxLayer other(container);
    EXPECT_FALSE(other.ContentReadFrom(shortStream));

    stream.Rewind();
    stream.readLimit = 100;
    FbxLayer cut(container);
    EXPECT_FALSE(cut.ContentReadFrom(stream));
    // Clear is called after the failed read too, so that elements made before it stopped do not
    // stay in the container.
    cut.Clear();
}
