#pragma once
// One record of a block: its values (binary: an indexed property list; ASCII:
// value texts) and the file position of its child block. Getters never fail:
// an index out of range, a value of the wrong kind or an unreadable text gives
// 0, the empty string, no data or the empty array.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fbx/fileio/array_batch.h"

namespace fbx {

class FbxIOField;
class FbxIOFieldList;
class FbxStatus;

// The bytes of decoded values (inflated, converted or copied arrays) of one
// open file: at most the limit are alive at once, and at most the limit are
// spent in all, counted with every copy a reader makes of what the file holds
// (Spend). A decode or copy that would pass the limit is refused, so a small
// hostile file cannot make memory or work out of proportion to its size.
// The block of a large converted ASCII array that went is kept for the next
// such array that fits it (fresh memory costs the system a clearing per
// page); it counts against the limit too and goes first when the limit needs
// its room.
class FbxIODecodeBudget {
public:
    // 32 MiB plus 16 bytes for every byte of the file (input_limits.h).
    static uint64_t LimitForFileSize(uint64_t fileSize);

    explicit FbxIODecodeBudget(uint64_t limit = LimitForFileSize(0)) : limit_(limit) {}
    ~FbxIODecodeBudget() { DropSpare(); }
    FbxIODecodeBudget(const FbxIODecodeBudget&) = delete;
    FbxIODecodeBudget& operator=(const FbxIODecodeBudget&) = delete;
    // Back to nothing held, with the default limit.
    void Reset();

    void SetLimit(uint64_t limit) { limit_ = limit; }
    uint64_t GetLimit() const { return limit_; }
    uint64_t GetHeld() const { return held_; }
    uint64_t GetPeak() const { return peak_; } // the most held at once
    uint64_t GetSpent() const { return spent_; }
    uint64_t GetKept() const { return spareCapacity_; }
    // Counts `bytes` that stay alive until Give; false (nothing counted)
    // when they pass the limit of what is held or what is spent.
    [[nodiscard]] bool Take(uint64_t bytes);
    // Counts `bytes` against what is spent only: a reader's copy whose
    // memory the budget does not follow.
    [[nodiscard]] bool Spend(uint64_t bytes);
    // How many takes or spends were refused.
    uint64_t GetRefusals() const { return refusals_; }
    void Give(uint64_t bytes) { held_ -= bytes < held_ ? bytes : held_; }

    // Counts `bytes` against the limit like Take; when the kept block fits,
    // it is handed out in `block` (as KeepBlock took it) and counted at its
    // capacity instead.
    [[nodiscard]] bool TakeBlock(uint64_t bytes, uint8_t*& block, uint64_t& capacity);
    // Offers the block of an array that went (allocated with new[], its
    // bytes already given back); true when it is kept, false when the caller
    // frees it. The block's use beyond `capacity` bytes is the caller's.
    [[nodiscard]] bool KeepBlock(uint8_t* block, uint64_t capacity);
    void DropSpare();

private:
    uint64_t limit_;
    uint64_t held_ = 0;
    uint64_t peak_ = 0;
    uint64_t spent_ = 0;
    uint64_t refusals_ = 0;
    uint8_t* spare_ = nullptr;
    uint64_t spareCapacity_ = 0;
};

// What the instances of one block share: the payload offsets of binary
// properties or the text offsets of ASCII values, and the ASCII text itself,
// in which the values stand terminated in place.
struct FbxIOValueStore {
    std::vector<uint32_t> offsets;
    std::string text;
    FbxIODecodeBudget* budget = nullptr; // none: decodes are not counted
    FbxStatus* checks = nullptr;         // where refused checks are noted; none: not noted
};

// Notes in `checks` (none: nothing is noted) that `check` refused the input
// at `offset`, while reading the record of `field` (none: no record).
void FbxIONoteFailedCheck(FbxStatus* checks, const char* check, uint64_t offset,
                          const FbxIOField* field = nullptr);

// What stands in memory for a record whose one value is a large compressed
// array left in the file: the array's code, element count, encoding and
// compressed length, then the file position of its payload.
struct FbxIODeferredArray {
    static constexpr uint64_t kHeader = 13;
    static constexpr uint64_t kSize = kHeader + sizeof(uint64_t);
    static void Write(uint8_t* list, const uint8_t* header, uint64_t payloadAt) {
        std::memcpy(list, header, kHeader);
        std::memcpy(list + kHeader, &payloadAt, sizeof payloadAt);
    }
    static uint64_t PayloadAt(const uint8_t* list) {
        uint64_t at;
        std::memcpy(&at, list + kHeader, sizeof at);
        return at;
    }
};

class FbxIOFieldInstance {
public:
    FbxIOFieldInstance() = default;
    ~FbxIOFieldInstance();
    FbxIOFieldInstance(const FbxIOFieldInstance&) = delete;
    FbxIOFieldInstance& operator=(const FbxIOFieldInstance&) = delete;

