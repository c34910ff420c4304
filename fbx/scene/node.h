#pragma once
// A node of the scene tree ("Model" in files). Everything a node links to is
// a connection of its root property: its children, attributes and materials
// are its sources (of class FbxNode, FbxNodeAttribute and
// FbxSurfaceMaterial, in connection order), its parent is its first FbxNode
// destination. "DefaultAttributeIndex" picks the current attribute. Beside
// its 71 transform properties the node keeps two pivot sets and the
// transform record that the evaluator reads; writes to pivot set 0 go
// through to that record.
#include <string>
#include <vector>

#include "fbx/core/fbx_object.h"
#include "fbx/math/fbx_vector4.h"
#include "fbx/scene/node_pivots.h"
#include "fbx/scene/node_transform_data.h"

namespace fbx {

class FbxAnimLayer;
class FbxAnimStack;
class FbxCamera;
class FbxCameraSwitcher;
class FbxGeometry;
class FbxLight;
class FbxMesh;
class FbxNodeAttribute;
class FbxSkeleton;
class FbxSurfaceMaterial;

class FbxNode : public FbxObject {
    FBX_OBJECT_DECLARE(FbxNode, FbxObject)

public:
    using EPivotSet = FbxNodePivotSets::EPivotSet;
    static constexpr EPivotSet eSourcePivot = FbxNodePivotSets::eSourcePivot;
    static constexpr EPivotSet eDestinationPivot = FbxNodePivotSets::eDestinationPivot;

    enum ECullingType { eCullingOff = 0, eCullingOnCCW = 1, eCullingOnCW = 2 };
    static constexpr int kPropertyCount = 71;

    // A node connected as a source of the container; null for a null
    // container or one without a manager.
    static FbxNode* CreateInContainer(FbxObject* container, const char* name) {
        return CreateInObject(container, name);
    }

    // ---- Tree ----
    FbxNode* GetParent() const;
    // Detaches the node from its parent, then connects it as the last
    // child. Refuses null, this node and every ancestor of this node, so
    // that the tree keeps no cycle.
    bool AddChild(FbxNode* node);
    FbxNode* GetChild(int index) const; // null out of range
    // With `recursive`, every node below, each counted once.
    int GetChildCount(bool recursive = false) const;
    // Depth first, pre-order: a match below child i wins over child i + 1.
    // A null name counts as the empty one.
    FbxNode* FindChild(const char* name, bool recursive = true, bool initialName = false) const;

    // ---- Attributes ----
    int GetNodeAttributeCount() const;
    FbxNodeAttribute* GetNodeAttributeByIndex(int index) const; // null out of range
    // The attribute at "DefaultAttributeIndex", null when that is out of range.
    FbxNodeAttribute* GetNodeAttribute() const;
    // An attribute held already only becomes the current one (null is
    // answered). Otherwise every attribute is disconnected, all but the
    // current one destroyed, and the new one (when not null) connected as
    // the only, current attribute; the former current one is answered.
    FbxNodeAttribute* SetNodeAttribute(FbxNodeAttribute* attribute);
    // The current attribute when its type and class are the getter's.
    FbxSkeleton* GetSkeleton() const;
    FbxGeometry* GetGeometry() const;
    // The current attribute when it is a mesh, else the first mesh-typed one.
    FbxMesh* GetMesh() const;
    FbxCamera* GetCamera() const;
    FbxCameraSwitcher* GetCameraSwitcher() const;
    FbxLight* GetLight() const;

    // ---- Materials ----
    // The material's index, or -1 when the connection was not made.
    int AddMaterial(FbxSurfaceMaterial* material);
    int GetMaterialCount() const;
    FbxSurfaceMaterial* GetMaterial(int index) const; // null out of range
    void RemoveAllMaterials();

    // ---- Targets ----
    // The look-at and up-vector objects, the sources of "LookAtProperty" and
    // "UpVectorProperty"; the owner may refuse the change.
    bool SetTarget(FbxNode* node) { return SetReferenceProperty(LookAtProperty, node); }
    bool SetTargetUp(FbxNode* node) { return SetReferenceProperty(UpVectorProperty, node); }
    FbxNode* GetTarget() const { return GetReferenceProperty(LookAtProperty); }
    FbxNode* GetTargetUp() const { return GetReferenceProperty(UpVectorProperty); }
    void SetPostTargetRotation(const FbxVector4& rotation) { postTargetRotation_ = rotation; }
    FbxVector4 GetPostTargetRotation() const { return postTargetRotation_; }
    void SetUpTargetRotation(const FbxVector4& rotation) { upTargetRotation_ = rotation; }
    FbxVector4 GetUpTargetRotation() const { return upTargetRotation_; }

