/*
 * Builds and searches two tables of file formats, one for readers and one for writers, in which an
 * entry's position is its format id. The constructor fills both with the built-in formats: each
 * information callback goes through one shared template that asks for its lists and adds an entry
 * per extension. Lookups turn a file name into an id and an id into an entry, whose create
 * callback then makes the reader. Because ids are positions, entries are appended or replaced in
 * place and not removed, so an id keeps its extension, apart from case.
 */
#include "fbx/import/io_plugin_registry.h"

#include <array>
#include <string>
#include <type_traits>
#include <utility>

#include "fbx/core/ascii_case.h"
#include "fbx/import/fbx_reader_choice.h"

namespace fbx {

namespace {

// The other formats, in their fixed order. Their readers and writers are not
// part of this system: they are listed without create callbacks, so a file of
// such an extension has no reader. Their descriptions name the format only.
struct OtherFormat {
    const char* extension;
    const char* description;
};

const OtherFormat kOtherReaders[] = {
    {"dxf", "DXF (*.dxf)"}, {"obj", "OBJ (*.obj)"}, {"3ds", "3DS (*.3ds)"}, {"dae", "DAE (*.dae)"},
    {"bvh", "BVH (*.bvh)"}, {"htr", "HTR (*.htr)"}, {"trc", "TRC (*.trc)"}, {"asf", "ASF (*.asf)"},
    {"amc", "AMC (*.amc)"}, {"c3d", "C3D (*.c3d)"}, {"aoa", "AOA (*.aoa)"}, {"mcd", "MCD (*.mcd)"},
};

const OtherFormat kOtherWriters[] = {
    {"dxf", "DXF (*.dxf)"}, {"obj", "OBJ (*.obj)"}, {"dae", "DAE (*.dae)"}, {"bvh", "BVH (*.bvh)"},
    {"htr", "HTR (*.htr)"}, {"trc", "TRC (*.trc)"}, {"asf", "ASF (*.asf)"}, {"amc", "AMC (*.amc)"},
    {"c3d", "C3D (*.c3d)"}, {"aoa", "AOA (*.aoa)"}, {"mcd", "MCD (*.mcd)"},
};

// One information callback per table row: a single extension, not FBX.
template <const OtherFormat* Table, int N> const void* OtherFormatInfo(int query, int index) {
    // The callback type has no room for user data, so the row is a template argument and every
    // instantiation has static arrays of its own. The registry stores the strings as bare
    // pointers, which therefore have to outlive it.
    static const char* const extensions[] = {Table[N].extension, nullptr};
    static const char* const descriptions[] = {Table[N].description, nullptr};
    if (query == eFbxInfoExtensions)
        return extensions;
    if (query == eFbxInfoDescriptions)
        return descriptions;
    (void)index;
    // The is-FBX and versions queries end here too, which leaves isFbx at 0 and a writer entry's
    // versions null.
    return nullptr;
}

// Expands the indices into one callback per table row, in row order: the twelve reader rows give
// instantiations 0 to 11.
template <const OtherFormat* Table, size_t... I> constexpr auto MakeInfoTable(std::index_sequence<I...>) {
    return std::array<FbxIOInfoProc, sizeof...(I)>{&OtherFormatInfo<Table, static_cast<int>(I)>...};
}

// The row count is taken from the table itself, so a new row is registered without further edits.
// Registration follows row order, so a row inserted in the middle raises the ids of the built-in
// formats after it.
const auto kOtherReaderInfo = MakeInfoTable<kOtherReaders>(
    std::make_index_sequence<sizeof(kOtherReaders) / sizeof(kOtherReaders[0])>());
const auto kOtherWriterInfo = MakeInfoTable<kOtherWriters>(
    std::make_index_sequence<sizeof(kOtherWriters) / sizeof(kOtherWriters[0])>());

// The FBX writers: three encodings of the current format and of 6.0.
const uint8_t kIsFbx = 1;

// Describes three entries with the same extension, told apart by their descriptions. A search by
// extension text alone could not separate them, so the id has to carry the choice of encoding.
const void* FbxWriterInfo(int query, int index) {
    static const char* const extensions[] = {"fbx", "fbx", "fbx", nullptr};
    static const char* const descriptions[] = {"FBX binary (*.fbx)", "FBX ascii (*.fbx)",
                                               "FBX encrypted (*.fbx)", nullptr};
    static const char* const versions[] = {"FBX201400", "FBX201300", "FBX201200", "FBX201100", nullptr};
    switch (query) {
    case eFbxInfoExtensions:
        return extensions;
    case eFbxInfoDescriptions:
        return descriptions;
    case eFbxInfoVersions:
        // The index counts within this registration, 0 to 2, one for each encoding. All three
        // share one version list.
        return (index >= 0 && index < 3) ? versions : nullptr;
    case eFbxInfoIsFbx:
        // The query is answered with an address, so the byte must have static storage and not be a
        // local.
        return &kIsFbx;
    default:
        return nullptr;
    }
}

// Works like the callback above with older version names. Registered right after it by the
// constructor, its entries get writer ids 3 to 5.
const void* Fbx6WriterInfo(int query, int index) {
    static const char* const extensions[] = {"fbx", "fbx", "fbx", nullptr};
    static const char* const descriptions[] = {"FBX 6.0 binary (*.fbx)", "FBX 6.0 ascii (*.fbx)",
                                               "FBX 6.0 encrypted (*.fbx)", nullptr};
    static const char* const versions[] = {"FBX201000", "FBX200900", "FBX200611", nullptr};
    switch (query) {
    case eFbxInfoExtensions:
        return extensions;
    case eFbxInfoDescriptions:
        return descriptions;
    case eFbxInfoVersions:
        return (index >= 0 && index < 3) ? versions : nullptr;
    case eFbxInfoIsFbx:
        return &kIsFbx;
    default:
        return nullptr;
    }
}

// The common steps of both registrations. Entry is FbxReaderEntry or FbxWriterEntry.
template <typename Entry, typename Create, typename Settings>
void Register(std::vector<std::unique_ptr<Entry>>& table, bool internal, Create create, FbxIOInfoProc info,
              int& firstId, int& count, Settings settings, bool override, bool withVersions) {
    // Both outputs are set before the early returns, so a missing callback or extension list reads
    // as nothing added.
    firstId = -1;
    count = 0;
    if (!info)
        return;
    const auto* extensions = static_cast<const char* const*>(info(eFbxInfoExtensions, 0));
    const auto* descriptions = static_cast<const char* const*>(info(eFbxInfoDescriptions, 0));
    if (!extensions)
        return;
    // Taken once before the loop, so all entries of a registration share it and an appended
    // entry's id minus firstId is its position in the callback's lists. With 13 entries present,
    // the second new one gets id 14 and position 1.
    const int base = static_cast<int>(table.size());
    for (int i = 0; extensions[i]; ++i) {
        const auto* isFbx = static_cast<const uint8_t*>(info(eFbxInfoIsFbx, i));
        auto entry = std::make_unique<Entry>();
        entry->extension = extensions[i];
        // Read at the extension's index, so a callback that gives descriptions must give one for
        // each extension.
        entry->description = descriptions ? descriptions[i] : nullptr;
        entry->create = create;
        entry->settings = settings;
        entry->firstId = base;
        // Only writer entries have a versions member, so for readers this block must be discarded
        // at compile time.
        if constexpr (std::is_same_v<Entry, FbxWriterEntry>) {
            if (withVersions)
                entry->versions = static_cast<const char* const*>(info(eFbxInfoVersions, i));
        }
        if (isFbx)
            entry->isFbx = *isFbx;
        entry->internal = internal ? 1 : 0;
        int index = -1;
        // Without override an equal extension is appended as a further entry, which is how the
        // three fbx writers coexist. With it, the first match in id order gives up its place.
        if (override)
            for (size_t k = 0; k < table.size(); ++k)
                if (table[k] && table[k]->extension && FbxEqualsNoCase(table[k]->extension, extensions[i])) {
                    index = static_cast<int>(k);
                    break;
                }
        if (index >= 0) {
            // The move destroys the old entry, so a pointer from GetReaderEntry or GetWriterEntry
            // must not be kept across an overriding registration. Appending does no such harm,
            // since entries live on the heap and only their owners move when the vector grows.
            table[static_cast<size_t>(index)] = std::move(entry);
        } else {
            index = static_cast<int>(table.size());
            table.push_back(std::move(entry));
        }
        // Uses the index actually filled and not the old table size, because an override may land
        // on a lower id.
        if (firstId == -1)
            firstId = index;
        ++count;
    }
}

} // namespace

const void* FbxReaderInfoAnswer(int query, const char* const* extensions, const char* const* descriptions,
                                const uint8_t* isFbx) {
    switch (query) {
    case eFbxInfoExtensions:
        return extensions;
    case eFbxInfoDescriptions:
        return descriptions;
    case eFbxInfoIsFbx:
        return isFbx;
    default:
        return nullptr;
    }
}

FbxIOPluginRegistry::FbxIOPluginRegistry() { RegisterInternalIOPlugins(); }

FbxIOPluginRegistry::~FbxIOPluginRegistry() = default;

void FbxIOPluginRegistry::RegisterInternalIOPlugins() {
    nativeReaderId_ = -1;
    nativeWriterId_ = -1;
    // While this is set, Register marks entries as internal. It must be cleared at the end, or
    // formats added later would be marked as built-in too.
    registeringInternal_ = true;
    int firstId = -1, count = 0;

    RegisterReader(&FbxReaderFbxCreate, &FbxReaderFbxInfo, firstId, count, &FbxReaderFbxIOSettings);
    // If the callback yields no extension, firstId is -1 and the native id stays -1, which
    // DetectReaderFileFormat then passes on as its fallback.
    if (firstId >= 0 && count >= 0)
        nativeReaderId_ = firstId;
    for (FbxIOInfoProc info : kOtherReaderInfo)
        RegisterReader(nullptr, info, firstId, count);

    RegisterWriter(nullptr, &FbxWriterInfo, firstId, count);
    if (firstId >= 0 && count >= 0)
        nativeWriterId_ = firstId;
    RegisterWriter(nullptr, &Fbx6WriterInfo, firstId, count);
    for (FbxIOInfoProc info : kOtherWriterInfo)
        RegisterWriter(nullptr, info, firstId, count);
    registeringInternal_ = false;
}

void FbxIOPluginRegistry::RegisterReader(FbxReaderCreateProc create, FbxIOInfoProc info, int& firstId,
                                         int& count, FbxReaderSettingsProc settings, bool override) {
    Register(readers_, registeringInternal_, create, info, firstId, count, settings, override, false);
}

void FbxIOPluginRegistry::RegisterWriter(FbxWriterCreateProc create, FbxIOInfoProc info, int& firstId,
                                         int& count, FbxWriterSettingsProc settings, bool override) {
    Register(writers_, registeringInternal_, create, info, firstId, count, settings, override, true);
}

int FbxIOPluginRegistry::FindReaderByExtensionText(const char* extension) const {
    if (!extension)
        return -1;
    // The lowest id wins among equal extensions, so a later registration takes over a listed
    // extension only by overriding it.
    for (size_t i = 0; i < readers_.size(); ++i)
        if (readers_[i] && readers_[i]->extension && FbxEqualsNoCase(readers_[i]->extension, extension))
            return static_cast<int>(i);
    return -1;
}

bool FbxIOPluginRegistry::FindReaderByExtension(const char* fileName, int& id) const {
    if (!fileName)
        return false;
    const std::string name(fileName);
    // The last dot decides: "shot.v2.FBX" gives "FBX", lowered to "fbx" before the search.
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string extension = name.substr(dot + 1);
    for (char& c : extension)
        c = FbxAsciiToLower(c);
    const int found = FindReaderByExtensionText(extension.c_str());
    // The id is written only on success, so the caller's value survives a failed search.
    if (found < 0)
        return false;
    id = found;
    return true;
}

FbxReader* FbxIOPluginRegistry::CreateReader(FbxManager& manager, FbxIOBase& importer, int id) const {
    const FbxReaderEntry* entry = GetReaderEntry(id);
    if (!entry || !entry->create)
        return nullptr;
    // The third argument tells a create callback shared by several extensions which one is meant:
    // with firstId 5, id 7 passes 2.
    return entry->create(manager, importer, id - entry->firstId, id);
}

bool FbxIOPluginRegistry::ReaderIsFBX(int id) const {
    const FbxReaderEntry* entry = GetReaderEntry(id);
    return entry && entry->isFbx != 0;
}

const FbxReaderEntry* FbxIOPluginRegistry::GetReaderEntry(int id) const {
    // Any id may be passed, including the -1 of a failed lookup. The accessors built on this rely
    // on the null it gives and do no range check themselves.
    return (id >= 0 && static_cast<size_t>(id) < readers_.size()) ? readers_[static_cast<size_t>(id)].get()
                                                                  : nullptr;
}

const char* FbxIOPluginRegistry::GetReaderFormatExtension(int id) const {
    const FbxReaderEntry* entry = GetReaderEntry(id);
    return entry ? entry->extension : nullptr;
}

const char* FbxIOPluginRegistry::GetReaderFormatDescription(int id) const {
    const FbxReaderEntry* entry = GetReaderEntry(id);
    return entry ? entry->description : nullptr;
}

const FbxWriterEntry* FbxIOPluginRegistry::GetWriterEntry(int id) const {
    return (id >= 0 && static_cast<size_t>(id) < writers_.size()) ? writers_[static_cast<size_t>(id)].get()
                                                                  : nullptr;
}

const char* FbxIOPluginRegistry::GetWriterFormatExtension(int id) const {
    const FbxWriterEntry* entry = GetWriterEntry(id);
    return entry ? entry->extension : nullptr;
}

const char* FbxIOPluginRegistry::GetWriterFormatDescription(int id) const {
    const FbxWriterEntry* entry = GetWriterEntry(id);
    return entry ? entry->description : nullptr;
}

const char* const* FbxIOPluginRegistry::GetWritableVersions(int id) const {
    const FbxWriterEntry* entry = GetWriterEntry(id);
    // Null means either an id outside the table or a format that lists no versions, so callers
    // must test before walking the array.
    return entry ? entry->versions : nullptr;
}

void FbxIOPluginRegistry::FillReaderIOSettings(FbxIOSettings& settings) const {
    // The callback runs per entry, not per registration: one registered with three extensions is
    // called three times on the same tree, with a different entry each time.
    for (const auto& entry : readers_)
        if (entry && entry->settings)
            entry->settings(settings, *entry);
}

void FbxIOPluginRegistry::FillWriterIOSettings(FbxIOSettings& settings) const {
    for (const auto& entry : writers_)
        if (entry && entry->settings)
            entry->settings(settings, *entry);
}

} // namespace fbx
