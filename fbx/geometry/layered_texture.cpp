/*
 * Keeps a list of blend-mode and alpha records parallel to the source textures of a layered
 * texture, so that record i describes source i. ConnectNotify adds or removes records as textures
 * connect and disconnect, while SetInputCount lets a reader create them beforehand. The accessors
 * check an index against the records, not against the sources, so the two counts may differ for a
 * while. Running out of memory leaves the existing records unchanged.
 */
#include "fbx/geometry/layered_texture.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxLayeredTexture)

bool FbxLayeredTexture::SetTextureBlendMode(int index, int mode) {
    if (!InRange(index) || mode < 0)
        return false;
    inputs_[index].mBlendMode = mode;
    return true;
}

bool FbxLayeredTexture::GetTextureBlendMode(int index, int& mode) const {
    if (!InRange(index))
        return false;
    mode = inputs_[index].mBlendMode;
    return true;
}

bool FbxLayeredTexture::SetTextureAlpha(int index, double alpha) {
    // The range test is written as a negated acceptance because a NaN fails both comparisons;
    // testing for alpha < 0 or alpha > 1 would let it through.
    if (!InRange(index) || !(alpha >= 0.0 && alpha <= 1.0))
        return false;
    inputs_[index].mAlpha = alpha;
    return true;
}

bool FbxLayeredTexture::GetTextureAlpha(int index, double& alpha) const {
    if (!InRange(index))
        return false;
    alpha = inputs_[index].mAlpha;
    return true;
}

bool FbxLayeredTexture::SetInputCount(int count) {
    if (count < 0)
        return false;
    try {
        if (count == 0) {
            // Swapping with an empty vector releases the storage, which clear() would keep.
            std::vector<FbxLayeredTextureInput>().swap(inputs_);
            return true;
        }
        // The new list is built aside and swapped in last, so a failed allocation changes nothing.
        // Going from 3 records to 5 copies 3 and leaves two with mode 0 and alpha 0. Pointers from
        // GetInput do not survive the swap.
        std::vector<FbxLayeredTextureInput> resized(static_cast<std::size_t>(count));
        const std::size_t kept = std::min(inputs_.size(), resized.size());
        std::copy(inputs_.begin(), inputs_.begin() + static_cast<std::ptrdiff_t>(kept), resized.begin());
        inputs_.swap(resized);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

FbxLayeredTextureInput* FbxLayeredTexture::GetInput(int index) {
    return InRange(index) ? &inputs_[index] : nullptr;
}

const FbxLayeredTextureInput* FbxLayeredTexture::GetInput(int index) const {
    return InRange(index) ? &inputs_[index] : nullptr;
}

// The base class handles the event first, and its answer is returned whatever happens to the
// records.
bool FbxLayeredTexture::ConnectNotify(const FbxConnectEvent& event) {
    const bool answer = ParentClass::ConnectNotify(event);
    // Only a texture object connected to this one's root counts, made from
    // either end: a texture being destroyed disconnects itself from its
    // destinations, and its record must go with it, or the records after
    // it would describe the wrong textures.
    if (!event.source || !event.destination || !event.source->IsRoot() ||
        *event.destination != RootProperty())
        return answer;
    FbxObject* sourceObject = event.source->GetFbxObject();
    if (sourceObject == this || !FbxCast<FbxTexture>(sourceObject))
        return answer;

    if (event.type == FbxConnectEvent::eConnected) {
        // Records a reader made from the file before connecting stay.
        const int sources = GetSrcTextureCount();
        // The new texture is already among the sources here. A reader that sized 3 records and
        // then connects 3 textures sees counts of 1, 2 and 3 against 3, so its values are kept.
        if (GetInputCount() >= sources)
            return answer;
        try {
            inputs_.push_back(FbxLayeredTextureInput{});
        } catch (const std::bad_alloc&) {
            return answer; // the texture stays connected, without a record
        }
        // Going from one source to two with one record, the append makes two and record 1 gets
        // mode 5 and alpha 1. If the records lagged further behind, the appended one stays zeroed,
        // as the source's own index is still past the end.
        if (sources - 1 < GetInputCount())
            inputs_[sources - 1] = FbxLayeredTextureInput{sNewInputBlendMode, 1.0};
    } else if (event.type == FbxConnectEvent::eDisconnecting) {
        // At this stage the texture is still listed as a source, so its position gives the record
        // to erase. The search runs from the end, and a texture listed twice loses the record of
        // its last place only.
        for (int i = GetSrcTextureCount() - 1; i >= 0; --i) {
            if (GetSrcTexture(i) != sourceObject)
                continue;
            if (InRange(i))
                inputs_.erase(inputs_.begin() + i);
            break;
        }
    }
    return answer;
}

bool FbxLayeredTexture::operator==(const FbxLayeredTexture& other) const {
    const int count = GetSrcTextureCount();
    if (count != other.GetSrcTextureCount())
        return false;
    for (int i = 0; i < count; ++i) {
        int mode = 0;
        int otherMode = 0;
        // Sources are compared by identity, not content. A source without a record makes the
        // answer false, because its mode cannot be read.
        if (GetSrcTexture(i) != other.GetSrcTexture(i) || !GetTextureBlendMode(i, mode) ||
            !other.GetTextureBlendMode(i, otherMode) || mode != otherMode)
            return false;
    }
    return FbxTexture::operator==(other);
}

FbxObject& FbxLayeredTexture::Copy(const FbxObject& other) {
    if (!IsCopyableFrom(&other))
        return *this;
    ParentClass::Copy(other);
    const auto& layered = static_cast<const FbxLayeredTexture&>(other);
    try {
        // Copied aside first, so that a failed allocation leaves inputs_ untouched.
        std::vector<FbxLayeredTextureInput> copied = layered.inputs_;
        inputs_.swap(copied);
        if (inputs_.empty())
            inputs_.shrink_to_fit();
    } catch (const std::bad_alloc&) {
        // The records stay as they were.
    }
    return *this;
}

} // namespace fbx
