/*
 * Holds the settings of a scene in properties and converts between them and typed values such as
 * axis systems, units and times. Construction gives the properties their initial values, and an
 * object that is not a clone then goes through RestoreDefaults. Because properties can also be
 * written directly, the axis getter checks what it reads and the time getters resolve the
 * "default" entries. Time markers are numbered children of one compound property. Their count is
 * cached, with 0 meaning "count again", so code that replaces the children has to reset it.
 */
#include "fbx/scene/global_settings.h"

#include <string>

#include "fbx/core/status.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxGlobalSettings)

namespace {

// Creates or binds a property of the settings; a new one, or any one while
// the class template is built, gets its initial value; then it is marked as
// the class's own.
template <typename T>
FbxProperty Define(const FbxProperty& root, const FbxDataType& type, const char* name, const T& value,
                   bool forceSet) {
    bool found = false;
    FbxProperty property = FbxProperty::Create(root, type, name, "", true, &found);
    if (forceSet || !found)
        property.Set<T>(value);
    property.ModifyFlag(FbxPropertyFlags::eClassDefined, true);
    return property;
}

// Enum items, appended on every construction; items the property has
// already are refused, so each list stays single.
void AddEnumItems(FbxProperty& property, std::initializer_list<const char*> items) {
    for (const char* item : items)
        property.AddEnumValue(item);
}

bool IsAxisIndex(int axis) { return axis >= 0 && axis <= 2; }
bool IsSign(int sign) { return sign == 1 || sign == -1; }

// Axis values read from a file are anything: only three distinct axis
// indices with unit signs make a system that maps points.
bool IsValidAxisSystem(const FbxAxisSystem& a) {
    // The pairwise tests reject repeated axes: up 1, front 2, coord 0 passes, while up 1, front 1,
    // coord 0 fails although each index is in range.
    return IsAxisIndex(a.UpAxis) && IsAxisIndex(a.FrontAxis) && IsAxisIndex(a.CoordAxis) &&
           a.UpAxis != a.FrontAxis && a.UpAxis != a.CoordAxis && a.FrontAxis != a.CoordAxis &&
           IsSign(a.UpAxisSign) && IsSign(a.FrontAxisSign) && IsSign(a.CoordAxisSign);
}

} // namespace

FbxGlobalSettings* FbxGlobalSettings::Create(FbxObject* container, const char* name) {
    if (!container || !container->GetFbxManager())
        return nullptr;
    return CreateInObject(container, name);
}

