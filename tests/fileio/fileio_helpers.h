#pragma once
// Opening fixture files through the field parser, for the tests of this folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fbx/core/status.h"
#include "fbx/fileio/buffered_file.h"
#include "fbx/fileio/fbx_io.h"
#include "platform/file_system.h"
#include "platform/process_paths.h"
#include "tests/support/fbx_fixture.h"
#include "tests/support/status_text.h"
#include "tests/support/system_paths.h"

namespace fileiotest {

using fbxtest::SlashIsRoot;
using fbxtest::SystemPath;

// A field parser with its own status record.
struct Parser {
    fbx::FbxStatus status;
    fbx::FbxIO io{status};
    Parser() { io.SetFbx7Support(true); }
};

inline std::string UniqueName(const std::string& stem) {
    static int counter = 0;
    return stem + "_" + std::to_string(++counter) + ".fbx";
}

inline std::string WriteBinary(const std::vector<fbxtest::Record>& top,
                               const fbxtest::BinaryOptions& options = {}) {
    return fbxtest::WriteTempFile(UniqueName("binary"), fbxtest::WriteBinaryFbx(top, options));
}

inline std::string WriteAscii(const std::vector<fbxtest::Record>& top,
                              const fbxtest::AsciiOptions& options = {}) {
    return fbxtest::WriteTempFile(UniqueName("ascii"), fbxtest::WriteAsciiFbx(top, options));
}

inline std::string WriteText(const std::string& text) {
    return fbxtest::WriteTempFile(UniqueName("text"), text);
}

inline std::string WriteBytes(const std::vector<uint8_t>& bytes) {
    return fbxtest::WriteTempFile(UniqueName("bytes"), bytes);
}

// Opens the file and its main section; the parser keeps the status of a
// failure, and no section is open then.
inline std::unique_ptr<Parser> TryOpenMain(const std::string& path) {
    std::unique_ptr<Parser> parser(new Parser);
    if (parser->io.ProjectOpen(path.c_str()))
        (void)parser->io.ProjectOpenMainSection(); // a failure stays in the status
    return parser;
}

// The same for files that must open: a failure fails the test.
inline std::unique_ptr<Parser> OpenMain(const std::string& path) {
    std::unique_ptr<Parser> parser = TryOpenMain(path);
    if (parser->io.ProjectGetCurrentSection() != 0)
        ADD_FAILURE() << path << " does not open: " << fbxtest::StatusText(parser->status);
    return parser;
}

// The value texts of the first record of a name.
inline std::vector<std::string> Texts(Parser& p, const char* name) {
    std::vector<std::string> texts;
    if (!p.io.FieldReadBeginIndex(name, 0))
        return texts;
    while (p.io.FieldReadGetRemain() > 0)
        texts.emplace_back(p.io.FieldReadS());
    return texts;
}

inline std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The bytes of an array as hexadecimal text, with its count; a long array's
// as a hash of them.
template <typename T> std::string ArrayText(const T* values, int count) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text = std::to_string(count) + ":";
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(values);
    const size_t size = static_cast<size_t>(count) * sizeof(T);
    if (count > 16) {
        uint64_t hash = 1469598103934665603ull;
        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
        return text + "#" + std::to_string(hash);
    }
    for (size_t i = 0; i < size; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

// Every array getter on the value at `index` of the record, one after the other.
inline std::string ReadArrayEveryWay(fbx::FbxIO& io, const std::string& name, int instance, int index) {
    std::string text;
    for (int way = 0; way < 7; ++way) {
        (void)io.FieldReadBeginIndex(name.c_str(), instance); // the caller's record: it is there
        for (int skipped = 0; skipped < index; ++skipped)
            io.FieldReadS();
        int n = 0;
        switch (way) {
        case 0: {
            const double* values = io.FieldReadArrayD(n);
            text += " d" + ArrayText(values, n);
            break;
        }
        case 1: {
            const float* values = io.FieldReadArrayF(n);
            text += " f" + ArrayText(values, n);
            break;
        }
        case 2: {
            const int* values = io.FieldReadArrayI(n);
            text += " i" + ArrayText(values, n);
            break;
        }
        case 3: {
            const unsigned int* values = io.FieldReadArrayOfUInt(n);
            text += " u" + ArrayText(values, n);
            break;
        }
        case 4: {
            const int64_t* values = io.FieldReadArrayLL(n);
            text += " l" + ArrayText(values, n);
            break;
        }
        case 5: {
            const bool* values = io.FieldReadArrayOfBool(n);
            text += " b" + ArrayText(values, n);
            break;
        }
        default: {
            const uint8_t* values = io.FieldReadArrayOfByte(n);
            text += " c" + ArrayText(values, n);
            break;
        }
        }
        io.FieldReadEnd();
    }
    return text;
}

// Everything the current block holds as text, one line a record: its name,
// its value texts, every ASCII array read with every array getter, and the
// records of its child block after it.
inline void ReadEverything(fbx::FbxIO& io, std::string& out, int depth = 0) {
    std::vector<std::string> names;
    for (int i = 0, n = io.FieldGetNameCount(); i < n; ++i)
        names.emplace_back(io.FieldGetName(i));
    for (const std::string& name : names) {
        for (int k = 0, n = io.FieldGetCount(name.c_str()); k < n; ++k) {
            if (!io.FieldReadBeginIndex(name.c_str(), k))
                continue;
            out += std::to_string(depth) + " [" + name + "]";
            const int count = io.FieldReadGetCount();
            std::vector<int> arrays;
            for (int v = 0; v < count; ++v) {
                if (io.FieldReadGetType() == 'a')
                    arrays.push_back(v);
                out += " <" + std::string(io.FieldReadS()) + ">";
            }
            for (int v : arrays)
                out += ReadArrayEveryWay(io, name, k, v);
            out += "\n";
            (void)io.FieldReadBeginIndex(name.c_str(), k); // begun above: it is there
            if (io.FieldReadBlockBegin()) {
                ReadEverything(io, out, depth + 1);
                io.FieldReadBlockEnd();
            }
            io.FieldReadEnd();
        }
    }
}

// What an ASCII file reads as, opened by its name (read in raw chunks) or
// through a file object of the caller's (read line by line through it).
struct BothWays {
    std::string byName, byFileObject;
};

inline BothWays ReadBothWays(const std::string& path) {
    BothWays both;
    {
        Parser p;
        if (p.io.ProjectOpen(path.c_str(), nullptr, false, true))
            ReadEverything(p.io, both.byName);
        else
            both.byName = "refused: " + std::string(p.status.GetErrorString());
    }
    fbx::FbxBufferedFile file;
    if (!file.Open(path.c_str(), fbx::FbxFileBase::eReadOnly, true))
        return both;
    Parser p;
    if (p.io.ProjectOpenFile(&file, nullptr, false, true))
        ReadEverything(p.io, both.byFileObject);
    else
        both.byFileObject = "refused: " + std::string(p.status.GetErrorString());
    return both;
}

} // namespace fileiotest