    bool IsBinary() const { return (flags_ & kBinary) != 0; }
    int GetValueCount() const { return static_cast<int>(valueCount_); }
    // Binary: the property's type code; ASCII: 'a' for an array header ("*N"),
    // 'S' for every other text; 'S' for an index out of range.
    char GetValueType(int index) const {
        if (IsBinary())
            return BinaryValueType(index);
        if ((flags_ & kAsciiArrays) == 0)
            return 'S'; // no value needs a look at its text
        const char* text = Text(index);
        return (text != nullptr && text[0] == '*') ? 'a' : 'S';
    }

    uint64_t GetChildPosition() const { return childPosition_; }
    // Binary children also know where their block must end; a binary record
    // without children keeps its end offset there too (GetValueOffset).
    uint64_t GetChildEnd() const { return childEnd_; }
    void SetChildPosition(uint64_t position, uint64_t end = 0) {
        childPosition_ = position;
        childEnd_ = end;
    }

    // ASCII values stand in the store's text; the loader appends their
    // offsets to the store as it meets them, always for the newest instance.
    void BeginAsciiValues(const FbxIOValueStore& store);
    // `first` is the value's first character once it stands terminated.
    void CountAsciiValue(char first) {
        ++valueCount_;
        if (first == '*')
            flags_ |= kAsciiArrays;
    }
    // Values known not to start with '*'.
    void CountAsciiValues(uint32_t count) { valueCount_ += count; }
    // Records where each property's payload lies; false when a property runs
    // past the list or has an unknown code, and the instance then holds no
    // values. With ownsList the instance frees the list (allocated with new[],
    // `pad` bytes before `list`).
    [[nodiscard]] bool IndexBinaryProperties(uint32_t count, uint32_t length, const uint8_t* list,
                                             bool byteSwap, bool ownsList, FbxIOValueStore& store,
                                             uint8_t pad = 0);
    // One compressed array whose payload stays in the file (`list` as
    // FbxIODeferredArray writes it); its decodes read the payload from the
    // stream of the list they are given.
    [[nodiscard]] bool IndexDeferredArray(const uint8_t* list, bool ownsList, FbxIOValueStore& store);
    bool IsDeferred() const { return (flags_ & kDeferred) != 0; }

    char GetChar(int index) const;
    uint8_t GetByte(int index, bool byteSwap = false) const;
    int16_t GetShort(int index, bool byteSwap) const;
    uint32_t GetInt(int index, bool byteSwap) const;
    int64_t GetInt64(int index, bool byteSwap) const;
    float GetFloat(int index, bool byteSwap) const;
    double GetDouble(int index, bool byteSwap) const;
    // Binary strings are built in the scratch buffer: valid until the next
    // getter of this instance that uses it.
    const char* GetString(int index, bool byteSwap) {
        if (IsBinary())
            return GetBinaryString(index, byteSwap);
        const char* text = Text(index);
        return text != nullptr ? text : "";
    }
    const void* GetRaw(int index, bool byteSwap, size_t& size);

    // A whole array of the element type, for T among bool, int8_t, uint8_t,
    // int16_t, uint16_t, int32_t, uint32_t, int64_t, uint64_t, float and double.
    // The empty result has count 0 and points at a static empty array.
    template <typename T> const T* GetArray(int index, bool byteSwap, const FbxIOFieldList& list, int& count);
    // The file position of a value, for the record of a refused check:
    // binary, its type code; ASCII, the child block of an array (where its
    // elements stand), else 0.
    uint64_t GetValueOffset(int index) const;
    // The element count an array value declares (binary count field or the N
    // of "*N"); -1 when the value is no array.
    int64_t GetArrayDeclaredCount(int index, bool byteSwap) const;
    // Frees an array held in the scratch buffer (the reader is done with it).
    void ReleaseArray();
    // Bytes held in the scratch buffer.
    uint64_t GetScratchSize() const;

