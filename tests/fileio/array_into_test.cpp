// Whole arrays read straight into a reader's storage, alone and in batches
// that decode on the file's threads: the same elements as the getters give,
// the empty result for what the getters refuse, within the decode allowance.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fbx/fileio/array_batch.h"
#include "fbx/fileio/decode_pool.h"
#include "fbx/fileio/field_instance.h"
#include "tests/fileio/fileio_helpers.h"

using fbxtest::ArrayEncoding;
using fbxtest::BinaryOptions;
using fbxtest::Record;
using fbxtest::Value;
using fileiotest::OpenMain;

namespace {

std::vector<double> Wave(size_t n) {
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<double>(i % 977) * 0.25 - static_cast<double>(i % 13);
    return v;
}

std::vector<int32_t> Steps(size_t n) {
    std::vector<int32_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = (i % 4 == 3) ? ~static_cast<int32_t>(i / 2) : static_cast<int32_t>(i / 2);
    return v;
}

// What one read into storage gave: the count `done` saw, how often it ran,
// whether room was asked, and the elements.
template <typename T> struct Into {
    using Element = T;
    int count = -1;
    int calls = 0;
    bool asked = false;
    std::unique_ptr<T[]> storage;
    fbx::FbxIOArrayRoom<T> Room(bool refuse = false) {
        return [this, refuse](int n) -> T* {
            asked = true;
            if (refuse)
                return nullptr;
            storage.reset(new T[static_cast<size_t>(n)]());
            return storage.get();
        };
    }
    fbx::FbxIOArrayDone Done() {
        return [this](int n) {
            count = n;
            ++calls;
        };
    }
    std::vector<T> Elements() const {
        return count > 0 ? std::vector<T>(storage.get(), storage.get() + count) : std::vector<T>();
    }
};

} // namespace

// Every form an array stands in (raw, compressed, byte-swapped, ASCII)
// reads into storage as the getters read it.
TEST(ArrayInto, ElementsEqualThoseOfTheGetters) {
    const std::vector<double> doubles = Wave(5000);
    const std::vector<int32_t> ints = Steps(7000);
    const std::vector<uint8_t> flags = {0, 1, 5, 0, 255};
    struct Case {
        const char* what;
        bool ascii;
        bool bigEndian;
        ArrayEncoding encoding;
    };
    const Case cases[] = {
        {"raw", false, false, ArrayEncoding::Raw},
        {"zlib", false, false, ArrayEncoding::Zlib},
        {"big-endian raw", false, true, ArrayEncoding::Raw},
        {"big-endian zlib", false, true, ArrayEncoding::Zlib},
        {"ascii", true, false, ArrayEncoding::Raw},
    };
    for (const Case& c : cases) {
        const std::vector<Record> top = {{"D", {Value::ArrayF64(doubles, c.encoding)}},
                                         {"I", {Value::ArrayI32(ints, c.encoding)}},
                                         {"B", {Value::ArrayBool(flags, c.encoding)}},
                                         {"S", {Value::F64(2.5), Value::F64(3.5)}}};
        BinaryOptions options;
        options.bigEndian = c.bigEndian;
        auto p = OpenMain(c.ascii ? fileiotest::WriteAscii(top) : fileiotest::WriteBinary(top, options));
        ASSERT_TRUE(p->io.FieldReadBegin("D")) << c.what;
        Into<double> d;
        ASSERT_TRUE(p->io.FieldReadArrayInto<double>(d.Room(), d.Done())) << c.what;
        EXPECT_EQ(d.calls, 1) << c.what;
        EXPECT_EQ(d.Elements(), doubles) << c.what;
        p->io.FieldReadEnd();

        ASSERT_TRUE(p->io.FieldReadBegin("I")) << c.what;
        if (!c.ascii) { // an ASCII array is any type's
            EXPECT_FALSE(p->io.FieldReadArrayInto<double>(d.Room(), d.Done())) << c.what;
        }
        Into<int32_t> i;
        ASSERT_TRUE(p->io.FieldReadArrayInto<int32_t>(i.Room(), i.Done())) << c.what;
        EXPECT_EQ(i.Elements(), ints) << c.what;
        p->io.FieldReadEnd();

        ASSERT_TRUE(p->io.FieldReadBegin("B")) << c.what;
        Into<bool> b;
        ASSERT_TRUE(p->io.FieldReadArrayInto<bool>(b.Room(), b.Done())) << c.what;
        EXPECT_EQ(b.Elements(), (std::vector<bool>{false, true, true, false, true})) << c.what;
        // Nothing is left at the cursor.
        EXPECT_FALSE(p->io.FieldReadArrayInto<bool>(b.Room(), b.Done())) << c.what;
        EXPECT_EQ(b.calls, 1) << c.what;
        p->io.FieldReadEnd();

        // Values one by one are no array: the cursor stays for the reader's own reads.
        ASSERT_TRUE(p->io.FieldReadBegin("S")) << c.what;
        EXPECT_FALSE(p->io.FieldReadArrayInto<double>(d.Room(), d.Done())) << c.what;
        EXPECT_EQ(p->io.FieldReadD(), 2.5) << c.what;
    }
}

