/*
 * Checks the file layer from plain file objects up to the stream that chooses between them, then
 * folder listing, path cleaning and the conversions between UTF-8 and UTF-16. The file tests
 * mostly write a fixture with known bytes, open it and compare content, position and size with
 * values worked out beforehand. Reads, line reads and seeks on an object share one logical
 * position, so several tests move it with one call and check it through another. The path and
 * conversion tests need no files and run through tables of inputs and expected results.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "fbx/core/file_utils.h"
#include "fbx/core/path_utils.h"
#include "fbx/fileio/buffered_file.h"
#include "fbx/fileio/file_base.h"
#include "fbx/fileio/stream_filter.h"
#include "platform/file_system.h"
#include "tests/fileio/fileio_helpers.h"
#include "tests/support/fbx_fixture.h"

using fbx::FbxBufferedFile;
using fbx::FbxFileBase;
using fbx::FbxIOStreamFilter;

namespace {

// Byte i is i * 7 + 3 cut to eight bits, so byte 100 is 703 - 512 = 191. As 7 is odd, the pattern
// repeats only after 256 bytes, and a read that starts a few bytes off cannot match by chance.
std::string Numbers(size_t n) {
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>(i * 7 + 3);
    return bytes;
}

// Constructing it writes the file afresh, while data keeps the same bytes in memory, so a test can
// overwrite the file and still know what it held before.
struct BufferedFixture {
    std::string path = fbxtest::WriteTempFile("buffered.bin", Numbers(100000));
    std::string data = Numbers(100000);
};

} // namespace

TEST(FileBase, OpenModesAndClosedAnswers) {
    const std::string missing = fbxtest::TempDir() + "missing.bin";
    FbxFileBase file;
    EXPECT_FALSE(file.Open(missing.c_str(), FbxFileBase::eReadOnly, true));
    // The failed read-only open must not leave an empty file behind.
    EXPECT_FALSE(fbx::FbxFileUtils::Exist(missing.c_str()));
    EXPECT_TRUE(file.Close()); // closed objects close fine
    EXPECT_EQ(file.Tell(), 0);
    char byte;
    EXPECT_EQ(file.Read(&byte, 1), 0u);
    EXPECT_EQ(file.ReadString(&byte, 1, false), nullptr);

    ASSERT_TRUE(file.Open(missing.c_str(), FbxFileBase::eCreateWriteOnly, true));
    EXPECT_TRUE(file.Printf("%d-%s", 42, "x"));
    EXPECT_EQ(file.GetFilePathName(), missing);
    EXPECT_TRUE(file.Close());
    // This mode keeps what the file holds: the size of 4 below is the "42-x" written by Printf.
    ASSERT_TRUE(file.Open(missing.c_str(), FbxFileBase::eReadWrite, true));
    EXPECT_EQ(file.GetSize(), 4);
    EXPECT_TRUE(file.Truncate(2));
    EXPECT_EQ(file.GetSize(), 2);
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(fbx::FbxFileUtils::Remove(missing.c_str()));
    EXPECT_FALSE(file.Open(missing.c_str(), 9, true));
}

TEST(FileBase, ReadStringKeepsLineEndsAndSplitsAtTheBufferSize) {
    const std::string path = fbxtest::WriteTempFile("lines.txt", std::string("abc\r\ndef\rgh\nlast"));
    FbxFileBase file;
    ASSERT_TRUE(file.Open(path.c_str(), FbxFileBase::eReadOnly, true));
    char line[64];
    EXPECT_STREQ(file.ReadString(line, 64, false), "abc\r\n");
    EXPECT_STREQ(file.ReadString(line, 64, false), "def\r");
    EXPECT_STREQ(file.ReadString(line, 64, false), "gh\n");
    EXPECT_STREQ(file.ReadString(line, 64, false), "last");
    EXPECT_EQ(file.ReadString(line, 64, false), nullptr);

    file.Seek(0, 0);
    // The size counts the terminating zero: 5 leaves room for four characters, so the pair "\r\n"
    // is split and the next call returns the "\n" as a line of its own.
    EXPECT_STREQ(file.ReadString(line, 5, false), "abc\r");
    EXPECT_STREQ(file.ReadString(line, 5, false), "\n");
    file.Seek(0, 0);
    EXPECT_STREQ(file.ReadString(line, 4, true), "abc");
}

TEST(BufferedFile, CacheSizeChoosesTheFileObject) {
    const std::string path = fbxtest::WriteTempFile("small.bin", Numbers(10));
    struct Case {
        uint32_t cacheKB;
        uint64_t bufferSize; // 0: an unbuffered file object
    };
    // Sizes of 8 and 32 are plain kilobytes, 8 * 1024 = 8192 and 32 * 1024 = 32768. At 33 the
    // buffer jumps to 33554432 bytes, 32 * 1024 * 1024, instead of 33792.
    const Case cases[] = {{8, 8192}, {32, 32768}, {33, 33554432}, {0, 0}};
    for (const Case& c : cases) {
        FbxIOStreamFilter stream;
        ASSERT_TRUE(stream.Open(path.c_str(), FbxFileBase::eReadOnly, true, c.cacheKB));
        EXPECT_EQ(stream.GetMode(), FbxIOStreamFilter::eRead);
        EXPECT_EQ(stream.GetSize(), 10);
        // The cast gives null both for another class and for no file at all, which is why the
        // unbuffered case also checks that GetFile returns an object.
        const FbxBufferedFile* buffered = dynamic_cast<const FbxBufferedFile*>(stream.GetFile());
        if (c.bufferSize == 0) {
            EXPECT_EQ(buffered, nullptr);
            EXPECT_NE(stream.GetFile(), nullptr);
        } else {
            ASSERT_NE(buffered, nullptr) << c.cacheKB;
            EXPECT_EQ(buffered->GetBufferSize(), c.bufferSize) << c.cacheKB;
        }
    }
    FbxIOStreamFilter missing;
    EXPECT_FALSE(missing.Open((path + ".none").c_str(), FbxFileBase::eReadOnly, true, 8));
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_FALSE(fbx::FbxFileUtils::Exist((path + ".none").c_str()));
}

// Only a file the stream opened by name has lines that are exactly its
// bytes and may be read raw; a caller's file object is read through its lines.
TEST(BufferedFile, OnlyFilesOpenedByNameAreReadRaw) {
    const std::string path = fbxtest::WriteTempFile("named.bin", Numbers(10));
    FbxIOStreamFilter named;
    ASSERT_TRUE(named.Open(path.c_str(), FbxFileBase::eReadOnly, true, 8));
    EXPECT_TRUE(named.ReadsNamedFile());
    EXPECT_TRUE(named.Close());
    EXPECT_FALSE(named.ReadsNamedFile());

    FbxBufferedFile file;
    ASSERT_TRUE(file.Open(path.c_str(), FbxFileBase::eReadOnly, true));
    // Declared after the file it attaches to, so it is destroyed first and never outlives the
    // caller's object.
    FbxIOStreamFilter attached;
    ASSERT_TRUE(attached.AttachFile(&file));
    EXPECT_TRUE(attached.IsOpen());
    EXPECT_FALSE(attached.ReadsNamedFile());
}

TEST(BufferedFile, SmallReadsAndSeeksInsideTheBuffer) {
    BufferedFixture f;
    FbxBufferedFile file;
    ASSERT_TRUE(file.Open(f.path.c_str(), FbxFileBase::eReadOnly, true));
    char bytes[16];
    ASSERT_EQ(file.Read(bytes, 1), 1u); // fills the buffer from the start
    // The file changes on disk: what the buffer serves is what was there before.
    const std::string changed(f.data.size(), 'x');
    {
        // Mode "r+b" overwrites in place; "wb" would cut the file to nothing first. The length
        // stays 100000, so the offsets used below remain valid.
        std::FILE* writer = std::fopen(f.path.c_str(), "r+b");
        ASSERT_NE(writer, nullptr);
        ASSERT_EQ(std::fwrite(changed.data(), 1, changed.size(), writer), changed.size());
        std::fclose(writer);
    }
    file.Seek(100, 0);
    ASSERT_EQ(file.Read(bytes, 4), 4u);
    EXPECT_EQ(std::memcmp(bytes, f.data.data() + 100, 4), 0);
    EXPECT_EQ(file.Tell(), 104);
    file.Seek(98, 0);
    ASSERT_EQ(file.Read(bytes, 2), 2u);
    EXPECT_EQ(std::memcmp(bytes, f.data.data() + 98, 2), 0);
    // Origin 1 counts from the logical position, which is 100 after the two bytes read at 98,
    // hence 50.
    file.Seek(-50, 1);
    EXPECT_EQ(file.Tell(), 50);

    // Past the buffered range the file is read again; reads of at least the
    // buffer size go straight to it.
    file.Seek(90000, 0);
    EXPECT_EQ(file.Tell(), 90000);
    std::string big(8192, '\0');
    ASSERT_EQ(file.Read(&big[0], big.size()), big.size());
    EXPECT_EQ(big, changed.substr(90000, 8192));
    EXPECT_EQ(file.Tell(), 98192);
    // A read that crosses the end comes back short.
    ASSERT_EQ(file.Read(bytes, 16), 16u);
    // Origin 2 counts from the end: the position becomes 99996, and only four of the 16 bytes
    // asked for are left.
    file.Seek(-4, 2);
    EXPECT_EQ(file.Read(bytes, 16), 4u);
    EXPECT_TRUE(file.EndOfFile());
    EXPECT_FALSE(file.Truncate(0));
}

TEST(BufferedFile, LineReadsContinueAtTheLogicalPosition) {
    const std::string path =
        fbxtest::WriteTempFile("mixed.txt", std::string("0123456789\nnext line\r\nlast"));
    FbxBufferedFile file;
    ASSERT_TRUE(file.Open(path.c_str(), FbxFileBase::eReadOnly, true));
    char bytes[4];
    ASSERT_EQ(file.Read(bytes, 4), 4u);
    char line[64];
    // The line starts at offset 4, where Read stopped, however much the buffer has already taken
    // from disk. Six digits and the line end bring the position to 4 + 7 = 11.
    EXPECT_STREQ(file.ReadString(line, sizeof line, false), "456789\n");
    EXPECT_EQ(file.Tell(), 11);
    std::string whole;
    ASSERT_TRUE(file.ReadWholeLine(whole));
    EXPECT_EQ(whole, "next line\r\n");
    ASSERT_TRUE(file.ReadWholeLine(whole));
    EXPECT_EQ(whole, "last");
    EXPECT_FALSE(file.ReadWholeLine(whole));
}

TEST(BufferedFile, WholeLinesOfAnyLength) {
    // The line ends in "\r" and the file adds "\n" after it, so the pair lies at offsets 100000
    // and 100001, far beyond an 8192-byte buffer. Whoever reads the "\r" must still look for the
    // "\n" that belongs to it.
    const std::string longLine = std::string(100000, 'a') + "\r";
    const std::string path = fbxtest::WriteTempFile("long.txt", longLine + "\nb\r\rc");
    // Runs once unbuffered and once with an 8 KB buffer; both must cut the same lines.
    for (uint32_t cacheKB : {0u, 8u}) {
        FbxIOStreamFilter stream;
        ASSERT_TRUE(stream.Open(path.c_str(), FbxFileBase::eReadOnly, true, cacheKB));
        std::string line;
        ASSERT_TRUE(stream.ReadWholeLine(line));
        EXPECT_EQ(line, longLine + "\n");
        ASSERT_TRUE(stream.ReadWholeLine(line));
        EXPECT_EQ(line, "b\r");
        ASSERT_TRUE(stream.ReadWholeLine(line));
        // The second of two "\r" in a row ends an empty line; it is not joined to the first.
        EXPECT_EQ(line, "\r");
        ASSERT_TRUE(stream.ReadWholeLine(line));
        EXPECT_EQ(line, "c");
        EXPECT_FALSE(stream.ReadWholeLine(line));
    }
}

TEST(Folder, EnumeratesEntriesAndExtensions) {
    const std::string root = fbxtest::TempDir() + "folder";
    ASSERT_TRUE(fbx::FbxPathUtils::Create(root + "/sub"));
    fbxtest::WriteTempFile("folder/archive.tar.gz", std::string("x"));
    fbxtest::WriteTempFile("folder/README", std::string("x"));

    fbx::FbxFolder folder;
    // A set, because the order in which a system lists entries is not fixed.
    std::set<std::string> seen;
    // Open already stands on the first entry, so Next runs only after an entry has been recorded.
    // The detour through "./sub/../" must lead back to the root folder.
    for (bool found = folder.Open((root + "/./sub/../").c_str()); found; found = folder.Next()) {
        const std::string name = folder.GetEntryName();
        // The key is the name, a "/" for folders, a dot and the extension. So "archive.tar.gz"
        // gives "archive.tar.gz.gz", as only the last extension counts, and "README" ends in a
        // bare dot.
        seen.insert(name + (folder.IsFolder() ? "/" : "") + "." + folder.GetEntryExtension());
    }
    folder.Close();
    EXPECT_FALSE(folder.IsOpen());
    EXPECT_EQ(seen, (std::set<std::string>{"./.", "../.", "sub/.", "archive.tar.gz.gz", "README."}));
}

TEST(Folder, WideCleanPath) {
    struct Case {
        std::u16string in;
        std::u16string out;                 // with '/' for the system's separator
        std::u16string outWithoutSlashRoot; // where a leading '/' is no root (Windows); empty: the same
    };
    // In the first case "a" is cancelled by the ".." after it, while the next ".." has nothing
    // left to cancel and stays beside the leading one, giving "../../b".
    const Case cases[] = {
        {u"..\\a\\..\\..\\b", u"../../b", u""},
        {u"C:\\..", u"", u""},
        {u"C:", u"C:/", u""},
        {u"\\\\server\\share", u"//server/share", u""},
        {u"/x/./y/*.*", u"/x/y/*.*", u"x/y/*.*"},
    };
    for (const Case& c : cases) {
        std::u16string text = c.in;
        fbx::FbxWideCleanPath(text, 260);
        const bool alternative = !fileiotest::SlashIsRoot() && !c.outWithoutSlashRoot.empty();
        EXPECT_EQ(text, fileiotest::SystemPath(alternative ? c.outWithoutSlashRoot : c.out));
    }
    std::u16string cut = u"abcdef";
    // The limit counts a terminating zero, so 4 keeps three characters.
    fbx::FbxWideCleanPath(cut, 4);
    EXPECT_EQ(cut, u"abc");
}

TEST(Utf, RoundTripsAndReplacesMalformedBytes) {
    // One character each of one, two, three and four UTF-8 bytes; the last needs a surrogate pair
    // in UTF-16.
    const std::string text = "a\xCE\xB2\xE3\x82\xAB\xF0\x9F\x98\x82";
    const std::u16string wide = platform::Utf8ToUtf16(text);
    EXPECT_EQ(wide, u"a\u03B2\u30AB\U0001F602");
    EXPECT_EQ(platform::Utf16ToUtf8(wide), text);
}

// One U+FFFD for each byte that cannot start a sequence and for each
// sequence cut short, as Windows converts them.
TEST(Utf, MalformedBytesBecomeReplacementCharacters) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    // Some literals are split before "a" because a hex escape takes in every hex digit that
    // follows, and "a" is one.
    const Case cases[] = {
        {"\xFF"
         "a\xC3",
         u"\uFFFDa\uFFFD"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"}, // overlong '/': C0 never starts a sequence
        {"\x80\x80", u"\uFFFD\uFFFD"}, // continuation bytes alone
        {"\xF5\x80", u"\uFFFD\uFFFD"}, // past U+10FFFF
        {"\xE3\x82", u"\uFFFD"},       // cut short by the end
        {"\xE3\x82"
         "a",
         u"\uFFFDa"}, // cut short by a character
        {"\xF0\x9F\x98", u"\uFFFD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::Utf8ToUtf16(c.utf8), c.utf16);
    // How many U+FFFD an overlong form or a surrogate gives differs between
    // systems; that it gives nothing else does not.
    for (const std::string bad : {"\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
        const std::u16string wide = platform::Utf8ToUtf16(bad);
        // Needed beside the next check, which an empty result would pass as well.
        EXPECT_FALSE(wide.empty());
        EXPECT_EQ(wide.find_first_not_of(u'\uFFFD'), std::u16string::npos);
    }
    // A high half followed by "a" and a low half with nothing before it form no pair, so each
    // becomes U+FFFD, the bytes EF BF BD, and the "a" between them survives.
    EXPECT_EQ(platform::Utf16ToUtf8(u"\xD800"
                                    u"a\xDC00"),
              "\xEF\xBF\xBD"
              "a\xEF\xBF\xBD"); // lone halves
}
