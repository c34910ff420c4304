#pragma once
// What the 5.x and 6.x readers read or settle alike about a scene: a
// model's shading letter, the time mode, protocol and snapping of the time
// settings, and the light angles of the older property names.
namespace fbx {

class FbxGlobalSettings;
class FbxIO;
class FbxScene;

// The shading mode a model's "Shading" letter names: 'W' 1, 'F' 2, 'Y' 3,
// 'T' 4, 'U' 5, any other 0.
int LegacyShadingMode(char letter);

// "FrameRate" (else the legacy "TimeMode"), "TimeFormat" and "SnapOnFrames"
// of the current block; a missing field keeps the setting as it is.
void LegacyReadTimeModes(FbxIO& io, FbxGlobalSettings& settings);

// Every light's "InnerAngle" and "OuterAngle" take the values of its
// "HotSpot" and "Cone angle", where it has both of a pair.
void LegacyCopyLightAngles(FbxScene& scene);

} // namespace fbx
