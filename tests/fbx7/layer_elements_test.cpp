// Layer elements of a mesh block: headers, mapping and reference modes,
// values and index arrays of every kind, user data, and the binding of
// elements to layers by kind and place.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "fbx/fileio/field_instance.h"
#include "fbx/geometry/layer.h"
#include "fbx/geometry/layer_element_user_data.h"
#include "fbx/geometry/mesh.h"
#include "tests/fbx7/fbx7_helpers.h"

using namespace fbx;
using namespace fbx7test;

namespace {

// An element record: number 0, its header and its values.
Record Element(const char* kind, int version, const char* mapping, const char* reference,
               std::vector<Record> values, const char* name = "") {
    // The header records come before the values. "Name" is written even when it is empty.
    std::vector<Record> children = {R("Version", {Value::I32(version)}), R("Name", {Value::String(name)}),
                                    R("MappingInformationType", {Value::String(mapping)}),
                                    R("ReferenceInformationType", {Value::String(reference)})};
    for (Record& v : values)
        children.push_back(std::move(v));
    // The number is 0 for each element made here, even when a mesh has several of one kind. Layers
    // therefore have to find elements by their place among those of their kind, not by this
    // number.
    return R(kind, {Value::I32(0)}, std::move(children));
}

// Each entry pairs an element kind with its "TypedIndex", the place of the wanted element among
// those of that kind, counted from 0 in file order.
Record LayerRecord(int index, std::vector<std::pair<const char*, int>> entries) {
    std::vector<Record> children = {R("Version", {Value::I32(100)})};
    for (const auto& [type, typed] : entries)
        children.push_back(
            R("LayerElement", {}, {R("Type", {Value::String(type)}), R("TypedIndex", {Value::I32(typed)})}));
    return R("Layer", {Value::I32(index)}, std::move(children));
}

// Builds object 10, a mesh of one triangle with the given records after its geometry. The corner
// -3 is the complement of point 2 and closes the polygon.
Record MeshWith(std::vector<Record> children) {
    std::vector<Record> all = {R("Vertices", {Doubles({0, 0, 0, 1, 0, 0, 0, 1, 0})}),
                               R("PolygonVertexIndex", {Ints({0, 1, -3})})};
    for (Record& c : children)
        all.push_back(std::move(c));
    return Object("Geometry", 10, "mesh", "Mesh", std::move(all));
}

// Looks up the id that MeshWith gives its mesh. The harness inside `read` owns the scene, so the
// pointer is good only while `read` lives. Tests check `ok` first, since the result is
// dereferenced without a null check.
FbxMesh* MeshOf(const ReadRecords& read) { return FbxCast<FbxMesh>(read->Object(10)); }

} // namespace

TEST(Fbx7LayerElements, VectorsTakeTheirFourthComponentFromVersion102On) {
    // The same records are read under both versions, so a difference in the fourth component can
    // come from the version alone.
    for (Encoding encoding : kEncodings)
        for (int version : {101, 102}) {
            // Eight doubles make two normals of three, and the two left over are dropped.
            // "NormalsW" has a third value, 9, for which there is no normal; it must not add one.
            const ReadRecords read(
                {Objects({MeshWith({Element("LayerElementNormal", version, "ByVertice", "Direct",
                                            {R("Normals", {Doubles({0, 0, 1, 0, 1, 0, 1, 0})}),
                                             R("NormalsW", {Doubles({0.5, 0.25, 9})})}),
                                    LayerRecord(0, {{"LayerElementNormal", 0}})})})},
                encoding);
            ASSERT_TRUE(read.ok);
            const FbxLayerElementNormal* normals = MeshOf(read)->GetLayer(0)->GetNormals();
            ASSERT_NE(normals, nullptr) << Name(encoding);
            ASSERT_EQ(normals->GetDirectArray().GetCount(), 2);
            EXPECT_EQ(normals->GetDirectArray().GetAt(1)[1], 1.0);
            // Version 101 leaves the fourth component at 0.0 although "NormalsW" is in the file.
            // From 102 on it is filled by position: 0.5 for the first normal and 0.25 for the
            // second.
            EXPECT_EQ(normals->GetDirectArray().GetAt(0)[3], version >= 102 ? 0.5 : 0.0) << version;
            EXPECT_EQ(normals->GetDirectArray().GetAt(1)[3], version >= 102 ? 0.25 : 0.0);
            EXPECT_EQ(normals->GetMappingMode(), FbxLayerElement::eByControlPoint);
        }
}

