// What is mended after the sections of a file are read: shapes stored as
// offsets made whole, the input alphas of older layered textures, and the
// light angles and constraint links of older versions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/fileio/field_instance.h"
#include "fbx/geometry/layer.h"
#include "fbx/geometry/layered_texture.h"
#include "fbx/geometry/mesh.h"
#include "fbx/geometry/shape_deformers.h"
#include "fbx/scene/constraint.h"
#include "fbx/scene/light.h"
#include "fbx/scene/node.h"
#include "tests/fbx7/fbx7_helpers.h"
#include "tests/support/shape_allowance.h"

using namespace fbx;
using namespace fbx7test;

// The shape record stores offsets for a few points and its mesh stores the full set, so the result
// has to be mesh value plus offset. The shape finds its mesh through the connections: 20 to
// channel 31, 31 to blend 30, 30 to mesh 10.
TEST(Fbx7Fixups, ShapeOffsetsBecomeWholeShapesOfTheirMesh) {
    for (Encoding encoding : kEncodings) {
        // In "PolygonVertexIndex" the last corner of a polygon is written as its bitwise
        // complement, so -4 stands for point 3 and closes the quad. Of the shape's three indices,
        // 2 is usable, while 9 and -1 carry large offsets that would show in the results if they
        // were applied.
        const ReadRecords read(
            {Objects(
                 {Object("Geometry", 10, "mesh", "Mesh",
                         {Properties70({P("target", "Number", "", "A", {Value::F64(40)})}),
                          R("Vertices", {Doubles({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0})}),
                          R("PolygonVertexIndex", {Ints({0, 1, 2, -4})}),
                          R("LayerElementNormal", {Value::I32(0)},
                            {R("Version", {Value::I32(101)}),
                             R("MappingInformationType", {Value::String("ByVertice")}),
                             R("ReferenceInformationType", {Value::String("Direct")}),
                             R("Normals", {Doubles({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1})})}),
                          R("Layer", {Value::I32(0)},
                            {R("LayerElement", {}, {R("Type", {Value::String("LayerElementNormal")})})})}),
                  // Indices past the mesh's points, or below them, move nothing.
                  Object("Geometry", 20, "target", "Shape",
                         {R("Indexes", {Ints({2, 9, -1})}),
                          R("Vertices", {Doubles({1, 0, 0, 5, 5, 5, 7, 7, 7})}),
                          R("Normals", {Doubles({0, 1, 0, 9, 9, 9, 9, 9, 9})})}),
                  Object("Deformer", 30, "blend", "BlendShape"),
                  Object("Deformer", 31, "channel", "BlendShapeChannel")}),
             Connections({OO(20, 31), OO(31, 30), OO(30, 10)})},
            encoding);
        ASSERT_TRUE(read.ok) << read->Status().GetErrorString();
        const FbxShape* shape = FbxCast<FbxShape>(read->Object(20));
        ASSERT_NE(shape, nullptr);
        // Four is the mesh's point count. The shape record itself holds three offsets, so a shape
        // left as read would fail here, before the loop indexes it.
        ASSERT_EQ(shape->GetControlPointsCount(), 4) << Name(encoding);
        // Point 2 is (1, 1, 0) in the mesh and its offset is (1, 0, 0), which gives (2, 1, 0). The
        // other three rows are the mesh's own points.
        const double expected[4][3] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {0, 1, 0}};
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(shape->GetControlPointAt(i)[k], expected[i][k]) << i << "," << k;
        // Normals are summed in the same way: at point 2 the mesh's (0, 0, 1) plus the offset (0,
        // 1, 0) gives (0, 1, 1). Point 0 has no offset and keeps 0 in y.
        const FbxLayerElementNormal* normals = shape->GetLayer(0)->GetNormals();
        ASSERT_EQ(normals->GetDirectArray().GetCount(), 4);
        EXPECT_EQ(normals->GetDirectArray().GetAt(2)[1], 1.0);
        EXPECT_EQ(normals->GetDirectArray().GetAt(2)[2], 1.0);
        EXPECT_EQ(normals->GetDirectArray().GetAt(0)[1], 0.0);
        // The weight kept in the mesh's property of the shape's name moves to the channel.
        const FbxBlendShapeChannel* channel = FbxCast<FbxBlendShapeChannel>(read->Object(31));
        // The mesh has a property named "target", like shape 20, with the value 40. The channel's
        // own record holds no weight, so 40 can come from that property alone.
        EXPECT_EQ(channel->DeformPercent.Get<FbxDouble>(), 40.0);
    }
}

