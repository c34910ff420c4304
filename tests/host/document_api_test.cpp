// The document model through the host functions, called the way the import
// calls them: objects, vertices, faces and their corner attributes, depth,
// transform values, materials and their indices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cvapi/cv_api.h"
#include "host/module/cvhost_document_api.h"

namespace {

// Gives each test its own document, so counts and indices start at zero. Objects and materials
// added to it need no deletion in the tests; those left outside are mostly deleted by hand.
class HostDocument : public ::testing::Test {
protected:
    void SetUp() override { doc = cvhost_CreateDocument(); }
    void TearDown() override { cvhost_DestroyDocument(doc); }

    // Adds the object at the end of the document. A depth of 0 is not written, so the tests of
    // default values see what the host set itself.
    CVObjHandle AddObject(const char* name, int depth = 0) {
        CVObjHandle obj = CV_CreateObject();
        CVObj_SetName(obj, name);
        CVDoc_AddObject(doc, obj);
        if (depth > 0)
            CVObj_SetIntValue(obj, CV_OBJ_DEPTH, depth);
        return obj;
    }

    // Copies the corner indices out of the host's array so that they can be compared as a vector.
    // The face must exist, because the array of a missing face is null.
    static std::vector<int> FacePoints(CVObjHandle obj, int face) {
        const int* points = CVObj_GetFacePointArray(obj, face);
        return std::vector<int>(points, points + CVObj_GetFacePointCount(obj, face));
    }

