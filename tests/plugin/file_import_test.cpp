// Small 7.x files along the whole import road into the stand-in host:
// points and line segments as faces, face materials of elements without a
// mapping name and of the element a layer names but the mesh lacks, the
// conversions to millimetres and to Y up moving every world position by
// their change alone, and a texture whose clip's file an "Embedding"
// section extracts, and a file named in the system's code page.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "cvapi/cv_api.h"
#include "fbx/core/manager.h"
#include "fbx/import/io_settings.h"
#include "host/module/cvhost_document_api.h"
#include "platform/file_system.h"
#include "plugin/host_binding.h"
#include "plugin/ondrel_plugin.h"
#include "tests/fbx7/fbx7_helpers.h"
#include "tests/support/host_document.h"

using namespace fbx7test;
using ondrel::OndrelPlugin;

namespace {

using Point = std::array<double, 3>;

// A file imported into a new host document of the stand-in host.
class Imported {
public:
    explicit Imported(const std::string& path) {
        EXPECT_TRUE(ondrel::BindHostFunctions(CVHOST_MODULE_PATH));
        result_ = OndrelPlugin::RunImport(path.c_str(), doc_, &OndrelPlugin::LoadFbxFile);
    }
    Imported(const Imported&) = delete;
    Imported& operator=(const Imported&) = delete;

    bool Ok() const { return result_ == CV_TRUE; }
    CVObjHandle Object(const std::string& name) const { return testsupport::ObjectNamed(doc_, name); }
    std::vector<std::vector<int>> Faces(const std::string& name) const {
        std::vector<std::vector<int>> faces;
        CVObjHandle object = Object(name);
        for (int f = 0; object && f < CVObj_GetFaceCount(object); ++f) {
            const int* points = CVObj_GetFacePointArray(object, f);
            faces.emplace_back(points, points + CVObj_GetFacePointCount(object, f));
        }
        return faces;
    }
    std::vector<std::string> FaceMaterials(const std::string& name) const {
        std::vector<std::string> materials;
        CVObjHandle object = Object(name);
        for (int f = 0; object && f < CVObj_GetFaceCount(object); ++f) {
            CVMatHandle material = CVDoc_GetMaterial(doc_, CVObj_GetFaceMaterial(object, f));
            materials.push_back(material ? CVMat_GetName(material) : "-");
        }
        return materials;
    }
    std::vector<Point> Vertices(const std::string& name) const {
        std::vector<Point> points;
        CVObjHandle object = Object(name);
        for (int v = 0; object && v < CVObj_GetVertexCount(object); ++v) {
            float p[3] = {};
            CVObj_GetVertex(object, v, p);
            points.push_back({p[0], p[1], p[2]});
        }
        return points;
    }
    std::string TextureName(int material) const {
        const char* name = CVMat_GetTextureName(CVDoc_GetMaterial(doc_, material));
        return name ? name : "";
    }

private:
    testsupport::HostDocument doc_;
    CVBOOL result_ = CV_FALSE;
};

Record Vector3(const char* name, const char* type, Point v) {
    return P(name, type, "", "A", {Value::F64(v[0]), Value::F64(v[1]), Value::F64(v[2])});
}

Record Translation(Point v) { return Vector3("Lcl Translation", "Lcl Translation", v); }
Record Rotation(Point v) { return Vector3("Lcl Rotation", "Lcl Rotation", v); }
Record Scaling(Point v) { return Vector3("Lcl Scaling", "Lcl Scaling", v); }

Record Model(int64_t id, const char* name, std::vector<Record> properties) {
    return Object("Model", id, name, "Mesh",
                  {R("Version", {Value::I32(232)}), Properties70(std::move(properties))});
}

// A mesh over the points with the polygons' vertex indices as the file has
// them (the last of each complemented), and more records of its block.
Record Mesh(int64_t id, std::vector<double> points, std::vector<int32_t> polygons,
            std::vector<Record> more = {}) {
    std::vector<Record> children = {R("Vertices", {Doubles(std::move(points))}),
                                    R("PolygonVertexIndex", {Ints(std::move(polygons))})};
    for (Record& r : more)
        children.push_back(std::move(r));
    return Object("Geometry", id, "mesh", "Mesh", std::move(children));
}

Record Layer0(std::vector<const char*> types) {
    std::vector<Record> children = {R("Version", {Value::I32(100)})};
    for (const char* type : types)
        children.push_back(
            R("LayerElement", {}, {R("Type", {Value::String(type)}), R("TypedIndex", {Value::I32(0)})}));
    return R("Layer", {Value::I32(0)}, std::move(children));
}

Record Material(int64_t id, const char* name) {
    return Object("Material", id, name, "", {R("ShadingModel", {Value::String("lambert")})});
}

// The axis system (as up, front and coordinate axis with their signs) and
// the unit of a scene.
constexpr std::array<int, 6> kYUp = {1, 1, 2, 1, 0, 1};

Record GlobalSettings(double unit, std::array<int, 6> axes = kYUp) {
    const char* names[] = {"UpAxis", "UpAxisSign", "FrontAxis", "FrontAxisSign", "CoordAxis", "CoordAxisSign"};
    std::vector<Record> properties;
    for (int i = 0; i < 6; ++i)
        properties.push_back(P(names[i], "int", "Integer", "", {Value::I32(axes[static_cast<size_t>(i)])}));
    properties.push_back(P("UnitScaleFactor", "double", "Number", "", {Value::F64(unit)}));
    return R("GlobalSettings", {}, {R("Version", {Value::I32(1000)}), Properties70(std::move(properties))});
}

const std::vector<double> kCorners = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};

