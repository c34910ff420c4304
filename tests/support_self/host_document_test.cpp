// The check that every imported host document passes: what it finds in a
// document broken in one way, and how a test owning the document hears of it.
#include "tests/support/host_document.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "cvapi/cv_api.h"

namespace testsupport {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A sound document: one material, the object "top" holding a triangle of
// that material and, one level below it, the empty object "child".
struct Sound {
    // The material comes first so that index 0 is valid for the face. The objects are added parent
    // first, since an object's parent is found from the order and the depths.
    explicit Sound(CVDocHandle doc) {
        CVDoc_AddMaterial(doc, CV_CreateMaterial());
        top = CV_CreateObject();
        CVObj_SetName(top, "top");
        const float points[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        for (const float* p : points)
            CVObj_AddVertex(top, p);
        const int corners[3] = {0, 1, 2};
        CVObj_AddFace(top, 3, corners);
        CVObj_SetFaceMaterial(top, 0, 0);
        CVDoc_AddObject(doc, top);
        child = CV_CreateObject();
        CVObj_SetName(child, "child");
        CVDoc_AddObject(doc, child);
        CVObj_SetIntValue(child, CV_OBJ_DEPTH, 1);
    }
    // Kept so that a case can break either object after both have joined the document.
    CVObjHandle top = nullptr, child = nullptr;
};

TEST(DocumentCheck, FindsEachKindOfFault) {
    struct Case {
        const char* what;
        // Makes one change to the sound document; the handles in Sound say where.
        std::function<void(CVDocHandle, const Sound&)> breakIt;
        const char* fault; // the whole line
    };
    // Each change causes exactly one fault, so the expected line also pins the indexes in it. The
    // triangle has vertices 0 to 2 and is face 0, so a face that a case adds is face 1.
    const Case cases[] = {
        {"sound", [](CVDocHandle, const Sound&) {}, nullptr},
        {"a level skipped", [](CVDocHandle, const Sound& s) { CVObj_SetIntValue(s.child, CV_OBJ_DEPTH, 2); },
         "object 1 \"child\": depth 2 after 0, its parent is missing"},
        {"the first object below the top",
         [](CVDocHandle, const Sound& s) { CVObj_SetIntValue(s.top, CV_OBJ_DEPTH, 1); },
         "object 0 \"top\": depth 1 after -1, its parent is missing"},
        {"a corner past the vertices",
         [](CVDocHandle, const Sound& s) {
             // Index 3 is the first one past the three vertices. It stands at corner 1 to show
             // that the corner is reported as well as the vertex.
             const int corners[3] = {0, 3, 1};
             CVObj_AddFace(s.top, 3, corners);
         },
         "object 0 face 1 corner 1: vertex 3 of 3"},
        {"a negative corner",
         [](CVDocHandle, const Sound& s) {
             // The two-cornered face itself draws no complaint, only its negative index does.
             const int corners[2] = {-1, 1};
             CVObj_AddFace(s.top, 2, corners);
         },
         "object 0 face 1 corner 0: vertex -1 of 3"},
        {"a material past the document's",
         [](CVDocHandle, const Sound& s) { CVObj_SetFaceMaterial(s.top, 0, 1); },
         "object 0 face 0: material 1 of 1"},
        {"a material below none", [](CVDocHandle, const Sound& s) { CVObj_SetFaceMaterial(s.top, 0, -2); },
         "object 0 face 0: material -2 of 1"},
        {"a position not a number",
         [](CVDocHandle, const Sound& s) {
             const float p[3] = {0, kNaN, 0};
             CVObj_SetVertex(s.top, 2, p);
         },
         "object 0 vertex 2: position not finite"},
        {"an infinite texture coordinate",
         [](CVDocHandle, const Sound& s) {
             // Three pairs, one for each corner. The infinity is in the second pair, but the fault
             // names only the face.
             const float uv[6] = {0, 0, kInfinity, 0, 0, 0};
             CVObj_SetFaceCoordinateArray(s.top, 0, uv);
         },
         "object 0 face 0: texture coordinate not finite"},
        {"an infinite scale",
         [](CVDocHandle, const Sound& s) {
             // Negative infinity counts as not finite too.
             const float v[3] = {1, -kInfinity, 1};
             CVObj_SetFloatArray(s.child, CV_OBJ_SCALE, v);
         },
         "object 1: scale not finite"},
        {"a rotation not a number",
         [](CVDocHandle, const Sound& s) {
             const float v[3] = {kNaN, 0, 0};
             CVObj_SetFloatArray(s.top, CV_OBJ_ROTATION, v);
         },
         "object 0: rotation not finite"},
        {"an infinite translation",
         [](CVDocHandle, const Sound& s) {
             const float v[3] = {0, 0, kInfinity};
             CVObj_SetFloatArray(s.top, CV_OBJ_TRANSLATION, v);
         },
         "object 0: translation not finite"},
    };
    // A new document for each case keeps faults from adding up.
    for (const Case& c : cases) {
        HostDocument doc;
        // Without this the document would fail the test itself when it goes out of scope, as the
        // last test in this file shows.
        doc.ExpectBroken();
        const Sound sound(doc);
        c.breakIt(doc, sound);
        // The whole list is compared, so a second fault fails the case as much as a missing one.
        // The sound document has to give an empty list.
        const std::vector<std::string> expected =
            c.fault ? std::vector<std::string>{c.fault} : std::vector<std::string>{};
        EXPECT_EQ(DocumentFaults(doc), expected) << c.what;
    }
}

TEST(DocumentCheck, WritesOutTheFirstFaultsAndCountsTheRest) {
    HostDocument doc;
    doc.ExpectBroken();
    Sound s(doc);
    const float p[3] = {kNaN, 0, 0};
    // Breaks all three vertices. With a limit of 2, the first two are written out and the last
    // line counts the one left over.
    for (int v = 0; v < 3; ++v)
        CVObj_SetVertex(s.top, v, p);
    EXPECT_EQ(DocumentFaults(doc, 2),
              (std::vector<std::string>{"object 0 vertex 0: position not finite",
                                        "object 0 vertex 1: position not finite", "1 more faults"}));
}

TEST(DocumentCheck, ABrokenDocumentFailsTheTestUnlessItIsExpected) {
    // Leaves the child at depth 3 below a top object at depth 0, a fault in any document it is
    // given.
    const auto makeBroken = [](HostDocument& doc) {
        Sound s(doc);
        CVObj_SetIntValue(s.child, CV_OBJ_DEPTH, 3);
    };
    // The document lives inside the statement so that it is destroyed, and its failure raised,
    // while the macro is listening. The text need only be part of the failure message.
    EXPECT_NONFATAL_FAILURE(
        {
            HostDocument doc;
            makeBroken(doc);
        },
        "host document: object 1 \"child\": depth 3 after 0, its parent is missing");
    // The same fault in a document marked as broken must pass in silence when it is destroyed at
    // the end of the test.
    HostDocument expected;
    expected.ExpectBroken();
    makeBroken(expected);
}

} // namespace
} // namespace testsupport