TEST(Fbx7Fixups, WholeShapesStayWithinTheFilesAllowanceAndTheRestKeepTheirOffsets) {
    // One-point shapes of one large mesh in a small file: each whole shape
    // is a copy of the mesh's points and normals.
    const int points = 100000;
    // Made whole, one shape needs 100000 points and 100000 normals of four doubles, about 6.4
    // million bytes. Forty of them would need about 256 million, far more than the records of the
    // file hold.
    const int shapes = 40;
    // 300000 equal doubles compress to very little, which keeps the binary file small against the
    // memory its shapes ask for. The same value serves as the mesh's points and as its normals.
    const Value zeros = Value::ArrayF64(std::vector<double>(3 * points, 0.0), fbxtest::ArrayEncoding::Zlib);
    std::vector<Record> objects = {
        Object("Geometry", 10, "mesh", "Mesh",
               {R("Vertices", {zeros}),
                R("LayerElementNormal", {Value::I32(0)},
                  {R("Version", {Value::I32(101)}), R("MappingInformationType", {Value::String("ByVertice")}),
                   R("ReferenceInformationType", {Value::String("Direct")}), R("Normals", {zeros})}),
                R("Layer", {Value::I32(0)},
                  {R("LayerElement", {}, {R("Type", {Value::String("LayerElementNormal")})})})}),
        Object("Deformer", 30, "blend", "BlendShape")};
    // The blend deformer is joined to the mesh once, and the loop below hangs each channel on that
    // deformer.
    std::vector<Record> connections = {OO(30, 10)};
    // Shape s moves point s by one offset. Shape ids run from 100 to 139 and channel ids from 1000
    // to 1039, so the two ranges stay apart as long as there are no more than 900 shapes.
    for (int s = 0; s < shapes; ++s) {
        const std::string name = "shape" + std::to_string(s);
        objects.push_back(Object("Geometry", 100 + s, name.c_str(), "Shape",
                                 {R("Indexes", {Ints({s})}), R("Vertices", {Doubles({1, 0, 0})}),
                                  R("Normals", {Doubles({0, 1, 0})})}));
        objects.push_back(Object("Deformer", 1000 + s, "channel", "BlendShapeChannel"));
        connections.push_back(OO(100 + s, 1000 + s));
        connections.push_back(OO(1000 + s, 30));
    }
    for (Encoding encoding : kEncodings) {
        // The record lists are copied into the call, not moved, because the second encoding writes
        // them again. The path is kept since the allowance is worked out from the size of the
        // file.
        const std::string path = WriteFile({Objects(objects), Connections(connections)}, encoding);
        Harness h;
        // Running out of the allowance does not fail the import: the read still returns true and
        // reports the shortage through the status, which is checked at the end.
        ASSERT_TRUE(h.Import(path)) << h.Status().GetErrorString();
        std::vector<const FbxShape*> read;
        for (int s = 0; s < shapes; ++s)
            read.push_back(FbxCast<FbxShape>(h.Object(100 + s)));
        SCOPED_TRACE(Name(encoding));
        // A fatal assertion inside a helper leaves that helper alone, so the macro is needed to
        // end the test as well.
        ASSERT_NO_FATAL_FAILURE(fbxtest::ExpectShapesWithinTheAllowance(read, points, Contents(path).size()));
        // The text searched for ends inside the quoted name, so it matches whichever of the shapes
        // the message names.
        EXPECT_NE(std::string(h.Status().GetErrorString()).find("shape \"shape"), std::string::npos)
            << h.Status().GetErrorString();
    }
}

