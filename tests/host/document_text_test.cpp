// The document as JSON and as a summary, read back: floats keep their exact
// single-precision values, texts are escaped, everything is in document order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "cvapi/cv_api.h"
#include "host/module/cvhost_document_api.h"
#include "tests/host/json_reader.h"

namespace {

using cvhost_test::JsonReader;
using cvhost_test::JsonValue;

// Gives each test an empty document to fill through the host functions and read back as text.
class DocumentText : public ::testing::Test {
protected:
    void SetUp() override { doc = cvhost_CreateDocument(); }
    void TearDown() override { cvhost_DestroyDocument(doc); }

    // Writes the document as it is at the time of the call, so changes made later need another
    // call. Text that does not parse is recorded as a failure with its content, but the test goes
    // on with whatever value was read.
    JsonValue Json() {
        JsonValue value;
        std::string text = cvhost_DocumentJson(doc);
        EXPECT_TRUE(JsonReader::Parse(text, value)) << text;
        return value;
    }

    CVDocHandle doc = nullptr;
};

// The bit pattern tells -0 from 0, which compare equal as floats. The copy through memcpy avoids
// reading a float through a pointer to another type.
std::uint32_t Bits(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return bits;
}

TEST_F(DocumentText, FloatsReadBackToTheSameValue) {
    struct Case {
        float value;
        const char* shortest; // null: only the value is checked
    };
    // Besides plain values this covers negative zero, 2 to the power of 24, and both ends of the
    // range. 1e-38 already lies below the smallest normal float. Where a text is given, the writer
    // must produce those very characters and not a longer form of the same value.
    const Case cases[] = {
        {0.1f, "0.1"},
        {1e-38f, "1e-38"},
        {3.4e38f, "3.4e+38"},
        {-0.0f, "-0"},
        {16777216.0f, "16777216"},
        {1.0f / 3.0f, nullptr},
        {123456.789f, nullptr},
        {std::numeric_limits<float>::min(), nullptr},
        {std::numeric_limits<float>::denorm_min(), nullptr},
        {std::numeric_limits<float>::max(), nullptr},
    };
    CVObjHandle obj = CV_CreateObject();
    CVDoc_AddObject(doc, obj);
    for (const Case& c : cases) {
        // Storing the negated value as y checks both signs of each case.
        const float point[3] = {c.value, -c.value, 1.0f};
        CVObj_AddVertex(obj, point);
    }
    // Held by value, since the document that Json() returns is a temporary gone after this
    // statement.
    JsonValue vertices = Json()["objects"][0]["vertices"];
    ASSERT_EQ(vertices.items.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const JsonValue& x = vertices[i][0];
        ASSERT_EQ(x.kind, JsonValue::Number);
        EXPECT_EQ(Bits(x.AsFloat()), Bits(cases[i].value)) << x.text;
        EXPECT_EQ(Bits(vertices[i][1].AsFloat()), Bits(-cases[i].value)) << vertices[i][1].text;
        if (cases[i].shortest != nullptr) {
            EXPECT_EQ(x.text, cases[i].shortest);
        }
    }
}

// JSON numbers cannot express NaN or infinity, so null stands in and the document still parses.
// The untouched ambient value shows that the fields around them are written as usual.
TEST_F(DocumentText, NonFiniteFloatsAreNull) {
    CVMatHandle mat = CV_CreateMaterial();
    CVMat_SetDiffuse(mat, std::numeric_limits<float>::quiet_NaN());
    CVMat_SetPower(mat, std::numeric_limits<float>::infinity());
    CVMat_SetAlpha(mat, -std::numeric_limits<float>::infinity());
    CVDoc_AddMaterial(doc, mat);
    JsonValue m = Json()["materials"][0];
    EXPECT_EQ(m["diffuse"].kind, JsonValue::Null);
    EXPECT_EQ(m["power"].kind, JsonValue::Null);
    EXPECT_EQ(m["alpha"].kind, JsonValue::Null);
    EXPECT_EQ(m["ambient"].AsFloat(), 0.6f);
}

TEST_F(DocumentText, TextsAreEscaped) {
    struct Case {
        std::string name;
        std::string readBack;
    };
    // Control characters and valid UTF-8 of two, three and four bytes come back unchanged. In the
    // invalid text, FF becomes C3 BF and E9 becomes C3 A9. The final C3 would start a two-byte
    // character but nothing follows, so it is converted by itself to C3 83.
    const Case cases[] = {
        {"plain", "plain"},
        {"say \"hi\"", "say \"hi\""},
        {"C:\\maps\\wood.png", "C:\\maps\\wood.png"},
        {"line\nnext\ttab\r", "line\nnext\ttab\r"},
        {std::string("\x01\x1f\x7f", 3), std::string("\x01\x1f\x7f", 3)},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        // Bytes that are not UTF-8 read back as the Latin-1 characters.
        {"\xff\xe9t\xc3", "\xc3\xbf\xc3\xa9t\xc3\x83"},
        {"", ""},
    };
    // Sends each text through an object name and a texture name, so both places are checked.
    // Adding one of each per case keeps index i valid for both lists.
    for (const Case& c : cases) {
        CVObjHandle obj = CV_CreateObject();
        CVObj_SetName(obj, c.name.c_str());
        CVDoc_AddObject(doc, obj);
        CVMatHandle mat = CV_CreateMaterial();
        CVMat_SetTextureName(mat, c.name.c_str());
        CVDoc_AddMaterial(doc, mat);
    }
    JsonValue json = Json();
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(json["objects"][i]["name"].text, cases[i].readBack) << i;
        EXPECT_EQ(json["materials"][i]["texture"].text, cases[i].readBack) << i;
    }
}

