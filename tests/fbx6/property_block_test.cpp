// Property blocks of 6.x files: "Properties70" and "Properties60" entries
// read into an object's properties, in binary and ASCII files.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fbx/core/data_type.h"
#include "fbx/core/fbx_object.h"
#include "fbx/core/property.h"
#include "fbx/core/status.h"
#include "fbx/fileio/field_instance.h"
#include "fbx/geometry/mesh.h"
#include "fbx/scene/node.h"
#include "tests/fbx6/fbx6_test_files.h"
#include "tests/support/bytes_stream.h"

using namespace fbx;
using namespace fbx::test6;

namespace {

// Writes one "Object" block to a file, reads its property entries into an object and leaves the
// checks to the test. ReadInto does the whole round: it writes the file, opens it with a new
// reader, steps into the block, lets the reader fill the object, and steps out again. The reader
// stays in the fixture after that, so a test can still ask its parser about the file. The objects
// come from the shared manager and do not depend on the reader's life.
struct PropertyBlocks : ::testing::Test, ReaderFixture {
    // Writes a file whose top-level "Object" block holds the records and
    // reads its property block into `object`; answers ReadProperties.
    // With `objectProperties` the block is read as the reader's own
    // ReadObjectProperties reads it.
    bool ReadInto(FbxObject* object, std::vector<Record> block, Encoding encoding, bool nodeEntries = true,
                  bool objectProperties = false) {
        const std::string path =
            WriteFile("props", {Record{"Object", {Value::String("x")}, block}}, encoding);
        // Assigning a new reader destroys the one from the previous call, so no parser state
        // carries over between files.
        reader = NewReader();
        EXPECT_TRUE(reader->FileOpenWithFlags(path.c_str(), 0)) << importer->GetStatus().GetErrorString();
        // The parser is reached through the reader, so this reference must not be used once
        // `reader` is replaced or reset.
        FbxIO& io = *reader->GetParser();
        // The parser moves inwards step by step: section, field, then the field's block. Entries
        // can be read only from inside the block, and the two End calls below undo the steps in
        // reverse order. EXPECT is used because ASSERT returns without a value and cannot stand in
        // a function that answers bool.
        EXPECT_TRUE(io.ProjectOpenMainSection());
        EXPECT_TRUE(io.FieldReadBegin("Object"));
        EXPECT_TRUE(io.FieldReadBlockBegin());
        // Stays true on the ReadObjectProperties path, which takes no answer from the call. Only
        // ReadProperties can turn it to false.
        bool found = true;
        if (objectProperties)
            reader->ReadObjectProperties(object);
        else
            found = reader->ReadProperties(object, io, nodeEntries);
        io.FieldReadBlockEnd();
        io.FieldReadEnd();
        return found;
    }
    // A new object for each case starts without the properties that an earlier read made.
    FbxObject* NewObject() { return FbxObject::Create(model.manager, "target"); }
    // Kept in the fixture because tests use the parser after ReadInto returns, for instance to ask
    // for the file size.
    std::unique_ptr<FbxFormat6Reader> reader;
};

} // namespace

