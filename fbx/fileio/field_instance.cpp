/*
 * Reads the values of one FBX record, binary or ASCII, and keeps the bytes of decoded arrays
 * within a budget. An indexing call first records where each value starts in a store shared by the
 * block's instances; getters then turn an index into a pointer through Payload for binary or Text
 * for ASCII, and convert from there. Results that have to be built go into one scratch buffer per
 * instance, so building the next one frees the last. Array buffers are counted in the store's
 * budget and given back by the scratch deleter, so store and budget must outlive the instances
 * using them.
 */
#include "fbx/fileio/field_instance.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "fbx/core/input_limits.h"
#include "fbx/core/number_text.h"
#include "fbx/core/status.h"
#include "fbx/fileio/byte_order.h"
#include "fbx/fileio/field_list.h"
#include "platform/large_blocks.h"

namespace fbx {

// Swaps in place. Each element goes through memcpy because data need not be aligned for its type.
void ReverseElements(uint8_t* data, size_t count, size_t size) {
    switch (size) {
    case 2:
        for (size_t i = 0; i < count; ++i, data += 2) {
            uint16_t v;
            std::memcpy(&v, data, 2);
            // The operands are promoted to int, so the cast cuts off what the left shift moved
            // above bit 15: 0x1234 gives 0x341200 | 0x12, cut to 0x3412.
            v = static_cast<uint16_t>((v >> 8) | (v << 8));
            std::memcpy(data, &v, 2);
        }
        break;
    case 4:
        for (size_t i = 0; i < count; ++i, data += 4) {
            uint32_t v;
            std::memcpy(&v, data, 4);
            // The outer bytes need no mask since the shifts push the rest out; the middle two do.
            // 0x11223344 becomes 0x44332211.
            v = (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
            std::memcpy(data, &v, 4);
        }
        break;
    case 8:
        for (size_t i = 0; i < count; ++i, data += 8) {
            uint64_t v;
            std::memcpy(&v, data, 8);
            v = ((v & 0x00000000000000FFull) << 56) | ((v & 0x000000000000FF00ull) << 40) |
                ((v & 0x0000000000FF0000ull) << 24) | ((v & 0x00000000FF000000ull) << 8) |
                ((v & 0x000000FF00000000ull) >> 8) | ((v & 0x0000FF0000000000ull) >> 24) |
                ((v & 0x00FF000000000000ull) >> 40) | ((v & 0xFF00000000000000ull) >> 56);
            std::memcpy(data, &v, 8);
        }
        break;
    // Single bytes have no order, so size 1 lands here and the data stays as it is.
    default:
        break;
    }
}

namespace {

// Static storage, so the empty result needs no scratch buffer and stays valid after later getters.
const char kEmptyText[1] = {'\0'};

// A scalar payload read at the property's own width: sign-extended integers,
// the bit patterns of floating-point values. False for non-scalar codes.
bool ScalarBits(char code, const uint8_t* payload, bool byteSwap, uint64_t& bits) {
    switch (code) {
    case 'C':
    case 'Z':
        // Single bytes are zero-extended: 0xFF reads as 255, even through GetInt64.
        bits = payload[0];
        return true;
    case 'Y':
        // Widening through int64_t copies the sign into the upper bits, so a stored -2 is still -2
        // whether a getter keeps 16, 32 or 64 of them.
        bits = static_cast<uint64_t>(static_cast<int64_t>(LoadValue<int16_t>(payload, byteSwap)));
        return true;
    case 'I':
        bits = static_cast<uint64_t>(static_cast<int64_t>(LoadValue<int32_t>(payload, byteSwap)));
        return true;
    case 'F':
        // No numeric conversion: an integer getter on a float property holding 1.0 gives its bit
        // pattern, 0x3F800000.
        bits = LoadValue<uint32_t>(payload, byteSwap);
        return true;
    case 'L':
    case 'D':
        bits = LoadValue<uint64_t>(payload, byteSwap);
        return true;
    default:
        return false;
    }
}

int Base64Digit(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    // Also the answer for '=', blanks and line breaks; GetRaw skips such characters, except '=',
    // where it stops.
    return -1;
}

} // namespace

// Grows with the file and saturates instead of wrapping. With the floor and factor the header
// states, a 1 MiB file gets 32 + 16 = 48 MiB.
uint64_t FbxIODecodeBudget::LimitForFileSize(uint64_t fileSize) {
    constexpr uint64_t kFloor = kFbxDecodeAllowanceFloor;
    constexpr uint64_t kPerFileByte = kFbxDecodeAllowancePerFileByte;
    // The bound is solved for fileSize, so the test itself cannot overflow as the product in the
    // return could.
    if (fileSize > (std::numeric_limits<uint64_t>::max() - kFloor) / kPerFileByte)
        return std::numeric_limits<uint64_t>::max();
    return kFloor + fileSize * kPerFileByte;
}

namespace {

// Arrays below this size are freed when they go; a kept block serves an
// array of at least a quarter of its size.
constexpr uint64_t kSmallestKeptBlock = 1u << 20;
// With a factor of 4, a kept block of 8 MiB serves requests from 2 to 8 MiB; a smaller array would
// tie up too much counted room.
constexpr uint64_t kKeptBlockWaste = 4;

} // namespace

void FbxIODecodeBudget::Reset() {
    DropSpare();
    limit_ = LimitForFileSize(0);
    // Arrays taken earlier may still be given back after this; Give stops at zero, so held_ does
    // not wrap.
    held_ = peak_ = spent_ = refusals_ = 0;
}

// The kept block is not part of held_, so dropping it changes only the spare's own fields.
void FbxIODecodeBudget::DropSpare() {
    delete[] spare_;
    spare_ = nullptr;
    spareCapacity_ = 0;
}

bool FbxIODecodeBudget::Spend(uint64_t bytes) {
    // Testing bytes against the limit first keeps limit_ - bytes from wrapping. With limit 100 and
    // 90 spent, a request of 20 is refused because 90 > 80.
    if (bytes > limit_ || spent_ > limit_ - bytes) {
        ++refusals_;
        return false;
    }
    // Give does not lower this count: decoding the same array again and again uses up the limit
    // even when each copy is freed.
    spent_ += bytes;
    return true;
}

// Checks the total spent first, then the bytes alive at once. Nothing is counted unless both fit,
// though the kept block may already have been dropped.
bool FbxIODecodeBudget::Take(uint64_t bytes) {
    if (bytes > limit_ || spent_ > limit_ - bytes) {
        ++refusals_;
        return false;
    }
    // The kept block yields before a request is refused. With limit 100, 50 held and 30 kept, a
    // request of 30 drops the spare (80 > 70) and then passes (50 <= 70).
    if (held_ + spareCapacity_ > limit_ - bytes)
        DropSpare();
    if (held_ > limit_ - bytes) {
        ++refusals_;
        return false;
    }
    held_ += bytes;
    spent_ += bytes;
    if (held_ > peak_)
        peak_ = held_;
    return true;
}

// On success a null block means the caller must allocate `capacity` bytes itself. Either way the
// caller later gives back `capacity`, not `bytes`, since that is what was added to held_.
bool FbxIODecodeBudget::TakeBlock(uint64_t bytes, uint8_t*& block, uint64_t& capacity) {
    block = nullptr;
    capacity = bytes;
    if (spare_ != nullptr && bytes <= spareCapacity_ && spareCapacity_ / kKeptBlockWaste <= bytes) {
        // Spend and not Take: only the work is new here, and Take could drop the very block about
        // to be handed out.
        if (!Spend(bytes))
            return false;
        // Its bytes were counted while it was kept: they are held now.
        block = spare_;
        capacity = spareCapacity_;
        spare_ = nullptr;
        spareCapacity_ = 0;
        held_ += capacity;
        if (held_ > peak_)
            peak_ = held_;
        return true;
    }
    return Take(bytes);
}

bool FbxIODecodeBudget::KeepBlock(uint8_t* block, uint64_t capacity) {
    // There is one spare, and a smaller block does not replace a larger one. The old spare is left
    // out of the limit test because it is dropped before the new one is stored.
    if (capacity < kSmallestKeptBlock || capacity < spareCapacity_ || held_ + capacity > limit_)
        return false;
    DropSpare();
    spare_ = block;
    spareCapacity_ = capacity;
    return true;
}

// A record's name is handed over as pointer and length; without a field both are empty.
void FbxIONoteFailedCheck(FbxStatus* checks, const char* check, uint64_t offset, const FbxIOField* field) {
    if (checks == nullptr)
        return;
    const std::string* name = field != nullptr ? &field->GetName() : nullptr;
    checks->SetFailedCheck(check, offset, name != nullptr ? name->data() : nullptr,
                           name != nullptr ? name->size() : 0);
}

// A scratch buffer with its size and the budget it is counted in, in one
// block; an array's block may be larger than the array.
struct FbxIOFieldInstance::Scratch {
    uint64_t size;
    // The usable bytes after the header, and the amount counted in held_ for an array; at least
    // `size`, and more when a larger kept block was reused.
    uint64_t capacity;
    // Stored here because the deleter gets nothing but the scratch pointer.
    FbxIODecodeBudget* budget;
    bool array;
    bool keepable;
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this) + kHeader; }
    static constexpr size_t kHeader = 32; // keeps the bytes 16-aligned
};

