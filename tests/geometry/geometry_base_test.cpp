/*
 * Tests the base that geometries share: control points, layers with their normals and UV sets,
 * copying and the content stream. The fixture makes one manager and one geometry for a test, and
 * the cases write through the geometry and read back through its layers. A layer must exist before
 * an element can be put on it, so AddUVs creates the missing ones, while InitNormals is expected
 * to provide layer 0 by itself. Near the end a memory stream carries the content from one geometry
 * to another.
 */
#include "fbx/geometry/geometry_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/core/manager.h"
#include "memory_stream.h"

using namespace fbx;

namespace {

struct GeometryBases : ::testing::Test {
    void SetUp() override {
        manager = FbxManager::Create();
        geometry = FbxGeometryBase::Create(manager, "geometry");
    }
    void TearDown() override { manager->Destroy(); }

    // Creates layers until the index exists, so layer 1 on a bare geometry yields layers 0 and 1.
    // The true argument asks for the UV element of a texture channel; the cast is unchecked, so
    // channel must be one of the texture types.
    FbxLayerElementUV* AddUVs(int layer, int channel, const char* name) {
        while (geometry->GetLayerCount() <= layer)
            geometry->CreateLayer();
        auto* uvs = static_cast<FbxLayerElementUV*>(
            geometry->GetLayer(layer)->CreateLayerElementOfType(channel, true));
        uvs->SetName(name);
        return uvs;
    }

    FbxManager* manager = nullptr;
    FbxGeometryBase* geometry = nullptr;
};

std::vector<std::string> Names(const FbxStringList& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i)
        names.push_back(list.GetStringAt(i));
    return names;
}

// Compares the four components exactly, the fourth included, so a zero point means 0 there too and
// not 1.
bool Same(const FbxVector4& a, const FbxVector4& b) {
    return a.mData[0] == b.mData[0] && a.mData[1] == b.mData[1] && a.mData[2] == b.mData[2] &&
           a.mData[3] == b.mData[3];
}

} // namespace

TEST_F(GeometryBases, PropertiesAndClass) {
    EXPECT_TRUE(geometry->PrimaryVisibility.Get<FbxBool>());
    EXPECT_TRUE(geometry->CastShadow.Get<FbxBool>());
    EXPECT_TRUE(geometry->ReceiveShadow.Get<FbxBool>());
    EXPECT_EQ(geometry->BBoxMin.Get<FbxDouble3>(), FbxDouble3(0, 0, 0));
    EXPECT_EQ(geometry->BBoxMax.Get<FbxDouble3>(), FbxDouble3(0, 0, 0));
    // The names used for lookup differ from the member names: CastShadow is found as "Casts
    // Shadows".
    EXPECT_EQ(geometry->FindProperty("Casts Shadows"), geometry->CastShadow);
    EXPECT_EQ(geometry->FindProperty("Receive Shadows"), geometry->ReceiveShadow);
    EXPECT_EQ(geometry->FindProperty("Primary Visibility"), geometry->PrimaryVisibility);
    EXPECT_EQ(geometry->BBoxMin.GetPropertyDataType(), FbxVectorDT);
    EXPECT_TRUE(geometry->CastShadow.GetFlag(FbxPropertyFlags::eClassDefined));
    // Property order: the attribute's colour first, then the geometry's five.
    std::vector<std::string> order;
    for (FbxProperty p = geometry->GetFirstProperty(); p.IsValid(); p = geometry->GetNextProperty(p))
        order.push_back(p.GetName());
    EXPECT_EQ(order, (std::vector<std::string>{"Color", "BBoxMin", "BBoxMax", "Primary Visibility",
                                               "Casts Shadows", "Receive Shadows"}));
    EXPECT_EQ(geometry->GetNameWithNameSpacePrefix(), "Geometry::geometry");
    EXPECT_EQ(manager->FindFbxFileClass("Geometry", ""), FbxGeometryBase::ClassId);
}