TEST(FileImport, PointsAndLineSegmentsReachTheHostAsFaces) {
    for (Encoding encoding : kEncodings) {
        SCOPED_TRACE(Name(encoding));
        // A segment 0-1, a point 2, a triangle 0 1 3, a segment naming a
        // point the mesh lacks.
        const std::string path = WriteFile(
            {Objects({Model(1, "wire", {}), Mesh(10, kCorners, {0, -2, -3, 0, 1, -4, 2, -10})}),
             Connections({OO(1, 0), OO(10, 1)})},
            encoding);
        const Imported host(path);
        ASSERT_TRUE(host.Ok());
        EXPECT_EQ(host.Faces("wire"), (std::vector<std::vector<int>>{{1, 0}, {2}, {3, 1, 0}}));
    }
}

TEST(FileImport, FaceMaterialsOfAnElementWithoutMappingAndOfOneTheMeshLacks) {
    for (Encoding encoding : kEncodings) {
        SCOPED_TRACE(Name(encoding));
        const Record unmapped = R("LayerElementMaterial", {Value::I32(0)},
                                  {R("Version", {Value::I32(101)}), R("Name", {Value::String("")}),
                                   R("ReferenceInformationType", {Value::String("IndexToDirect")}),
                                   R("Materials", {Ints({1, 0})})});
        const std::vector<int32_t> triangles = {0, 1, -3, 1, 3, -3, 0, 1, -4};
        const std::string path = WriteFile(
            {Objects({Model(1, "unmapped", {}), Mesh(10, kCorners, triangles, {unmapped, Layer0({"LayerElementMaterial"})}),
                      Model(2, "lacking", {}), Mesh(20, kCorners, triangles, {Layer0({"LayerElementMaterial"})}),
                      Material(100, "a"), Material(101, "b")}),
             Connections({OO(1, 0), OO(10, 1), OO(100, 1), OO(101, 1), OO(2, 0), OO(20, 2), OO(100, 2),
                          OO(101, 2)})},
            encoding);
        const Imported host(path);
        ASSERT_TRUE(host.Ok());
        // By polygon, the place past the array reading 0.
        EXPECT_EQ(host.FaceMaterials("unmapped"), (std::vector<std::string>{"b", "a", "a"}));
        // The element made for the layer's reference maps all alike and has
        // no index: every face takes the node's first material.
        EXPECT_EQ(host.FaceMaterials("lacking"), (std::vector<std::string>{"a", "a", "a"}));
    }
}

// The same scene imported in centimetres (where nothing is converted) and
// in another unit or axis system: every host vertex of the second is the
// change applied to the first.
struct ConversionCase {
    const char* what;
    double unit;
    std::array<int, 6> axes;
    std::vector<Record> objects;
    std::vector<Record> connections;
    // A host vertex of the converted scene from one of the reference.
    Point (*change)(const Point&);
};

