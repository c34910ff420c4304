// The binary loader: one block of records, each an end offset, a property
// count, a property-list length, a name length and a name, then the property
// list and the children. Every number taken from the file is checked against
// the record and the block it lives in before it is used.
#include <cstring>
#include <limits>

#include "fbx/fileio/byte_order.h"
#include "fbx/fileio/field_list.h"
#include "fbx/fileio/stream_filter.h"
#include "platform/large_blocks.h"

namespace fbx {

struct FbxIOFieldList::RecordHeader {
    uint64_t end = 0;
    uint64_t propertyCount = 0;
    uint64_t listLength = 0;
    uint8_t nameLength = 0;
    uint64_t size = 0; // of the header itself, without the name
};

namespace {

uint64_t HeaderSize(const FbxIOEncoding& encoding) { return encoding.largeRecordHeaders ? 25 : 13; }
uint64_t OffsetWidth(const FbxIOEncoding& encoding) { return encoding.largeRecordHeaders ? 8 : 4; }

uint64_t LoadOffset(const uint8_t* bytes, const FbxIOEncoding& encoding) {
    return encoding.largeRecordHeaders ? LoadValue<uint64_t>(bytes, encoding.byteSwap)
                                       : LoadValue<uint32_t>(bytes, encoding.byteSwap);
}

} // namespace

bool FbxIOFieldList::ReadRecordHeader(uint64_t at, RecordHeader& header) {
    const uint64_t width = OffsetWidth(encoding_);
    uint8_t bytes[25];
    header.size = HeaderSize(encoding_);
    stream_->Seek(static_cast<int64_t>(at), 0);
    if (stream_->Read(bytes, header.size) != header.size)
        return false;
    header.end = LoadOffset(bytes, encoding_);
    header.propertyCount = LoadOffset(bytes + width, encoding_);
    header.listLength = LoadOffset(bytes + 2 * width, encoding_);
    header.nameLength = bytes[3 * width];
    return true;
}

namespace {

// Where the payload of the list's first array property starts, when it lies
// within the first `available` bytes; 0 otherwise.
uint64_t FirstArrayPayload(const uint8_t* list, uint64_t available, bool byteSwap) {
    for (uint64_t p = 0; p < available;) {
        const char code = static_cast<char>(list[p]);
        if (FbxIOIsArrayCode(code))
            return p + 13;
        if (const uint32_t size = FbxIOFixedPropertySize(code)) {
            p += size;
        } else if (code == 'S' || code == 'R') {
            if (available - p < 5)
                return 0;
            p += 5 + static_cast<uint64_t>(LoadValue<uint32_t>(list + p + 1, byteSwap));
        } else {
            return 0;
        }
    }
    return 0;
}

// Property lists are placed so that the payload of their first array is
// aligned for its widest element: raw arrays can then be handed out in place.
constexpr uint64_t kPayloadAlignment = 8;
constexpr uint64_t kPeekSize = 64;

// A record whose one value is a compressed array of at least this many
// bytes keeps its payload in the file until the array is decoded: the
// compressed bytes of a large mesh then take memory only while they decode.
constexpr uint64_t kSmallestDeferredPayload = 1u << 20;

// Whether the list (its first `peeked` bytes in `peek`) is exactly one
// such array.
bool IsDeferredArray(uint64_t propertyCount, const uint8_t* peek, uint64_t peeked, uint64_t length,
                     bool byteSwap) {
    if (propertyCount != 1 || peeked < FbxIODeferredArray::kHeader ||
        !FbxIOIsArrayCode(static_cast<char>(peek[0])))
        return false;
    const uint64_t compressed = LoadValue<uint32_t>(peek + 9, byteSwap);
    return LoadValue<uint32_t>(peek + 5, byteSwap) == 1 && compressed >= kSmallestDeferredPayload &&
           compressed == length - FbxIODeferredArray::kHeader;
}

} // namespace

bool FbxIOFieldList::ReadBinaryBlock() {
    blockEnd_ = position_;
    if (stream_ == nullptr || !stream_->IsOpen())
        return true;
    const uint64_t width = OffsetWidth(encoding_);
    const uint64_t headerSize = HeaderSize(encoding_);

    // First pass: hop from end offset to end offset to find the null record
    // and with it the extent of the block.
    uint64_t nullPosition = position_;
    bool hasNullRecord = true;
    uint64_t records = 0;
    for (uint64_t at = position_;;) {
        if (at == end_ && endIsRecordEnd_) {
            // The block fills its record exactly: no null record closes it.
            nullPosition = at;
            hasNullRecord = false;
            break;
        }
        if (at > end_ || end_ - at < width)
            return Refuse("record header past the end of its block", at);
        uint8_t bytes[8];
        stream_->Seek(static_cast<int64_t>(at), 0);
        if (stream_->Read(bytes, width) != width)
            return Refuse("file ends inside a record header", at);
        const uint64_t next = LoadOffset(bytes, encoding_);
        if (next == 0) {
            nullPosition = at;
            break;
        }
        if (next <= at || next > end_ || next - at < headerSize)
            return Refuse("record end offset outside its block", at);
        at = next;
        ++records;
    }
    blockEnd_ = hasNullRecord ? nullPosition + headerSize : nullPosition;

    // Room for every property list and the alignment padding of each.
    const uint64_t extent = nullPosition - position_ + 1;
    const uint64_t needed = extent + records * (kPayloadAlignment - 1) + kPayloadAlignment;
    bool perListMode = extent > kMaxBlockBuffer;
    if (!perListMode && (buffer_ == nullptr || bufferSize_ < needed)) {
        // A child whose lists do not fit its parent's free tail gets its own buffer.
        ownedBuffer_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(needed)]);
        platform::AdviseLargeWrite(ownedBuffer_.get(), static_cast<size_t>(needed));
        buffer_ = ownedBuffer_.get();
        bufferSize_ = buffer_ != nullptr ? needed : 0;
        used_ = 0;
        perListMode = buffer_ == nullptr;
    }

    // Second pass: the headers, names and property lists.
    char name[256];
    for (uint64_t at = position_; at != nullPosition || hasNullRecord;) {
        RecordHeader header;
        if (!ReadRecordHeader(at, header))
            return Refuse("file ends inside a record header", at);
        if (header.end == 0)
            return at == nullPosition || Refuse("null record before the end of its block", at);
        const uint64_t room = header.end > at ? header.end - at : 0;
        if (header.end > end_ || room < headerSize + header.nameLength ||
            header.listLength > room - headerSize - header.nameLength)
            return Refuse("record name or property list past the record's end", at);
        if (stream_->Read(name, header.nameLength) != header.nameLength)
            return Refuse("file ends inside a record name", at);
        FbxIOField* field = GetOrAddInstance(name, header.nameLength);
        FbxIOFieldInstance* instance = field != nullptr ? field->GetFillInstance() : nullptr;
        if (instance == nullptr)
            return Refuse("more records than a block holds", at, name, header.nameLength);

        const uint64_t listStart = at + headerSize + header.nameLength;
        if (header.propertyCount != 0) {
            if (header.listLength > std::numeric_limits<uint32_t>::max() ||
                header.propertyCount > std::numeric_limits<uint32_t>::max())
                return Refuse("property list beyond 32-bit sizes", at, name, header.nameLength);
            const uint64_t length = header.listLength;
            // The first bytes tell where the first array's payload lies.
            uint8_t peek[kPeekSize];
            const uint64_t peeked = length < kPeekSize ? length : kPeekSize;
            if (stream_->Read(peek, static_cast<size_t>(peeked)) != peeked)
                return Refuse("file ends inside a property list", listStart, name, header.nameLength);
            if (IsDeferredArray(header.propertyCount, peek, peeked, length, encoding_.byteSwap)) {
                if (!ReadDeferredArray(*instance, peek, listStart + FbxIODeferredArray::kHeader, perListMode))
                    return Refuse("no memory for a property list", listStart, name, header.nameLength);
            } else {
                const uint64_t payload = FirstArrayPayload(peek, peeked, encoding_.byteSwap);
                uint8_t* list = nullptr;
                uint8_t* block = nullptr;
                uint64_t pad = 0;
                if (!perListMode) {
                    const uint64_t base = reinterpret_cast<uintptr_t>(buffer_ + used_);
                    pad = (kPayloadAlignment - (base + payload) % kPayloadAlignment) % kPayloadAlignment;
                    if (length > bufferSize_ - used_ || pad > bufferSize_ - used_ - length)
                        return Refuse("property lists past the block's buffer", listStart, name,
                                      header.nameLength);
                    list = buffer_ + used_ + pad;
                    used_ += pad + length;
                } else {
                    block = new (std::nothrow) uint8_t[static_cast<size_t>(length + kPayloadAlignment)];
                    if (block == nullptr)
                        return Refuse("no memory for a property list", listStart, name, header.nameLength);
                    const uint64_t base = reinterpret_cast<uintptr_t>(block);
                    pad = (kPayloadAlignment - (base + payload) % kPayloadAlignment) % kPayloadAlignment;
                    list = block + pad;
                }
                std::memcpy(list, peek, static_cast<size_t>(peeked));
                const size_t rest = static_cast<size_t>(length - peeked);
                const bool read = rest == 0 || stream_->Read(list + peeked, rest) == rest;
                if (!read) {
                    delete[] block;
                    return Refuse("file ends inside a property list", listStart, name, header.nameLength);
                }
                // With a list of its own the instance frees it, also when indexing fails.
                if (!instance->IndexBinaryProperties(static_cast<uint32_t>(header.propertyCount),
                                                     static_cast<uint32_t>(length), list, encoding_.byteSwap,
                                                     perListMode, store_, static_cast<uint8_t>(pad)))
                    return Refuse("property past its list, or of an unknown type", listStart, name,
                                  header.nameLength);
            }
        }
        if (listStart + header.listLength < header.end)
            instance->SetChildPosition(listStart + header.listLength, header.end);
        else
            instance->SetChildPosition(0, header.end); // no children; the end places the values
        at = header.end;
    }
    return true;
}

