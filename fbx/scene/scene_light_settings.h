#pragma once
// A scene's global light settings: ambient colour, fog, shadows and the
// shadow planes. A plain record the scene owns, filled by the readers from
// the scene-wide sections of a file; nothing reads it back on the import road.
#include <memory>
#include <vector>

#include "fbx/core/fbx_color.h"
#include "fbx/math/fbx_vector4.h"

namespace fbx {

struct FbxSceneShadowPlane {
    bool mEnable = true;
    FbxVector4 mOrigin{0.0, 0.0, 0.0, 0.0};
    FbxVector4 mNormal{0.0, 1.0, 0.0, 0.0};
};

class FbxSceneLightSettings {
public:
    FbxSceneLightSettings();
    FbxSceneLightSettings(const FbxSceneLightSettings&) = delete;
    // The values as the other holds them; the planes become copies of its planes.
    FbxSceneLightSettings& operator=(const FbxSceneLightSettings& other);

    // Back to the values after construction, without planes.
    void Reset();

    // Colours keep each component within 0..1.
    void SetAmbientColor(const FbxColor& color);
    FbxColor GetAmbientColor() const { return values_->ambientColor; }
    void SetFogEnable(bool enable) { values_->fogEnable = enable; }
    bool GetFogEnable() const { return values_->fogEnable; }
    void SetFogColor(const FbxColor& color);
    FbxColor GetFogColor() const { return values_->fogColor; }
    void SetFogMode(int mode) { values_->fogMode = mode; }
    int GetFogMode() const { return values_->fogMode; }
    // Kept within 0 and the fog end.
    void SetFogStart(double start);
    double GetFogStart() const { return values_->fogStart; }
    // Kept at or above the fog start.
    void SetFogEnd(double end);
    double GetFogEnd() const { return values_->fogEnd; }
    void SetFogDensity(double density) { values_->fogDensity = density; }
    double GetFogDensity() const { return values_->fogDensity; }
    void SetShadowEnable(bool enable) { values_->shadowEnable = enable; }
    bool GetShadowEnable() const { return values_->shadowEnable; }
    // Kept within 0 and 300.
    void SetShadowIntensity(double intensity);
    double GetShadowIntensity() const { return values_->shadowIntensity; }

    void AddShadowPlane(const FbxSceneShadowPlane& plane) { values_->planes.push_back(plane); }
    void RemoveAllShadowPlanes() { std::vector<FbxSceneShadowPlane>().swap(values_->planes); }
    int GetShadowPlaneCount() const { return static_cast<int>(values_->planes.size()); }
    const FbxSceneShadowPlane* GetShadowPlane(int index) const; // null out of range

private:
    struct Values {
        FbxColor ambientColor;
        bool fogEnable = false;
        FbxColor fogColor;
        int fogMode = 0;
        double fogStart = 0.0;
        double fogEnd = 0.0;
        double fogDensity = 0.0;
        bool shadowEnable = false;
        double shadowIntensity = 0.0;
        std::vector<FbxSceneShadowPlane> planes;
    };
    std::unique_ptr<Values> values_;
};

} // namespace fbx