void ExpectConvertedByTheChangeAlone(const ConversionCase& c) {
    for (Encoding encoding : kEncodings) {
        SCOPED_TRACE(std::string(c.what) + ", " + Name(encoding));
        const Imported reference(
            WriteFile({GlobalSettings(1.0), Objects(c.objects), Connections(c.connections)}, encoding));
        const Imported converted(
            WriteFile({GlobalSettings(c.unit, c.axes), Objects(c.objects), Connections(c.connections)}, encoding));
        ASSERT_TRUE(reference.Ok());
        ASSERT_TRUE(converted.Ok());
        const std::vector<Point> before = reference.Vertices("tip");
        const std::vector<Point> after = converted.Vertices("tip");
        ASSERT_EQ(after.size(), before.size());
        ASSERT_FALSE(before.empty());
        for (size_t v = 0; v < before.size(); ++v) {
            const Point expected = c.change(before[v]);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(after[v][static_cast<size_t>(i)], expected[static_cast<size_t>(i)],
                            1e-5 * (1.0 + std::fabs(expected[static_cast<size_t>(i)])))
                    << "vertex " << v << " component " << i;
        }
    }
}

const std::vector<double> kTipPoints = {1, 2, 3, -2, 0.5, 1, 0, -1, 4};

TEST(FileImport, TheUnitConversionScalesEveryWorldPosition) {
    const Record mesh = Mesh(10, kTipPoints, {0, 1, -3});
    // A node that does not take its parent's scaling.
    const Record tip = Model(3, "tip",
                             {P("InheritType", "enum", "", "", {Value::I32(2)}), Translation({5, 0, 0}),
                              Rotation({0, 0, 30}), Scaling({1.5, 1, 2}),
                              Vector3("ScalingPivot", "Vector3D", {1, 1, 0})});
    const ConversionCase cases[] = {
        // Below a scaled node below a top-level node.
        {"inches, no parent scaling below a scaled parent",
         2.54,
         kYUp,
         {Model(1, "top", {Translation({1, 2, 3})}),
          Model(2, "scaled", {Translation({0, 4, 0}), Scaling({2, 3, 1})}), tip, mesh},
         {OO(1, 0), OO(2, 1), OO(3, 2), OO(10, 3)},
         [](const Point& p) { return Point{25.4 * p[0], 25.4 * p[1], 25.4 * p[2]}; }},
        // Right below the top-level node, whose scaling it drops.
        {"inches, no parent scaling right below the top",
         2.54,
         kYUp,
         {Model(1, "top", {Translation({1, 2, 3}), Scaling({2, 3, 1})}), tip, mesh},
         {OO(1, 0), OO(3, 1), OO(10, 3)},
         [](const Point& p) { return Point{25.4 * p[0], 25.4 * p[1], 25.4 * p[2]}; }},
        // A top-level node whose rotation turns about a pivot with a
        // post-rotation, in the order ZYX.
        {"metres, pivot, post-rotation and order ZYX at the top",
         100.0,
         kYUp,
         {Model(3, "tip",
                {Translation({4, 5, 6}), Rotation({10, 20, 30}), Vector3("RotationPivot", "Vector3D", {1, 2, 3}),
                 Vector3("PostRotation", "Vector3D", {15, 0, 45}),
                 P("RotationOrder", "enum", "", "", {Value::I32(5)}),
                 P("RotationActive", "bool", "", "", {Value::I32(1)})}),
          mesh},
         {OO(3, 0), OO(10, 3)},
         [](const Point& p) { return Point{1000 * p[0], 1000 * p[1], 1000 * p[2]}; }},
    };
    for (const ConversionCase& c : cases)
        ExpectConvertedByTheChangeAlone(c);
}