TEST_F(PropertyBlocks, EveryValueKindIsReadByItsTypeCode) {
    for (Encoding encoding : kEncodings) {
        FbxObject* object = NewObject();
        ASSERT_TRUE(
            ReadInto(object,
                     {Properties60({
                         Property("Flag", "bool", "", {Value::I32(1)}),
                         Property("Count", "int", "", {Value::I32(-7)}),
                         Property("Big", "ULongLong", "", {Value::I64(1234567890123LL)}),
                         Property("Ratio", "float", "", {Value::F64(0.5)}),
                         Property("Length", "double", "", {Value::F64(2.25)}),
                         Property("Where", "Vector3D", "", {Value::F64(1), Value::F64(2), Value::F64(3)}),
                         Property("Tint", "ColorRGBA", "",
                                  {Value::F64(0.1), Value::F64(0.2), Value::F64(0.3), Value::F64(0.4)}),
                         Property("Label", "KString", "", {Value::String("hello")}),
                         Property("Mode", "enum", "", {Value::I32(2)}),
                         Property("When", "KTime", "", {Value::I64(46186158000LL)}),
                         Property("Far", "Distance", "", {Value::F64(3.5), Value::String("cm")}),
                         Property("Stamp", "DateTime", "", {Value::String("03/04/2020 10:11:12.013")}),
                     })},
                     encoding))
            << Name(encoding);
        EXPECT_TRUE(object->FindProperty("Flag").Get<FbxBool>()) << Name(encoding);
        EXPECT_EQ(object->FindProperty("Count").Get<FbxInt>(), -7);
        // The value does not fit in 32 bits, so a reader that narrowed it would fail here. It is
        // written as a signed 64-bit number and read back as unsigned.
        EXPECT_EQ(object->FindProperty("Big").Get<FbxULongLong>(), 1234567890123ULL);
        // 0.5 has an exact form in both float and double, so narrowing loses nothing and an exact
        // comparison holds.
        EXPECT_EQ(object->FindProperty("Ratio").Get<FbxFloat>(), 0.5f);
        EXPECT_EQ(object->FindProperty("Length").Get<FbxDouble>(), 2.25);
        const FbxDouble3 where = object->FindProperty("Where").Get<FbxDouble3>();
        EXPECT_EQ(where[0], 1.0);
        EXPECT_EQ(where[2], 3.0);
        // Index 3 is the last of four numbers, which shows that the colour was read with its
        // fourth component and not as a triple.
        EXPECT_EQ(object->FindProperty("Tint").Get<FbxDouble4>()[3], 0.4);
        EXPECT_EQ(object->FindProperty("Label").Get<FbxString>(), "hello");
        EXPECT_EQ(object->FindProperty("Mode").Get<FbxInt>(), 2);
        // The value reads back as an int, but the property's type must still be the enum type and
        // not a plain integer.
        EXPECT_EQ(object->FindProperty("Mode").GetPropertyDataType().GetType(), eFbxEnum);
        // Binary times are ticks; ASCII times of a 6.1 section too.
        EXPECT_EQ(object->FindProperty("When").Get<FbxTime>().Get(), 46186158000LL) << Name(encoding);
        // The entry holds a number and a unit text. The amount must come through unscaled, and the
        // comparison allows for float rounding.
        EXPECT_FLOAT_EQ(object->FindProperty("Far").Get<FbxDistance>().GetValue(), 3.5f);
        // The text is parsed into a date and formatted again, so a lost millisecond part or a
        // swapped day and month field would change the string.
        EXPECT_EQ(object->FindProperty("Stamp").Get<FbxDateTime>().ToString(),
                  FbxString("03/04/2020 10:11:12.013"));
        // Every property the block made is marked as made by a reader.
        EXPECT_TRUE(object->FindProperty("Count").GetFlag(FbxPropertyFlags::eImported));
    }
}

TEST_F(PropertyBlocks, WhichBlockIsRead) {
    struct Case {
        const char* what;
        std::vector<Record> block;
        bool found;
        // Zero doubles as the mark for "no such property", so a case must not store a real 0 in
        // "Pick".
        int value; // of "Pick", 0 when absent
    };
    // In the first case the Properties60 block is written first. A reader that took whichever
    // block came first would give 60, so the expected 70 shows a choice by name. The empty block
    // and the missing block both leave "Pick" absent and differ only in the answer of
    // ReadProperties.
    const std::vector<Case> cases = {
        {"70 wins over 60",
         {Properties60({Property("Pick", "int", "", {Value::I32(60)})}),
          Properties70({Property70("Pick", "int", "Integer", "", {Value::I32(70)})})},
         true,
         70},
        {"60 alone", {Properties60({Property("Pick", "int", "", {Value::I32(60)})})}, true, 60},
        {"an empty block", {Properties70({})}, true, 0},
        {"no block", {{"Version", {Value::I32(1)}}}, false, 0},
    };
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            FbxObject* object = NewObject();
            EXPECT_EQ(ReadInto(object, c.block, encoding), c.found) << c.what << ", " << Name(encoding);
            // Get is also called when "Pick" was never made, and must then give 0.
            EXPECT_EQ(object->FindProperty("Pick").Get<FbxInt>(), c.value)
                << c.what << ", " << Name(encoding);
            EXPECT_EQ(object->FindProperty("Pick").IsValid(), c.value != 0) << c.what;
        }
}