TEST(Fbx7LayerElements, IndexArraysAreReadForBothIndexedModes) {
    // UVs and colours read their indices for "Index" as for "IndexToDirect".
    struct Case {
        // `reference` is the text written to the file, `mode` what it must be read as, and
        // `indices` the length of the index array afterwards.
        const char* reference;
        FbxLayerElement::EReferenceMode mode;
        int indices;
    };
    // The index records are written in all three cases. "Direct" expects 0 because its indices
    // must be ignored, not because they are absent.
    const Case cases[] = {{"Direct", FbxLayerElement::eDirect, 0},
                          {"Index", FbxLayerElement::eIndex, 3},
                          {"IndexToDirect", FbxLayerElement::eIndexToDirect, 3}};
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            // Value arrays are given lengths that are no multiple of their element size: seven
            // doubles for UV pairs and ten for colours of four. Just the whole elements may be
            // kept, 3 and 2.
            const ReadRecords read(
                {Objects({MeshWith(
                    {Element("LayerElementUV", 101, "ByPolygonVertex", c.reference,
                             {R("UV", {Doubles({0, 0, 1, 0, 0, 1, 7})}), R("UVIndex", {Ints({2, 1, 0})})},
                             "map"),
                     Element("LayerElementColor", 101, "ByPolygonVertex", c.reference,
                             {R("Colors", {Doubles({1, 0, 0, 1, 0, 1, 0, 1, 0, 0})}),
                              R("ColorIndex", {Ints({1, 1, 0})})}),
                     Element("LayerElementNormal", 101, "ByPolygonVertex", c.reference,
                             {R("Normals", {Doubles({0, 0, 1})}), R("NormalsIndex", {Ints({0, 0, 0})})}),
                     LayerRecord(
                         0,
                         {{"LayerElementUV", 0}, {"LayerElementColor", 0}, {"LayerElementNormal", 0}})})})},
                encoding);
            ASSERT_TRUE(read.ok);
            const FbxLayer* layer = MeshOf(read)->GetLayer(0);
            const FbxLayerElementUV* uvs = layer->GetUVs();
            const FbxLayerElementVertexColor* colors = layer->GetVertexColors();
            ASSERT_NE(uvs, nullptr);
            ASSERT_NE(colors, nullptr);
            EXPECT_STREQ(uvs->GetName(), "map");
            EXPECT_EQ(uvs->GetReferenceMode(), c.mode) << c.reference;
            ASSERT_EQ(uvs->GetDirectArray().GetCount(), 3) << "a lone value is no pair";
            // The third pair is (0, 1), so this also shows that pairs are cut at the right places
            // and the stray 7 stays out.
            EXPECT_EQ(uvs->GetDirectArray().GetAt(2)[1], 1.0);
            EXPECT_EQ(uvs->GetIndexArray().GetCount(), c.indices) << c.reference << " " << Name(encoding);
            ASSERT_EQ(colors->GetDirectArray().GetCount(), 2) << "ten doubles hold two colours";
            EXPECT_EQ(colors->GetDirectArray().GetAt(1).mGreen, 1.0);
            EXPECT_EQ(colors->GetIndexArray().GetCount(), c.indices) << c.reference;
            // Normals follow the same rule as UVs and colours. Their single value is shared by
            // three corners through the indices 0, 0, 0.
            EXPECT_EQ(layer->GetNormals()->GetIndexArray().GetCount(), c.indices);
        }
}

TEST(Fbx7LayerElements, ModeNamesAreComparedExactly) {
    struct Case {
        const char* name;
        FbxLayerElement::EMappingMode mode;
    };
    // The first five rows are the names that are recognised. "ByVertex" is a near miss of
    // "ByVertice" and "byvertice" differs in case alone; like the empty name, both end as eNone.
    const Case cases[] = {{"ByVertice", FbxLayerElement::eByControlPoint},
                          {"ByPolygonVertex", FbxLayerElement::eByPolygonVertex},
                          {"ByPolygon", FbxLayerElement::eByPolygon},
                          {"ByEdge", FbxLayerElement::eByEdge},
                          {"AllSame", FbxLayerElement::eAllSame},
                          {"ByVertex", FbxLayerElement::eNone},
                          {"byvertice", FbxLayerElement::eNone},
                          {"", FbxLayerElement::eNone}};
    for (const Case& c : cases) {
        // "Materials" holds indices, so its values are looked for in the index array and not in
        // the direct one.
        const ReadRecords read({Objects({MeshWith({Element("LayerElementMaterial", 101, c.name,
                                                           "IndexToDirect", {R("Materials", {Ints({0})})}),
                                                   LayerRecord(0, {{"LayerElementMaterial", 0}})})})},
                               Encoding::Ascii);
        ASSERT_TRUE(read.ok);
        const FbxLayerElementMaterial* materials = MeshOf(read)->GetLayer(0)->GetMaterials();
        // An unknown mapping name costs the element its mapping mode and nothing more: it is still
        // bound to the layer, and its reference mode and index are read as usual.
        EXPECT_EQ(materials->GetMappingMode(), c.mode) << '"' << c.name << '"';
        EXPECT_EQ(materials->GetReferenceMode(), FbxLayerElement::eIndexToDirect);
        EXPECT_EQ(materials->GetIndexArray().GetCount(), 1);
    }
}

