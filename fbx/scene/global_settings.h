#pragma once
// The one settings object of a scene: axis system, unit, the unit and up
// axis before a conversion, ambient colour, default camera, time mode,
// protocol and snapping, the default timeline span, a custom frame rate and
// the time markers. Every value lives in a property, so readers may write
// the properties directly; the getters read them back.
#include "fbx/core/fbx_color.h"
#include "fbx/core/fbx_object.h"
#include "fbx/core/system_unit.h"
#include "fbx/scene/axis_system.h"

namespace fbx {

class FbxStatus;

// One time marker. A marker is kept as the text "name|ticks|loop" in a child
// property of "TimeMarker" named by its index.
struct FbxTimeMarker {
    FbxString mName;
    FbxTime mTime;
    bool mLoop = false;
};

class FbxGlobalSettings : public FbxObject {
    FBX_OBJECT_DECLARE(FbxGlobalSettings, FbxObject)

public:
    // A settings object made as a source of the container; null without a
    // container or without its manager.
    static FbxGlobalSettings* Create(FbxObject* container, const char* name);

    // Writes the six axis properties.
    void SetAxisSystem(const FbxAxisSystem& axisSystem);
    // The axis system the six axis properties hold. Axis indices that are
    // not a permutation of 0, 1, 2, or a sign other than 1 or -1, give the
    // default axis system.
    FbxAxisSystem GetAxisSystem() const;
    // Only the scale factor is kept; the unit read back has multiplier 1.
    void SetSystemUnit(const FbxSystemUnit& unit);
    FbxSystemUnit GetSystemUnit() const;
    void SetOriginalSystemUnit(const FbxSystemUnit& unit);

    void SetAmbientColor(const FbxColor& color); // alpha is dropped
    bool SetDefaultCamera(const char* name);     // false for null
    FbxString GetDefaultCamera() const;

    void SetTimeMode(FbxTime::EMode mode);
    // "Default" reads as the process-wide default mode, and as 30 frames a
    // second when that is the default too.
    FbxTime::EMode GetTimeMode() const;
    void SetTimeProtocol(FbxTime::EProtocol protocol);
    // "DefaultProtocol" reads as the process-wide default protocol, and as
    // frame counts when that is the default too.
    FbxTime::EProtocol GetTimeProtocol() const;
    enum ESnapOnFrameMode { eNoSnap = 0, eSnapOnFrame = 1, ePlayOnFrame = 2, eSnapAndPlayOnFrame = 3 };
    void SetSnapOnFrameMode(ESnapOnFrameMode mode);
    ESnapOnFrameMode GetSnapOnFrameMode() const;
    void SetTimelineDefaultTimeSpan(const FbxTimeSpan& span);

    // Markers. Failures go to the optional status: 1 without "TimeMarker"
    // or when a marker cannot be stored, 4 for an index out of range.
    int GetTimeMarkerCount() const;
    void AddTimeMarker(const FbxTimeMarker& marker, FbxStatus* status = nullptr);
    void RemoveAllTimeMarkers();
    // -1 (none) up to the marker count - 1.
    bool SetCurrentTimeMarker(int index, FbxStatus* status = nullptr);
    int GetCurrentTimeMarker() const;

    // Names, properties, the axis system and the markers of another settings object.
    FbxObject& Copy(const FbxObject& other) override;

    FbxProperty UpAxis;                  // "UpAxis", Integer, 1
    FbxProperty UpAxisSign;              // "UpAxisSign", Integer, 1
    FbxProperty FrontAxis;               // "FrontAxis", Integer, 2
    FbxProperty FrontAxisSign;           // "FrontAxisSign", Integer, 1
    FbxProperty CoordAxis;               // "CoordAxis", Integer, 0
    FbxProperty CoordAxisSign;           // "CoordAxisSign", Integer, 1
    FbxProperty OriginalUpAxis;          // "OriginalUpAxis", Integer, -1 (none)
    FbxProperty OriginalUpAxisSign;      // "OriginalUpAxisSign", Integer, 1
    FbxProperty UnitScaleFactor;         // "UnitScaleFactor", Number, 1.0 (centimetres)
    FbxProperty OriginalUnitScaleFactor; // "OriginalUnitScaleFactor", Number, 1.0
    FbxProperty AmbientColor;            // "AmbientColor", Color, (0, 0, 0)
    FbxProperty DefaultCamera;           // "DefaultCamera", KString, "Producer Perspective"
    FbxProperty TimeMode;                // "TimeMode", Enum, 0
    FbxProperty TimeProtocol;            // "TimeProtocol", Enum, 2
    FbxProperty SnapOnFrameMode;         // "SnapOnFrameMode", Enum, 0
    FbxProperty TimeSpanStart;           // "TimeSpanStart", Time, 0
    FbxProperty TimeSpanStop;            // "TimeSpanStop", Time, one second
    FbxProperty CustomFrameRate;         // "CustomFrameRate", Number, -1.0 (none)
    FbxProperty TimeMarker;              // "TimeMarker", Compound: one child per marker
    FbxProperty CurrentTimeMarker;       // "CurrentTimeMarker", Integer, -1 (none)

protected:
    void Construct(const FbxObject* cloneSource) override;
    void ConstructProperties(bool forceSet) override;

private:
    void RestoreDefaults();

    mutable FbxAxisSystem axisSystem_; // refreshed from the properties by GetAxisSystem
    mutable int timeMarkerCount_ = 0;  // the children of "TimeMarker", counted again while 0
};

} // namespace fbx
