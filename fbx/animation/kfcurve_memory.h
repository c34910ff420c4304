#pragma once
// Process-wide memory of the curve core: the pool of attribute records with
// the default attribute, and the pool of key blocks (42 keys in a 1024-byte
// block). The first object manager creates them and the last one releases
// them; they are unlocked and used from one thread. Anything asked of a pool
// that does not exist yet creates it, and records or blocks still in use when
// the pools go are freed when their last user lets go of them.
#include <cstdint>

#include "fbx/animation/kfcurve_key.h"
#include "fbx/core/fbx_types.h"

namespace fbx {

// One key in the storage.
struct KFCurveKeyRecord {
    FbxLongLong mTime;
    KFCurveKeyAttribute* mAttribute; // never null below the key count
    float mValue;
};

constexpr int kKFCurveBlockKeyCount = 42;
constexpr int kKFCurveKeyBlockBytes = 1024;

struct KFCurveKeyBlock {
    KFCurveKeyRecord mKeys[kKFCurveBlockKeyCount];
};
static_assert(sizeof(KFCurveKeyBlock) <= kKFCurveKeyBlockBytes, "a key block fits its allocation");

void KFCurveInitMemoryPools();
void KFCurveReleaseMemoryPools();

// A zeroed record (count 0); the count of records handed out rises by one.
KFCurveKeyAttribute* KFCurveNewAttribute();
// Drops one reference; a record whose count reaches 0 goes back to the pool.
void KFCurveReleaseAttribute(KFCurveKeyAttribute* attribute);
// Cubic, auto tangent, time independent, auto values 0, weights 3333, velocities 0.
KFCurveKeyAttribute* KFCurveGetDefaultAttribute();
int KFCurveGetAttributeCount();

// A zero-filled block; a returned block is kept zeroed while no other block is in reserve.
KFCurveKeyBlock* KFCurveNewKeyBlock();
void KFCurveFreeKeyBlock(KFCurveKeyBlock* block);

// Statistics: the size of one key block allocation, and the bytes that key
// blocks and block tables occupy.
int KFCurveGetKeyBlockSize();
uint32_t KFCurveGetKeyBlockByteCount();
void KFCurveCountTableBytes(int64_t delta);

} // namespace fbx
