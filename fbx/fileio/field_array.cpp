// Whole arrays: raw or zlib-compressed binary payloads, and ASCII arrays
// whose elements stand in a child block.
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>

#include "fbx/core/number_text.h"
#include "fbx/core/status.h"
#include "fbx/fileio/ascii_array.h"
#include "fbx/fileio/ascii_source.h"
#include "fbx/fileio/byte_order.h"
#include "fbx/fileio/decode_pool.h"
#include "fbx/fileio/field_instance.h"
#include "fbx/fileio/field_list.h"
#include "fbx/fileio/read_placement.h"
#include "fbx/fileio/stream_filter.h"
#include "fbx/fileio/zlib_codec.h"

namespace fbx {

namespace {

template <typename T> struct ArrayTraits;
template <> struct ArrayTraits<bool> { static constexpr char kCode = 'b'; };
template <> struct ArrayTraits<int8_t> { static constexpr char kCode = 'c'; };
template <> struct ArrayTraits<uint8_t> { static constexpr char kCode = 'c'; };
template <> struct ArrayTraits<int16_t> { static constexpr char kCode = 'h'; };
template <> struct ArrayTraits<uint16_t> { static constexpr char kCode = 'h'; };
template <> struct ArrayTraits<int32_t> { static constexpr char kCode = 'i'; };
template <> struct ArrayTraits<uint32_t> { static constexpr char kCode = 'i'; };
template <> struct ArrayTraits<int64_t> { static constexpr char kCode = 'l'; };
template <> struct ArrayTraits<uint64_t> { static constexpr char kCode = 'l'; };
template <> struct ArrayTraits<float> { static constexpr char kCode = 'f'; };
template <> struct ArrayTraits<double> { static constexpr char kCode = 'd'; };

template <typename T> constexpr char FbxIOArrayCode() { return ArrayTraits<T>::kCode; }

template <typename T> const T* EmptyArray(int& count) {
    static const T kEmpty[1] = {};
    count = 0;
    return kEmpty;
}

const char kNotInflated[] = "compressed array does not inflate to its count";
const char kNotRead[] = "compressed array no longer in the file";

// Why the header of a binary array of `elements` (not 0) refuses it; null
// when its payload may be read.
const char* BinaryArrayRefusal(uint32_t elements, uint32_t encoding, uint32_t byteLength, uint64_t expected) {
    if (elements > static_cast<uint32_t>(std::numeric_limits<int>::max()))
        return "array count beyond what an int holds";
    if (encoding > 1)
        return "array of an unknown encoding";
    if (encoding == 0 && byteLength != expected)
        return "raw array size differs from its count";
    if (encoding == 1 && (byteLength == 0 || !FbxIOZlibCanInflateTo(byteLength, expected)))
        return "compressed array too short for its count";
    return nullptr;
}

} // namespace

void FbxIOFieldInstance::Refuse(const char* check, int index, const FbxIOFieldList& list) const {
    FbxIONoteFailedCheck(store_ != nullptr ? store_->checks : nullptr, check, GetValueOffset(index),
                         list.PeekCurrentField());
}

const uint8_t* FbxIOFieldInstance::InflateArray(const uint8_t* payload, uint64_t payloadLength,
                                                uint64_t expectedSize) {
    if (expectedSize == 0 || payloadLength == 0 || !FbxIOZlibCanInflateTo(payloadLength, expectedSize))
        return nullptr;
    uint8_t* out = NewScratch(expectedSize, true);
    if (out == nullptr)
        return nullptr;
    // The stream must end exactly at the payload's end and fill every element.
    if (!FbxIOInflateWhole(payload, static_cast<size_t>(payloadLength), out,
                           static_cast<size_t>(expectedSize))) {
        scratch_.reset();
        return nullptr;
    }
    return out;
}

std::unique_ptr<uint8_t[]> FbxIOFieldInstance::ReadDeferredPayload(const FbxIOFieldList& list, uint32_t length,
                                                                   const uint8_t*& bytes) const {
    FbxIOStreamFilter* stream = list.GetStream();
    if (stream == nullptr || !stream->IsOpen() || length == 0)
        return nullptr;
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[size_t(length) + kFbxIOReadPlacement]);
    if (!block)
        return nullptr;
    const uint64_t at = FbxIODeferredArray::PayloadAt(data_);
    uint8_t* payload = block.get() + FbxIOReadOffset(block.get(), at);
    // The pages are given their memory on all threads before the bytes come in.
    if (FbxIODecodePool* pool = list.GetDecodePool())
        pool->PrepareForWriteNow(payload, length);
    stream->Seek(static_cast<int64_t>(at), 0);
    if (stream->Read(payload, length) != length)
        return nullptr;
    bytes = payload;
    return block;
}