TEST(Fbx7Fixups, LayeredTexturesOfVersionsBelow72TakeTheirTexturesAlphas) {
    // The two versions stand on either side of the limit: 7100 takes the alphas from the connected
    // textures and 7200 leaves them at 1.0.
    for (uint32_t version : {7100u, 7200u}) {
        // The layered texture gives blend modes but no alphas. The inputs follow the order of the
        // connections, so texture 2 is input 0 and texture 3 is input 1; the different alphas
        // would reveal a swap.
        const ReadRecords read(
            {Objects({Object("LayeredTexture", 1, "layers", "", {R("BlendModes", {Ints({0, 1})})}),
                      Object("Texture", 2, "a", "",
                             {Properties70({P("Texture alpha", "Number", "", "A", {Value::F64(0.25)})})}),
                      Object("Texture", 3, "b", "",
                             {Properties70({P("Texture alpha", "Number", "", "A", {Value::F64(0.75)})})})}),
             Connections({OO(2, 1), OO(3, 1)})},
            Encoding::Binary, version);
        ASSERT_TRUE(read.ok);
        const FbxLayeredTexture* layered = FbxCast<FbxLayeredTexture>(read->Object(1));
        ASSERT_EQ(layered->GetInputCount(), 2);
        // Zero is not an expected alpha in either version, so a call that wrote nothing would be
        // noticed.
        double first = 0, second = 0;
        layered->GetTextureAlpha(0, first);
        layered->GetTextureAlpha(1, second);
        EXPECT_EQ(first, version < 7200 ? 0.25 : 1.0) << version;
        EXPECT_EQ(second, version < 7200 ? 0.75 : 1.0) << version;
    }
}

TEST(Fbx7Fixups, LightsOfVersionsUpTo72TakeTheirOlderAngles) {
    struct Case {
        uint32_t version;
        // When set, the light already has "InnerAngle" 12 besides "HotSpot" 30, and its own value
        // must win.
        bool ownInnerAngle;
        double inner; // -1: no property
    };
    // Versions 7100 and 7200 turn "HotSpot" 30 into the inner angle, a light with its own angle
    // keeps 12, and 7300 is past the limit, so no "InnerAngle" property appears.
    const Case cases[] = {{7100, false, 30}, {7200, false, 30}, {7100, true, 12}, {7300, false, -1}};
    for (const Case& c : cases) {
        std::vector<Record> properties = {P("HotSpot", "Number", "", "A", {Value::F64(30)}),
                                          P("Cone angle", "Number", "", "A", {Value::F64(45)})};
        if (c.ownInnerAngle)
            properties.push_back(P("InnerAngle", "Number", "", "A", {Value::F64(12)}));
        const ReadRecords read(
            {Objects({Object("NodeAttribute", 1, "light", "Light", {Properties70(properties)})})},
            Encoding::Ascii, c.version);
        ASSERT_TRUE(read.ok);
        const FbxProperty inner = read->Object(1)->FindProperty("InnerAngle");
        if (c.inner < 0) {
            EXPECT_FALSE(inner.IsValid()) << c.version;
        } else {
            ASSERT_TRUE(inner.IsValid()) << c.version;
            EXPECT_EQ(inner.Get<FbxDouble>(), c.inner) << c.version;
            // The outer angle comes from "Cone angle" even where the light has its own inner
            // angle, so the two angles are settled independently.
            EXPECT_EQ(read->Object(1)->FindProperty("OuterAngle").Get<FbxDouble>(), 45.0);
        }
    }
}

TEST(Fbx7Fixups, ConstraintsUpTo74TakeTheirConstrainedObjectAsSource) {
    // 7400 is the last version whose connection is turned round; 7500 keeps it as the file states
    // it.
    for (uint32_t version : {7400u, 7500u}) {
        // The "PO" record names the constraint's property as source and model 5 as destination. Up
        // to 7400 the read has to reverse this, so that the model becomes a source of the
        // property.
        const ReadRecords read(
            {Objects({Object("Model", 5, "target", "Null"),
                      Object("Constraint", 6, "follow", "Position From Positions",
                             {Properties70({P("Constrained Object", "object", "", "")})})}),
             Connections({PO(6, "Constrained Object", 5)})},
            Encoding::Binary, version);
        ASSERT_TRUE(read.ok) << read->Status().GetErrorString();
        const FbxConstraint* constraint = FbxCast<FbxConstraint>(read->Object(6));
        ASSERT_NE(constraint, nullptr);
        // The object's sub-type text is the one thing in the record that tells which kind of
        // constraint to create.
        EXPECT_EQ(constraint->GetConstraintType(), FbxConstraint::ePosition);
        const FbxProperty constrained = constraint->FindProperty("Constrained Object");
        if (version <= 7400) {
            ASSERT_EQ(constrained.GetSrcObjectCount(), 1) << version;
            EXPECT_EQ(constrained.GetSrcObject(0), read->Object(5));
            // The connection is moved and not doubled: once the model is a source, it must no
            // longer be a destination.
            EXPECT_EQ(constrained.GetDstObjectCount(), 0);
        } else {
            EXPECT_EQ(constrained.GetSrcObjectCount(), 0) << version;
            EXPECT_EQ(constrained.GetDstObject(0), read->Object(5));
        }
    }
}
