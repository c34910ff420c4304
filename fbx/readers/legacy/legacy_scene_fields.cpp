/*
 * Carries older scene conventions over to current ones: shading letters to mode numbers, time
 * fields to global settings, and renamed light angles to their new properties. The functions share
 * no state. The time fields are read by name from whatever block the parser is in, so the caller
 * must have entered it first, while the light angles work on a scene that is already loaded.
 */
#include "fbx/readers/legacy/legacy_scene_fields.h"

#include <string>

#include "fbx/core/property.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/scene/global_settings.h"
#include "fbx/scene/light.h"
#include "fbx/scene/scene.h"

namespace fbx {

int LegacyShadingMode(char letter) {
    switch (letter) {
    case 'W':
        return 1;
    case 'F':
        return 2;
    case 'Y':
        return 3;
    case 'T':
        return 4;
    case 'U':
        return 5;
    default:
        return 0;
    }
}

void LegacyReadTimeModes(FbxIO& io, FbxGlobalSettings& settings) {
    // The default doubles as the mark for a missing field. The comparison is on text, so "0.0"
    // falls back to "TimeMode", while "30" or even "0.00" goes to the frame-rate conversion.
    const std::string frameRate = io.FieldReadSByName("FrameRate", "0.0");
    if (frameRate == "0.0")
        settings.SetTimeMode(FbxTime::ConvertLegacyTimeMode(
            io.FieldReadIByName("TimeMode", static_cast<int>(settings.GetTimeMode()))));
    else
        settings.SetTimeMode(FbxTime::ConvertFrameRateToTimeMode(frameRate.c_str()));
    settings.SetTimeProtocol(static_cast<FbxTime::EProtocol>(
        io.FieldReadIByName("TimeFormat", static_cast<int>(settings.GetTimeProtocol()))));
    settings.SetSnapOnFrameMode(static_cast<FbxGlobalSettings::ESnapOnFrameMode>(
        io.FieldReadIByName("SnapOnFrames", static_cast<int>(settings.GetSnapOnFrameMode()))));
}

void LegacyCopyLightAngles(FbxScene& scene) {
    for (int i = 0; i < scene.GetSrcObjectCount<FbxLight>(); ++i) {
        FbxLight* light = scene.GetSrcObject<FbxLight>(i);
        if (!light)
            continue;
        const struct {
            const char* from;
            const char* to;
        } kRenamed[] = {{"HotSpot", "InnerAngle"}, {"Cone angle", "OuterAngle"}};
        for (const auto& pair : kRenamed) {
            const FbxProperty from = light->FindProperty(pair.from, true);
            FbxProperty to = light->FindProperty(pair.to, true);
            // A light that lacks either property of a pair is left alone for that pair. With
            // "HotSpot" at 40 and "InnerAngle" present, the latter becomes 40.
            if (from.IsValid() && to.IsValid())
                to.CopyValue(from);
        }
    }
}

} // namespace fbx
