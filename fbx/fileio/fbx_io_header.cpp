// The outer layer of a file: the binary header or the ASCII first line, the
// header extension, the section table found from the footers, the identity
// check of binary sections and the stored password.
#include <cstdio>
#include <cstring>
#include <vector>

#include "fbx/core/status.h"
#include "fbx/fileio/byte_order.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/fileio/fbx_io_impl.h"
#include "fbx/fileio/file_header_info.h"

namespace fbx {

namespace {

// With the skipped byte, the byte-order byte and the four version bytes that follow the magic, a
// binary header takes 21 + 1 + 1 + 4 = 27 bytes.
constexpr size_t kMagicSize = 21;
const uint8_t kBinaryMagicA[kMagicSize] = {0x4B, 0x61, 0x79, 0x64, 0x61, 0x72, 0x61, 0x20, 0x46, 0x42, 0x58,
                                           0x20, 0x42, 0x69, 0x6E, 0x61, 0x72, 0x79, 0x20, 0x20, 0x00};
const uint8_t kBinaryMagicB[kMagicSize] = {0x41, 0x75, 0x74, 0x6F, 0x64, 0x65, 0x73, 0x6B, 0x20, 0x46, 0x42,
                                           0x58, 0x20, 0x42, 0x69, 0x6E, 0x61, 0x72, 0x79, 0x20, 0x00};
// Expected at offset 128 of each section footer, and by ReadFileId as the last 16 bytes of the
// file.
const uint8_t kFooterCode[16] = {0xF8, 0x5A, 0x8C, 0x6A, 0xDE, 0xF5, 0xD9, 0x7E,
                                 0xEC, 0xE9, 0x0C, 0xE3, 0x75, 0x8F, 0x29, 0x0B};
// The product word of the oldest ASCII files, whose version pairs are special.
const uint8_t kLegacyProductWord[7] = {0x46, 0x69, 0x6C, 0x6D, 0x62, 0x6F, 0x78};

// Binary files from this version on write 64-bit record headers.
constexpr uint32_t kFirstLargeHeaderVersion = 7500;
// Of these bytes the section walk uses the back offset at 0, the version at 4 and the footer code
// at 128 to 143.
constexpr uint64_t kFooterSize = 144;
// Footer identifier, padding to 16 bytes and the footer itself.
constexpr uint64_t kMaxFooterTail = 16 + 16 + kFooterSize;
// The %63s widths in ReadAsciiHeader are this size less the terminator, so both must change
// together.
constexpr size_t kAsciiHeaderLine = 64;

// Fixed values of the password scrambling.
constexpr unsigned char kPasswordByte = 0x5C;
const char kPasswordKey[5] = {'q', 'Z', '3', 'k', 'R'};

// Folds only A to Z, so the locale has no say and other bytes must match exactly.
bool EqualNoCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
        char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (x != y)
            return false;
    }
    // The loop stops when either string ends; only if both end together are they equal, so
    // "project" does not match "projects".
    return *a == *b;
}

// Pairs whose version does not follow the usual arithmetic: 2.7 would come out as 2700 but stands
// for 2001.
struct LegacyVersion {
    int major, minor, version;
};
const LegacyVersion kLegacyVersions[] = {{1, 5, 1000}, {2, 7, 2001}, {3, 0, 3000},
                                         {4, 0, 4000}, {4, 1, 4001}, {4, 5, 4050}};

} // namespace