// The record sits at the start of its own block, so the scratch pointer is also the address that
// new[] returned.
void FbxIOFieldInstance::ScratchDeleter::operator()(Scratch* scratch) const {
    uint8_t* block = reinterpret_cast<uint8_t*>(scratch);
    if (scratch->budget != nullptr && scratch->array) {
        FbxIODecodeBudget* budget = scratch->budget;
        const uint64_t capacity = scratch->capacity;
        // Must come before KeepBlock, which adds the capacity to held_ in its limit test;
        // otherwise the same bytes would count twice and the block could be turned down.
        budget->Give(capacity);
        if (scratch->keepable && budget->KeepBlock(block, capacity))
            return;
    }
    delete[] block;
}

// The scratch buffer goes after this body, when the members are destroyed, and its deleter still
// uses the budget then.
FbxIOFieldInstance::~FbxIOFieldInstance() {
    if ((flags_ & kOwnsList) != 0)
        delete[](data_ - listPad_);
}

// Frees an owned list and forgets the values. The scratch buffer, the child positions and the
// store's offsets stay as they are.
void FbxIOFieldInstance::DropValues() {
    if ((flags_ & kOwnsList) != 0)
        delete[](data_ - listPad_);
    // The pointer and the ownership flag are cleared together, so neither a second call nor the
    // destructor frees the list again.
    data_ = nullptr;
    flags_ = 0;
    listPad_ = 0;
    listLength_ = 0;
    valueCount_ = 0;
    firstValue_ = 0;
}

