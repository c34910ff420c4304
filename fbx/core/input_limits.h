#pragma once
// Every limit the code sets against hostile files, in one place, each with
// its reason: a file is untrusted, and its few bytes must not cost memory,
// time or stack out of proportion to its size. Real files stay far inside
// each of them. What the file format itself fixes (record layouts, buffer
// sizes of the format's own algorithms) stays with the code that reads it.
#include <cstddef>
#include <cstdint>

namespace fbx {

// ---- What one open file may cost

// The decode allowance of an open file is this floor plus so many bytes per
// byte of the file: real files hold at most a few times their size in
// decoded arrays, and small ones a few MiB.
constexpr uint64_t kFbxDecodeAllowanceFloor = uint64_t(32) << 20;
constexpr uint64_t kFbxDecodeAllowancePerFileByte = 16;
// Each object a read makes is charged this much against an allowance of the
// objects' own, as large as the decode allowance: near what a light object
// costs (a bare material about 1.4 KiB, a node about 2.3 KiB), far more than
// the bytes of file that declare one.
constexpr uint64_t kFbxObjectAllowanceBytes = 2048;
// What one character pose's scene of a 5.x file holds before anything is
// read into it (root node, settings, seven viewer cameras), rounded up; it is
// taken from the decode allowance.
constexpr uint64_t kFbxPoseSceneBytes = uint64_t(64) << 10;

// ---- The container

// The record name that the side record of a refused check keeps, at most:
// a hostile name may be of any length.
constexpr std::size_t kFbxMaxFailedCheckRecordName = 256;

// Nested blocks deeper than this are refused: no real file comes near it,
// and every level holds a field list.
constexpr int kFbxMaxFieldListDepth = 256;
// Deflate codes a run of 258 bytes in no fewer than 2 bits: a compressed
// array may claim at most this many bytes per byte of its stream, plus the
// slack of the stream header and a final partial byte.
constexpr uint64_t kFbxMaxInflateExpansion = 1032;
constexpr uint64_t kFbxInflateExpansionSlack = 64;
// The numbered folders "k/" of a media folder that one open file may use
// at most for clashing names of embedded files.
constexpr int kFbxMaxNumberedMediaFolders = 1000;
// Looks on disk that placing the embedded files of one open file may always
// make, and more for each embedded file.
constexpr long long kFbxFirstMediaProbes = 4096;
constexpr long long kFbxMediaProbesPerFile = 4;

// ---- The object model and the scene

// Sources destroyed with an object are destroyed on the stack up to this
// nesting; deeper ones wait in a list, so a long chain read from a file
// cannot exhaust the stack.
constexpr int kFbxMaxNestedDestruction = 32;
// Walks over curve nodes, which hold child curve nodes through connections
// that a file can make circular, stop at this depth.
constexpr int kFbxMaxCurveNodeDepth = 64;
// Channel blocks of legacy curves nest a few levels in real files
// ("Transform", "T", "X"); deeper nesting is not read, to save the stack.
constexpr int kFbxMaxChannelDepth = 64;
// Channel names this long are looked up whole only, never cut and looked up
// again.
constexpr std::size_t kFbxLongChannelNameLength = 1024;

// ---- The readers

// Nested "Document" records deeper than this end a document path (7.x).
constexpr int kFbxMaxDocumentDepth = 64;
// The cycle checks of a 7.x file's node links may walk this many steps per
// connection record, plus a floor; a link that would need more is refused
// like a ring, so that nodes of many parents cannot make the section's time
// quadratic.
constexpr uint64_t kFbxNodeLinkStepsPerConnection = 64;
constexpr uint64_t kFbxNodeLinkStepsFloor = uint64_t(1) << 20;
// "Transform" channels of 6.x takes nest once in real files; deeper nesting
// is not read.
constexpr int kFbxMaxTransformChannelDepth = 64;
// A 5.x pose scene holding character poses of its own is read on the stack
// of the one that holds it; real files do not nest them.
constexpr int kFbxMaxPoseSceneNesting = 8;
// Every polygon of a legacy geometry reads one entry per layer slot holding
// a material or texture element: a geometry whose layers would make more
// entries than this is left as it is.
constexpr uint64_t kFbxMaxMaterialConversionEntries = uint64_t(1) << 26;
// Samples of one merge of a legacy take's layers: a day at 30 frames per
// second fits; a span that needs more (from hostile key times) is not merged.
constexpr uint64_t kFbxMaxMergeSamples = uint64_t(1) << 22;
// Sampled values of one such merge held at once.
constexpr uint64_t kFbxMaxMergeValues = uint64_t(1) << 24;

// ---- The import into the host

// A scene unit whose ratio to millimetres lies outside these bounds is taken
// as centimetres: converting by such a factor would push coordinates out of
// what the host's numbers hold, or collapse them.
constexpr double kFbxSmallestUnitRatio = 1e-6;
constexpr double kFbxLargestUnitRatio = 1e6;

} // namespace fbx
