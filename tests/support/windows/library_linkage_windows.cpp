/*
 * Reads a 64-bit PE library from its bytes, without loading it, and reports what it exports and
 * which libraries it imports. ReadLibraryLinkage puts the whole file into a PeFile, and its Parse
 * has to succeed before the export and import walks, because they follow relative virtual
 * addresses that only the parsed section table can turn into file offsets. A lookup that falls
 * outside the file or its sections returns false, and the walk that made it turns that into a
 * message. IsSystemLibrary stands apart and judges a library by name alone.
 */
#include "tests/support/library_linkage.h"

#include <cstdint>
#include <fstream>
#include <iterator>

namespace testsupport {

namespace {

// A PE image as its file holds it, read with every offset checked.
class PeFile {
public:
    explicit PeFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    // Both widths come back zero-extended in a uint32_t; on failure out keeps its old value.
    bool U16(uint64_t offset, uint32_t& out) const { return Read(offset, 2, out); }
    bool U32(uint64_t offset, uint32_t& out) const { return Read(offset, 4, out); }

    // The NUL-terminated text at a file offset.
    bool Text(uint64_t offset, std::string& out) const {
        out.clear();
        for (uint64_t i = offset; i < bytes_.size(); ++i) {
            if (bytes_[i] == 0)
                return true;
            out += static_cast<char>(bytes_[i]);
        }
        // The file ended before a NUL, and out holds the partial text.
        return false;
    }

    // Reads the headers; false when the file is no PE32+ image.
    bool Parse(std::string& error) {
        uint32_t mz = 0, peOffset = 0, signature = 0, magic = 0, optionalSize = 0, sectionCount = 0;
        // The order matters: peOffset has to be read before the signature is looked up through it.
        if (!U16(0, mz) || mz != 0x5A4D || !U32(0x3C, peOffset) || !U32(peOffset, signature) ||
            signature != 0x00004550) {
            error = "not a PE file";
            return false;
        }
        // The 64-bit sum keeps a huge peOffset from wrapping round. With peOffset 0x80 the file
        // header is at 0x84 and the optional header at 0x98.
        const uint64_t coff = peOffset + 4ull;
        const uint64_t optional = coff + 20;
        if (!U16(coff + 2, sectionCount) || !U16(coff + 16, optionalSize) || !U16(optional, magic) ||
            magic != 0x20B) {
            error = "not a PE32+ (64-bit) image";
            return false;
        }
        uint32_t directoryCount = 0;
        if (!U32(optional + 108, directoryCount)) {
            error = "truncated optional header";
            return false;
        }
        // An image may declare fewer than two directories. Those it lacks stay 0, which the walks
        // take as nothing exported or imported.
        for (uint32_t i = 0; i < directoryCount && i < 2; ++i)
            if (!U32(optional + 112 + 8 * i, directories_[i])) {
                error = "truncated data directories";
                return false;
            }
        // The section table follows the optional header at its declared size, which varies with
        // the number of directories.
        const uint64_t table = optional + optionalSize;
        for (uint32_t i = 0; i < sectionCount; ++i) {
            Section s;
            const uint64_t at = table + 40ull * i;
            if (!U32(at + 8, s.virtualSize) || !U32(at + 12, s.address) || !U32(at + 16, s.rawSize) ||
                !U32(at + 20, s.rawOffset)) {
                error = "truncated section table";
                return false;
            }
            sections_.push_back(s);
        }
        return true;
    }

    uint32_t DirectoryAddress(int index) const { return directories_[index]; }

    // The file offset of a relative virtual address; false outside every section.
    bool Offset(uint32_t rva, uint64_t& offset) const {
        for (const Section& s : sections_) {
            // With a section at address 0x1000 and file offset 0x400, rva 0x1010 gives 0x410. The
            // lower bound is tested before the subtraction so that it cannot wrap.
            const uint32_t span = s.virtualSize > s.rawSize ? s.virtualSize : s.rawSize;
            if (rva >= s.address && rva - s.address < span) {
                offset = static_cast<uint64_t>(s.rawOffset) + (rva - s.address);
                return true;
            }
        }
        return false;
    }

    bool TextAt(uint32_t rva, std::string& out) const {
        uint64_t offset = 0;
        return Offset(rva, offset) && Text(offset, out);
    }

    bool U32At(uint32_t rva, uint32_t& out) const {
        uint64_t offset = 0;
        return Offset(rva, offset) && U32(offset, out);
    }

    bool U16At(uint32_t rva, uint32_t& out) const {
        uint64_t offset = 0;
        return Offset(rva, offset) && U16(offset, out);
    }

private:
    struct Section {
        uint32_t virtualSize = 0, address = 0, rawSize = 0, rawOffset = 0;
    };

