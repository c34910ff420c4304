#pragma once
// A record that opens a child block even without children, as the usual
// writers write blocks, for the benchmarks that build files record by record.
#include <string>
#include <utility>
#include <vector>

#include "tests/support/fbx_fixture.h"

namespace benchsupport {

inline fbxtest::Record Block(const std::string& name, std::vector<fbxtest::Value> values,
                             std::vector<fbxtest::Record> children) {
    fbxtest::Record r{name, std::move(values), std::move(children)};
    r.childBlock = true;
    return r;
}

inline fbxtest::Value S(const std::string& text) { return fbxtest::Value::String(text); }

} // namespace benchsupport
