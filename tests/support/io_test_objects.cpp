/*
 * Sets up a manager whose importer class is registered at run time, then hands out importers that
 * share one settings object. The class has to be registered before NewImporter creates an object
 * of it, which the constructor sees to.
 */
#include "tests/support/io_test_objects.h"

#include "fbx/import/io_settings.h"
#include "fbx/import/progress.h"

namespace fbx::test {

FBX_OBJECT_IMPLEMENT(TestImporter)

IoTestModel::IoTestModel() : manager(FbxManager::Create()) {
    TestImporter::ClassId = manager->RegisterRuntimeFbxClass("TestImporter", FbxIOBase::ClassId,
                                                             &TestImporter::Allocate, nullptr, nullptr);
    settings = FbxIOSettings::Create(manager, "IOSRoot");
    manager->SetIOSettings(settings);
}

IoTestModel::~IoTestModel() {
    manager->Destroy();
    // The id came from the manager just destroyed, so it must not outlive it.
    TestImporter::ClassId = FbxClassId();
}

TestImporter* IoTestModel::NewImporter(const std::string& fileName) {
    TestImporter* importer = TestImporter::Create(manager, "");
    importer->settings = settings;
    importer->Initialize(fileName.c_str());
    return importer;
}

std::vector<std::pair<std::string, int>> Counts(FbxReader& reader) {
    FbxIOReaderObjectTypeCounts counts;
    std::vector<std::pair<std::string, int>> pairs;
    if (!reader.GetStatistics(&counts))
        return pairs;
    std::string name;
    int count = 0;
    // GetAt ends the loop by answering false for the first index past the last type.
    for (int i = 0; counts.GetAt(i, name, count); ++i)
        pairs.emplace_back(name, count);
    return pairs;
}

} // namespace fbx::test
