/*
 * Holds a scene's light values in one heap record and keeps them in range as they are written. The
 * setters for colours, fog start, fog end and shadow intensity correct a value instead of
 * rejecting it, and the constructor fills the record through Reset. The two fog limits are checked
 * against each other, so the order in which they are set matters when both change.
 */
#include "fbx/scene/scene_light_settings.h"

namespace fbx {

namespace {

// A colour assignment: each component brought into 0..1.
FbxColor Clamped(const FbxColor& color) {
    // Rebuilding the colour from its components, instead of copying it, passes each of them
    // through the FbxColor constructor.
    return FbxColor(color.mRed, color.mGreen, color.mBlue, color.mAlpha);
}

} // namespace

FbxSceneLightSettings::FbxSceneLightSettings() : values_(std::make_unique<Values>()) { Reset(); }

void FbxSceneLightSettings::Reset() {
    Values& v = *values_;
    v.ambientColor = FbxColor(0.4, 0.4, 0.4, 0.0);
    v.fogEnable = false;
    v.fogColor = FbxColor(1.0, 1.0, 1.0, 0.0);
    v.fogMode = 0;
    v.fogStart = 0.3;
    v.fogEnd = 1000.0;
    v.fogDensity = 0.002;
    v.shadowEnable = false;
    v.shadowIntensity = 0.0;
    // Swaps in an empty vector, so the storage of the planes goes too.
    RemoveAllShadowPlanes();
}

FbxSceneLightSettings& FbxSceneLightSettings::operator=(const FbxSceneLightSettings& other) {
    if (&other == this)
        return *this;
    Values& v = *values_;
    const Values& o = *other.values_;
    v.ambientColor = Clamped(o.ambientColor);
    v.fogEnable = o.fogEnable;
    v.fogColor = Clamped(o.fogColor);
    v.fogMode = o.fogMode;
    // Start and end are copied directly, because the setters would check each against this
    // record's old partner.
    v.fogStart = o.fogStart;
    v.fogEnd = o.fogEnd;
    v.fogDensity = o.fogDensity;
    v.shadowEnable = o.shadowEnable;
    v.shadowIntensity = o.shadowIntensity;
    // Storage of exactly the other's count.
    std::vector<FbxSceneShadowPlane> planes(o.planes.begin(), o.planes.end());
    v.planes.swap(planes);
    return *this;
}

void FbxSceneLightSettings::SetAmbientColor(const FbxColor& color) { values_->ambientColor = Clamped(color); }

void FbxSceneLightSettings::SetFogColor(const FbxColor& color) { values_->fogColor = Clamped(color); }

void FbxSceneLightSettings::SetFogStart(double start) {
    Values& v = *values_;
    // With the end at 1000, a start of 2000 becomes 1000 and -5 becomes 0. To move the range above
    // the old end, set the end first.
    v.fogStart = start > v.fogEnd ? v.fogEnd : (start < 0.0 ? 0.0 : start);
}

void FbxSceneLightSettings::SetFogEnd(double end) {
    Values& v = *values_;
    // To move the range below the old start, set the start first: with a start of 0.3, an end of
    // 0.2 becomes 0.3.
    v.fogEnd = end < v.fogStart ? v.fogStart : end;
}

void FbxSceneLightSettings::SetShadowIntensity(double intensity) {
    values_->shadowIntensity = intensity < 0.0 ? 0.0 : (intensity > 300.0 ? 300.0 : intensity);
}

const FbxSceneShadowPlane* FbxSceneLightSettings::GetShadowPlane(int index) const {
    const auto& planes = values_->planes;
    // The pointer leads into the vector, so adding or removing planes can invalidate it.
    return index >= 0 && static_cast<std::size_t>(index) < planes.size()
               ? &planes[static_cast<std::size_t>(index)]
               : nullptr;
}

} // namespace fbx
