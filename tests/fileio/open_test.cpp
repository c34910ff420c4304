/*
 * Checks how a scene is opened, from the recognition of a binary header or ASCII first line to the
 * reading of its sections, header info and stored password. The tests build records or raw text,
 * write them to disk or wrap them in a stream, and open them through a Parser, whose status then
 * holds the error code and message. Opening settles format and version; fields become readable
 * once a section is open, either through a separate call or through the flag that opens the main
 * section at once. Refusals are tested as closely as successes, with their codes and mostly their
 * exact texts.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include <cstring>
#include <string>
#include <vector>

#include "fbx/core/path_utils.h"
#include "fbx/fileio/file_base.h"
#include "fbx/fileio/file_header_info.h"
#include "fbx/fileio/stream.h"
#include "tests/fileio/fileio_helpers.h"
#include "tests/support/bytes_stream.h"

using fbxtest::BinaryOptions;
using fbxtest::Record;
using fbxtest::Value;
using fileiotest::Parser;

namespace {

// The header extension must stay the first record, because tests swap it by assigning to top[0].
// The identity records let the main section pass the check tested in FileIdentityCheck.
std::vector<Record> Body() {
    std::vector<Record> top = {fbxtest::HeaderExtension(7400)};
    for (Record& r : fbxtest::IdentityRecords())
        top.push_back(r);
    top.push_back({"Objects", {}, {{"Model", {Value::I64(1)}}}});
    return top;
}

// Sets just the number in the binary header. The version in the header extension is a separate
// field, so tests can make the two disagree.
BinaryOptions Version(uint32_t version, bool bigEndian = false) {
    BinaryOptions options;
    options.version = version;
    options.bigEndian = bigEndian;
    return options;
}

Record HeaderWith(std::vector<Record> children) {
    return Record{"FBXHeaderExtension", {}, std::move(children)};
}

} // namespace

TEST(Open, BinaryHeaderMagicAndByteOrder) {
    struct Case {
        const char* what;
        BinaryOptions options;
        int version;
        bool opens;
    };
    BinaryOptions alternate = Version(7400);
    alternate.alternateMagic = true;
    const Case cases[] = {
        {"little-endian", Version(7400), 7400, true},
        {"big-endian", Version(7400, true), 7400, true},
        {"alternate magic", alternate, 7400, true},
        {"64-bit headers", Version(7700), 7400, true}, // the header extension states 7400
    };
    for (const Case& c : cases) {
        Parser p;
        ASSERT_EQ(p.io.ProjectOpen(fileiotest::WriteBinary(Body(), c.options).c_str()), c.opens) << c.what;
        EXPECT_TRUE(p.io.IsBinary());
        EXPECT_EQ(p.io.GetFileVersion(), c.version) << c.what;
        // Opening the main section and counting a field shows that the records themselves are read
        // in the right byte order and header width, not only the magic.
        ASSERT_TRUE(p.io.ProjectOpenMainSection()) << c.what << ": " << p.status.GetErrorString();
        EXPECT_EQ(p.io.FieldGetCount("Objects"), 1);
    }

    // Magic A with one blank too few is no binary header; the ASCII test fails too.
    std::vector<uint8_t> bytes = fbxtest::WriteBinaryFbx(Body());
    // Overwriting the byte instead of removing it keeps every later offset in place, so the magic
    // alone is at fault.
    bytes[19] = 0;
    const std::string path = fileiotest::WriteBytes(bytes);
    Parser p;
    EXPECT_FALSE(p.io.ProjectOpen(path.c_str()));
    EXPECT_EQ(p.status.code, 1);
    EXPECT_EQ(p.status.message, "File is corrupted " + path);
}

TEST(Open, AsciiFirstLines) {
    // The product word of the oldest files, and the same in capitals.
    const std::string legacy = {0x46, 0x69, 0x6C, 0x6D, 0x62, 0x6F, 0x78};
    const std::string legacyCaps = {0x46, 0x49, 0x4C, 0x4D, 0x42, 0x4F, 0x58};
    struct Case {
        std::string line;
        int version; // -1: not an ASCII FBX header
    };
    // Case and extra blanks don't matter, but the semicolon, the dots and both closing words do.
    // 7.4.0 becomes 7400, while the two-digit minor part of 6.12.3 doesn't carry into the
    // thousands: 6203, not 7203. The older product word has exceptions: its 4.5 gives 4050, but
    // 4500 in capitals, and 1.5 gives 1000.
    const Case cases[] = {
        {"; FBX 7.4.0 project file", 7400},
        {"; fbx 7.4.0 PROJECT FILE", 7400},
        {";  FBX 7.4.0 Project File", 7400},
        {"; FBX 7.4 project file", 7400},
        {"; FBX 6.12.3 project file", 6203},
        {"# FBX 7.4.0 project file", -1},
        {"; FBX 7-4-0 project file", -1},
        {"; FBX 7.4.0 project", -1},
        {"; " + legacy + " 4.5 project file", 4050},
        {"; " + legacy + " 4.2 project file", 4200},
        {"; " + legacyCaps + " 4.5 project file", 4500},
        {"; " + legacy + " 1.5 project file", 1000},
    };
    for (const Case& c : cases) {
        Parser p;
        // Without this the rows for version 7400 would be refused as unsupported, whatever their
        // first line looks like.
        p.io.SetFbx7Support(true);
        const bool opened = p.io.ProjectOpen(fileiotest::WriteText(c.line + "\nA: 1\n").c_str());
        EXPECT_EQ(opened, c.version >= 0) << c.line;
        if (c.version >= 0) {
            EXPECT_EQ(p.io.GetFileVersion(), c.version) << c.line;
            EXPECT_FALSE(p.io.IsBinary());
        } else {
            // A line that isn't recognised gives code 1, unlike the code 6 of a version that is
            // recognised but refused.
            EXPECT_EQ(p.status.code, 1) << c.line;
        }
    }
}

TEST(Open, VersionAcceptance) {
    {
        Parser p;
        p.io.SetFbx7Support(false);
        EXPECT_FALSE(p.io.ProjectOpen(fileiotest::WriteBinary(Body()).c_str()));
        EXPECT_EQ(p.status.code, 6);
        EXPECT_EQ(p.status.message, "FBX file version 7.4.0 is not supported in this product");
        // Even after the refusal the version of the main section can be asked for, but no
        // extension sections are counted.
        EXPECT_EQ(p.io.ProjectGetSectionVersion(0), 7400);
        EXPECT_EQ(p.io.ProjectGetExtensionSectionCount(), 0);
    }
    {
        Parser p;
        std::vector<Record> top = Body();
        // The binary header says 7400 and the extension 8000. The extension's number decides, so
        // the message names 8.0.0.
        top[0] = fbxtest::HeaderExtension(8000);
        EXPECT_FALSE(p.io.ProjectOpen(fileiotest::WriteBinary(top, Version(7400)).c_str()));
        EXPECT_EQ(p.status.code, 6);
        EXPECT_EQ(p.status.message, "FBX file version 8.0.0 is not supported in this product");
    }
    {
        // Without "FBXVersion" the binary header's version stands.
        Parser p;
        std::vector<Record> top = Body();
        top[0] = HeaderWith({{"FBXHeaderVersion", {Value::I32(1003)}}});
        ASSERT_TRUE(p.io.ProjectOpen(fileiotest::WriteBinary(top, Version(6100)).c_str()));
        EXPECT_EQ(p.io.GetFileVersion(), 6100);
        EXPECT_TRUE(p.io.IsVersion2000OrLater());
    }
    {
        // The 2000-or-later flag comes from the first line, not from "FBXVersion".
        Parser p;
        std::vector<Record> top = {HeaderWith({{"FBXVersion", {Value::I32(6100)}}})};
        fbxtest::AsciiOptions ascii;
        // The two sources disagree on purpose: the file version becomes the 6100 of the field,
        // while the flag still follows the 1.0.0 of this line.
        ascii.firstLine = "; FBX 1.0.0 project file";
        ASSERT_TRUE(p.io.ProjectOpen(fileiotest::WriteAscii(top, ascii).c_str()));
        EXPECT_EQ(p.io.GetFileVersion(), 6100);
        EXPECT_FALSE(p.io.IsVersion2000OrLater());
    }
}

// Text without the usual first line is accepted if its header extension states a version; other
// text is reported as corrupted.
TEST(Open, AsciiWithoutFirstLineNeedsAStatedVersion) {
    Parser p;
    ASSERT_TRUE(p.io.ProjectOpen(
        fileiotest::WriteText("FBXHeaderExtension: {\n FBXVersion: 6100\n}\nA: 1\n").c_str()));
    EXPECT_EQ(p.io.GetFileVersion(), 6100);
    ASSERT_TRUE(p.io.ProjectOpenMainSection());
    EXPECT_EQ(p.io.FieldReadIByName("A"), 1);

    Parser plain;
    const std::string text = fileiotest::WriteText("just some text\n");
    EXPECT_FALSE(plain.io.ProjectOpen(text.c_str()));
    EXPECT_EQ(plain.status.message, "File is corrupted " + text);
    // The direct open skips that test: the very text refused above is taken as ASCII, with version
    // 1000.
    Parser direct;
    ASSERT_TRUE(direct.io.ProjectOpenDirect(text.c_str()));
    EXPECT_EQ(direct.io.GetFileVersion(), 1000);
    EXPECT_FALSE(direct.io.IsBinary());
}

TEST(Open, MissingFilesStreamsAndFileObjects) {
    const std::string missing = fbxtest::TempDir() + "nothing.fbx";
    Parser p;
    EXPECT_FALSE(p.io.ProjectOpen(missing.c_str()));
    EXPECT_EQ(p.status.code, 1);
    EXPECT_EQ(p.status.message, "Unable to open file " + missing);

    const std::vector<uint8_t> bytes = fbxtest::WriteBinaryFbx(Body());
    fbxtest::BytesStream stream(bytes);
    Parser s;
    // The last argument opens the main section as part of the call, so the field count below needs
    // no ProjectOpenMainSection.
    ASSERT_TRUE(s.io.ProjectOpenStream(&stream, nullptr, nullptr, false, true)) << s.status.GetErrorString();
    EXPECT_EQ(s.io.FieldGetCount("Objects"), 1);

    fbxtest::BytesStream refusing(bytes, false);
    Parser r;
    EXPECT_FALSE(r.io.ProjectOpenStream(&refusing, nullptr));
    char expected[128];
    // The message contains the two addresses, so the expected text has to be made at run time. The
    // cast to FbxStream comes first because the address of a base part can differ from that of the
    // whole object.
    std::snprintf(expected, sizeof expected, "Unable to open stream %p with data %p",
                  static_cast<const void*>(static_cast<fbx::FbxStream*>(&refusing)),
                  static_cast<const void*>(nullptr));
    EXPECT_EQ(r.status.message, expected);

    const std::string path = fileiotest::WriteBytes(bytes);
    fbx::FbxFileBase file;
    ASSERT_TRUE(file.Open(path.c_str(), fbx::FbxFileBase::eReadOnly, true));
    Parser f;
    ASSERT_TRUE(f.io.ProjectOpenFile(&file, nullptr, false, true));
    EXPECT_EQ(f.io.FieldGetCount("FileId"), 1);
    f.io.ProjectClose();
    EXPECT_FALSE(file.IsOpen()); // closed with the chain, but not destroyed: it is not owned
    // Opening the same object again proves that it outlived the close and can still be used.
    EXPECT_TRUE(file.Open(path.c_str(), fbx::FbxFileBase::eReadOnly, true));

    // A file object opened for writing as well is refused, though the one opened read-only above
    // was accepted.
    fbx::FbxFileBase readWrite;
    ASSERT_TRUE(readWrite.Open(path.c_str(), fbx::FbxFileBase::eReadWrite, true));
    Parser rw;
    EXPECT_FALSE(rw.io.ProjectOpenFile(&readWrite));
    EXPECT_EQ(rw.status.code, 1);
    EXPECT_EQ(rw.status.message, "Unknown error");
}

// When a folder scene.fbd stands beside scene.fbx, the project file inside it is read instead. The
// files differ in format and fields, so the result shows which one was taken.
TEST(Open, ProjectFolderBesideTheFile) {
    const std::string path = fbxtest::TempDir() + "proj/scene.fbx";
    fbxtest::WriteTempFile("proj/scene.fbx", std::string("; FBX 6.1.0 project file\nFrom: 1\n"));
    fbxtest::WriteTempFile("proj/scene.fbd/Project.bin", fbxtest::WriteBinaryFbx(Body()));
    // The full path is a cleaned one, in the system's separators.
    using fbx::FbxPathUtils;
    Parser bin;
    ASSERT_TRUE(bin.io.ProjectOpen(path.c_str()));
    // scene.fbx itself is ASCII, so a binary result can only come from Project.bin.
    EXPECT_TRUE(bin.io.IsBinary());
    EXPECT_EQ(bin.io.GetFullPath(), FbxPathUtils::Clean(fbxtest::TempDir() + "proj/scene.fbd/Project.bin"));
    bin.io.ProjectClose();

    // Project.bin is still there, so this also settles the order: with both present, Project.txt
    // wins.
    fbxtest::WriteTempFile("proj/scene.fbd/Project.txt", std::string("; FBX 6.1.0 project file\nText: 2\n"));
    Parser text;
    ASSERT_TRUE(text.io.ProjectOpen(path.c_str(), nullptr, false, true));
    EXPECT_EQ(text.io.FieldReadIByName("Text"), 2);
    EXPECT_EQ(text.io.GetFullPath(), FbxPathUtils::Clean(fbxtest::TempDir() + "proj/scene.fbd/Project.txt"));
    // Windows deletes no file that is still open.
    text.io.ProjectClose();
    // A Project.txt left behind would win over Project.bin in the first open of a later run in the
    // same temporary folder.
    EXPECT_TRUE(FbxPathUtils::Delete(fbxtest::TempDir() + "proj"));
}

TEST(Open, SectionsFromTheFooters) {
    BinaryOptions options = Version(7400);
    options.footerVersion = 7400;
    // The number after the records is the section's version. The first section has 0 and is
    // reported below as 4000; the second keeps its 7300.
    options.extensionSections = {fbxtest::Section{{{"Ext", {Value::I32(1)}}}, 0},
                                 fbxtest::Section{{{"Ext", {Value::I32(2)}}}, 7300}};
    Parser p;
    ASSERT_TRUE(p.io.ProjectOpen(fileiotest::WriteBinary(Body(), options).c_str()));
    EXPECT_EQ(p.io.ProjectGetExtensionSectionCount(), 2);
    EXPECT_EQ(p.io.ProjectGetSectionVersion(0), 7400);
    EXPECT_EQ(p.io.ProjectGetSectionVersion(1), 4000);
    EXPECT_EQ(p.io.ProjectGetSectionVersion(2), 7300);
    // There are sections 0 to 2, so 3 is out of range and gives 0 instead of an error.
    EXPECT_EQ(p.io.ProjectGetSectionVersion(3), 0);
    // Extensions count from 0, but section 0 is the main one, so extension 0 is section 1. The
    // stored values 1 and 2 follow the same shift.
    for (int extension = 0; extension < 2; ++extension) {
        ASSERT_TRUE(p.io.ProjectOpenExtensionSection(extension)) << p.status.GetErrorString();
        EXPECT_EQ(p.io.ProjectGetCurrentSection(), extension + 1);
        EXPECT_EQ(p.io.FieldReadIByName("Ext"), extension + 1);
        EXPECT_FALSE(p.io.ProjectOpenMainSection()); // a section is open
        // Needed before the next round, since a section can't be opened while another one is.
        p.io.ProjectCloseSection();
    }

    // The main section is parsed once and read again from its first field.
    ASSERT_TRUE(p.io.ProjectOpenMainSection());
    EXPECT_EQ(p.io.FieldGetCount("FBXHeaderExtension"), 0); // section 0 starts after it
    // A missing field returns the default passed in, here -1.
    EXPECT_EQ(p.io.FieldReadIByName("FBXVersion", -1), -1);
    ASSERT_TRUE(p.io.FieldReadBegin("Objects"));
    p.io.FieldReadEnd();
    // Reading moves forward: the only Objects field has been passed, so a second search finds
    // nothing until the section is closed and opened again.
    EXPECT_FALSE(p.io.FieldReadBegin("Objects"));
    p.io.ProjectCloseSection();
    ASSERT_TRUE(p.io.ProjectOpenMainSection());
    EXPECT_TRUE(p.io.FieldReadBegin("Objects"));

    Parser single;
    ASSERT_TRUE(single.io.ProjectOpen(fileiotest::WriteBinary(Body()).c_str()));
    // With no extension sections, section 1 doesn't exist.
    EXPECT_FALSE(single.io.ProjectOpenSection(1));
    EXPECT_EQ(single.status.code, 1);
    EXPECT_EQ(single.status.message, "Unknown error");
}

// A file passes with both identity fields and a footer, or with neither field and nothing but a
// plain footer, or nothing at all, after its records. One identity field alone fails, as does the
// pair without its footer.
TEST(Open, FileIdentityCheck) {
    std::vector<uint8_t> junk(5, 0x77);
    struct Case {
        const char* what;
        std::vector<Record> top;
        bool footer;
        std::vector<uint8_t> tail;
        bool opens;
    };
    const std::vector<Record> identity = fbxtest::IdentityRecords();
    const Case cases[] = {
        {"identity and footer", {identity[0], identity[1]}, true, {}, true},
        {"FileId alone", {identity[0]}, true, {}, false},
        {"CreationTime alone", {identity[1]}, true, {}, false},
        {"identity without the 16 footer bytes", {identity[0], identity[1]}, false, {}, false},
        {"no identity, nothing after the records", {{"A"}}, false, {}, true},
        {"no identity, a plain footer after the records", {{"A"}}, true, {}, true},
        {"no identity, other bytes after the records", {{"A"}}, false, junk, false},
    };
    for (const Case& c : cases) {
        BinaryOptions options = Version(7400);
        options.footer = c.footer;
        std::vector<uint8_t> bytes = fbxtest::WriteBinaryFbx(c.top, options);
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        Parser p;
        // The open succeeds in each row, even the bad ones; the identity is checked only when the
        // main section is opened.
        ASSERT_TRUE(p.io.ProjectOpen(fileiotest::WriteBytes(bytes).c_str())) << c.what;
        EXPECT_EQ(p.io.ProjectOpenMainSection(), c.opens) << c.what;
        if (!c.opens) {
            EXPECT_EQ(p.status.code, 7) << c.what;
            // The failed attempt must not leave a section marked as current.
            EXPECT_EQ(p.io.ProjectGetCurrentSection(), -1) << c.what;
        }
    }
}

TEST(Open, HeaderExtensionFillsTheHeaderInfo) {
    // The header always carries every group of fields, whatever versions it states, so a group
    // missing from the info was skipped because of a version and not for want of data.
    auto header = [](int headerVersion, int stampVersion, int ple) {
        return HeaderWith(
            {{"FBXHeaderVersion", {Value::I32(headerVersion)}},
             {"FBXVersion", {Value::I32(7400)}},
             {"CurrentCameraResolution",
              {},
              {{"CameraName", {Value::String("Producer")}},
               {"CameraResolutionMode", {Value::String("Fixed")}},
               {"CameraResolutionW", {Value::F64(640)}},
               {"CameraResolutionH", {Value::F64(480)}}}},
             {"CreationTimeStamp",
              {},
              {{"Version", {Value::I32(stampVersion)}},
               {"Year", {Value::I32(2024)}},
               {"Millisecond", {Value::I32(9)}}}},
             {"Creator", {Value::String("tool 1.0")}},
             {"OtherFlags", {}, {{"FlagPLE", {Value::I32(ple)}}, {"FlagIOPlugin", {Value::I32(1)}}}}});
    };
    struct Case {
        int headerVersion, stampVersion, ple;
        bool resolution, stamp, creator, flags, pleFlag;
    };
    // Resolution is read from header version 1001 on, the creator from 1002 and the flags from
    // 1003. The stamp of version 999 is not taken. In the last row a FlagPLE of 2 doesn't count as
    // set, while the plug-in flag beside it still does.
    const Case cases[] = {
        {1000, 1000, 1, false, false, false, false, false}, {1001, 1000, 1, true, false, false, false, false},
        {1002, 999, 1, true, false, true, false, false},    {1003, 1000, 1, true, true, true, true, true},
        {1003, 1000, 2, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        // Both formats must fill the info alike.
        for (bool binary : {true, false}) {
            const std::vector<Record> top = {header(c.headerVersion, c.stampVersion, c.ple), {"A"}};
            const std::string path = binary ? fileiotest::WriteBinary(top) : fileiotest::WriteAscii(top);
            Parser p;
            fbx::FbxIOFileHeaderInfo info;
            // The info is filled by the open itself; the main section stays closed here.
            ASSERT_TRUE(p.io.ProjectOpen(path.c_str(), nullptr, false, false, &info))
                << p.status.GetErrorString();
            EXPECT_EQ(info.mFileVersion, 7400);
            EXPECT_EQ(info.mDefaultRenderResolution.mIsOK, c.resolution) << c.headerVersion;
            if (c.resolution) {
                EXPECT_EQ(info.mDefaultRenderResolution.mCameraName, "Producer");
                EXPECT_EQ(info.mDefaultRenderResolution.mResolutionH, 480.0);
            }
            EXPECT_EQ(info.mCreationTimeStampPresent, c.stamp) << c.headerVersion;
            // A skipped stamp leaves its fields at zero, so the values are tested along with the
            // flag that says whether they are present.
            EXPECT_EQ(info.mCreationTimeStamp.mYear, c.stamp ? 2024 : 0);
            EXPECT_EQ(info.mCreationTimeStamp.mMillisecond, c.stamp ? 9 : 0);
            EXPECT_EQ(info.mCreator, c.creator ? "tool 1.0" : "");
            EXPECT_EQ(info.mIOPlugin, c.flags);
            EXPECT_EQ(info.mPLE, c.pleFlag);
        }
    }
}

TEST(Open, EncryptionType) {
    // The creator comes after the encryption type, so finding it in the info shows that the header
    // was read on past the unsupported type.
    auto top = [](int type) {
        return std::vector<Record>{HeaderWith({{"FBXHeaderVersion", {Value::I32(1003)}},
                                               {"FBXVersion", {Value::I32(7400)}},
                                               {"EncryptionType", {Value::I32(type)}},
                                               {"Creator", {Value::String("c")}}}),
                                   {"A"}};
    };
    Parser unsupported;
    fbx::FbxIOFileHeaderInfo info;
    EXPECT_FALSE(
        unsupported.io.ProjectOpen(fileiotest::WriteBinary(top(2)).c_str(), nullptr, false, false, &info));
    EXPECT_EQ(unsupported.status.code, 1);
    EXPECT_EQ(unsupported.status.message, "Encryption type is not supported");
    EXPECT_EQ(info.mCreator, "c"); // read all the same

    Parser encrypted; // no decrypting link: refused
    EXPECT_FALSE(encrypted.io.ProjectOpen(fileiotest::WriteBinary(top(1)).c_str()));
    // The flag outlives the refusal, so a caller can tell an encrypted file from a damaged one.
    EXPECT_TRUE(encrypted.io.IsEncrypted());

    Parser ascii; // ignored in ASCII files
    EXPECT_TRUE(ascii.io.ProjectOpen(fileiotest::WriteAscii(top(2)).c_str()));
}

// IsPasswordValid is more than a query: the right password also lifts the protection, while a
// wrong one leaves it in place. The order of the checks depends on this.
TEST(Open, StoredPassword) {
    struct Case {
        const char* field;
        const char* password;
    };
    // Either field can hold the password. The last row stores an empty one, and the file still
    // counts as protected.
    const Case cases[] = {{"NodeId", "secret"}, {"Param2a", "x"}, {"NodeId", ""}};
    for (const Case& c : cases) {
        std::vector<Record> top = Body();
        // The field holds the scrambled form, while IsPasswordValid is given the plain password.
        top.push_back({c.field, {Value::String(fbx::FbxIOScramblePassword(c.password))}});
        Parser p;
        ASSERT_TRUE(p.io.ProjectOpen(fileiotest::WriteBinary(top).c_str(), nullptr, false, true));
        EXPECT_TRUE(p.io.IsPasswordProtected()) << c.field;
        EXPECT_FALSE(p.io.IsPasswordValid("wrong"));
        EXPECT_TRUE(p.io.IsPasswordProtected());
        EXPECT_TRUE(p.io.IsPasswordValid(c.password));
        EXPECT_FALSE(p.io.IsPasswordProtected());
    }
    Parser open;
    ASSERT_TRUE(open.io.ProjectOpen(fileiotest::WriteBinary(Body()).c_str(), nullptr, false, true));
    EXPECT_FALSE(open.io.IsPasswordProtected());
    // Without a stored password there is nothing to compare with, so an arbitrary one is accepted.
    EXPECT_TRUE(open.io.IsPasswordValid("anything"));
}
