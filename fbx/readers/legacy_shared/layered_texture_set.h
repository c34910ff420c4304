#pragma once
// The layered textures a material conversion has met, in the order met, so
// that a new one equal to one met before (FbxLayeredTexture::operator==:
// the same inputs in the same order with the same blend modes, and equal
// placement) becomes that one. Equal textures are found through a hash of
// what the comparison reads, not by comparing with every texture met; a
// texture that gains an input after it was recorded must be told of.
#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

namespace fbx {

class FbxLayeredTexture;

class FbxLayeredTextureSet {
public:
    // The first texture recorded that is `layered` or equal to it; `layered`
    // itself, recorded now, when there is none.
    FbxLayeredTexture* Recorded(FbxLayeredTexture* layered);
    // `layered` took one more input at the end of its inputs.
    void InputAdded(FbxLayeredTexture* layered);
    void Clear();

private:
    struct Entry {
        int order = 0;
        bool comparable = false; // false: equal to no texture (a NaN, an input without record)
        uint64_t settings = 0;   // hash of the placement
        uint64_t inputs = 0;     // hash of the inputs in order
        int inputCount = 0;
    };
    static Entry Describe(const FbxLayeredTexture& layered);
    static uint64_t InputHash(uint64_t before, const FbxLayeredTexture& layered, int index, bool& comparable);
    static uint64_t Bucket(const Entry& entry);
    void Leave(const Entry& entry);
    void Join(const Entry& entry);

    std::vector<FbxLayeredTexture*> inOrder_;
    std::unordered_map<const FbxLayeredTexture*, Entry> entries_;
    std::unordered_map<uint64_t, std::set<int>> buckets_; // orders of the textures of each hash
};

} // namespace fbx
