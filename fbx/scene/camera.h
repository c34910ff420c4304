#pragma once
// The camera attribute of a node: where it stands, where it looks, its
// lens and film back and its projection. The scene conversions and the
// producer cameras of a scene read and write these properties by name.
#include "fbx/geometry/node_attribute.h"

namespace fbx {

class FbxCamera : public FbxNodeAttribute {
    FBX_OBJECT_DECLARE(FbxCamera, FbxNodeAttribute)

public:
    enum EProjectionType { ePerspective = 0, eOrthogonal = 1 };
    // The "ApertureMode" value whose film height alone gives the focal
    // length; any other value takes width times aspect ratio.
    static constexpr int kApertureFromFilmHeight = 2;

    EType GetAttributeType() const override { return eCamera; }

    // Every property back to its class default.
    void Reset() { CopyPropertiesFromClassRoot(); }
    // The focal length in millimetres that the film back gives for the
    // angle of view in degrees; 0 for an angle of exactly 0.
    double ComputeFocalLength(double angleOfView) const;

    // The clips that older files show behind and in front of the camera's
    // view, by their media names, and the files those clips were found to be.
    void SetBackgroundMediaName(const char* name) { backgroundMediaName_ = name ? name : ""; }
    const FbxString& GetBackgroundMediaName() const { return backgroundMediaName_; }
    void SetBackgroundFileName(const char* name) { backgroundFileName_ = name ? name : ""; }
    const FbxString& GetBackgroundFileName() const { return backgroundFileName_; }
    void SetForegroundMediaName(const char* name) { foregroundMediaName_ = name ? name : ""; }
    const FbxString& GetForegroundMediaName() const { return foregroundMediaName_; }
    void SetForegroundFileName(const char* name) { foregroundFileName_ = name ? name : ""; }
    const FbxString& GetForegroundFileName() const { return foregroundFileName_; }

    FbxProperty Position;             // "Position", Vector, (0, 0, 0)
    FbxProperty UpVector;             // "UpVector", Vector, (0, 1, 0)
    FbxProperty InterestPosition;     // "InterestPosition", Vector, (0, 0, 0)
    FbxProperty FieldOfView;          // "FieldOfView", degrees, 40
    FbxProperty FocalLength;          // "FocalLength", Number, the length for 40 degrees
    FbxProperty NearPlane;            // "NearPlane", Number, 0.1
    FbxProperty FarPlane;             // "FarPlane", Number, 10000
    FbxProperty CameraProjectionType; // "CameraProjectionType", Enum "Perspective", "Orthogonal"
    FbxProperty FilmWidth;            // "FilmWidth", Number, inches, 0.816
    FbxProperty FilmHeight;           // "FilmHeight", Number, inches, 0.612
    FbxProperty FilmAspectRatio;      // "FilmAspectRatio", Number, width / height
    FbxProperty ApertureMode;         // "ApertureMode", Enum, 2

protected:
    void ConstructProperties(bool forceSet) override;

private:
    FbxString backgroundMediaName_;
    FbxString backgroundFileName_;
    FbxString foregroundMediaName_;
    FbxString foregroundFileName_;
};

} // namespace fbx