    CVDocHandle doc = nullptr;
};

TEST_F(HostDocument, VerticesAreNumberedInOrderOfAdding) {
    CVObjHandle obj = AddObject("mesh");
    // The last point repeats the first and must still get index 3: equal vertices are not merged,
    // since faces refer to them by index.
    const float points[][3] = {{1, 2, 3}, {-4.5f, 0, 1e-30f}, {7, 8, 9}, {1, 2, 3}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(CVObj_AddVertex(obj, points[i]), i);
    ASSERT_EQ(CVObj_GetVertexCount(obj), 4);
    for (int i = 0; i < 4; ++i) {
        float got[3];
        CVObj_GetVertex(obj, i, got);
        EXPECT_EQ(std::vector<float>(got, got + 3), std::vector<float>(points[i], points[i] + 3)) << i;
    }
}

// Face indices follow the order of adding, just as vertex indices do, and a new face has no
// material (-1), zero coordinates and white corners with all bits set.
TEST_F(HostDocument, FacesKeepTheirVertexOrderAndStartWithDefaults) {
    CVObjHandle obj = AddObject("mesh");
    const float p[3] = {0, 0, 0};
    for (int i = 0; i < 6; ++i)
        CVObj_AddVertex(obj, p);
    // The corner counts 3, 4, 5 and 3 differ, so a lookup that assumed one size for all faces
    // would show up in the later ones.
    const std::vector<std::vector<int>> faces = {{2, 1, 0}, {3, 0, 5, 4}, {0, 1, 2, 3, 4}, {5, 4, 3}};
    for (size_t f = 0; f < faces.size(); ++f)
        EXPECT_EQ(CVObj_AddFace(obj, static_cast<int>(faces[f].size()), faces[f].data()),
                  static_cast<int>(f));
    ASSERT_EQ(CVObj_GetFaceCount(obj), 4);
    for (int f = 0; f < 4; ++f) {
        const std::vector<int>& expected = faces[static_cast<size_t>(f)];
        EXPECT_EQ(FacePoints(obj, f), expected);
        EXPECT_EQ(CVObj_GetFaceMaterial(obj, f), -1);
        // Two floats per corner, so 10 for the face with five corners. Filling with -1 first
        // proves that the zeros come from the host and not from the buffer.
        std::vector<float> coords(2 * expected.size(), -1.0f);
        CVObj_GetFaceCoordinateArray(obj, f, coords.data());
        EXPECT_EQ(coords, std::vector<float>(2 * expected.size(), 0.0f));
        for (int k = 0; k < static_cast<int>(expected.size()); ++k)
            EXPECT_EQ(CVObj_GetFaceVertexColor(obj, f, k), 0xFFFFFFFFu);
    }
}

// Sets attributes on some corners and one face, then checks the neighbours too, so a write that
// reaches too far is noticed.
TEST_F(HostDocument, FaceAttributesAreCopiedPerFaceAndCorner) {
    CVObjHandle obj = AddObject("mesh");
    const float p[3] = {0, 0, 0};
    for (int i = 0; i < 4; ++i)
        CVObj_AddVertex(obj, p);
    int quad[] = {3, 2, 1, 0};
    int tri[] = {0, 1, 2};
    CVObj_AddFace(obj, 4, quad);
    CVObj_AddFace(obj, 3, tri);
    quad[0] = 99; // the host keeps its own copy

    float uv[] = {0, 0, 1, 0, 1, 1, 0, 1};
    CVObj_SetFaceCoordinateArray(obj, 0, uv);
    // Changed after the call: the first coordinate must still read back as 0, not 42.
    uv[0] = 42;
    CVObj_SetFaceMaterial(obj, 1, 2);
    CVObj_SetFaceVertexColor(obj, 0, 0, 0x80FF00FFu);
    // Zero is a colour like the others and must not be taken for "not set" and turned back into
    // the default.
    CVObj_SetFaceVertexColor(obj, 0, 3, 0x00000000u);
    CVObj_SetFaceVertexColor(obj, 0, 4, 0x12345678u); // no fifth corner: ignored
    CVObj_SetFaceVertexColor(obj, 0, -1, 0x12345678u);

    EXPECT_EQ(FacePoints(obj, 0), (std::vector<int>{3, 2, 1, 0}));
    float got[8];
    CVObj_GetFaceCoordinateArray(obj, 0, got);
    EXPECT_EQ(std::vector<float>(got, got + 8), (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1}));
    struct Corner {
        int face, corner;
        unsigned color;
    };
    // Corner 0 of face 1 is listed because corner 4 of face 0 would land there if corners were
    // stored one after another without a range check. It must still have the default.
    const Corner corners[] = {
        {0, 0, 0x80FF00FFu}, {0, 1, 0xFFFFFFFFu}, {0, 2, 0xFFFFFFFFu},
        {0, 3, 0x00000000u}, {1, 0, 0xFFFFFFFFu}, {1, 2, 0xFFFFFFFFu},
    };
    for (const Corner& c : corners)
        EXPECT_EQ(CVObj_GetFaceVertexColor(obj, c.face, c.corner), c.color) << c.face << "/" << c.corner;
    EXPECT_EQ(CVObj_GetFaceMaterial(obj, 0), -1);
    EXPECT_EQ(CVObj_GetFaceMaterial(obj, 1), 2);
}

TEST_F(HostDocument, NamesAreCopied) {
    char name[] = "first";
    CVObjHandle obj = CV_CreateObject();
    CVObj_SetName(obj, name);
    CVMatHandle mat = CV_CreateMaterial();
    CVMat_SetName(mat, name);
    CVMat_SetTextureName(mat, name);
    CVMat_SetAlphaName(mat, name);
    // Has the same length as the first text, so it fits the buffer. A host that had kept the
    // pointer would now return "other" for all four names.
    std::strcpy(name, "other");
    EXPECT_STREQ(CVObj_GetName(obj), "first");
    EXPECT_STREQ(CVMat_GetName(mat), "first");
    EXPECT_STREQ(CVMat_GetTextureName(mat), "first");
    EXPECT_STREQ(CVMat_GetAlphaName(mat), "first");
    // Neither handle was added to the document, so destroying the document would not cover them.
    CVObj_Delete(obj);
    CVMat_Delete(mat);
}

// Covers the index rules: objects are numbered as they are added, an object outside the document
// has index -1, and deletion closes the gap.
TEST_F(HostDocument, ObjectsJoinTheDocumentInOrder) {
    CVObjHandle a = AddObject("a");
    CVObjHandle b = AddObject("b");
    CVObjHandle loose = CV_CreateObject(); // never added: the module frees it at unload
    EXPECT_EQ(CVDoc_GetObjectCount(doc), 2);
    EXPECT_EQ(CVDoc_GetObject(doc, 0), a);
    EXPECT_EQ(CVDoc_GetObject(doc, 1), b);
    EXPECT_EQ(CVDoc_GetObjectIndex(doc, b), 1);
    EXPECT_EQ(CVDoc_GetObjectIndex(doc, loose), -1);
    EXPECT_EQ(CVDoc_AddObject(doc, a), 0); // already there: stays where it is
    EXPECT_EQ(CVDoc_GetObjectCount(doc), 2);

    // Takes an index, not a handle. Object b moves from index 1 to 0, so indices held from before
    // a deletion are out of date.
    CVDoc_DeleteObject(doc, 0);
    EXPECT_EQ(CVDoc_GetObjectCount(doc), 1);
    EXPECT_EQ(CVDoc_GetObject(doc, 0), b);
    EXPECT_STREQ(CVObj_GetName(a), ""); // a deleted handle answers like null
}

// No parent is stored by the test; the host has to derive the hierarchy from depth and document
// order alone.
TEST_F(HostDocument, DepthDefaultsToZeroAndBuildsTheHierarchy) {
    // Depths as the import sets them: a parent's depth plus one, pre-order.
    struct Row {
        const char* name;
        int depth;
        int parent; // index, -1 for none
        int children;
    };
    // An object's parent is the nearest earlier one that is one level higher. For "leg" at depth 1
    // the search passes "hand" (2) and "arm" (1) and ends at "root" (0). Child counts cover direct
    // children, so "root" has 2 and not 3.
    const Row rows[] = {
        {"root", 0, -1, 2}, {"arm", 1, 0, 1}, {"hand", 2, 1, 0}, {"leg", 1, 0, 0}, {"other", 0, -1, 0},
    };
    std::vector<CVObjHandle> objects;
    for (const Row& r : rows) {
        objects.push_back(AddObject(r.name));
        EXPECT_EQ(CVObj_GetIntValue(objects.back(), CV_OBJ_DEPTH), 0) << r.name;
        // A root takes -1 here, so that adding one gives depth 0 without a special case.
        int parent =
            r.parent < 0 ? -1 : CVObj_GetIntValue(objects[static_cast<size_t>(r.parent)], CV_OBJ_DEPTH);
        CVObj_SetIntValue(objects.back(), CV_OBJ_DEPTH, parent + 1);
    }
    for (size_t i = 0; i < objects.size(); ++i) {
        const Row& r = rows[i];
        EXPECT_EQ(CVObj_GetIntValue(objects[i], CV_OBJ_DEPTH), r.depth) << r.name;
        CVObjHandle parent = r.parent < 0 ? nullptr : objects[static_cast<size_t>(r.parent)];
        EXPECT_EQ(CVDoc_GetParentObject(doc, objects[i]), parent) << r.name;
        EXPECT_EQ(CVDoc_GetChildObjectCount(doc, objects[i]), r.children) << r.name;
    }
    // Child 1 of "root" is "leg" at document index 3, since "hand" in between belongs to "arm".
    EXPECT_EQ(CVDoc_GetChildObject(doc, objects[0], 1), objects[3]);
}

TEST_F(HostDocument, TransformValuesDefaultAndAreCopied) {
    CVObjHandle obj = AddObject("node");
    struct Row {
        int id;
        std::vector<float> initial, set;
    };
    const Row rows[] = {
        {CV_OBJ_SCALE, {1, 1, 1}, {2, -3, 0.5f}},
        {CV_OBJ_ROTATION, {0, 0, 0}, {90, -45, 179.5f}},
        {CV_OBJ_TRANSLATION, {0, 0, 0}, {10, 0, -1e-7f}},
    };
    for (const Row& r : rows) {
        // The -1 values differ from all defaults, so a getter that wrote nothing would fail here.
        float got[3] = {-1, -1, -1};
        CVObj_GetFloatArray(obj, r.id, got);
        EXPECT_EQ(std::vector<float>(got, got + 3), r.initial) << std::hex << r.id;
    }
    // All three values are set before one is read back, so that a value stored under a
    // neighbouring id would overwrite another and be seen.
    for (const Row& r : rows) {
        std::vector<float> values = r.set;
        CVObj_SetFloatArray(obj, r.id, values.data());
        // Overwrites the same storage after the call, so the host must have copied the three
        // floats to pass.
        values.assign(3, 7.0f);
    }
    for (const Row& r : rows) {
        float got[3];
        CVObj_GetFloatArray(obj, r.id, got);
        EXPECT_EQ(std::vector<float>(got, got + 3), r.set) << std::hex << r.id;
    }
}

TEST_F(HostDocument, GlobalMatrixChainsTheLocalTransforms) {
    CVObjHandle parent = AddObject("parent");
    // Depth 1 right after an object of depth 0 makes this the child of "parent".
    CVObjHandle child = AddObject("child", 1);
    const float move[3] = {0, 5, 0}, twice[3] = {2, 2, 2}, right[3] = {10, 0, 0};
    CVObj_SetFloatArray(parent, CV_OBJ_TRANSLATION, move);
    CVObj_SetFloatArray(parent, CV_OBJ_SCALE, twice);
    CVObj_SetFloatArray(child, CV_OBJ_TRANSLATION, right);
    // Sixteen floats per matrix, four to a row, with the translation in elements 12 to 14.
    float m[16], inverse[16];
    CVDoc_GetGlobalMatrix(doc, child, m);
    CVDoc_GetGlobalInverseMatrix(doc, child, inverse);
    // The child's origin: (10, 0, 0) scaled by the parent, then moved by it.
    EXPECT_FLOAT_EQ(m[12], 20.0f);
    EXPECT_FLOAT_EQ(m[13], 5.0f);
    EXPECT_FLOAT_EQ(m[14], 0.0f);
    // The parent's scale of 2 times the child's default scale of 1.
    EXPECT_FLOAT_EQ(m[0], 2.0f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // One element of the matrix times its inverse, which must be the identity: 1 where row
            // and column agree, 0 elsewhere. The products are summed in double to keep rounding in
            // the check itself small.
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += static_cast<double>(m[r * 4 + k]) * inverse[k * 4 + c];
            EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, 1e-6) << r << "," << c;
        }
}