TEST(Fbx7LayerElements, SmoothingBelowVersion102IsReadAsBools) {
    for (Encoding encoding : kEncodings) {
        // Two smoothing elements of different versions sit in one mesh, each bound to a layer of
        // its own. Both carry the number 0, so places 0 and 1 come from their order in the file.
        const ReadRecords read(
            {Objects({MeshWith({Element("LayerElementSmoothing", 101, "ByPolygon", "Direct",
                                        {R("Smoothing", {Value::ArrayBool({1, 0, 1})})}),
                                Element("LayerElementSmoothing", 102, "ByEdge", "Direct",
                                        {R("Smoothing", {Ints({0, 4, 2})})}),
                                LayerRecord(0, {{"LayerElementSmoothing", 0}}),
                                LayerRecord(1, {{"LayerElementSmoothing", 1}})})})},
            encoding);
        ASSERT_TRUE(read.ok);
        const FbxMesh* mesh = MeshOf(read);
        // Copies the values into a plain vector, so that one comparison covers both count and
        // contents and a failure prints them whole.
        const auto values = [](const FbxLayerElementSmoothing* e) {
            std::vector<int> v;
            for (int i = 0; i < e->GetDirectArray().GetCount(); ++i)
                v.push_back(e->GetDirectArray().GetAt(i));
            return v;
        };
        ASSERT_EQ(mesh->GetLayerCount(), 2) << Name(encoding);
        EXPECT_EQ(values(mesh->GetLayer(0)->GetSmoothing()), (std::vector<int>{1, 0, 1}));
        // The values 4 and 2 must survive from version 102 on. Read as bools, they would both have
        // become 1.
        EXPECT_EQ(values(mesh->GetLayer(1)->GetSmoothing()), (std::vector<int>{0, 4, 2}));
    }
}

TEST(Fbx7LayerElements, LayersBindElementsByKindAndPlace) {
    for (Encoding encoding : kEncodings) {
        // Places are counted separately for each kind. The bump UV is the third UV-like record of
        // the mesh but the first "LayerElementBumpUV", so its place is 0, while "second" is place
        // 1 of the plain UVs.
        const ReadRecords read(
            {Objects({MeshWith(
                {Element("LayerElementUV", 101, "ByPolygonVertex", "Direct", {R("UV", {Doubles({0, 0})})},
                         "first"),
                 Element("LayerElementUV", 101, "ByPolygonVertex", "Direct", {R("UV", {Doubles({1, 1})})},
                         "second"),
                 Element("LayerElementBumpUV", 101, "ByPolygonVertex", "Direct", {R("UV", {Doubles({2, 2})})},
                         "bump"),
                 LayerRecord(0, {{"LayerElementUV", 1},
                                 {"LayerElementMaterial", 0}, // none read: a default element, all same
                                 {"LayerElementTexture", 0},
                                 {"LayerElementBumpUV", 0},
                                 {"LayerElementNormal", 3}, // out of range
                                 {"LayerElementNoSuchKind", 0}}),
                 LayerRecord(1, {{"LayerElementUV", 0}})})})},
            encoding);
        ASSERT_TRUE(read.ok);
        const FbxMesh* mesh = MeshOf(read);
        // Neither the entry that is out of range nor the one of an unknown kind fails the read or
        // stops the entries around it; both layers are made.
        ASSERT_EQ(mesh->GetLayerCount(), 2);
        const FbxLayer* layer = mesh->GetLayer(0);
        // The name tells the two plain UV elements apart: layer 0 asked for place 1 and layer 1
        // for place 0, the reverse of the file's order.
        EXPECT_STREQ(layer->GetUVs()->GetName(), "second") << Name(encoding);
        EXPECT_STREQ(layer->GetUVs(FbxLayerElement::eTextureBump)->GetName(), "bump");
        ASSERT_NE(layer->GetMaterials(), nullptr);
        // The mesh has no material element at all, yet the layer gets one in eAllSame and eDirect
        // mode. Textures are treated alike below, whereas a normal that is not found leaves the
        // layer without normals.
        EXPECT_EQ(layer->GetMaterials()->GetMappingMode(), FbxLayerElement::eAllSame);
        EXPECT_EQ(layer->GetMaterials()->GetReferenceMode(), FbxLayerElement::eDirect);
        ASSERT_NE(layer->GetTextures(FbxLayerElement::eTextureDiffuse), nullptr);
        EXPECT_EQ(layer->GetNormals(), nullptr);
        EXPECT_STREQ(mesh->GetLayer(1)->GetUVs()->GetName(), "first");
        FbxStringList names;
        mesh->GetUVSetNames(names);
        // The names are gathered over both layers and over the bump channel too: "first", "second"
        // and "bump".
        EXPECT_EQ(names.GetCount(), 3);
    }
}

