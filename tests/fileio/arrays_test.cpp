/*
 * Builds small binary and ASCII documents in which a record holds arrays, opens them through the
 * reader and compares what the array getters return with what was written. Binary values go from a
 * Value through WriteBinary and OpenMain to FieldReadBegin and a getter, while ASCII ones start as
 * plain text. A refused array shows as a count of 0, not as a failed open, so the checks look at
 * counts first and at elements after. The last two tests skip the documents and call the zlib
 * codec directly, for its size bound and for agreement between inflaters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fbx/fileio/zlib_codec.h"
#include "tests/fileio/fileio_helpers.h"

using fbxtest::ArrayEncoding;
using fbxtest::BinaryOptions;
using fbxtest::Record;
using fbxtest::Value;
using fileiotest::OpenMain;

namespace {

BinaryOptions Options(bool bigEndian = false) {
    BinaryOptions options;
    options.bigEndian = bigEndian;
    return options;
}

// Counts up from `from`: Iota(3) gives 0, 1, 2. A negative n would become a huge size in the cast.
std::vector<int32_t> Iota(int n, int from = 0) {
    std::vector<int32_t> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = from + i;
    return v;
}

// The bytes keep the host's order even when they go into a big-endian file. That does no harm
// here, because the tests using them compare the count and not the elements.
std::vector<uint8_t> BytesOfInts(const std::vector<int32_t>& v) {
    std::vector<uint8_t> bytes(v.size() * 4);
    std::memcpy(bytes.data(), v.data(), bytes.size());
    return bytes;
}

// An 'i' array given as count, encoding and a hand-made payload.
Value IntArray(uint32_t count, uint32_t encoding, const std::vector<uint8_t>& payload) {
    // The empty array adds no element bytes of its own, so the trailing bytes are the whole
    // payload, and count and encoding may contradict it.
    return Value::ArrayI32({}).WithCount(count).WithEncodingValue(encoding).WithTrailingBytes(payload);
}

// Gives the count that the int getter reports for a record A holding just this value. A missing
// record gives -1, so it cannot pass for a refused array, which gives 0.
int ReadIntCount(const Value& value, bool bigEndian = false) {
    auto p = OpenMain(fileiotest::WriteBinary({{"A", {value}}}, Options(bigEndian)));
    EXPECT_EQ(p->io.ProjectGetCurrentSection(), 0) << p->status.GetErrorString();
    if (!p->io.FieldReadBegin("A"))
        return -1;
    // Starting at -1 exposes a getter that returns without setting the count.
    int count = -1;
    p->io.FieldReadArrayI(count);
    return count;
}

} // namespace

TEST(Arrays, RawAndZlibPayloads) {
    const std::vector<int32_t> thousand = Iota(1000);
    const std::vector<uint8_t> stream = fbxtest::ZlibCompress(BytesOfInts(thousand));
    // Both streams are whole and valid, so the size alone can refuse them: 1001 ints are 4004
    // bytes and 999 are 3996, where a count of 1000 asks for 4000.
    const std::vector<uint8_t> longer = fbxtest::ZlibCompress(BytesOfInts(Iota(1001)));
    const std::vector<uint8_t> shorter = fbxtest::ZlibCompress(BytesOfInts(Iota(999)));
    std::vector<uint8_t> trailing = stream;
    trailing.push_back(0);
    // A zlib stream ends in a four-byte checksum, so cutting 6 bytes also takes the last two bytes
    // of compressed data.
    std::vector<uint8_t> cut(stream.begin(), stream.end() - 6);
    std::vector<uint8_t> corrupt = stream;
    // XOR with a non-zero value changes the byte whatever it was, and the middle lies between the
    // header and the checksum.
    corrupt[stream.size() / 2] ^= 0x55;
    struct Case {
        const char* what;
        Value value;
        int count;
    };
    // Three raw ints need 12 bytes, so a length of 11 is refused. In the last case 0x7FFFFFF0 ints
    // would need 8589934528 bytes, far more than a stream packed from 4000 bytes can expand to.
    const Case cases[] = {
        {"raw", Value::ArrayI32(thousand), 1000},
        {"zlib", Value::ArrayI32(thousand, ArrayEncoding::Zlib), 1000},
        {"hand-made zlib", IntArray(1000, 1, stream), 1000},
        {"raw length not count x size", Value::ArrayI32(Iota(3)).WithByteLength(11), 0},
        {"raw count 0", Value::ArrayI32({}), 0},
        {"encoding 2", Value::ArrayI32(Iota(3)).WithEncodingValue(2), 0},
        {"zlib with trailing bytes", IntArray(1000, 1, trailing), 0},
        {"zlib decoding to more", IntArray(1000, 1, longer), 0},
        {"zlib decoding to fewer", IntArray(1000, 1, shorter), 0},
        {"truncated zlib", IntArray(1000, 1, cut), 0},
        {"corrupt zlib", IntArray(1000, 1, corrupt), 0},
        {"empty zlib payload", IntArray(1000, 1, {}), 0},
        {"count beyond what the payload can expand to", IntArray(0x7FFFFFF0, 1, stream), 0},
    };
    for (const Case& c : cases)
        for (bool bigEndian : {false, true})
            EXPECT_EQ(ReadIntCount(c.value, bigEndian), c.count)
                << c.what << (bigEndian ? " big-endian" : "");
}

TEST(Arrays, ElementsComeOutInHostOrderAndAligned) {
    // 1e300 is beyond the range of a float, so a double that passed through one would come out
    // infinite and fail the comparison.
    const std::vector<double> doubles = {1.5, -2.0, 1e300};
    const std::vector<float> floats = {0.25f, 8.0f};
    for (bool bigEndian : {false, true}) {
        // A leading byte property shifts the payloads off their natural alignment.
        auto p = OpenMain(fileiotest::WriteBinary(
            {{"A",
              {Value::Char('x'), Value::ArrayF64(doubles), Value::ArrayF32(floats, ArrayEncoding::Zlib),
               Value::ArrayByte({250, 3}), Value::ArrayBool({0, 1, 5}), Value::ArrayI64({-5}),
               Value::ArrayI32({-1, 2}), Value::ArrayI32({7})}}},
            Options(bigEndian)));
        ASSERT_TRUE(p->io.FieldReadBegin("A"));
        EXPECT_EQ(p->io.FieldReadCH(), 'x');
        int count = 0;
        // The getters below follow the order in which the properties were written, since each
        // successful read moves the cursor to the next property.
        const double* d = p->io.FieldReadArrayD(count);
        ASSERT_EQ(count, 3);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(d) % alignof(double), 0u);
        EXPECT_EQ(std::vector<double>(d, d + 3), doubles);
        const float* f = p->io.FieldReadArrayF(count);
        EXPECT_EQ(std::vector<float>(f, f + count), floats);
        const uint8_t* bytes = p->io.FieldReadArrayOfByte(count);
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + count), (std::vector<uint8_t>{250, 3}));
        const bool* flags = p->io.FieldReadArrayOfBool(count);
        // A stored byte other than 0 reads as true, so 5 gives the same flag as 1.
        EXPECT_EQ(std::vector<bool>(flags, flags + count), (std::vector<bool>{false, true, true}));
        const int64_t* longs = p->io.FieldReadArrayLL(count);
        ASSERT_EQ(count, 1);
        EXPECT_EQ(longs[0], -5);
        const unsigned* unsignedInts = p->io.FieldReadArrayOfUInt(count);
        ASSERT_EQ(count, 2);
        // The unsigned getter takes an array of signed ints and keeps the bits: -1 becomes
        // 0xFFFFFFFF.
        EXPECT_EQ(unsignedInts[0], 0xFFFFFFFFu);
        // A reader of another type leaves the cursor where it was.
        p->io.FieldReadArrayD(count);
        // The count held 2 from the read before, so 0 proves that the refusing getter writes it.
        EXPECT_EQ(count, 0);
        const int* ints = p->io.FieldReadArrayI(count);
        ASSERT_EQ(count, 1);
        EXPECT_EQ(ints[0], 7);
    }
}

TEST(Arrays, AsciiArraysStandInAChildBlock) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<double> values;
    };
    // An empty list means that a count of 0 is expected. The number of values must match the
    // header, and the block must hold a single record. 1e-320 is below the smallest normal double,
    // about 2.2e-308, and is flushed to 0.
    const Case cases[] = {
        {"three values", "A: *3 {\n\ta: 1,2,3\n}\n", {1, 2, 3}},
        {"values over several lines", "A: *4 {\n\ta: 1,2,\n3,\n\t4\n}\n", {1, 2, 3, 4}},
        {"on one line", "A: *2 {a: 5,6}\n", {5, 6}},
        {"fewer values than declared", "A: *3 {\n\ta: 1,2\n}\n", {}},
        {"count 0", "A: *0 {\n}\n", {}},
        {"two records", "A: *1 {\n\ta: 1\n\tb: 2\n}\n", {}},
        {"header without a child block", "A: *3\nB: 1\n", {}},
        {"infinities and tiny values", "A: *3 {\n\ta: inf,-INF,1e-320\n}\n", {HUGE_VAL, -HUGE_VAL, 0.0}},
    };
    for (const Case& c : cases) {
        auto p = OpenMain(fileiotest::WriteText("; FBX 7.4.0 project file\n" + c.text));
        ASSERT_TRUE(p->io.FieldReadBegin("A")) << c.what;
        // The type is 'a' even for the cases whose array is refused afterwards, so it does not
        // tell whether the body can be read.
        EXPECT_EQ(p->io.FieldReadGetType(), 'a');
        int count = -1;
        const double* values = p->io.FieldReadArrayD(count);
        // With a count of 0 the range is empty and the pointer is not read through.
        EXPECT_EQ(std::vector<double>(values, values + count), c.values) << c.what;
    }

    auto p = OpenMain(
        fileiotest::WriteText("; FBX 7.4.0 project file\nB: *3 {\n\ta: 0,1,5\n}\nI: *2 {\n a: -1,7\n}\n"));
    ASSERT_TRUE(p->io.FieldReadBegin("B"));
    int count = 0;
    const bool* flags = p->io.FieldReadArrayOfBool(count);
    EXPECT_EQ(std::vector<bool>(flags, flags + count), (std::vector<bool>{false, true, true}));
    ASSERT_TRUE(p->io.FieldReadBegin("I"));
    const int* ints = p->io.FieldReadArrayI(count); // any reader takes an ASCII array
    EXPECT_EQ(std::vector<int>(ints, ints + count), (std::vector<int>{-1, 7}));
}

TEST(Arrays, InflationLimitFollowsTheZlibExpansionBound) {
    // Deflate expands at most about 1032 to 1, and 100 x 1032 is 103200, so this size sits right
    // on the bound.
    EXPECT_TRUE(fbx::FbxIOZlibCanInflateTo(100, 103200));
    EXPECT_FALSE(fbx::FbxIOZlibCanInflateTo(100, 200000));
    // The densest stream there is still fits the bound.
    const std::vector<uint8_t> zeros(10 << 20, 0);
    // 10 << 20 is 10485760 bytes. Zeros pack close to the 1032 to 1 ceiling, so a bound set
    // slightly too low would refuse this valid stream.
    const std::vector<uint8_t> packed = fbxtest::ZlibCompress(zeros, 9);
    EXPECT_TRUE(fbx::FbxIOZlibCanInflateTo(packed.size(), zeros.size()));
}

// Every inflater the build has takes and refuses the same streams and gives
// the same bytes: the stored checksum is verified, the stream must end at
// the payload's end and fill the array exactly.
TEST(Arrays, InflatersAgreeOnWholeAndDamagedStreams) {
    std::vector<uint8_t> data(300000);
    // The i * 7 part repeats after 256 bytes while i >> 9 changes it every 512, so the data
    // compresses well without being constant: byte 0 is 0 and byte 512 is 1.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>((i * 7) ^ (i >> 9));
    const std::vector<uint8_t> packed = fbxtest::ZlibCompress(data, 6);
    const std::vector<uint8_t> stored = fbxtest::ZlibCompress(data, 0);
    // Takes the bytes by value, so each damaged copy leaves the packed stream whole for the other
    // cases.
    auto with = [](std::vector<uint8_t> bytes, size_t at, uint8_t value) {
        bytes[at] = value;
        return bytes;
    };
    std::vector<uint8_t> trailing = packed;
    trailing.push_back(0x00);
    std::vector<uint8_t> dictionary = packed;
    // FDICT set, the header check made to hold again.
    const int flags = (dictionary[1] & 0xC0) | 0x20;
    // The two header bytes, read as one big-endian number, must be a multiple of 31. For 78 9C
    // hex, flags is 160 and 120 * 256 + 160 leaves 4, so 27 is added and the byte becomes 187. The
    // outer remainder turns an addition of 31 into 0.
    dictionary[1] = static_cast<uint8_t>(flags + (31 - (dictionary[0] * 256 + flags) % 31) % 31);
    struct Case {
        const char* what;
        std::vector<uint8_t> stream;
        size_t size;
        bool ok;
    };
    const Case cases[] = {
        {"compressed", packed, data.size(), true},
        {"stored blocks", stored, data.size(), true},
        {"one byte short of the array", packed, data.size() + 1, false},
        {"one byte more than the array", packed, data.size() - 1, false},
        {"trailing byte", trailing, data.size(), false},
        {"truncated", std::vector<uint8_t>(packed.begin(), packed.end() - 5), data.size(), false},
        {"checksum damaged", with(packed, packed.size() - 1, packed.back() ^ 0x01), data.size(), false},
        {"data damaged", with(packed, packed.size() / 2, packed[packed.size() / 2] ^ 0x10), data.size(),
         false},
        {"header check damaged", with(packed, 1, packed[1] ^ 0x01), data.size(), false},
        {"not deflate", with(packed, 0, 0x79), data.size(), false},
        {"preset dictionary", dictionary, data.size(), false},
    };
    const fbx::FbxIOInflater inflaters[] = {fbx::FbxIOInflater::kZlib, fbx::FbxIOInflater::kLibdeflate};
    for (const Case& c : cases) {
        for (const fbx::FbxIOInflater inflater : inflaters) {
            if (!fbx::FbxIOHasInflater(inflater))
                continue;
            // The fill value makes bytes that an inflater claims to have written, but did not,
            // show up in the comparison.
            std::vector<uint8_t> out(c.size, 0xCC);
            const bool ok =
                fbx::FbxIOInflateWhole(c.stream.data(), c.stream.size(), out.data(), out.size(), inflater);
            EXPECT_EQ(ok, c.ok) << c.what << " with inflater " << static_cast<int>(inflater);
            // After a refusal the buffer's content has no meaning, so the bytes are compared just
            // for a success that was expected.
            if (ok && c.ok) {
                EXPECT_EQ(out, data) << c.what << " with inflater " << static_cast<int>(inflater);
            }
        }
    }
    // If both inflaters were skipped, the loop would pass without checking anything; this requires
    // the default one to be in the build.
    EXPECT_TRUE(fbx::FbxIOHasInflater(fbx::FbxIODefaultInflater()));
}
