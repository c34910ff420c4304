#pragma once
// Crafted take sections that a hostile user might hand the importer: a
// channel read twice so that a legacy node is rebuilt over curves it shares,
// one channel block with a great many names, and files with a great many
// takes or stacks. Sizes are chosen by the caller, so that the same shapes
// serve the tests (a few KB) and the benchmarks (a few MB).
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fbx_fixture.h"

namespace fbxtest::hostile {

// 6.x: the model "Model::Cube" with the animatable user property "Spin" of
// type "Lcl Quaternion", and one take whose block lists the channel "Spin"
// twice, both times with keyed X, Y, Z and W, the second time with
// "LayerType" 2.
std::vector<Record> QuaternionChannelTwice();

// 5.x (old layout): the model "Cube" and one take whose "Model::Cube" block
// holds `names` channels "c0", "c1", ... without blocks, then a
// "Transform" channel whose "T" has "X" with the default 7.
std::vector<Record> Fbx5ChannelNames(int names);

// 6.x: the model "Cube" and one take whose "Lcl Translation" channel "T"
// has a "LayerChannel" holding `names` channels "c0", "c1", ..., then
// "X" with the default 7.
std::vector<Record> Fbx6LayerChannelNames(int names);

// 5.x (version 5800) or 6.x (6100): the model "Cube" and `takes` takes
// "Take0", "Take1", ..., each with an empty block; the last is current.
std::vector<Record> LegacyTakes(uint32_t version, int takes);

// 7.x: `stacks` animation stacks "Take0", "Take1", ... and a take of each
// name; the last is current.
std::vector<Record> Fbx7Stacks(int stacks);

// The records after a header extension of the version, written to a new
// file of the temporary folder; answers its path.
std::string WriteHostileFile(const std::string& stem, std::vector<Record> records, uint32_t version,
                             bool ascii);

} // namespace fbxtest::hostile