TEST_F(PropertyBlocks, TheDataTypeNameOfAProperties70EntryComesFirst) {
    for (Encoding encoding : kEncodings) {
        FbxObject* object = NewObject();
        // A Properties70 entry carries two type texts. "Named" has two usable ones that disagree,
        // "Fallback" has a usable first one only, and "Unknown" has none.
        ASSERT_TRUE(ReadInto(object,
                             {Properties70({
                                 Property70("Named", "double", "Number", "", {Value::F64(1.5)}),
                                 Property70("Fallback", "int", "NoSuchType", "", {Value::I32(4)}),
                                 Property70("Unknown", "NoSuchType", "", "", {Value::I32(4)}),
                             })},
                             encoding));
        // "double" and "Number" both hold a double, so the value could not tell them apart. The
        // data type can, and it must be the one from the second text.
        EXPECT_EQ(object->FindProperty("Named").GetPropertyDataType(), FbxNumberDT);
        // "NoSuchType" cannot be resolved, so the entry falls back to "int" and still gets its 4.
        EXPECT_EQ(object->FindProperty("Fallback").Get<FbxInt>(), 4);
        EXPECT_FALSE(object->FindProperty("Unknown").IsValid()) << "an unknown type name is skipped";
    }
}

TEST_F(PropertyBlocks, FlagLettersSetAndClearTheFourFlags) {
    for (Encoding encoding : kEncodings) {
        FbxObject* object = NewObject();
        FbxProperty existing = FbxProperty::CreateInObject(object, FbxNumberDT, "Existing");
        // These two flags are switched on beforehand because the entry's letters do not name them.
        // Without that, the test could not tell a cleared flag from one that was never set.
        existing.ModifyFlag(FbxPropertyFlags::eUserDefined | FbxPropertyFlags::eHidden, true);
        ASSERT_TRUE(
            ReadInto(object,
                     {Properties60({
                         Property("Existing", "double", "A+", {Value::F64(1)}),
                         Property("Fresh", "double", "UH", {Value::F64(2), Value::F64(0), Value::F64(5)}),
                     })},
                     encoding));
        // "A+" turns on both animation flags. The flags whose letters are missing are turned off,
        // so an entry replaces these four flags and does not add to them.
        EXPECT_TRUE(existing.GetFlag(FbxPropertyFlags::eAnimatable));
        EXPECT_TRUE(existing.GetFlag(FbxPropertyFlags::eAnimated));
        EXPECT_FALSE(existing.GetFlag(FbxPropertyFlags::eUserDefined));
        EXPECT_FALSE(existing.GetFlag(FbxPropertyFlags::eHidden));
        EXPECT_FALSE(existing.GetFlag(FbxPropertyFlags::eImported)) << "the property was there before";
        // Fresh did not exist before the read, so its flags come from "UH" alone. The two extra
        // numbers after its value belong to the 'U' entry, as the next test shows.
        const FbxProperty fresh = object->FindProperty("Fresh");
        EXPECT_TRUE(fresh.GetFlag(FbxPropertyFlags::eUserDefined));
        EXPECT_TRUE(fresh.GetFlag(FbxPropertyFlags::eHidden));
        EXPECT_FALSE(fresh.GetFlag(FbxPropertyFlags::eAnimatable));
    }
}

