// The IO plug-in registry: the built-in formats in order, information
// queries, extension lookup, registration with and without override.
#include "fbx/import/io_plugin_registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fbx/core/manager.h"
#include "fbx/import/fbx_reader_choice.h"
#include "fbx/import/io_base.h"
#include "fbx/import/io_settings.h"
#include "fbx/import/reader.h"

using namespace fbx;

namespace {

// Checks the reader and writer tables that a new manager starts with, then adds readers and
// watches how ids, lookups and settings objects respond. SetUp makes a manager for each test, so
// every test starts from the 13 built-in readers, whatever another one registered. The information
// functions below answer queries with null-terminated arrays, and RegisterReader gives out one id
// for each extension in them. The recording callbacks get no pointer to the test, so they leave
// their findings in a global that the test resets first.
struct Registry : ::testing::Test {
    void SetUp() override {
        manager = FbxManager::Create();
        registry = manager->GetIOPluginRegistry();
        // A fatal failure in SetUp keeps the test body from running, so the tests use registry
        // without checking it again.
        ASSERT_NE(registry, nullptr);
    }
    void TearDown() override { manager->Destroy(); }
    FbxManager* manager = nullptr;
    FbxIOPluginRegistry* registry = nullptr;
};

// A format of two extensions whose reader creation is recorded.
struct Recorded {
    // -99 is neither an id nor the -1 of a failed lookup, so a callback that never ran cannot look
    // like one that did.
    int subId = -99;
    int id = -99;
    std::vector<std::string> settingsCalls;
};
Recorded sRecorded;

// Returns null after noting its arguments, so the test has no reader to release.
FbxReader* RecordingCreate(FbxManager&, FbxIOBase&, int subId, int id) {
    sRecorded.subId = subId;
    sRecorded.id = id;
    return nullptr;
}

// Called once for each entry, so a registration of two extensions leaves two names here, in call
// order.
void RecordingSettings(FbxIOSettings&, const FbxReaderEntry& entry) {
    sRecorded.settingsCalls.push_back(entry.extension);
}

// The two arrays pair up by index: "Xyz" belongs to "XYZ (*.xyz)". They are static because the
// caller reads them after the function has returned.
const void* TwoExtensionsInfo(int query, int) {
    static const char* const extensions[] = {"abc", "Xyz", nullptr};
    static const char* const descriptions[] = {"ABC (*.abc)", "XYZ (*.xyz)", nullptr};
    return query == eFbxInfoExtensions ? extensions : query == eFbxInfoDescriptions ? descriptions : nullptr;
}

// Spells the extension in capitals, so an override must match it to the built-in "fbx" without
// regard to case.
const void* UpperFbxInfo(int query, int) {
    static const char* const extensions[] = {"FBX", nullptr};
    static const char* const descriptions[] = {"Other FBX (*.fbx)", nullptr};
    return query == eFbxInfoExtensions ? extensions : query == eFbxInfoDescriptions ? descriptions : nullptr;
}

// The lists hold nothing but the terminator: a format without extensions, as distinct from a null
// information function.
const void* EmptyInfo(int query, int) {
    static const char* const none[] = {nullptr};
    return query == eFbxInfoExtensions || query == eFbxInfoDescriptions ? none : nullptr;
}

} // namespace

TEST_F(Registry, BuiltInReadersStandInOrder) {
    struct Case {
        const char* extension;
        const char* description;
    };
    const Case cases[] = {
        {"fbx", "FBX (*.fbx)"}, {"dxf", "DXF (*.dxf)"}, {"obj", "OBJ (*.obj)"}, {"3ds", "3DS (*.3ds)"},
        {"dae", "DAE (*.dae)"}, {"bvh", "BVH (*.bvh)"}, {"htr", "HTR (*.htr)"}, {"trc", "TRC (*.trc)"},
        {"asf", "ASF (*.asf)"}, {"amc", "AMC (*.amc)"}, {"c3d", "C3D (*.c3d)"}, {"aoa", "AOA (*.aoa)"},
        {"mcd", "MCD (*.mcd)"},
    };
    ASSERT_EQ(registry->GetReaderFormatCount(), 13);
    EXPECT_EQ(registry->GetNativeReaderFormat(), 0);
    for (int id = 0; id < 13; ++id) {
        const FbxReaderEntry* entry = registry->GetReaderEntry(id);
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(registry->GetReaderFormatExtension(id), cases[id].extension);
        EXPECT_STREQ(registry->GetReaderFormatDescription(id), cases[id].description);
        // Each built-in registration covers one extension, so the first id of the registration is
        // the entry's own id.
        EXPECT_EQ(entry->firstId, id);
        EXPECT_EQ(entry->internal, 1);
        // Here id == 0 is the expected value: only the fbx entry is flagged as FBX and has create
        // and settings callbacks. The other twelve are listed with null callbacks.
        EXPECT_EQ(registry->ReaderIsFBX(id), id == 0) << id;
        EXPECT_EQ(entry->create != nullptr, id == 0) << id;
        EXPECT_EQ(entry->settings != nullptr, id == 0) << id;
    }
    // Valid ids run from 0 to 12, so 13 and -1 are the nearest ones outside. They must give null
    // or false.
    EXPECT_EQ(registry->GetReaderEntry(13), nullptr);
    EXPECT_EQ(registry->GetReaderEntry(-1), nullptr);
    EXPECT_EQ(registry->GetReaderFormatExtension(13), nullptr);
    EXPECT_FALSE(registry->ReaderIsFBX(-1));
    EXPECT_FALSE(registry->ReaderIsFBX(13));
}

