/*
 * Checks the concrete layer elements on a mesh that owns them: their defaults, ownership, copying,
 * clearing, memory count and content streams. An element has an array of values and an array of
 * indices, and its reference mode says which of them are in use. The last tests cover two special
 * kinds: the material element, whose connection storage exchanges materials with a node, and the
 * user data element, which describes several arrays by type and name. Sizes are compared as exact
 * byte counts, so a changed layout shows up here.
 */
#include "fbx/geometry/layer_element.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/core/manager.h"
#include "fbx/core/surface_material.h"
#include "fbx/geometry/layer_element_user_data.h"
#include "fbx/geometry/mesh.h"
#include "memory_stream.h"
#include "tests/geometry/geometry_helpers.h"

using namespace fbx;

namespace {

// Elements made with the mesh as owner are left to the teardown. One without an owner is in no
// list, so a test that makes or leaves such an element destroys it itself.
struct LayerElements : ::testing::Test {
    void SetUp() override {
        manager = FbxManager::Create();
        mesh = FbxMesh::Create(manager, "mesh");
    }
    void TearDown() override { manager->Destroy(); }

    FbxManager* manager = nullptr;
    FbxMesh* mesh = nullptr;
};

// Gives the Create of each element class one common signature, so that a table can store it as a
// plain function pointer and get the base class back.
template <class E> FbxLayerElement* Make(FbxLayerContainer* owner) { return E::Create(owner, "made"); }

using geometrytest::Ints;

// Returns the materials in connection order, which is the order that storing a material array into
// a node changes.
std::vector<FbxSurfaceMaterial*> MaterialsOf(const FbxObject& node) {
    std::vector<FbxSurfaceMaterial*> materials;
    for (int i = 0; i < node.GetSrcObjectCount<FbxSurfaceMaterial>(); ++i)
        materials.push_back(node.GetSrcObject<FbxSurfaceMaterial>(i));
    return materials;
}

} // namespace

TEST_F(LayerElements, EveryKindStartsEmptyWithItsDataType) {
    // One row per kind: how to make it, the name of its data type, the type of its values, and the
    // reference mode it starts with. Only the texture element starts with mode 2.
    struct Case {
        FbxLayerElement* (*make)(FbxLayerContainer*);
        const char* dataType;
        EFbxType valueType;
        int referenceMode;
    };
    const Case cases[] = {
        {&Make<FbxLayerElementNormal>, "LayerElementNormal", eFbxDouble4, 0},
        {&Make<FbxLayerElementBinormal>, "LayerElementBinormal", eFbxDouble4, 0},
        {&Make<FbxLayerElementTangent>, "LayerElementTangent", eFbxDouble4, 0},
        {&Make<FbxLayerElementMaterial>, "LayerElementMaterial", eFbxReference, 0},
        {&Make<FbxLayerElementPolygonGroup>, "LayerElementPolygonGroup", eFbxInt, 0},
        {&Make<FbxLayerElementUV>, "LayerElementUV", eFbxDouble2, 0},
        {&Make<FbxLayerElementVertexColor>, "LayerElementVertexColor", eFbxDouble4, 0},
        {&Make<FbxLayerElementSmoothing>, "LayerElementSmoothing", eFbxInt, 0},
        {&Make<FbxLayerElementCrease>, "LayerElementCrease", eFbxDouble, 0},
        {&Make<FbxLayerElementHole>, "LayerElementHole", eFbxBool, 0},
        {&Make<FbxLayerElementVisibility>, "LayerElementVisibility", eFbxBool, 0},
        {&Make<FbxLayerElementTexture>, "LayerElementTexture", eFbxReference, 2},
    };
    for (const Case& c : cases) {
        FbxLayerElement* element = c.make(mesh);
        ASSERT_NE(element, nullptr) << c.dataType;
        EXPECT_STREQ(element->GetDataType().GetName(), c.dataType);
        EXPECT_EQ(element->GetDataType().GetType(), c.valueType) << c.dataType;
        EXPECT_EQ(element->GetMappingMode(), FbxLayerElement::eNone) << c.dataType;
        EXPECT_EQ(element->GetReferenceMode(), c.referenceMode) << c.dataType;
        EXPECT_STREQ(element->GetName(), "made");
        EXPECT_EQ(element->GetOwner(), mesh);
        // The mesh keeps the elements of earlier rows, so a new one is looked for at the end of
        // the list.
        EXPECT_EQ(mesh->GetElementFromList(mesh->GetElementCount() - 1), element);
        // Empty elements count zero bytes, except that the texture element counts 12 for itself.
        // The kind is recognised by comparing the function pointer.
        EXPECT_EQ(element->MemoryUsage(), c.make == &Make<FbxLayerElementTexture> ? 12u : 0u);
    }
    FbxLayerElementTexture* texture = FbxLayerElementTexture::Create(nullptr, "");
    EXPECT_EQ(texture->GetBlendMode(), 0);
    EXPECT_EQ(texture->GetAlpha(), 1.0);
    EXPECT_EQ(texture->GetOwner(), nullptr);
    texture->Destroy();
}