TEST_F(GeometryBases, ControlPointsGrowExactlyAndReadZeroOutside) {
    EXPECT_EQ(geometry->GetControlPoints(), nullptr);
    geometry->SetControlPointCount(2);
    // Writing at index 5 grows two points to six, and 2, 3 and 4 are filled with zeros on the way.
    // Reading outside the range gives a zero point and grows nothing.
    geometry->SetControlPointAt(FbxVector4(1, 2, 3, 4), 5);
    ASSERT_EQ(geometry->GetControlPointsCount(), 6);
    for (int i : {2, 3, 4})
        EXPECT_TRUE(Same(geometry->GetControlPointAt(i), FbxVector4(0, 0, 0, 0))) << i;
    EXPECT_TRUE(Same(geometry->GetControlPointAt(5), FbxVector4(1, 2, 3, 4)));
    EXPECT_TRUE(Same(geometry->GetControlPointAt(6), FbxVector4(0, 0, 0, 0)));
    EXPECT_TRUE(Same(geometry->GetControlPointAt(-1), FbxVector4(0, 0, 0, 0)));
    geometry->SetControlPointAt(FbxVector4(9, 9, 9, 9), -1); // refused
    EXPECT_EQ(geometry->GetControlPointsCount(), 6);

    // A negative count is ignored, whereas a larger one adds zeroed points and keeps those already
    // set.
    geometry->SetControlPointCount(-1);
    EXPECT_EQ(geometry->GetControlPointsCount(), 6);
    geometry->SetControlPointCount(7);
    EXPECT_TRUE(Same(geometry->GetControlPointAt(5), FbxVector4(1, 2, 3, 4)));
    EXPECT_TRUE(Same(geometry->GetControlPointAt(6), FbxVector4(0, 0, 0, 0)));
    geometry->GetControlPoints()[6] = FbxVector4(7, 7, 7, 7);
    EXPECT_TRUE(Same(geometry->GetControlPointAt(6), FbxVector4(7, 7, 7, 7)));
    geometry->InitControlPoints(3);
    EXPECT_EQ(geometry->GetControlPointsCount(), 3);
    EXPECT_TRUE(Same(geometry->GetControlPointAt(0), FbxVector4(0, 0, 0, 0)));
    geometry->SetControlPointCount(0);
    EXPECT_EQ(geometry->GetControlPoints(), nullptr);

    const std::vector<FbxVector4> points = {FbxVector4(1, 0, 0, 1), FbxVector4(0, 1, 0, 1)};
    EXPECT_TRUE(geometry->SetControlPoints(points.data(), 2));
    EXPECT_TRUE(Same(geometry->GetControlPointAt(1), points[1]));
    EXPECT_FALSE(geometry->SetControlPoints(nullptr, 3));
    EXPECT_TRUE(geometry->SetControlPoints(std::vector<FbxVector4>(4)));
    EXPECT_EQ(geometry->GetControlPointsCount(), 4);
}

