// Layer elements of 6.x mesh blocks: each kind's data, index and mode
// rules, names by version, texture and user-data elements, and the
// positions by which "Layer" blocks bind them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/core/data_type.h"
#include "fbx/geometry/layer.h"
#include "fbx/geometry/layer_element_user_data.h"
#include "fbx/geometry/mesh.h"
#include "tests/fbx6/fbx6_mesh_records.h"

using namespace fbx;
using namespace fbx::test6;

namespace {

// Builds the records of a small mesh with extra element blocks, reads them back with ReadMesh and
// checks what the layers of the mesh then hold. An element is reached in two steps: its block is
// appended to the mesh fields, and a Layer block refers to it by type and by position among the
// blocks of that type. The order of the appends therefore decides which element a layer gets, and
// new blocks have to be added with those positions in mind. Most tests repeat this for each
// encoding; the name conversion test calls the reader's static functions directly and needs no
// file.
struct LayerElements : ::testing::Test, MeshRead {};

// Copies the array into a vector, so that one EXPECT_EQ checks the count, the order and the values
// together and prints both sides when they differ.
std::vector<int> IndicesOf(const FbxLayerElementArrayTemplate<int>& array) {
    std::vector<int> values;
    for (int i = 0; i < array.GetCount(); ++i)
        values.push_back(array.GetAt(i));
    return values;
}

// The same for a direct array of any element type. With bool the result is a std::vector<bool>,
// which the visibility and hole checks compare against.
template <class T> std::vector<T> DirectOf(const FbxLayerElementArrayTemplate<T>& array) {
    std::vector<T> values;
    for (int i = 0; i < array.GetCount(); ++i)
        values.push_back(array.GetAt(i));
    return values;
}

} // namespace

// Both conversions match the whole name with its case and have a fallback for names they don't
// know, so the tables mix known names with near misses.
TEST(LayerElementNames, MappingAndBlendModes) {
    // The file's spelling is "ByVertice"; the proper word "ByVertex" is unknown and gives 0, as do
    // a lower-case name and the empty string.
    const struct {
        const char* name;
        int mode;
    } mappings[] = {{"ByVertice", 1}, {"ByPolygonVertex", 2}, {"ByPolygon", 3}, {"ByEdge", 4},
                    {"AllSame", 5},   {"ByVertex", 0},        {"bypolygon", 0}, {"", 0}};
    for (const auto& m : mappings)
        EXPECT_EQ(FbxFormat6Reader::ConvertMappingModeName(m.name), m.mode) << m.name;

    // Unknown names fall back to 5, the same value as "Normal". "Screen" and "Hardlight" are also
    // accepted with one trailing tab, but a second tab makes the name unknown again.
    const struct {
        const char* name;
        int mode;
    } blends[] = {
        {"Add", 1},       {"Modulate2", 3},   {"Normal", 5},       {"Darkercolor", 10}, {"Screen", 12},
        {"Screen\t", 12}, {"Hardlight", 17},  {"Hardlight\t", 17}, {"Luminosity", 29},  {"Overlay", 30},
        {"MaxBlend", 31}, {"Translucent", 5}, {"screen", 5},       {"Screen\t\t", 5},   {"", 5}};
    for (const auto& b : blends)
        EXPECT_EQ(FbxFormat6Reader::ConvertBlendModeName(b.name), b.mode) << "'" << b.name << "'";
}