// Gives null, with `code` untouched, for an ASCII instance or an index out of range. The binary
// getters start here, so this is their bounds check.
const uint8_t* FbxIOFieldInstance::Payload(int index, char& code) const {
    if (!IsBinary() || index < 0 || static_cast<uint32_t>(index) >= valueCount_)
        return nullptr;
    const uint32_t offset = store_->offsets[firstValue_ + static_cast<uint32_t>(index)];
    // Offsets point just past the type code and so are at least 1, which makes offset - 1 valid
    // for the first property too.
    code = static_cast<char>(data_[offset - 1]);
    return data_ + offset;
}

char FbxIOFieldInstance::BinaryValueType(int index) const {
    char code = 0;
    return Payload(index, code) != nullptr ? code : 'S';
}

void FbxIOFieldInstance::BeginAsciiValues(const FbxIOValueStore& store) {
    store_ = &store;
    // An instance's offsets are one run in the shared table, starting at its current end. Another
    // instance must not append until this one's values are complete.
    firstValue_ = static_cast<uint32_t>(store.offsets.size());
    valueCount_ = 0;
}

// Walks the list once, storing one offset per property and checking each size against the list.
// With a non-null list and ownsList, ownership passes to the instance at once, so the caller must
// not free the list even on failure.
bool FbxIOFieldInstance::IndexBinaryProperties(uint32_t count, uint32_t length, const uint8_t* list,
                                               bool byteSwap, bool ownsList, FbxIOValueStore& store,
                                               uint8_t pad) {
    DropValues();
    store_ = &store;
    // The flags were just cleared, so a record without a list counts as non-binary with no values.
    if (list == nullptr)
        return count == 0;
    data_ = list;
    listPad_ = pad;
    flags_ = static_cast<uint8_t>(kBinary | (ownsList ? kOwnsList : 0));
    listLength_ = length;
    // Every property takes at least two bytes: a hostile count cannot make
    // the offset table larger than the list.
    std::vector<uint32_t>& offsets = store.offsets;
    const size_t first = offsets.size();
    // Checked before the loop so that the table cannot grow first; the second half keeps
    // firstValue_ and its indices within 32 bits.
    bool ok = count <= length / 2 && first + count <= std::numeric_limits<uint32_t>::max();
    // 64 bits wide, so adding a stored 32-bit length to it cannot wrap before the comparison with
    // the list's length.
    uint64_t p = 0;
    for (uint32_t i = 0; ok && i < count; ++i) {
        if (p >= length) {
            ok = false;
            break;
        }
        const char code = static_cast<char>(list[p]);
        uint64_t size = FbxIOFixedPropertySize(code);
        if (size == 0 && (code == 'S' || code == 'R')) {
            if (p + 5 > length) {
                ok = false;
                continue;
            }
            // One code byte, a 4-byte length, then the text: a string of 3 bytes takes 5 + 3 = 8.
            size = 5 + static_cast<uint64_t>(LoadValue<uint32_t>(list + p + 1, byteSwap));
        } else if (size == 0) {
            if (!FbxIOIsArrayCode(code) || p + 13 > length) {
                ok = false;
                continue;
            }
            // An array has a 13-byte header: the code at 0, then three 4-byte fields, the last at
            // 9 being the length of the stored payload.
            size = 13 + static_cast<uint64_t>(LoadValue<uint32_t>(list + p + 9, byteSwap));
        }
        // Here p is below length, so the subtraction cannot wrap.
        if (size > length - p) {
            ok = false;
            break;
        }
        offsets.push_back(static_cast<uint32_t>(p + 1));
        p += size;
    }
    if (!ok) {
        // A list that does not index leaves no values behind: nothing can
        // read past it later.
        offsets.resize(first);
        // Also frees the list if it is owned.
        DropValues();
        return false;
    }
    firstValue_ = static_cast<uint32_t>(first);
    valueCount_ = count;
    return true;
}