TEST_F(LayerElements, OwnersKeepTheirElementListsInStep) {
    FbxMesh* other = FbxMesh::Create(manager, "other");
    FbxLayerElementNormal* normals = FbxLayerElementNormal::Create(mesh, "");
    FbxLayerElementUV* uvs = FbxLayerElementUV::Create(mesh, "");
    ASSERT_EQ(mesh->GetElementCount(), 2);
    // Changing the owner takes the element out of one list and puts it in the other. The UV
    // element moves up to index 0.
    normals->SetOwner(other);
    EXPECT_EQ(mesh->GetElementCount(), 1);
    EXPECT_EQ(mesh->GetElementFromList(0), uvs);
    EXPECT_EQ(other->GetElementFromList(0), normals);
    // Destroying an element also removes it from its owner's list, so no dangling pointer stays
    // there.
    uvs->Destroy();
    EXPECT_EQ(mesh->GetElementCount(), 0);
    // A null owner takes the element out of the list without destroying it, which is why the next
    // Destroy is still needed.
    normals->SetOwner(nullptr);
    EXPECT_EQ(other->GetElementCount(), 0);
    normals->Destroy();

    FbxLayerElementMaterial* materials = FbxLayerElementMaterial::Create(mesh, "");
    EXPECT_EQ(materials->GetConnectionStorage().GetContainer(), mesh);
    EXPECT_EQ(materials->GetConnectionStorage().GetInstance(), 0);
    // The connection storage remembers the container and an instance number. This form sets both,
    // SetInstance changes the number alone, and the plain SetOwner changes the container alone.
    materials->SetOwner(other, 2);
    EXPECT_EQ(materials->GetConnectionStorage().GetContainer(), other);
    EXPECT_EQ(materials->GetConnectionStorage().GetInstance(), 2);
    materials->SetInstance(1);
    EXPECT_EQ(materials->GetOwner(), other);
    EXPECT_EQ(materials->GetConnectionStorage().GetInstance(), 1);
    materials->SetOwner(mesh); // the plain move keeps the instance
    EXPECT_EQ(materials->GetConnectionStorage().GetContainer(), mesh);
    EXPECT_EQ(materials->GetConnectionStorage().GetInstance(), 1);
}

TEST_F(LayerElements, CopiesTakeTheArraysTheReferenceModeUses) {
    struct Case {
        FbxLayerElement::EReferenceMode mode;
        bool direct;
        bool index;
    };
    const Case cases[] = {
        {FbxLayerElement::eDirect, true, false},
        {FbxLayerElement::eIndex, false, true},
        {FbxLayerElement::eIndexToDirect, true, true},
    };
    for (const Case& c : cases) {
        FbxLayerElementUV* source = FbxLayerElementUV::Create(mesh, "source");
        source->SetMappingMode(FbxLayerElement::eByPolygonVertex);
        source->SetReferenceMode(c.mode);
        source->GetDirectArray().Add(FbxVector2(1, 2));
        source->GetDirectArray().Add(FbxVector2(3, 4));
        source->GetIndexArray().Add(1);

        FbxLayerElementUV* copy = FbxLayerElementUV::Create(mesh, "copy");
        // The copy starts with one value and two indices, while the source has two values and one
        // index, so the counts tell which array was taken over.
        copy->GetDirectArray().Add(FbxVector2(9, 9));
        copy->GetIndexArray().Add(7);
        copy->GetIndexArray().Add(8);
        *copy = *source;
        // In direct mode the copy gets the two values and keeps its indices 7 and 8. In index mode
        // it keeps its single value and gets index 1. In the combined mode both arrays are
        // replaced.
        EXPECT_EQ(copy->GetDirectArray().GetCount(), c.direct ? 2 : 1) << c.mode;
        const std::vector<int> indices = c.index ? std::vector<int>{1} : std::vector<int>{7, 8};
        EXPECT_EQ(Ints(copy->GetIndexArray()), indices) << c.mode;
        EXPECT_EQ(copy->GetMappingMode(), FbxLayerElement::eByPolygonVertex);
        EXPECT_EQ(copy->GetReferenceMode(), c.mode);
        // The modes are copied in all three cases, but the copy keeps its own name.
        EXPECT_STREQ(copy->GetName(), "copy");
    }
}