// On success the stream is left just behind the header and the byte order, version and record
// header size are set. A mismatch puts the stream back and leaves those fields alone, so that
// ReadAsciiHeader can try the same bytes.
bool FbxIO::ReadBinaryHeader() {
    FbxIOImpl& d = *impl_;
    if (!d.stream || !d.stream->IsOpen())
        return false;
    const int64_t start = d.stream->Tell();
    uint8_t magic[kMagicSize] = {};
    uint8_t unused = 0, byteOrder = 0;
    uint8_t versionBytes[4] = {};
    const size_t got = d.stream->Read(magic, kMagicSize);
    // The results of the two single-byte reads are not looked at, because a file that ends here
    // also fails the four-byte version read.
    d.stream->Read(&unused, 1);
    d.stream->Read(&byteOrder, 1);
    const size_t versionGot = d.stream->Read(versionBytes, 4);
    const bool isMagic = got == kMagicSize && (std::memcmp(magic, kBinaryMagicA, kMagicSize) == 0 ||
                                               std::memcmp(magic, kBinaryMagicB, kMagicSize) == 0);
    if (!isMagic || versionGot != 4) {
        d.stream->Seek(start, 0);
        return false;
    }
    // Any nonzero byte turns swapping on. It must be set before the version is loaded, which
    // already depends on it.
    d.byteSwap = byteOrder != 0;
    d.fileVersion = LoadValue<uint32_t>(versionBytes, d.byteSwap);
    // Follows the version in the binary header: 7400 gives small record headers, 7500 large ones.
    // A different "FBXVersion" in the header extension does not change it.
    d.largeRecordHeaders = d.fileVersion >= kFirstLargeHeaderVersion;
    return true;
}

// Takes a first line such as "; FBX 7.4.0 project file" or the shorter "; FBX 7.4 project file".
// The product word may be anything; it only matters for the legacy versions.
bool FbxIO::ReadAsciiHeader() {
    FbxIOImpl& d = *impl_;
    if (!d.stream || !d.stream->IsOpen())
        return false;
    const int64_t start = d.stream->Tell();
    char line[kAsciiHeaderLine] = {};
    const char* got = d.stream->ReadString(line, sizeof line, false);
    // The line is only peeked at: the stream goes back whether or not it is accepted, so the text
    // is still there for the field parser.
    d.stream->Seek(start, 0);
    if (got == nullptr)
        return false;

    char semicolon = 0, separator1 = 0, separator2 = 0;
    char product[kAsciiHeaderLine] = {}, word1[kAsciiHeaderLine] = {}, word2[kAsciiHeaderLine] = {};
    int major = 0, minor = 0, revision = 0;
    // %c does not skip blanks, so for "7.4 project file" separator2 receives the space, the next
    // %d fails on "project" and six fields come back instead of nine.
    int fields = std::sscanf(line, "%c %63s %d%c%d%c%d %63s %63s", &semicolon, product, &major, &separator1,
                             &minor, &separator2, &revision, word1, word2);
    bool sevenFields = false;
    if (fields != 9) {
        // The failed scan may have left values here. The short form has no second separator, so it
        // gets the one that the shared check below expects.
        revision = 0;
        separator2 = '.';
        fields = std::sscanf(line, "%c %63s %d%c%d %63s %63s", &semicolon, product, &major, &separator1,
                             &minor, word1, word2);
        if (fields != 7)
            return false;
        sevenFields = true;
    }
    if (semicolon != ';' || separator1 != '.' || separator2 != '.' || !EqualNoCase(word1, "project") ||
        !EqualNoCase(word2, "file"))
        return false;

    // Stays -1 unless a legacy pair matches, and then the arithmetic applies: 7.4.0 gives 7 * 1000
    // + 4 * 100 + 0 = 7400. Only the last digit of the minor and the last two of the revision
    // count.
    int version = -1;
    // The word array has no terminator, so the length is compared before the bytes. Only the
    // two-number form is looked up.
    if (sevenFields && std::strlen(product) == sizeof kLegacyProductWord &&
        std::memcmp(product, kLegacyProductWord, sizeof kLegacyProductWord) == 0) {
        for (const LegacyVersion& legacy : kLegacyVersions)
            if (legacy.major == major && legacy.minor == minor)
                version = legacy.version;
    }
    // Versions are unsigned 32-bit numbers: a negative major wraps to one far
    // beyond what is accepted.
    d.fileVersion = version >= 0
                        ? static_cast<uint32_t>(version)
                        : static_cast<uint32_t>(major) * 1000u + static_cast<uint32_t>(minor % 10) * 100u +
                              static_cast<uint32_t>(revision % 100);
    return true;
}