void FbxGlobalSettings::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    const FbxProperty& root = RootProperty();
    UpAxis = Define<FbxInt>(root, FbxIntegerDT, "UpAxis", 1, forceSet);
    UpAxisSign = Define<FbxInt>(root, FbxIntegerDT, "UpAxisSign", 1, forceSet);
    FrontAxis = Define<FbxInt>(root, FbxIntegerDT, "FrontAxis", 2, forceSet);
    FrontAxisSign = Define<FbxInt>(root, FbxIntegerDT, "FrontAxisSign", 1, forceSet);
    CoordAxis = Define<FbxInt>(root, FbxIntegerDT, "CoordAxis", 0, forceSet);
    CoordAxisSign = Define<FbxInt>(root, FbxIntegerDT, "CoordAxisSign", 1, forceSet);
    OriginalUpAxis = Define<FbxInt>(root, FbxIntegerDT, "OriginalUpAxis", -1, forceSet);
    OriginalUpAxisSign = Define<FbxInt>(root, FbxIntegerDT, "OriginalUpAxisSign", 1, forceSet);
    UnitScaleFactor = Define<FbxDouble>(root, FbxNumberDT, "UnitScaleFactor", 1.0, forceSet);
    OriginalUnitScaleFactor = Define<FbxDouble>(root, FbxNumberDT, "OriginalUnitScaleFactor", 1.0, forceSet);
    AmbientColor = Define<FbxDouble3>(root, FbxColorDT, "AmbientColor", FbxDouble3{0.0, 0.0, 0.0}, forceSet);
    DefaultCamera = Define<FbxString>(root, FbxKStringDT, "DefaultCamera", "Producer Perspective", forceSet);

    TimeMode = Define<FbxInt>(root, FbxEnumDT, "TimeMode", FbxTime::eDefaultMode, forceSet);
    AddEnumItems(TimeMode,
                 {"Default", "Frames120", "Frames100", "Frames60", "Frames50", "Frames48", "Frames30",
                  "Frames30_DROP", "NTSC_DropFrame", "NTSC_FullFrame", "PAL", "Frames24", "Frames1000",
                  "Film_FullFrame", "Custom", "Frames96", "Frames72", "Frames5994", "TimeModeCount"});
    TimeProtocol = Define<FbxInt>(root, FbxEnumDT, "TimeProtocol", FbxTime::eDefaultProtocol, forceSet);
    AddEnumItems(TimeProtocol, {"SMPTE", "FrameCount", "DefaultProtocol"});
    SnapOnFrameMode = Define<FbxInt>(root, FbxEnumDT, "SnapOnFrameMode", eNoSnap, forceSet);
    // The position in the list has to match the enumerator, since the property holds the number:
    // eSnapAndPlayOnFrame is 3 and its item is the fourth.
    AddEnumItems(SnapOnFrameMode, {"NoSnap", "SnapOnFrame", "PlayOnFrame", "SnapAndPlayOnFrame"});

    TimeSpanStart = Define<FbxTime>(root, FbxTimeDT, "TimeSpanStart", FbxTime(0), forceSet);
    TimeSpanStop = Define<FbxTime>(root, FbxTimeDT, "TimeSpanStop", FbxTime(FbxTime::kOneSecond), forceSet);
    CustomFrameRate = Define<FbxDouble>(root, FbxNumberDT, "CustomFrameRate", -1.0, forceSet);

    TimeMarker = FbxProperty::Create(root, FbxCompoundDT, "TimeMarker", "", true);
    CurrentTimeMarker = Define<FbxInt>(root, FbxIntegerDT, "CurrentTimeMarker", -1, forceSet);
}

void FbxGlobalSettings::Construct(const FbxObject* cloneSource) {
    ParentClass::Construct(cloneSource);
    // Set before RestoreDefaults, which writes this member into the six axis properties.
    axisSystem_ = FbxAxisSystem::YUpRightHanded;
    timeMarkerCount_ = 0;
    // A clone skips this step, as it would put the class defaults over values meant to come from
    // the clone source.
    if (!cloneSource)
        RestoreDefaults();
}

void FbxGlobalSettings::RestoreDefaults() {
    CopyPropertiesFromClassRoot();
    // Comes after the class values are copied, so the six axis properties end up agreeing with
    // axisSystem_ whatever the class template holds.
    SetAxisSystem(axisSystem_);
    CurrentTimeMarker.Set<FbxInt>(-1);
    TimeMarker.DestroyChildren();
    timeMarkerCount_ = 0;
    CurrentTimeMarker.Set<FbxInt>(-1);
}

FbxObject& FbxGlobalSettings::Copy(const FbxObject& other) {
    if (!IsCopyableFrom(&other))
        return *this;
    ParentClass::Copy(other);
    axisSystem_ = static_cast<const FbxGlobalSettings&>(other).axisSystem_;
    // The markers may have changed with the copied properties, so the cached count is dropped and
    // the next GetTimeMarkerCount walks the children.
    timeMarkerCount_ = 0;
    return *this;
}

// ---------------------------------------------------------------------------
// Axis system and unit

