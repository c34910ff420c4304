#pragma once
// A 7.x reader over a new manager and importer stand-in, and a scene to read
// into: made and destroyed around a read that a benchmark times alone.
#include <memory>

#include "fbx/readers/fbx7/fbx7_reader.h"
#include "fbx/scene/scene.h"
#include "tests/support/io_test_objects.h"

namespace benchsupport {

struct Fbx7Read {
    Fbx7Read()
        : model(std::make_unique<fbx::test::IoTestModel>()), importer(model->NewImporter()),
          scene(fbx::FbxScene::Create(model->manager, "My Scene")),
          reader(
              std::make_unique<fbx::FbxFormat7Reader>(*model->manager, importer, 0, importer->GetStatus())) {}

    std::unique_ptr<fbx::test::IoTestModel> model;
    fbx::test::TestImporter* importer;
    fbx::FbxScene* scene;
    // Goes before the model.
    std::unique_ptr<fbx::FbxFormat7Reader> reader;
};

} // namespace benchsupport