TEST_F(LayerElements, ClearEmptiesBothArraysAndKeepsTheModes) {
    FbxLayerElementNormal* normals = FbxLayerElementNormal::Create(mesh, "");
    normals->SetMappingMode(FbxLayerElement::eByControlPoint);
    normals->SetReferenceMode(FbxLayerElement::eIndexToDirect);
    normals->GetDirectArray().Add(FbxVector4(0, 1, 0, 0));
    normals->GetIndexArray().Add(0);
    EXPECT_TRUE(normals->Clear());
    EXPECT_EQ(normals->GetDirectArray().GetCount(), 0);
    EXPECT_EQ(normals->GetIndexArray().GetCount(), 0);
    EXPECT_EQ(normals->GetMappingMode(), FbxLayerElement::eByControlPoint);
    EXPECT_EQ(normals->GetReferenceMode(), FbxLayerElement::eIndexToDirect);
    // Both arrays refused: the clear reports it.
    normals->GetDirectArray().ReadLock();
    normals->GetIndexArray().ReadLock();
    // Read locks make both arrays refuse the change, and the failure must reach the caller, who
    // would otherwise take the element for empty.
    EXPECT_FALSE(normals->Clear());
}

TEST_F(LayerElements, MemoryUsageCountsValuesAndIndices) {
    FbxLayerElementNormal* normals = FbxLayerElementNormal::Create(mesh, "");
    normals->GetDirectArray().SetCount(3);
    normals->GetIndexArray().SetCount(5);
    // Three normals of four doubles take 32 bytes each and five indices take 4 each: 96 and 20
    // make 116.
    EXPECT_EQ(normals->MemoryUsage(), 3u * 32 + 5u * 4);
    FbxLayerElementTexture* textures = FbxLayerElementTexture::Create(mesh, "");
    textures->GetDirectArray().SetCount(2);
    // Two references of 8 bytes and the texture element's fixed 12 make 28.
    EXPECT_EQ(textures->MemoryUsage(), 2u * 8 + 12);
    FbxLayerElementHole* holes = FbxLayerElementHole::Create(mesh, "");
    holes->GetDirectArray().SetCount(7);
    // Hole flags count one byte each, not one bit.
    EXPECT_EQ(holes->MemoryUsage(), 7u);
}

TEST_F(LayerElements, ContentStreamRestoresCountsValuesModesAndName) {
    FbxLayerElementVertexColor* colors = FbxLayerElementVertexColor::Create(mesh, "paint");
    colors->SetMappingMode(FbxLayerElement::eByPolygonVertex);
    colors->SetReferenceMode(FbxLayerElement::eIndexToDirect);
    colors->GetDirectArray().Add(FbxColor(0.25, 0.5, 0.75, 1.0));
    colors->GetDirectArray().Add(FbxColor(1, 0, 0, 0.5));
    for (int index : {1, 0, 1})
        colors->GetIndexArray().Add(index);
    geotest::MemoryStream stream;
    ASSERT_TRUE(colors->ContentWriteTo(stream));
    // The layout adds up to 101 bytes: a 4-byte count and two colours of 32, a 4-byte count and
    // three indices of 4, three more 4-byte fields, and the five letters of the name without a
    // terminator.
    EXPECT_EQ(stream.bytes.size(), 4 + 2 * 32 + 4 + 3 * 4 + 4 + 4 + 4 + 5u);

    FbxLayerElementVertexColor* read = FbxLayerElementVertexColor::Create(mesh, "");
    ASSERT_TRUE(read->ContentReadFrom(stream));
    EXPECT_STREQ(read->GetName(), "paint");
    EXPECT_EQ(read->GetMappingMode(), FbxLayerElement::eByPolygonVertex);
    EXPECT_EQ(read->GetReferenceMode(), FbxLayerElement::eIndexToDirect);
    ASSERT_EQ(read->GetDirectArray().GetCount(), 2);
    EXPECT_EQ(read->GetDirectArray().GetAt(1).mAlpha, 0.5);
    EXPECT_EQ(Ints(read->GetIndexArray()), (std::vector<int>{1, 0, 1}));

    // A stream cut inside the index values: false, with the direct values in.
    stream.Rewind();
    // The limit is 76 bytes, which ends after the first of the three indices.
    stream.readLimit = 4 + 2 * 32 + 4 + 4;
    FbxLayerElementVertexColor* cut = FbxLayerElementVertexColor::Create(mesh, "kept");
    EXPECT_FALSE(cut->ContentReadFrom(stream));
    // A failed read does not undo what it has already stored: the two colours stay, while the
    // name, which would follow later, is unchanged. A caller that gets false has to treat the
    // element as partly filled.
    EXPECT_EQ(cut->GetDirectArray().GetCount(), 2);
    EXPECT_STREQ(cut->GetName(), "kept");

    // A negative count is refused.
    geotest::MemoryStream hostile;
    const int32_t negative = -5;
    // These four bytes are read as the count of values. It has to be refused before it is used to
    // size an array.
    hostile.Write(&negative, 4);
    EXPECT_FALSE(FbxLayerElementUV::Create(mesh, "")->ContentReadFrom(hostile));
}

