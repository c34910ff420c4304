/*
 * Keeps free lists of attribute records and key blocks so that curves can reuse them, and counts
 * what is in use. The state is four globals; a null pool pointer means that pool does not exist,
 * and the release functions test it to choose between keeping and deleting. The accessors create a
 * pool on demand, while the final release empties the lists and leaves records that curves still
 * reference to their last release.
 */
#include "fbx/animation/kfcurve_memory.h"

#include <vector>

namespace fbx {

namespace {

struct AttributePool {
    std::vector<KFCurveKeyAttribute*> free;
    KFCurveKeyAttribute* defaultRecord = nullptr;
};

struct BlockPool {
    std::vector<KFCurveKeyBlock*> free;
    static constexpr size_t kReserve = 1;
};

AttributePool* gAttributes = nullptr;
BlockPool* gBlocks = nullptr;
int gLiveAttributes = 0;
uint32_t gBlockBytes = 0;

void CreateAttributePool() {
    // The global is set before KFCurveNewAttribute runs, because that call comes back through
    // Attributes() and would otherwise create pools without end.
    gAttributes = new AttributePool;
    KFCurveKeyAttribute* record = KFCurveNewAttribute();
    record->mFlags = KFCurveFlags::Cubic | KFCurveFlags::TangeantAuto | KFCurveFlags::GenericTimeIndependent;
    record->ResetWeights();
    record->mRefCount = 1; // the pool's own reference
    gAttributes->defaultRecord = record;
}

AttributePool& Attributes() {
    if (!gAttributes)
        CreateAttributePool();
    return *gAttributes;
}

BlockPool& Blocks() {
    if (!gBlocks)
        gBlocks = new BlockPool;
    return *gBlocks;
}

} // namespace

void KFCurveInitMemoryPools() {
    if (!gAttributes)
        CreateAttributePool();
    gBlockBytes = 0;
    if (!gBlocks)
        gBlocks = new BlockPool;
}

void KFCurveReleaseMemoryPools() {
    if (gAttributes) {
        AttributePool* pool = gAttributes;
        KFCurveKeyAttribute* record = pool->defaultRecord;
        pool->defaultRecord = nullptr;
        // This runs while the pool pointer is still set, so an otherwise unreferenced default
        // record lands on the free list and the loop below deletes it. One that curves still hold
        // just loses the pool's reference.
        KFCurveReleaseAttribute(record);
        gAttributes = nullptr;
        for (KFCurveKeyAttribute* freeRecord : pool->free)
            delete freeRecord;
        delete pool;
    }
    gBlockBytes = 0;
    if (gBlocks) {
        for (KFCurveKeyBlock* block : gBlocks->free)
            delete block;
        delete gBlocks;
        gBlocks = nullptr;
    }
}

KFCurveKeyAttribute* KFCurveNewAttribute() {
    AttributePool& pool = Attributes();
    KFCurveKeyAttribute* record;
    if (pool.free.empty()) {
        record = new KFCurveKeyAttribute;
    } else {
        record = pool.free.back();
        pool.free.pop_back();
        *record = KFCurveKeyAttribute();
    }
    ++gLiveAttributes;
    return record;
}

void KFCurveReleaseAttribute(KFCurveKeyAttribute* attribute) {
    if (!attribute)
        return;
    // A fresh record with count 0 skips this branch like one with count 1, so it can be given back
    // without ever having been referenced.
    if (attribute->mRefCount > 1) {
        --attribute->mRefCount;
        return;
    }
    attribute->mRefCount = 0;
    --gLiveAttributes;
    // A record released after the pools went (its curve outlived the last
    // manager) is freed at once.
    if (gAttributes)
        gAttributes->free.push_back(attribute);
    else
        delete attribute;
}

KFCurveKeyAttribute* KFCurveGetDefaultAttribute() { return Attributes().defaultRecord; }

int KFCurveGetAttributeCount() { return gLiveAttributes; }

KFCurveKeyBlock* KFCurveNewKeyBlock() {
    BlockPool& pool = Blocks();
    if (!pool.free.empty()) {
        KFCurveKeyBlock* block = pool.free.back();
        pool.free.pop_back();
        return block;
    }
    // Only a new allocation is counted; the block in reserve stayed in the total when it was
    // returned.
    gBlockBytes += kKFCurveKeyBlockBytes;
    return new KFCurveKeyBlock();
}

void KFCurveFreeKeyBlock(KFCurveKeyBlock* block) {
    if (!block)
        return;
    if (gBlocks && gBlocks->free.size() < BlockPool::kReserve) {
        *block = KFCurveKeyBlock();
        gBlocks->free.push_back(block);
        return;
    }
    if (gBlocks)
        gBlockBytes -= kKFCurveKeyBlockBytes;
    delete block;
}

int KFCurveGetKeyBlockSize() { return kKFCurveKeyBlockBytes; }

uint32_t KFCurveGetKeyBlockByteCount() { return gBlockBytes; }

void KFCurveCountTableBytes(int64_t delta) {
    // A negative delta works through unsigned wraparound: with 3072 bytes counted, -1024 becomes
    // 4294966272 and the sum wraps to 2048.
    if (gBlocks)
        gBlockBytes = static_cast<uint32_t>(gBlockBytes + static_cast<uint32_t>(delta));
}

} // namespace fbx