    // ---- Fields the readers set ----
    void SetShadingMode(int mode) { shadingMode_ = mode; }
    int GetShadingMode() const { return shadingMode_; }
    void SetCulling(int culling) { culling_ = culling; }
    int GetCulling() const { return culling_; }
    // Set for "Model" records of versions below 232; the scene's fix-ups read it.
    void SetOldModel(bool oldModel) { oldModel_ = oldModel; }
    bool IsOldModel() const { return oldModel_; }
    // Names from a "Children" list, resolved by the reader later.
    void AddChildName(const char* name) { childNames_.emplace_back(name ? name : ""); }
    int GetChildNameCount() const { return static_cast<int>(childNames_.size()); }
    FbxString GetChildName(int index) const; // empty out of range
    // Back references that characters register on the nodes they drive; the
    // import registers none.
    int GetCharacterLinkCount() const { return static_cast<int>(characterLinks_.size()); }

    // ---- Transform record ----
    FbxNodeTransformData& GetTransform() { return transform_; }
    const FbxNodeTransformData& GetTransform() const { return transform_; }
    FbxLimits& GetTranslationLimits() { return transform_.GetTranslationLimits(); }
    FbxLimits& GetRotationLimits() { return transform_.GetRotationLimits(); }
    FbxLimits& GetScalingLimits() { return transform_.GetScalingLimits(); }

    // "Visibility" 1.0 or 0.0.
    void SetVisibility(bool visible);
    // "InheritType", and the transform record's inherit type.
    void SetTransformationInheritType(int type);
    void GetTransformationInheritType(int& type) const;
    // The rotation limits' active bit, then "RotationActive".
    void SetRotationActive(bool active);

    // ---- Pivot sets; set 0 writes through to the transform record ----
    FbxNodePivotSets& GetPivots() { return pivots_; }
    const FbxNodePivotSets& GetPivots() const { return pivots_; }
    const FbxVector4& GetRotationOffset(EPivotSet set) const { return pivots_.GetRotationOffset(set); }
    const FbxVector4& GetRotationPivot(EPivotSet set) const { return pivots_.GetRotationPivot(set); }
    const FbxVector4& GetPreRotation(EPivotSet set) const { return pivots_.GetPreRotation(set); }
    const FbxVector4& GetPostRotation(EPivotSet set) const { return pivots_.GetPostRotation(set); }
    const FbxVector4& GetScalingOffset(EPivotSet set) const { return pivots_.GetScalingOffset(set); }
    const FbxVector4& GetScalingPivot(EPivotSet set) const { return pivots_.GetScalingPivot(set); }
    FbxVector4 GetGeometricTranslation(EPivotSet set) const { return pivots_.GetGeometricTranslation(set); }
    FbxVector4 GetGeometricRotation(EPivotSet set) const { return pivots_.GetGeometricRotation(set); }
    FbxVector4 GetGeometricScaling(EPivotSet set) const { return pivots_.GetGeometricScaling(set); }
    bool GetRotationSpaceForLimitOnly(EPivotSet set) const {
        return pivots_.GetRotationSpaceForLimitOnly(set);
    }
    int GetRotationOrder(EPivotSet set) const { return pivots_.GetRotationOrder(set); }
    int GetQuaternionInterpolation(EPivotSet set) const { return pivots_.GetQuaternionInterpolation(set); }
    int GetPivotState(EPivotSet set) const { return pivots_.GetPivotState(set); }

    void SetRotationOffset(EPivotSet set, const FbxVector4& v);
    void SetRotationPivot(EPivotSet set, const FbxVector4& v);
    void SetPreRotation(EPivotSet set, const FbxVector4& v);
    void SetPostRotation(EPivotSet set, const FbxVector4& v);
    void SetScalingOffset(EPivotSet set, const FbxVector4& v);
    void SetScalingPivot(EPivotSet set, const FbxVector4& v);
    // Set 0 holds twice the order in the transform record.
    void SetRotationOrder(EPivotSet set, int order);
    void SetUseRotationSpaceForLimitOnly(EPivotSet set, bool limitOnly);
    // Set 0 also writes "QuaternionInterpolate".
    void SetQuaternionInterpolation(EPivotSet set, int mode);
    void SetPivotState(EPivotSet set, int state) { pivots_.SetPivotState(set, state); }
    // Loads the set into the transform record.
    void ApplyPivotSetToTransform(EPivotSet set) { pivots_.ApplyPivotSetToTransform(set, transform_); }

    // ---- Services on top of the properties (bodies in node_services.cpp) ----
    // After a reader filled the properties: pivot set 0 and the transform
    // record take the pivot and limit properties, pivot set 1 is emptied,
    // and a rotation interpolation mode reaches the rotation curve nodes.
    void UpdatePivotsAndLimitsFromProperties();
    // The scene evaluator's matrices of the node; the identity for a node in
    // no scene.
    const FbxAMatrix& EvaluateGlobalTransform(FbxTime time = FbxTime(FbxTime::kInfinite),
                                              EPivotSet pivotSet = eSourcePivot, bool applyTarget = false,
                                              bool forceEval = false);
    const FbxAMatrix& EvaluateLocalTransform(FbxTime time = FbxTime(FbxTime::kInfinite),
                                             EPivotSet pivotSet = eSourcePivot, bool applyTarget = false,
                                             bool forceEval = false);
    // The span that the node's and its descendants' curves cover on the
    // stack's layer (the scene's first stack for null); false when no curve
    // contributed.
    bool GetAnimationInterval(FbxTimeSpan& interval, FbxAnimStack* stack = nullptr, int layerIndex = 0);
    bool CollectAnimationInterval(FbxTimeSpan& interval, FbxAnimLayer* layer);
    // Targets' rotations, visibility, shading, both pivot sets, the transform
    // record, culling, then names and property values.
    FbxObject& Copy(const FbxObject& source) override;