TEST_F(PropertyBlocks, UserEntriesCarryLimitsOrEnumItems) {
    for (Encoding encoding : kEncodings) {
        FbxObject* object = NewObject();
        // In a 'U' entry a number is followed by its lower and upper limit, so 3, -1, 10 means
        // value 3 within -1 to 10. An enum's value is followed by one text that holds its items,
        // separated by '~'.
        ASSERT_TRUE(
            ReadInto(object,
                     {Properties60({
                         Property("Amount", "Number", "U", {Value::F64(3), Value::F64(-1), Value::F64(10)}),
                         Property("Choice", "enum", "U", {Value::I32(2), Value::String("red~green~blue")}),
                         Property("Gaps", "enum", "U", {Value::I32(0), Value::String("a~~b~")}),
                         Property("None", "enum", "U", {Value::I32(0), Value::String("")}),
                     })},
                     encoding));
        const FbxProperty amount = object->FindProperty("Amount");
        EXPECT_EQ(amount.Get<FbxDouble>(), 3.0);
        EXPECT_EQ(amount.GetMinLimit(), -1.0);
        EXPECT_EQ(amount.GetMaxLimit(), 10.0);
        const FbxProperty choice = object->FindProperty("Choice");
        // ASSERT guards the lookup of item 2 below. "red~green~blue" has two separators and so
        // gives three items, numbered 0 to 2.
        ASSERT_EQ(choice.GetEnumCount(), 3);
        EXPECT_STREQ(choice.GetEnumValue(2), "blue");
        // The stored number is the index of an item, here 2 for "blue". Reading the item list must
        // leave it as it was.
        EXPECT_EQ(choice.Get<FbxInt>(), 2);
        const FbxProperty gaps = object->FindProperty("Gaps");
        // "a~~b~" splits into "a", an empty item and "b". Dropping the empty one would shift "b"
        // from index 2 to 1 and change what stored numbers mean.
        ASSERT_EQ(gaps.GetEnumCount(), 3) << "two '~' in a row give an empty item; a trailing one none";
        EXPECT_STREQ(gaps.GetEnumValue(1), "");
        EXPECT_EQ(object->FindProperty("None").GetEnumCount(), 0);
    }
}

TEST_F(PropertyBlocks, ChildrenOfCompoundsAndEntriesWithoutValue) {
    for (Encoding encoding : kEncodings) {
        FbxObject* object = NewObject();
        // The compound has to exist before the block is read. "Group|Inner" finds it and becomes
        // its child, while no property called "Lonely" is there for the second entry.
        FbxProperty group = FbxProperty::CreateInObject(object, FbxCompoundDT, "Group");
        ASSERT_TRUE(ReadInto(object,
                             {Properties70({
                                 Property70("Group|Inner", "int", "Integer", "", {Value::I32(5)}),
                                 Property70("Lonely|Inner", "int", "Integer", "", {Value::I32(6)}),
                                 Property70("Made", "Compound", "", "", {Value::I32(99)}),
                             })},
                             encoding));
        const FbxProperty inner = object->FindPropertyHierarchical("Group|Inner");
        ASSERT_TRUE(inner.IsValid());
        // The parent tells a real child apart from a root property that merely has the '|' in its
        // name.
        EXPECT_EQ(inner.GetParent(), group);
        EXPECT_EQ(inner.Get<FbxInt>(), 5);
        // Without the compound the whole text names one root property.
        const FbxProperty lonely = object->FindProperty("Lonely|Inner");
        ASSERT_TRUE(lonely.IsValid());
        EXPECT_EQ(lonely.GetParent(), object->RootProperty());
        EXPECT_EQ(lonely.Get<FbxInt>(), 6);
        const FbxProperty made = object->FindProperty("Made");
        ASSERT_TRUE(made.IsValid());
        // The entry came with the number 99, which a compound has no use for. The property must be
        // made as a compound all the same.
        EXPECT_EQ(made.GetPropertyDataType(), FbxCompoundDT);
    }
}

