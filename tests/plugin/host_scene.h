/*
 * Builds an FBX scene in memory, runs the plug-in's node conversion over it and wraps the
 * resulting host objects for checking, so a test needs no file. A test on the fixture adds nodes,
 * meshes and layers below the root, calls Convert() once the scene is complete, and then picks
 * objects and materials by their index in the document. The host functions are bound before each
 * test, since the readers go through them. Conversion calls ConvertNode directly, without the
 * loading step of RunImport. The scene belongs to the manager and the results to the document, so
 * results are read from the document alone.
 */
#pragma once
// Scenes built in code and converted into a document of the stand-in host,
// whose content the tests then read back through the host's own functions.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cvapi/cv_api.h"
#include "fbx/core/manager.h"
#include "fbx/geometry/layer.h"
#include "fbx/geometry/layer_element.h"
#include "fbx/geometry/mesh.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"
#include "host/module/cvhost_document_api.h"
#include "plugin/host_binding.h"
#include "plugin/ondrel_plugin.h"
#include "tests/support/host_document.h"

namespace plugintest {

using Point = std::array<float, 3>;
using UV = std::array<float, 2>;

// What the host holds for one object.
struct HostObject {
    // Borrowed from the document: nothing here releases it, so it is of use only while the
    // document lives.
    CVObjHandle handle = nullptr;

    std::string Name() const { return CVObj_GetName(handle); }
    int Depth() const { return CVObj_GetIntValue(handle, CV_OBJ_DEPTH); }
    int VertexCount() const { return CVObj_GetVertexCount(handle); }
    Point Vertex(int v) const {
        Point p{};
        CVObj_GetVertex(handle, v, p.data());
        return p;
    }
    std::vector<Point> Vertices() const {
        std::vector<Point> points;
        for (int v = 0; v < VertexCount(); ++v)
            points.push_back(Vertex(v));
        return points;
    }
    int FaceCount() const { return CVObj_GetFaceCount(handle); }
    std::vector<int> FacePoints(int face) const {
        // A null array gives an empty list; otherwise the n indices are copied in the host's
        // order.
        const int* points = CVObj_GetFacePointArray(handle, face);
        const int n = CVObj_GetFacePointCount(handle, face);
        return points ? std::vector<int>(points, points + n) : std::vector<int>();
    }
    std::vector<std::vector<int>> Faces() const {
        std::vector<std::vector<int>> faces;
        for (int f = 0; f < FaceCount(); ++f)
            faces.push_back(FacePoints(f));
        return faces;
    }
    std::vector<UV> FaceCoords(int face) const {
        // The host writes two floats per corner into this buffer, so it is sized beforehand: a
        // triangle needs six.
        std::vector<float> flat(2 * static_cast<size_t>(CVObj_GetFacePointCount(handle, face)));
        CVObj_GetFaceCoordinateArray(handle, face, flat.data());
        std::vector<UV> coords;
        // Pairs up the flat values: 0 and 1 make the first corner, 2 and 3 the second.
        for (size_t i = 0; i + 1 < flat.size(); i += 2)
            coords.push_back({flat[i], flat[i + 1]});
        return coords;
    }
    std::vector<std::uint32_t> FaceColors(int face) const {
        std::vector<std::uint32_t> colors;
        // k is the corner's place within the face, not a vertex index, so a vertex shared by two
        // faces can show a different colour in each.
        for (int k = 0; k < CVObj_GetFacePointCount(handle, face); ++k)
            colors.push_back(CVObj_GetFaceVertexColor(handle, face, k));
        return colors;
    }
    std::vector<int> FaceMaterials() const {
        // One material index per face, in face order; the indices are those Material() takes.
        std::vector<int> materials;
        for (int f = 0; f < FaceCount(); ++f)
            materials.push_back(CVObj_GetFaceMaterial(handle, f));
        return materials;
    }
    Point Values(int id) const {
        // Room for three floats, so id must name a value that has no more than that.
        Point p{};
        CVObj_GetFloatArray(handle, id, p.data());
        return p;
    }
};

// A manager with a scene "My Scene" and a fresh host document.
class HostScene : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ondrel::BindHostFunctions(CVHOST_MODULE_PATH));
        manager = fbx::FbxManager::Create();
        scene = fbx::FbxScene::Create(manager, "My Scene");
    }
    void TearDown() override {
        // Takes the scene, nodes and meshes made through the manager with it; none of them is
        // destroyed singly.
        manager->Destroy();
    }

    fbx::FbxNode* Root() const { return scene->GetRootNode(); }
    fbx::FbxNode* AddNode(fbx::FbxNode* parent, const char* name) {
        fbx::FbxNode* node = fbx::FbxNode::Create(manager, name);
        // Convert() starts at the root, so a node has to hang below it to be reached.
        parent->AddChild(node);
        return node;
    }
    // A mesh node below `parent`: the control points (w = 1) and the
    // polygons, each a list of control-point indices.
    fbx::FbxMesh* AddMesh(fbx::FbxNode* parent, const char* name, const std::vector<Point>& points,
                          const std::vector<std::vector<int>>& polygons, fbx::FbxNode** nodeOut = nullptr) {
        fbx::FbxNode* node = AddNode(parent, name);
        fbx::FbxMesh* mesh = fbx::FbxMesh::Create(manager, name);
        std::vector<fbx::FbxVector4> controlPoints;
        for (const Point& p : points)
            controlPoints.emplace_back(p[0], p[1], p[2], 1.0);
        mesh->SetControlPoints(std::move(controlPoints));
        // Each index list is enclosed by its own begin and end: {{0, 1, 2}, {2, 1, 3}} makes two
        // triangles.
        for (const std::vector<int>& polygon : polygons) {
            mesh->BeginPolygon();
            for (int index : polygon)
                mesh->AddPolygon(index);
            mesh->EndPolygon();
        }
        node->SetNodeAttribute(mesh);
        // For tests that also need the node, for instance to set its transform or materials.
        if (nodeOut)
            *nodeOut = node;
        return mesh;
    }
    // Layer `index` of the mesh, made with the layers before it when missing.
    static fbx::FbxLayer* Layer(fbx::FbxMesh* mesh, int index) {
        // Asking for layer 2 of a mesh without layers creates 0, 1 and 2; asking again creates
        // nothing.
        while (mesh->GetLayerCount() <= index)
            mesh->CreateLayer();
        return mesh->GetLayer(index);
    }

    void Convert() { ondrel::OndrelPlugin::ConvertNode(doc, nullptr, *scene, Root()); }

    int ObjectCount() const { return CVDoc_GetObjectCount(doc); }
    HostObject Object(int index) const { return {CVDoc_GetObject(doc, index)}; }
    int MaterialCount() const { return CVDoc_GetMaterialCount(doc); }
    CVMatHandle Material(int index) const { return CVDoc_GetMaterial(doc, index); }

    fbx::FbxManager* manager = nullptr;
    fbx::FbxScene* scene = nullptr;
    testsupport::HostDocument doc;
};

inline void SetVector(fbx::FbxProperty& property, double x, double y, double z) {
    property.Set(fbx::FbxDouble3(x, y, z));
}

} // namespace plugintest