TEST(Fbx7LayerElements, ALayerPastTheLastGrowsTheLayersByOneAtATime) {
    // The mesh is built without points or polygons and holds one UV element and a record for layer
    // 1, with no layer 0 before it.
    const ReadRecords read({Objects({Object("Geometry", 10, "mesh", "Mesh",
                                            {Element("LayerElementUV", 101, "ByPolygonVertex", "Direct",
                                                     {R("UV", {Doubles({0, 0})})}),
                                             LayerRecord(1, {{"LayerElementUV", 0}})})})},
                           Encoding::Binary);
    ASSERT_TRUE(read.ok);
    const FbxMesh* mesh = MeshOf(read);
    // A mesh without layers gets layer 0 for the entry, which layer 1 still lacks.
    ASSERT_EQ(mesh->GetLayerCount(), 1);
    // Layer 0 was added while looking for layer 1, and the UVs were not put there instead. The
    // entry is lost, but layer 0 does not take what was meant for another.
    EXPECT_EQ(mesh->GetLayer(0)->GetUVs(), nullptr);
}

TEST(Fbx7LayerElements, UserDataOfUnusableTypesIsSkippedAndArraysEndAtTheLastCount) {
    // Takes a ready value rather than a list of doubles, because the arrays below hold a string,
    // doubles and ints.
    auto array = [](const char* name, const char* type, Value values) {
        return R("UserDataArray", {},
                 {R("UserDataName", {Value::String(name)}), R("UserDataType", {Value::String(type)}),
                  R("UserData", {std::move(values)})});
    };
    // The id is what tells the two elements apart later, as they share the name "data" and the
    // number 0.
    auto userData = [](int id, std::vector<Record> arrays) {
        std::vector<Record> children = {R("Version", {Value::I32(101)}), R("Name", {Value::String("data")}),
                                        R("MappingInformationType", {Value::String("ByVertice")}),
                                        R("ReferenceInformationType", {Value::String("Direct")}),
                                        R("UserDataId", {Value::I32(id)})};
        for (Record& a : arrays)
            children.push_back(std::move(a));
        return R("LayerElementUserData", {Value::I32(0)}, std::move(children));
    };
    for (Encoding encoding : kEncodings) {
        // Element 7 has one array, of type "KString", which cannot be used, so the whole element
        // goes. Element 8 has arrays of 4 and 6 values, and the last count, 6, becomes the count
        // of both.
        const ReadRecords read(
            {Objects({MeshWith({userData(7, {array("names", "KString", Value::String("x"))}),
                                userData(8, {array("weights", "double", Doubles({1, 2, 3, 4})),
                                             array("flags", "int", Ints({1, 2, 3, 4, 5, 6}))}),
                                LayerRecord(0, {{"LayerElementUserData", 0}})})})},
            encoding);
        ASSERT_TRUE(read.ok);
        const FbxLayerElementUserData* data = MeshOf(read)->GetLayer(0)->GetUserData();
        // The string element was skipped: place 0 is the second record.
        ASSERT_NE(data, nullptr) << Name(encoding);
        EXPECT_EQ(data->GetId(), 8);
        EXPECT_STREQ(data->GetName(), "data");
        ASSERT_EQ(data->GetDataCount(), 2);
        EXPECT_STREQ(data->GetDataName(0), "weights");
        const FbxLayerElementArray* weights = data->GetDataArray(0);
        const FbxLayerElementArray* flags = data->GetDataArray(1);
        // "weights" had four values in the file and is extended to the six of "flags", the last
        // array.
        ASSERT_EQ(weights->GetCount(), 6);
        ASSERT_EQ(flags->GetCount(), 6);
        double w = 0;
        // The last argument names the type of the variable passed, which has to match what the
        // pointer points to.
        weights->GetAt(3, &w, eFbxDouble);
        EXPECT_EQ(w, 4.0);
        weights->GetAt(5, &w, eFbxDouble);
        // `w` still held 4.0 from the call before, so a zero here was really read from the padded
        // end of the array.
        EXPECT_EQ(w, 0.0);
        int f = 0;
        flags->GetAt(5, &f, eFbxInt);
        EXPECT_EQ(f, 6);
    }
}