// These defaults matter to importers, since a value they do not set keeps what is listed here.
TEST_F(HostDocument, MaterialsStartWithTheHostDefaults) {
    CVMatHandle mat = CV_CreateMaterial();
    EXPECT_EQ(CVMat_GetIntValue(mat, CV_MAT_SHADER), 0);
    float color[3];
    CVMat_GetColor(mat, color);
    EXPECT_EQ(std::vector<float>(color, color + 3), (std::vector<float>{1, 1, 1}));
    struct Row {
        const char* what;
        float (*get)(CVMatHandle);
        float initial;
    };
    // The getters share one signature, so the table can hold them as function pointers. Values are
    // compared exactly, as both sides are the same float constants.
    const Row rows[] = {
        {"diffuse", CVMat_GetDiffuse, 0.8f},   {"ambient", CVMat_GetAmbient, 0.6f},
        {"emission", CVMat_GetEmission, 0.0f}, {"specular", CVMat_GetSpecular, 0.0f},
        {"power", CVMat_GetPower, 5.0f},       {"alpha", CVMat_GetAlpha, 1.0f},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.get(mat), r.initial) << r.what;
    EXPECT_STREQ(CVMat_GetTextureName(mat), "");
    EXPECT_STREQ(CVMat_GetAlphaName(mat), "");
    CVMat_Delete(mat);
}