TEST_F(PropertyBlocks, AnExistingPropertyIsReadByItsOwnType) {
    for (Encoding encoding : kEncodings) {
        FbxObject* object = NewObject();
        // Made before the read with a colour type, while the file's entry for the same name says
        // "double".
        FbxProperty colour = FbxProperty::CreateInObject(object, FbxColorDT, "Colour");
        ASSERT_TRUE(ReadInto(object,
                             {Properties60({Property("Colour", "double", "",
                                                     {Value::F64(0.25), Value::F64(0.5), Value::F64(1)})})},
                             encoding));
        // Read as a double, the entry would supply one number. The second component being 0.5
        // proves that three were taken. The handle made before the read sees the new value because
        // the existing property was filled, not replaced.
        EXPECT_EQ(colour.Get<FbxDouble3>()[1], 0.5) << "read as a colour, not as the file's double";
    }
}

TEST_F(PropertyBlocks, NodeAttributeEntriesAreLeftOutWhenNotTaken) {
    for (Encoding encoding : kEncodings) {
        FbxObject* object = NewObject();
        // The false argument is `nodeEntries`, and the letter 'N' marks the entry as one for a
        // node's attribute. Skipping the entry does not change the answer, which is about the
        // block having been found.
        ASSERT_TRUE(ReadInto(object, {Properties60({Property("ForAttribute", "int", "N", {Value::I32(1)})})},
                             encoding, false));
        EXPECT_FALSE(object->FindProperty("ForAttribute").IsValid());
    }
}

namespace {

// The declared size and the chunks are independent of each other, so a test can state more or
// fewer bytes than it supplies. Each chunk becomes a BinaryData child, in the order given.
Record BlobEntry(int declared, std::vector<std::vector<uint8_t>> chunks) {
    Record entry = Property("Data", "Blob", "", {Value::I32(declared)});
    // The reference is not const so that the bytes can be moved out. That leaves the caller's data
    // alone, since `chunks` is this function's own copy.
    for (std::vector<uint8_t>& chunk : chunks)
        entry.children.push_back(Record{"BinaryData", {Value::Raw(std::move(chunk))}});
    entry.childBlock = true;
    return entry;
}

// Counts upwards from the first value, so Bytes(7, 6) gives 7 to 12 and a byte's value shows where
// it came from. Values past 255 would wrap round to 0 through the cast.
std::vector<uint8_t> Bytes(int from, int count) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<uint8_t>(from + i));
    return bytes;
}

} // namespace

TEST_F(PropertyBlocks, BlobsTakeTheirChunksUpToTheirSize) {
    struct Case {
        const char* what;
        int declared;
        std::vector<std::vector<uint8_t>> chunks;
        std::vector<uint8_t> expected;
    };
    // Holds 1 to 6 from the first chunk and 7 to 10 from the second. The declared size of 10 cuts
    // off the last two of the twelve bytes.
    std::vector<uint8_t> tenOfTwelve = Bytes(1, 6);
    const std::vector<uint8_t> second = Bytes(7, 6);
    tenOfTwelve.insert(tenOfTwelve.end(), second.begin(), second.begin() + 4);
    std::vector<uint8_t> shortOne = Bytes(1, 6);
    // The blob keeps its declared size of 10, so the six bytes supplied are followed by four
    // zeros.
    shortOne.resize(10, 0);
    const std::vector<Case> cases = {
        {"two chunks, extra bytes ignored", 10, {Bytes(1, 6), Bytes(7, 6)}, tenOfTwelve},
        {"size 0", 0, {Bytes(1, 6)}, {}},
        {"too few bytes: the rest stays zero", 10, {Bytes(1, 6)}, shortOne},
    };
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            FbxObject* object = NewObject();
            ASSERT_TRUE(ReadInto(object, {Properties60({BlobEntry(c.declared, c.chunks)})}, encoding));
            const FbxBlob blob = object->FindProperty("Data").Get<FbxBlob>();
            // The sizes must agree before the bytes are compared, because the comparison reads as
            // many bytes from the blob as are expected.
            ASSERT_EQ(blob.Size(), static_cast<int>(c.expected.size())) << c.what << ", " << Name(encoding);
            // An empty vector may have a null data pointer, and memcmp must not be given one even
            // for a length of 0.
            if (!c.expected.empty()) {
                EXPECT_EQ(std::memcmp(blob.Access(), c.expected.data(), c.expected.size()), 0) << c.what;
            }
        }
}

