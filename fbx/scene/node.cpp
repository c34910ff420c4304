/*
 * Keeps a node's place in the scene by reading and changing the connections of its root property;
 * no separate list of children, attributes or materials exists that could fall out of step. Tree
 * walks look only at connections of class FbxNode and guard against rings and shared children.
 * Attribute getters go through the default index, which SetNodeAttribute keeps in step with the
 * connections. Pivot setters write the chosen set and, for the source set, the transform record as
 * well. Destruction first removes the node from the evaluator and the poses, then hands over to
 * the base class.
 */
#include "fbx/scene/node.h"

#include <unordered_set>
#include <utility>

#include "fbx/core/surface_material.h"
#include "fbx/geometry/geometry.h"
#include "fbx/geometry/mesh.h"
#include "fbx/scene/anim_evaluator.h"
#include "fbx/scene/camera.h"
#include "fbx/scene/camera_switcher.h"
#include "fbx/scene/light.h"
#include "fbx/scene/node_attribute.h"
#include "fbx/scene/pose.h"
#include "fbx/scene/scene.h"
#include "fbx/scene/skeleton.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxNode)

namespace {

// The class handle is filled anew by every first manager: the criteria
// is asked for each time, from the registry's cache.
FbxCriteria NodeCriteria() { return FbxCriteria::ObjectType(FbxNode::ClassId); }

bool IsGeometryType(int type) {
    switch (type) {
    case 4:
    case 5:
    case 6:
    case 13:
    case 14:
    case 15:
    case 16:
    case 19:
    case 21:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

void FbxNode::Construct(const FbxObject* cloneSource) {
    ParentClass::Construct(cloneSource);
    pivots_.SetNode(this);
    culling_ = eCullingOff;
    oldModel_ = false;
    // Only a node made from nothing gets empty pivots and full visibility here; with a clone
    // source both steps are skipped.
    if (!cloneSource) {
        pivots_.Reset();
        if (Visibility.IsValid())
            Visibility.Set<FbxDouble>(1.0);
    }
    shadingMode_ = 3;
}

void FbxNode::Destruct(bool recursive) {
    // The scene's evaluator keeps no state under this node's address.
    if (FbxScene* scene = GetScene())
        if (FbxAnimEvaluator* evaluator = scene->FindAnimationEvaluator())
            evaluator->ForgetNode(this);
    // Poses that list the node drop every entry of it, so that none keeps
    // the node's address. They are found through the node's connections to
    // their "Nodes"; while the manager destroys everything, the poses go
    // too and are left alone.
    if (!GetWipeMode()) {
        // The poses are gathered first and changed afterwards, because RemoveNode can alter the
        // very connections this loop counts through. A pose that lists the node twice turns up
        // twice among the destinations, but one call drops all its entries, hence the set.
        std::vector<FbxPose*> poses;
        std::unordered_set<const FbxPose*> seen;
        const FbxProperty& root = RootProperty();
        for (int i = 0; i < root.GetDstCount(); ++i) {
            const FbxProperty destination = root.GetDst(i);
            FbxPose* pose = FbxCast<FbxPose>(destination.GetFbxObject());
            // Being owned by a pose is not enough: the connection must end at its "Nodes"
            // property, not at another property of the pose.
            if (pose && destination == pose->Nodes && seen.insert(pose).second)
                poses.push_back(pose);
        }
        for (FbxPose* pose : poses)
            pose->RemoveNode(this);
    }
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<FbxString>().swap(childNames_);
    std::vector<CharacterLink>().swap(characterLinks_);
    // The base class comes last, since the steps above still read the node's scene and
    // connections.
    ParentClass::Destruct(recursive);
}

// ---------------------------------------------------------------------------
// Tree

FbxNode* FbxNode::ParentOf(const FbxObject& object) {
    const FbxProperty& root = object.RootProperty();
    const int count = root.GetDstCount();
    for (int i = 0; i < count; ++i) {
        const FbxProperty destination = root.GetDst(i);
        // Only connections to a root property make a parent. A node that is another's look-at
        // target is a source of that node's "LookAtProperty"; without this test the node looking
        // at it would pass for its parent.
        if (!destination.IsRoot())
            continue;
        FbxObject* owner = destination.GetFbxObject();
        if (owner && owner->GetRuntimeClassId().Is(ClassId))
            return FbxCast<FbxNode>(owner);
    }
    return nullptr;
}

FbxNode* FbxNode::GetParent() const { return ParentOf(*this); }

bool FbxNode::IsSelfOrAncestor(const FbxNode* node) const {
    if (node == this)
        return true;
    // Only a node with children can be above this one.
    if (node->GetSrcObjectCount(NodeCriteria()) == 0)
        return false;
    // Up the parents, two steps at a time beside a walker taking one: a
    // chain made into a ring by direct connections ends the walk when the
    // two meet, by which time every node of it has been looked at.
    const FbxNode* fast = this;
    const FbxNode* slow = this;
    for (;;) {
        // In a ring A, B, C, starting at A, the fast walker tests B and C, then A and B, then C
        // and A, while the slow one goes to B, C and A. They meet at A in the third round, and the
        // answer is false if the node was none of the three.
        for (int step = 0; step < 2; ++step) {
            fast = ParentOf(*fast);
            if (!fast)
                return false;
            if (fast == node)
                return true;
        }
        // Needs no test for null: the fast walker has already passed through every node the slow
        // one steps to.
        slow = ParentOf(*slow);
        if (slow == fast)
            return false;
    }
}

bool FbxNode::AddChild(FbxNode* node) {
    // Checked before anything is disconnected, so a refused node keeps its old parent and
    // position.
    if (!node || IsSelfOrAncestor(node))
        return false;
    // A node that is already a child here is disconnected as well, and so moves to the end of the
    // list.
    if (FbxNode* parent = node->GetParent())
        parent->DisconnectSrcObject(node);
    return ConnectSrcObject(node);
}

FbxNode* FbxNode::GetChild(int index) const {
    // A negative index is stopped here; one past the end is left to GetSrcObject.
    return index < 0 ? nullptr : FbxCast<FbxNode>(GetSrcObject(NodeCriteria(), index));
}

int FbxNode::GetChildCount(bool recursive) const {
    const int direct = GetSrcObjectCount(NodeCriteria());
    if (!recursive)
        return direct;
    // Every node below once, with a stack of our own: connections read from
    // a file may share a node between parents or close a ring.
    int count = 0;
    // This node is in the set from the start, so a ring that leads back to it does not count it.
    // If A and B are children and both hold C, the result is 3: C is met twice but inserted once.
    std::vector<const FbxNode*> pending{this};
    std::unordered_set<const FbxNode*> seen{this};
    while (!pending.empty()) {
        const FbxNode* node = pending.back();
        pending.pop_back();
        const int children = node->GetSrcObjectCount(NodeCriteria());
        for (int i = 0; i < children; ++i) {
            const FbxNode* child = node->GetChild(i);
            if (child && seen.insert(child).second) {
                ++count;
                pending.push_back(child);
            }
        }
    }
    return count;
}

FbxNode* FbxNode::FindChild(const char* name, bool recursive, bool initialName) const {
    const std::string_view wanted = name ? name : "";
    auto matches = [&](const FbxNode* child) {
        return std::string_view(initialName ? child->GetInitialName() : child->GetName()) == wanted;
    };
    // Depth first, each child tried before its subtree and its subtree
    // before the next child; a subtree met a second time is not searched again.
    std::vector<std::pair<const FbxNode*, int>> pending{{this, 0}};
    std::unordered_set<const FbxNode*> seen{this};
    while (!pending.empty()) {
        const FbxNode* node = pending.back().first;
        // The index moves on before the child is looked at, so a null child is skipped rather than
        // tried forever. Node and index are copied out because emplace_back below may move the
        // entries.
        const int index = pending.back().second++;
        if (index >= node->GetChildCount()) {
            pending.pop_back();
            continue;
        }
        FbxNode* child = node->GetChild(index);
        if (!child)
            continue;
        // The name is compared even for a child met before; the set only keeps its subtree from
        // being searched again.
        if (matches(child))
            return child;
        if (recursive && seen.insert(child).second)
            pending.emplace_back(child, 0);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Attributes

int FbxNode::GetNodeAttributeCount() const { return GetSrcObjectCount<FbxNodeAttribute>(); }

FbxNodeAttribute* FbxNode::GetNodeAttributeByIndex(int index) const {
    if (index < 0 || index >= GetNodeAttributeCount())
        return nullptr;
    return GetSrcObject<FbxNodeAttribute>(index);
}

FbxNodeAttribute* FbxNode::GetNodeAttribute() const {
    // The index is checked anew on each call, so a stale value left after attributes were removed
    // gives null or whichever attribute now has that position.
    return DefaultAttributeIndex.IsValid() ? GetNodeAttributeByIndex(DefaultAttributeIndex.Get<FbxInt>())
                                           : nullptr;
}

void FbxNode::SetDefaultAttributeIndex(int index) {
    // An index that names no attribute is ignored and the former value stays. A new attribute must
    // therefore be connected before it is made current.
    if (index >= 0 && index < GetNodeAttributeCount())
        DefaultAttributeIndex.Set<FbxInt>(index);
}

FbxNodeAttribute* FbxNode::SetNodeAttribute(FbxNodeAttribute* attribute) {
    const FbxCriteria attributes = FbxCriteria::ObjectType(FbxNodeAttribute::ClassId);
    const int count = GetSrcObjectCount(attributes);
    if (attribute)
        for (int i = count - 1; i >= 0; --i)
            if (GetSrcObject(attributes, i) == attribute) {
                // An attribute already held is only selected, so the others stay connected and
                // none is destroyed.
                SetDefaultAttributeIndex(i);
                return nullptr;
            }
    // Read before the loop, while the index still matches the connections. Without a valid
    // property it is -1, so no attribute is spared.
    const int current = DefaultAttributeIndex.IsValid() ? DefaultAttributeIndex.Get<FbxInt>() : -1;
    FbxNodeAttribute* spared = nullptr;
    // Runs backwards because each disconnection shifts the later sources down, while the lower
    // indices stay true. With attributes A, B, C and index 1, C is destroyed, B is disconnected
    // and kept for the caller, and A is destroyed.
    for (int i = count - 1; i >= 0; --i) {
        FbxObject* old = GetSrcObject(attributes, i);
        if (!old)
            continue;
        DisconnectSrcObject(old);
        if (i == current)
            spared = FbxCast<FbxNodeAttribute>(old);
        else
            old->Destroy(false);
    }
    // The new attribute is now the only one, so its index is 0. With null the index property is
    // left as it was, and GetNodeAttribute answers null because there is nothing to find.
    if (attribute) {
        ConnectSrcObject(attribute);
        SetDefaultAttributeIndex(0);
    }
    return spared;
}

FbxNodeAttribute* FbxNode::CurrentAttributeOfType(int type) const {
    FbxNodeAttribute* attribute = GetNodeAttribute();
    // The type is compared before the getters cast, so an attribute of another type gives null
    // even if its class would fit.
    return attribute && attribute->GetAttributeType() == type ? attribute : nullptr;
}

FbxSkeleton* FbxNode::GetSkeleton() const {
    return FbxCast<FbxSkeleton>(CurrentAttributeOfType(FbxNodeAttribute::eSkeleton));
}

FbxGeometry* FbxNode::GetGeometry() const {
    FbxNodeAttribute* attribute = GetNodeAttribute();
    // Tests the type number first, then the class through the cast; both must fit. A type added as
    // geometry has to be entered in IsGeometryType, or it is answered as null here.
    return attribute && IsGeometryType(attribute->GetAttributeType()) ? FbxCast<FbxGeometry>(attribute)
                                                                      : nullptr;
}

FbxMesh* FbxNode::GetMesh() const {
    FbxGeometry* geometry = GetGeometry();
    if (geometry && geometry->GetAttributeType() == FbxNodeAttribute::eMesh)
        return FbxCast<FbxMesh>(geometry);
    // Unlike the other typed getters, this one looks beyond the current attribute: a node whose
    // current attribute is a camera still answers its mesh. The first attribute of mesh type
    // decides, even when its cast gives null.
    const int count = GetNodeAttributeCount();
    for (int i = 0; i < count; ++i) {
        FbxNodeAttribute* attribute = GetNodeAttributeByIndex(i);
        if (attribute && attribute->GetAttributeType() == FbxNodeAttribute::eMesh)
            return FbxCast<FbxMesh>(attribute);
    }
    return nullptr;
}

FbxCamera* FbxNode::GetCamera() const {
    return FbxCast<FbxCamera>(CurrentAttributeOfType(FbxNodeAttribute::eCamera));
}

FbxCameraSwitcher* FbxNode::GetCameraSwitcher() const {
    return FbxCast<FbxCameraSwitcher>(CurrentAttributeOfType(FbxNodeAttribute::eCameraSwitcher));
}

FbxLight* FbxNode::GetLight() const {
    return FbxCast<FbxLight>(CurrentAttributeOfType(FbxNodeAttribute::eLight));
}

const char* FbxNode::GetFbxFileSubTypeName() const {
    const FbxNodeAttribute* attribute = GetNodeAttribute();
    return attribute ? attribute->GetFbxFileSubTypeName() : "Null";
}

FbxStringList FbxNode::GetTypeNames() const {
    if (const FbxNodeAttribute* attribute = GetNodeAttribute())
        return attribute->GetTypeNames();
    FbxStringList names;
    names.Add("Null");
    return names;
}

// ---------------------------------------------------------------------------
// Materials

int FbxNode::AddMaterial(FbxSurfaceMaterial* material) {
    if (!ConnectSrcObject(material))
        return -1;
    // The new connection is the last in the list, so the count less one is its index: the third
    // material gets 2.
    return GetMaterialCount() - 1;
}

int FbxNode::GetMaterialCount() const { return GetSrcObjectCount<FbxSurfaceMaterial>(); }

FbxSurfaceMaterial* FbxNode::GetMaterial(int index) const {
    return index < 0 ? nullptr : GetSrcObject<FbxSurfaceMaterial>(index);
}

void FbxNode::RemoveAllMaterials() {
    // Only the connections are cut; the materials are not destroyed, unlike the attributes that
    // SetNodeAttribute replaces.
    DisconnectAllSrcObject(FbxCriteria::ObjectType(FbxSurfaceMaterial::ClassId));
}

// ---------------------------------------------------------------------------
// Targets and other members

bool FbxNode::SetReferenceProperty(FbxProperty& property, FbxObject* object) {
    // The owner is asked before anything changes, so a refusal leaves the former target connected.
    if (!property.IsValid() || !property.NotifySetRequest())
        return false;
    // Clearing first keeps at most one source, the one GetReferenceProperty reads at index 0. A
    // null object stops here and leaves the property without a target.
    property.DisconnectAllSrcObject();
    if (object)
        property.ConnectSrcObject(object);
    return property.NotifySet();
}

FbxNode* FbxNode::GetReferenceProperty(const FbxProperty& property) const {
    if (!property.IsValid())
        return nullptr;
    // The read is announced before the source is fetched. A source that is not a node is answered
    // as null.
    property.NotifyGet();
    return FbxCast<FbxNode>(property.GetSrcObject(0));
}

FbxString FbxNode::GetChildName(int index) const {
    return index >= 0 && index < GetChildNameCount() ? childNames_[static_cast<std::size_t>(index)]
                                                     : FbxString();
}

// ---------------------------------------------------------------------------
// Pivot sets

void FbxNode::SetRotationOffset(EPivotSet set, const FbxVector4& v) {
    // Both sets are kept in pivots_, but there is a single transform record, and it follows the
    // source set. A write to the destination set has no effect on the record until
    // ApplyPivotSetToTransform loads that set. The setters below follow the same pattern.
    pivots_.SetRotationOffset(set, v);
    if (set == eSourcePivot)
        transform_.SetRotationOffset(v);
}

void FbxNode::SetRotationPivot(EPivotSet set, const FbxVector4& v) {
    pivots_.SetRotationPivot(set, v);
    if (set == eSourcePivot)
        transform_.SetRotationPivot(v);
}

void FbxNode::SetPreRotation(EPivotSet set, const FbxVector4& v) {
    pivots_.SetPreRotation(set, v);
    if (set == eSourcePivot)
        transform_.SetPreRotation(v);
}

void FbxNode::SetPostRotation(EPivotSet set, const FbxVector4& v) {
    pivots_.SetPostRotation(set, v);
    if (set == eSourcePivot)
        transform_.SetPostRotation(v);
}

void FbxNode::SetScalingOffset(EPivotSet set, const FbxVector4& v) {
    pivots_.SetScalingOffset(set, v);
    if (set == eSourcePivot)
        transform_.SetScalingOffset(v);
}

void FbxNode::SetScalingPivot(EPivotSet set, const FbxVector4& v) {
    pivots_.SetScalingPivot(set, v);
    if (set == eSourcePivot)
        transform_.SetScalingPivot(v);
}

void FbxNode::SetRotationOrder(EPivotSet set, int order) {
    // Validated once, so that the set and the record hold the same order. An order that stays 2
    // here is kept as 2 in the set and as 4 in the record; code that moves a value between them
    // must allow for the factor.
    order = FbxRotationOrder::ValidNodeOrder(order);
    pivots_.SetRotationOrder(set, order);
    if (set == eSourcePivot)
        transform_.SetRotationOrder(2 * order);
}

void FbxNode::SetUseRotationSpaceForLimitOnly(EPivotSet set, bool limitOnly) {
    pivots_.SetUseRotationSpaceForLimitOnly(set, limitOnly);
    if (set == eSourcePivot)
        transform_.SetLimitOnlyFlag(limitOnly);
}

void FbxNode::SetQuaternionInterpolation(EPivotSet set, int mode) {
    // The transform record takes no part here: for the source set the mode goes to the property,
    // passed by address together with its enum type, and for either set to the pivots.
    if (set == eSourcePivot && QuaternionInterpolate.IsValid())
        QuaternionInterpolate.SetValue(&mode, eFbxEnum, true);
    pivots_.SetQuaternionInterpolation(set, mode);
}

} // namespace fbx