template <typename T>
const T* FbxIOFieldInstance::GetBinaryArray(int index, bool byteSwap, const FbxIOFieldList& list,
                                            int& count) {
    char code = 0;
    const uint8_t* payload = Payload(index, code);
    if (payload == nullptr || code != ArrayTraits<T>::kCode)
        return EmptyArray<T>(count);
    const uint32_t elements = LoadValue<uint32_t>(payload, byteSwap);
    const uint32_t encoding = LoadValue<uint32_t>(payload + 4, byteSwap);
    const uint32_t byteLength = LoadValue<uint32_t>(payload + 8, byteSwap);
    const uint8_t* data = payload + 12;
    const uint64_t expected = static_cast<uint64_t>(elements) * sizeof(T);
    if (elements == 0)
        return EmptyArray<T>(count);
    if (const char* refused = BinaryArrayRefusal(elements, encoding, byteLength, expected)) {
        Refuse(refused, index, list);
        return EmptyArray<T>(count);
    }

    const uint8_t* result = nullptr;
    if (encoding == 0) {
        // In place when it needs no change and its alignment allows; otherwise
        // an aligned copy in the scratch buffer.
        const bool inPlace = !std::is_same<T, bool>::value && (!byteSwap || sizeof(T) == 1) &&
                             reinterpret_cast<uintptr_t>(data) % alignof(T) == 0;
        if (inPlace) {
            count = static_cast<int>(elements);
            return reinterpret_cast<const T*>(data);
        }
        uint8_t* copy = NewScratch(expected, true);
        if (copy == nullptr)
            return EmptyArray<T>(count);
        std::memcpy(copy, data, static_cast<size_t>(expected));
        result = copy;
    } else if (IsDeferred()) {
        const uint8_t* deferredBytes = nullptr;
        const std::unique_ptr<uint8_t[]> deferred = ReadDeferredPayload(list, byteLength, deferredBytes);
        if (!deferred) {
            Refuse(kNotRead, index, list);
            return EmptyArray<T>(count);
        }
        result = InflateArray(deferredBytes, byteLength, expected);
        if (result == nullptr) {
            Refuse(kNotInflated, index, list);
            return EmptyArray<T>(count);
        }
    } else {
        // A refusal of the decode allowance is noted over this by the field parser.
        result = InflateArray(data, byteLength, expected);
        if (result == nullptr) {
            Refuse(kNotInflated, index, list);
            return EmptyArray<T>(count);
        }
    }
    uint8_t* writable = const_cast<uint8_t*>(result);
    if (byteSwap && sizeof(T) > 1)
        ReverseElements(writable, elements, sizeof(T));
    if (std::is_same<T, bool>::value)
        for (uint32_t i = 0; i < elements; ++i)
            writable[i] = writable[i] != 0 ? 1 : 0;
    count = static_cast<int>(elements);
    return reinterpret_cast<const T*>(result);
}

