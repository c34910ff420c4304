// "Properties70" blocks: properties found or created by name and type,
// their flag letters, values by type code, limits and enum items of user
// properties, children of compounds, blob values from binary data chunks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/core/data_type.h"
#include "fbx/core/date_time.h"
#include "fbx/core/fbx_blob.h"
#include "fbx/fileio/field_instance.h"
#include "tests/fbx7/fbx7_helpers.h"

using namespace fbx;
using namespace fbx7test;

namespace {

// Reads the records into an object of a class of its own ("Thing", id 1)
// and a node (id 2); answers the object of `id`.
struct Read {
    // A failed import is noted with EXPECT, since the ASSERT macros return from the function and
    // cannot be used in a constructor. The test therefore goes on, and the accessors have to cope
    // with objects that were never made.
    Read(std::vector<Record> records, Encoding encoding, std::vector<Record> nodeRecords = {}) {
        path = WriteFile({Objects({Object("Thing", 1, "thing", "", {Properties70(records)}),
                                   Object("Model", 2, "node", "Null", {Properties70(nodeRecords)})})},
                         encoding);
        ok = h.Import(path);
        EXPECT_TRUE(ok) << h.Status().GetErrorString();
    }
    FbxObject* Thing() const { return h.Object(1); }
    FbxNode* Node() const { return h.Node(2); }
    // Takes a path such as "Group|Child". Without an object it answers an invalid property, so a
    // failed import shows up as failed checks and not as a null pointer being followed.
    FbxProperty Find(const char* path) const {
        return Thing() ? Thing()->FindPropertyHierarchical(path) : FbxProperty();
    }

    // Kept so that a test can measure the file that was written.
    std::string path;
    // Owns the scene, so properties and objects taken from it are good only while this Read lives.
    Harness h;
    bool ok = false;
};

} // namespace

// Compares a property that the node class already has with one that the block has to create. Only
// the created one is marked as imported, and for both the animatable flag follows the letters of
// the record.
TEST(Fbx7Properties70, AClassPropertyIsSetWhereItIsAndANewOneIsMarkedAsRead) {
    for (Encoding encoding : kEncodings) {
        Read r(
            {P("Fresh", "double", "Number", "A", {Value::F64(2.5)})}, encoding,
            {P("Lcl Translation", "Lcl Translation", "", "", {Value::F64(1), Value::F64(2), Value::F64(3)})});
        ASSERT_NE(r.Node(), nullptr) << Name(encoding);
        const FbxProperty translation = r.Node()->FindProperty("Lcl Translation");
        const int before = r.Node()->GetPropertyCount();
        EXPECT_EQ(translation.Get<FbxDouble3>(), FbxDouble3(1, 2, 3)) << Name(encoding);
        // The class made it animatable; the record's letters take that away.
        EXPECT_FALSE(translation.GetFlag(FbxPropertyFlags::eAnimatable));
        EXPECT_FALSE(translation.GetFlag(FbxPropertyFlags::eImported));
        EXPECT_EQ(r.Node()->GetPropertyCount(), before);

        const FbxProperty fresh = r.Find("Fresh");
        ASSERT_TRUE(fresh.IsValid()) << Name(encoding);
        // The pair "double" and "Number" selects the number type.
        EXPECT_EQ(fresh.GetPropertyDataType(), FbxNumberDT);
        EXPECT_DOUBLE_EQ(fresh.Get<FbxDouble>(), 2.5);
        EXPECT_TRUE(fresh.GetFlag(FbxPropertyFlags::eImported));
        EXPECT_TRUE(fresh.GetFlag(FbxPropertyFlags::eAnimatable));
        EXPECT_FALSE(fresh.GetFlag(FbxPropertyFlags::eUserDefined));
    }
}

