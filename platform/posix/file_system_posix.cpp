/*
 * Carries out the file and folder functions with POSIX and stdio calls, and converts between UTF-8
 * and UTF-16 by hand. Paths reach the system as the bytes the caller gave. The functions that
 * create a unique or new file have the system choose or test the name and create the file in one
 * step, then wrap the descriptor in a stream that the caller must close.
 */
#include "platform/file_system.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Expects a code point up to 0x10FFFF that is no surrogate, which Utf16ToUtf8 ensures. For
// example, 0x20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

constexpr char32_t kReplacement = 0xFFFD;

} // namespace

std::string FileNameToUtf8(const std::string& name) { return name; }

// Decodes as MultiByteToWideChar does on Windows, following the Unicode
// practice for ill-formed input: each maximal prefix of a well-formed
// sequence that is cut short, and each byte that cannot start one, becomes
// one U+FFFD. Overlong forms and surrogates are ill-formed from their second byte.
std::u16string Utf8ToUtf16(const std::string& text) {
    std::u16string out;
    // Enough for the whole result: no sequence yields more UTF-16 units than it has bytes (four
    // bytes give two units).
    out.reserve(text.size());
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            ++i;
            continue;
        }
        size_t extra;
        char32_t c;
        unsigned char low = 0x80, high = 0xBF; // range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            c = lead & 0x0F;
            // After E0 a second byte below A0 would be an overlong form; after ED one above 9F
            // would encode a surrogate.
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            c = lead & 0x07;
            // After F0 a second byte below 90 would be overlong; after F4 one above 8F would pass
            // 0x10FFFF, the last code point.
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            // Reached by stray continuation bytes 80 to BF, and by C0, C1 and F5 to FF.
            out += static_cast<char16_t>(kReplacement);
            ++i;
            continue;
        }
        size_t k = 1;
        for (; k <= extra && i + k < n; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
                break;
            c = (c << 6) | (next & 0x3F);
        }
        // Skips the lead and the accepted bytes but not the one that broke the sequence, which is
        // decoded afresh. E2 82 41 stops at k = 2 and gives one U+FFFD, then 'A'.
        i += k;
        if (k <= extra) {
            out += static_cast<char16_t>(kReplacement);
            continue;
        }
        if (c >= 0x10000) {
            // 0x1F600 becomes 0xF600, whose upper ten bits 0x3D give D83D and lower ten bits 0x200
            // give DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string Utf16ToUtf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // The length test comes before the look at text[i + 1], so a high surrogate at the end
        // counts as unpaired.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // Only the unpaired surrogate is replaced; the unit after it is read on its own in the
            // next round.
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

FILE* OpenFile(const std::string& path, const char* mode) {
    if (mode == nullptr)
        return nullptr;
    // The C runtime of Windows knows 't' for text mode; POSIX streams have no such mode.
    std::string posixMode;
    for (const char* m = mode; *m != '\0'; ++m)
        if (*m != 't')
            posixMode += *m;
    return std::fopen(path.c_str(), posixMode.c_str());
}

bool SeekFile(FILE* file, int64_t offset, int whence) {
    return file != nullptr && fseeko(file, static_cast<off_t>(offset), whence) == 0;
}

int64_t TellFile(FILE* file) { return file != nullptr ? static_cast<int64_t>(ftello(file)) : -1; }

void LockFile(FILE* file) { flockfile(file); }

void UnlockFile(FILE* file) { funlockfile(file); }

// Takes no lock itself, so the caller holds LockFile on a shared stream around the run of reads.
int GetCharUnlocked(FILE* file) { return getc_unlocked(file); }

bool TruncateFile(FILE* file, uint64_t size) {
    // off_t is signed, so a larger size would turn negative in the cast.
    if (file == nullptr || size > static_cast<uint64_t>(INT64_MAX))
        return false;
    // Bytes still in the stream's buffer must reach the file before the cut; written later, they
    // could lengthen it again.
    std::fflush(file);
    return ftruncate(fileno(file), static_cast<off_t>(size)) == 0;
}

bool PathExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

bool IsAccessible(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool RemoveFile(const std::string& path) { return std::remove(path.c_str()) == 0; }

bool IsLink(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The process's umask takes its bits away from 0777.
bool MakeFolder(const std::string& path) { return mkdir(path.c_str(), 0777) == 0; }

bool RemoveFolder(const std::string& path) { return rmdir(path.c_str()) == 0; }

FILE* CreateUniqueFile(const std::string& folder, const std::string& prefix, std::string& path) {
    std::string name = folder;
    if (!name.empty() && name.back() != '/')
        name += '/';
    name += prefix + "XXXXXX";
    // mkstemp replaces the six X's in place, hence the writable buffer; afterwards name holds the
    // real file name.
    const int fd = mkstemp(&name[0]);
    if (fd < 0)
        return nullptr;
    FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        close(fd);
        // Without a stream the caller gets no handle, so the new empty file is removed too.
        unlink(name.c_str());
        return nullptr;
    }
    path = name;
    return file;
}

FILE* CreateNewFile(const std::string& path) {
    // O_EXCL refuses any existing name, a link included, dangling or not.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        close(fd);
        // O_EXCL guarantees that this call created the file, so no earlier file is deleted here.
        unlink(path.c_str());
    }
    return file;
}

bool IsRegularFile(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool CreateUniqueFolder(const std::string& parent, const std::string& prefix, std::string& path) {
    std::string name = parent;
    if (!name.empty() && name.back() != '/')
        name += '/';
    name += prefix + "XXXXXX";
    // mkdtemp makes the folder with mode 0700.
    if (mkdtemp(&name[0]) == nullptr)
        return false;
    path = name;
    return true;
}

// "/" and "/tmp" give 1; "//host", "tmp" and an empty path give 0.
size_t SystemRootLength(const std::string& path) {
    if (!path.empty() && path[0] == '/' && (path.size() < 2 || path[1] != '/'))
        return 1;
    return 0;
}

} // namespace platform