// The ASCII array at `index` converted into room(count), which answers
// storage for the checked count or null; fail() runs when the storage was
// given but the body does not read. The count written, or 0.
template <typename T, typename Room>
int FbxIOFieldInstance::ConvertAsciiArrayInto(int index, const FbxIOFieldList& list, Room& room) {
    const char* header = Text(index);
    if (header == nullptr || header[0] != '*')
        return 0;
    const char* end = nullptr;
    const int32_t declared = ParseInt32(header + 1, &end);
    // Without a child block there is nothing to read: the stream must not
    // be sent back to the start of the file.
    if (end == header + 1 || declared < 0) {
        Refuse("array without a count", index, list);
        return 0;
    }
    if (declared == 0)
        return 0;
    if (childPosition_ == 0) {
        Refuse("array without a block of elements", index, list);
        return 0;
    }

    FbxIOStreamFilter* stream = list.GetStream();
    if (stream == nullptr || !stream->IsOpen())
        return 0;
    T* out = nullptr;
    if (stream->ReadsNamedFile()) {
        // A plain body is converted straight from the file's bytes. The block
        // text holds at most two characters for every byte of the file after
        // the body's start, and each value takes two of them but the last:
        // a count beyond that is refused before anything is allocated.
        const int64_t size = stream->GetSize();
        const uint64_t left = size > 0 && static_cast<uint64_t>(size) > childPosition_
                                  ? static_cast<uint64_t>(size) - childPosition_
                                  : 0;
        if (static_cast<uint64_t>(declared) > left + 2) {
            Refuse("array count beyond the bytes after it", index, list);
            return 0;
        }
        out = room.Give(declared);
        if (out == nullptr)
            return 0;
        FbxIOAsciiShared* shared = list.GetAsciiShared();
        uint64_t closingBrace = 0;
        if (shared != nullptr) {
            auto known = shared->byStart.find(childPosition_);
            if (known != shared->byStart.end())
                closingBrace = known->second.closingBrace;
        }
        FbxIOAsciiSource source(*stream, shared != nullptr ? &shared->spareChunk : nullptr);
        source.Start(childPosition_);
        if (FbxIOConvertPlainAsciiArray<T>(source, declared, out, list.GetDecodePool(), closingBrace))
            return declared;
    }

    FbxIOEncoding encoding;
    FbxIOFieldList body(stream, childPosition_, 0, encoding);
    body.SetAsciiShared(list.GetAsciiShared());
    // Each value takes at least one character and a separator: the count
    // is checked against the text before anything is allocated for it.
    if (!body.LoadAsciiText() || static_cast<uint64_t>(declared) > body.GetAsciiTextSize() / 2 + 1) {
        if (out != nullptr)
            room.Fail();
        Refuse("array count beyond the text of its elements", index, list);
        return 0;
    }
    if (out == nullptr)
        out = room.Give(declared);
    if (out == nullptr)
        return 0;
    if (!body.ConvertAsciiArray<T>(declared, out)) {
        room.Fail();
        Refuse("array elements differ from its count", index, list);
        return 0;
    }
    return declared;
}

template <typename T>
const T* FbxIOFieldInstance::GetAsciiArray(int index, const FbxIOFieldList& list, int& count) {
    // The array lives in the scratch buffer.
    struct ScratchRoom {
        FbxIOFieldInstance& instance;
        T* given = nullptr;
        T* Give(int32_t n) {
            given =
                reinterpret_cast<T*>(instance.NewScratch(static_cast<uint64_t>(n) * sizeof(T), true, true));
            return given;
        }
        void Fail() { instance.scratch_.reset(); }
    };
    ScratchRoom room{*this};
    const int written = ConvertAsciiArrayInto<T>(index, list, room);
    if (written <= 0)
        return EmptyArray<T>(count);
    count = written;
    return room.given;
}

