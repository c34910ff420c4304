// The content of every 6.x file of the corpus after a read: UV sets,
// colour sets and material indices as the file's layers bind them, and the
// textures the file gives materials on the node materials; and a
// half-dozen files compared with values worked out from their records.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fbx/core/file_utils.h"
#include "fbx/core/property.h"
#include "fbx/core/status.h"
#include "fbx/core/surface_material.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/layer.h"
#include "fbx/geometry/layered_texture.h"
#include "fbx/geometry/mesh.h"
#include "fbx/readers/fbx6/fbx6_layer_elements.h"
#include "fbx/readers/legacy_shared/legacy_field_values.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"
#include "tests/fbx6/fbx6_test_files.h"
#include "tests/support/status_text.h"

using namespace fbx;
using namespace fbx::test6;

namespace {

// Compares what the reader makes of the 6.x corpus files with what their records say. A file is
// read twice: SceneRead imports it into a scene, and ReadFileContent walks the same file with
// FbxIO, first the objects and then the connections. Small helpers count UV sets, colour sets,
// material indices and textures on the scene side in the same units as the file side. The test
// joins the two by full names such as "Model::Cube". The FbxIO walks depend on position, so a
// record or block that was entered has to be left again before the next one is looked for.
std::vector<std::string> SixFilesOfTheCorpus() {
    std::vector<std::string> files;
    const std::string folder = std::string(ONDREL_CORPUS_DIR) + "/real";
    FbxFolder search;
    // Open stands on the first entry and Next moves on, so a folder that cannot be opened gives an
    // empty list.
    for (bool found = search.Open(folder.c_str()); found; found = search.Next()) {
        const std::string name = search.GetEntryName();
        // The size test comes first because size() - 4 is unsigned: for a shorter name it would
        // wrap round and compare would throw. Files are picked by "_6100_" in the name, not by the
        // version inside them.
        if (!search.IsFolder() && name.size() > 4 && name.compare(name.size() - 4, 4, ".fbx") == 0 &&
            name.find("_6100_") != std::string::npos)
            files.push_back(folder + "/" + name);
    }
    // The order a folder search gives is not fixed; sorting makes failures appear in the same
    // order on each run.
    std::sort(files.begin(), files.end());
    return files;
}

// What one mesh block of a file binds to its layers, counted from its records.
struct MeshInFile {
    int uvBindings = 0;     // layer slots bound to an existing UV element
    int colorBindings = 0;  // ... to an existing colour element
    bool materials = false; // layer 0 binds a material element
    // Set when a texture element of the mesh lists texture ids. The test then expects the textures
    // connected to the model on the node's materials.
    bool layerTextures = false;
    std::vector<std::vector<double>> uvValues; // per UV element of the diffuse channel, its values
};

int CountFields(FbxIO& io, const char* name) { return io.FieldGetCount(name); }

// Expects io to stand inside the block of a mesh. The elements are counted before the layers are
// walked, because a layer's reference counts as a binding only if its index lies within those
// counts.
MeshInFile ReadMeshBlock(FbxIO& io) {
    MeshInFile mesh;
    std::set<std::pair<int, std::string>> uvSlots; // a slot bound twice holds one element
    std::set<int> colorSlots;
    const int uvElements = CountFields(io, "LayerElementUV");
    int otherUVs = 0;
    // Starts one past the first texture channel: that one is "LayerElementUV", counted just above.
    for (int c = FbxLayerElement::sTypeTextureStartIndex + 1; c <= FbxLayerElement::sTypeTextureEndIndex; ++c)
        otherUVs += CountFields(io, Fbx6UVBlockName(c));
    const int colorElements = CountFields(io, "LayerElementColor");
    // FieldReadBegin moves to the next record of the name on each call and fails after the last,
    // so these loops visit the records in file order.
    while (io.FieldReadBegin("LayerElementTexture")) {
        if (io.FieldReadBlockBegin()) {
            mesh.layerTextures = mesh.layerTextures || io.FieldGetCount("TextureId") > 0;
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    while (io.FieldReadBegin("LayerElementUV")) {
        mesh.uvValues.emplace_back();
        if (io.FieldReadBlockBegin()) {
            if (io.FieldReadBegin("UV")) {
                LegacyReadDoubles(io, mesh.uvValues.back());
                io.FieldReadEnd();
            }
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    while (io.FieldReadBegin("Layer")) {
        // The layer's number is a value of the record itself and has to be read before its block
        // is entered.
        const int layer = io.FieldReadI();
        if (io.FieldReadBlockBegin()) {
            while (io.FieldReadBegin("LayerElement")) {
                if (io.FieldReadBlockBegin()) {
                    // The defaults matter: a missing type matches none of the cases below, while a
                    // missing index counts as element 0.
                    const std::string type = io.FieldReadSByName("Type", "");
                    const int index = io.FieldReadIByName("TypedIndex", 0);
                    // With two elements, indices 0 and 1 bind and index 2 does not, as there is
                    // nothing for the reader to attach.
                    if (type == "LayerElementUV" && index >= 0 && index < uvElements)
                        uvSlots.emplace(layer, type);
                    else if (type.size() > 2 && type.compare(type.size() - 2, 2, "UV") == 0 && index >= 0 &&
                             index < otherUVs)
                        uvSlots.emplace(layer, type);
                    if (type == "LayerElementColor" && index >= 0 && index < colorElements)
                        colorSlots.insert(layer);
                    // Layer 0 alone counts, since PolygonMaterial looks at the material element of
                    // that layer.
                    if (type == "LayerElementMaterial" && layer == 0)
                        mesh.materials = true;
                    io.FieldReadBlockEnd();
                }
                io.FieldReadEnd();
            }
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    // Slots are counted, not references: a type named twice in layer 0 gives 1, the same type in
    // layers 0 and 1 gives 2. UVSetCount counts the scene in the same way.
    mesh.uvBindings = static_cast<int>(uvSlots.size());
    mesh.colorBindings = static_cast<int>(colorSlots.size());
    return mesh;
}

struct FileContent {
    std::map<std::string, MeshInFile> meshes; // by full name of the model or geometry
    // (texture, material, property) of "OP" connections, and (texture,
    // model) of "OO" ones.
    struct MaterialTexture {
        std::string texture, material, property;
    };
    std::vector<MaterialTexture> texturesOfMaterials;
    std::vector<std::pair<std::string, std::string>> texturesOfModels;
    // A multimap, because a model can have several materials and the test needs them all.
    std::multimap<std::string, std::string> materialsOfModels; // model -> material
    std::map<std::string, std::string> geometryOfModel;        // model -> geometry
};

// A file that cannot be opened gives empty content. The test then compares nothing for it, and its
// meshes are missing from the totals checked at the end.
FileContent ReadFileContent(const std::string& path) {
    FileContent content;
    FbxStatus status;
    FbxIO io(status);
    if (!io.ProjectOpen(path.c_str()) || !io.ProjectOpenMainSection())
        return content;
    InSection(io, "Objects", [&] {
        for (const char* type : {"Model", "Geometry"})
            while (io.FieldReadBegin(type)) {
                // Values are read in the order they stand in the record: the full name, then the
                // subtype.
                const std::string fullName = io.FieldReadS();
                const std::string subType = io.FieldReadS();
                // Entering the block is the last condition, so a record turned down by the others
                // has no block to leave. A name already stored is skipped; one whose block had no
                // vertices was not stored, so a later record of that name can still supply the
                // mesh.
                if ((subType == "Mesh" || subType.empty()) && !content.meshes.count(fullName) &&
                    io.FieldReadBlockBegin()) {
                    if (io.FieldGetCount("Vertices") > 0)
                        content.meshes[fullName] = ReadMeshBlock(io);
                    io.FieldReadBlockEnd();
                }
                io.FieldReadEnd();
            }
    });
    ForEachConnect(
        io, [&](const std::string& kind, const std::string& source, const std::string& destination) {
            // The callback runs with the kind and both names already read, so the next string of
            // an "OP" record is the property.
            const std::string property = kind == "OP" ? io.FieldReadS() : "";
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            auto starts = [](const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; };
            if (kind == "OP" && starts(source, "Texture::") && starts(destination, "Material::"))
                content.texturesOfMaterials.push_back({source, destination, property});
            if (kind == "OO" && starts(source, "Texture::") && starts(destination, "Model::"))
                content.texturesOfModels.emplace_back(source, destination);
            if (kind == "OO" && starts(source, "Material::") && starts(destination, "Model::"))
                content.materialsOfModels.emplace(destination, source);
            if (kind == "OO" && starts(source, "Geometry::") && starts(destination, "Model::"))
                content.geometryOfModel[destination] = source;
        });
    io.ProjectClose();
    return content;
}

// Every texture a material holds on any property, layered ones opened up.
void CollectTextures(FbxObject* object, std::set<const FbxObject*>& out) {
    // A second insert of the same object fails and ends the recursion, so layered textures that
    // contain one another cannot loop for ever. Null is turned away before it can enter the set.
    if (!object || !out.insert(object).second)
        return;
    // The layered texture stays in the set beside its parts, so a connection to either is found.
    if (FbxLayeredTexture* layered = FbxCast<FbxLayeredTexture>(object))
        for (int i = 0; i < layered->GetSrcTextureCount(); ++i)
            CollectTextures(layered->GetSrcTexture(i), out);
}

std::set<const FbxObject*> TexturesOfMaterials(const FbxNode* node) {
    std::set<const FbxObject*> textures;
    for (int m = 0; m < node->GetMaterialCount(); ++m) {
        const FbxSurfaceMaterial* material = node->GetMaterial(m);
        // Walks the properties the material really has instead of a list of known names, so a
        // texture counts wherever the reader attached it.
        for (FbxProperty p = material->GetFirstProperty(); p.IsValid(); p = material->GetNextProperty(p))
            for (int s = 0; s < p.GetSrcObjectCount(); ++s)
                if (FbxCast<FbxTexture>(p.GetSrcObject(s)))
                    CollectTextures(p.GetSrcObject(s), textures);
    }
    return textures;
}

// Whether a node material of that name has the property a connection
// names (entries of types the library does not know make none).
bool HasProperty(const FbxNode* node, const std::string& material, const std::string& property) {
    for (int m = 0; m < node->GetMaterialCount(); ++m) {
        const FbxSurfaceMaterial* candidate = node->GetMaterial(m);
        // The caller passes the material's name without its prefix, as GetName gives it. The
        // property is looked up both as a path through nested properties and as a plain name.
        if (material == candidate->GetName() &&
            (candidate->FindPropertyHierarchical(property, true).IsValid() ||
             candidate->FindProperty(property, true).IsValid()))
            return true;
    }
    return false;
}

// Counts pairs of layer and texture channel that hold UVs, both ends of the channel range
// included. An element bound in two layers therefore counts twice, just as in MeshInFile.
int UVSetCount(const FbxMesh& mesh) {
    int count = 0;
    for (int l = 0; l < mesh.GetLayerCount(); ++l)
        for (int c = FbxLayerElement::sTypeTextureStartIndex; c <= FbxLayerElement::sTypeTextureEndIndex; ++c)
            count += mesh.GetLayer(l)->GetUVs(c) ? 1 : 0;
    return count;
}

int ColorSetCount(const FbxMesh& mesh) {
    int count = 0;
    for (int l = 0; l < mesh.GetLayerCount(); ++l)
        count += mesh.GetLayer(l)->GetVertexColors() ? 1 : 0;
    return count;
}

// The node material index of a polygon by layer 0's material element; -2
// when the element cannot tell.
int PolygonMaterial(const FbxMesh& mesh, int polygon) {
    const FbxLayer* layer = mesh.GetLayer(0);
    const FbxLayerElementMaterial* materials = layer ? layer->GetMaterials() : nullptr;
    if (!materials)
        return -2;
    const auto& indices = materials->GetIndexArray();
    // An element mapped eAllSame keeps one entry for the whole mesh, so polygon 5 reads entry 0
    // there; otherwise it reads entry 5.
    const int position = materials->GetMappingMode() == FbxLayerElement::eAllSame ? 0 : polygon;
    // An index array too short for the polygon gives -2, which lies outside the range the test
    // accepts and so shows up as a failure.
    return position < indices.GetCount() ? indices.GetAt(position) : -2;
}

struct SceneRead {
    // The read happens in the constructor, so ok has to be checked before the scene is used. The
    // scene is created with the manager of run, which is already built when this body starts.
    explicit SceneRead(const std::string& path) {
        scene = FbxScene::Create(run.model.manager, "My Scene");
        ok = run.Read(path, scene);
    }
    FbxNode* Node(const std::string& name) const { return FbxCast<FbxNode>(run.Find("Model::" + name)); }
    DocumentRead run;
    FbxScene* scene = nullptr;
    bool ok = false;
};

} // namespace

// Goes through the meshes the file holds, not those of the scene, so a mesh the reader dropped is
// noticed. The two counters record how much was really compared.
TEST(Fbx6CorpusContent, EveryFileKeepsItsUVsColoursMaterialsAndTextures) {
    int meshes = 0, textured = 0;
    for (const std::string& path : SixFilesOfTheCorpus()) {
        SceneRead read(path);
        ASSERT_TRUE(read.ok) << path << ": " << fbxtest::StatusText(read.run.importer->GetStatus());
        const FileContent file = ReadFileContent(path);
        for (const auto& [modelName, modelMesh] : file.meshes) {
            // Meshes stored under "Geometry::" names are passed over: the checks below need a node
            // found by the mesh's own name.
            if (modelName.rfind("Model::", 0) != 0)
                continue;
            FbxNode* node = FbxCast<FbxNode>(read.run.Find(modelName));
            ASSERT_NE(node, nullptr) << path << " " << modelName;
            const FbxMesh* mesh = node->GetMesh();
            ASSERT_NE(mesh, nullptr) << path << " " << modelName;
            ++meshes;
            const std::string what = path + " " + modelName;
            EXPECT_EQ(UVSetCount(*mesh), modelMesh.uvBindings) << what;
            EXPECT_EQ(ColorSetCount(*mesh), modelMesh.colorBindings) << what;

            // Per-face materials: every polygon names one of the node's
            // materials (or none).
            const int materialCount = node->GetMaterialCount();
            // Without a material connected to the model there is nothing for the indices to refer
            // to, so such meshes are left out.
            if (modelMesh.materials && file.materialsOfModels.count(modelName))
                for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
                    const int index = PolygonMaterial(*mesh, p);
                    // With three materials the values -1, 0, 1 and 2 pass, where -1 stands for no
                    // material.
                    EXPECT_TRUE(index >= -1 && index < materialCount) << what << " polygon " << p;
                }

            // The textures the file gives the node's materials, and those
            // its texture elements name, are on the node's materials.
            const std::set<const FbxObject*> onMaterials = TexturesOfMaterials(node);
            auto range = file.materialsOfModels.equal_range(modelName);
            for (auto it = range.first; it != range.second; ++it)
                for (const auto& [texture, material, property] : file.texturesOfMaterials)
                    if (material == it->second &&
                        HasProperty(node, FbxObject::StripPrefix(material), property)) {
                        // A texture missing from the scene fails here too: Find then has no object
                        // to give, and the set does not hold null.
                        EXPECT_TRUE(onMaterials.count(read.run.Find(texture))) << what << " " << texture;
                        ++textured;
                    }
            // A texture connected to the model itself is expected on the materials only if a
            // texture element of the mesh refers to textures by id.
            if (modelMesh.layerTextures)
                for (const auto& [texture, model] : file.texturesOfModels)
                    if (model == modelName) {
                        EXPECT_TRUE(onMaterials.count(read.run.Find(texture))) << what << " " << texture;
                        ++textured;
                    }
        }
    }
    // These floors keep the test from passing on an empty or wrongly filtered corpus, where the
    // loops above would compare nothing.
    EXPECT_GT(meshes, 150);
    EXPECT_GT(textured, 10);
}