    // ---- Object model ----
    // The current attribute's answers; "Null" without one.
    const char* GetFbxFileSubTypeName() const override;
    FbxStringList GetTypeNames() const override;
    // A value set on a node of a scene marks the node out of date in the
    // scene's evaluator.
    bool PropertyNotify(EFbxPropertyNotifyType type, FbxProperty& property) override;

    // ---- The 71 properties, in creation order ----
    FbxProperty QuaternionInterpolate;
    FbxProperty RotationOffset;
    FbxProperty RotationPivot;
    FbxProperty ScalingOffset;
    FbxProperty ScalingPivot;
    FbxProperty TranslationActive;
    FbxProperty TranslationMin;
    FbxProperty TranslationMax;
    FbxProperty TranslationMinX, TranslationMinY, TranslationMinZ;
    FbxProperty TranslationMaxX, TranslationMaxY, TranslationMaxZ;
    FbxProperty RotationOrder;
    FbxProperty RotationSpaceForLimitOnly;
    FbxProperty RotationStiffnessX, RotationStiffnessY, RotationStiffnessZ;
    FbxProperty AxisLen;
    FbxProperty PreRotation;
    FbxProperty PostRotation;
    FbxProperty RotationActive;
    FbxProperty RotationMin;
    FbxProperty RotationMax;
    FbxProperty RotationMinX, RotationMinY, RotationMinZ;
    FbxProperty RotationMaxX, RotationMaxY, RotationMaxZ;
    FbxProperty InheritType;
    FbxProperty ScalingActive;
    FbxProperty ScalingMin;
    FbxProperty ScalingMax;
    FbxProperty ScalingMinX, ScalingMinY, ScalingMinZ;
    FbxProperty ScalingMaxX, ScalingMaxY, ScalingMaxZ;
    FbxProperty GeometricTranslation;
    FbxProperty GeometricRotation;
    FbxProperty GeometricScaling;
    FbxProperty MinDampRangeX, MinDampRangeY, MinDampRangeZ;
    FbxProperty MaxDampRangeX, MaxDampRangeY, MaxDampRangeZ;
    FbxProperty MinDampStrengthX, MinDampStrengthY, MinDampStrengthZ;
    FbxProperty MaxDampStrengthX, MaxDampStrengthY, MaxDampStrengthZ;
    FbxProperty PreferedAngleX, PreferedAngleY, PreferedAngleZ;
    FbxProperty LookAtProperty;
    FbxProperty UpVectorProperty;
    FbxProperty Show;
    FbxProperty NegativePercentShapeSupport;
    FbxProperty DefaultAttributeIndex;
    FbxProperty Freeze;
    FbxProperty LODBox;
    FbxProperty LclTranslation;
    FbxProperty LclRotation;
    FbxProperty LclScaling;
    FbxProperty Visibility;
    FbxProperty VisibilityInheritance;

protected:
    void Construct(const FbxObject* cloneSource) override;
    void ConstructProperties(bool forceSet) override;
    void Destruct(bool recursive) override;

private:
    // The first FbxNode among the destinations, read from the short
    // destination list itself rather than through a filtered view.
    static FbxNode* ParentOf(const FbxObject& object);
    // Whether `node` is this node or lies on the chain of its parents; the
    // walk ends on a chain that comes back on itself.
    bool IsSelfOrAncestor(const FbxNode* node) const;
    // Writes "DefaultAttributeIndex" when the index names an attribute.
    void SetDefaultAttributeIndex(int index);
    FbxNodeAttribute* CurrentAttributeOfType(int type) const;
    bool SetReferenceProperty(FbxProperty& property, FbxObject* object);
    FbxNode* GetReferenceProperty(const FbxProperty& property) const;

    int culling_ = eCullingOff;
    bool oldModel_ = false;
    FbxNodeTransformData transform_;
    FbxNodePivotSets pivots_;
    std::vector<FbxString> childNames_;
    struct CharacterLink {
        FbxObject* character;
        int type;
        int index;
        int subIndex;
    };
    std::vector<CharacterLink> characterLinks_;
    FbxVector4 postTargetRotation_{0.0, 0.0, 0.0, 0.0};
    FbxVector4 upTargetRotation_{0.0, 0.0, 0.0, 0.0};
    int shadingMode_ = 3;
};

} // namespace fbx
