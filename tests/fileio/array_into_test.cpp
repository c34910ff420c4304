// Whole arrays read straight into a reader's storage, alone and in batches
// that decode on the file's threads: the same elements as the getters give,
// the empty result for what the getters refuse, within the decode allowance.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fbx/fileio/array_batch.h"
#include "fbx/fileio/decode_pool.h"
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