// Settles the version first, then reads the header extension, which may replace it, and only then
// judges version and encryption. The section table comes last because it needs both the final
// version and the stream position behind a binary extension. A stream must be attached, since its
// size is asked for at once.
bool FbxIO::ProjectOpenHeader(bool headerCheck, bool checkCrc, bool openMainSection,
                              FbxIOFileHeaderInfo* info) {
    FbxIOImpl& d = *impl_;
    (void)checkCrc; // the CRC check belongs to encrypted files, which are refused below
    // ReadHeaderExtension only ever sets these two flags, so values from an earlier use of the
    // same info must be cleared here.
    if (info != nullptr) {
        info->mDefaultRenderResolution.mIsOK = false;
        info->mCreationTimeStampPresent = false;
    }
    const int64_t size = d.stream->GetSize();
    d.fileSize = size > 0 ? static_cast<uint64_t>(size) : 0;

    if (ReadBinaryHeader()) {
        d.binary = true;
    } else {
        d.binary = false;
        d.largeRecordHeaders = false;
        if (!ReadAsciiHeader()) {
            // Some writers leave out the first-line comment; such text is still
            // known by a header extension that starts it and states the version.
            // Any other text is refused on its first line.
            uint64_t start = static_cast<uint64_t>(d.stream->Tell());
            bool statesVersion = false;
            // The cheap peek runs first, so unrelated text never reaches the field parser. In
            // ASCII mode ReadHeaderExtension leaves start unchanged, so the seek below returns to
            // the beginning and the extension is read again further down.
            if (headerCheck && (!StartsWithHeaderExtension() ||
                                !ReadHeaderExtension(start, info, &statesVersion) || !statesVersion)) {
                status_.SetFailedCheck("no FBX header, nor a header extension stating the version", 0,
                                       nullptr, 0);
                status_.SetCodeMessage(FbxStatus::eFailure, "File is corrupted %s", d.fullPath.c_str());
                return false;
            }
            // Without the check, text of unknown version counts as 1000 until an "FBXVersion"
            // field replaces it.
            if (!headerCheck)
                d.fileVersion = 1000;
            d.stream->Seek(static_cast<int64_t>(start), 0);
        }
    }
    d.version2000OrLater = d.fileVersion >= 2000;
    d.decodeBudget.SetLimit(FbxIODecodeBudget::LimitForFileSize(d.fileSize));

    uint64_t position = static_cast<uint64_t>(d.stream->Tell());
    if (!ReadHeaderExtension(position, info, nullptr))
        return false;
    // Parsing has moved the stream. The section table takes the stream position as the start of
    // section 0, so it has to be put right first.
    d.stream->Seek(static_cast<int64_t>(position), 0);

    // 7512 splits into major 7, minor 5 and revision 12.
    const uint32_t major = d.fileVersion / 1000, minor = d.fileVersion % 1000 / 100,
                   revision = d.fileVersion % 100;
    // Versions below 7000 pass, 7000 to 7999 pass only with fbx7Support, and 8000 and above are
    // refused.
    const bool accepted = major < 8 && (major < 7 || d.fbx7Support);
    if (!accepted) {
        status_.SetFailedCheck("file version beyond what is read", 0, nullptr, 0);
        status_.SetCodeMessage(FbxStatus::eInvalidFileVersion,
                               "FBX file version %u.%u.%u is not supported in this product", major, minor,
                               revision);
        // A refused file lists no section starts, but its version stays recorded.
        d.sectionStarts.clear();
        d.sectionVersions.assign(1, d.fileVersion);
        return false;
    }
    if (d.encrypted) {
        // No decrypting link exists: an encrypted file cannot be read.
        status_.SetFailedCheck("encrypted file", 0, nullptr, 0);
        status_.SetCodeMessage(FbxStatus::eFailure, "Encryption type is not supported");
        return false;
    }
    if (d.binary)
        ReadSectionTable();
    else
        ResetSectionTable();
    return openMainSection ? ProjectOpenSection(0) : true;
}