// Bits 7 to 10 lock the four members and bits 11 to 14 mute them. The character after "L" or "M"
// is a hexadecimal mask of members: "L3" gives 3 << 7 = 0x180 and "La" gives 10 << 7 = 0x500. A
// zero or no digit means all four, 15 << 7 = 0x780.
TEST(Fbx7Properties70, FlagLettersSetTheirBits) {
    struct Case {
        const char* letters;
        uint32_t expected; // of 0x2, 0x4, 0x10, 0x20 and the lock and mute bits
    };
    const Case cases[] = {
        {"", 0},
        {"A", 0x2},
        {"A+H", 0x2 | 0x4 | 0x20},
        {"HA", 0x2 | 0x20},
        {"L", 0x780}, // no member letter: all four
        {"L0", 0x780},
        {"Lf", 0x780},
        {"LA", 0x780 | 0x2}, // an upper-case letter after 'L' names all members
        {"L3", 0x180},
        {"La", 10 << 7},
        {"Le", 14 << 7},
        {"M", 0x7800},
        {"M1", 1 << 11},
        {"L2M4", (2 << 7) | (4 << 11)},
    };
    // New properties also carry bits that no letter asked for, such as the imported mark; the mask
    // leaves them out of the comparison.
    const uint32_t mask = 0x2 | 0x4 | 0x20 | 0x780 | 0x7800;
    for (Encoding encoding : kEncodings) {
        std::vector<Record> records;
        // One property for each case, named p0, p1 and so on, all in a single block.
        for (size_t i = 0; i < std::size(cases); ++i)
            records.push_back(P(("p" + std::to_string(i)).c_str(), "int", "Integer", cases[i].letters,
                                {Value::I32(static_cast<int32_t>(i))}));
        Read r(records, encoding);
        for (size_t i = 0; i < std::size(cases); ++i) {
            const FbxProperty p = r.Find(("p" + std::to_string(i)).c_str());
            ASSERT_TRUE(p.IsValid()) << cases[i].letters;
            EXPECT_EQ(p.GetFlags() & mask, cases[i].expected)
                << "\"" << cases[i].letters << "\" " << Name(encoding);
            // Each value is its case's index, so flags that disturbed the reading of the values,
            // or records that got mixed up, would show here.
            EXPECT_EQ(p.Get<FbxInt>(), static_cast<int>(i));
        }
    }
}

// Puts one property of each type into a single block, with some bad records among them, to show
// that the type decides how the values are read and that a bad record does not upset those after
// it.
TEST(Fbx7Properties70, ValuesAreReadByTheTypeOfTheProperty) {
    for (Encoding encoding : kEncodings) {
        Read r({P("Int", "int", "Integer", "", {Value::I32(-7)}), P("Bool", "bool", "", "", {Value::I32(1)}),
                P("Double", "double", "Number", "", {Value::F64(0.125)}),
                P("Float", "float", "", "", {Value::F32(1.5f)}),
                P("Text", "KString", "", "", {Value::String("words")}),
                P("Colour", "ColorRGB", "Color", "", {Value::F64(0.1), Value::F64(0.2), Value::F64(0.3)}),
                P("Vector", "Vector3D", "Vector", "", {Value::F64(4), Value::F64(5), Value::F64(6)}),
                P("Time", "KTime", "Time", "", {Value::I64(46186158000)}),
                P("Big", "ULongLong", "", "", {Value::I64(1234567890123LL)}),
                P("Choice", "enum", "", "", {Value::I32(2)}),
                P("When", "DateTime", "", "", {Value::String("18/06/2022 17:56:07.398")}),
                P("BadWhen", "DateTime", "", "", {Value::String("yesterday")}),
                P("Short", "Vector3D", "Vector", "", {Value::F64(9)}), // missing values read as 0
                P("Unknown", "NoSuchType", "NoSuchEither", "", {Value::I32(5)}),
                P("After", "int", "Integer", "", {Value::I32(8)})},
               encoding);
        EXPECT_EQ(r.Find("Int").Get<FbxInt>(), -7) << Name(encoding);
        EXPECT_TRUE(r.Find("Bool").Get<FbxBool>());
        EXPECT_EQ(r.Find("Bool").GetPropertyDataType(), FbxBoolDT);
        EXPECT_DOUBLE_EQ(r.Find("Double").Get<FbxDouble>(), 0.125);
        EXPECT_FLOAT_EQ(r.Find("Float").Get<FbxFloat>(), 1.5f);
        EXPECT_EQ(r.Find("Text").Get<FbxString>(), "words");
        EXPECT_EQ(r.Find("Colour").GetPropertyDataType(), FbxColorDT);
        EXPECT_EQ(r.Find("Colour").Get<FbxDouble3>(), FbxDouble3(0.1, 0.2, 0.3));
        EXPECT_EQ(r.Find("Vector").Get<FbxDouble3>(), FbxDouble3(4, 5, 6));
        // The time is compared as its raw count, with no conversion to seconds.
        EXPECT_EQ(r.Find("Time").Get<FbxTime>().Get(), 46186158000);
        // Written as a signed 64-bit number and read back as an unsigned one.
        EXPECT_EQ(r.Find("Big").Get<FbxULongLong>(), 1234567890123ULL);
        EXPECT_EQ(r.Find("Choice").Get<FbxInt>(), 2);
        // The text survives parsing and formatting again, down to the milliseconds.
        EXPECT_EQ(r.Find("When").Get<FbxDateTime>().ToString(), "18/06/2022 17:56:07.398");
        // Text that is no date gives an invalid date and does not fail the import.
        EXPECT_FALSE(r.Find("BadWhen").Get<FbxDateTime>().IsValid());
        EXPECT_EQ(r.Find("Short").Get<FbxDouble3>(), FbxDouble3(9, 0, 0));
        // With neither of its type names known, no property is created at all.
        EXPECT_FALSE(r.Find("Unknown").IsValid());
        // The value 5 of the skipped record must not be taken for this one.
        EXPECT_EQ(r.Find("After").Get<FbxInt>(), 8);
    }
}