// Runs one table through five block types that share their rules: "Index" and "IndexToDirect" read
// the index field, "Direct" leaves it alone, and direct data is cut into whole vectors.
TEST_F(LayerElements, VectorsColoursAndUVsKeepTheirIndexRules) {
    struct Case {
        const char* block;
        const char* dataField;
        const char* indexField;
        const char* reference;
        std::vector<double> data;
        int values;       // the whole vectors the data makes
        bool indicesRead; // whether the index field is read for that reference
    };
    // Some rows carry surplus numbers that must be dropped. Seven normal values make two vectors
    // of three and leave the 9; nine colour values make two colours of four and leave the 5; five
    // UV values make two pairs and leave the 3.
    const Case cases[] = {
        {"LayerElementNormal", "Normals", "NormalsIndex", "Index", {0, 0, 1, 0, 1, 0, 9}, 2, true},
        {"LayerElementNormal", "Normals", "NormalsIndex", "IndexToDirect", {0, 0, 1}, 1, true},
        {"LayerElementNormal", "Normals", "NormalsIndex", "Direct", {0, 0, 1}, 1, false},
        {"LayerElementBinormal", "Binormals", "BinormalsIndex", "Index", {1, 0, 0}, 1, true},
        {"LayerElementTangent", "Tangents", "TangentsIndex", "IndexToDirect", {1, 0, 0, 0, 1}, 1, true},
        // "Index" is what older writers call index-to-direct: the indices are read.
        {"LayerElementColor", "Colors", "ColorIndex", "Index", {1, 0, 0, 1, 0, 1, 0, 1, 5}, 2, true},
        {"LayerElementColor", "Colors", "ColorIndex", "IndexToDirect", {1, 0, 0, 1}, 1, true},
        {"LayerElementColor", "Colors", "ColorIndex", "Direct", {1, 0, 0, 1}, 1, false},
        {"LayerElementUV", "UV", "UVIndex", "Index", {0.5, 0.25, 1, 1, 3}, 2, true},
        {"LayerElementUV", "UV", "UVIndex", "IndexToDirect", {0.5, 0.25}, 1, true},
        {"LayerElementUV", "UV", "UVIndex", "Direct", {0.5, 0.25}, 1, false},
    };
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            std::vector<Record> fields = TwoPolygons();
            // The index field is written for every case, also for "Direct", so that an empty index
            // array proves the reader skipped the field and not that the file lacked it.
            fields.push_back(ElementBlock(
                c.block, 101, "", "ByPolygonVertex", c.reference,
                {Field(c.dataField, Doubles(c.data)), Field(c.indexField, Ints({0, 0, 0, 0, 0, 0, 0}))}));
            // Without a Layer block that refers to it, the element could not be looked up through
            // the mesh's layer below.
            fields.push_back(LayerBlock(0, {LayerElementRef(c.block, 0)}));
            const std::string what = std::string(c.block) + " " + c.reference + " " + Name(encoding);
            FbxMesh* mesh = ReadMesh(fields, encoding);
            ASSERT_NE(mesh, nullptr) << what;
            const FbxLayer* layer = mesh->GetLayer(0);
            ASSERT_NE(layer, nullptr) << what;
            const std::string block = c.block;
            // UVs are the starting choice, and the chain below replaces them for the other four
            // block types. A new block type in the table needs its own branch here, or it would be
            // checked against the UV element.
            const FbxLayerElement* element = layer->GetUVs();
            if (block == "LayerElementNormal")
                element = layer->GetNormals();
            else if (block == "LayerElementBinormal")
                element = layer->GetBinormals();
            else if (block == "LayerElementTangent")
                element = layer->GetTangents();
            else if (block == "LayerElementColor")
                element = layer->GetVertexColors();
            ASSERT_NE(element, nullptr) << what;
            EXPECT_EQ(element->GetMappingMode(), FbxLayerElement::eByPolygonVertex) << what;
            const std::string reference = c.reference;
            // The reference mode is kept as the file names it: "Index" stays eIndex and is not
            // turned into eIndexToDirect, although its indices are read in the same way.
            EXPECT_EQ(element->GetReferenceMode(), reference == "Index" ? FbxLayerElement::eIndex
                                                   : reference == "IndexToDirect"
                                                       ? FbxLayerElement::eIndexToDirect
                                                       : FbxLayerElement::eDirect)
                << what;
            int directCount = 0, indexCount = 0;
            // The counts live in the typed element classes, not in the common base, so each value
            // type fetches its own arrays. All colour rows start with 1, 0, 0, 1, which is why red
            // and alpha can be fixed numbers here.
            if (block == "LayerElementColor") {
                const auto* colors = layer->GetVertexColors();
                directCount = colors->GetDirectArray().GetCount();
                indexCount = colors->GetIndexArray().GetCount();
                const FbxColor first = colors->GetDirectArray().GetAt(0);
                EXPECT_EQ(first.mRed, 1.0) << what;
                EXPECT_EQ(first.mAlpha, 1.0) << what;
            } else if (block == "LayerElementUV") {
                const auto* uvs = layer->GetUVs();
                directCount = uvs->GetDirectArray().GetCount();
                indexCount = uvs->GetIndexArray().GetCount();
                EXPECT_EQ(uvs->GetDirectArray().GetAt(0)[0], 0.5) << what;
                EXPECT_EQ(uvs->GetDirectArray().GetAt(0)[1], 0.25) << what;
            } else {
                // Normals, binormals and tangents all hold FbxVector4, so one cast to the shared
                // template serves the three of them.
                const auto* vectors = static_cast<const FbxLayerElementTemplate<FbxVector4>*>(element);
                directCount = vectors->GetDirectArray().GetCount();
                indexCount = vectors->GetIndexArray().GetCount();
                // The file gives three numbers per vector while FbxVector4 has four components, so
                // the last one has to be filled in by the reader.
                const FbxVector4 first = vectors->GetDirectArray().GetAt(0);
                EXPECT_EQ(first[0], c.data[0]) << what;
                EXPECT_EQ(first[2], c.data[2]) << what;
                EXPECT_EQ(first[3], 0.0) << what << ": the fourth component is 0";
            }
            EXPECT_EQ(directCount, c.values) << what;
            // Seven is the number of zeros written to the index field above; change both together.
            EXPECT_EQ(indexCount, c.indicesRead ? 7 : 0) << what;
        }
}

