#include "tests/support/io_test_objects.h"

#include "fbx/import/io_settings.h"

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
    TestImporter::ClassId = FbxClassId();
}

TestImporter* IoTestModel::NewImporter(const std::string& fileName) {
    TestImporter* importer = TestImporter::Create(manager, "");
    importer->settings = settings;
    importer->Initialize(fileName.c_str());
    return importer;
}

} // namespace fbx::test