TEST_F(Registry, BuiltInWritersStandInOrder) {
    EXPECT_EQ(registry->GetNativeWriterFormat(), 0);
    // Six FBX writers and eleven others make 17. The six share one extension, so only the id and
    // the description tell them apart.
    ASSERT_EQ(registry->GetWriterFormatCount(), 17);
    const char* const descriptions[] = {"FBX binary (*.fbx)",    "FBX ascii (*.fbx)",
                                        "FBX encrypted (*.fbx)", "FBX 6.0 binary (*.fbx)",
                                        "FBX 6.0 ascii (*.fbx)", "FBX 6.0 encrypted (*.fbx)"};
    for (int id = 0; id < 6; ++id) {
        EXPECT_STREQ(registry->GetWriterFormatExtension(id), "fbx");
        EXPECT_STREQ(registry->GetWriterFormatDescription(id), descriptions[id]);
        EXPECT_EQ(registry->GetWriterEntry(id)->isFbx, 1);
    }
    // The version list ends with null: four names at 0 to 3 for writer 0, three at 0 to 2 for
    // writer 5.
    const char* const* current = registry->GetWritableVersions(0);
    ASSERT_NE(current, nullptr);
    EXPECT_STREQ(current[0], "FBX201400");
    EXPECT_STREQ(current[3], "FBX201100");
    EXPECT_EQ(current[4], nullptr);
    const char* const* older = registry->GetWritableVersions(5);
    ASSERT_NE(older, nullptr);
    EXPECT_STREQ(older[2], "FBX200611");
    EXPECT_EQ(older[3], nullptr);
    const char* const others[] = {"dxf", "obj", "dae", "bvh", "htr", "trc",
                                  "asf", "amc", "c3d", "aoa", "mcd"};
    // The other writers follow the six FBX ones: i = 0 is id 6, dxf, and i = 10 is id 16, mcd.
    for (int i = 0; i < 11; ++i) {
        EXPECT_STREQ(registry->GetWriterFormatExtension(6 + i), others[i]);
        EXPECT_EQ(registry->GetWriterEntry(6 + i)->isFbx, 0);
        // Null rather than an empty list, so a caller has to test the pointer before walking it.
        EXPECT_EQ(registry->GetWritableVersions(6 + i), nullptr);
    }
}

TEST_F(Registry, TheFbxFormatAnswersItsInformationQueries) {
    const auto* extensions = static_cast<const char* const*>(FbxReaderFbxInfo(eFbxInfoExtensions, 0));
    const auto* descriptions = static_cast<const char* const*>(FbxReaderFbxInfo(eFbxInfoDescriptions, 0));
    ASSERT_TRUE(extensions && descriptions);
    EXPECT_STREQ(extensions[0], "fbx");
    EXPECT_EQ(extensions[1], nullptr);
    EXPECT_STREQ(descriptions[0], "FBX (*.fbx)");
    // The answer is a pointer to a one-byte flag. The query returns const void*, so the cast must
    // fit the query asked.
    const auto* isFbx = static_cast<const uint8_t*>(FbxReaderFbxInfo(eFbxInfoIsFbx, 0));
    ASSERT_NE(isFbx, nullptr);
    EXPECT_EQ(*isFbx, 1);
    EXPECT_EQ(FbxReaderFbxInfo(eFbxInfoVersions, 0), nullptr);
    EXPECT_EQ(FbxReaderFbxInfo(3, 0), nullptr);
}