namespace {

// A "UserDataArray" of doubles; without values it has no "UserData".
Record DoubleUserData(const std::string& name, std::vector<double> values, bool withData = true) {
    std::vector<Record> children = {R("UserDataName", {Value::String(name)}),
                                    R("UserDataType", {Value::String("double")})};
    // An array without data has no "UserData" record at all, which is not the same as a record
    // with an empty list.
    if (withData)
        children.push_back(R("UserData", {Doubles(std::move(values))}));
    return R("UserDataArray", {}, std::move(children));
}

// Leaves out the name and the id, which the tests using it do not look at. The order of the arrays
// is kept, and it matters: how much an array keeps depends on those after it.
Record UserDataElement(std::vector<Record> arrays) {
    std::vector<Record> children = {R("Version", {Value::I32(101)}),
                                    R("MappingInformationType", {Value::String("ByVertice")}),
                                    R("ReferenceInformationType", {Value::String("Direct")})};
    for (Record& a : arrays)
        children.push_back(std::move(a));
    return R("LayerElementUserData", {Value::I32(0)}, std::move(children));
}

// Returns an empty list when there is no array at the index. Each value starts at -1, which none
// of the expected lists contains, so an element that GetAt left unwritten would show up as a
// mismatch.
std::vector<double> DataValues(const FbxLayerElementUserData& data, int index) {
    std::vector<double> values;
    const FbxLayerElementArray* array = data.GetDataArray(index);
    for (int i = 0; array && i < array->GetCount(); ++i) {
        double v = -1;
        array->GetAt(i, &v, eFbxDouble);
        values.push_back(v);
    }
    return values;
}

} // namespace

TEST(Fbx7LayerElements, UserDataArraysKeepWhatEachLaterCountLeavesThem) {
    // Every data array ends with the count of the last one, and keeps of its
    // values no more than the smallest count from its own on; an array
    // without values empties those before it.
    struct Case {
        const char* what;
        std::vector<std::vector<double>> arrays; // an empty one has no "UserData"
        // One list for each array, in file order, with the zeros that fill it up to the common
        // count.
        std::vector<std::vector<double>> expected;
    };
    // In the second case the counts are 5, 2 and 4: the first array keeps the smallest of them, 2,
    // and is filled to 4, giving 1, 2, 0, 0. In the third the counts are 2, 0 and 3, so the first
    // keeps nothing and becomes three zeros. In the last, 3 and 1 leave one value.
    const Case cases[] = {
        {"shorter, then longer",
         {{1, 2, 3, 4}, {5, 6, 7, 8, 9, 10}},
         {{1, 2, 3, 4, 0, 0}, {5, 6, 7, 8, 9, 10}}},
        {"cut by a shorter one between",
         {{1, 2, 3, 4, 5}, {6, 7}, {8, 9, 10, 11}},
         {{1, 2, 0, 0}, {6, 7, 0, 0}, {8, 9, 10, 11}}},
        {"emptied by one without values", {{1, 2}, {}, {3, 4, 5}}, {{0, 0, 0}, {0, 0, 0}, {3, 4, 5}}},
        {"longer, then shorter", {{1, 2, 3}, {4}}, {{1}, {4}}},
    };
    for (const Case& c : cases) {
        std::vector<Record> arrays;
        // An empty list in the table is turned into an array without "UserData" here, and the
        // names a0, a1 and so on follow the order in the file.
        for (size_t a = 0; a < c.arrays.size(); ++a)
            arrays.push_back(DoubleUserData("a" + std::to_string(a), c.arrays[a], !c.arrays[a].empty()));
        const ReadRecords read({Objects({MeshWith({UserDataElement(std::move(arrays)),
                                                   LayerRecord(0, {{"LayerElementUserData", 0}})})})},
                               Encoding::Binary);
        ASSERT_TRUE(read.ok) << c.what;
        const FbxLayerElementUserData* data = MeshOf(read)->GetLayer(0)->GetUserData();
        ASSERT_NE(data, nullptr) << c.what;
        // Whole lists are compared, so a wrong common count fails just as a wrong value does.
        for (size_t a = 0; a < c.expected.size(); ++a)
            EXPECT_EQ(DataValues(*data, static_cast<int>(a)), c.expected[a]) << c.what << ", array " << a;
    }
}