// Colours given value by value are made as colours: each component within 0..1.
TEST_F(LayerElements, ColoursGivenValueByValueStayWithinTheUnitRange) {
    for (Encoding encoding : kEncodings) {
        std::vector<Record> fields = TwoPolygons();
        // Five values make one colour and the 0.25 is left over. Of the four used, 2 is cut to 1,
        // -1 is raised to 0, 0.5 stays and 1.5 is cut to 1.
        fields.push_back(ElementBlock("LayerElementColor", 101, "", "AllSame", "Direct",
                                      {Field("Colors", Doubles({2, -1, 0.5, 1.5, 0.25}))}));
        fields.push_back(LayerBlock(0, {LayerElementRef("LayerElementColor", 0)}));
        FbxMesh* mesh = ReadMesh(fields, encoding);
        ASSERT_NE(mesh, nullptr) << Name(encoding);
        const FbxLayerElementVertexColor* colors = mesh->GetLayer(0)->GetVertexColors();
        ASSERT_NE(colors, nullptr) << Name(encoding);
        ASSERT_EQ(colors->GetDirectArray().GetCount(), 1) << Name(encoding);
        const FbxColor colour = colors->GetDirectArray().GetAt(0);
        EXPECT_EQ((std::vector<double>{colour.mRed, colour.mGreen, colour.mBlue, colour.mAlpha}),
                  (std::vector<double>{1, 0, 0.5, 1}))
            << Name(encoding);
    }
}

TEST_F(LayerElements, NamesAreReadFromVersion101AndLoseTheirPrefix) {
    for (Encoding encoding : kEncodings) {
        std::vector<Record> fields = TwoPolygons();
        // Version 100 is just below the limit, so this name must be ignored while the rest of the
        // block is still read.
        fields.push_back(ElementBlock("LayerElementNormal", 100, "Geometry::Old", "ByPolygon", "Direct"));
        fields.push_back(ElementBlock("LayerElementNormal", 101, "Geometry::Smooth", "ByPolygon", "Direct"));
        // A name without the "Geometry::" prefix must come through unchanged.
        fields.push_back(ElementBlock("LayerElementNormal", 101, "Plain", "ByPolygon", "Direct"));
        // Creases and holes take their name whatever their version.
        fields.push_back(ElementBlock("LayerElementEdgeCrease", -1, "Sharp", "ByEdge", ""));
        // The three normal blocks have positions 0, 1 and 2 in file order and go to layers 0, 1
        // and 2. The crease block has position 0, since positions are counted separately for each
        // block type.
        fields.push_back(LayerBlock(
            0, {LayerElementRef("LayerElementNormal", 0), LayerElementRef("LayerElementEdgeCrease", 0)}));
        fields.push_back(LayerBlock(1, {LayerElementRef("LayerElementNormal", 1)}));
        fields.push_back(LayerBlock(2, {LayerElementRef("LayerElementNormal", 2)}));
        FbxMesh* mesh = ReadMesh(fields, encoding);
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->GetLayerCount(), 3);
        EXPECT_STREQ(mesh->GetLayer(0)->GetNormals()->GetName(), "");
        EXPECT_STREQ(mesh->GetLayer(1)->GetNormals()->GetName(), "Smooth");
        EXPECT_STREQ(mesh->GetLayer(2)->GetNormals()->GetName(), "Plain");
        EXPECT_STREQ(mesh->GetLayer(0)->GetEdgeCrease()->GetName(), "Sharp");
        // The old version costs the element its name only: its mapping mode is still taken from
        // the file.
        EXPECT_EQ(mesh->GetLayer(0)->GetNormals()->GetMappingMode(), FbxLayerElement::eByPolygon);
    }
}