void FbxGlobalSettings::SetAxisSystem(const FbxAxisSystem& axisSystem) {
    // Nothing is checked here: an unfit system is stored as given, and GetAxisSystem replaces it
    // when it is read.
    axisSystem_ = axisSystem;
    UpAxis.Set<FbxInt>(axisSystem_.UpAxis);
    UpAxisSign.Set<FbxInt>(axisSystem_.UpAxisSign);
    FrontAxis.Set<FbxInt>(axisSystem_.FrontAxis);
    FrontAxisSign.Set<FbxInt>(axisSystem_.FrontAxisSign);
    CoordAxis.Set<FbxInt>(axisSystem_.CoordAxis);
    CoordAxisSign.Set<FbxInt>(axisSystem_.CoordAxisSign);
}

FbxAxisSystem FbxGlobalSettings::GetAxisSystem() const {
    // The properties are the source of truth, so the cached system is refilled on each call and
    // picks up values written directly to them.
    axisSystem_.UpAxis = UpAxis.Get<FbxInt>();
    axisSystem_.UpAxisSign = UpAxisSign.Get<FbxInt>();
    axisSystem_.FrontAxis = FrontAxis.Get<FbxInt>();
    axisSystem_.FrontAxisSign = FrontAxisSign.Get<FbxInt>();
    axisSystem_.CoordAxis = CoordAxis.Get<FbxInt>();
    axisSystem_.CoordAxisSign = CoordAxisSign.Get<FbxInt>();
    // Only the cached system falls back. With UpAxis and FrontAxis both 1 the caller gets the
    // default system, while the properties still hold 1 and 1.
    if (!IsValidAxisSystem(axisSystem_))
        axisSystem_ = FbxAxisSystem::YUpRightHanded;
    return axisSystem_;
}

void FbxGlobalSettings::SetSystemUnit(const FbxSystemUnit& unit) {
    UnitScaleFactor.Set<FbxDouble>(unit.GetScaleFactor());
}

FbxSystemUnit FbxGlobalSettings::GetSystemUnit() const {
    return FbxSystemUnit(UnitScaleFactor.Get<FbxDouble>(), 1.0);
}

void FbxGlobalSettings::SetOriginalSystemUnit(const FbxSystemUnit& unit) {
    OriginalUnitScaleFactor.Set<FbxDouble>(unit.GetScaleFactor());
}

// ---------------------------------------------------------------------------
// Other settings

void FbxGlobalSettings::SetAmbientColor(const FbxColor& color) {
    AmbientColor.Set<FbxDouble3>(FbxDouble3{color.mRed, color.mGreen, color.mBlue});
}

bool FbxGlobalSettings::SetDefaultCamera(const char* name) {
    // Null is refused before it could reach the string conversion, and the camera name set earlier
    // stays.
    if (!name)
        return false;
    DefaultCamera.Set<FbxString>(name);
    return true;
}

FbxString FbxGlobalSettings::GetDefaultCamera() const { return DefaultCamera.Get<FbxString>(); }

void FbxGlobalSettings::SetTimeMode(FbxTime::EMode mode) { TimeMode.Set<FbxInt>(mode); }

FbxTime::EMode FbxGlobalSettings::GetTimeMode() const {
    const int mode = TimeMode.Get<FbxInt>();
    // A stored mode other than the default wins over the process-wide one. With both at the
    // default the result is eFrames30, so callers do not get eDefaultMode back.
    if (mode != FbxTime::eDefaultMode)
        return static_cast<FbxTime::EMode>(mode);
    const FbxTime::EMode global = FbxTime::GetGlobalTimeMode();
    return global != FbxTime::eDefaultMode ? global : FbxTime::eFrames30;
}

void FbxGlobalSettings::SetTimeProtocol(FbxTime::EProtocol protocol) { TimeProtocol.Set<FbxInt>(protocol); }

FbxTime::EProtocol FbxGlobalSettings::GetTimeProtocol() const {
    const int protocol = TimeProtocol.Get<FbxInt>();
    // Resolved in the same two steps as the time mode: a stored eFrameCount is returned at once,
    // while eDefaultProtocol asks the process-wide setting and ends at eFrameCount if that is the
    // default as well.
    if (protocol != FbxTime::eDefaultProtocol)
        return static_cast<FbxTime::EProtocol>(protocol);
    const FbxTime::EProtocol global = FbxTime::GetGlobalTimeProtocol();
    return global != FbxTime::eDefaultProtocol ? global : FbxTime::eFrameCount;
}