TEST_F(PropertyBlocks, ABlobNeverOutgrowsItsFile) {
    for (Encoding encoding : kEncodings) {
        FbxObject* object = NewObject();
        // 0x7FFFFFFF is the largest signed 32-bit number, so the entry claims almost 2 GB while
        // its single chunk holds 4 bytes. Reserving the declared size up front would take that
        // much memory for a tiny file.
        ASSERT_TRUE(ReadInto(object, {Properties60({BlobEntry(0x7FFFFFFF, {Bytes(1, 4)})})}, encoding));
        const FbxBlob blob = object->FindProperty("Data").Get<FbxBlob>();
        // Only a range is checked, because the limit follows the size of the file and that differs
        // between the encodings.
        EXPECT_GE(blob.Size(), 4);
        EXPECT_LT(blob.Size(), 4096) << "bounded by the few hundred bytes of the file";
        // The chunk is 1, 2, 3, 4, so the value 4 at index 3 shows that limiting the size kept the
        // data that was there.
        EXPECT_EQ(static_cast<const uint8_t*>(blob.Access())[3], 4);
    }
}

TEST_F(PropertyBlocks, BlobsOfASizeAndNoDataStayWithinTheFilesAllowanceTogether) {
    // Each blob may be as large as the file, and its zeros cost the file
    // nothing: together they stay within what the file may decode.
    const int blobs = 2000;
    std::vector<Record> entries;
    for (int i = 0; i < blobs; ++i)
        entries.push_back(Property("B" + std::to_string(i), "Blob", "", {Value::I32(0x7FFFFFFF)}));
    for (Encoding encoding : kEncodings) {
        FbxObject* object = NewObject();
        ASSERT_TRUE(ReadInto(object, {Properties60(entries)}, encoding));
        // The reader from ReadInto is still open, and its parser knows the size that limits a
        // single blob.
        const uint64_t fileSize = reader->GetParser()->GetFileSize();
        uint64_t held = 0;
        int set = 0;
        for (int i = 0; i < blobs; ++i) {
            const uint64_t size = static_cast<uint64_t>(
                object->FindProperty(("B" + std::to_string(i)).c_str()).Get<FbxBlob>().Size());
            // A blob is either granted in full, cut to the file's size, or left empty. A size in
            // between would mean that the last of the allowance was handed out in part.
            EXPECT_TRUE(size == 0 || size == fileSize) << i;
            held += size;
            set += size == fileSize;
        }
        // Together the two bounds show that the allowance ran out somewhere within the block: some
        // blobs got their size and some did not. ReadInto still answered true, so a refused blob
        // does not make the block count as missing.
        EXPECT_GT(set, 0) << Name(encoding);
        EXPECT_LT(set, blobs) << Name(encoding);
        // The limit is computed from the file size by the budget's own function, so this check
        // follows if that rule is changed.
        EXPECT_LE(held, FbxIODecodeBudget::LimitForFileSize(fileSize)) << Name(encoding);
        // The message names the property that was refused, and "B" begins the name of each entry
        // in this file.
        EXPECT_NE(std::string(importer->GetStatus().GetErrorString()).find("blob \"B"), std::string::npos)
            << importer->GetStatus().GetErrorString();
    }
}