TEST_F(LayerElements, FlagsGroupsCreasesAndMaterials) {
    for (Encoding encoding : kEncodings) {
        std::vector<Record> fields = TwoPolygons();
        // The two smoothing blocks carry the same data, 0 and 5, and differ in version, so the
        // different results further down come from the version rule. This one also asks for
        // "IndexToDirect", which smoothing does not take over.
        fields.push_back(ElementBlock("LayerElementSmoothing", 101, "", "ByPolygon", "IndexToDirect",
                                      {Field("Smoothing", Ints({0, 5}))}));
        fields.push_back(ElementBlock("LayerElementSmoothing", 102, "", "ByEdge", "Direct",
                                      {Field("Smoothing", Ints({0, 5}))}));
        // The 3 shows that any non-zero number counts as visible, not just 1.
        fields.push_back(ElementBlock("LayerElementVisibility", 101, "", "ByEdge", "Direct",
                                      {Field("Visibility", Ints({0, 3, 1}))}));
        fields.push_back(ElementBlock("LayerElementHole", 0, "", "ByPolygon", "IndexToDirect",
                                      {Field("Hole", Ints({1, 0}))}));
        fields.push_back(ElementBlock("LayerElementEdgeCrease", 0, "", "ByEdge", "",
                                      {Field("EdgeCrease", Doubles({0.25, 1}))}));
        fields.push_back(ElementBlock("LayerElementVertexCrease", 0, "", "ByVertice", "",
                                      {Field("VertexCrease", Doubles({0.5}))}));
        // Polygon groups have no direct data in the file: the group numbers 3 and 4 are expected
        // in the index array itself.
        fields.push_back(ElementBlock("LayerElementPolygonGroup", 101, "", "ByPolygon", "Index",
                                      {Field("PolygonGroup", Ints({3, 4}))}));
        fields.push_back(ElementBlock("LayerElementMaterial", 101, "", "ByPolygon", "IndexToDirect",
                                      {Field("Materials", Ints({1, 0}))}));
        fields.push_back(LayerBlock(
            0, {LayerElementRef("LayerElementSmoothing", 0), LayerElementRef("LayerElementVisibility", 0),
                LayerElementRef("LayerElementHole", 0), LayerElementRef("LayerElementEdgeCrease", 0),
                LayerElementRef("LayerElementVertexCrease", 0),
                LayerElementRef("LayerElementPolygonGroup", 0), LayerElementRef("LayerElementMaterial", 0)}));
        // A layer hands out one smoothing element, so the second block needs a layer of its own to
        // be looked at.
        fields.push_back(LayerBlock(1, {LayerElementRef("LayerElementSmoothing", 1)}));
        FbxMesh* mesh = ReadMesh(fields, encoding);
        ASSERT_NE(mesh, nullptr) << Name(encoding);
        ASSERT_EQ(mesh->GetLayerCount(), 2);
        const FbxLayer* layer = mesh->GetLayer(0);

        const auto* flags = layer->GetSmoothing();
        ASSERT_NE(flags, nullptr);
        // Before version 102 the numbers are on/off flags, so 5 becomes 1.
        EXPECT_EQ(DirectOf(flags->GetDirectArray()), (std::vector<int>{0, 1})) << "before 102: flags";
        EXPECT_EQ(flags->GetReferenceMode(), FbxLayerElement::eDirect) << "smoothing stays direct";
        const auto* groups = mesh->GetLayer(1)->GetSmoothing();
        ASSERT_NE(groups, nullptr);
        EXPECT_EQ(DirectOf(groups->GetDirectArray()), (std::vector<int>{0, 5})) << "from 102: groups";

        EXPECT_EQ(DirectOf(layer->GetVisibility()->GetDirectArray()), (std::vector<bool>{false, true, true}));
        EXPECT_EQ(DirectOf(layer->GetHole()->GetDirectArray()), (std::vector<bool>{true, false}));
        EXPECT_EQ(layer->GetHole()->GetReferenceMode(), FbxLayerElement::eDirect) << "holes stay direct";
        EXPECT_EQ(DirectOf(layer->GetEdgeCrease()->GetDirectArray()), (std::vector<double>{0.25, 1}));
        EXPECT_EQ(DirectOf(layer->GetVertexCrease()->GetDirectArray()), (std::vector<double>{0.5}));
        // "ByVertice" in the file is the control point mapping of the library.
        EXPECT_EQ(layer->GetVertexCrease()->GetMappingMode(), FbxLayerElement::eByControlPoint);

        const auto* polygonGroups = layer->GetPolygonGroups();
        ASSERT_NE(polygonGroups, nullptr);
        EXPECT_EQ(IndicesOf(polygonGroups->GetIndexArray()), (std::vector<int>{3, 4}));
        EXPECT_EQ(polygonGroups->GetReferenceMode(), FbxLayerElement::eIndex);

        const auto* materials = layer->GetMaterials();
        ASSERT_NE(materials, nullptr);
        EXPECT_EQ(IndicesOf(materials->GetIndexArray()), (std::vector<int>{1, 0}));
        EXPECT_EQ(materials->GetMappingMode(), FbxLayerElement::eByPolygon);
        EXPECT_EQ(materials->GetReferenceMode(), FbxLayerElement::eIndexToDirect);
    }
}