// Compares key lists as well as values, so adding, removing or reordering a field fails here.
TEST_F(DocumentText, JsonHoldsTheWholeDocumentInOrder) {
    CVObjHandle root = CV_CreateObject();
    CVObj_SetName(root, "root");
    CVDoc_AddObject(doc, root);
    CVObjHandle mesh = CV_CreateObject();
    CVObj_SetName(mesh, "mesh");
    CVDoc_AddObject(doc, mesh);
    CVObj_SetIntValue(mesh, CV_OBJ_DEPTH, 1);
    const float move[3] = {10, 0, 0};
    CVObj_SetFloatArray(mesh, CV_OBJ_TRANSLATION, move);
    const float points[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (const auto& p : points)
        CVObj_AddVertex(mesh, p);
    const int tri[] = {2, 1, 0};
    int face = CVObj_AddFace(mesh, 3, tri);
    // One u, v pair per corner; corner 2 has (0.5, 0).
    const float uv[] = {0, 1, 1, 1, 0.5f, 0};
    CVObj_SetFaceCoordinateArray(mesh, face, uv);
    // Colours just the middle corner, so the output must mix a set colour with the defaults of the
    // others.
    CVObj_SetFaceVertexColor(mesh, face, 1, 0xFF0080FFu);

    CVMatHandle mat = CV_CreateMaterial();
    CVMat_SetName(mat, "red");
    CVMat_SetIntValue(mat, CV_MAT_SHADER, 2);
    CVMat_SetColor(mat, 1, 0, 0);
    CVMat_SetAlphaName(mat, "mask.png");
    // Joins the face to the material through the returned index, 0 here, which the JSON must
    // repeat.
    CVObj_SetFaceMaterial(mesh, face, CVDoc_AddMaterial(doc, mat));

    JsonValue json = Json();
    EXPECT_EQ(json.Keys(), (std::vector<std::string>{"objects", "materials"}));
    ASSERT_EQ(json["objects"].items.size(), 2u);
    const JsonValue& first = json["objects"][0];
    EXPECT_EQ(first.Keys(), (std::vector<std::string>{"name", "depth", "scale", "rotation", "translation",
                                                      "vertices", "faces"}));
    EXPECT_EQ(first["name"].text, "root");
    EXPECT_EQ(first["depth"].AsInt(), 0);
    EXPECT_EQ(first["vertices"].items.size(), 0u);
    EXPECT_EQ(first["scale"][2].AsFloat(), 1.0f);

    const JsonValue& second = json["objects"][1];
    EXPECT_EQ(second["depth"].AsInt(), 1);
    EXPECT_EQ(second["translation"][0].AsFloat(), 10.0f);
    EXPECT_EQ(second["vertices"][2][1].AsFloat(), 1.0f);
    ASSERT_EQ(second["faces"].items.size(), 1u);
    const JsonValue& f = second["faces"][0];
    EXPECT_EQ(f.Keys(), (std::vector<std::string>{"v", "material", "uv", "color"}));
    // The first corner is vertex 2 and the last is vertex 0: corners keep the order given, which
    // fixes the winding.
    EXPECT_EQ(f["v"][0].AsInt(), 2);
    EXPECT_EQ(f["v"][2].AsInt(), 0);
    EXPECT_EQ(f["material"].AsInt(), 0);
    EXPECT_EQ(f["uv"][2][0].AsFloat(), 0.5f);
    EXPECT_EQ(f["uv"][0][1].AsFloat(), 1.0f);
    // Compared as text, because 4294967295 does not fit a signed 32-bit integer.
    EXPECT_EQ(f["color"][0].text, "4294967295");
    EXPECT_EQ(f["color"][1].text, std::to_string(0xFF0080FFu));

    ASSERT_EQ(json["materials"].items.size(), 1u);
    const JsonValue& m = json["materials"][0];
    EXPECT_EQ(m.Keys(), (std::vector<std::string>{"name", "shader", "color", "diffuse", "ambient", "emission",
                                                  "specular", "power", "alpha", "texture", "alpha_texture"}));
    EXPECT_EQ(m["shader"].AsInt(), 2);
    EXPECT_EQ(m["color"][1].AsFloat(), 0.0f);
    EXPECT_EQ(m["diffuse"].AsFloat(), 0.8f);
    EXPECT_EQ(m["power"].AsFloat(), 5.0f);
    EXPECT_EQ(m["texture"].text, "");
    EXPECT_EQ(m["alpha_texture"].text, "mask.png");
}

TEST_F(DocumentText, SummaryCountsAndBoundsEachObject) {
    CVObjHandle mesh = CV_CreateObject();
    CVObj_SetName(mesh, "box");
    CVDoc_AddObject(doc, mesh);
    CVObj_SetIntValue(mesh, CV_OBJ_DEPTH, 2);
    // Each bound is taken per axis, so neither corner of the box is one of the points: the lowest
    // is (-1, -4, 0) and the highest (2, 0.5, 3).
    const float points[2][3] = {{-1, 0.5f, 3}, {2, -4, 0}};
    for (const auto& p : points)
        CVObj_AddVertex(mesh, p);
    // A face with two corners counts as a face in the summary.
    const int line[] = {0, 1};
    CVObj_AddFace(mesh, 2, line);
    CVMatHandle mat = CV_CreateMaterial();
    CVMat_SetName(mat, "wood");
    CVMat_SetTextureName(mat, "wood.png");
    CVDoc_AddMaterial(doc, mat);

    std::string summary = cvhost_DocumentSummary(doc);
    // Each piece is searched for separately, so this does not fix their order. The closing line
    // break makes sure that nothing follows on the same line.
    const char* expected[] = {
        "1 objects\n",
        "object 0 \"box\": depth 2, 2 vertices, 1 faces, bounds (-1, -4, 0) to (2, 0.5, 3)\n",
        "1 materials\n",
        ("material 0 \"wood\": shader 0, color (1, 1, 1), diffuse 0.8, ambient 0.6, emission 0, specular 0, "
         "power 5, alpha 1\n"),
        "texture \"wood.png\"\n",
    };
    for (const char* line : expected)
        EXPECT_NE(summary.find(line), std::string::npos) << line << "in:\n" << summary;
}

} // namespace