    bool Read(uint64_t offset, unsigned size, uint32_t& out) const {
        // Compares against the bytes that remain, since offset + size could overflow for a huge
        // offset.
        if (offset > bytes_.size() || bytes_.size() - offset < size)
            return false;
        out = 0;
        // Lowest byte first: 4D 5A reads as 0x5A4D.
        for (unsigned i = 0; i < size; ++i)
            out |= static_cast<uint32_t>(bytes_[offset + i]) << (8 * i);
        return true;
    }

    std::vector<uint8_t> bytes_;
    uint32_t directories_[2] = {0, 0}; // relative addresses of the export and import directories
    std::vector<Section> sections_;
};

// Collects named exports under their names and the others as "#" and their ordinal. An image
// without an export directory succeeds and adds nothing.
bool ReadExports(const PeFile& pe, std::set<std::string>& exports, std::string& error) {
    const uint32_t directory = pe.DirectoryAddress(0);
    if (directory == 0)
        return true;
    uint32_t base = 0, functionCount = 0, nameCount = 0, functions = 0, names = 0, ordinals = 0;
    if (!pe.U32At(directory + 16, base) || !pe.U32At(directory + 20, functionCount) ||
        !pe.U32At(directory + 24, nameCount) || !pe.U32At(directory + 28, functions) ||
        !pe.U32At(directory + 32, names) || !pe.U32At(directory + 36, ordinals) ||
        nameCount > functionCount) {
        error = "bad export directory";
        return false;
    }
    // Marks the address entries that have a name, so that the second loop adds only the rest.
    std::vector<bool> named(functionCount, false);
    for (uint32_t i = 0; i < nameCount; ++i) {
        uint32_t nameAddress = 0, index = 0;
        std::string name;
        // The ordinal table holds indexes into the address table, without the base added, so index
        // is checked against functionCount before it is used on named.
        if (!pe.U32At(names + 4 * i, nameAddress) || !pe.TextAt(nameAddress, name) ||
            !pe.U16At(ordinals + 2 * i, index) || index >= functionCount) {
            error = "bad export name table";
            return false;
        }
        named[index] = true;
        exports.insert(name);
    }
    for (uint32_t i = 0; i < functionCount; ++i) {
        uint32_t address = 0;
        if (!pe.U32At(functions + 4 * i, address)) {
            error = "bad export address table";
            return false;
        }
        // A zero address is a gap in the ordinal range, not an export. With base 5, unnamed entry
        // 2 becomes "#7".
        if (address != 0 && !named[i])
            exports.insert("#" + std::to_string(base + i));
    }
    return true;
}

bool ReadImports(const PeFile& pe, std::vector<std::string>& imports, std::string& error) {
    const uint32_t directory = pe.DirectoryAddress(1);
    if (directory == 0)
        return true;
    // The table states no length: it ends at an all-zero 20-byte entry, and without one the walk
    // runs on until a read fails.
    for (uint32_t entry = directory;; entry += 20) {
        uint32_t lookup = 0, name = 0, thunks = 0;
        if (!pe.U32At(entry, lookup) || !pe.U32At(entry + 12, name) || !pe.U32At(entry + 16, thunks)) {
            error = "bad import directory";
            return false;
        }
        if (lookup == 0 && name == 0 && thunks == 0)
            return true;
        std::string library;
        if (!pe.TextAt(name, library)) {
            error = "bad import library name";
            return false;
        }
        // Libraries stay in table order, repeats included.
        imports.push_back(library);
    }
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

bool ReadLibraryLinkage(const std::string& path, LibraryLinkage& linkage, std::string& error) {
    // Clears results of an earlier call. After a failure linkage may still hold what was read
    // before the error.
    linkage = LibraryLinkage();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    // The extra parentheses round the first iterator keep the line from being parsed as a function
    // declaration.
    PeFile pe(std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    return pe.Parse(error) && ReadExports(pe, linkage.exports, error) &&
           ReadImports(pe, linkage.imports, error);
}

bool IsSystemLibrary(const std::string& name) {
    static const char* const kSystem[] = {"kernel32.dll", "msvcrt.dll",   "ucrtbase.dll", "ntdll.dll",
                                          "user32.dll",   "advapi32.dll", "shell32.dll",  "ole32.dll",
                                          "ws2_32.dll",   "bcrypt.dll"};
    const std::string lower = Lower(name);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (lower.rfind("api-ms-win-", 0) == 0)
        return true;
    for (const char* system : kSystem)
        if (lower == system)
            return true;
    return false;
}

} // namespace testsupport