// Takes ownership like IndexBinaryProperties, including on failure, but an owned list must start
// at the address new[] returned, as no pad is passed.
bool FbxIOFieldInstance::IndexDeferredArray(const uint8_t* list, bool ownsList, FbxIOValueStore& store) {
    DropValues();
    store_ = &store;
    std::vector<uint32_t>& offsets = store.offsets;
    // The list is not in data_ yet, so DropValues would not free it and this branch has to.
    if (list == nullptr || offsets.size() >= std::numeric_limits<uint32_t>::max()) {
        if (ownsList)
            delete[] list;
        return false;
    }
    data_ = list;
    flags_ = static_cast<uint8_t>(kBinary | kDeferred | (ownsList ? kOwnsList : 0));
    // Only the array's header is in memory.
    listLength_ = static_cast<uint32_t>(FbxIODeferredArray::kHeader);
    firstValue_ = static_cast<uint32_t>(offsets.size());
    // The array's code is byte 0 of the list, so its payload offset is 1.
    offsets.push_back(1);
    valueCount_ = 1;
    return true;
}

// Empty text gives its terminator, 0. In binary only code 'C' is read; other types give 0.
char FbxIOFieldInstance::GetChar(int index) const {
    if (const char* text = Text(index))
        return text[0];
    char code = 0;
    const uint8_t* payload = Payload(index, code);
    return (payload != nullptr && code == 'C') ? static_cast<char>(payload[0]) : 0;
}