TEST_F(LayerElements, WholeArraysOfAnyElementType) {
    // Later binary writers keep each list as one array value, of the type
    // they chose for it.
    std::vector<Record> fields = TwoPolygons();
    // Six floats make two normals, (0, 0, 1) and (0, 1, 0). They are stored as 32-bit values and
    // have to be widened to the element's doubles.
    fields.push_back(ElementBlock("LayerElementNormal", 101, "", "ByVertice", "Direct",
                                  {Field("Normals", {Value::ArrayF32({0, 0, 1, 0, 1, 0})})}));
    // One UV pair is shared by seven indices, which are stored as 64-bit integers and have to end
    // up in an int array.
    fields.push_back(ElementBlock("LayerElementUV", 101, "", "ByPolygonVertex", "IndexToDirect",
                                  {Field("UV", {Value::ArrayF64({0.5, 0.5})}),
                                   Field("UVIndex", {Value::ArrayI64({0, 0, 0, 0, 0, 0, 0})})}));
    // Version 102 matters here: in an older block the values 2 and 3 would be read as flags and
    // both become 1.
    fields.push_back(ElementBlock("LayerElementSmoothing", 102, "", "ByPolygon", "Direct",
                                  {Field("Smoothing", {Value::ArrayI32({2, 3})})}));
    fields.push_back(ElementBlock("LayerElementVisibility", 101, "", "ByPolygon", "Direct",
                                  {Field("Visibility", {Value::ArrayBool({1, 0})})}));
    fields.push_back(LayerBlock(
        0, {LayerElementRef("LayerElementNormal", 0), LayerElementRef("LayerElementUV", 0),
            LayerElementRef("LayerElementSmoothing", 0), LayerElementRef("LayerElementVisibility", 0)}));
    // The records were built once outside the loop, so the same ones are written for each
    // encoding.
    for (Encoding encoding : kEncodings) {
        FbxMesh* mesh = ReadMesh(fields, encoding);
        ASSERT_NE(mesh, nullptr);
        const FbxLayer* layer = mesh->GetLayer(0);
        ASSERT_EQ(layer->GetNormals()->GetDirectArray().GetCount(), 2) << Name(encoding);
        // The y of the second normal is 1, which fails if the array is cut at the wrong place.
        EXPECT_EQ(layer->GetNormals()->GetDirectArray().GetAt(1)[1], 1.0);
        EXPECT_EQ(layer->GetUVs()->GetIndexArray().GetCount(), 7) << Name(encoding);
        EXPECT_EQ(layer->GetUVs()->GetDirectArray().GetAt(0)[1], 0.5);
        EXPECT_EQ(DirectOf(layer->GetSmoothing()->GetDirectArray()), (std::vector<int>{2, 3}));
        EXPECT_EQ(DirectOf(layer->GetVisibility()->GetDirectArray()), (std::vector<bool>{true, false}));
    }
}