namespace {

// Decoded elements as the getters hand them out: in host byte order, and
// bools as 0 or 1.
template <typename T> void FinishElements(uint8_t* data, size_t count, bool byteSwap) {
    if (byteSwap && sizeof(T) > 1)
        ReverseElements(data, count, sizeof(T));
    if (std::is_same<T, bool>::value)
        for (size_t i = 0; i < count; ++i)
            data[i] = data[i] != 0 ? 1 : 0;
}

// Compressed arrays at least this large are worth a thread of their own.
constexpr uint64_t kSmallestPooledArray = 1u << 20;

} // namespace

template <typename T>
bool FbxIOFieldInstance::ReadArrayInto(int index, bool byteSwap, FbxIOFieldList& list,
                                       const FbxIOArrayRoom<T>& room, const FbxIOArrayDone& done,
                                       FbxIOArrayBatch* batch, const FbxIOArrayShape<T>& shape) {
    if (index < 0 || index >= GetValueCount())
        return false;
    // The room given, for the shape step.
    T* lastRoom = nullptr;
    const FbxIOArrayRoom<T> givenRoom = [&room, &lastRoom](int count) { return lastRoom = room(count); };
    FbxIODecodeBudget* budget = list.GetDecodeBudget();
    // Decoded bytes count against the allowance like those of the getters.
    auto take = [budget](uint64_t bytes) { return budget == nullptr || budget->Take(bytes); };
    auto give = [budget](uint64_t bytes) {
        if (budget != nullptr)
            budget->Give(bytes);
    };
    auto finish = [&](int count) {
        if (count > 0 && shape)
            shape(lastRoom, count);
        if (batch != nullptr)
            batch->Add(nullptr, count, done);
        else
            done(count);
    };

    if (!IsBinary()) {
        if (GetValueType(index) != 'a')
            return false;
        struct CallerRoom {
            const FbxIOArrayRoom<T>& room;
            std::function<bool(uint64_t)> take;
            std::function<void(uint64_t)> give;
            uint64_t bytes = 0;
            T* Give(int32_t n) {
                bytes = static_cast<uint64_t>(n) * sizeof(T);
                if (!take(bytes))
                    return nullptr;
                T* out = room(n);
                if (out == nullptr)
                    give(bytes);
                return out;
            }
            void Fail() { give(bytes); }
        };
        CallerRoom callerRoom{givenRoom, take, give};
        const int written = ConvertAsciiArrayInto<T>(index, list, callerRoom);
        if (written > 0 && shape && batch != nullptr &&
            static_cast<uint64_t>(written) * sizeof(T) >= kSmallestPooledArray) {
            // The values are in: a large array is shaped on the pool while
            // the reader converts the next one.
            T* elements = lastRoom;
            batch->Add(
                [shape, elements, written] {
                    shape(elements, written);
                    return true;
                },
                written, done, &list);
            return true;
        }
        finish(written);
        return true;
    }

    char code = 0;
    const uint8_t* payload = Payload(index, code);
    if (payload == nullptr || code != FbxIOArrayCode<T>())
        return false;
    const uint32_t elements = LoadValue<uint32_t>(payload, byteSwap);
    const uint32_t encoding = LoadValue<uint32_t>(payload + 4, byteSwap);
    const uint32_t byteLength = LoadValue<uint32_t>(payload + 8, byteSwap);
    const uint8_t* data = payload + 12;
    const uint64_t expected = static_cast<uint64_t>(elements) * sizeof(T);
    if (elements == 0) {
        finish(0);
        return true;
    }
    if (const char* refused = BinaryArrayRefusal(elements, encoding, byteLength, expected)) {
        Refuse(refused, index, list);
        finish(0);
        return true;
    }
    const int count = static_cast<int>(elements);
    if (encoding == 0) {
        // Raw elements lie in the file's bytes already: a copy, not a decode.
        T* out = givenRoom(count);
        if (out != nullptr) {
            std::memcpy(out, data, static_cast<size_t>(expected));
            FinishElements<T>(reinterpret_cast<uint8_t*>(out), elements, byteSwap);
        }
        finish(out != nullptr ? count : 0);
        return true;
    }
    if (!take(expected)) {
        finish(0);
        return true;
    }
    // A deferred payload comes from the file now; the decode frees it.
    std::shared_ptr<uint8_t> deferred;
    if (IsDeferred()) {
        const uint8_t* deferredBytes = nullptr;
        deferred.reset(ReadDeferredPayload(list, byteLength, deferredBytes).release(),
                       std::default_delete<uint8_t[]>());
        if (!deferred) {
            Refuse(kNotRead, index, list);
            give(expected);
            finish(0);
            return true;
        }
        data = deferredBytes;
    }
    T* out = room(count);
    if (out == nullptr) {
        give(expected);
        finish(0);
        return true;
    }
    auto decode = [data, byteLength, out, expected, elements, byteSwap, shape, deferred]() mutable {
        const bool inflated = FbxIOInflateWhole(data, byteLength, out, static_cast<size_t>(expected));
        deferred.reset();
        if (!inflated)
            return false;
        FinishElements<T>(reinterpret_cast<uint8_t*>(out), elements, byteSwap);
        if (shape)
            shape(out, static_cast<int>(elements));
        return true;
    };
    if (batch != nullptr && expected >= kSmallestPooledArray) {
        // Decoded on the pool; the completion runs on the reader's thread
        // while `list`, and with it the field, stays loaded.
        FbxStatus* checks = store_ != nullptr ? store_->checks : nullptr;
        const uint64_t offset = GetValueOffset(index);
        const FbxIOField* field = list.PeekCurrentField();
        batch->Add(
            decode, count,
            [done, give, expected, checks, offset, field](int written) {
                if (written == 0) {
                    give(expected);
                    FbxIONoteFailedCheck(checks, kNotInflated, offset, field);
                }
                done(written);
            },
            &list);
        return true;
    }
    const bool ok = decode();
    if (!ok)
        Refuse(kNotInflated, index, list);
    if (batch != nullptr) {
        batch->Add(nullptr, ok ? count : 0, [done, give, expected](int written) {
            if (written == 0)
                give(expected);
            done(written);
        });
        return true;
    }
    if (!ok)
        give(expected);
    done(ok ? count : 0);
    return true;
}