bool FbxIOFieldList::ReadDeferredArray(FbxIOFieldInstance& instance, const uint8_t* header,
                                       uint64_t payloadAt, bool perListMode) {
    constexpr uint64_t kSize = FbxIODeferredArray::kSize;
    uint8_t* list = nullptr;
    if (!perListMode) {
        if (kSize > bufferSize_ - used_)
            return false;
        list = buffer_ + used_;
        used_ += kSize;
    } else {
        list = new (std::nothrow) uint8_t[kSize];
        if (list == nullptr)
            return false;
    }
    FbxIODeferredArray::Write(list, header, payloadAt);
    return instance.IndexDeferredArray(list, perListMode, store_);
}

bool FbxIOFieldList::FindBinaryBlock(const char* name, uint64_t* positionAfter) {
    if (stream_ == nullptr || !stream_->IsOpen())
        return false;
    const uint64_t headerSize = HeaderSize(encoding_);
    RecordHeader header;
    if (!ReadRecordHeader(position_, header) || header.end == 0)
        return false;
    const uint64_t at = position_;
    const uint64_t room = header.end > at ? header.end - at : 0;
    if (header.end > end_ || room < headerSize + header.nameLength ||
        header.listLength > room - headerSize - header.nameLength)
        return false;
    char recordName[256];
    if (stream_->Read(recordName, header.nameLength) != header.nameLength)
        return false;
    const size_t wanted = std::strlen(name);
    if (wanted != header.nameLength || std::memcmp(recordName, name, wanted) != 0)
        return false;
    const uint64_t childrenStart = at + headerSize + header.nameLength + header.listLength;
    if (childrenStart >= header.end)
        return false;

    uint64_t after = header.end;
    RecordHeader next;
    if (header.end < end_ && end_ - header.end >= headerSize && ReadRecordHeader(header.end, next) &&
        next.end == 0)
        after = header.end + headerSize;
    position_ = childrenStart;
    end_ = header.end;
    endIsRecordEnd_ = true;
    if (positionAfter != nullptr)
        *positionAfter = after;
    return true;
}

} // namespace fbx
