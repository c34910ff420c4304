#pragma once
// The legacy animation curve node: a tree of named channels, each of which
// may own one curve core. A transform channel "T" has the children "X", "Y"
// and "Z" with their curves; a single-valued channel holds the curve itself.
// A node may also carry a time warp (a node whose value, in seconds,
// replaces the time before this node evaluates) and a chain of further
// animation layers: nodes of the same shape with strictly ascending layer
// ids, blended over the base node by its layer type when it evaluates.
//
// Takes of 5.x and 6.x files are read into such trees; FbxAnimCurveNode
// builds one on demand that shares its channels' curves.
//
// Value arrays list a node's own curve value first (when it has a curve)
// and then its children's values, depth first in child order. Callers size
// them with GetValueCount.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fbx/animation/kfcurve.h"
#include "fbx/animation/kfcurve_node_type.h"
#include "fbx/core/fbx_time.h"

namespace fbx {

class FbxIO;
class KFCurveNode;

// Name, user name and value type: shared by a node with its instances and
// with the nodes of further layers read for it, so that renaming through
// one of them is seen by all. Destroyed with its last sharer.
struct KFCurveNodeNameRecord {
    std::string mName;
    std::string mUserName;
    const KFCurveNodeType* mType = nullptr;
    uint32_t mRefCount = 1;
};

// Time warps of the take being read, by id in id order; a lookup takes the
// first entry of an id. The set belongs to the reader that installs it.
using KFCurveNodeTimeWarpSet = std::vector<std::pair<int32_t, KFCurveNode*>>;

class KFCurveNode {
public:
    // How the next layer's values combine with this node's values.
    enum ELayerType {
        eLayerPlain = 0,       // added
        eLayerTranslation = 1, // added
        eLayerRotation = 2,    // Euler angles of the children X, Y, Z, composed as rotations
        eLayerScaling = 3,     // multiplied
        eLayerQuaternion = 4   // children X, Y, Z, W, quaternion product
    };
    enum ECacheState { eCacheEmpty = 1, eCacheValid = 2 };

    // Null when memory is exhausted. The user name is the name, empty for
    // a "TimeWarp" node.
    static KFCurveNode* Create(const char* name, const KFCurveNodeType* type, int layerType = 0,
                               int layerId = 0);
    static KFCurveNode* CreateByTypeName(const char* name, const char* userName, const char* typeName,
                                         int layerType = 0, int layerId = 0);
    // Shares the source's name record; takes its layer type, rotation order,
    // rotation interpolation mode and cache; layer id 0, no children, curve,
    // time warp or next layer.
    static KFCurveNode* CreateInstance(KFCurveNode* source);
    // A tree of the source's shape (its time warp and next layers are not
    // copied). layerId -1 keeps the source's ids.
    static KFCurveNode* Clone(KFCurveNode* source, bool asInstance, bool copyKeys, bool emptyCurves,
                              int layerId);
    static KFCurveNode* Copy(KFCurveNode* source, bool asInstance) {
        return Clone(source, asInstance, true, false, -1);
    }
    // Also takes the node out of its parent's children. Nothing for null.
    static void Destroy(KFCurveNode* node);

    // ---- Children ----
    // Destroys the children (last first), the curve, the next layer and the
    // time warp's share; the node is its own base-layer node again.
    virtual void Clear();
    virtual int AddChild(KFCurveNode* child); // -1 for null
    virtual void RemoveChild(int index);      // without destroying it
    virtual void DestroyChild(int index);
    virtual int GetChildCount() const { return static_cast<int>(children_.size()); }
    virtual KFCurveNode* GetChild(int index) const;
    virtual bool IsChild(const KFCurveNode* node, bool recursive = false) const;
    // Among many children these two lookups go through an index of the
    // children's names and types, which follows every change of the children.
    virtual KFCurveNode* FindChildByType(const KFCurveNodeType* type) const;
    virtual int FindChildIndex(const KFCurveNode* node) const;
    // Letter case ignored; -1 when none.
    virtual int FindChildIndexByName(const char* name) const;
    virtual void SetParent(KFCurveNode* parent) { parent_ = parent; }
    virtual KFCurveNode* GetParent() const { return parent_; }
    // Before the first child whose name is not below the child's, ignoring
    // case; the parent pointer is not set.
    virtual int InsertChildSorted(KFCurveNode* child);