// Peeks at one line and puts the stream back in every case. Leading white space and blanks before
// the colon are allowed.
bool FbxIO::StartsWithHeaderExtension() {
    FbxIOImpl& d = *impl_;
    static const char kName[] = "FBXHeaderExtension";
    const int64_t start = d.stream->Tell();
    char line[kAsciiHeaderLine] = {};
    const char* got = d.stream->ReadString(line, sizeof line, false);
    d.stream->Seek(start, 0);
    if (got == nullptr)
        return false;
    const char* p = line;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    const size_t length = sizeof kName - 1;
    if (std::strncmp(p, kName, length) != 0)
        return false;
    p += length;
    while (*p == ' ' || *p == '\t')
        ++p;
    // The colon makes sure the whole name was matched, so a longer name with the same beginning is
    // refused.
    return *p == ':';
}

// The bytes of a file read backwards, a window at a time: the section walk
// reads one footer per section from the end towards the start.
class FbxIO::BackwardReader {
public:
    // Keeps only a reference, so the stream must outlive the reader. Refilling the window moves
    // the stream, and the caller has to restore its position.
    explicit BackwardReader(FbxIOStreamFilter& stream) : stream_(stream) {}
    // The `size` bytes at `at`, or null when the file does not hold them.
    const uint8_t* Bytes(uint64_t at, uint64_t size) {
        if (at < start_ || at + size > start_ + window_.size()) {
            const uint64_t end = at + size;
            // The window ends where the request ends, so that requests nearer the start of the
            // file find their bytes loaded. A request ending at 200000 loads from 134464 on.
            start_ = end > kWindow ? end - kWindow : 0;
            window_.resize(static_cast<size_t>(end - start_));
            stream_.Seek(static_cast<int64_t>(start_), 0);
            // Shrinking to what was really read keeps later calls from taking unread bytes for
            // file content.
            window_.resize(stream_.Read(window_.data(), window_.size()));
            if (at + size > start_ + window_.size())
                return nullptr;
        }
        return window_.data() + (at - start_);
    }

private:
    static constexpr uint64_t kWindow = 65536;
    FbxIOStreamFilter& stream_;
    std::vector<uint8_t> window_;
    uint64_t start_ = 0;
};

// Finds the footer that closes the section ending at `end`. The output values are meaningful only
// when it returns true.
bool FbxIO::ReadSectionFooter(BackwardReader& reader, uint64_t end, uint64_t& footer, uint64_t& start,
                              uint32_t& version) {
    FbxIOImpl& d = *impl_;
    // Footers end on a multiple of 16: an end of 1000 becomes 992, which puts the footer at 848.
    const uint64_t aligned = end & ~static_cast<uint64_t>(15);
    if (aligned < kFooterSize)
        return false;
    footer = aligned - kFooterSize;
    const uint8_t* bytes = reader.Bytes(footer, kFooterSize);
    if (bytes == nullptr || std::memcmp(bytes + 128, kFooterCode, sizeof kFooterCode) != 0)
        return false;
    const uint32_t backOffset = LoadValue<uint32_t>(bytes, d.byteSwap);
    // The offset counts back from the footer; a larger one would wrap the unsigned subtraction
    // below.
    if (backOffset > footer)
        return false;
    // With the footer at 848, an offset of 500 gives a start of 348. A start of 0 tells the caller
    // that this is the footer of section 0.
    start = backOffset == 0 ? 0 : footer - backOffset;
    version = LoadValue<uint32_t>(bytes + 4, d.byteSwap);
    return true;
}

