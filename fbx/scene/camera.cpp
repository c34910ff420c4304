/*
 * Sets up the camera's properties with their class defaults and turns an angle of view into a
 * focal length. Film sizes are kept in inches and focal lengths in millimetres, so a film span is
 * scaled by 25.4 before it reaches the lens formula that the default and ComputeFocalLength share.
 */
#include "fbx/scene/camera.h"

#include <cmath>

#include "fbx/core/class_property.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxCamera)

namespace {

// A 35 mm television projection film back (inches) seen through 40 degrees.
constexpr double kFilmWidth = 0.816;
constexpr double kFilmHeight = 0.612;
constexpr double kFieldOfView = 40.0;

// Half the film span over the tangent of half the angle, in the unit of the span. The tangent of 0
// is 0, so that angle is answered before the division.
double FocalLengthFor(double angle, double filmSpan) {
    if (angle == 0.0)
        return 0.0;
    const double pi = 3.14159265358979323846;
    return filmSpan / std::tan(angle * pi / 180.0 * 0.5) * 0.5;
}

} // namespace

void FbxCamera::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    auto vector = [&](const char* name, const FbxDouble3& value) {
        return FbxConstructClassProperty<FbxDouble3>(*this, forceSet, FbxVectorDT, name, value);
    };
    auto number = [&](const char* name, double value) {
        return FbxConstructClassProperty<FbxDouble>(*this, forceSet, FbxNumberDT, name, value);
    };
    Position = vector("Position", FbxDouble3(0.0, 0.0, 0.0));
    UpVector = vector("UpVector", FbxDouble3(0.0, 1.0, 0.0));
    InterestPosition = vector("InterestPosition", FbxDouble3(0.0, 0.0, 0.0));
    FieldOfView =
        FbxConstructClassProperty<FbxDouble>(*this, forceSet, FbxFieldOfViewDT, "FieldOfView", kFieldOfView);
    // 0.612 inches are 15.54 mm; divided by tan 20°, about 0.364, and halved, this gives about
    // 21.35 mm. The height is used to agree with the default ApertureMode,
    // kApertureFromFilmHeight.
    FocalLength = number("FocalLength", FocalLengthFor(kFieldOfView, kFilmHeight * 25.4));
    NearPlane = number("NearPlane", 0.1);
    FarPlane = number("FarPlane", 10000.0);
    CameraProjectionType =
        FbxConstructClassProperty<FbxInt>(*this, forceSet, FbxEnumDT, "CameraProjectionType", ePerspective);
    FbxAddEnumItems(CameraProjectionType, {"Perspective", "Orthogonal"});
    FilmWidth = number("FilmWidth", kFilmWidth);
    FilmHeight = number("FilmHeight", kFilmHeight);
    FilmAspectRatio = number("FilmAspectRatio", kFilmWidth / kFilmHeight);
    ApertureMode = FbxConstructClassProperty<FbxInt>(*this, forceSet, FbxEnumDT, "ApertureMode",
                                                     kApertureFromFilmHeight);
}

double FbxCamera::ComputeFocalLength(double angleOfView) const {
    const double span = ApertureMode.Get<FbxInt>() == kApertureFromFilmHeight
                            ? FilmHeight.Get<FbxDouble>() * 25.4
                            : FilmWidth.Get<FbxDouble>() * 25.4 * FilmAspectRatio.Get<FbxDouble>();
    return FocalLengthFor(angleOfView, span);
}

} // namespace fbx