TEST_F(HostDocument, MaterialSettersChangeOnlyTheirValue) {
    struct Row {
        const char* what;
        void (*set)(CVMatHandle, float);
        float (*get)(CVMatHandle);
    };
    const Row rows[] = {
        {"diffuse", CVMat_SetDiffuse, CVMat_GetDiffuse},
        {"ambient", CVMat_SetAmbient, CVMat_GetAmbient},
        {"emission", CVMat_SetEmission, CVMat_GetEmission},
        {"specular", CVMat_SetSpecular, CVMat_GetSpecular},
        {"power", CVMat_SetPower, CVMat_GetPower},
        {"alpha", CVMat_SetAlpha, CVMat_GetAlpha},
    };
    // Uses a fresh pair for each setter: one material is changed, the other stays at its defaults
    // and supplies the expected value for the remaining getters.
    for (const Row& changed : rows) {
        CVMatHandle mat = CV_CreateMaterial();
        CVMatHandle reference = CV_CreateMaterial();
        // 0.25 equals none of the defaults (0.8, 0.6, 0, 0, 5 and 1), so the change is visible for
        // each setter, and a float holds it exactly.
        changed.set(mat, 0.25f);
        // Both loops go over the table by reference, so comparing addresses tells whether this row
        // is the one that was changed.
        for (const Row& r : rows)
            EXPECT_EQ(r.get(mat), &r == &changed ? 0.25f : r.get(reference))
                << changed.what << " -> " << r.what;
        CVMat_Delete(mat);
        CVMat_Delete(reference);
    }
    // Shader and colour have setters of another shape and do not fit the table above.
    CVMatHandle mat = CV_CreateMaterial();
    CVMat_SetIntValue(mat, CV_MAT_SHADER, 3);
    CVMat_SetColor(mat, 1.0f, 0.5f, 0.25f);
    float color[3];
    CVMat_GetColor(mat, color);
    EXPECT_EQ(CVMat_GetIntValue(mat, CV_MAT_SHADER), 3);
    EXPECT_EQ(std::vector<float>(color, color + 3), (std::vector<float>{1.0f, 0.5f, 0.25f}));
    CVMat_Delete(mat);
}

