// Every 7.x file of the corpus keeps, through the read, what its records
// hold: each mesh its control points, polygons, UV, colour and material
// elements with their values, and each material and texture its object.
// The records are counted straight from the file's fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "fbx/core/file_utils.h"
#include "fbx/core/status.h"
#include "fbx/core/surface_material.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/layer_element.h"
#include "fbx/geometry/mesh.h"
#include "tests/fbx7/fbx7_helpers.h"
#include "tests/support/corpus_files.h"
#include "tests/support/status_text.h"

using namespace fbx;

namespace {

// Reads each chosen corpus file twice, once field by field through FbxIO to count what its records
// hold and once through the import harness, and compares the two. ReadRecords gathers ids and
// counts, and the test uses those ids to find the imported objects. UV and colour elements are
// matched by position, so both sides must keep file order. Totals over the whole corpus are
// checked last, so that a run which compared next to nothing cannot pass.
std::vector<std::string> SevenFilesIn(const std::string& folder) {
    std::vector<std::string> files;
    for (const std::string& name : fbxtest::FbxFilesIn(folder)) {
        // A name such as "cube_7400_binary.fbx" passes, having both "_7" and "00_binary.fbx" in
        // it. One with "_fail" anywhere, such as "synthetic_node_cycle_fail_7700_ascii.fbx", is
        // dropped just below, since the test expects each import to succeed.
        const bool seven =
            name.find("_7") != std::string::npos && (name.find("00_binary.fbx") != std::string::npos ||
                                                     name.find("00_ascii.fbx") != std::string::npos);
        if (seven && name.find("_fail") == std::string::npos)
            files.push_back(name);
    }
    return files;
}

// The number of values of the current record's array, whatever its number type.
int ArrayCount(FbxIO& io) {
    // Tries doubles, then floats, then integers, going on only while the count is still 0. An
    // empty array therefore passes through all three and gives 0.
    int count = 0;
    io.FieldReadArrayD(count);
    if (count == 0)
        io.FieldReadArrayF(count);
    if (count == 0)
        io.FieldReadArrayI(count);
    return count;
}

// A missing field counts as 0, the same as an empty one. The field is closed only if it was
// opened.
int CountOf(FbxIO& io, const char* field) {
    if (!io.FieldReadBegin(field))
        return 0;
    const int count = ArrayCount(io);
    io.FieldReadEnd();
    return count;
}

struct ElementRecord {
    int values = 0; // of its values field
};

// Points and polygons are stored as the mesh counts them, while the UV and colour entries keep raw
// value counts, which the test divides by 2 and 4.
struct MeshRecord {
    int64_t id = 0;
    int points = 0;
    int polygons = 0;
    std::vector<ElementRecord> uvs, colors;
    int materialElements = 0;
};

struct FileRecords {
    std::vector<MeshRecord> meshes;
    std::vector<int64_t> materials, textures;
};

// Gives one entry for each record it opens, in file order. A record without a block still adds an
// entry with 0 values, so later entries keep their positions.
std::vector<ElementRecord> Elements(FbxIO& io, const char* kind, const char* values) {
    std::vector<ElementRecord> elements;
    for (int i = 0; i < io.FieldGetCount(kind); ++i) {
        if (!io.FieldReadBeginIndex(kind, i))
            break;
        ElementRecord element;
        if (io.FieldReadBlockBegin()) {
            element.values = CountOf(io, values);
            io.FieldReadBlockEnd();
        }
        elements.push_back(element);
        io.FieldReadEnd();
    }
    return elements;
}

// Returns empty records if the file does not open or has no "Objects" block; the test's loops then
// have nothing to compare for that file.
FileRecords ReadRecords(const std::string& path) {
    FileRecords records;
    FbxStatus status;
    FbxIO io(status);
    io.SetFbx7Support(true);
    if (!io.ProjectOpen(path.c_str(), nullptr, false, true) || !io.FieldReadBegin("Objects") ||
        !io.FieldReadBlockBegin())
        return records;
    for (int i = 0; i < io.FieldGetCount("Geometry"); ++i) {
        if (!io.FieldReadBeginIndex("Geometry", i))
            break;
        MeshRecord mesh;
        // The values are read in order: id, name, type. The name is read and dropped only to reach
        // the type.
        mesh.id = io.FieldReadLL();
        io.FieldReadS();
        const bool isMesh = std::string(io.FieldReadS()) == "Mesh";
        if (isMesh && io.FieldReadBlockBegin()) {
            // Three coordinates make a point, so 24 values give 8 points.
            mesh.points = CountOf(io, "Vertices") / 3;
            // For 0, 1, 2, -4, 4, 5, 6 the loop counts one closed polygon and the open run at the
            // end adds another, giving 2.
            if (io.FieldReadBegin("PolygonVertexIndex")) {
                int count = 0;
                const int* indices = io.FieldReadArrayI(count);
                // Each negative value closes a polygon; a last run without one forms one more.
                for (int k = 0; k < count; ++k)
                    mesh.polygons += indices[k] < 0 ? 1 : 0;
                // The count is tested first because an empty array has no last value to look at.
                if (count > 0 && indices[count - 1] >= 0)
                    ++mesh.polygons;
                io.FieldReadEnd();
            }
            mesh.uvs = Elements(io, "LayerElementUV", "UV");
            mesh.colors = Elements(io, "LayerElementColor", "Colors");
            mesh.materialElements = io.FieldGetCount("LayerElementMaterial");
            io.FieldReadBlockEnd();
            // Only geometry of type "Mesh" whose block was entered gets here; other geometry is
            // closed below without being recorded.
            records.meshes.push_back(mesh);
        }
        io.FieldReadEnd();
    }
    for (const char* type : {"Material", "Texture"})
        for (int i = 0; i < io.FieldGetCount(type); ++i) {
            if (!io.FieldReadBeginIndex(type, i))
                break;
            (std::string(type) == "Material" ? records.materials : records.textures)
                .push_back(io.FieldReadLL());
            io.FieldReadEnd();
        }
    io.FieldReadBlockEnd();
    io.FieldReadEnd();
    return records;
}

// The mesh's own elements of one kind, in creation (file) order.
template <class Element> std::vector<const Element*> ElementsOf(const FbxMesh& mesh) {
    // The cast gives null for elements of another kind, which are passed over. The order is kept,
    // so index i here matches index i from Elements.
    std::vector<const Element*> elements;
    for (int i = 0; i < mesh.GetElementCount(); ++i)
        if (const Element* e = dynamic_cast<const Element*>(mesh.GetElementFromList(i)))
            elements.push_back(e);
    return elements;
}

} // namespace

