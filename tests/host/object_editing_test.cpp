// Editing operations of host objects that the import does not use but a
// host provides: face inversion, vertex merging, compaction, deletion,
// cloning, merging, freezing and the selection.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/cv_api.h"
#include "host/module/cvhost_document_api.h"

namespace {

// Faces name their points by position in `points`, counted from 0. The caller has to delete the
// object unless it is added to a document.
CVObjHandle MakeObject(const std::vector<std::vector<float>>& points,
                       const std::vector<std::vector<int>>& faces) {
    CVObjHandle obj = CV_CreateObject();
    for (const auto& p : points)
        CVObj_AddVertex(obj, p.data());
    for (const auto& f : faces)
        CVObj_AddFace(obj, static_cast<int>(f.size()), f.data());
    return obj;
}

// Copies the corner indices into a vector so that tests can compare both length and order by
// value.
std::vector<int> Points(CVObjHandle obj, int face) {
    const int* p = CVObj_GetFacePointArray(obj, face);
    return std::vector<int>(p, p + CVObj_GetFacePointCount(obj, face));
}

std::vector<float> Vertex(CVObjHandle obj, int v) {
    std::vector<float> p(3);
    CVObj_GetVertex(obj, v, p.data());
    return p;
}

TEST(ObjectEditing, InvertFaceReversesCornersWithTheirAttributes) {
    CVObjHandle obj = MakeObject({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
    // One u, v pair for each corner, in corner order.
    const float uv[] = {0, 0, 1, 0, 1, 1, 0, 1};
    CVObj_SetFaceCoordinateArray(obj, 0, uv);
    for (int k = 0; k < 4; ++k) {
        CVObj_SetFaceVertexColor(obj, 0, k, 0x100u + static_cast<unsigned>(k));
        CVObj_SetFaceEdgeCrease(obj, 0, k, static_cast<float>(k)); // edge k: corner k to k + 1
    }
    CVObj_InvertFace(obj, 0);
    EXPECT_EQ(Points(obj, 0), (std::vector<int>{3, 2, 1, 0}));
    float got[8];
    CVObj_GetFaceCoordinateArray(obj, 0, got);
    // The pairs are reversed as units, with u still before v: old corner 3 had (0, 1) and now
    // comes first.
    EXPECT_EQ(std::vector<float>(got, got + 8), (std::vector<float>{0, 1, 1, 1, 1, 0, 0, 0}));
    // Each corner keeps its colour; each edge keeps its crease (3-2 was 2-3).
    const unsigned colors[] = {0x103, 0x102, 0x101, 0x100};
    // Edges do not reverse like corners. New edge 0 joins old corners 3 and 2, which was edge 2;
    // new edge 3 joins old corners 0 and 3 and so stays edge 3. In general new edge k was edge n -
    // 2 - k, wrapping around, whereas new corner k was corner n - 1 - k.
    const float creases[] = {2, 1, 0, 3};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(CVObj_GetFaceVertexColor(obj, 0, k), colors[k]) << k;
        EXPECT_EQ(CVObj_GetFaceEdgeCrease(obj, 0, k), creases[k]) << k;
    }
    CVObj_Delete(obj);
}

TEST(ObjectEditing, OptimizeMergesCloseVerticesAndCompactDropsUnusedOnes) {
    CVObjHandle obj =
        MakeObject({{0, 0, 0}, {1, 0, 0}, {1, 0, 0.001f}, {5, 5, 5}, {0, 1, 0}}, {{0, 1, 4}, {2, 4, 0}});
    // Vertices 1 and 2 lie 0.001 apart, within the 0.01 limit, so one vertex disappears and the
    // result is 1.
    EXPECT_EQ(CVObj_OptimizeVertex(obj, 0.01f), 1);
    EXPECT_EQ(CVObj_GetVertexCount(obj), 4);
    // Old vertex 2 becomes 1, and those after it move down by one, so 2, 4, 0 turns into 1, 3, 0.
    // Merging leaves the unused vertex in place.
    EXPECT_EQ(Points(obj, 1), (std::vector<int>{1, 3, 0}));
    CVObj_Compact(obj); // vertex (5, 5, 5) is used by no face
    EXPECT_EQ(CVObj_GetVertexCount(obj), 3);
    // Dropping vertex 2 moves vertex 3 down to 2; the face was 0, 1, 3 after the merge.
    EXPECT_EQ(Points(obj, 0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Vertex(obj, 2), (std::vector<float>{0, 1, 0}));
    CVObj_Delete(obj);
}

TEST(ObjectEditing, DeleteFaceCanTakeItsUnusedVertices) {
    struct Case {
        CVBOOL withVertices;
        int vertices;
    };
    // Vertices 1 and 2 are shared with the face that stays, so only vertex 0 can go and the count
    // falls to 3, not 1.
    for (const Case& c : {Case{CV_FALSE, 4}, Case{CV_TRUE, 3}}) {
        CVObjHandle obj = MakeObject({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 3, 2}});
        CVObj_DeleteFace(obj, 0, c.withVertices);
        EXPECT_EQ(CVObj_GetFaceCount(obj), 1);
        EXPECT_EQ(CVObj_GetVertexCount(obj), c.vertices);
        // The position is read through the face because the index of (1, 1, 0) depends on whether
        // vertex 0 was removed.
        EXPECT_EQ(Vertex(obj, Points(obj, 0)[1]), (std::vector<float>{1, 1, 0}));
        CVObj_Delete(obj);
    }
}

TEST(ObjectEditing, CloneIsIndependentAndMergeAppendsWithOffsetIndices) {
    CVObjHandle a = MakeObject({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    CVObj_SetName(a, "a");
    CVObjHandle b = CVObj_Clone(a);
    const float far[3] = {9, 9, 9};
    // Changing the clone after the copy shows that the two share no vertex data.
    CVObj_SetVertex(b, 0, far);
    EXPECT_STREQ(CVObj_GetName(b), "a");
    EXPECT_EQ(Vertex(a, 0), (std::vector<float>{0, 0, 0}));

    CVObj_Merge(a, b);
    ASSERT_EQ(CVObj_GetFaceCount(a), 2);
    // The 3 vertices already in `a` are added to each appended index: 0, 1, 2 becomes 3, 4, 5.
    EXPECT_EQ(Points(a, 1), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(Vertex(a, 3), (std::vector<float>{9, 9, 9}));
    // Source and target are the same object here, so the merge must append only what was there at
    // the start. Six vertices become 12, and face 3 is face 1 with 6 added: 3, 4, 5 becomes 9, 10,
    // 11.
    CVObj_Merge(a, a);
    EXPECT_EQ(CVObj_GetVertexCount(a), 12);
    EXPECT_EQ(Points(a, 3), (std::vector<int>{9, 10, 11}));
    CVObj_Delete(a);
    // Merging did not take over `b`, so it still needs its own delete.
    CVObj_Delete(b);
}

// Many faces of mixed sizes (triangles to heptagons) keep their corners and
// corner values through growth, deletion, cloning and merging.
TEST(ObjectEditing, ManyFacesKeepTheirValuesThroughDeletionCloneAndMerge) {
    constexpr int kVertices = 8, kFaces = 10000;
    CVObjHandle obj = CV_CreateObject();
    for (int v = 0; v < kVertices; ++v) {
        const float p[3] = {static_cast<float>(v), 0, 0};
        CVObj_AddVertex(obj, p);
    }
    // Sizes run from 3 to 7. As that is below the 8 vertices, no face repeats a point, and f * 8 +
    // k gives each corner a colour of its own, so a value read from the wrong place shows up.
    auto size = [](int f) { return 3 + f % 5; };
    auto point = [](int f, int k) { return (f + k) % kVertices; };
    auto color = [](int f, int k) { return static_cast<unsigned>(f * 8 + k); };
    for (int f = 0; f < kFaces; ++f) {
        std::vector<int> points;
        std::vector<float> uv;
        for (int k = 0; k < size(f); ++k) {
            points.push_back(point(f, k));
            uv.insert(uv.end(), {static_cast<float>(f), static_cast<float>(k)});
        }
        // The returned index must equal f, because the calls below address the face by it.
        ASSERT_EQ(CVObj_AddFace(obj, size(f), points.data()), f);
        CVObj_SetFaceCoordinateArray(obj, f, uv.data());
        for (int k = 0; k < size(f); ++k)
            CVObj_SetFaceVertexColor(obj, f, k, color(f, k));
    }
    // Face `face` of `o` holds what face `f` was given; its points are shifted by `offset`.
    auto expectFace = [&](CVObjHandle o, int face, int f, int offset) {
        std::vector<int> points;
        std::vector<float> uv;
        for (int k = 0; k < size(f); ++k) {
            points.push_back(point(f, k) + offset);
            uv.insert(uv.end(), {static_cast<float>(f), static_cast<float>(k)});
        }
        // A failed ASSERT leaves only this lambda, so the loops that call it go on with the next
        // face.
        ASSERT_EQ(Points(o, face), points) << face;
        std::vector<float> got(uv.size());
        CVObj_GetFaceCoordinateArray(o, face, got.data());
        EXPECT_EQ(got, uv) << face;
        for (int k = 0; k < size(f); ++k)
            EXPECT_EQ(CVObj_GetFaceVertexColor(o, face, k), color(f, k)) << face << " corner " << k;
    };
    // Cloned before the deletions, so the clone must still hold all the faces afterwards.
    CVObjHandle clone = CVObj_Clone(obj);
    // The higher index goes first; deleting face 0 first would make 4100 mean another face.
    CVObj_DeleteFace(obj, 4100, CV_FALSE);
    CVObj_DeleteFace(obj, 0, CV_FALSE);
    ASSERT_EQ(CVObj_GetFaceCount(obj), kFaces - 2);
    // Faces 0 to 4098 were 1 to 4099 and moved by one; from 4099 on both deletions count, so 4099
    // was 4101.
    for (int face = 0; face < kFaces - 2; ++face)
        expectFace(obj, face, face < 4099 ? face + 1 : face + 2, 0);
    ASSERT_EQ(CVObj_GetFaceCount(clone), kFaces);
    for (int f = 0; f < kFaces; ++f)
        expectFace(clone, f, f, 0);

    CVObj_Merge(obj, clone);
    ASSERT_EQ(CVObj_GetFaceCount(obj), 2 * kFaces - 2);
    // Appended faces start at 9998. Their points are shifted by 8 because the deletions left all
    // the vertices of `obj` in place.
    for (int f = 0; f < kFaces; ++f)
        expectFace(obj, kFaces - 2 + f, f, kVertices);
    CVObj_Delete(clone);
    CVObj_Delete(obj);
}

// Corner colours and edge creases given to a few faces only, before and
// after faces are added, deleted and merged: every other corner keeps its
// default, and a crease of -0 stays -0.
TEST(ObjectEditing, FewColouredCornersKeepTheirValuesAndTheRestTheDefaults) {
    CVObjHandle obj = MakeObject({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {2, 1, 0}, {0, 2, 1}});
    CVObj_SetFaceVertexColor(obj, 1, 2, 0x11223344u);
    CVObj_SetFaceEdgeCrease(obj, 2, 0, -0.0f);
    const int tri[3] = {1, 2, 0};
    // Added after the first values were set, so this face must start with defaults and not pick up
    // its neighbours' values.
    CVObj_AddFace(obj, 3, tri);
    CVObj_SetFaceEdgeCrease(obj, 3, 1, 0.5f);
    CVObj_DeleteFace(obj, 0, CV_FALSE); // faces 1 to 3 move down by one
    CVObj_Merge(obj, obj);
    ASSERT_EQ(CVObj_GetFaceCount(obj), 6);
    for (int f = 0; f < 6; ++f) {
        for (int k = 0; k < 3; ++k) {
            // After the deletion faces 0, 1, 2 are the old 1, 2, 3, and merging the object with
            // itself repeats them as 3, 4, 5. Face 4 therefore gives 4 % 3 + 1 = 2.
            const int original = f % 3 + 1;
            EXPECT_EQ(CVObj_GetFaceVertexColor(obj, f, k),
                      original == 1 && k == 2 ? 0x11223344u : 0xFFFFFFFFu)
                << f << " corner " << k;
            const float crease = CVObj_GetFaceEdgeCrease(obj, f, k);
            EXPECT_EQ(crease, original == 3 && k == 1 ? 0.5f : 0.0f) << f << " edge " << k;
            // -0 equals 0 in the comparison above, so only the sign bit tells them apart.
            EXPECT_EQ(std::signbit(crease), original == 2 && k == 0) << f << " edge " << k;
        }
    }
    CVObj_Delete(obj);
}

TEST(ObjectEditing, FreezeMovesTheTransformIntoTheVertices) {
    CVObjHandle obj = MakeObject({{1, 0, 0}}, {});
    const float scale[3] = {2, 2, 2}, turn[3] = {0, 0, 90}, move[3] = {0, 0, 5};
    CVObj_SetFloatArray(obj, CV_OBJ_SCALE, scale);
    CVObj_SetFloatArray(obj, CV_OBJ_ROTATION, turn);
    CVObj_SetFloatArray(obj, CV_OBJ_TRANSLATION, move);
    CVObj_Freeze(obj);
    // The steps are (2, 0, 0), then (0, 2, 0), then (0, 2, 5); moving before turning or scaling
    // would end elsewhere.
    std::vector<float> p = Vertex(obj, 0); // (1, 0, 0) scaled, turned to +y, moved
    EXPECT_NEAR(p[0], 0.0f, 1e-6);
    EXPECT_NEAR(p[1], 2.0f, 1e-6);
    EXPECT_NEAR(p[2], 5.0f, 1e-6);
    float s[3];
    CVObj_GetFloatArray(obj, CV_OBJ_SCALE, s);
    // The scale must return to 1, or it would apply a second time to vertices that already contain
    // it.
    EXPECT_EQ(std::vector<float>(s, s + 3), (std::vector<float>{1, 1, 1}));
    CVObj_Delete(obj);
}

TEST(ObjectEditing, SelectionFollowsTheObjectsOfTheDocument) {
    CVDocHandle doc = cvhost_CreateDocument();
    CVObjHandle obj = MakeObject({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    CVObjHandle outside = MakeObject({{0, 0, 0}}, {});
    CVDoc_AddObject(doc, obj);
    CVDoc_AddSelectVertex(doc, obj, 1);
    CVDoc_AddSelectVertex(doc, obj, 3);     // no such vertex
    CVDoc_AddSelectVertex(doc, outside, 0); // not in the document
    // Selected as 2 to 0 and queried as 0 to 2: the order of a line's ends does not matter.
    CVDoc_AddSelectLine(doc, obj, 2, 0);
    CVDoc_AddSelectFace(doc, obj, 0);
    CVDoc_AddSelectUVVertex(doc, obj, 0, 2);
    EXPECT_TRUE(CVDoc_IsSelectVertex(doc, obj, 1));
    EXPECT_FALSE(CVDoc_IsSelectVertex(doc, obj, 3));
    EXPECT_FALSE(CVDoc_IsSelectVertex(doc, outside, 0));
    EXPECT_TRUE(CVDoc_IsSelectLine(doc, obj, 0, 2));
    EXPECT_TRUE(CVDoc_IsSelectFace(doc, obj, 0));
    EXPECT_TRUE(CVDoc_IsSelectUVVertex(doc, obj, 0, 2));
    CVDoc_DeleteSelectVertex(doc, obj, 1);
    EXPECT_FALSE(CVDoc_IsSelectVertex(doc, obj, 1));
    // Renumbering the object's vertices invalidates what was selected on it.
    CVObj_DeleteVertex(obj, 1);
    // Vertex 1 is not an end of this line, yet the selection is gone: it is dropped for the whole
    // object, not adjusted index by index.
    EXPECT_FALSE(CVDoc_IsSelectLine(doc, obj, 0, 2));
    EXPECT_FALSE(CVDoc_IsSelectFace(doc, obj, 0));
    // This object never joined the document, so the test deletes it itself, unlike `obj`.
    CVObj_Delete(outside);
    cvhost_DestroyDocument(doc);
}

TEST(ObjectEditing, InsertAndDeleteKeepTheCurrentObject) {
    CVDocHandle doc = cvhost_CreateDocument();
    CVObjHandle a = CV_CreateObject(), b = CV_CreateObject(), c = CV_CreateObject();
    CVDoc_AddObject(doc, a);
    CVDoc_AddObject(doc, b);
    // Adding objects does not make one current; -1 stands for none.
    EXPECT_EQ(CVDoc_GetCurrentObjectIndex(doc), -1);
    CVDoc_SetCurrentObjectIndex(doc, 1);
    CVDoc_SetCurrentObjectIndex(doc, 2); // out of range: ignored
    EXPECT_EQ(CVDoc_GetCurrentObjectIndex(doc), 1);
    CVDoc_InsertObject(doc, c, 0);
    EXPECT_EQ(CVDoc_GetObject(doc, 0), c);
    EXPECT_EQ(CVDoc_GetCurrentObjectIndex(doc), 2); // still b
    CVDoc_DeleteObject(doc, 0);
    // The index follows the object, not the position: with c gone from the front, b is back at 1.
    EXPECT_EQ(CVDoc_GetCurrentObjectIndex(doc), 1);
    CVDoc_DeleteObject(doc, 1);
    // Here the current object itself is deleted, and the index falls back to the one before it.
    EXPECT_EQ(CVDoc_GetCurrentObjectIndex(doc), 0);
    EXPECT_EQ(CVDoc_GetObject(doc, 0), a);
    char name[8];
    CVObj_SetName(a, "obj");
    CVDoc_GetUnusedObjectName(doc, "obj", name, sizeof(name));
    // The name "obj" is taken, so a number is appended, starting at 2.
    EXPECT_STREQ(name, "obj2");
    cvhost_DestroyDocument(doc);
}

} // namespace