TEST_F(LayerElements, TextureElementsAndTheirPositions) {
    for (Encoding encoding : kEncodings) {
        std::vector<Record> fields = TwoPolygons();
        // 0: direct, without texture indices: it binds nothing, but keeps its place.
        fields.push_back(ElementBlock("LayerElementTexture", 101, "", "AllSame", "Direct",
                                      {Field("BlendMode", {Value::String("Add")})}));
        // 1 and 2: indexed, with alphas outside 0..1.
        fields.push_back(
            ElementBlock("LayerElementTexture", 101, "", "ByPolygon", "IndexToDirect",
                         {Field("BlendMode", {Value::String("Screen")}),
                          Field("TextureAlpha", {Value::F64(1.5)}), Field("TextureId", Ints({0, 1}))}));
        // The blend name carries the trailing tab that the name conversion accepts, and the alpha
        // lies below the range, so 17 and 0 are expected from this block.
        fields.push_back(
            ElementBlock("LayerElementTexture", 101, "", "AllSame", "IndexToDirect",
                         {Field("BlendMode", {Value::String("Hardlight\t")}),
                          Field("TextureAlpha", {Value::F64(-0.2)}), Field("TextureId", Ints({0}))}));
        // A channel of its own keeps its own list.
        fields.push_back(ElementBlock("LayerElementBumpTextures", 101, "", "AllSame", "IndexToDirect",
                                      {Field("TextureId", Ints({0}))}));
        // Both references use position 0 without a clash, because the bump block is counted in the
        // list of its own channel.
        fields.push_back(LayerBlock(
            0, {LayerElementRef("LayerElementTexture", 0), LayerElementRef("LayerElementBumpTextures", 0)}));
        fields.push_back(LayerBlock(1, {LayerElementRef("LayerElementTexture", 1)}));
        fields.push_back(LayerBlock(2, {LayerElementRef("LayerElementTexture", 2)}));
        FbxMesh* mesh = ReadMesh(fields, encoding);
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->GetLayerCount(), 3);

        // Layer 0 asks for element 0, which binds nothing: it gets a new
        // all-same element.
        const FbxLayerElementTexture* first =
            mesh->GetLayer(0)->GetTextures(FbxLayerElement::eTextureDiffuse);
        // The assertion ends the test on a null pointer, before the lines below would read through
        // it.
        ASSERT_NE(first, nullptr) << Name(encoding);
        EXPECT_EQ(first->GetMappingMode(), FbxLayerElement::eAllSame);
        EXPECT_EQ(first->GetReferenceMode(), FbxLayerElement::eDirect);
        // The file's block says "Add", which converts to 1, so a 0 shows that the block itself was
        // not bound.
        EXPECT_EQ(first->GetBlendMode(), 0) << "the new element, not the file's";
        EXPECT_NE(mesh->GetLayer(0)->GetTextures(FbxLayerElement::eTextureBump), nullptr);

        // Elements 1 and 2 bind by their own positions.
        const FbxLayerElementTexture* second =
            mesh->GetLayer(1)->GetTextures(FbxLayerElement::eTextureDiffuse);
        ASSERT_NE(second, nullptr);
        // 12 is what the name table gives for "Screen".
        EXPECT_EQ(second->GetBlendMode(), 12);
        // The alpha of 1.5 in the file is limited to 1.
        EXPECT_EQ(second->GetAlpha(), 1.0);
        EXPECT_EQ(second->GetMappingMode(), FbxLayerElement::eByPolygon);
        EXPECT_EQ(IndicesOf(second->GetIndexArray()), (std::vector<int>{0, 1}));
        const FbxLayerElementTexture* third =
            mesh->GetLayer(2)->GetTextures(FbxLayerElement::eTextureDiffuse);
        ASSERT_NE(third, nullptr);
        EXPECT_EQ(third->GetBlendMode(), 17);
        EXPECT_EQ(third->GetAlpha(), 0.0);
        EXPECT_EQ(third->GetMappingMode(), FbxLayerElement::eAllSame);
    }
}

