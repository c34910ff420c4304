#include "platform/file_system.h"

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

void AppendUtf8(std::string &out, char32_t c) {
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

std::u16string Utf8ToUtf16(const std::string &text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        char32_t c;
        size_t extra;
        if (lead < 0x80) {
            c = lead;
            extra = 0;
        } else if ((lead & 0xE0) == 0xC0) {
            c = lead & 0x1F;
            extra = 1;
        } else if ((lead & 0xF0) == 0xE0) {
            c = lead & 0x0F;
            extra = 2;
        } else if ((lead & 0xF8) == 0xF0) {
            c = lead & 0x07;
            extra = 3;
        } else {
            out += static_cast<char16_t>(kReplacement);
            ++i;
            continue;
        }
        size_t k = 1;
        for (; k <= extra && i + k < n; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                break;
            c = (c << 6) | (next & 0x3F);
        }
        static const char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (k <= extra || c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += static_cast<char16_t>(kReplacement);
            i += k;
            continue;
        }
        i += k;
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string Utf16ToUtf8(const std::u16string &text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

FILE *OpenFile(const std::string &path, const char *mode) {
    if (mode == nullptr)
        return nullptr;
    // The C runtime of Windows knows 't' for text mode; POSIX streams have no such mode.
    std::string posixMode;
    for (const char *m = mode; *m != '\0'; ++m)
        if (*m != 't')
            posixMode += *m;
    return std::fopen(path.c_str(), posixMode.c_str());
}

bool SeekFile(FILE *file, int64_t offset, int whence) {
    return file != nullptr && fseeko(file, static_cast<off_t>(offset), whence) == 0;
}

int64_t TellFile(FILE *file) {
    return file != nullptr ? static_cast<int64_t>(ftello(file)) : -1;
}

void LockFile(FILE *file) {
    flockfile(file);
}

void UnlockFile(FILE *file) {
    funlockfile(file);
}

int GetCharUnlocked(FILE *file) {
    return getc_unlocked(file);
}

bool TruncateFile(FILE *file, uint64_t size) {
    if (file == nullptr || size > static_cast<uint64_t>(INT64_MAX))
        return false;
    std::fflush(file);
    return ftruncate(fileno(file), static_cast<off_t>(size)) == 0;
}

bool PathExists(const std::string &path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

bool IsAccessible(const std::string &path) {
    return access(path.c_str(), F_OK) == 0;
}

bool IsFolder(const std::string &path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool RemoveFile(const std::string &path) {
    return std::remove(path.c_str()) == 0;
}

bool IsLink(const std::string &path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool MakeFolder(const std::string &path) {
    return mkdir(path.c_str(), 0777) == 0;
}

bool RemoveFolder(const std::string &path) {
    return rmdir(path.c_str()) == 0;
}

size_t SystemRootLength(const std::string &path) {
    if (!path.empty() && path[0] == '/' && (path.size() < 2 || path[1] != '/'))
        return 1;
    return 0;
}

} // namespace platform
