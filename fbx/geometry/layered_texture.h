#pragma once
// A texture made of the textures connected to it as sources, in order, each
// with a blend mode and an alpha kept in one input record per source. The
// connection notices keep the records in step with the sources; a reader
// may size and fill the records before it connects the textures.
#include <vector>

#include "fbx/geometry/texture.h"

namespace fbx {

struct FbxLayeredTextureInput {
    int mBlendMode = 0; // the blend-mode codes of the file format; 5 is "Normal"
    double mAlpha = 0.0;
};

class FbxLayeredTexture : public FbxTexture {
    FBX_OBJECT_DECLARE(FbxLayeredTexture, FbxTexture)

public:
    static constexpr int sNewInputBlendMode = 5;

    // False, with nothing changed, for an index outside the records, a
    // negative mode, or an alpha outside 0 to 1 (a NaN included).
    bool SetTextureBlendMode(int index, int mode);
    bool GetTextureBlendMode(int index, int& mode) const;
    bool SetTextureAlpha(int index, double alpha);
    bool GetTextureAlpha(int index, double& alpha) const;

    int GetSrcTextureCount() const { return GetSrcObjectCount<FbxTexture>(); }
    FbxTexture* GetSrcTexture(int index = 0) const { return GetSrcObject<FbxTexture>(index); }

    // The records, one per source texture, for readers that fill them from
    // a file. A new count keeps the first records, zero-fills new ones and
    // frees the storage at 0; a negative count changes nothing (false), as
    // does a count that cannot be had.
    int GetInputCount() const { return static_cast<int>(inputs_.size()); }
    bool SetInputCount(int count);
    FbxLayeredTextureInput* GetInput(int index);
    const FbxLayeredTextureInput* GetInput(int index) const;

    // Same sources in the same order with the same blend modes, and equal
    // texture placement; alphas take no part.
    bool operator==(const FbxLayeredTexture& other) const;
    bool operator!=(const FbxLayeredTexture& other) const { return !(*this == other); }
    using FbxTexture::operator==;
    // Copies the texture and the records, not the source textures.
    FbxObject& Copy(const FbxObject& other) override;
    bool ConnectNotify(const FbxConnectEvent& event) override;

private:
    bool InRange(int index) const { return index >= 0 && index < GetInputCount(); }

    std::vector<FbxLayeredTextureInput> inputs_;
};

} // namespace fbx