void FbxGlobalSettings::SetSnapOnFrameMode(ESnapOnFrameMode mode) { SnapOnFrameMode.Set<FbxInt>(mode); }

FbxGlobalSettings::ESnapOnFrameMode FbxGlobalSettings::GetSnapOnFrameMode() const {
    return static_cast<ESnapOnFrameMode>(SnapOnFrameMode.Get<FbxInt>());
}

void FbxGlobalSettings::SetTimelineDefaultTimeSpan(const FbxTimeSpan& span) {
    // Start and stop are stored independently and their order is not checked, so a span that runs
    // backwards is kept as it is.
    TimeSpanStart.Set<FbxTime>(span.GetStart());
    TimeSpanStop.Set<FbxTime>(span.GetStop());
}

// ---------------------------------------------------------------------------
// Time markers

int FbxGlobalSettings::GetTimeMarkerCount() const {
    // An empty compound is walked on each call, which costs nothing. Once the count is above 0 it
    // is trusted, so changing the children elsewhere requires setting it back to 0.
    if (timeMarkerCount_ == 0)
        for (FbxProperty child = TimeMarker.GetChild(); child.IsValid(); child = child.GetSibling())
            ++timeMarkerCount_;
    return timeMarkerCount_;
}

// The status is written only on failure; a code it held before the call remains after a success.
void FbxGlobalSettings::AddTimeMarker(const FbxTimeMarker& marker, FbxStatus* status) {
    if (!TimeMarker.IsValid()) {
        if (status)
            status->SetCode(FbxStatus::eFailure);
        return;
    }
    // Appended after the markers there are, those a reader wrote into the
    // properties included: a stale count of 0 would overwrite marker "0".
    const int index = GetTimeMarkerCount();
    // A looping marker "Start" at tick 0 becomes "Start|0|1".
    const FbxString text = marker.mName + "|" + std::to_string(static_cast<long long>(marker.mTime.Get())) +
                           "|" + (marker.mLoop ? "1" : "0");
    // Indices start at 0, so with two markers present the new child is named "2".
    const FbxString childName = std::to_string(index);

    FbxProperty child = TimeMarker.Find(childName, true);
    if (!child.IsValid()) {
        child = FbxProperty::Create(TimeMarker, FbxKStringDT, childName.c_str(), "", false);
        if (!child.IsValid()) {
            if (status)
                status->SetCode(FbxStatus::eFailure);
            return;
        }
        // GetTimeMarkerCount has just left the full count in this member, so one step keeps it
        // right without another walk. A failed creation returns earlier and leaves the count
        // alone.
        ++timeMarkerCount_;
    }
    child.Set<FbxString>(text);
}

void FbxGlobalSettings::RemoveAllTimeMarkers() {
    TimeMarker.DestroyChildren();
    timeMarkerCount_ = 0;
    // With the markers gone, an index kept here would point at nothing, so the selection returns
    // to "none".
    CurrentTimeMarker.Set<FbxInt>(-1);
}

bool FbxGlobalSettings::SetCurrentTimeMarker(int index, FbxStatus* status) {
    if (status)
        status->Clear();
    // With three markers, -1 to 2 are accepted and 3 is refused, leaving the current marker as it
    // was. -1 passes even when there are no markers.
    if (index >= -1 && index < GetTimeMarkerCount()) {
        CurrentTimeMarker.Set<FbxInt>(index);
        return true;
    }
    if (status)
        status->SetCode(FbxStatus::eIndexOutOfRange);
    return false;
}

int FbxGlobalSettings::GetCurrentTimeMarker() const { return CurrentTimeMarker.Get<FbxInt>(); }

} // namespace fbx