// Wider values keep their low 8 bits, in text and binary alike: 300 reads as 44.
uint8_t FbxIOFieldInstance::GetByte(int index, bool byteSwap) const {
    if (const char* text = Text(index))
        return static_cast<uint8_t>(ParseInt32(text));
    char code = 0;
    uint64_t bits = 0;
    const uint8_t* payload = Payload(index, code);
    return (payload != nullptr && ScalarBits(code, payload, byteSwap, bits)) ? static_cast<uint8_t>(bits) : 0;
}

int16_t FbxIOFieldInstance::GetShort(int index, bool byteSwap) const {
    if (const char* text = Text(index))
        return static_cast<int16_t>(ParseInt32(text));
    char code = 0;
    uint64_t bits = 0;
    const uint8_t* payload = Payload(index, code);
    return (payload != nullptr && ScalarBits(code, payload, byteSwap, bits)) ? static_cast<int16_t>(bits) : 0;
}

uint32_t FbxIOFieldInstance::GetInt(int index, bool byteSwap) const {
    if (const char* text = Text(index))
        return ParseUInt32(text);
    char code = 0;
    uint64_t bits = 0;
    const uint8_t* payload = Payload(index, code);
    return (payload != nullptr && ScalarBits(code, payload, byteSwap, bits)) ? static_cast<uint32_t>(bits)
                                                                             : 0;
}

int64_t FbxIOFieldInstance::GetInt64(int index, bool byteSwap) const {
    if (const char* text = Text(index))
        return ParseInt64(text);
    char code = 0;
    uint64_t bits = 0;
    const uint8_t* payload = Payload(index, code);
    return (payload != nullptr && ScalarBits(code, payload, byteSwap, bits)) ? static_cast<int64_t>(bits) : 0;
}