    // ---- Names ----
    const char* GetName() const { return record_->mName.c_str(); }
    const char* GetUserName() const { return record_->mUserName.c_str(); }
    // Renames every node that shares the record.
    void SetName(const char* name);
    void SetUserName(const char* name) { record_->mUserName = name ? name : ""; }
    const KFCurveNodeType* GetType() const { return record_->mType; }
    KFCurveNodeNameRecord* GetNameRecord() const { return record_; }
    // Releases this node's record and shares the given one.
    void SetNameRecord(KFCurveNodeNameRecord* record);
    // A descendant named so (case ignored), depth first; "T", "R" and "S"
    // also match children of the local transform types. Never this node.
    KFCurveNode* FindRecursive(const char* name) const;

    // ---- Curve ----
    KFCurve* GetCurve() const { return curve_; }
    // Stores the curve, which the node then owns, and answers the previous
    // one, which the caller then owns; with destroyOld it is destroyed
    // instead (null answered). Null, and nothing changed, for the curve
    // already held.
    KFCurve* SetCurve(KFCurve* curve, bool destroyOld = false);
    void ReplaceCurve(KFCurve* curve);
    // Holds a curve that another keeps owning (an animation curve's core):
    // the node reads and edits it but never destroys it; destroying the
    // node, or a curve set over it, only lets go of it. A curve of the
    // node's own held before is destroyed.
    void SetSharedCurve(KFCurve* curve);
    bool IsCurveShared() const { return curveShared_; }
    // Every leaf without a curve gets an empty one.
    void CreateMissingCurves();

    // ---- Time warp ----
    KFCurveNode* GetTimeWarp() const { return timeWarp_; }
    // The warp node counts its users; the last one to let go destroys it.
    void SetTimeWarp(KFCurveNode* node);
    int GetReferenceCount() const { return refCount_; }
    void IncReferenceCount() { ++refCount_; }
    void DecReferenceCount() { --refCount_; }

    // ---- Layers ----
    KFCurveNode* GetNextLayer() const { return nextLayer_; }
    void SetNextLayer(KFCurveNode* node, bool destroyOld);
    // Along the chain from this node; null once an id passes the one asked.
    KFCurveNode* FindLayer(int layerId);
    KFCurveNode* FindLayerFrom(int layerId) { return FindLayer(layerId); }
    // A new next layer of this tree's shape with empty curves holding the
    // neutral values of this node's layer type.
    KFCurveNode* CreateLayer(int layerId, bool destroyOld);
    // Makes sure the chain holds a node with that id, keeping ids ascending.
    void InsertLayer(int layerId);
    int GetLayerType() const { return layerType_; }
    // Type 4 on a node with three children adds a child "W"; type 2 on a
    // type-4 node with four children removes it again.
    void SetLayerType(int type);
    int GetLayerID() const { return layerId_; }
    void SetLayerID(int layerId) { layerId_ = layerId; }
    KFCurveNode* GetBaseLayerNode() const { return baseLayer_; }
    void SetBaseLayerNode(KFCurveNode* node) { baseLayer_ = node ? node : this; }

    // ---- Rotation ----
    // An FbxRotationOrder code; set on this node and the layers after it.
    int GetRotationOrder() const { return rotationOrder_; }
    void SetRotationOrder(int order);
    uint16_t GetQuaternionInterpolation() const { return rotationMode_; }
    // Set on this node and the layers after it; the base tree's caches are cleared.
    void SetQuaternionInterpolation(uint16_t mode);

    // ---- Keys and time over a tree ----
    int KeyGetCount(bool withLayers = false) const;
    // Widens [start, stop] by the keys of every curve of the tree and of its
    // following layers; false, nothing changed, without keys.
    bool GetAnimationInterval(FbxTime& start, FbxTime& stop) const;
    // The latest key time before `time` (the earliest after), or `time`
    // itself; child i is searched when selection[i] is not 0 and uses the
    // selection from that byte on. A null selection selects every child.
    FbxTime GetPrevKeyTime(FbxTime time, const uint8_t* selection = nullptr) const;
    FbxTime GetNextKeyTime(FbxTime time, const uint8_t* selection = nullptr, bool withLayers = false) const;
    // The curves' values without warp, layers or rotation modes; answers
    // the position after the written values.
    double* EvaluateCurves(double* values, FbxTime time, int* hint = nullptr) const;
    // Zeros, ones for scaling, (0, 0, 0, 1) for a quaternion node; one per
    // child or one for a leaf with a curve. Answers the count written.
    int GetNeutralValues(double* values) const;
    // Appends a key to each curve from the values in tree order; answers the
    // position after the consumed values.
    const double* KeyAppend(FbxTime time, const double* values, bool adjustEuler = false);
    // Replaces the keys of [start, stop] by the source tree's, by layer type.
    void Replace(KFCurveNode* source, FbxTime start, FbxTime stop, bool keepRange, bool keepEnds,
                 FbxTime offset);
    // Whole-turn offsets (plus 180 when flipped) that bring the Euler
    // triple v nearest to ref in this node's order; true when flipped.
    bool GetEulerOffsets(const double* v, const double* ref, double* offsets) const;
    void ClearCache(int layerId = 0, bool following = true);
    void ClearFollowingLayerCaches();

