/*
 * Writes a small FBX file, opens it with the parser under test and leaves the parser standing
 * inside the curve block. A test passes the records of the block's body, checks Entered(), and
 * then reads fields through Parser(). Unless Entered() is true, the parser is not at the curve's
 * fields.
 */
#pragma once
// A fixture file holding one curve block under "Objects", written by the
// fixture writer, opened through the field parser and entered.
#include <string>
#include <vector>

#include "fbx/core/status.h"
#include "fbx/fileio/fbx_io.h"
#include "tests/support/fbx_fixture.h"

namespace animtest {

using fbxtest::Record;
using fbxtest::Value;

class CurveFile {
public:
    CurveFile(const std::vector<Record>& body, bool binary, uint32_t version) {
        // The constructor is inline, so the program has one counter and each instance gets a file
        // name of its own.
        static int counter = 0;
        const std::vector<Record> top = {
            fbxtest::HeaderExtension(version),
            Record{"Objects",
                   {},
                   {Record{"AnimationCurve",
                           {Value::I64(1), Value::NameClass("", "AnimCurve"), Value::String("")},
                           body}}},
        };
        const std::string name = "curve_" + std::to_string(++counter) + ".fbx";
        const std::string path = fbxtest::WriteTempFbx(
            name, top, version, binary ? fbxtest::Encoding::Binary : fbxtest::Encoding::Ascii);
        io_.SetFbx7Support(true);
        // Each call relies on the position left by the one before; the first failure ends the
        // chain with entered_ false.
        entered_ = io_.ProjectOpen(path.c_str()) && io_.ProjectOpenMainSection() &&
                   io_.FieldReadBegin("Objects") && io_.FieldReadBlockBegin() &&
                   io_.FieldReadBegin("AnimationCurve") && io_.FieldReadBlockBegin();
    }
    bool Entered() const { return entered_; }
    fbx::FbxIO* Parser() { return &io_; }

private:
    // Must stay declared before io_, whose initialiser takes it.
    fbx::FbxStatus status_;
    fbx::FbxIO io_{status_};
    bool entered_ = false;
};

} // namespace animtest