TEST_F(LayerElements, MaterialStorageMirrorsANodesMaterials) {
    // The storage works on any object that has materials connected to it, so a plain object can
    // stand in for a node.
    FbxObject* node = FbxObject::Create(manager, "node");
    FbxSurfaceMaterial* a = FbxSurfaceMaterial::Create(manager, "A");
    FbxSurfaceMaterial* b = FbxSurfaceMaterial::Create(manager, "B");
    FbxSurfaceMaterial* c = FbxSurfaceMaterial::Create(manager, "C");
    node->ConnectSrcObject(a);
    node->ConnectSrcObject(b);

    FbxLayerElementMaterial* element = FbxLayerElementMaterial::Create(mesh, "");
    FbxMaterialConnectionStorage& storage = element->GetConnectionStorage();
    storage.LoadMaterialsOf(*node);
    auto& direct = element->GetDirectArray();
    ASSERT_EQ(direct.GetCount(), 2);
    EXPECT_EQ(direct.GetAt(0), a);
    EXPECT_EQ(direct.GetAt(1), b);

    // A full storage is not refilled.
    node->ConnectSrcObject(c);
    storage.LoadMaterialsOf(*node);
    // Loading fills an empty array only. The third material, connected after the first load, is
    // therefore not picked up.
    EXPECT_EQ(direct.GetCount(), 2);

    FbxSurfaceMaterial** values = direct.GetLocked(FbxLayerElementArray::eReadWriteLock);
    ASSERT_NE(values, nullptr);
    values[0] = b;
    values[1] = a;
    // The pointer has to be released before the store, because an array with a writable pointer
    // out refuses to be read.
    direct.Release(&values);
    storage.StoreMaterialsInto(*node);
    // Storing reorders the node's materials to match the array. The third one is not in the array;
    // it stays connected and comes last.
    EXPECT_EQ(MaterialsOf(*node), (std::vector<FbxSurfaceMaterial*>{b, a, c}));

    // Materials missing from the array stay behind it, in their old order.
    direct.Assign(std::vector<FbxSurfaceMaterial*>{c});
    storage.StoreMaterialsInto(*node);
    EXPECT_EQ(MaterialsOf(*node), (std::vector<FbxSurfaceMaterial*>{c, b, a}));
}

TEST_F(LayerElements, UserDataMakesArraysForPlainTypesOnly) {
    // Types and names are parallel lists, one entry for each data array. The string entry keeps
    // its type and name but gets no array.
    FbxLayerElementUserData* data = FbxLayerElementUserData::Create(
        mesh, "extra", 7, {FbxIntegerDT, FbxKStringDT, FbxFloatDT}, {"count", "label", "weight"});
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(data->GetDataType().GetName(), "LayerElementUserData");
    EXPECT_EQ(data->GetId(), 7);
    // The direct array has one entry for each described type, including the one without an array,
    // so indices stay the same for types, names and arrays. Callers must expect a null in it.
    ASSERT_EQ(data->GetDirectArray().GetCount(), 3);
    ASSERT_NE(data->GetDataArray(0), nullptr);
    EXPECT_EQ(data->GetDataArray(1), nullptr);
    ASSERT_NE(data->GetDataArray(2), nullptr);
    EXPECT_EQ(data->GetDataArray(0)->GetDataType(), eFbxInt);
    EXPECT_EQ(data->GetDataArray(2)->GetDataType(), eFbxFloat);
    EXPECT_EQ(data->GetDataType(1), FbxKStringDT);
    // An index outside the list gives an invalid type, and a name lookup there gives null.
    EXPECT_FALSE(data->GetDataType(-1).IsValid());
    EXPECT_FALSE(data->GetDataType(3).IsValid());
    EXPECT_STREQ(data->GetDataName(2), "weight");
    EXPECT_EQ(data->GetDataName(3), nullptr);
    EXPECT_EQ(data->FindDataIndex("label"), 1);

    // Resizing has to step over the entry without an array; the other two grow to ten zeroed
    // elements.
    data->ResizeAllDirectArrays(10);
    EXPECT_EQ(data->GetDataArray(0)->GetCount(), 10);
    EXPECT_EQ(data->GetDataArray(2)->GetCount(), 10);
    // Starts at a value other than zero, so the 0 below can only come from the read.
    float weight = 1.0f;
    data->GetDataArray(2)->GetAt(9, &weight, eFbxFloat);
    EXPECT_EQ(weight, 0.0f);
    // The sum is 100 bytes: 24 for three array pointers, nothing for indices, and 76 of fixed
    // terms. The ten integers and ten floats behind the pointers are not included.
    EXPECT_EQ(data->MemoryUsage(), 3u * 8 + 0 + 4 + 3 * 16 + 3 * 8);

    EXPECT_TRUE(data->Clear());
    // Clearing also forgets the described types and names, so the element no longer has any data
    // entries.
    EXPECT_EQ(data->GetDataCount(), 0);
    EXPECT_EQ(data->GetDataName(0), nullptr);
    EXPECT_EQ(data->GetDirectArray().GetCount(), 0);
    EXPECT_EQ(data->GetIndexArray().GetCount(), 0);
}

