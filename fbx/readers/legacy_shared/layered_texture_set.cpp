/*
 * Finds, for a layered texture, the first one recorded that equals it, without comparing against
 * all of them. Each texture is summed up as a hash of its settings and inputs, and the hash picks
 * a bucket of candidates that are then compared in full. Positions in the order of recording tie
 * the containers together, so they have to change in step. After an input is added to a recorded
 * texture, the set must be told, or its stored hash no longer matches it.
 */
#include "fbx/readers/legacy_shared/layered_texture_set.h"

#include <cstdint>
#include <optional>

#include "fbx/geometry/layered_texture.h"
#include "fbx/readers/legacy_shared/texture_keys.h"

namespace fbx {

namespace {

// Spreads small differences, such as neighbouring pointers, over all 64 bits. Unsigned overflow
// simply wraps.
uint64_t Mixed(uint64_t value) {
    value += 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

} // namespace

uint64_t FbxLayeredTextureSet::InputHash(uint64_t before, const FbxLayeredTexture& layered, int index,
                                         bool& comparable) {
    // Once comparable is false the blend mode is not asked for and stays 0. The hash then has no
    // effect, as such entries stay out of the buckets.
    int mode = 0;
    comparable = comparable && layered.GetTextureBlendMode(index, mode);
    const uint64_t input = Mixed(reinterpret_cast<uintptr_t>(layered.GetSrcTexture(index)) ^
                                 (static_cast<uint64_t>(mode) << 48));
    // Multiplying the earlier hash before adding makes the order of inputs count, and lets one
    // more input be folded in without revisiting the others.
    return before * 0x100000001b3ULL + input;
}

FbxLayeredTextureSet::Entry FbxLayeredTextureSet::Describe(const FbxLayeredTexture& layered) {
    Entry entry;
    const std::optional<FbxTextureSettingsKey> settings = FbxTextureSettingsKeyOf(layered);
    entry.comparable = settings.has_value();
    entry.settings = settings ? settings->Hash() : 0;
    entry.inputCount = layered.GetSrcTextureCount();
    for (int i = 0; i < entry.inputCount; ++i)
        entry.inputs = InputHash(entry.inputs, layered, i, entry.comparable);
    return entry;
}

uint64_t FbxLayeredTextureSet::Bucket(const Entry& entry) {
    // Depends on the settings, the inputs and their count. An entry must therefore leave its
    // bucket before these change and join again afterwards.
    return Mixed(entry.settings ^ Mixed(entry.inputs + static_cast<uint64_t>(entry.inputCount)));
}

void FbxLayeredTextureSet::Leave(const Entry& entry) {
    if (!entry.comparable)
        return;
    const auto bucket = buckets_.find(Bucket(entry));
    if (bucket == buckets_.end())
        return;
    bucket->second.erase(entry.order);
    if (bucket->second.empty())
        buckets_.erase(bucket);
}

void FbxLayeredTextureSet::Join(const Entry& entry) {
    if (entry.comparable)
        buckets_[Bucket(entry)].insert(entry.order);
}

FbxLayeredTexture* FbxLayeredTextureSet::Recorded(FbxLayeredTexture* layered) {
    const auto known = entries_.find(layered);
    // A recorded texture is looked up by its stored summary, not described afresh.
    Entry entry = known != entries_.end() ? known->second : Describe(*layered);
    if (entry.comparable) {
        // The textures of the bucket, in the order met: the first that is
        // this one or equal to it, as a walk over all of them would find.
        const auto bucket = buckets_.find(Bucket(entry));
        if (bucket != buckets_.end())
            for (int order : bucket->second) {
                FbxLayeredTexture* candidate = inOrder_[static_cast<size_t>(order)];
                // Different textures can share a bucket, so equal hashes are confirmed by a real
                // comparison. A recorded texture may also get an earlier equal one back here.
                if (candidate == layered || *candidate == *layered)
                    return candidate;
            }
    }
    if (known != entries_.end())
        return layered; // equal to no texture but itself
    // The order is the index in inOrder_, so the third texture recorded gets 2.
    entry.order = static_cast<int>(inOrder_.size());
    inOrder_.push_back(layered);
    entries_.emplace(layered, entry);
    Join(entry);
    return layered;
}

void FbxLayeredTextureSet::InputAdded(FbxLayeredTexture* layered) {
    const auto known = entries_.find(layered);
    if (known == entries_.end())
        return;
    Entry& entry = known->second;
    Leave(entry);
    // With exactly one more input than recorded, say 3 after 2, only index 2 is hashed. Any other
    // difference means the summary is rebuilt.
    if (layered->GetSrcTextureCount() == entry.inputCount + 1) {
        entry.inputs = InputHash(entry.inputs, *layered, entry.inputCount, entry.comparable);
        ++entry.inputCount;
    } else {
        // Describe does not know the position, so it is saved across the rebuild; losing it would
        // point the bucket at another texture.
        const int order = entry.order;
        entry = Describe(*layered);
        entry.order = order;
    }
    Join(entry);
}

void FbxLayeredTextureSet::Clear() {
    inOrder_.clear();
    entries_.clear();
    buckets_.clear();
}

} // namespace fbx