TEST_F(Registry, ReadersAreFoundByExtensionWithoutRegardToCase) {
    struct Case {
        const char* fileName;
        int id; // -1: no reader claims it
    };
    // Only the last path part counts, and in it the text after the last dot. "x.tar.3ds" gives
    // 3ds, while "dir.fbx/file" has no dot after the slash and finds nothing.
    const Case cases[] = {
        {"scene.fbx", 0},  {"SCENE.FBX", 0},     {"C:/dir/a.Fbx", 0},   {"model.OBJ", 2},
        {"take.bvh", 5},   {"x.tar.3ds", 3},     {"noextension", -1},   {"model.xyz", -1},
        {"trailing.", -1}, {"dir.fbx/file", -1}, {"dir.fbx\\file", -1}, {".fbx", 0},
    };
    for (const Case& c : cases) {
        // -7 is never a lookup result, so the second check shows that a failed lookup leaves id as
        // it was.
        int id = -7;
        EXPECT_EQ(registry->FindReaderByExtension(c.fileName, id), c.id >= 0) << c.fileName;
        EXPECT_EQ(id, c.id >= 0 ? c.id : -7) << c.fileName;
    }
    int id = -7;
    EXPECT_FALSE(registry->FindReaderByExtension(nullptr, id));
    EXPECT_EQ(registry->FindReaderByExtensionText("FbX"), 0);
    EXPECT_EQ(registry->FindReaderByExtensionText("mcd"), 12);
    EXPECT_EQ(registry->FindReaderByExtensionText(""), -1);
    EXPECT_EQ(registry->FindReaderByExtensionText(nullptr), -1);

    // Without a claimed extension the native FBX reader is used.
    FbxIOBase* io = FbxIOBase::Create(manager, "");
    ASSERT_NE(io, nullptr);
    // An answer of 0 therefore does not prove an fbx extension: "model.xyz" gives 0 just as
    // "scene.fbx" does.
    for (const Case& c : cases)
        EXPECT_EQ(io->DetectReaderFileFormat(c.fileName), c.id >= 0 ? c.id : 0) << c.fileName;
    EXPECT_EQ(io->DetectReaderFileFormat(nullptr), 0);
}

TEST_F(Registry, FormatsWithoutReadersCreateNone) {
    FbxIOBase* io = FbxIOBase::Create(manager, "");
    // -1, 13 and 1000 lie outside the table; 1, 2 and 12 are valid entries whose create callback
    // is null.
    for (int id : {-1, 1, 2, 12, 13, 1000})
        EXPECT_EQ(registry->CreateReader(*manager, *io, id), nullptr) << id;
}

TEST_F(Registry, RegistrationAppendsOrOverrides) {
    sRecorded = Recorded();
    // Neither value is a possible result, so the checks below prove that both outputs were
    // written.
    int firstId = -5, count = -5;
    registry->RegisterReader(&RecordingCreate, &TwoExtensionsInfo, firstId, count, &RecordingSettings);
    EXPECT_EQ(firstId, 13);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(registry->GetReaderFormatCount(), 15);
    EXPECT_STREQ(registry->GetReaderFormatExtension(14), "Xyz");
    // firstId leads back to the start of the registration: 14 - 13 = 1 is the subId that the
    // callback receives.
    EXPECT_EQ(registry->GetReaderEntry(14)->firstId, 13);
    EXPECT_EQ(registry->GetReaderEntry(14)->internal, 0);
    EXPECT_EQ(registry->FindReaderByExtensionText("xyz"), 14);

    // The create callback gets the index within its registration.
    FbxIOBase* io = FbxIOBase::Create(manager, "");
    registry->CreateReader(*manager, *io, 14);
    EXPECT_EQ(sRecorded.subId, 1);
    EXPECT_EQ(sRecorded.id, 14);

    // Without override a second FBX format is a new id; with it, it takes
    // the place of the first entry that has its extension.
    registry->RegisterReader(nullptr, &UpperFbxInfo, firstId, count);
    EXPECT_EQ(firstId, 15);
    EXPECT_EQ(count, 1);
    registry->RegisterReader(nullptr, &UpperFbxInfo, firstId, count, nullptr, true);
    EXPECT_EQ(firstId, 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(registry->GetReaderFormatCount(), 16);
    EXPECT_STREQ(registry->GetReaderFormatDescription(0), "Other FBX (*.fbx)");
    // The callbacks are replaced along with the description. ReaderIsFBX turns false although the
    // extension is still FBX, so the extension alone does not decide it.
    EXPECT_EQ(registry->GetReaderEntry(0)->create, nullptr);
    EXPECT_FALSE(registry->ReaderIsFBX(0));

    // Without an extension no id is given out: firstId is -1, count is 0 and the table stays at
    // 16. A null information function ends the same way.
    registry->RegisterReader(nullptr, &EmptyInfo, firstId, count);
    EXPECT_EQ(firstId, -1);
    EXPECT_EQ(count, 0);
    registry->RegisterReader(nullptr, nullptr, firstId, count);
    EXPECT_EQ(firstId, -1);
    EXPECT_EQ(registry->GetReaderFormatCount(), 16);

    // Settings objects made now get the new formats' groups, in id order.
    FbxIOSettings::Create(manager, "IOSRoot");
    // The UpperFbxInfo registrations passed no settings callback, so only the two entries of the
    // first registration appear.
    EXPECT_EQ(sRecorded.settingsCalls, (std::vector<std::string>{"abc", "Xyz"}));
}