    // How many values the evaluations of this node write at most: the
    // curves of the tree, three for rotation nodes, over the whole chain.
    int GetValueCount() const;
    // How many values EvaluateCurves writes.
    int GetCurveValueCount() const;

    // ---- Evaluation ----
    // Applies the time warp, the node cache (base layer, with useCache),
    // the rotation mode and the next layers. Without a hint each curve
    // searches from the key it found last.
    double* Evaluate(double* values, FbxTime time, int* hint = nullptr, bool useCache = false);
    // The values of one layer of the chain alone: no warp, blending or cache.
    double* EvaluateLayer(double* values, FbxTime time, int layerId, int* hint = nullptr);
    // The three Euler values of a rotation node.
    double* EvaluateRotation(double* values, FbxTime time, int* hint, bool useCache);
    int GetCacheState() const { return cacheState_; }
    FbxTime GetCacheTime() const { return cacheTime_; }

    // ---- Reading "Channel" blocks ----
    // The tree of the next "Channel" field of the current block; null when none is left.
    static KFCurveNode* CreateAndRetrieve(FbxIO* parser, bool onlyDefault = false, bool withColor = false);
    // The next "Channel" field into a child of parent (found, or made with
    // create), or into a new root without parent. Channels that find no
    // node are passed over. Null when no "Channel" is left.
    static KFCurveNode* Retrieve(FbxIO* parser, KFCurveNode* parent, bool onlyDefault, bool create,
                                 bool withColor);
    // The block of the field the parser is on, read into this node.
    bool RetrieveLayerInfo(FbxIO* parser, bool onlyDefault, bool create, bool withColor);
    // An optional "LayerChannel" of the current block as the next layer.
    KFCurveNode* RetrieveLayerChannel(FbxIO* parser, bool onlyDefault);

    // The time warps that "TimeWarpID" refers to; null for none.
    static void SetTimeWarpSet(const KFCurveNodeTimeWarpSet* set);
    static KFCurveNode* FindTimeWarpById(int32_t id);

protected:
    KFCurveNode(const char* name, const char* userName, const KFCurveNodeType* type, int layerType,
                int layerId);
    explicit KFCurveNode(KFCurveNode* instanceOf);
    virtual ~KFCurveNode();
    KFCurveNode(const KFCurveNode&) = delete;
    KFCurveNode& operator=(const KFCurveNode&) = delete;

private:
    friend class KFCurveNodeReader;
    struct ChildIndex; // defined in the .cpp

    // Drops one share of a warp or next-layer node, destroying it below one.
    static void Release(KFCurveNode* node);
    void ReleaseNameRecord();
    void CopyCacheFrom(const KFCurveNode& source);
    int ValueBound() const;
    // The index of the children, made when many children are looked up in;
    // null while the children are few.
    ChildIndex* IndexedChildren() const;
    // This child's record changes from the one given to its present one.
    void ChildRenamed(const KFCurveNode* child, const KFCurveNodeNameRecord& previous);

    uint16_t rotationMode_ = 0;
    KFCurveNodeNameRecord* record_ = nullptr;
    int32_t refCount_ = 0;
    std::vector<KFCurveNode*> children_;
    mutable std::unique_ptr<ChildIndex> childIndex_;
    KFCurve* curve_ = nullptr;
    bool curveShared_ = false; // curve_ belongs to another holder
    KFCurveNode* timeWarp_ = nullptr;
    KFCurveNode* nextLayer_ = nullptr;
    KFCurveNode* baseLayer_ = nullptr;
    KFCurveNode* parent_ = nullptr;
    int32_t layerType_ = eLayerPlain;
    int32_t layerId_ = 0;
    int32_t rotationOrder_ = 0;
    int32_t cacheState_ = eCacheEmpty;
    double cacheValues_[4] = {};
    int32_t cacheCount_ = 0;
    FbxTime cacheTime_ = FbxTime(FbxTime::kInfinite);
};

// Quaternions as four doubles (x, y, z, w).
void KFCurveNodeQuatSlerp(const double* a, const double* b, double t, double* result);
void KFCurveNodeQuatDouble(const double* a, const double* b, double* result);
void KFCurveNodeQuatControlPoint(const double* a, const double* b, const double* c, bool outgoing,
                                 double* result);
void KFCurveNodeLerp(const double* a, const double* b, double t, int n, double* result);

} // namespace fbx