// What the getters give as the empty result reads as 0 elements; an array
// beyond the decode allowance is refused before any storage is asked for.
TEST(ArrayInto, UnreadableAndRefusedArraysReadAsEmpty) {
    const std::vector<int32_t> ints = Steps(1000);
    const std::vector<uint8_t> zeros(40u << 20, 0);
    const std::vector<uint8_t> packed = fbxtest::ZlibCompress(zeros, 9);
    auto intArray = [](uint32_t count, uint32_t encoding, const std::vector<uint8_t>& payload) {
        return Value::ArrayI32({}).WithCount(count).WithEncodingValue(encoding).WithTrailingBytes(payload);
    };
    std::vector<uint8_t> stream = fbxtest::ZlibCompress(
        std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(ints.data()),
                             reinterpret_cast<const uint8_t*>(ints.data() + ints.size())));
    std::vector<uint8_t> damaged = stream;
    damaged[damaged.size() / 2] ^= 0x10;
    struct Case {
        const char* what;
        Value value;
        bool refuse;
        bool asked;
    };
    const Case cases[] = {
        {"room refused", Value::ArrayI32(ints, ArrayEncoding::Zlib), true, true},
        {"damaged stream", intArray(1000, 1, damaged), false, true},
        {"one element more than the stream holds", intArray(1001, 1, stream), false, true},
        {"encoding 2", intArray(1000, 2, stream), false, false},
        {"beyond the decode allowance", intArray(10u << 20, 1, packed), false, false},
    };
    for (const Case& c : cases) {
        auto p = OpenMain(fileiotest::WriteBinary({{"A", {c.value}}}));
        ASSERT_TRUE(p->io.FieldReadBegin("A")) << c.what;
        Into<int32_t> i;
        ASSERT_TRUE(p->io.FieldReadArrayInto<int32_t>(i.Room(c.refuse), i.Done())) << c.what;
        EXPECT_EQ(i.count, 0) << c.what;
        EXPECT_EQ(i.calls, 1) << c.what;
        EXPECT_EQ(i.asked, c.asked) << c.what;
    }
}