TEST(Fbx7LayerElements, UserDataArraysAreSizedOnceAndTheirZerosStayWithinTheFilesAllowance) {
    // Many arrays without values before one of many: each would be filled
    // with zeros to its count, though the file holds none of them.
    const int empty = 400;
    // Filled to the last count, each empty array would take 800000 bytes, and 400 of them 320
    // million, while the file holds one compressed array of equal values.
    const int values = 100000;
    std::vector<Record> arrays;
    for (int a = 0; a < empty; ++a)
        arrays.push_back(DoubleUserData("e" + std::to_string(a), {}, false));
    // Built by hand because DoubleUserData writes its values without asking for compression. It
    // has to come last, since the last array sets the count for those before it.
    arrays.push_back(R(
        "UserDataArray", {},
        {R("UserDataName", {Value::String("last")}), R("UserDataType", {Value::String("double")}),
         R("UserData", {Value::ArrayF64(std::vector<double>(values, 1.0), fbxtest::ArrayEncoding::Zlib)})}));
    for (Encoding encoding : kEncodings) {
        // The arrays are copied into the element, so the next encoding can write them again.
        const std::string path = WriteFile(
            {Objects({MeshWith({UserDataElement(arrays), LayerRecord(0, {{"LayerElementUserData", 0}})})})},
            encoding);
        Harness h;
        ASSERT_TRUE(h.Import(path));
        const FbxLayerElementUserData* data = FbxCast<FbxMesh>(h.Object(10))->GetLayer(0)->GetUserData();
        ASSERT_NE(data, nullptr);
        // Arrays that could not be filled still keep their place: the element has all 401, and
        // index 400 is still the last one.
        ASSERT_EQ(data->GetDataCount(), empty + 1);
        ASSERT_EQ(data->GetDataArray(empty)->GetCount(), values) << "the last array keeps its values";
        // Adds up the bytes of the zeros actually held. The sum is 64 bits wide because it is
        // meant to be compared with a limit in bytes, not with an element count.
        uint64_t held = 0;
        for (int a = 0; a < empty; ++a)
            held += static_cast<uint64_t>(data->GetDataArray(a)->GetCount()) * sizeof(double);
        // The limit is worked out from the length of the file just written, so it differs between
        // the two encodings.
        EXPECT_LE(held, FbxIODecodeBudget::LimitForFileSize(Contents(path).size())) << Name(encoding);
        // The import succeeded, so the message in the status is what tells the caller that user
        // data was cut short.
        EXPECT_NE(std::string(h.Status().GetErrorString()).find("user data"), std::string::npos)
            << h.Status().GetErrorString();
    }
}

TEST(Fbx7LayerElements, ArraysOfAnotherNumberTypeAreConvertedWithTheirRangeChecked) {
    // Material indices written as doubles: those outside int, and NaN, are no index.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The doubles cover the cases of the conversion: an exact value, one too large, one too small,
    // NaN, a fraction and a negative number within range. The UVs go from float to double, which
    // is a widening and needs no check.
    const ReadRecords read(
        {Objects({MeshWith({Element("LayerElementMaterial", 101, "ByPolygon", "IndexToDirect",
                                    {R("Materials", {Doubles({0, 1e300, -1e300, nan, 2.9, -3})})}),
                            Element("LayerElementUV", 101, "ByPolygonVertex", "Direct",
                                    {R("UV", {Value::ArrayF32({0.5f, 0.25f})})}),
                            LayerRecord(0, {{"LayerElementMaterial", 0}, {"LayerElementUV", 0}})})})},
        Encoding::Binary);
    ASSERT_TRUE(read.ok);
    const FbxLayer* layer = MeshOf(read)->GetLayer(0);
    const FbxLayerElementArrayTemplate<int>& indices = layer->GetMaterials()->GetIndexArray();
    std::vector<int> values;
    for (int i = 0; i < indices.GetCount(); ++i)
        values.push_back(indices.GetAt(i));
    // The two huge values and NaN become -1. 2.9 loses its fraction and becomes 2, and -3 is kept
    // as it is because it fits an int, even though it is negative.
    EXPECT_EQ(values, (std::vector<int>{0, -1, -1, -1, 2, -3}));
    ASSERT_EQ(layer->GetUVs()->GetDirectArray().GetCount(), 1);
    // 0.25 has an exact form as a float and as a double, so the comparison needs no tolerance.
    EXPECT_EQ(layer->GetUVs()->GetDirectArray().GetAt(0)[1], 0.25);
}