// The index returned on adding is what a face stores, so deleting a material has to update the
// faces as well as the list.
TEST_F(HostDocument, AddMaterialReturnsTheIndexFacesReferTo) {
    std::vector<CVMatHandle> mats;
    for (int i = 0; i < 3; ++i) {
        mats.push_back(CV_CreateMaterial());
        EXPECT_EQ(CVDoc_AddMaterial(doc, mats.back()), i);
    }
    EXPECT_EQ(CVDoc_GetMaterialCount(doc), 3);
    EXPECT_EQ(CVDoc_GetMaterial(doc, 2), mats[2]);

    CVObjHandle obj = AddObject("mesh");
    const float p[3] = {0, 0, 0};
    // One vertex used three times is enough, because just the material of the faces is of
    // interest. It also shows that the host accepts a corner index more than once.
    int tri[] = {0, 0, 0};
    CVObj_AddVertex(obj, p);
    for (int f = 0; f < 4; ++f)
        CVObj_AddFace(obj, 3, tri);
    const int materialOfFace[] = {0, 1, 2, -1};
    for (int f = 0; f < 4; ++f)
        CVObj_SetFaceMaterial(obj, f, materialOfFace[f]);
    // Deleting material 1: its faces lose it, later materials move down.
    CVDoc_DeleteMaterial(doc, 1);
    // Traced per face: 0 lies before the deleted index and stays, 1 is the deleted one and becomes
    // -1, 2 moves down to 1, and -1 must not be shifted to -2.
    const int afterDelete[] = {0, -1, 1, -1};
    for (int f = 0; f < 4; ++f)
        EXPECT_EQ(CVObj_GetFaceMaterial(obj, f), afterDelete[f]) << f;
    EXPECT_EQ(CVDoc_GetMaterial(doc, 1), mats[2]);
}