// For a property with the letter "U", values after the first have a meaning of their own: for
// numbers the lower and upper limit, so 5, -1, 10 is a value of 5 between -1 and 10, and for an
// enum the list of its items.
TEST(Fbx7Properties70, UserPropertiesReadLimitsOrEnumItems) {
    for (Encoding encoding : kEncodings) {
        Read r({P("Ranged", "int", "Integer", "U", {Value::I32(5), Value::I32(-1), Value::I32(10)}),
                P("Scaled", "double", "Number", "U", {Value::F64(0.5), Value::F64(0.0), Value::F64(1.0)}),
                P("Mode", "enum", "", "U", {Value::I32(1), Value::String("first~~second")}),
                P("Wide", "LongLong", "", "U", {Value::I64(3), Value::I64(1), Value::I64(2)}),
                P("Point", "Vector3D", "Vector", "U", {Value::F64(1), Value::F64(2), Value::F64(3)}),
                P("Group", "Compound", "", "U", {}), P("Group|Child", "int", "Integer", "", {Value::I32(4)}),
                P("Missing|Child", "int", "Integer", "", {Value::I32(4)})},
               encoding);
        const FbxProperty ranged = r.Find("Ranged");
        EXPECT_EQ(ranged.Get<FbxInt>(), 5) << Name(encoding);
        EXPECT_TRUE(ranged.GetFlag(FbxPropertyFlags::eUserDefined));
        EXPECT_DOUBLE_EQ(ranged.GetMinLimit(), -1.0);
        EXPECT_DOUBLE_EQ(ranged.GetMaxLimit(), 10.0);
        EXPECT_DOUBLE_EQ(r.Find("Scaled").GetMaxLimit(), 1.0);

        const FbxProperty mode = r.Find("Mode");
        // The items are separated by "~", and the empty one between the two signs in
        // "first~~second" is dropped, which leaves two.
        ASSERT_EQ(mode.GetEnumCount(), 2) << Name(encoding);
        EXPECT_STREQ(mode.GetEnumValue(0), "first");
        EXPECT_STREQ(mode.GetEnumValue(1), "second");
        // The value is an index into the items, so 1 stands for "second".
        EXPECT_EQ(mode.Get<FbxInt>(), 1);

        // Long longs and vectors carry no limits.
        EXPECT_FALSE(r.Find("Wide").HasMinLimit());
        EXPECT_FALSE(r.Find("Point").HasMinLimit());
        EXPECT_EQ(r.Find("Point").Get<FbxDouble3>(), FbxDouble3(1, 2, 3));

        // A child of a compound made by the block, not one of a missing compound.
        EXPECT_EQ(r.Find("Group|Child").Get<FbxInt>(), 4) << Name(encoding);
        // The missing parent is not created on the way to its child either.
        EXPECT_FALSE(r.Find("Missing").IsValid());
        EXPECT_FALSE(r.Find("Missing|Child").IsValid());
    }
}

