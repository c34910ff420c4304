#pragma once
// Classes of objects that 7.x files hold and that the import carries along
// without using them: curved and trimmed geometry, shapes, blend shapes and
// vertex caches, constraints and characters, generic and selection
// nodes, containers, caches, bindings, procedural textures, metadata and
// scene references. The reader creates them by type so that a file keeps its
// objects, ids, property values and connections; each class holds only what
// the reader stores in it.
#include <string>
#include <vector>

#include "fbx/core/fbx_object.h"
#include "fbx/geometry/deformer.h"
#include "fbx/geometry/geometry.h"
#include "fbx/geometry/texture.h"
#include "fbx/scene/camera.h"
#include "fbx/scene/collection.h"

namespace fbx {

// Geometry kinds besides meshes, each answering its attribute type.
// A shape keeps, per control point of its own, the index of the base
// geometry's control point that it moves.
class FbxShape : public FbxGeometryBase {
    FBX_OBJECT_DECLARE(FbxShape, FbxGeometryBase)
public:
    EType GetAttributeType() const override { return static_cast<EType>(17); }
    // Exact count; new indices 0, a negative count changes nothing.
    void SetControlPointIndicesCount(int count);
    int GetControlPointIndicesCount() const { return static_cast<int>(indices_.size()); }
    int* GetControlPointIndices() { return indices_.empty() ? nullptr : indices_.data(); }
    const int* GetControlPointIndices() const { return indices_.empty() ? nullptr : indices_.data(); }
    FbxObject& Copy(const FbxObject& other) override;

private:
    std::vector<int> indices_;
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
class FbxBlendShapeChannel;

// A blend shape's channels are its FbxBlendShapeChannel sources, in
// connection order.
class FbxBlendShape : public FbxDeformer {
    FBX_OBJECT_DECLARE(FbxBlendShape, FbxDeformer)
public:
    EDeformerType GetDeformerType() const override { return eBlendShape; }
    int GetBlendShapeChannelCount() const;
    FbxBlendShapeChannel* GetBlendShapeChannel(int index) const; // null out of range
};

class FbxVertexCacheDeformer : public FbxDeformer {
    FBX_OBJECT_DECLARE(FbxVertexCacheDeformer, FbxDeformer)
public:
    EDeformerType GetDeformerType() const override { return static_cast<EDeformerType>(3); }
};

class FbxShape;

// A blend shape's channel: its target shapes are its FbxShape sources, in
// connection order, each with a full weight.
class FbxBlendShapeChannel : public FbxSubDeformer {
    FBX_OBJECT_DECLARE(FbxBlendShapeChannel, FbxSubDeformer)
public:
    EType GetSubDeformerType() const override { return eBlendShapeChannel; }

    FbxProperty DeformPercent; // "DeformPercent", Number, 0, animatable