// ParseDouble gets the first try; the words for infinity and NaN are matched by hand only when it
// fails.
double FbxIOParseFloatingText(const char* text) {
    double value = 0.0;
    if (ParseDouble(text, value))
        return value;
    const char* p = text;
    while (IsBlankChar(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // Setting bit 0x20 folds ASCII letters to lower case. A terminator becomes 0x20 and matches no
    // letter, so the scan stops there. Only the prefix counts, so "Infinity" matches "inf".
    auto startsWith = [p](const char* word) {
        for (size_t i = 0; word[i] != '\0'; ++i)
            if ((p[i] | 0x20) != word[i])
                return false;
        return true;
    };
    if (startsWith("inf"))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (startsWith("nan"))
        return negative ? -std::numeric_limits<double>::quiet_NaN()
                        : std::numeric_limits<double>::quiet_NaN();
    return 0.0;
}

float FbxIOFieldInstance::GetFloat(int index, bool byteSwap) const {
    if (const char* text = Text(index))
        return FbxIOFlushTinyFloat(RoundToFloat(FbxIOParseFloatingText(text)));
    char code = 0;
    const uint8_t* payload = Payload(index, code);
    if (payload == nullptr)
        return 0.0f;
    if (code == 'F')
        return FbxIOFlushTinyFloat(LoadValue<float>(payload, byteSwap));
    // Narrowing comes before the flush, so a double such as 1e-40, normal in its own type but too
    // small for a normal float, reads as 0. Integer properties are not converted and give 0.
    if (code == 'D')
        return FbxIOFlushTinyFloat(RoundToFloat(LoadValue<double>(payload, byteSwap)));
    return 0.0f;
}

double FbxIOFieldInstance::GetDouble(int index, bool byteSwap) const {
    if (const char* text = Text(index))
        return FbxIOFlushTinyDouble(FbxIOParseFloatingText(text));
    char code = 0;
    const uint8_t* payload = Payload(index, code);
    if (payload == nullptr)
        return 0.0;
    if (code == 'D')
        return FbxIOFlushTinyDouble(LoadValue<double>(payload, byteSwap));
    // Widened first and then tested against the double's range, so a tiny float that GetFloat
    // flushes to 0 keeps its value here.
    if (code == 'F')
        return FbxIOFlushTinyDouble(static_cast<double>(LoadValue<float>(payload, byteSwap)));
    return 0.0;
}

const char* FbxIOFieldInstance::GetBinaryString(int index, bool byteSwap) {
    char code = 0;
    const uint8_t* payload = Payload(index, code);
    if (payload == nullptr || code != 'S')
        return kEmptyText;
    uint64_t length = LoadValue<uint32_t>(payload, byteSwap);
    const uint64_t offset = static_cast<uint64_t>(payload - data_) + 4;
    const uint64_t available = listLength_ > offset ? listLength_ - offset : 0;
    // Clamped to the list, so the reads below stay inside it whatever length is stored.
    if (length > available)
        length = available;
    if (length == 0)
        return kEmptyText;
    const uint8_t* bytes = payload + 4;
    // "name\0\x01class" is the stored form of "class::name"; a NUL followed
    // by anything else ends the string.
    const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(bytes, 0, length));
    const size_t nameLength = nul != nullptr ? static_cast<size_t>(nul - bytes) : length;
    const bool withClass = nul != nullptr && nameLength + 1 < length && bytes[nameLength + 1] == 0x01;
    const size_t classStart = nameLength + 2;
    const size_t classLength = withClass ? length - classStart : 0;
    // For "Cube\0\x01Model" the length is 11, the name 4 and the class 11 - 6 = 5, so the result
    // "Model::Cube" takes 5 + 2 + 4 = 11 bytes plus the terminator.
    const size_t total = withClass ? classLength + 2 + nameLength : nameLength;
    uint8_t* out = NewScratch(total + 1);
    if (out == nullptr)
        return kEmptyText;
    size_t at = 0;
    if (withClass) {
        std::memcpy(out, bytes + classStart, classLength);
        out[classLength] = ':';
        out[classLength + 1] = ':';
        at = classLength + 2;
    }
    std::memcpy(out + at, bytes, nameLength);
    out[total] = '\0';
    return reinterpret_cast<const char*>(out);
}

// Text is decoded from Base64 into the scratch buffer; a binary value is returned as a pointer
// into the property list and lives as long as the list. No data gives null and size 0.
const void* FbxIOFieldInstance::GetRaw(int index, bool byteSwap, size_t& size) {
    size = 0;
    if (const char* text = Text(index)) {
        const size_t length = std::strlen(text);
        if (length == 0)
            return nullptr;
        // Four digits make three bytes, and up to three digits left over make at most two more, so
        // the 3 extra bytes cover the rest.
        uint8_t* out = NewScratch(length / 4 * 3 + 3);
        if (out == nullptr)
            return nullptr;
        uint32_t accumulator = 0;
        int bits = 0;
        size_t produced = 0;
        for (size_t i = 0; i < length && text[i] != '='; ++i) {
            const int digit = Base64Digit(text[i]);
            if (digit < 0)
                continue;
            accumulator = (accumulator << 6) | static_cast<uint32_t>(digit);
            bits += 6;
            // "TWE=" gives a byte after the second digit (12 bits, 4 left) and one after the third
            // (10 bits, 2 left); '=' ends it with 2 bytes. Older bits still in the accumulator are
            // cut off by the cast.
            if (bits >= 8) {
                bits -= 8;
                out[produced++] = static_cast<uint8_t>(accumulator >> bits);
            }
        }
        size = produced;
        return produced > 0 ? out : nullptr;
    }
    char code = 0;
    const uint8_t* payload = Payload(index, code);
    if (payload == nullptr || (code != 'R' && code != 'S'))
        return nullptr;
    // The indexing made sure that the length lies inside the list.
    const uint32_t length = LoadValue<uint32_t>(payload, byteSwap);
    if (length == 0)
        return nullptr;
    size = length;
    return payload + 4;
}

uint64_t FbxIOFieldInstance::GetValueOffset(int index) const {
    if (!IsBinary())
        return GetValueType(index) == 'a' ? childPosition_ : 0;
    char code = 0;
    if (Payload(index, code) == nullptr)
        return 0;
    const uint32_t offset = store_->offsets[firstValue_ + static_cast<uint32_t>(index)];
    // Only the header of a deferred array is in memory; its payload's place tells where it starts.
    if (IsDeferred())
        return FbxIODeferredArray::PayloadAt(data_) - FbxIODeferredArray::kHeader + offset - 1;
    // The property list ends where the children start, or with the record.
    const uint64_t listEnd = childPosition_ != 0 ? childPosition_ : childEnd_;
    // Counts back from the end of the list: if it ends at 200 and is 40 long, a first property
    // (offset 1) has its code at 160. An end smaller than the list gives 0.
    return listEnd >= listLength_ ? listEnd - listLength_ + offset - 1 : 0;
}

int64_t FbxIOFieldInstance::GetArrayDeclaredCount(int index, bool byteSwap) const {
    if (const char* text = Text(index)) {
        if (text[0] != '*')
            return -1;
        const char* end = nullptr;
        const int32_t n = ParseInt32(text + 1, &end);
        // When the parser consumed nothing after '*', there is no count.
        return end == text + 1 ? -1 : n;
    }
    char code = 0;
    const uint8_t* payload = Payload(index, code);
    if (payload == nullptr || !FbxIOIsArrayCode(code))
        return -1;
    return LoadValue<uint32_t>(payload, byteSwap);
}

uint8_t* FbxIOFieldInstance::NewScratch(uint64_t size, bool array, bool keepable) {
    static_assert(sizeof(Scratch) <= Scratch::kHeader, "the header holds the scratch record");
    // Goes first so that the old array's bytes return to the budget, and its block can become the
    // spare, before the new request is made. Earlier pointers into the scratch end here, even if
    // this call then fails.
    scratch_.reset();
    if (size == 0 || size > std::numeric_limits<size_t>::max() - Scratch::kHeader)
        return nullptr;
    FbxIODecodeBudget* budget = store_ != nullptr ? store_->budget : nullptr;
    uint8_t* block = nullptr;
    uint64_t capacity = size;
    // Only arrays are counted; strings and decoded raw data use the scratch without touching the
    // budget.
    if (array && budget != nullptr &&
        !(keepable ? budget->TakeBlock(size, block, capacity) : budget->Take(size)))
        return nullptr;
    if (block == nullptr) {
        block = new (std::nothrow) uint8_t[static_cast<size_t>(size) + Scratch::kHeader];
        platform::AdviseLargeWrite(block, static_cast<size_t>(size) + Scratch::kHeader);
    }
    if (block == nullptr) {
        if (array && budget != nullptr)
            budget->Give(size);
        return nullptr;
    }
    Scratch* scratch = reinterpret_cast<Scratch*>(block);
    scratch->size = size;
    scratch->capacity = capacity;
    scratch->budget = budget;
    scratch->array = array;
    scratch->keepable = keepable;
    scratch_.reset(scratch);
    return scratch->Bytes();
}

void FbxIOFieldInstance::ReleaseArray() {
    // A string or raw data in the scratch is left alone, so pointers to it stay valid.
    if (scratch_ && scratch_->array)
        scratch_.reset();
}

// The size asked for, without the header or the spare room of a reused block.
uint64_t FbxIOFieldInstance::GetScratchSize() const { return scratch_ ? scratch_->size : 0; }

} // namespace fbx