// A mesh whose arrays are large enough to decode on the reader's threads
// (compressed, in either byte order, or ASCII text converted in pieces)
// ends as the same mesh with raw arrays: control points with w 0, polygons,
// edges, normals with their w from "NormalsW", UVs with their indices,
// appended colours and materials.
TEST(Fbx7LayerElements, LargeArraysFillTheMeshWholeInEveryForm) {
    // The counts give 280000 corners, hence 840000 doubles of normals. Points, UVs and colours
    // have counts of their own, so an array sized by another's count would be noticed.
    constexpr int kPoints = 50000, kQuads = 70000, kCorners = 4 * kQuads, kUVs = 50000, kColors = 10000;
    std::vector<double> vertices(3 * kPoints), normals(3 * kCorners), w(kCorners), uv(2 * kUVs),
        colors(4 * kColors);
    std::vector<int32_t> corners(kCorners), uvIndex(kCorners), edges(kCorners / 2), materials(kQuads);
    for (size_t i = 0; i < vertices.size(); ++i)
        vertices[i] = static_cast<double>(i) * 0.5 - 7.0;
    // Neighbouring corners get different points, so a piece put in the wrong place changes the
    // result. Corner 7 has point 49 + 1 = 50 and, as the last of its quad, is stored as ~50, which
    // is -51. The largest product, 13 times 279999, is far within int.
    for (int c = 0; c < kCorners; ++c) {
        const int point = (c * 7 + c / 4) % kPoints;
        corners[static_cast<size_t>(c)] = c % 4 == 3 ? ~point : point;
        uvIndex[static_cast<size_t>(c)] = (c * 13) % kUVs;
        // Most of these fractions have no short decimal form, so the ASCII text must carry enough
        // digits for the very same double to come back; the checks below compare exactly.
        for (int k = 0; k < 3; ++k)
            normals[3 * static_cast<size_t>(c) + static_cast<size_t>(k)] =
                static_cast<double>(c % 101 + k) / 101.0;
        w[static_cast<size_t>(c)] = static_cast<double>(c % 3);
    }
    for (size_t i = 0; i < uv.size(); ++i)
        uv[i] = static_cast<double>(i % 1000) / 1000.0;
    for (size_t i = 0; i < colors.size(); ++i)
        colors[i] = static_cast<double>(i % 255) / 255.0;
    // Edge e is the number 2e, so the 140000 edges run through the even numbers from 0 to 279998.
    for (size_t e = 0; e < edges.size(); ++e)
        edges[e] = static_cast<int32_t>(2 * e);
    for (int q = 0; q < kQuads; ++q)
        materials[static_cast<size_t>(q)] = q % 3;

    struct Form {
        const char* what;
        // `bigEndian` affects the binary writer alone, and `compressed` chooses the array
        // encoding; the ASCII form leaves both false.
        bool ascii, compressed, bigEndian;
    };
    // The raw forms go first as the plain case. Each form is checked against the source vectors
    // and not against another form, so an error common to several forms is still found.
    const Form forms[] = {{"raw", false, false, false},
                          {"raw big-endian", false, false, true},
                          {"zlib", false, true, false},
                          {"zlib big-endian", false, true, true},
                          {"ascii", true, false, false}};
    for (const Form& f : forms) {
        {
            const fbxtest::ArrayEncoding form =
                f.compressed ? fbxtest::ArrayEncoding::Zlib : fbxtest::ArrayEncoding::Raw;
            // The records are built anew for each form, because the array encoding is part of each
            // value and the list is moved into the mesh. The normals are of version 102, without
            // which "NormalsW" would be ignored.
            std::vector<Record> children = {R("Vertices", {Value::ArrayF64(vertices, form)}),
                                            R("PolygonVertexIndex", {Value::ArrayI32(corners, form)}),
                                            R("Edges", {Value::ArrayI32(edges, form)}),
                                            Element("LayerElementNormal", 102, "ByPolygonVertex", "Direct",
                                                    {R("Normals", {Value::ArrayF64(normals, form)}),
                                                     R("NormalsW", {Value::ArrayF64(w, form)})}),
                                            Element("LayerElementUV", 101, "ByPolygonVertex", "IndexToDirect",
                                                    {R("UV", {Value::ArrayF64(uv, form)}),
                                                     R("UVIndex", {Value::ArrayI32(uvIndex, form)})}),
                                            Element("LayerElementColor", 101, "ByVertice", "Direct",
                                                    {R("Colors", {Value::ArrayF64(colors, form)})}),
                                            Element("LayerElementMaterial", 101, "ByPolygon", "IndexToDirect",
                                                    {R("Materials", {Value::ArrayI32(materials, form)})}),
                                            LayerRecord(0, {{"LayerElementNormal", 0},
                                                            {"LayerElementUV", 0},
                                                            {"LayerElementColor", 0},
                                                            {"LayerElementMaterial", 0}})};
            // The file is put together here and not by WriteFile, which has no way to pass the
            // byte order. That is why the header extension has to be added by hand as the first
            // record.
            std::vector<Record> top = {
                fbxtest::HeaderExtension(7400),
                Objects({Object("Geometry", 10, "mesh", "Mesh", std::move(children))})};
            fbxtest::BinaryOptions options;
            options.bigEndian = f.bigEndian;
            const std::string what = f.what;
            const std::string path =
                f.ascii ? fbxtest::WriteTempFile("large_mesh_ascii.fbx", fbxtest::WriteAsciiFbx(top))
                        : fbxtest::WriteTempFile("large_mesh.fbx", fbxtest::WriteBinaryFbx(top, options));
            // The harness lives for one form, so each file is read into a fresh scene and object
            // 10 is found in that scene.
            Harness harness;
            ASSERT_TRUE(harness.Import(path)) << what << ": " << harness.Status().GetErrorString();
            const FbxMesh* mesh = FbxCast<FbxMesh>(harness.Object(10));
            ASSERT_NE(mesh, nullptr) << what;

            ASSERT_EQ(mesh->GetControlPointsCount(), kPoints) << what;
            // Turns a vector into a list, so that a failure prints the four components.
            auto four = [](const FbxVector4& v) { return std::vector<double>{v[0], v[1], v[2], v[3]}; };
            // The fatal form of the check ends the test at the first wrong point; otherwise one
            // shifted array would print up to 50000 failures. The file has three components for a
            // point, and the fourth must be 0.0.
            for (int p = 0; p < kPoints; ++p)
                ASSERT_EQ(
                    four(mesh->GetControlPointAt(p)),
                    (std::vector<double>{vertices[3 * p], vertices[3 * p + 1], vertices[3 * p + 2], 0.0}))
                    << what << " point " << p;
            ASSERT_EQ(mesh->GetPolygonCount(), kQuads) << what;
            // The mesh gives back plain point numbers, so the expected value is the formula from
            // above without the complement. Corner c is corner c % 4 of quad c / 4.
            for (int c = 0; c < kCorners; ++c)
                ASSERT_EQ(mesh->GetPolygonVertex(c / 4, c % 4), (c * 7 + c / 4) % kPoints)
                    << what << " corner " << c;
            ASSERT_EQ(mesh->GetMeshEdgeCount(), kCorners / 2) << what;
            // The last edge has the number 2 * 139999, which is 279998 or kCorners - 2. Together
            // with the count it shows that the end of the array was reached.
            EXPECT_EQ(mesh->GetMeshEdge(kCorners / 2 - 1), kCorners - 2) << what;

            const FbxLayer* layer = mesh->GetLayer(0);
            ASSERT_NE(layer, nullptr) << what;
            const FbxLayerElementArrayTemplate<FbxVector4>& n = layer->GetNormals()->GetDirectArray();
            ASSERT_EQ(n.GetCount(), kCorners) << what;
            // The first three components and the fourth come from two separate arrays of the file,
            // so this also checks that they are joined at the same corner.
            for (int c = 0; c < kCorners; ++c)
                ASSERT_EQ(four(n.GetAt(c)),
                          (std::vector<double>{normals[3 * c], normals[3 * c + 1], normals[3 * c + 2], w[c]}))
                    << what << " normal " << c;
            const FbxLayerElementUV* uvs = layer->GetUVs();
            ASSERT_EQ(uvs->GetDirectArray().GetCount(), kUVs) << what;
            for (int i = 0; i < kUVs; ++i)
                ASSERT_TRUE(uvs->GetDirectArray().GetAt(i)[0] == uv[2 * i] &&
                            uvs->GetDirectArray().GetAt(i)[1] == uv[2 * i + 1])
                    << what << " uv " << i;
            ASSERT_EQ(uvs->GetIndexArray().GetCount(), kCorners) << what;
            // With IndexToDirect the corners share 50000 pairs through 280000 indices. The count
            // and the last index show that the index array was filled to its end.
            EXPECT_EQ(uvs->GetIndexArray().GetAt(kCorners - 1), uvIndex.back()) << what;
            const FbxLayerElementArrayTemplate<FbxColor>& colorArray =
                layer->GetVertexColors()->GetDirectArray();
            // There are 10000 colours for 50000 points although the mapping is "ByVertice": the
            // array keeps the length it has in the file and is not fitted to the points.
            ASSERT_EQ(colorArray.GetCount(), kColors) << what;
            for (int i = 0; i < kColors; ++i)
                ASSERT_EQ((std::vector<double>{colorArray.GetAt(i).mRed, colorArray.GetAt(i).mGreen,
                                               colorArray.GetAt(i).mBlue, colorArray.GetAt(i).mAlpha}),
                          (std::vector<double>{colors[4 * i], colors[4 * i + 1], colors[4 * i + 2],
                                               colors[4 * i + 3]}))
                    << what << " colour " << i;
            // Material numbers are stored as indices, one for each quad. The last one is 69999 %
            // 3, which is 0, so the count checked before it is what proves that nothing is
            // missing.
            const FbxLayerElementArrayTemplate<int>& materialArray = layer->GetMaterials()->GetIndexArray();
            ASSERT_EQ(materialArray.GetCount(), kQuads) << what;
            EXPECT_EQ(materialArray.GetAt(kQuads - 1), (kQuads - 1) % 3) << what;
        }
    }
}