// The integer of a blob record is its total size, and the bytes follow in "BinaryData" children.
// The totals of 12, 8 and 16 against two chunks of six bytes cover an exact fit, a second chunk
// cut after two bytes, and four bytes left over.
TEST(Fbx7Properties70, BlobValuesComeFromBinaryDataChunks) {
    const std::vector<uint8_t> first = {1, 2, 3, 4, 5, 6};
    const std::vector<uint8_t> second = {7, 8, 9, 10, 11, 12};
    auto blob = [&](const char* name, int32_t total) {
        Record p = P(name, "Blob", "", "", {Value::I32(total)});
        p.children = {{"BinaryData", {Value::Raw(first)}}, {"BinaryData", {Value::Raw(second)}}};
        return p;
    };
    for (Encoding encoding : kEncodings) {
        Read r({blob("Exact", 12), blob("Cut", 8), blob("Short", 16), blob("Huge", 0x7FFFFFFF),
                P("After", "int", "Integer", "", {Value::I32(1)})},
               encoding);
        auto bytes = [&r](const char* name) {
            // Held in a local because the pointer from Access refers to its bytes, which must last
            // until they are copied.
            const FbxBlob value = r.Find(name).Get<FbxBlob>();
            const auto* data = static_cast<const uint8_t*>(value.Access());
            return std::vector<uint8_t>(data, data + value.Size());
        };
        EXPECT_EQ(bytes("Exact"), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}))
            << Name(encoding);
        // Chunks beyond the total are cut off; fewer bytes leave zeros.
        EXPECT_EQ(bytes("Cut"), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
        EXPECT_EQ(bytes("Short"), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 0}));
        // A total larger than the whole file is refused before anything is allocated.
        EXPECT_EQ(r.Find("Huge").Get<FbxBlob>().Size(), 0);
        // The refusal sets the status, yet the import still succeeds, as the check in Read's
        // constructor shows.
        EXPECT_STREQ(r.h.Status().GetErrorString(), "Error decoding binary data chunk");
        // The record after the refused one is read as usual.
        EXPECT_EQ(r.Find("After").Get<FbxInt>(), 1);
    }
}

TEST(Fbx7Properties70, BlobsOfASizeAndNoDataStayWithinTheFilesAllowanceTogether) {
    // Each blob may be as large as the file, and its zeros cost the file
    // nothing: together they stay within what the file may decode.
    const int blobs = 2000;
    // 25 * 2000 = 50000 bytes for each blob. Since every record takes more than 25 bytes, the file
    // is larger than that and no blob is refused for its own size. All together they would hold
    // 2000 * 50000 = 100000000 bytes.
    const int32_t total = 25 * blobs; // below the size of the file, whose records take more
    std::vector<Record> records;
    for (int i = 0; i < blobs; ++i)
        records.push_back(P(("B" + std::to_string(i)).c_str(), "Blob", "", "", {Value::I32(total)}));
    for (Encoding encoding : kEncodings) {
        Read r(records, encoding);
        uint64_t held = 0;
        int set = 0;
        for (int i = 0; i < blobs; ++i) {
            const int size = r.Find(("B" + std::to_string(i)).c_str()).Get<FbxBlob>().Size();
            // A blob is set in full or not at all; the allowance never leaves one partly filled.
            EXPECT_TRUE(size == 0 || size == total) << i;
            held += static_cast<uint64_t>(size);
            set += size == total;
        }
        // Some blobs must fit before the allowance is used up, and some must be refused after it;
        // only then does the limit below test anything.
        EXPECT_GT(set, 0) << Name(encoding);
        EXPECT_LT(set, blobs) << Name(encoding);
        EXPECT_LE(held, FbxIODecodeBudget::LimitForFileSize(Contents(r.path).size())) << Name(encoding);
        // The status has to say that a blob was the reason. The import itself has still succeeded.
        EXPECT_NE(std::string(r.h.Status().GetErrorString()).find("blob"), std::string::npos)
            << r.h.Status().GetErrorString();
    }
}

// Puts an object with an empty block beside one with no block. Both must end up with the same
// number of properties, and the one with the empty block has none to list.
TEST(Fbx7Properties70, EmptyAndMissingBlocksChangeNothing) {
    for (Encoding encoding : kEncodings) {
        Harness h;
        Record empty = Object("Thing", 1, "empty", "", {Properties70({})});
        // Has a "Version" child, so what it lacks is the property block and not its contents
        // altogether.
        Record none = Object("Thing", 2, "none", "", {{"Version", {Value::I32(1)}}});
        ASSERT_TRUE(h.Import(WriteFile({Objects({empty, none})}, encoding)));
        ASSERT_NE(h.Object(1), nullptr);
        ASSERT_NE(h.Object(2), nullptr);
        EXPECT_EQ(h.Object(1)->GetPropertyCount(), h.Object(2)->GetPropertyCount()) << Name(encoding);
        EXPECT_FALSE(h.Object(1)->GetFirstProperty().IsValid());
    }
}