    // The array at `index` read straight into storage that `room` gives (see
    // FbxIO::FieldReadArrayInto): false when the value is no array the
    // element type reads (nothing is asked, nothing runs). Otherwise `done`
    // runs exactly once, now or, for a large compressed array given to
    // `batch`, when the batch finishes; while it is pending `list` must not go.
    template <typename T>
    [[nodiscard]] bool ReadArrayInto(int index, bool byteSwap, FbxIOFieldList& list,
                                     const FbxIOArrayRoom<T>& room, const FbxIOArrayDone& done,
                                     FbxIOArrayBatch* batch, const FbxIOArrayShape<T>& shape);

    // Inflates a zlib payload into a new scratch buffer of exactly expectedSize
    // bytes; null when the stream is corrupt, has trailing bytes, or decodes to
    // another size.
    const uint8_t* InflateArray(const uint8_t* payload, uint64_t payloadLength, uint64_t expectedSize);

    uint32_t cursor = 0; // the next value to read

private:
    uint32_t listLength_ = 0;

    friend class FbxIOFieldList;
    struct Scratch;
    struct ScratchDeleter {
        void operator()(Scratch* scratch) const;
    };
    enum : uint8_t {
        kBinary = 1,
        kOwnsList = 2,
        kAsciiArrays = 4, // some ASCII value starts with '*'
        kDeferred = 8,    // one array, its payload in the file
    };

    const uint8_t* Payload(int index, char& code) const;
    char BinaryValueType(int index) const;
    const char* GetBinaryString(int index, bool byteSwap);
    const char* Text(int index) const {
        if (IsBinary() || index < 0 || static_cast<uint32_t>(index) >= valueCount_)
            return nullptr;
        return store_->text.data() + store_->offsets[firstValue_ + static_cast<uint32_t>(index)];
    }
    // An array's scratch counts against the budget; a keepable one may take
    // over the budget's kept block and leaves its own block there.
    uint8_t* NewScratch(uint64_t size, bool array = false, bool keepable = false);
    template <typename T>
    const T* GetBinaryArray(int index, bool byteSwap, const FbxIOFieldList& list, int& count);
    // The payload of the deferred array, read from the list's stream into a
    // block of its own, which it starts a little way into (`bytes`); null
    // when it cannot be read whole.
    std::unique_ptr<uint8_t[]> ReadDeferredPayload(const FbxIOFieldList& list, uint32_t length,
                                                   const uint8_t*& bytes) const;
    // Notes a refused check on the value at `index` of the list's current record.
    void Refuse(const char* check, int index, const FbxIOFieldList& list) const;
    template <typename T> const T* GetAsciiArray(int index, const FbxIOFieldList& list, int& count);
    // An ASCII array body into the storage that `room` gives for its checked count.
    template <typename T, typename Room>
    int ConvertAsciiArrayInto(int index, const FbxIOFieldList& list, Room& room);
    void DropValues();

    // Binary: the property list; ASCII: the store's text.
    const uint8_t* data_ = nullptr;
    const FbxIOValueStore* store_ = nullptr;
    uint32_t firstValue_ = 0; // of this instance's offsets in the store
    uint32_t valueCount_ = 0;
    uint64_t childPosition_ = 0;
    uint64_t childEnd_ = 0;
    std::unique_ptr<Scratch, ScratchDeleter> scratch_;
    uint8_t flags_ = 0;
    uint8_t listPad_ = 0;
};

// Binary property codes: whether a code is an array's, and the size of a
// property (its code byte included) that the code alone gives; 0 for
// strings, raw data, arrays and unknown codes.
inline bool FbxIOIsArrayCode(char code) {
    switch (code) {
    case 'b':
    case 'c':
    case 'd':
    case 'f':
    case 'h':
    case 'i':
    case 'l':
        return true;
    default:
        return false;
    }
}

inline uint32_t FbxIOFixedPropertySize(char code) {
    switch (code) {
    case 'C':
    case 'Z':
        return 2;
    case 'Y':
        return 3;
    case 'I':
    case 'F':
        return 5;
    case 'D':
    case 'L':
        return 9;
    default:
        return 0;
    }
}

// Decimal text in the "C" locale, as ASCII values convert; infinities and
// NaN as strtod spells them.
double FbxIOParseFloatingText(const char* text);

// Values of floating-point getters whose binary exponent is below -125
// (float) or -1021 (double) read as 0.
inline float FbxIOFlushTinyFloat(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Biased exponents 0 and 1 are binary exponents below -125; zero keeps its sign.
    const uint32_t exponent = (bits >> 23) & 0xFF;
    return (exponent < 2 && value != 0.0f) ? 0.0f : value;
}

inline double FbxIOFlushTinyDouble(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const uint64_t exponent = (bits >> 52) & 0x7FF;
    return (exponent < 2 && value != 0.0) ? 0.0 : value;
}

} // namespace fbx