// In a batch, large compressed arrays decode on the file's threads while the
// reader goes on into other blocks; the blocks they lie in stay loaded after
// the reader left them, and the completions run at Finish in read order.
TEST(ArrayInto, BatchedArraysOfBlocksLeftBehindDecodeWhole) {
    const std::vector<double> first = Wave(400000); // 3.2 MB: decoded on a thread
    const std::vector<int32_t> second = Steps(600000);
    const std::vector<double> small = Wave(100); // decoded at once
    Record a{"A", {}, {{"Big", {Value::ArrayF64(first, ArrayEncoding::Zlib)}}}};
    Record b{"B",
             {},
             {{"Big", {Value::ArrayI32(second, ArrayEncoding::Zlib)}},
              {"Small", {Value::ArrayF64(small, ArrayEncoding::Zlib)}}}};
    auto p = OpenMain(fileiotest::WriteBinary({{"Block", {}, {a, b}}}));
    ASSERT_TRUE(p->io.FieldReadBegin("Block"));
    ASSERT_TRUE(p->io.FieldReadBlockBegin());

    Into<double> big1, little;
    Into<int32_t> big2;
    std::vector<std::string> order;
    {
        fbx::FbxIOArrayBatch batch(p->io);
        // Each field of the entered block, read into its storage.
        auto read = [&](const char* field, auto& into, const char* name) {
            ASSERT_TRUE(p->io.FieldReadBegin(field));
            auto done = into.Done();
            using T = typename std::decay_t<decltype(into)>::Element;
            ASSERT_TRUE(p->io.FieldReadArrayInto<T>(
                into.Room(),
                [&order, name, done](int n) {
                    order.push_back(name);
                    done(n);
                },
                &batch));
            p->io.FieldReadEnd();
        };
        ASSERT_TRUE(p->io.FieldReadBegin("A"));
        ASSERT_TRUE(p->io.FieldReadBlockBegin());
        read("Big", big1, "first");
        p->io.FieldReadBlockEnd();
        p->io.FieldReadEnd();
        ASSERT_TRUE(p->io.FieldReadBegin("B"));
        ASSERT_TRUE(p->io.FieldReadBlockBegin());
        read("Big", big2, "second");
        read("Small", little, "small");
        p->io.FieldReadBlockEnd();
        p->io.FieldReadEnd();
        EXPECT_EQ(big1.calls + big2.calls + little.calls, 0); // nothing completes before Finish
        batch.Finish();
    }
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "small"}));
    EXPECT_EQ(big1.Elements(), first);
    EXPECT_EQ(big2.Elements(), second);
    EXPECT_EQ(little.Elements(), small);
    p->io.FieldReadBlockEnd();
}

// A record whose one value is a compressed array of a megabyte and more
// keeps the payload in the file until the array is read: the getters, a
// read into storage alone or in a batch, and a second read of the same
// value give the elements of the file, in either byte order, and the
// record's children stay where they were.
TEST(ArrayInto, LargeArraysLeftInTheFileReadAsTheirElements) {
    // Values that do not compress: the payload stays above a megabyte.
    std::vector<double> noise(300000);
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (double& v : noise) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        v = static_cast<double>(state >> 11) * 0x1p-40;
    }
    const std::vector<int32_t> ints = Steps(1000);
    for (bool bigEndian : {false, true}) {
        const std::string what = bigEndian ? "big-endian" : "little-endian";
        Record big{"Big", {Value::ArrayF64(noise, ArrayEncoding::Zlib)}, {{"Inner", {Value::I32(7)}}}};
        Record pair{"Pair", {Value::ArrayF64(noise, ArrayEncoding::Zlib), Value::I32(3)}};
        Record after{"After", {Value::ArrayI32(ints, ArrayEncoding::Zlib)}};
        BinaryOptions options;
        options.bigEndian = bigEndian;
        auto p = OpenMain(fileiotest::WriteBinary({{"Block", {}, {big, pair, after}}}, options));
        ASSERT_TRUE(p->io.FieldReadBegin("Block")) << what;
        ASSERT_TRUE(p->io.FieldReadBlockBegin()) << what;

        for (const char* field : {"Big", "Pair"}) {
            ASSERT_TRUE(p->io.FieldReadBegin(field)) << what << " " << field;
            EXPECT_EQ(p->io.FieldReadGetInstance()->GetArrayDeclaredCount(0, bigEndian),
                      static_cast<int64_t>(noise.size()))
                << what << " " << field;
            int count = 0;
            const double* values = p->io.FieldReadArrayD(count);
            EXPECT_EQ(std::vector<double>(values, values + count), noise) << what << " " << field;
            p->io.FieldReadEnd();
        }
        ASSERT_TRUE(p->io.FieldReadBeginIndex("Big", 0)) << what;
        Into<double> alone;
        ASSERT_TRUE(p->io.FieldReadArrayInto<double>(alone.Room(), alone.Done())) << what;
        EXPECT_EQ(alone.Elements(), noise) << what;
        ASSERT_TRUE(p->io.FieldReadBlockBegin()) << what;
        EXPECT_EQ(p->io.FieldReadIByName("Inner", 0), 7) << what;
        p->io.FieldReadBlockEnd();
        p->io.FieldReadEnd();

        Into<double> batched;
        {
            fbx::FbxIOArrayBatch batch(p->io);
            ASSERT_TRUE(p->io.FieldReadBeginIndex("Big", 0)) << what;
            ASSERT_TRUE(p->io.FieldReadArrayInto<double>(batched.Room(), batched.Done(), &batch)) << what;
            p->io.FieldReadEnd();
            batch.Finish();
        }
        EXPECT_EQ(batched.calls, 1) << what;
        EXPECT_EQ(batched.Elements(), noise) << what;
        EXPECT_EQ(p->io.FieldGetCount("After"), 1) << what;
        ASSERT_TRUE(p->io.FieldReadBegin("After")) << what;
        int count = 0;
        const int32_t* values = p->io.FieldReadArrayI(count);
        EXPECT_EQ(std::vector<int32_t>(values, values + count), ints) << what;
        p->io.FieldReadEnd();
        p->io.FieldReadBlockEnd();
    }
}

