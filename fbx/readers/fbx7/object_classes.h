#pragma once
// Classes of objects that 7.x files hold and that the import carries along
// without using them: curved and trimmed geometry, shapes, blend shapes and
// vertex caches, constraints and characters, generic and selection
// nodes, containers, caches, bindings, procedural textures, metadata and
// scene references. The reader creates them by type so that a file keeps its
// objects, ids, property values and connections; each class holds only what
// the reader stores in it.
#include <vector>

#include "fbx/core/fbx_object.h"
#include "fbx/geometry/deformer.h"
#include "fbx/geometry/geometry.h"
#include "fbx/geometry/texture.h"
#include "fbx/scene/collection.h"

namespace fbx {

// Geometry kinds besides meshes, each answering its attribute type.
class FbxShape : public FbxGeometryBase {
    FBX_OBJECT_DECLARE(FbxShape, FbxGeometryBase)
public:
    EType GetAttributeType() const override { return static_cast<EType>(17); }
};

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

// Deformers besides skins.
class FbxBlendShape : public FbxDeformer {
    FBX_OBJECT_DECLARE(FbxBlendShape, FbxDeformer)
public:
    EDeformerType GetDeformerType() const override { return eBlendShape; }
};

class FbxVertexCacheDeformer : public FbxDeformer {
    FBX_OBJECT_DECLARE(FbxVertexCacheDeformer, FbxDeformer)
public:
    EDeformerType GetDeformerType() const override { return static_cast<EDeformerType>(3); }
};

// A blend shape's channel, with the full weight of each of its target shapes.
class FbxBlendShapeChannel : public FbxSubDeformer {
    FBX_OBJECT_DECLARE(FbxBlendShapeChannel, FbxSubDeformer)
public:
    EType GetSubDeformerType() const override { return eBlendShapeChannel; }
    // Replaces the full weights with the values (none for a count of 0 or less).
    void SetTargetShapeFullWeights(const double* values, int count);
    const std::vector<double>& GetTargetShapeFullWeights() const { return fullWeights_; }

private:
    std::vector<double> fullWeights_;
};

class FbxConstraint : public FbxObject {
    FBX_OBJECT_DECLARE(FbxConstraint, FbxObject)
};

class FbxCharacter : public FbxConstraint {
    FBX_OBJECT_DECLARE(FbxCharacter, FbxConstraint)
};

class FbxControlSetPlug : public FbxObject {
    FBX_OBJECT_DECLARE(FbxControlSetPlug, FbxObject)
};

class FbxGenericNode : public FbxObject {
    FBX_OBJECT_DECLARE(FbxGenericNode, FbxObject)
};

class FbxContainer : public FbxObject {
    FBX_OBJECT_DECLARE(FbxContainer, FbxObject)
};

class FbxCache : public FbxObject {
    FBX_OBJECT_DECLARE(FbxCache, FbxObject)
};

class FbxObjectMetaData : public FbxObject {
    FBX_OBJECT_DECLARE(FbxObjectMetaData, FbxObject)
};

class FbxSceneReference : public FbxObject {
    FBX_OBJECT_DECLARE(FbxSceneReference, FbxObject)
};

class FbxSelectionNode : public FbxObject {
    FBX_OBJECT_DECLARE(FbxSelectionNode, FbxObject)
};

class FbxSelectionSet : public FbxCollection {
    FBX_OBJECT_DECLARE(FbxSelectionSet, FbxCollection)
};

class FbxImplementation : public FbxObject {
    FBX_OBJECT_DECLARE(FbxImplementation, FbxObject)
};

// The base of binding tables and operators; it has no objects of its own.
class FbxBindingTableBase : public FbxObject {
    FBX_OBJECT_DECLARE(FbxBindingTableBase, FbxObject)
};

class FbxBindingTable : public FbxBindingTableBase {
    FBX_OBJECT_DECLARE(FbxBindingTable, FbxBindingTableBase)
};

class FbxBindingOperator : public FbxBindingTableBase {
    FBX_OBJECT_DECLARE(FbxBindingOperator, FbxBindingTableBase)
};

class FbxProceduralTexture : public FbxTexture {
    FBX_OBJECT_DECLARE(FbxProceduralTexture, FbxTexture)
};

} // namespace fbx
