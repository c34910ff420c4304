#pragma once
// The table of file formats the system can read and write. Each format is an
// entry with an extension, a description and callbacks: one creates a reader
// (writer), one adds the format's option group to a settings tree. A format
// registers through its information callback, which answers the queries
// below; one registration may add several entries, one per extension.
#include <cstdint>
#include <memory>
#include <vector>

namespace fbx {

class FbxIOBase;
class FbxIOSettings;
class FbxManager;
class FbxReader;
class FbxWriter;
struct FbxReaderEntry;
struct FbxWriterEntry;

// Queries of a format's information callback.
enum EFbxIOInfoQuery : int {
    eFbxInfoExtensions = 0,   // null-terminated array of extensions (const char* const*)
    eFbxInfoDescriptions = 1, // the descriptions, in the same order
    eFbxInfoVersions = 2,     // writers: null-terminated version names of extension `index`
    eFbxInfoIsFbx = 64507,    // pointer to the is-FBX byte of extension `index`
};

using FbxIOInfoProc = const void* (*)(int query, int index);
// A reader format's answer to `query` from its lists: the extensions and the
// descriptions (null-terminated, in the same order), and `isFbx`, the is-FBX
// byte of the extension asked about (null for none); null for other queries.
const void* FbxReaderInfoAnswer(int query, const char* const* extensions, const char* const* descriptions,
                                const uint8_t* isFbx);
using FbxReaderCreateProc = FbxReader* (*)(FbxManager& manager, FbxIOBase& importer, int subId, int id);
using FbxWriterCreateProc = FbxWriter* (*)(FbxManager& manager, FbxIOBase& exporter, int subId, int id);
using FbxReaderSettingsProc = void (*)(FbxIOSettings& settings, const FbxReaderEntry& entry);
using FbxWriterSettingsProc = void (*)(FbxIOSettings& settings, const FbxWriterEntry& entry);

struct FbxReaderEntry {
    const char* extension = nullptr; // without '.'
    const char* description = nullptr;
    FbxReaderCreateProc create = nullptr;
    FbxReaderSettingsProc settings = nullptr;
    int firstId = -1; // entries before the registration that added this one
    uint8_t isFbx = 0;
    uint8_t internal = 0;
};

struct FbxWriterEntry {
    const char* extension = nullptr;
    const char* description = nullptr;
    const char* const* versions = nullptr;
    FbxWriterCreateProc create = nullptr;
    FbxWriterSettingsProc settings = nullptr;
    int firstId = -1;
    uint8_t isFbx = 0;
    uint8_t internal = 0;
};

class FbxIOPluginRegistry {
public:
    // Registers the built-in formats.
    FbxIOPluginRegistry();
    virtual ~FbxIOPluginRegistry();
    FbxIOPluginRegistry(const FbxIOPluginRegistry&) = delete;
    FbxIOPluginRegistry& operator=(const FbxIOPluginRegistry&) = delete;

    void RegisterInternalIOPlugins();
    // `firstId` receives the id of the first entry added (-1 when none),
    // `count` how many. With `override`, an entry whose extension matches
    // an existing one without regard to case takes that one's id.
    void RegisterReader(FbxReaderCreateProc create, FbxIOInfoProc info, int& firstId, int& count,
                        FbxReaderSettingsProc settings = nullptr, bool override = false);
    void RegisterWriter(FbxWriterCreateProc create, FbxIOInfoProc info, int& firstId, int& count,
                        FbxWriterSettingsProc settings = nullptr, bool override = false);

    // The first reader whose extension equals the text without regard to case; -1 when none.
    int FindReaderByExtensionText(const char* extension) const;
    // The reader of the text after the last '.' of the name.
    bool FindReaderByExtension(const char* fileName, int& id) const;
    // Null for an id outside the table or a format without create callback.
    FbxReader* CreateReader(FbxManager& manager, FbxIOBase& importer, int id) const;
    bool ReaderIsFBX(int id) const;
    int GetNativeReaderFormat() const { return nativeReaderId_; }
    int GetNativeWriterFormat() const { return nativeWriterId_; }

    int GetReaderFormatCount() const { return static_cast<int>(readers_.size()); }
    const FbxReaderEntry* GetReaderEntry(int id) const;
    const char* GetReaderFormatExtension(int id) const;   // null outside the table
    const char* GetReaderFormatDescription(int id) const; // null outside the table
    int GetWriterFormatCount() const { return static_cast<int>(writers_.size()); }
    const FbxWriterEntry* GetWriterEntry(int id) const;
    const char* GetWriterFormatExtension(int id) const;
    const char* GetWriterFormatDescription(int id) const;
    const char* const* GetWritableVersions(int id) const;

    // Lets every reader (writer) format add its option group, in id order.
    void FillReaderIOSettings(FbxIOSettings& settings) const;
    void FillWriterIOSettings(FbxIOSettings& settings) const;

private:
    std::vector<std::unique_ptr<FbxReaderEntry>> readers_;
    std::vector<std::unique_ptr<FbxWriterEntry>> writers_;
    int nativeReaderId_ = -1;
    int nativeWriterId_ = -1;
    bool registeringInternal_ = false;
};

} // namespace fbx