template <typename T>
const T* FbxIOFieldInstance::GetArray(int index, bool byteSwap, const FbxIOFieldList& list, int& count) {
    if (index < 0 || index >= GetValueCount())
        return EmptyArray<T>(count);
    return IsBinary() ? GetBinaryArray<T>(index, byteSwap, list, count)
                      : GetAsciiArray<T>(index, list, count);
}

#define FBX_IO_ARRAY_TYPE(T)                                                                                 \
    template const T* FbxIOFieldInstance::GetArray<T>(int, bool, const FbxIOFieldList&, int&);               \
    template bool FbxIOFieldInstance::ReadArrayInto<T>(int, bool, FbxIOFieldList&, const FbxIOArrayRoom<T>&, \
                                                       const FbxIOArrayDone&, FbxIOArrayBatch*,              \
                                                       const FbxIOArrayShape<T>&);
FBX_IO_ARRAY_TYPE(bool)
FBX_IO_ARRAY_TYPE(int8_t)
FBX_IO_ARRAY_TYPE(uint8_t)
FBX_IO_ARRAY_TYPE(int16_t)
FBX_IO_ARRAY_TYPE(uint16_t)
FBX_IO_ARRAY_TYPE(int32_t)
FBX_IO_ARRAY_TYPE(uint32_t)
FBX_IO_ARRAY_TYPE(int64_t)
FBX_IO_ARRAY_TYPE(uint64_t)
FBX_IO_ARRAY_TYPE(float)
FBX_IO_ARRAY_TYPE(double)
#undef FBX_IO_ARRAY_TYPE

} // namespace fbx
