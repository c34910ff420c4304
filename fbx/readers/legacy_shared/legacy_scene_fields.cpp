/*
 * Turns model type names into type numbers and carries sizes, time settings and light angles over
 * to the scene's objects. The functions share no state and can be called on their own. Those given
 * an FbxIO read from its current block, while LegacyCopyLightAngles reads no file and works on
 * properties the lights already have, so it belongs after those are loaded.
 */
#include "fbx/readers/legacy_shared/legacy_scene_fields.h"

#include <string>

#include "fbx/core/data_type.h"
#include "fbx/core/property.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/readers/reader_fields.h"
#include "fbx/scene/global_settings.h"
#include "fbx/scene/light.h"
#include "fbx/scene/node_attribute.h"
#include "fbx/scene/scene.h"

namespace fbx {

// The position in the table is the number answered, so the order of the names must not change. The
// match is exact, case included: "LimbNode" gives 2 and "limbnode" gives -1.
int LegacySkeletonType(const std::string& modelType) {
    static const char* const kTypes[] = {"Root", "Limb", "LimbNode", "Effector"};
    for (int type = 0; type < 4; ++type)
        if (modelType == kTypes[type])
            return type;
    return -1;
}

// Works like LegacySkeletonType with a table of its own; the numbers of the two overlap, so a
// result means something only together with the function it came from.
int LegacyMarkerType(const std::string& modelType) {
    static const char* const kTypes[] = {"Marker", "OpticalMarker", "FKEffector", "IKEffector"};
    for (int type = 0; type < 4; ++type)
        if (modelType == kTypes[type])
            return type;
    return -1;
}

void LegacyReadSizeFields(FbxIO& io, const std::string& modelType, FbxNodeAttribute& attribute) {
    // Any type but these four returns before the cursor is touched, so an "Effector" gets no size
    // although it is a skeleton type.
    const bool limb = modelType == "Limb";
    const bool limbNode = modelType == "LimbNode";
    if (!limb && !limbNode && modelType != "Root" && modelType != "Null")
        return;
    if (limb && io.FieldReadBegin("LimbLength")) {
        FbxSetDoubleProperty(attribute, "LimbLength", io.FieldReadD());
        io.FieldReadEnd();
    }
    // The "Properties" block is read from its first record and left there,
    // so that the reading of the model's own properties still finds it.
    if (io.FieldReadBeginIndex("Properties", 0)) {
        if (io.FieldReadBlockBegin()) {
            // The flag asks for the colour too, which nulls and roots do not get.
            FbxReadSizeAndColor(io, attribute, limb || limbNode);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
        (void)io.FieldReadBeginIndex("Properties", 0); // read just above: it is there
    } else if (limbNode && io.FieldReadBegin("Size")) {
        // Reached only when there is no "Properties" block; a "Size" of 0.5 is stored as 50.
        FbxSetDoubleProperty(attribute, "Size", io.FieldReadD() * 100.0);
        io.FieldReadEnd();
    }
}

void LegacyReadTimeModes(FbxIO& io, FbxGlobalSettings& settings) {
    // The default doubles as the mark for no frame rate: a missing field and a stored "0.0" both
    // lead to "TimeMode". The comparison is made on the text, not on a number.
    const std::string frameRate = io.FieldReadSByName("FrameRate", "0.0");
    if (frameRate == "0.0")
        settings.SetTimeMode(FbxTime::ConvertLegacyTimeMode(
            io.FieldReadIByName("TimeMode", static_cast<int>(settings.GetTimeMode()))));
    else
        settings.SetTimeMode(FbxTime::ConvertFrameRateToTimeMode(frameRate.c_str()));
    // The present setting is the default of the read, so a missing field writes the same value
    // back; the same goes for the snapping below.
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
        // The pairs are settled apart from each other: a light with "HotSpot" but no "Cone angle"
        // has its "InnerAngle" replaced and keeps its "OuterAngle".
        for (const auto& pair : kRenamed) {
            const FbxProperty from = light->FindProperty(pair.from, true);
            FbxProperty to = light->FindProperty(pair.to, true);
            if (from.IsValid() && to.IsValid())
                to.CopyValue(from);
        }
    }
}

} // namespace fbx