// Expects the stream at the start of section 0 and leaves it there. Walks from the end of the
// file: each footer gives the start of its section, which is where the section before it ends. A
// footer that does not fit ends the walk, and the sections found so far are kept.
void FbxIO::ReadSectionTable() {
    FbxIOImpl& d = *impl_;
    const uint64_t first = static_cast<uint64_t>(d.stream->Tell());
    // Section 0 is listed even when no footer is found.
    d.sectionStarts.assign(1, first);
    d.sectionVersions.assign(1, d.fileVersion);
    d.stream->Seek(0, 2);
    uint64_t end = static_cast<uint64_t>(d.stream->Tell());
    // An extension section lies after section 0 and holds at least its null
    // record before its footer: no more sections than that can stand in the file.
    const uint64_t nullRecord = d.largeRecordHeaders ? 25 : 13;
    // With large record headers each section takes at least 25 + 144 = 169 bytes, so 1000 bytes
    // after the first start allow at most 5.
    const uint64_t most = end > first ? (end - first) / (nullRecord + kFooterSize) : 0;
    std::vector<uint64_t> starts;
    std::vector<uint32_t> versions;
    BackwardReader reader(*d.stream);
    for (;;) {
        uint64_t footer = 0, start = 0;
        uint32_t version = 0;
        if (!ReadSectionFooter(reader, end, footer, start, version) || start >= end)
            break;
        if (start == 0) {
            // A zero here leaves the version of the file in place, whereas an extension section
            // with a zero version gets 4000.
            if (version != 0)
                d.sectionVersions[0] = version;
            break;
        }
        // A section must start behind section 0's start and have room for a null record before its
        // footer.
        if (start <= first || footer - start < nullRecord || starts.size() >= most)
            break;
        starts.push_back(start);
        versions.push_back(version == 0 ? 4000 : version);
        end = start;
    }
    // Found from the last to the first.
    d.sectionStarts.insert(d.sectionStarts.end(), starts.rbegin(), starts.rend());
    // Both lists are reversed alike so that one index fits both: starts found as 900 and 500 are
    // stored as first, 500, 900.
    d.sectionVersions.insert(d.sectionVersions.end(), versions.rbegin(), versions.rend());
    d.stream->Seek(static_cast<int64_t>(first), 0);
}

// Text has no footers to walk, so the whole rest of the file is section 0.
void FbxIO::ResetSectionTable() {
    FbxIOImpl& d = *impl_;
    d.sectionStarts.assign(1, static_cast<uint64_t>(d.stream->Tell()));
    d.sectionVersions.assign(1, d.fileVersion);
}

// A file without the extension is no error and changes nothing. Position moves past the extension
// in binary files only; in ASCII files it stays in front of it. statesVersion is only ever set to
// true, so the caller must initialise it.
bool FbxIO::ReadHeaderExtension(uint64_t& position, FbxIOFileHeaderInfo* info, bool* statesVersion) {
    FbxIOImpl& d = *impl_;
    FbxIOFieldList list(d.stream.get(), position, d.fileSize, d.Encoding());
    list.SetDecodeBudget(&d.decodeBudget);
    list.SetFailedChecks(&status_);
    list.SetAsciiShared(&d.asciiShared);
    const uint64_t extensionAt = position;
    uint64_t after = position;
    if (!list.FindBlock("FBXHeaderExtension", &after))
        return true;
    if (d.binary)
        position = after;
    if (!list.ReadBlock()) {
        status_.SetCodeMessage(FbxStatus::eInvalidFile, "File is corrupted %s", d.fullPath.c_str());
        return false;
    }
    // The local list serves as the current one while the fields are read. It ends with this call,
    // so each way out from here must first restore the saved pointer; failures are therefore
    // carried in result instead of returning early.
    FbxIOFieldList* const saved = d.currentList;
    d.currentList = &list;
    bool result = true;

    // Gates the optional parts below: 1002 reads camera, time stamp and creator but not the flags,
    // and a missing field gives 0, which skips them all.
    const int headerVersion = FieldReadIByName("FBXHeaderVersion", 0);
    // Without "FBXVersion" the header's or first line's version stands.
    if (FieldReadBegin("FBXVersion")) {
        d.fileVersion = static_cast<uint32_t>(FieldReadI());
        FieldReadEnd();
        if (statesVersion != nullptr)
            *statesVersion = true;
    }
    if (info != nullptr)
        info->mFileVersion = static_cast<int>(d.fileVersion);
    if (d.binary) {
        const int encryption = FieldReadIByName("EncryptionType", 0);
        if (encryption == 0 || encryption == 1) {
            // Only noted here; ProjectOpenHeader refuses the file after it has checked the
            // version.
            d.encrypted = encryption == 1;
        } else {
            static const char kEncryption[] = "EncryptionType";
            status_.SetFailedCheck("encryption type unknown", extensionAt, kEncryption,
                                   sizeof kEncryption - 1);
            status_.SetCodeMessage(FbxStatus::eFailure, "Encryption type is not supported");
            result = false;
        }
    }
    if (headerVersion >= 1001 && info != nullptr && FieldReadBegin("CurrentCameraResolution")) {
        if (FieldReadBlockBegin()) {
            FbxIODefaultRenderResolution& resolution = info->mDefaultRenderResolution;
            resolution.mCameraName = FieldReadCByName("CameraName", "");
            resolution.mResolutionMode = FieldReadCByName("CameraResolutionMode", "");
            resolution.mResolutionW = FieldReadDByName("CameraResolutionW", 0.0);
            resolution.mResolutionH = FieldReadDByName("CameraResolutionH", 0.0);
            resolution.mIsOK = true;
            FieldReadBlockEnd();
        }
        FieldReadEnd();
    }
    if (headerVersion >= 1002 && info != nullptr) {
        if (FieldReadBegin("CreationTimeStamp")) {
            if (FieldReadBlockBegin()) {
                // A missing or lower version leaves mCreationTimeStampPresent as the caller set
                // it.
                if (FieldReadIByName("Version", 0) >= 1000) {
                    FbxTimeStamp& stamp = info->mCreationTimeStamp;
                    info->mCreationTimeStampPresent = true;
                    stamp.mYear = FieldReadIByName("Year", 0);
                    stamp.mMonth = FieldReadIByName("Month", 0);
                    stamp.mDay = FieldReadIByName("Day", 0);
                    stamp.mHour = FieldReadIByName("Hour", 0);
                    stamp.mMinute = FieldReadIByName("Minute", 0);
                    stamp.mSecond = FieldReadIByName("Second", 0);
                    stamp.mMillisecond = FieldReadIByName("Millisecond", 0);
                }
                FieldReadBlockEnd();
            }
            FieldReadEnd();
        }
        // Read whether or not there is a time stamp block.
        info->mCreator = FieldReadCByName("Creator", "");
    }
    if (headerVersion >= 1003 && info != nullptr && FieldReadBegin("OtherFlags")) {
        if (FieldReadBlockBegin()) {
            info->mPLE = FieldReadIByName("FlagPLE", 0) == 1;
            info->mIOPlugin = FieldReadIByName("FlagIOPlugin", 0) == 1;
            FieldReadBlockEnd();
        }
        FieldReadEnd();
    }
    // Must run before the current list is restored, and is skipped once the encryption type has
    // been refused.
    if (result && info != nullptr)
        result = info->ReadHeaderExtras(this);
    d.currentList = saved;
    return result;
}

