// The "Properties70" block of an object: one "P" record per property, with
// its name, type names, flag letters, value and, for user properties, limits
// or enum items. Also the "BinaryData" chunks that carry blob values.
#include <cstring>
#include <string>
#include <vector>

#include "fbx/core/data_type.h"
#include "fbx/core/status.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/readers/fbx7/fbx7_reader_impl.h"
#include "fbx/readers/typed_value.h"

namespace fbx {

namespace {

// The flags a record's letters ask for.
struct WantedFlags {
    bool animatable = false;
    bool animated = false;
    bool userDefined = false;
    bool hidden = false;
    uint32_t locked = 0;
    uint32_t muted = 0;
};

// The four bits after 'L' or 'M': '1'..'9' and 'a'..'e' give 1..14, any
// other character, the end of the text included, 15.
uint32_t MemberBits(char c) {
    // So '3' gives 3 and 'c' gives 12, while '0' and capital letters fall through to 15, which
    // sets all four bits.
    if (c >= '1' && c <= '9')
        return static_cast<uint32_t>(c - '0');
    if (c >= 'a' && c <= 'e')
        return static_cast<uint32_t>(c - 'a' + 10);
    return 15;
}

// The letters may stand in any order, and of several 'L' or 'M' the first counts. "AL3" asks for
// animatable and for locked bits 3 << 7 = 384; a lone "M" gives 15 << 11 = 30720. The shifts must
// match the positions of the lock and mute flags, since ApplyFlags compares these numbers with the
// property's flags directly.
WantedFlags ParseFlagLetters(const std::string& letters) {
    WantedFlags wanted;
    wanted.animatable = letters.find('A') != std::string::npos;
    wanted.animated = letters.find('+') != std::string::npos;
    wanted.userDefined = letters.find('U') != std::string::npos;
    wanted.hidden = letters.find('H') != std::string::npos;
    const size_t lock = letters.find('L');
    if (lock != std::string::npos)
        wanted.locked = MemberBits(lock + 1 < letters.size() ? letters[lock + 1] : '\0') << 7;
    const size_t mute = letters.find('M');
    if (mute != std::string::npos)
        wanted.muted = MemberBits(mute + 1 < letters.size() ? letters[mute + 1] : '\0') << 11;
    return wanted;
}

// Writes only the flags whose effective value differs, so flags inherited
// from a template stay inherited when the file says the same.
void ApplyFlags(FbxProperty& property, const WantedFlags& wanted) {
    auto set = [&property](uint32_t bit, bool on) {
        if (property.GetFlag(bit) != on)
            property.ModifyFlag(bit, on);
    };
    set(FbxPropertyFlags::eAnimatable, wanted.animatable);
    set(FbxPropertyFlags::eUserDefined, wanted.userDefined);
    set(FbxPropertyFlags::eAnimated, wanted.animated);
    set(FbxPropertyFlags::eHidden, wanted.hidden);
    auto setBits = [&property](uint32_t all, uint32_t bits) {
        if ((property.GetFlags() & all) == bits)
            return;
        // The whole group is cleared first, or members locked or muted before would stay set
        // beside the wanted ones: bits 1 and 2 present with 4 wanted would end as 7.
        property.ModifyFlag(all, false);
        if (bits != 0)
            property.ModifyFlag(bits, true);
    };
    setBits(FbxPropertyFlags::eLockedAll, wanted.locked);
    setBits(FbxPropertyFlags::eMutedAll, wanted.muted);
}

// The type code is derived from T, so the untyped pointer and the code that describes it cannot
// disagree.
template <typename T> void Store(FbxProperty& property, const T& value) {
    property.SetValue(&value, FbxPropertyTypeCode<T>::value, true);
}

// Blob values: the bytes the chunks supply, zeros up to the total size. A
// total larger than the file cannot come from it and is refused; the zeros
// the chunks leave count against the file's decode allowance, since many
// blobs of a size and no data could otherwise ask for the file's size each.
class BlobSink : public FbxBinaryDataSink {
public:
    explicit BlobSink(uint64_t fileSize) : fileSize_(fileSize) {}
    bool Begin(int64_t totalSize) override {
        if (totalSize < 0 || static_cast<uint64_t>(totalSize) > fileSize_)
            return false;
        total_ = static_cast<uint64_t>(totalSize);
        bytes_.clear();
        return true;
    }
    bool Write(const void* bytes, size_t length) override {
        // The subtraction cannot wrap, since this check keeps the stored bytes at or below the
        // total that Begin accepted.
        if (length > total_ - bytes_.size())
            return false;
        const unsigned char* first = static_cast<const unsigned char*>(bytes);
        bytes_.insert(bytes_.end(), first, first + length);
        return true;
    }
    // The whole blob; false when its zeros pass the allowance.
    bool Finish(FbxIO& io, const char* name, FbxBlob& blob) {
        // For a total of 1000 with 600 bytes written, 400 zeros are charged. The charge comes
        // before the resize, so a refused blob never gets the memory for them.
        const uint64_t zeros = total_ - bytes_.size();
        if (zeros > 0 &&
            !io.SpendDecodedBytes(zeros, (std::string("the value of blob \"") + name + "\"").c_str()))
            return false;
        bytes_.resize(static_cast<size_t>(total_));
        blob = FbxBlob(bytes_.empty() ? nullptr : bytes_.data(), static_cast<int>(bytes_.size()));
        return true;
    }

private:
    uint64_t fileSize_;
    uint64_t total_ = 0;
    std::vector<unsigned char> bytes_;
};

} // namespace

// Reads the total byte count, then passes the chunks to the sink until that many bytes have gone
// through. Running out of chunks early is not a failure: the method returns true and leaves the
// shortfall to the sink's owner, as BlobSink::Finish does with zeros. A refused total, an
// unreadable value or a refused write sets the status and returns false.
bool FbxFormat7ReaderImpl::ReadBinaryDataProperty(FbxBinaryDataSink& sink) {
    FbxIO& io = IO();
    int64_t remaining = io.FieldReadI();
    if (!sink.Begin(remaining)) {
        status.SetCodeMessage(FbxStatus::eFailure, "Error decoding binary data chunk");
        return false;
    }
    // A count without a block is a value without data, which is accepted.
    if (!EnterBlock())
        return true;
    bool ok = true;
    const int chunks = io.FieldGetCount("BinaryData");
    for (int i = 0; i < chunks && remaining > 0 && ok; ++i) {
        if (!io.FieldReadBeginIndex("BinaryData", i))
            break;
        // One "BinaryData" field may hold several values, each passed on as a piece of its own.
        while (remaining > 0 && io.FieldReadGetRemain() > 0) {
            size_t length = 0;
            const void* bytes = io.FieldReadR(&length);
            if (bytes == nullptr) {
                ok = false;
                break;
            }
            // The last piece is cut to what the total still allows: with 100 bytes remaining, a
            // piece of 256 passes on its first 100.
            if (length > static_cast<uint64_t>(remaining))
                length = static_cast<size_t>(remaining);
            if (!sink.Write(bytes, length)) {
                ok = false;
                break;
            }
            remaining -= static_cast<int64_t>(length);
        }
        io.FieldReadEnd();
    }
    // Errors leave the loops by break rather than return, so the chunk's field and the block are
    // closed on this path too.
    if (!ok)
        status.SetCodeMessage(FbxStatus::eFailure, "Error decoding binary data chunk");
    io.FieldReadBlockEnd();
    return ok;
}

namespace {

// Blobs of 7.x property entries: a byte count and "BinaryData" chunks.
class Fbx7Blobs : public FbxBlobValueReader {
public:
    explicit Fbx7Blobs(FbxFormat7ReaderImpl& reader) : reader_(reader) {}
    // The property is written only when both the chunks and the zero fill succeed; otherwise it
    // keeps the value it had.
    void ReadBlob(FbxIO& io, FbxProperty& property) override {
        BlobSink sink(io.GetFileSize());
        FbxBlob blob;
        if (reader_.ReadBinaryDataProperty(sink) && sink.Finish(io, property.GetName().c_str(), blob))
            Store(property, blob);
    }

private:
    FbxFormat7ReaderImpl& reader_;
};

// A user property's limits, or its enum items, after its value.
void ReadLimits(FbxIO& io, FbxProperty& property, EFbxType code, int enumValue) {
    // The callers read the minimum into a variable first. Two reads written as arguments of one
    // call could run in either order, which would swap the limits.
    auto limits = [&property](double minimum, double maximum) {
        property.SetMinLimit(minimum);
        property.SetMaxLimit(maximum);
    };
    switch (code) {
    case eFbxChar: {
        const double minimum = io.FieldReadB();
        limits(minimum, io.FieldReadB());
        break;
    }
    case eFbxUChar: {
        const double minimum = io.FieldReadUB();
        limits(minimum, io.FieldReadUB());
        break;
    }
    case eFbxShort: {
        const double minimum = io.FieldReadSI();
        limits(minimum, io.FieldReadSI());
        break;
    }
    case eFbxUShort: {
        const double minimum = io.FieldReadUS();
        limits(minimum, io.FieldReadUS());
        break;
    }
    case eFbxUInt: {
        const double minimum = io.FieldReadUI();
        limits(minimum, io.FieldReadUI());
        break;
    }
    case eFbxULongLong: {
        // Limits are held as doubles, so integers above 2^53 may be rounded here.
        const double minimum = static_cast<double>(io.FieldReadULL());
        limits(minimum, static_cast<double>(io.FieldReadULL()));
        break;
    }
    case eFbxInt: {
        const double minimum = io.FieldReadI();
        limits(minimum, io.FieldReadI());
        break;
    }
    case eFbxHalfFloat:
    case eFbxBool:
    case eFbxFloat:
    case eFbxDouble: {
        const double minimum = io.FieldReadD();
        limits(minimum, io.FieldReadD());
        break;
    }
    case eFbxEnum: {
        if (io.FieldReadGetRemain() <= 0)
            break;
        const std::string items = io.FieldReadS();
        size_t start = 0;
        // "Red~Green" adds "Red" from 0 to 3 and "Green" from 4 to 9, then start becomes 10, past
        // the size of 9, and the loop ends. Empty items, as between two '~', are skipped and take
        // no place in the list.
        while (start <= items.size()) {
            size_t end = items.find('~', start);
            if (end == std::string::npos)
                end = items.size();
            if (end > start)
                property.AddEnumValue(items.substr(start, end - start).c_str());
            start = end + 1;
        }
        // The number that came with the value is stored once the items are in place; without an
        // item list this step is not reached.
        const FbxInt value = enumValue;
        property.SetValue(&value, eFbxInt, true);
        break;
    }
    default:
        break;
    }
}

} // namespace

// Reads each record strictly from left to right: name, two type names, flag letters, value, then
// limits. A record that cannot be used is closed and skipped, and the method returns true whatever
// happens to single records. Nothing may return from inside the loop, because the lookup cache,
// the block and the field are closed only after it.
bool FbxFormat7ReaderImpl::ReadProperties70(FbxObject* object) {
    FbxIO& io = IO();
    if (object == nullptr || !io.FieldReadBegin("Properties70"))
        return true;
    if (!EnterBlock()) {
        io.FieldReadEnd();
        return true;
    }
    Fbx7Blobs blobs(*this);
    FbxValueSyntax syntax;
    syntax.blobs = &blobs;
    const FbxProperty& root = object->RootProperty();
    root.BeginPropertyLookupCache();
    const int count = io.FieldGetCount("P");
    for (int i = 0; i < count; ++i) {
        if (!io.FieldReadBeginIndex("P", i))
            break;
        // Binary strings live in the record's scratch buffer: copy each one.
        const std::string name = io.FieldReadS();
        const std::string typeName = io.FieldReadS();
        const std::string dataTypeName = io.FieldReadS();
        const WantedFlags wanted = ParseFlagLetters(io.FieldReadS());

        FbxDataType dataType;
        if (!dataTypeName.empty())
            dataType = FbxDataTypeRegistry::FromName(dataTypeName);
        // The second type name decides when it is known; the first is the fallback.
        if (!dataType.IsValid())
            dataType = FbxDataTypeRegistry::FromName(typeName);
        if (!dataType.IsValid()) {
            io.FieldReadEnd();
            continue;
        }

        // A property the object already has is reused, so the record then only updates its flags
        // and value.
        FbxProperty property = object->FindPropertyHierarchical(name, true);
        if (!property.IsValid()) {
            const size_t bar = name.rfind('|');
            FbxProperty parent = root;
            std::string childName = name;
            if (bar != std::string::npos) {
                // For "A|B|C" the parent is "A|B" and the new child "C". The parent must exist by
                // now, so its record has to come before those of its children; otherwise the child
                // is skipped.
                parent = object->FindPropertyHierarchical(std::string_view(name).substr(0, bar), true);
                childName = name.substr(bar + 1);
            }
            if (parent.IsValid())
                property = FbxProperty::Create(parent, dataType, childName.c_str(), "", false);
            if (!property.IsValid()) {
                io.FieldReadEnd();
                continue;
            }
            // Only properties created here are marked as imported, not those the object already
            // had.
            property.ModifyFlag(FbxPropertyFlags::eImported, true);
        }
        ApplyFlags(property, wanted);

        // The value is read by the type of the property itself, which for an existing one may
        // differ from the type the record names.
        const EFbxType code = property.GetPropertyDataType().GetType();
        int enumValue = 0;
        // Events, actions and compounds have no value to read; for them the reading position stays
        // just after the flag letters.
        if (dataType != FbxEventDT && dataType != FbxActionDT && dataType != FbxCompoundDT)
            FbxReadTypedValue(io, property, code, syntax, enumValue);
        // Limits follow the value in the same record, so they can be read only after it.
        if (wanted.userDefined)
            ReadLimits(io, property, code, enumValue);
        io.FieldReadEnd();
    }
    root.EndPropertyLookupCache();
    io.FieldReadBlockEnd();
    io.FieldReadEnd();
    return true;
}

} // namespace fbx