TEST(Fbx7CorpusContent, EveryMeshMaterialAndTextureOfTheRecordsIsRead) {
    const std::string folder = std::string(ONDREL_CORPUS_DIR) + "/real";
    const std::vector<std::string> files = SevenFilesIn(folder);
    if (files.empty())
        GTEST_SKIP() << "no corpus at " << folder;
    // One model serves all the files, while each file gets a harness of its own.
    fbx::test::IoTestModel model;
    // Embedded media go to the temporary folder, so the import does not write them beside the
    // corpus files.
    model.settings->SetStringProp("Import|IncludeGrp|EmbedTexture|EmbededMediaFolder", fbxtest::TempDir());
    int meshes = 0, uvSets = 0, colorSets = 0, materials = 0;
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        const std::string path = folder + "/" + name;
        const FileRecords records = ReadRecords(path);
        fbx7test::Harness h(&model);
        ASSERT_TRUE(h.Import(path)) << fbxtest::StatusText(h.Status());
        for (const MeshRecord& record : records.meshes) {
            // The result is null both when no object has the id and when the object is not a mesh.
            const FbxMesh* mesh = FbxCast<FbxMesh>(h.Object(record.id));
            ASSERT_NE(mesh, nullptr) << record.id;
            ++meshes;
            EXPECT_EQ(mesh->GetControlPointsCount(), record.points) << record.id;
            EXPECT_EQ(mesh->GetPolygonCount(), record.polygons) << record.id;
            const auto uvs = ElementsOf<FbxLayerElementUV>(*mesh);
            ASSERT_EQ(uvs.size(), record.uvs.size()) << record.id;
            // Two values make one UV, so 8 values in the record mean 4 entries in the direct
            // array. The sizes were asserted equal above, which keeps the index valid on both
            // sides.
            for (size_t i = 0; i < uvs.size(); ++i)
                EXPECT_EQ(uvs[i]->GetDirectArray().GetCount(), record.uvs[i].values / 2)
                    << record.id << " UV " << i;
            const auto colors = ElementsOf<FbxLayerElementVertexColor>(*mesh);
            ASSERT_EQ(colors.size(), record.colors.size()) << record.id;
            // A colour takes four values, so 12 values mean 3 entries.
            for (size_t i = 0; i < colors.size(); ++i)
                EXPECT_EQ(colors[i]->GetDirectArray().GetCount(), record.colors[i].values / 4) << record.id;
            // A layer naming a material element that is not there gets one of its own.
            EXPECT_GE(ElementsOf<FbxLayerElementMaterial>(*mesh).size(),
                      static_cast<size_t>(record.materialElements));
            uvSets += static_cast<int>(uvs.size());
            colorSets += static_cast<int>(colors.size());
        }
        for (int64_t id : records.materials) {
            EXPECT_NE(FbxCast<FbxSurfaceMaterial>(h.Object(id)), nullptr) << id;
            ++materials;
        }
        for (int64_t id : records.textures)
            EXPECT_NE(FbxCast<FbxFileTexture>(h.Object(id)), nullptr) << id;
    }
    // These minimums fail the test if the name filter or ReadRecords starts to come back nearly
    // empty, when the loops above would pass without checking much.
    EXPECT_GT(meshes, 300);
    EXPECT_GT(uvSets, 250);
    EXPECT_GT(colorSets, 10);
    EXPECT_GT(materials, 200);
}
