// Property blocks of 6.x files: "Properties70" or "Properties60" entries
// read into the properties of an object, or of the node attribute of a node.
#include <cstring>
#include <string>
#include <vector>

#include "fbx/core/data_type.h"
#include "fbx/core/fbx_object.h"
#include "fbx/core/manager.h"
#include "fbx/core/property.h"
#include "fbx/core/status.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/readers/fbx6/fbx6_reader_impl.h"
#include "fbx/readers/typed_value.h"

namespace fbx {

namespace {

// Flag letters of one entry. The first four become property flags; nodeAttribute instead decides
// which object the entry goes to and whether it is read at all.
struct EntryFlags {
    bool animatable = false;
    bool animated = false;
    bool user = false;
    bool hidden = false;
    bool nodeAttribute = false;
};

// Each flag is its own search, so order and unknown letters do not matter: "A+U" gives animatable,
// animated and user, and an empty text gives none.
EntryFlags ParseFlags(const std::string& letters) {
    EntryFlags flags;
    flags.animatable = letters.find('A') != std::string::npos;
    flags.animated = letters.find('+') != std::string::npos;
    flags.user = letters.find('U') != std::string::npos;
    flags.hidden = letters.find('H') != std::string::npos;
    flags.nodeAttribute = letters.find('N') != std::string::npos;
    return flags;
}

// Finds the property by its "|"-separated path, or creates it: under the
// parent path when that exists, else under the root with the whole text as
// its name. A created property is marked as made by a reader.
FbxProperty FindOrCreate(FbxObject* target, const std::string& name, const FbxDataType& type, bool& found) {
    FbxProperty property = target->FindPropertyHierarchical(name, true);
    found = property.IsValid();
    if (found)
        return property;
    // The split is at the last bar: "A|B|C" looks for the parent "A|B" and would create "C" below
    // it. Missing ancestors are not built up one by one.
    const std::size_t bar = name.rfind('|');
    if (bar != std::string::npos) {
        FbxProperty parent = target->FindPropertyHierarchical(std::string_view(name).substr(0, bar), true);
        if (parent.IsValid())
            property = FbxProperty::Create(parent, type, name.c_str() + bar + 1, "", false);
    }
    if (!property.IsValid())
        property = FbxProperty::CreateInObject(target, type, name.c_str(), "", false);
    if (property.IsValid())
        property.ModifyFlag(FbxPropertyFlags::eImported, true);
    return property;
}

template <typename T> void Store(FbxProperty& property, const T& value, EFbxType code) {
    property.SetValue(&value, code, true);
}

// The two limits of a 'U' entry, read by the property's type code.
void ReadLimits(FbxProperty& property, FbxIO& io, EFbxType code) {
    // Both limits are read before either is set, so a type code without a case leaves the
    // property's limits as they were. The values pass through double, which holds 64-bit integers
    // exactly only up to 2 to the power 53.
    double limits[2] = {0.0, 0.0};
    for (double& limit : limits) {
        switch (code) {
        case eFbxChar:
            limit = io.FieldReadB();
            break;
        case eFbxUChar:
            limit = io.FieldReadUB();
            break;
        case eFbxShort:
            limit = io.FieldReadSI();
            break;
        case eFbxUShort:
            limit = io.FieldReadUS();
            break;
        case eFbxUInt:
            limit = io.FieldReadUI();
            break;
        case eFbxLongLong:
            limit = static_cast<double>(io.FieldReadLL());
            break;
        case eFbxULongLong:
            limit = static_cast<double>(io.FieldReadULL());
            break;
        case eFbxHalfFloat:
        case eFbxFloat:
            limit = io.FieldReadF();
            break;
        case eFbxBool:
            limit = io.FieldReadI() != 0 ? 1.0 : 0.0;
            break;
        case eFbxInt:
            limit = io.FieldReadI();
            break;
        case eFbxDouble:
            limit = io.FieldReadD();
            break;
        default:
            return;
        }
    }
    property.SetMinLimit(limits[0]);
    property.SetMaxLimit(limits[1]);
}

// Items separated by '~'; a trailing '~' adds no empty item.
void AddEnumItems(FbxProperty& property, const std::string& items) {
    // "One~Two~" gives "One" from 0 to 3, then "Two" from 4 to 7; start becomes 8, the size of the
    // text, and the loop ends. An empty item between two tildes is still added, which keeps the
    // positions of later items.
    std::size_t start = 0;
    while (start < items.size()) {
        const std::size_t tilde = items.find('~', start);
        const std::size_t end = tilde == std::string::npos ? items.size() : tilde;
        property.AddEnumValue(items.substr(start, end - start).c_str());
        if (tilde == std::string::npos)
            break;
        start = tilde + 1;
    }
}

// Tells ReadPropertyEntry to skip the value read. It is asked about the type the file names, since
// that type, not the property's own, describes the fields the entry holds.
bool CarriesNoValue(const FbxDataType& type) {
    return type == FbxEventDT || type == FbxActionDT || type == FbxCompoundDT;
}

} // namespace

// Adapter through which FbxReadTypedValue hands blob values back to this reader, which knows the
// file size. It keeps a reference and must not outlive the reader; ReadPropertyEntry makes one on
// the stack for each value.
class FbxFormat6ReaderImpl::Blobs : public FbxBlobValueReader {
public:
    explicit Blobs(FbxFormat6ReaderImpl& reader) : reader_(reader) {}
    void ReadBlob(FbxIO& io, FbxProperty& property) override { reader_.ReadBlobValue(property, io); }

private:
    FbxFormat6ReaderImpl& reader_;
};

// An update is sent while progressSuspended is off, which ReadSections arranges for the objects
// section. A null object has no name to show and is left to ReadProperties.
bool FbxFormat6ReaderImpl::ReadPropertiesWithProgress(FbxObject* object, FbxIO& io,
                                                      bool nodeAttributeEntries) {
    if (progress && !progressSuspended && object)
        progress->Update(1.0f, object->GetName());
    return ReadProperties(object, io, nodeAttributeEntries);
}

void FbxFormat6Reader::ReadObjectProperties(FbxObject* object) {
    if (parser_)
        impl_->ReadPropertiesWithProgress(object, *parser_, false);
}

bool FbxFormat6Reader::ReadProperties(FbxObject* object, FbxIO& io, bool nodeAttributeEntries) {
    return impl_->ReadProperties(object, io, nodeAttributeEntries);
}

// Returns false only when neither block exists. A block that cannot be used, because the object is
// null or the field has no body, is closed and counts as read. ReadDefinitionsSection relies on
// this to drop a template whose block is missing.
bool FbxFormat6ReaderImpl::ReadProperties(FbxObject* object, FbxIO& io, bool nodeAttributeEntries) {
    bool properties70 = true;
    if (!io.FieldReadBegin("Properties70")) {
        properties70 = false;
        if (!io.FieldReadBegin("Properties60"))
            return false;
    }
    if (!object || !io.FieldReadBlockBegin()) {
        io.FieldReadEnd();
        return true;
    }
    const int count = io.FieldGetCount("Property");
    const FbxProperty& root = object->RootProperty();
    // The cache spans the whole loop, as entries look properties up by path. Nothing returns
    // between the begin and end calls; an exit added here must keep them paired.
    root.BeginPropertyLookupCache();
    for (int i = 0; i < count; ++i) {
        if (!io.FieldReadBeginIndex("Property", i))
            continue;
        // The entry is closed here, which is what lets ReadPropertyEntry return at any point with
        // fields still unread.
        ReadPropertyEntry(object, io, properties70, nodeAttributeEntries);
        io.FieldReadEnd();
    }
    root.EndPropertyLookupCache();
    io.FieldReadBlockEnd();
    io.FieldReadEnd();
    return true;
}

void FbxFormat6ReaderImpl::ReadPropertyEntry(FbxObject* object, FbxIO& io, bool properties70,
                                             bool nodeAttributeEntries) {
    // Binary strings live in a scratch buffer until the next read: copy each.
    const std::string name = io.FieldReadS();
    const std::string typeName = io.FieldReadS();
    // A 60 entry lacks this field. Reading it there would take the flags as a type name and shift
    // everything after it.
    const std::string dataTypeName = properties70 ? io.FieldReadS() : std::string();
    const EntryFlags flags = ParseFlags(io.FieldReadS());
    if (flags.nodeAttribute && !nodeAttributeEntries)
        return;

    FbxDataType fileType;
    // The data type name wins when the registry knows it; otherwise the plain type name is tried.
    // With neither known, the entry is dropped before any property is created.
    if (!dataTypeName.empty())
        fileType = FbxDataTypeRegistry::FromName(dataTypeName);
    if (!fileType.IsValid())
        fileType = FbxDataTypeRegistry::FromName(typeName);
    if (!fileType.IsValid())
        return;

    FbxObject* target = object;
    FbxObject* attribute = Fbx6NodeAttributeOf(object);
    if (flags.nodeAttribute && attribute)
        target = attribute;
    FbxProperty property = target->FindPropertyHierarchical(name, true);
    // An entry without 'N' is sought on the object, then on the attribute, so a value for an
    // existing attribute property arrives even without the flag. When neither has it, target is
    // still the object and the property is created there.
    if (!property.IsValid() && !flags.nodeAttribute && attribute) {
        property = attribute->FindPropertyHierarchical(name, true);
        if (property.IsValid())
            target = attribute;
    }
    bool found = property.IsValid();
    if (!found)
        property = FindOrCreate(target, name, fileType, found);
    if (!property.IsValid())
        return;

    const struct {
        uint32_t bit;
        bool present;
    } kFlags[] = {{FbxPropertyFlags::eAnimatable, flags.animatable},
                  {FbxPropertyFlags::eUserDefined, flags.user},
                  {FbxPropertyFlags::eAnimated, flags.animated},
                  {FbxPropertyFlags::eHidden, flags.hidden}};
    // Flags are cleared as well as set: an entry without 'A' makes an existing animatable property
    // not animatable. A flag that is already right is not touched.
    for (const auto& flag : kFlags)
        if (property.GetFlag(flag.bit) != flag.present)
            property.ModifyFlag(flag.bit, flag.present);

    // The value is read by the property's own type, which for a property
    // that existed may differ from the type the file names.
    const EFbxType code = property.GetPropertyDataType().GetType();
    bool haveEnumValue = false;
    int enumValue = 0;
    if (!CarriesNoValue(fileType)) {
        Blobs blobs(*this);
        FbxValueSyntax syntax;
        syntax.blobs = &blobs;
        haveEnumValue = FbxReadTypedValue(io, property, code, syntax, enumValue);
    }

    // Enum items and limits are read for 'U' entries alone.
    if (!flags.user)
        return;
    if (code == eFbxEnum) {
        AddEnumItems(property, io.FieldReadS());
        if (haveEnumValue)
            Store<FbxInt>(property, enumValue, eFbxInt);
    } else if (code >= eFbxChar && code <= eFbxDouble) {
        ReadLimits(property, io, code);
    }
}

// A byte count, then "BinaryData" fields of raw chunks in the entry's block.
// The blob never grows past the size of the file that supplies it, and
// bytes the chunks do not supply are zero; those zeros count against the
// file's decode allowance, past which the value is left out. When the input
// tells no size (a caller's stream), the blob holds only the bytes its
// chunks supply.
void FbxFormat6ReaderImpl::ReadBlobValue(FbxProperty& property, FbxIO& io) {
    const int declared = io.FieldReadI();
    // A negative count becomes zero, and one above the input size is cut to it: 100 declared in a
    // 60-byte file gives 60. If the chunks then supply 40, the last 20 bytes are zeros charged to
    // the allowance.
    uint64_t size = declared > 0 ? static_cast<uint64_t>(declared) : 0;
    const uint64_t inputSize = fileSize > 0 ? fileSize : io.GetFileSize();
    if (inputSize > 0 && size > inputSize)
        size = inputSize;
    // The buffer grows with the chunks that arrive instead of being reserved from the declared
    // count, so a large count alone costs no memory up front.
    std::vector<uint8_t> bytes;
    bool failed = false;
    if (io.FieldReadBlockBegin()) {
        const int fields = io.FieldGetCount("BinaryData");
        for (int f = 0; f < fields && bytes.size() < size && !failed; ++f) {
            if (!io.FieldReadBegin("BinaryData"))
                break;
            const int chunks = io.FieldReadGetCount();
            for (int c = 0; c < chunks && bytes.size() < size; ++c) {
                size_t chunkSize = 0;
                const void* chunk = io.FieldReadR(&chunkSize);
                if (!chunk) {
                    GetStatus().SetCodeMessage(FbxStatus::eFailure, "Error decoding binary data chunk");
                    // Ends both loops, yet the field and the block are still closed before the
                    // early return below, and the property is not written.
                    failed = true;
                    break;
                }
                const uint64_t left = size - bytes.size();
                // The last chunk is cut to what is missing, so bytes never exceeds size. As size
                // came from an int, the int cast below stays in range.
                const uint64_t take = chunkSize < left ? chunkSize : left;
                const uint8_t* first = static_cast<const uint8_t*>(chunk);
                bytes.insert(bytes.end(), first, first + take);
            }
            io.FieldReadEnd();
        }
        io.FieldReadBlockEnd();
    }
    if (failed)
        return;
    if (inputSize > 0 && bytes.size() < size) {
        const std::string what = "the value of blob \"" + property.GetName() + "\"";
        if (!io.SpendDecodedBytes(size - bytes.size(), what.c_str()))
            return;
        bytes.resize(static_cast<size_t>(size));
    }
    const FbxBlob blob(bytes.empty() ? nullptr : bytes.data(), static_cast<int>(bytes.size()));
    property.SetValue(&blob, eFbxBlob, true);
}

bool FbxFormat6ReaderImpl::HasLocalFlags(const FbxProperty& property) {
    return FbxPropertyHasLocalFlag(property);
}

} // namespace fbx
