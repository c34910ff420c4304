#pragma once
// An object that drives readers the way the importer does, for the tests of
// the reader choice and the readers: it holds the status record and the file
// name (its base) and answers the settings, header record, file object and
// stream a reader asks for. IoTestModel registers its class with a manager
// and nulls the handle again when the manager goes.
#include <string>
#include <utility>
#include <vector>

#include "fbx/core/manager.h"
#include "fbx/fileio/file_header_info.h"
#include "fbx/import/io_base.h"
#include "fbx/import/reader.h"

namespace fbx::test {

class TestImporter : public FbxIOBase {
    FBX_OBJECT_DECLARE(TestImporter, FbxIOBase)

public:
    FbxIOSettings* GetIOSettings() const override { return settings; }
    FbxIOFileHeaderInfo* GetFileHeaderInfo() const override { return useHeader ? &header : nullptr; }
    FbxFileBase* GetFile() const override { return file; }
    FbxStream* GetStream() const override { return stream; }
    void* GetStreamData() const override { return streamData; }

    FbxIOSettings* settings = nullptr;
    mutable FbxIOFileHeaderInfo header;
    bool useHeader = true;
    FbxFileBase* file = nullptr;
    FbxStream* stream = nullptr;
    void* streamData = nullptr;
};

// A manager with the importer stand-in's class and an "IOSRoot" settings
// object, which the importer is given.
class IoTestModel {
public:
    IoTestModel();
    ~IoTestModel();
    IoTestModel(const IoTestModel&) = delete;
    IoTestModel& operator=(const IoTestModel&) = delete;

    // A new importer stand-in on the file, with the settings.
    TestImporter* NewImporter(const std::string& fileName = std::string());

    FbxManager* manager;
    FbxIOSettings* settings;
};

// The object types and counts a reader's statistics give, in their order;
// none when it has none.
std::vector<std::pair<std::string, int>> Counts(FbxReader& reader);

} // namespace fbx::test