TEST_F(GeometryBases, InitNormalsMapsByControlPointOrByPolygonVertex) {
    geometry->SetControlPointCount(8);
    // A count of 0 stands for the number of control points, so 8 normals are made, and the missing
    // layer 0 is created along with them.
    geometry->InitNormals(0);
    FbxLayerElementNormal* normals = geometry->GetLayer(0)->GetNormals();
    ASSERT_NE(normals, nullptr);
    EXPECT_EQ(normals->GetMappingMode(), FbxLayerElement::eByControlPoint);
    EXPECT_EQ(normals->GetReferenceMode(), FbxLayerElement::eDirect);
    EXPECT_EQ(normals->GetDirectArray().GetCount(), 8);

    // Puts the element into indexed mode with one entry, so the next call has something to undo:
    // it must reuse the same element, return to direct mode and empty the index array. As 24 is
    // not the control point count of 8, the mapping becomes eByPolygonVertex.
    normals->SetReferenceMode(FbxLayerElement::eIndexToDirect);
    normals->GetIndexArray().Add(3);
    geometry->InitNormals(24);
    EXPECT_EQ(geometry->GetLayer(0)->GetNormals(), normals);
    EXPECT_EQ(normals->GetMappingMode(), FbxLayerElement::eByPolygonVertex);
    EXPECT_EQ(normals->GetReferenceMode(), FbxLayerElement::eDirect);
    EXPECT_EQ(normals->GetDirectArray().GetCount(), 24);
    EXPECT_EQ(normals->GetIndexArray().GetCount(), 0);
    geometry->InitNormals(8); // the control point count: by control point again
    EXPECT_EQ(normals->GetMappingMode(), FbxLayerElement::eByControlPoint);

    FbxLayerElementArrayTemplate<FbxVector4>* direct = nullptr;
    EXPECT_TRUE(geometry->GetNormals(&direct));
    EXPECT_EQ(direct, &normals->GetDirectArray());
    FbxGeometryBase* bare = FbxGeometryBase::Create(manager, "bare");
    // The pointer still holds the earlier array here, so null afterwards shows that a failed
    // lookup clears it.
    EXPECT_FALSE(bare->GetNormals(&direct));
    EXPECT_EQ(direct, nullptr);
}

TEST_F(GeometryBases, NormalsByControlPoint) {
    // Without layer 0 nothing is written at all.
    geometry->SetControlPointAndNormalAt(FbxVector4(1, 1, 1, 1), FbxVector4(0, 1, 0, 0), 0);
    EXPECT_EQ(geometry->GetControlPointsCount(), 0);

    geometry->CreateLayer();
    geometry->SetControlPointAndNormalAt(FbxVector4(1, 1, 1, 1), FbxVector4(0, 1, 0, 0), 1);
    EXPECT_EQ(geometry->GetControlPointsCount(), 2); // no normals element: only the point
    geometry->InitNormals();
    FbxLayerElementNormal* normals = geometry->GetLayer(0)->GetNormals();
    // InitNormals made one normal for each of the two points; writing at index 4 stretches the
    // array to five.
    geometry->SetControlPointNormalAt(FbxVector4(0, 0, 1, 0), 4); // direct: grows
    ASSERT_EQ(normals->GetDirectArray().GetCount(), 5);
    EXPECT_EQ(normals->GetDirectArray().GetAt(4).mData[2], 1.0);

    normals->Clear();
    normals->SetReferenceMode(FbxLayerElement::eIndexToDirect);
    const FbxVector4 up(0, 1, 0, 0);
    // With true, the direct array is searched for an equal normal first. This call stores up as
    // entry 0; the next finds it and only stretches the index array to three, pointing slot 2 at
    // 0. The later call with false appends a duplicate, so slot 1 points at entry 1.
    geometry->SetControlPointNormalAt(up, 0, true);
    geometry->SetControlPointNormalAt(up, 2, true); // found: only the index entry
    EXPECT_EQ(normals->GetDirectArray().GetCount(), 1);
    ASSERT_EQ(normals->GetIndexArray().GetCount(), 3);
    EXPECT_EQ(normals->GetIndexArray().GetAt(2), 0);
    geometry->SetControlPointNormalAt(up, 1, false); // not searched: appended
    EXPECT_EQ(normals->GetDirectArray().GetCount(), 2);
    EXPECT_EQ(normals->GetIndexArray().GetAt(1), 1);
    geometry->SetControlPointNormalAt(up, -1, false);
    EXPECT_EQ(normals->GetDirectArray().GetCount(), 2);
}