TEST_F(PropertyBlocks, ABlobOfACallersStreamIsBoundedByTheBytesItHolds) {
    // A caller's stream tells no file size: the declared count still never
    // reserves more than the bytes the stream supplies.
    for (Encoding encoding : kEncodings) {
        // The file serves only as a way to get encoded bytes. The reader is given a stream over
        // them and never this path.
        const std::string path = WriteFile(
            "props",
            {Record{"Object", {Value::String("x")}, {Properties60({BlobEntry(0x7FFFFFFF, {Bytes(1, 4)})})}}},
            encoding);
        // Binary mode keeps line ends from being translated, which would change the bytes of a
        // binary file.
        std::ifstream in(path, std::ios::binary);
        // The stream is local to the loop body and is destroyed at the end of each pass, while
        // `reader` is a member and would outlive it.
        fbxtest::BytesStream stream(std::string(std::istreambuf_iterator<char>(in), {}));
        reader = NewReader();
        // Opening from a stream is the reason for not using ReadInto, which opens by path. The
        // steps that follow are the same as there and must keep the same order.
        ASSERT_TRUE(reader->FileOpenStreamData(&stream, nullptr)) << importer->GetStatus().GetErrorString();
        FbxIO& io = *reader->GetParser();
        ASSERT_TRUE(io.ProjectOpenMainSection());
        ASSERT_TRUE(io.FieldReadBegin("Object"));
        ASSERT_TRUE(io.FieldReadBlockBegin());
        FbxObject* object = NewObject();
        reader->ReadProperties(object, io, true);
        io.FieldReadBlockEnd();
        io.FieldReadEnd();
        const FbxBlob blob = object->FindProperty("Data").Get<FbxBlob>();
        EXPECT_GE(blob.Size(), 4) << Name(encoding);
        EXPECT_LT(blob.Size(), 4096) << Name(encoding);
        // The same bound again, now as an ASSERT, because index 3 is read next and must lie within
        // the blob.
        ASSERT_GE(blob.Size(), 4) << Name(encoding);
        EXPECT_EQ(static_cast<const uint8_t*>(blob.Access())[3], 4) << Name(encoding);
        reader.reset(); // closes the stream while it still exists
    }
}

TEST_F(PropertyBlocks, EntriesOfANodesAttribute) {
    for (Encoding encoding : kEncodings)
        for (bool objectProperties : {false, true}) {
            FbxNode* node = FbxNode::Create(model.manager, "node");
            FbxMesh* mesh = FbxMesh::Create(model.manager, "mesh");
            // The mesh has to be attached before the read, since the reader passes entries on to
            // the attribute the node has at that time.
            node->SetNodeAttribute(mesh);
            // The three entries cover the three routes: one marked 'N', one whose name already
            // exists on the mesh, and one known to neither object. The last argument selects which
            // of the reader's two methods handles them.
            ASSERT_TRUE(ReadInto(node,
                                 {Properties60({Property("Flagged", "int", "N", {Value::I32(1)}),
                                                Property("Casts Shadows", "bool", "", {Value::I32(0)}),
                                                Property("Neither", "int", "", {Value::I32(3)})})},
                                 encoding, true, objectProperties));
            // 'N' entries go to the attribute, except through ReadObjectProperties.
            EXPECT_EQ(mesh->FindProperty("Flagged").IsValid(), !objectProperties);
            EXPECT_FALSE(node->FindProperty("Flagged").IsValid());
            // An entry only the attribute has sets the attribute's property;
            // one found on neither is made on the node.
            EXPECT_FALSE(mesh->CastShadow.Get<FbxBool>());
            EXPECT_FALSE(node->FindProperty("Casts Shadows").IsValid());
            EXPECT_EQ(node->FindProperty("Neither").Get<FbxInt>(), 3);
        }
}
