#pragma once
// Files whose scene grows in one direction only: one mesh with many material
// layers, a bind pose with many entries, a deep chain of nodes, many viewer
// cameras or many children of the scene's root in a 6.x file, one mesh under
// many nodes, one model with many materials. Tests import small ones to
// check what the import makes of them; benchmarks import large ones to show
// that the import's time grows with the file and no faster.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fbx_fixture.h"

namespace fbxtest::shapes {

struct File {
    std::vector<Record> top; // after the header extension
    uint32_t version = 7400;
};

// A 7.x triangle mesh "mesh" on model "model" with `layers` layers, each
// holding a material element of its own (all same, material 0); the model
// holds `materials` materials "m0", "m1", ...
File MaterialLayers(int layers, int materials = 1);

// A 7.x scene of `entries` nodes "n0", "n1", ... below the root and a bind
// pose holding node i with a translation by (i, 0, 0); with `zUpMetres` the scene states Z up and metres,
// which the import converts, else Y up and centimetres, which it keeps.
File BindPose(int entries, bool zUpMetres);

// A 7.x chain of `depth` nodes "n0" (below the root) to "n<depth-1>", each
// with the inherit type given and a translation of (1, 0, 0).
File NodeChain(int depth, int inheritType);

// A 6.x file of `count` camera models named after the viewer cameras (the
// seven names in turn) beside one mesh model "keep" below the scene's root.
File ViewerCameras(int count);

// A 6.x file of `count` models "n0", "n1", ... each connected to the scene's
// root; `twice` connects each of them twice. The connections start with
// model `firstConnected` and wrap round to model 0, so that objects leaving
// in creation order leave the root's list from its middle.
File RootChildren(int count, bool twice = false, int firstConnected = 0);

// A 7.x triangle mesh held by `instances` models "n0", "n1", ... below the root.
File SharedMesh(int instances);

// A 6.x triangle mesh model "model" below the root holding `materials`
// materials "m0", "m1", ..., its one face on the first of them.
File ModelMaterials6(int materials);

// A 6.x file of `count` textures "t0", "t1", ... of clips "c0", "c1", ...
// and `count` light models "l0", "l1", ... below the root, light i naming
// clip count-1-i.
File ClipLights6(int count);

// The file in binary form in TempDir(); its path.
std::string Write(const std::string& name, const File& file);

} // namespace fbxtest::shapes