TEST_F(LayerElements, UserDataCopyKeepsModesIndicesAndValues) {
    FbxLayerElementUserData* source =
        FbxLayerElementUserData::Create(mesh, "extra", 3, {FbxNumberDT, FbxBoolDT}, {"height", "flag"});
    source->SetMappingMode(FbxLayerElement::eByPolygon);
    source->SetReferenceMode(FbxLayerElement::eIndexToDirect);
    source->ResizeAllDirectArrays(2);
    const double height = 2.5;
    // Only the second of the two values is set, so a copy has to bring over contents as well as
    // counts.
    source->GetDataArray(0)->SetAt(1, &height, eFbxDouble);
    for (int index : {1, 0, 1})
        source->GetIndexArray().Add(index);

    FbxMesh* other = FbxMesh::Create(manager, "other");
    // Copies the id, names, modes, indices and values of the source into an element owned by the
    // other mesh. The name of the element itself is not taken and stays empty.
    FbxLayerElementUserData* copy = FbxLayerElementUserData::Create(other, *source);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetName(), "");
    EXPECT_EQ(copy->GetOwner(), other);
    EXPECT_EQ(copy->GetId(), 3);
    EXPECT_STREQ(copy->GetDataName(1), "flag");
    EXPECT_EQ(copy->GetMappingMode(), FbxLayerElement::eByPolygon);
    EXPECT_EQ(copy->GetReferenceMode(), FbxLayerElement::eIndexToDirect);
    EXPECT_EQ(Ints(copy->GetIndexArray()), (std::vector<int>{1, 0, 1}));
    ASSERT_NE(copy->GetDataArray(0), nullptr);
    EXPECT_NE(copy->GetDataArray(0), source->GetDataArray(0)); // arrays of its own
    double read = 0;
    copy->GetDataArray(0)->GetAt(1, &read, eFbxDouble);
    EXPECT_EQ(read, 2.5);
    // The flag array was never written, but the copy still has its two elements.
    EXPECT_EQ(copy->GetDataArray(1)->GetCount(), 2);
}

TEST_F(LayerElements, UserDataContentKeepsItsOwnArrays) {
    FbxLayerElementUserData* data = FbxLayerElementUserData::Create(mesh, "extra", 1, {FbxIntegerDT}, {"n"});
    data->SetReferenceMode(FbxLayerElement::eIndexToDirect);
    data->GetIndexArray().Add(0);
    FbxLayerElementArray* own = data->GetDataArray(0);
    geotest::MemoryStream stream;
    ASSERT_TRUE(data->ContentWriteTo(stream));

    FbxLayerElementUserData* other = FbxLayerElementUserData::Create(mesh, "", 2, {FbxFloatDT}, {"m"});
    // Remembered so that the test can tell afterwards whether this element still uses the array it
    // made for itself.
    FbxLayerElementArray* theirs = other->GetDataArray(0);
    ASSERT_TRUE(other->ContentReadFrom(stream));
    // The direct array holds pointers, so taking them from a stream would make two elements share
    // one array. Reading leaves them as they are and takes over the indices and the name.
    EXPECT_EQ(other->GetDataArray(0), theirs);
    EXPECT_NE(other->GetDataArray(0), own);
    EXPECT_EQ(Ints(other->GetIndexArray()), (std::vector<int>{0}));
    EXPECT_STREQ(other->GetName(), "extra");
}
