// Files of many objects that each take a few bytes: every object a read
// makes counts against the file's decode allowance, so a file whose objects
// would cost far more memory than its size allows fails with a status that
// says so, in every format, while a file of the same objects within the
// allowance imports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/core/manager.h"
#include "fbx/core/status.h"
#include "fbx/import/importer.h"
#include "fbx/import/io_settings.h"
#include "fbx/scene/scene.h"
#include "tests/support/fbx_fixture.h"

using namespace fbx;
using fbxtest::Record;
using fbxtest::Value;

namespace {

Record Block(const std::string& name, std::vector<Value> values, std::vector<Record> children = {}) {
    Record record{name, std::move(values), std::move(children)};
    record.childBlock = true;
    return record;
}

// `count` materials "m0", "m1", ... in the records of the version's objects section.
std::string MaterialsFile(uint32_t version, int count) {
    std::vector<Record> top = {fbxtest::HeaderExtension(version)};
    if (version < 6000)
        for (Record& r : fbxtest::IdentityRecords())
            top.push_back(r);
    Record objects{"Objects"};
    for (int i = 0; i < count; ++i)
        objects.children.push_back(
            version >= 7000
                ? Block("Material",
                        {Value::I64(1000 + i), Value::NameClass("m" + std::to_string(i), "Material"),
                         Value::String("")})
                : Block("Material", {Value::String("Material::m" + std::to_string(i)), Value::String("")}));
    if (version < 7000)
        top.push_back({"Definitions",
                       {},
                       {{"Version", {Value::I32(100)}},
                        {"ObjectType", {Value::String("Material")}, {{"Count", {Value::I32(count)}}}}}});
    top.push_back(std::move(objects));
    fbxtest::BinaryOptions options;
    options.version = version;
    const std::string path =
        fbxtest::TempDir() + "objects_" + std::to_string(version) + "_" + std::to_string(count) + ".fbx";
    EXPECT_TRUE(fbxtest::WriteBinaryFbxFile(path, top, options));
    return path;
}

struct Outcome {
    bool imported = false;
    std::string error;
};

Outcome Import(const std::string& path) {
    FbxManager* manager = FbxManager::Create();
    manager->SetIOSettings(FbxIOSettings::Create(manager, "io"));
    FbxScene* scene = FbxScene::Create(manager, "scene");
    FbxImporter* importer = FbxImporter::Create(manager, "");
    Outcome o;
    o.imported = importer->Initialize(path.c_str(), -1, manager->GetIOSettings()) && importer->Import(scene);
    o.error = importer->GetStatus().GetErrorString();
    importer->Destroy();
    manager->Destroy();
    return o;
}

} // namespace

TEST(ObjectAllowance, FilesOfTooManyObjectsFailSayingSo) {
    // A bare material record takes 50 to 70 bytes: 2,000 of them fit in the
    // allowance of a file of their size, 40,000 do not.
    struct Case {
        uint32_t version;
        int count;
        bool imports;
    };
    const Case cases[] = {{7400, 2000, true},   {7400, 40000, false}, {6100, 2000, true},
                          {6100, 40000, false}, {5800, 2000, true},   {5800, 40000, false}};
    for (const Case& c : cases) {
        const Outcome o = Import(MaterialsFile(c.version, c.count));
        EXPECT_EQ(o.imported, c.imports) << c.version << " " << c.count << ": " << o.error;
        if (!c.imports) {
            EXPECT_NE(o.error.find("holds more objects than its size allows"), std::string::npos)
                << c.version << ": " << o.error;
        }
    }
}
