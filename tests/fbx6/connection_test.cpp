// The "Connections" section of 6.x files: each kind of "Connect" field and
// its failures, between objects found by their full names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/mesh.h"
#include "tests/fbx6/fbx6_test_files.h"

using namespace fbx;
using namespace fbx::test6;

namespace {

struct Connections6 : ::testing::Test, DocumentRead {
    // Two meshes "A" and "B" and a texture "T", then the connections.
    bool ReadWith(std::vector<Record> connects, Encoding encoding) {
        std::vector<Record> top =
            WithObjects({"Geometry", "Texture"},
                        {ObjectRecord("Geometry", "A", "Mesh"), ObjectRecord("Geometry", "B", "Mesh"),
                         ObjectRecord("Texture", "T", "")},
                        {Connections(std::move(connects))});
        if (!Read(WriteFile("connect", top, encoding)))
            return false;
        a = Find("Geometry::A");
        b = Find("Geometry::B");
        t = Find("Texture::T");
        return a && b && t;
    }
    FbxObject* a = nullptr;
    FbxObject* b = nullptr;
    FbxObject* t = nullptr;
};

} // namespace

TEST_F(Connections6, ObjectsToObjectsAndProperties) {
    for (Encoding encoding : kEncodings) {
        ASSERT_TRUE(ReadWith({Connect({"OO", "Texture::T", "Geometry::A"}),
                              Connect({"OO", "Texture::T", "Geometry::A"}), // the same once only
                              Connect({"OD", "Geometry::B", "Geometry::A"}),
                              Connect({"OP", "Texture::T", "Geometry::B", "BBoxMin"}),
                              Connect({"OP", "Texture::T", "Geometry::B", "NoSuchProperty"}),
                              Connect({"XX", "Texture::T", "Geometry::B"}),
                              Connect({"PO", "Geometry::A", "BBoxMax", "Texture::T"}),
                              Connect({"PP", "Geometry::A", "BBoxMin", "Geometry::B", "BBoxMax"}),
                              Connect({"EP", "unused", "Geometry::B", "Casts Shadows"})},
                             encoding))
            << Name(encoding);
        EXPECT_EQ(a->RootProperty().GetSrcObjectCount(), 2);
        EXPECT_EQ(a->GetSrcObject(0), t) << "in the order of the file";
        EXPECT_EQ(a->GetSrcObject(1), b);
        EXPECT_TRUE(b->FindProperty("BBoxMin").IsConnectedSrcObject(t));
        EXPECT_FALSE(b->IsConnectedSrcObject(t)) << "neither a missing property nor \"XX\" connect";
        EXPECT_TRUE(t->RootProperty().IsConnectedSrcProperty(a->FindProperty("BBoxMax")));
        EXPECT_TRUE(b->FindProperty("BBoxMax").IsConnectedSrcProperty(a->FindProperty("BBoxMin")));
        EXPECT_TRUE(b->FindProperty("Casts Shadows").IsConnectedSrcObject(document));
    }
}

TEST_F(Connections6, UnknownNamesConnectNothing) {
    for (Encoding encoding : kEncodings) {
        // With its source object missing, "PO" takes the property name for
        // the destination: no connection either way.
        ASSERT_TRUE(ReadWith({Connect({"OO", "Texture::Missing", "Geometry::A"}),
                              Connect({"OO", "Texture::T", "Geometry::a"}),
                              Connect({"PO", "Geometry::Missing", "Geometry::B", "Texture::T"}),
                              Connect({"PP", "Geometry::A", "NoSuch", "Geometry::B", "BBoxMax"})},
                             encoding));
        EXPECT_EQ(a->RootProperty().GetSrcObjectCount(), 0);
        EXPECT_EQ(b->RootProperty().GetSrcCount(), 0);
        EXPECT_EQ(b->FindProperty("BBoxMax").GetSrcCount(), 0);
        EXPECT_EQ(t->RootProperty().GetSrcObjectCount(), 0);
    }
}
