/*
 * Picks the reader for an FBX file by trying it: each reader generation opens the file as a probe,
 * reports the version it read and is closed again, and the generation whose range holds the major
 * version supplies a fresh reader. FbxReaderFbxCreate decides whether to probe by name, file
 * object or stream and hands over to Choose. Probes and importer share one status object, so
 * Choose clears or restores it before it returns, depending on the outcome. The remaining
 * functions answer format queries and add the import options of this format to the settings.
 */
#include "fbx/import/fbx_reader_choice.h"

#include <memory>
#include <new>
#include <string>

#include "fbx/core/data_type.h"
#include "fbx/core/file_utils.h"
#include "fbx/core/status.h"
#include "fbx/fileio/file_base.h"
#include "fbx/import/io_base.h"
#include "fbx/import/io_settings.h"
#include "fbx/readers/fbx5/fbx5_reader.h"
#include "fbx/readers/fbx6/fbx6_reader.h"
#include "fbx/readers/fbx7/fbx7_reader.h"

namespace fbx {

namespace {

const uint8_t kIsFbx = 1;

// ---------------------------------------------------------------------------
// The generations

using ReaderFactory = FbxReader* (*)(FbxManager& manager, FbxIOBase& importer, int id, FbxStatus& status);

// These factories give the readers one signature, so that the table below can hold them. When
// memory runs out they return null instead of throwing, and Choose checks for that.
FbxReader* NewFormat5Reader(FbxManager& manager, FbxIOBase& importer, int id, FbxStatus& status) {
    return new (std::nothrow) FbxFormat5Reader(manager, &importer, id, status);
}

FbxReader* NewFormat6Reader(FbxManager& manager, FbxIOBase& importer, int id, FbxStatus& status) {
    return new (std::nothrow) FbxFormat6Reader(manager, &importer, id, status);
}

// The 7.x reader enables 7.x files in its field parser at every open.
FbxReader* NewFormat7Reader(FbxManager& manager, FbxIOBase& importer, int id, FbxStatus& status) {
    return new (std::nothrow) FbxFormat7Reader(manager, &importer, id, status);
}

// Both bounds are inclusive.
struct Generation {
    ReaderFactory make;
    int minMajor; // the major versions the generation reads
    int maxMajor;
};

// The ranges do not overlap, so at most one generation accepts a version: major 7 fits only the
// last row, and major 8 fits none.
const Generation kGenerations[] = {
    {&NewFormat5Reader, INT32_MIN, 5},
    {&NewFormat6Reader, 6, 6},
    {&NewFormat7Reader, 7, 7},
};

enum class Source { Name, File, Stream };

// The name is used only for Source::Name; the other two sources are taken from the importer.
bool OpenProbe(FbxReader& probe, Source source, const FbxString& name, FbxIOBase& importer) {
    switch (source) {
    case Source::Name:
        // A probe only reads the version: no prescans, which the chosen
        // reader runs at its own open.
        return probe.FileOpenWithFlags(name.c_str(), 0);
    case Source::File:
        return probe.FileOpenStream(importer.GetFile());
    case Source::Stream:
        return probe.FileOpenStreamData(importer.GetStream(), importer.GetStreamData());
    }
    return false;
}

// The flag tells a version that was never read from one whose numbers are really 0.
struct Version {
    bool known = false;
    int major = 0, minor = 0, revision = 0;
};

// Returns a new, unopened reader, or null with the reason in the importer's status.
FbxReader* Choose(FbxManager& manager, FbxIOBase& importer, int id, Source source, const FbxString& name) {
    FbxStatus& status = importer.GetStatus();
    Version read;      // the version a probe read, from an open or from a refusal
    FbxStatus refusal; // the first refusal of the file's version
    for (const Generation& generation : kGenerations) {
        // The probe lives for one pass of the loop. The reader returned is a second object, so no
        // state of the trial open carries over.
        std::unique_ptr<FbxReader> probe(generation.make(manager, importer, id, status));
        if (!probe)
            continue;
        Version v;
        if (OpenProbe(*probe, source, name, importer)) {
            v.known = probe->GetVersion(v.major, v.minor, v.revision);
            probe->FileClose();
        } else if (status.GetCode() == FbxStatus::eInvalidFileVersion) {
            // The header was read and its version refused: the parser keeps it.
            v.known = probe->GetVersion(v.major, v.minor, v.revision);
            if (refusal.GetCode() == FbxStatus::eSuccess)
                refusal = status;
        }
        // Without a version there is nothing to compare; the next generation may still be able to
        // read the header.
        if (!v.known)
            continue;
        read = v;
        // A 7.x file passes the 5.x and 6.x rows without a match, even if their probes learned the
        // version from a refusal, and is taken by the third row.
        if (v.major >= generation.minMajor && v.major <= generation.maxMajor)
            if (FbxReader* reader = generation.make(manager, importer, id, status)) {
                // The refusals of earlier probes (a 7.x file is too new for
                // the 5.x and 6.x ones) are no failure of the file.
                status.Clear();
                return reader;
            }
    }
    // If no probe read a version, the status stays as the probes left it.
    if (read.known) {
        // Records the version on the importer although no reader is returned.
        importer.SetProbedFileVersion(read.major, read.minor, read.revision);
        // Later probes may have overwritten the shared status, so for major 8 and up the first
        // refusal is put back. A lower major ends here when, for example, its reader could not be
        // allocated.
        if (read.major >= 8 && refusal.GetCode() != FbxStatus::eSuccess)
            status = refusal; // a version no reader reads stays the reason
        else if (read.major < 8)
            status.SetCodeMessage(FbxStatus::eFailure, "Unexpected file type");
    }
    return nullptr;
}

} // namespace

// The lists are static because the result is a bare pointer that may refer to them after the call;
// nullptr ends each list.
const void* FbxReaderFbxInfo(int query, int /*index*/) {
    static const char* const extensions[] = {"fbx", nullptr};
    static const char* const descriptions[] = {"FBX (*.fbx)", nullptr};
    return FbxReaderInfoAnswer(query, extensions, descriptions, &kIsFbx);
}

// Adds the group only once: a second call finds "Fbx" present and returns. The "FileFormat"
// property must exist beforehand, or nothing is added.
void FbxReaderFbxIOSettings(FbxIOSettings& settings, const FbxReaderEntry& /*entry*/) {
    const FbxProperty fileFormat = settings.GetProperty("Import|AdvOptGrp|FileFormat");
    if (!fileFormat.IsValid() || settings.GetProperty("Import|AdvOptGrp|FileFormat|Fbx").IsValid())
        return;
    const FbxProperty group = settings.AddProperty(fileFormat, "Fbx", FbxKStringDT, "Fbx", true, true, true);
    if (!group.IsValid())
        return;

    // `value` counts only for Bool rows; Text options start empty and Int options at zero.
    struct Option {
        const char* name;
        const char* label;
        enum { Text, Bool, Int } kind;
        bool value;
    };
    static const Option kOptions[] = {
        {"Current_Take_Name", "Current Take Name", Option::Text, false},
        {"Model", "Model", Option::Bool, true},
        {"Texture", "Texture", Option::Bool, true},
        {"Material", "Material", Option::Bool, true},
        {"Link", "Link", Option::Bool, true},
        {"Shape", "Shape", Option::Bool, true},
        {"Gobo", "Gobo", Option::Bool, true},
        {"Animation", "Animation", Option::Bool, true},
        {"Character", "Character", Option::Bool, true},
        {"Global_Settings", "Global Settings", Option::Bool, true},
        {"Pivot", "Pivot", Option::Bool, true},
        {"Merge_Layer_and_Timewarp", "Merge Layer and Timewarp", Option::Bool, false},
        {"Template", "Template", Option::Bool, false},
        {"Constraint", "Constraint", Option::Bool, true},
        {"ExtractEmbeddedData", "ExtractEmbeddedData", Option::Bool, true},
        {"Password_Enable", "Password Enable", Option::Bool, false},
        {"Password", "Password", Option::Text, false},
        {"Model_Count", "Model Count", Option::Int, false},
        {"Device_Count", "Device Count", Option::Int, false},
        {"Character_Count", "Character Count", Option::Int, false},
        {"Actor_Count", "Actor Count", Option::Int, false},
        {"Constraint_Count", "Constraint Count", Option::Int, false},
        {"Media_Count", "Media Count", Option::Int, false},
    };
    const FbxString empty;
    const FbxInt zero = 0;
    for (const Option& o : kOptions) {
        // Defaults are passed by address, so the flag is first stored in the property's own type,
        // FbxBool.
        const FbxBool flag = o.value;
        switch (o.kind) {
        case Option::Text:
            settings.AddPropertyWithDefault(group, o.name, FbxKStringDT, o.label, &empty, false, false, true);
            break;
        case Option::Bool:
            settings.AddPropertyWithDefault(group, o.name, FbxBoolDT, o.label, &flag, false, false, true);
            break;
        case Option::Int:
            settings.AddPropertyWithDefault(group, o.name, FbxIntegerDT, o.label, &zero, false, false, true);
            break;
        }
    }
}

// Clears the version left by an earlier attempt, then takes the first source present: name, file
// object, stream.
FbxReader* FbxReaderFbxCreate(FbxManager& manager, FbxIOBase& importer, int /*subId*/, int id) {
    importer.ClearProbedFileVersion();
    const FbxString name = importer.GetFileName();
    if (!name.empty())
        return Choose(manager, importer, id, Source::Name, name);
    if (FbxFileBase* file = importer.GetFile()) {
        // Closing a probe closes the file object it read: a file on disk is
        // probed by its name instead, so the importer's object stays open for
        // the reader chosen.
        const FbxString path = file->GetFilePathName();
        if (!path.empty() && FbxFileUtils::Exist(path.c_str()))
            return Choose(manager, importer, id, Source::Name, path);
        return Choose(manager, importer, id, Source::File, path);
    }
    if (importer.GetStream())
        return Choose(manager, importer, id, Source::Stream, name);
    // With no source there is nothing to probe, so the newest generation is returned untested.
    return NewFormat7Reader(manager, importer, id, importer.GetStatus());
}

} // namespace fbx