TEST_F(LayerElements, UserDataArraysKeepTheirOwnCounts) {
    // Makes one nested array record. The values are written as doubles whatever type is named, so
    // the reader has to convert them to the type given in "UserDataType".
    auto array = [](const char* name, const char* type, std::vector<double> values) {
        return Record{"UserDataArray",
                      {},
                      {Field("UserDataName", {Value::String(name)}),
                       Field("UserDataType", {Value::String(type)}), Field("UserData", Doubles(values))}};
    };
    for (Encoding encoding : kEncodings) {
        std::vector<Record> fields = TwoPolygons();
        // An element with an array of a type that holds no data is dropped,
        // keeping its place.
        fields.push_back(
            ElementBlock("LayerElementUserData", 101, "", "ByVertice", "Direct",
                         {Field("UserDataId", {Value::I32(1)}), array("Label", "KString", {1})}));
        // The four arrays have 4, 3, 2 and 1 values, all different, so a count shared between
        // arrays would show. The index list has a fifth length and belongs to the element, not to
        // one of its arrays.
        fields.push_back(
            ElementBlock("LayerElementUserData", 101, "Geometry::Weights", "ByVertice", "IndexToDirect",
                         {Field("UserDataId", {Value::I32(7)}), array("Weight", "float", {0.5, 0.25, 1, 2}),
                          array("Count", "int", {3, 4, 5}), array("On", "bool", {1, 0}),
                          array("Exact", "double", {0.125}), Field("UserDataIndex", Ints({0, 1, 0, 1, 0}))}));
        // Layer 0 refers to position 1 and layer 1 to the dropped position 0. If the dropped
        // element gave up its place, "Weights" would move to position 0 and both layers would get
        // the wrong result.
        fields.push_back(LayerBlock(0, {LayerElementRef("LayerElementUserData", 1)}));
        fields.push_back(LayerBlock(1, {LayerElementRef("LayerElementUserData", 0)}));
        FbxMesh* mesh = ReadMesh(fields, encoding);
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->GetLayerCount(), 2);
        // Unlike a texture element that binds nothing, a dropped user-data element is not replaced
        // by a new one: the layer simply has none.
        EXPECT_EQ(mesh->GetLayer(1)->GetUserData(), nullptr) << "the dropped element binds nothing";
        const FbxLayerElementUserData* data = mesh->GetLayer(0)->GetUserData();
        ASSERT_NE(data, nullptr) << Name(encoding);
        EXPECT_EQ(data->GetId(), 7);
        EXPECT_STREQ(data->GetName(), "Weights");
        ASSERT_EQ(data->GetDataCount(), 4);
        EXPECT_STREQ(data->GetDataName(1), "Count");
        // The type names in the file become library types: "float" gives eFbxFloat and "bool"
        // gives eFbxBool.
        EXPECT_EQ(data->GetDataType(0).GetType(), eFbxFloat);
        EXPECT_EQ(data->GetDataType(2).GetType(), eFbxBool);
        const int counts[] = {4, 3, 2, 1};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(data->GetDataArray(i)->GetCount(), counts[i]) << "array " << i;
        float weight = 0;
        // GetAt writes through an untyped pointer, so the variable must have the type that the
        // last argument names. Index 3 is the last of the four weights, index 2 below the last of
        // the three counts.
        data->GetDataArray(0)->GetAt(3, &weight, eFbxFloat);
        EXPECT_EQ(weight, 2.0f);
        int count = 0;
        data->GetDataArray(1)->GetAt(2, &count, eFbxInt);
        EXPECT_EQ(count, 5);
        bool on = false;
        data->GetDataArray(2)->GetAt(0, &on, eFbxBool);
        EXPECT_TRUE(on);
        double exact = 0;
        data->GetDataArray(3)->GetAt(0, &exact, eFbxDouble);
        EXPECT_EQ(exact, 0.125);
        EXPECT_EQ(IndicesOf(data->GetIndexArray()), (std::vector<int>{0, 1, 0, 1, 0}));
    }
}
