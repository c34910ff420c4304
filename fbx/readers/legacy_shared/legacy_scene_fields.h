#pragma once
// What the 5.x and 6.x readers read or settle alike about a scene: a
// model's shading letter, the kinds of its skeleton and marker attributes
// with the fields of their model blocks, the time mode, protocol and
// snapping of the time settings, and the light angles of the older property
// names.
#include <string>

namespace fbx {

class FbxGlobalSettings;
class FbxIO;
class FbxNodeAttribute;
class FbxScene;

// The skeleton type a model type names ("Root" 0, "Limb" 1, "LimbNode" 2,
// "Effector" 3) or the marker type ("Marker" 0, "OpticalMarker" 1,
// "FKEffector" 2, "IKEffector" 3); -1 for any other name.
int LegacySkeletonType(const std::string& modelType);
int LegacyMarkerType(const std::string& modelType);

// The fields a null's or a skeleton's model block keeps for it: a
// "Properties" block with "Size" (nulls, roots, limbs and limb nodes) and
// "Color" (limbs and limb nodes), a limb's "LimbLength", and the "Size" of
// a limb node without that block, times 100. The "Properties" block stays
// unread for the readers of the model's properties.
void LegacyReadSizeFields(FbxIO& io, const std::string& modelType, FbxNodeAttribute& attribute);

// "FrameRate" (else the legacy "TimeMode"), "TimeFormat" and "SnapOnFrames"
// of the current block; a missing field keeps the setting as it is.
void LegacyReadTimeModes(FbxIO& io, FbxGlobalSettings& settings);

// Every light's "InnerAngle" and "OuterAngle" take the values of its
// "HotSpot" and "Cone angle", where it has both of a pair.
void LegacyCopyLightAngles(FbxScene& scene);

} // namespace fbx