TEST_F(HostDocument, DeletingAVertexDropsItsFacesAndRenumbers) {
    CVObjHandle obj = AddObject("mesh");
    // Each x equals the vertex's original index, so a position read later tells which vertex it
    // was.
    const float p[5][3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    for (const auto& point : p)
        CVObj_AddVertex(obj, point);
    // Only the first face uses vertex 1, so it is dropped and the other two move up. Indices above
    // 1 go down by one: {2, 3, 4} becomes {1, 2, 3} and {4, 0, 2} becomes {3, 0, 1}.
    int a[] = {0, 1, 2}, b[] = {2, 3, 4}, c[] = {4, 0, 2};
    CVObj_AddFace(obj, 3, a);
    CVObj_AddFace(obj, 3, b);
    CVObj_AddFace(obj, 3, c);
    CVObj_DeleteVertex(obj, 1);
    ASSERT_EQ(CVObj_GetVertexCount(obj), 4);
    ASSERT_EQ(CVObj_GetFaceCount(obj), 2);
    EXPECT_EQ(FacePoints(obj, 0), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(FacePoints(obj, 1), (std::vector<int>{3, 0, 1}));
    float moved[3];
    CVObj_GetVertex(obj, 1, moved);
    EXPECT_EQ(moved[0], 2.0f);
}

// Many calls here have no result to check; for those the test asks that they return and leave the
// existing object as it was.
TEST_F(HostDocument, InvalidHandlesAndIndicesAreIgnored) {
    CVObjHandle obj = AddObject("mesh");
    const float p[3] = {1, 2, 3};
    CVObj_AddVertex(obj, p);
    int tri[] = {0, 0, 0};
    CVObj_AddFace(obj, 3, tri);
    CVObjHandle deleted = CV_CreateObject();
    CVObj_Delete(deleted);

    // The cast gives both list elements one type, without which the loop's initializer list could
    // not be deduced. A deleted handle has to behave exactly like null.
    for (CVObjHandle bad : {static_cast<CVObjHandle>(nullptr), deleted}) {
        EXPECT_EQ(CVObj_AddVertex(bad, p), -1);
        EXPECT_EQ(CVObj_AddFace(bad, 3, tri), -1);
        EXPECT_EQ(CVObj_GetIntValue(bad, CV_OBJ_DEPTH), 0);
        EXPECT_EQ(CVDoc_AddObject(doc, bad), -1);
        CVObj_SetName(bad, "x");
        CVObj_SetFaceMaterial(bad, 0, 1);
        CVObj_SetFloatArray(bad, CV_OBJ_SCALE, p);
    }
    EXPECT_EQ(CVDoc_AddObject(nullptr, CV_CreateObject()), -1);
    EXPECT_EQ(CVDoc_AddMaterial(nullptr, CV_CreateMaterial()), -1);
    EXPECT_EQ(CVDoc_GetObjectCount(nullptr), 0);
    // The document holds one object, so 1 is the first index past the end.
    EXPECT_EQ(CVDoc_GetObject(doc, 1), nullptr);
    EXPECT_EQ(CVDoc_GetObject(doc, -1), nullptr);
    CVMat_SetDiffuse(nullptr, 1.0f);
    EXPECT_EQ(CVMat_GetDiffuse(nullptr), 0.0f);

    // Indices outside the object change nothing.
    CVObj_SetFaceMaterial(obj, 1, 5);
    CVObj_SetFaceMaterial(obj, -1, 5);
    CVObj_SetFaceCoordinateArray(obj, 7, p);
    CVObj_SetVertex(obj, 1, p);
    // The values are chosen to differ from the stored vertex: the getter must leave the caller's
    // buffer alone when the index does not exist.
    float untouched[3] = {9, 9, 9};
    CVObj_GetVertex(obj, 3, untouched);
    EXPECT_EQ(untouched[0], 9.0f);
    EXPECT_EQ(CVObj_GetFaceMaterial(obj, 0), -1);
    EXPECT_EQ(CVObj_GetFacePointArray(obj, 1), nullptr);
    EXPECT_EQ(CVObj_GetFaceCount(obj), 1);
    EXPECT_EQ(CVObj_GetVertexCount(obj), 1);
}

// A slot gives each vertex a fixed number of bytes, here four, and accesses must stay inside them.
TEST_F(HostDocument, UserDataKeepsBytesWithinItsSlot) {
    CVObjHandle obj = AddObject("mesh");
    const float p[3] = {0, 0, 0};
    CVObj_AddVertex(obj, p);
    CVObj_AddVertex(obj, p);
    int slot = CVObj_AllocVertexUserData(obj, 4);
    ASSERT_GT(slot, 0);
    const unsigned char bytes[4] = {1, 2, 3, 4};
    struct Row {
        int vertex, offset, size;
        bool fits;
    };
    // An access fits if the vertex exists, the offset is not negative and offset plus size is at
    // most 4. So 2 + 2 fits, while 1 + 4 = 5 is refused as a whole. The order matters, because the
    // refused write to vertex 1 comes after its valid one.
    const Row rows[] = {
        {1, 0, 4, true}, {0, 2, 2, true}, {1, 1, 4, false}, {2, 0, 1, false}, {0, -1, 1, false}};
    for (const Row& r : rows)
        EXPECT_EQ(CVObj_SetVertexUserData(obj, slot, r.vertex, bytes, r.offset, r.size) != CV_FALSE, r.fits)
            << r.vertex << " " << r.offset << " " << r.size;
    // Vertex 0 received two bytes at offset 2. They come from the start of the source buffer,
    // giving 1, 2, and the two bytes before them are still the initial zeros.
    unsigned char got[4] = {9, 9, 9, 9};
    ASSERT_TRUE(CVObj_GetVertexUserData(obj, slot, 0, got, 0, 4));
    EXPECT_EQ(std::vector<unsigned char>(got, got + 4), (std::vector<unsigned char>{0, 0, 1, 2}));
    ASSERT_TRUE(CVObj_GetVertexUserData(obj, slot, 1, got, 0, 4));
    EXPECT_EQ(std::vector<unsigned char>(got, got + 4), (std::vector<unsigned char>{1, 2, 3, 4}));
    // User data has to move along with the vertices when they are renumbered.
    CVObj_DeleteVertex(obj, 0); // vertex 1 becomes vertex 0, with its data
    ASSERT_TRUE(CVObj_GetVertexUserData(obj, slot, 0, got, 0, 4));
    EXPECT_EQ(std::vector<unsigned char>(got, got + 4), (std::vector<unsigned char>{1, 2, 3, 4}));
}

// Signed area of a triangle in a plane normal to a coordinate axis.
double SignedArea(const float* a, const float* b, const float* c) {
    double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    return 0.5 * ((u[1] * v[2] - u[2] * v[1]) + (u[2] * v[0] - u[0] * v[2]) + (u[0] * v[1] - u[1] * v[0]));
}

TEST(HostTriangulate, ConcavePolygonsSplitIntoTrianglesInside) {
    struct Case {
        const char* name;
        std::vector<float> points; // x, y, z
        double area;
    };
    // The L is a 2 by 2 square less a 1 by 1 corner, so 3. The notched shape is a 4 by 2 rectangle
    // plus a triangle of area 1 above it, so 9; its points lie in a plane where y is constant, so
    // dropping z would fail.
    const Case cases[] = {
        {"square", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, 1.0},
        {"L shape", {0, 0, 0, 2, 0, 0, 2, 1, 0, 1, 1, 0, 1, 2, 0, 0, 2, 0}, 3.0},
        {"notched, in the x-z plane", {0, 0, 0, 0, 0, 4, 1, 0, 2, 4, 0, 2, 4, 0, 0}, 9.0},
    };
    for (const Case& c : cases) {
        int count = static_cast<int>(c.points.size() / 3);
        // Points are packed as three floats, so point i starts at 3 * i.
        auto point = [&c](int i) { return &c.points[3 * static_cast<size_t>(i)]; };
        double polygonArea = 0.0; // a fan's signed areas add up to the polygon's
        // Works for concave outlines too, because parts outside the polygon count negative and
        // cancel. For the L the fan gives 1 + 0.5 + 0.5 + 1 = 3.
        for (int i = 1; i + 1 < count; ++i)
            polygonArea += SignedArea(point(0), point(i), point(i + 1));
        ASSERT_NEAR(std::abs(polygonArea), c.area, 1e-9) << c.name;

        // Larger than needed: n corners give n - 2 triangles, so the L with 6 points uses 12 of
        // its 18 entries.
        std::vector<int> indices(3 * static_cast<size_t>(count), -1);
        int written = CVDoc_Triangulate(nullptr, c.points.data(), count, indices.data(),
                                        static_cast<int>(indices.size()));
        ASSERT_EQ(written, 3 * (count - 2)) << c.name;
        // Triangles inside the polygon, all wound like it, cover its area.
        double total = 0.0;
        for (int t = 0; t < written; t += 3) {
            double area =
                SignedArea(point(indices[static_cast<size_t>(t)]), point(indices[static_cast<size_t>(t) + 1]),
                           point(indices[static_cast<size_t>(t) + 2]));
            // The product is positive just when both areas have the same sign, so a flipped
            // triangle fails, and so does one without area.
            EXPECT_GT(area * polygonArea, 0.0) << c.name << " triangle " << t / 3;
            total += area;
        }
        EXPECT_NEAR(total, polygonArea, 1e-9) << c.name;
        // With one entry too few the call must report 0 and not a partial count.
        EXPECT_EQ(CVDoc_Triangulate(nullptr, c.points.data(), count, indices.data(), written - 1), 0)
            << c.name;
    }
}

} // namespace