// Identifier and creation time must come together, followed by 16 bytes behind the records. Having
// just one of them fails. With neither, an earlier section passes, and the last one passes only if
// nothing or a plain footer follows. Needs the root list, and fills in creationTime on the way.
bool FbxIO::ReadFileId(bool lastSection) {
    FbxIOImpl& d = *impl_;
    FbxIOFieldList& root = *d.rootList;
    auto firstInstance = [&root](const char* name) -> FbxIOFieldInstance* {
        FbxIOField* field = root.FindField(name);
        return field != nullptr ? field->GetInstance(0) : nullptr;
    };
    bool hasIdentifier = false;
    // "Source" is consulted only when there is no "FileId" at all, not when its raw value is
    // missing.
    if (FbxIOFieldInstance* fileId = firstInstance("FileId")) {
        size_t size = 0;
        hasIdentifier = fileId->GetRaw(0, d.byteSwap, size) != nullptr;
    } else if (FbxIOFieldInstance* source = firstInstance("Source")) {
        hasIdentifier = source->GetString(0, d.byteSwap)[0] != '\0';
    }
    bool hasCreationTime = false;
    if (FbxIOFieldInstance* creation = firstInstance("CreationTime")) {
        const char* text = creation->GetString(0, d.byteSwap);
        FbxTimeStamp& t = d.creationTime;
        // One number read is enough; parts that the text does not reach keep their earlier values.
        hasCreationTime = std::sscanf(text, "%d-%d-%d %d:%d:%d:%d", &t.mYear, &t.mMonth, &t.mDay, &t.mHour,
                                      &t.mMinute, &t.mSecond, &t.mMillisecond) > 0;
    }

    const int64_t here = d.stream->Tell();
    uint8_t footerId[16];
    const uint64_t recordsEnd = root.GetBlockEnd();
    d.stream->Seek(static_cast<int64_t>(recordsEnd), 0);
    const size_t got = d.stream->Read(footerId, sizeof footerId);
    // A section without identity may still end in a plain section footer:
    // the file's last bytes are the footer code, close behind the records.
    bool onlyFooterFollows = false;
    // The size is compared first so that the subtraction cannot wrap. With records ending at 1000
    // and a file of 1160 bytes, the 160 bytes left are within the limit of 176, and the code is
    // looked for at 1144.
    if (got > 0 && d.fileSize >= recordsEnd + sizeof kFooterCode &&
        d.fileSize - recordsEnd <= kMaxFooterTail) {
        uint8_t tail[sizeof kFooterCode];
        d.stream->Seek(static_cast<int64_t>(d.fileSize - sizeof tail), 0);
        onlyFooterFollows = d.stream->Read(tail, sizeof tail) == sizeof tail &&
                            std::memcmp(tail, kFooterCode, sizeof tail) == 0;
    }
    d.stream->Seek(here, 0);

    // Other writers mix the identifier and the time with routines of their
    // own, so the 16 bytes are only required to be there.
    if (hasIdentifier && hasCreationTime)
        return got == sizeof footerId;
    if (hasIdentifier != hasCreationTime)
        return false;
    return !lastSection || got == 0 || onlyFooterFollows;
}