TEST_F(GeometryBases, UVSetsByName) {
    FbxLayerElementUV* diffuse0 = AddUVs(0, FbxLayerElement::eTextureDiffuse, "A");
    FbxLayerElementUV* bump0 = AddUVs(0, FbxLayerElement::eTextureNormalMap, "B");
    AddUVs(1, FbxLayerElement::eTextureDiffuse, "B");
    AddUVs(1, FbxLayerElement::eTextureEmissive, "A");
    // Both names occur on two layers; the lookup must return the element on the lower one, and it
    // is case-sensitive.
    EXPECT_EQ(geometry->GetElementUVByName("A"), diffuse0);
    EXPECT_EQ(geometry->GetElementUVByName("B"), bump0);
    EXPECT_EQ(geometry->GetElementUVByName("b"), nullptr);
    EXPECT_EQ(geometry->GetElementUVByName(nullptr), nullptr);
    FbxStringList names;
    names.Add("stale");
    geometry->GetUVSetNames(names);
    // Names come layer by layer with duplicates kept, and the stale entry is gone because the list
    // is emptied first.
    EXPECT_EQ(Names(names), (std::vector<std::string>{"A", "B", "B", "A"}));
    EXPECT_EQ(names.GetItemAt(0)->mReference, 0u);
}

TEST_F(GeometryBases, CopyAndClearContent) {
    geometry->SetControlPointCount(3);
    geometry->SetControlPointAt(FbxVector4(1, 2, 3, 0), 2);
    AddUVs(0, FbxLayerElement::eTextureDiffuse, "map");
    FbxGeometryBase* copy = FbxGeometryBase::Create(manager, "copy");
    copy->Copy(*geometry);
    EXPECT_EQ(copy->GetControlPointsCount(), 3);
    EXPECT_TRUE(Same(copy->GetControlPointAt(2), FbxVector4(1, 2, 3, 0)));
    EXPECT_NE(copy->GetElementUVByName("map"), nullptr);
    EXPECT_NE(copy->GetElementUVByName("map"), geometry->GetElementUVByName("map"));

    copy->ContentClear();
    EXPECT_EQ(copy->GetControlPointsCount(), 0);
    EXPECT_EQ(copy->GetLayerCount(), 0);
    // The points take 32 bytes apiece, four doubles, so three add 96 to the object and its layer.
    EXPECT_EQ(geometry->MemoryUsage(),
              sizeof(FbxGeometryBase) + 3 * 32 + geometry->GetLayer(0)->MemoryUsage());
}

TEST_F(GeometryBases, ContentStreamRoundTrip) {
    geometry->SetControlPointCount(2);
    geometry->SetControlPointAt(FbxVector4(1, 2, 3, 4), 1);
    geometry->InitNormals();
    // InitNormals already made layer 0, so this one becomes layer 1 and AddUVs finds it in place.
    geometry->CreateLayer();
    AddUVs(1, FbxLayerElement::eTextureDiffuse, "second");
    geotest::MemoryStream stream;
    ASSERT_TRUE(geometry->ContentWriteTo(stream));

    FbxGeometryBase* read = FbxGeometryBase::Create(manager, "read");
    ASSERT_TRUE(read->ContentReadFrom(stream));
    EXPECT_EQ(read->GetControlPointsCount(), 2);
    EXPECT_TRUE(Same(read->GetControlPointAt(1), FbxVector4(1, 2, 3, 4)));
    ASSERT_EQ(read->GetLayerCount(), 2);
    ASSERT_NE(read->GetLayer(0)->GetNormals(), nullptr);
    EXPECT_EQ(read->GetLayer(0)->GetNormals()->GetDirectArray().GetCount(), 2);
    EXPECT_NE(read->GetElementUVByName("second"), nullptr);

    // A count the stream does not back fails without taking that memory.
    geotest::MemoryStream hostile;
    // The stream holds this count and no points. At 32 bytes a point it would ask for about 64
    // GiB, so the read has to fail before it allocates.
    const int32_t huge = 0x7fffffff;
    hostile.Write(&huge, 4);
    FbxGeometryBase* victim = FbxGeometryBase::Create(manager, "victim");
    EXPECT_FALSE(victim->ContentReadFrom(hostile));
    EXPECT_EQ(victim->GetControlPointsCount(), 0);
    const FbxObject* plain = FbxObject::Create(manager, "plain");
    // The plain base object has no content of its own to write and answers false.
    EXPECT_FALSE(plain->ContentWriteTo(stream));
}
