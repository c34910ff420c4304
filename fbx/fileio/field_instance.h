#pragma once
// One record of a block: its values (binary: an indexed property list; ASCII:
// value texts) and the file position of its child block. Getters never fail:
// an index out of range, a value of the wrong kind or an unreadable text gives
// 0, the empty string, no data or the empty array.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fbx {

class FbxIOFieldList;

class FbxIOFieldInstance {
public:
    FbxIOFieldInstance() = default;
    FbxIOFieldInstance(const FbxIOFieldInstance&) = delete;
    FbxIOFieldInstance& operator=(const FbxIOFieldInstance&) = delete;

    bool IsBinary() const { return list_ != nullptr; }
    int GetValueCount() const;
    // Binary: the property's type code; ASCII: 'a' for an array header ("*N"),
    // 'S' for every other text; 'S' for an index out of range.
    char GetValueType(int index) const;

    uint64_t GetChildPosition() const { return childPosition_; }
    // Binary children also know where their block must end.
    uint64_t GetChildEnd() const { return childEnd_; }
    void SetChildPosition(uint64_t position, uint64_t end = 0) {
        childPosition_ = position;
        childEnd_ = end;
    }

    // Appends a copy of the text; false on a binary instance or when the
    // instance's texts would pass 4 GiB.
    bool AddAsciiValue(const char* text, size_t length);
    // Records where each property's payload lies; false when a property runs
    // past the list or has an unknown code. With ownsList the instance frees the list.
    bool IndexBinaryProperties(uint32_t count, uint32_t length, const uint8_t* list, bool byteSwap,
                               bool ownsList);

    char GetChar(int index) const;
    uint8_t GetByte(int index, bool byteSwap = false) const;
    int16_t GetShort(int index, bool byteSwap) const;
    uint32_t GetInt(int index, bool byteSwap) const;
    int64_t GetInt64(int index, bool byteSwap) const;
    float GetFloat(int index, bool byteSwap) const;
    double GetDouble(int index, bool byteSwap) const;
    // Binary strings are built in the scratch buffer: valid until the next
    // getter of this instance that uses it.
    const char* GetString(int index, bool byteSwap);
    const void* GetRaw(int index, bool byteSwap, size_t& size);

    // A whole array of the element type, for T among bool, int8_t, uint8_t,
    // int16_t, uint16_t, int32_t, uint32_t, int64_t, uint64_t, float and double.
    // The empty result has count 0 and points at a static empty array.
    template <typename T> const T* GetArray(int index, bool byteSwap, const FbxIOFieldList& list, int& count);
    // The element count an array value declares (binary count field or the N
    // of "*N"); -1 when the value is no array.
    int64_t GetArrayDeclaredCount(int index, bool byteSwap) const;

    // Inflates a zlib payload into a new scratch buffer of exactly expectedSize
    // bytes; null when the stream is corrupt, has trailing bytes, or decodes to
    // another size.
    const uint8_t* InflateArray(const uint8_t* payload, uint64_t payloadLength, uint64_t expectedSize);

    uint32_t cursor = 0; // the next value to read

private:
    const uint8_t* Payload(int index, char& code) const;
    const char* Text(int index) const;
    uint8_t* NewScratch(uint64_t size);
    template <typename T> const T* GetBinaryArray(int index, bool byteSwap, int& count);
    template <typename T> const T* GetAsciiArray(int index, const FbxIOFieldList& list, int& count);

    // Binary form.
    const uint8_t* list_ = nullptr;
    std::unique_ptr<uint8_t[]> ownedList_;
    uint32_t listLength_ = 0;
    std::vector<uint32_t> offsets_; // payload of property i; its code is the byte before
    // ASCII form: the NUL-terminated texts laid end to end.
    std::string texts_;
    std::vector<uint32_t> textStarts_;

    uint64_t childPosition_ = 0;
    uint64_t childEnd_ = 0;
    std::unique_ptr<uint8_t[]> scratch_;
};

// Values of floating-point getters whose binary exponent is below -125
// (float) or -1021 (double) read as 0.
float FbxIOFlushTinyFloat(float value);
double FbxIOFlushTinyDouble(double value);

} // namespace fbx
