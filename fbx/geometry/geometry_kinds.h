#pragma once
// Geometry kinds besides meshes that files hold and the import carries along
// without using them: curved and trimmed surfaces, curves and lines. Each
// answers its attribute type.
#include "fbx/geometry/geometry.h"

namespace fbx {

class FbxNurbs : public FbxGeometry {
    FBX_OBJECT_DECLARE(FbxNurbs, FbxGeometry)
public:
    EType GetAttributeType() const override { return static_cast<EType>(5); }
};

class FbxPatch : public FbxGeometry {
    FBX_OBJECT_DECLARE(FbxPatch, FbxGeometry)
public:
    EType GetAttributeType() const override { return static_cast<EType>(6); }
};

class FbxNurbsCurve : public FbxGeometry {
    FBX_OBJECT_DECLARE(FbxNurbsCurve, FbxGeometry)
public:
    EType GetAttributeType() const override { return static_cast<EType>(13); }
};

class FbxTrimNurbsSurface : public FbxGeometry {
    FBX_OBJECT_DECLARE(FbxTrimNurbsSurface, FbxGeometry)
public:
    EType GetAttributeType() const override { return static_cast<EType>(14); }
};

class FbxBoundary : public FbxGeometry {
    FBX_OBJECT_DECLARE(FbxBoundary, FbxGeometry)
public:
    EType GetAttributeType() const override { return static_cast<EType>(15); }
};

class FbxNurbsSurface : public FbxGeometry {
    FBX_OBJECT_DECLARE(FbxNurbsSurface, FbxGeometry)
public:
    EType GetAttributeType() const override { return static_cast<EType>(16); }
};

class FbxLine : public FbxGeometry {
    FBX_OBJECT_DECLARE(FbxLine, FbxGeometry)
public:
    EType GetAttributeType() const override { return static_cast<EType>(21); }
};

} // namespace fbx