TEST(FileImport, TheAxisConversionTurnsEveryWorldPosition) {
    const Record mesh = Mesh(10, kTipPoints, {0, 1, -3});
    // A top-level node turned about a pivot after a pre-rotation, its
    // rotation active or not, with more properties.
    const auto tip = [](bool active, std::vector<Record> more) {
        std::vector<Record> properties = {Translation({4, 5, 6}),
                                          Rotation({10, 20, 30}),
                                          Vector3("PreRotation", "Vector3D", {-90, 0, 0}),
                                          Vector3("RotationPivot", "Vector3D", {1, 0, 2}),
                                          P("RotationOrder", "enum", "", "", {Value::I32(4)}),
                                          P("RotationActive", "bool", "", "", {Value::I32(active ? 1 : 0)})};
        properties.insert(properties.end(), more.begin(), more.end());
        return Model(3, "tip", properties);
    };
    // Z up, front -Y: (x, y, z) becomes (x, z, -y).
    const std::array<int, 6> zUpAxes = {2, 1, 1, -1, 0, 1};
    const auto zUp = [](const Point& p) { return Point{p[0], p[2], -p[1]}; };
    const ConversionCase cases[] = {
        // The rotation order and the pre- and post-rotation act only once
        // the conversion makes the rotation active.
        {"Z up, a top-level node whose rotation is inactive",
         1.0,
         zUpAxes,
         {tip(false, {Vector3("PostRotation", "Vector3D", {0, 25, 0})}), mesh},
         {OO(3, 0), OO(10, 3)},
         zUp},
        {"Z up, a top-level node whose rotation is active",
         1.0,
         zUpAxes,
         {tip(true, {}), mesh},
         {OO(3, 0), OO(10, 3)},
         zUp},
    };
    for (const ConversionCase& c : cases)
        ExpectConvertedByTheChangeAlone(c);
}

// An "Embedding" section writes the clip's file into the media folder and
// points the clip's "Path" at it; the texture of the clip follows.
TEST(FileImport, ATextureFollowsItsClipToTheFileAnEmbeddingSectionExtracts) {
    for (Encoding encoding : kEncodings) {
        SCOPED_TRACE(Name(encoding));
        const char* gone = "/nowhere/on/this/machine/picture.png";
        const Record clip = Object("Video", 30, "clip", "Clip",
                                   {R("Type", {Value::String("Clip")}),
                                    Properties70({P("Path", "KString", "XRefUrl", "", {Value::String(gone)})}),
                                    R("Filename", {Value::String(gone)}),
                                    R("RelativeFilename", {Value::String("picture.png")})});
        const Record texture = Object("Texture", 20, "texture", "",
                                      {R("Type", {Value::String("TextureVideoClip")}),
                                       R("FileName", {Value::String(gone)}),
                                       R("RelativeFilename", {Value::String("picture.png")})});
        Record content = R("Content", {Value::I32(5)}, {R("BinaryData", {Value::Raw({'b', 'y', 't', 'e', 's'})})});
        const Record embedding =
            R("Embedding", {},
              {R("File", {},
                 {R("Filename", {Value::String("picture.png")}), content,
                  R("Consumers", {}, {R("Consumer", {Value::I64(30), Value::String("Path"), Value::I32(0)})})})});
        const std::string path = WriteFile(
            {Objects({Model(1, "textured", {}), Mesh(10, kCorners, {0, 1, -3}), Material(100, "m"), texture, clip}),
             Connections({OO(1, 0), OO(10, 1), OO(100, 1), OP(20, 100, "DiffuseColor"), OO(30, 20)}), embedding},
            encoding);
        const Imported host(path);
        ASSERT_TRUE(host.Ok());
        const std::string name = host.TextureName(0);
        EXPECT_NE(name, gone);
        EXPECT_NE(name.find("picture.png"), std::string::npos) << name;
        EXPECT_TRUE(platform::PathExists(name)) << name;
        EXPECT_EQ(Contents(name), "bytes") << name;
    }
}

// A host may name the file in the system's 8-bit code page: "Café" as the
// single byte 0xE9 of code page 1252 (Wine's). UTF-8 comes first; a name
// that is not UTF-8 opens as the system reads it.
TEST(FileImport, AFileNamedInTheSystemCodePageStillOpens) {
    ASSERT_TRUE(ondrel::BindHostFunctions(CVHOST_MODULE_PATH));
    const std::string given = fbxtest::TempDir() + "Caf\xE9/cube.fbx";
    const std::vector<Record> records = {
        Objects({Model(1, "cube", {}), Mesh(10, kCorners, {0, 1, -3})}), Connections({OO(1, 0), OO(10, 1)})};
    std::vector<Record> top = {fbxtest::HeaderExtension(7400)};
    top.insert(top.end(), records.begin(), records.end());
    // Written where the system finds the name.
    const std::string written = platform::FileNameToUtf8(given);
    fbxtest::WriteTempFile(written.substr(fbxtest::TempDir().size()), fbxtest::WriteBinaryFbx(top));
    testsupport::HostDocument doc;
    EXPECT_EQ(ondrel::ThePlugin().ImportFile(0, given.c_str(), doc), CV_TRUE);
    EXPECT_EQ(CVDoc_GetObjectCount(doc), 2);
}

} // namespace
