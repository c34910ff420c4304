#pragma once
// Files of crafted records read by the importer as the plug-in loads them,
// at growing sizes: each file written once, and one import of it timed
// without making and destroying the manager.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fbx/scene/scene.h"
#include "tests/support/fbx_fixture.h"

namespace benchsupport {

using RecordBuilder = std::vector<fbxtest::Record> (*)(int);

// The binary file of the version that `build(count)` gives, written into the
// temporary folder as "<stem>_<count>.fbx" the first time it is asked for;
// its path, empty when it cannot be written.
std::string WrittenOnce(const std::string& stem, RecordBuilder build, int count, uint32_t version);

// One import of the file into a new scene, inside a benchmark's loop: the
// manager is made (after `before`) and destroyed (after `after` looked at
// the scene) outside the time. False when the import failed.
bool ImportOnce(benchmark::State& state, const std::string& path, const std::function<void()>& before = {},
                const std::function<void(fbx::FbxScene&)>& after = {});

} // namespace benchsupport