// Forgets any earlier password first. The text is kept in its scrambled form, and finding the
// field counts as having a password even if its text is empty.
void FbxIO::ReadNodeId() {
    FbxIOImpl& d = *impl_;
    d.passwordPresent = false;
    d.storedPassword.clear();
    const char* name = FieldGetCount("NodeId") > 0 ? "NodeId" : "Param2a";
    if (FieldReadBegin(name)) {
        d.storedPassword = FieldReadS();
        d.passwordPresent = true;
        FieldReadEnd();
    }
}

// Chains the bytes: each is XORed with the stored byte before it and a key byte. "ab" becomes 0x61
// ^ 0x5C = 0x3D, then 0x3D ^ 0x62 ^ 0x5A = 0x05. An empty password still gives one byte, 0x5C.
std::string FbxIOScramblePassword(const std::string& password) {
    std::string stored(password.empty() ? 1 : password.size(), '\0');
    stored[0] =
        static_cast<char>((password.empty() ? 0 : static_cast<unsigned char>(password[0])) ^ kPasswordByte);
    for (size_t i = 1; i < password.size(); ++i)
        stored[i] = static_cast<char>(stored[i - 1] ^ password[i] ^ kPasswordKey[i % 5]);
    return stored;
}

// Turns false once IsPasswordValid has accepted a password.
bool FbxIO::IsPasswordProtected() const { return impl_->passwordPresent; }

// Undoes FbxIOScramblePassword and compares the plain text; a null password counts as empty.
// Success clears passwordPresent, so later calls return true for any password until ReadNodeId
// finds one again.
bool FbxIO::IsPasswordValid(const char* password) {
    FbxIOImpl& d = *impl_;
    if (!d.passwordPresent)
        return true;
    const std::string& stored = d.storedPassword;
    std::string plain(stored.empty() ? 1 : stored.size(), '\0');
    plain[0] =
        static_cast<char>((stored.empty() ? 0 : static_cast<unsigned char>(stored[0])) ^ kPasswordByte);
    // Works from the stored bytes alone: 0x3D, 0x05 gives 0x3D ^ 0x05 ^ 0x5A = 0x62, the "b" of
    // the scrambling example. The key index must run as it does there.
    for (size_t i = 1; i < stored.size(); ++i)
        plain[i] = static_cast<char>(stored[i - 1] ^ stored[i] ^ kPasswordKey[i % 5]);
    // Cuts the text at its first zero byte, since std::string would otherwise compare the bytes
    // after it too.
    plain.resize(std::strlen(plain.c_str()));
    if (plain != (password != nullptr ? password : ""))
        return false;
    d.passwordPresent = false;
    return true;
}

} // namespace fbx