// The pool runs every piece of a group before Wait returns, with or without
// threads of its own.
TEST(ArrayInto, DecodePoolRunsAllWorkOfAGroup) {
    for (unsigned workers : {0u, 1u, 3u}) {
        fbx::FbxIODecodePool pool(workers);
        std::vector<int> results(64, 0);
        fbx::FbxIODecodePool::Group group;
        for (size_t i = 0; i < results.size(); ++i)
            pool.Post(group, [&results, i] { results[i] = static_cast<int>(i) * 3; });
        pool.Wait(group);
        for (size_t i = 0; i < results.size(); ++i)
            EXPECT_EQ(results[i], static_cast<int>(i) * 3) << workers << " workers";
    }
}

// Spare work is optional: a pool without threads drops it, one with threads
// runs it or drops it, and waiting for the group never waits for work that
// has not started. Preparing a block for writing changes none of its bytes,
// whether the writer writes beside the preparation or before it.
TEST(ArrayInto, SpareWorkAndPreparedBlocksChangeNothingWritten) {
    for (unsigned workers : {0u, 1u, 3u}) {
        fbx::FbxIODecodePool pool(workers);
        fbx::FbxIODecodePool::Group group;
        std::atomic<int> ran{0};
        for (int i = 0; i < 32; ++i)
            pool.PostSpare(group, [&ran] { ++ran; });
        int needed = 0;
        pool.Post(group, [&needed] { needed = 1; });
        pool.Wait(group);
        EXPECT_EQ(needed, 1) << workers << " workers";
        const int spare = ran.load();
        EXPECT_LE(spare, 32) << workers << " workers";
        if (workers == 0) {
            EXPECT_EQ(spare, 0);
        }

        const size_t bytes = size_t(24) << 20;
        std::unique_ptr<uint8_t[]> block(new uint8_t[bytes]);
        const auto pattern = [](size_t i) { return static_cast<uint8_t>(i * 7 + (i >> 12)); };
        for (size_t i = 0; i < bytes / 2; ++i)
            block[i] = pattern(i);
        pool.PrepareForWriteNow(block.get(), bytes);
        pool.PrepareForWrite(group, block.get(), bytes);
        for (size_t i = bytes / 2; i < bytes; ++i)
            block[i] = pattern(i);
        pool.Wait(group);
        size_t wrong = 0;
        for (size_t i = 0; i < bytes; ++i)
            wrong += block[i] != pattern(i) ? 1 : 0;
        EXPECT_EQ(wrong, 0u) << workers << " workers";
    }
}