    // Connects the shape as the last target, with its full weight; false
    // for no shape or one that is a target already.
    bool AddTargetShape(FbxShape* shape, double fullWeight = 100.0);
    int GetTargetShapeCount() const;
    FbxShape* GetTargetShape(int index) const; // null out of range
    // Replaces the full weights with the values (none for a count of 0 or less).
    void SetTargetShapeFullWeights(const double* values, int count);
    const std::vector<double>& GetTargetShapeFullWeights() const { return fullWeights_; }

protected:
    void ConstructProperties(bool forceSet) override;

private:
    std::vector<double> fullWeights_;
};

// Constraints answer their kind: 1 position, 2 rotation, 3 scale, 4 parent,
// 5 single-chain IK, 6 aim; 0 for the others.
class FbxConstraint : public FbxObject {
    FBX_OBJECT_DECLARE(FbxConstraint, FbxObject)
public:
    enum EType {
        eUnknown = 0,
        ePosition = 1,
        eRotation = 2,
        eScale = 3,
        eParent = 4,
        eSingleChainIK = 5,
        eAim = 6
    };
    virtual EType GetConstraintType() const { return eUnknown; }
};

#define FBX_CONSTRAINT_KIND(Class, type)                                                                     \
    class Class : public FbxConstraint {                                                                     \
        FBX_OBJECT_DECLARE(Class, FbxConstraint)                                                             \
    public:                                                                                                  \
        EType GetConstraintType() const override { return type; }                                            \
    };
FBX_CONSTRAINT_KIND(FbxConstraintAim, eAim)
FBX_CONSTRAINT_KIND(FbxConstraintParent, eParent)
FBX_CONSTRAINT_KIND(FbxConstraintPosition, ePosition)
FBX_CONSTRAINT_KIND(FbxConstraintRotation, eRotation)
FBX_CONSTRAINT_KIND(FbxConstraintScale, eScale)
FBX_CONSTRAINT_KIND(FbxConstraintSingleChainIK, eSingleChainIK)
#undef FBX_CONSTRAINT_KIND

class FbxCharacter : public FbxConstraint {
    FBX_OBJECT_DECLARE(FbxCharacter, FbxConstraint)
};

class FbxControlSetPlug : public FbxObject {
    FBX_OBJECT_DECLARE(FbxControlSetPlug, FbxObject)
};

class FbxGenericNode : public FbxObject {
    FBX_OBJECT_DECLARE(FbxGenericNode, FbxObject)
};

// The template a container was made from: the path of its template file.
class FbxContainerTemplate : public FbxObject {
    FBX_OBJECT_DECLARE(FbxContainerTemplate, FbxObject)
public:
    FbxProperty ContainerTemplatePath; // "containerTemplatePath", KString, empty

protected:
    void ConstructProperties(bool forceSet) override;
};

// A container; the template files embedded for it are extracted into the
// media folder, and its template object keeps the path of its own one.
class FbxContainer : public FbxObject {
    FBX_OBJECT_DECLARE(FbxContainer, FbxObject)
public:
    // The template object, a source of the container, made on first request
    // and destroyed with the container; null when it cannot be made.
    FbxContainerTemplate* GetContainerTemplate();
    const FbxContainerTemplate* GetContainerTemplate() const { return GetSrcObject<FbxContainerTemplate>(); }

protected:
    void Destruct(bool recursive) override;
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

// A binding table names the file that describes it; a video clip connected
// to its "DescAbsoluteURL" hands it the clip's file names.
class FbxBindingTable : public FbxBindingTableBase {
    FBX_OBJECT_DECLARE(FbxBindingTable, FbxBindingTableBase)
public:
    FbxProperty DescRelativeURL; // "DescRelativeURL", KString, empty
    FbxProperty DescAbsoluteURL; // "DescAbsoluteURL", KString, empty

protected:
    void ConstructProperties(bool forceSet) override;
};

class FbxBindingOperator : public FbxBindingTableBase {
    FBX_OBJECT_DECLARE(FbxBindingOperator, FbxBindingTableBase)
};

class FbxProceduralTexture : public FbxTexture {
    FBX_OBJECT_DECLARE(FbxProceduralTexture, FbxTexture)
};

// Node attributes the import carries along without using them.
class FbxCachedEffect : public FbxNodeAttribute {
    FBX_OBJECT_DECLARE(FbxCachedEffect, FbxNodeAttribute)
public:
    EType GetAttributeType() const override { return static_cast<EType>(20); }
};

class FbxLODGroup : public FbxNodeAttribute {
    FBX_OBJECT_DECLARE(FbxLODGroup, FbxNodeAttribute)
public:
    EType GetAttributeType() const override { return static_cast<EType>(18); }
};

class FbxOpticalReference : public FbxNodeAttribute {
    FBX_OBJECT_DECLARE(FbxOpticalReference, FbxNodeAttribute)
public:
    EType GetAttributeType() const override { return static_cast<EType>(11); }
};

// A stereo camera: a camera whose precomputed file may be embedded.
class FbxCameraStereo : public FbxCamera {
    FBX_OBJECT_DECLARE(FbxCameraStereo, FbxCamera)
public:
    EType GetAttributeType() const override { return static_cast<EType>(8); }
};

} // namespace fbx
