#pragma once
// A layer container with control points: the positions that polygons
// index, packed as one array of FbxVector4, with layer 0's normals
// addressed by control point, UV elements found by set name, and the
// visibility, shadow and bounding-box properties of a geometry.
#include <vector>

#include "fbx/core/string_list.h"
#include "fbx/geometry/exact_array.h"
#include "fbx/geometry/layer_container.h"

namespace fbx {

class FbxGeometryBase : public FbxLayerContainer {
    FBX_OBJECT_DECLARE(FbxGeometryBase, FbxLayerContainer)

public:
    FbxProperty PrimaryVisibility; // "Primary Visibility", Bool, true
    FbxProperty CastShadow;        // "Casts Shadows", Bool, true
    FbxProperty ReceiveShadow;     // "Receive Shadows", Bool, true
    FbxProperty BBoxMin;           // "BBoxMin", Vector, 0
    FbxProperty BBoxMax;           // "BBoxMax", Vector, 0

    // Control points. New points are all zero; reads out of range give
    // (0, 0, 0, 0) and writes at a negative index are refused.
    virtual void InitControlPoints(int count);
    virtual void SetControlPointAt(const FbxVector4& point, int index);
    virtual void SetControlPointAndNormalAt(const FbxVector4& point, const FbxVector4& normal, int index,
                                            bool searchNormal = false);
    virtual FbxVector4 GetControlPointAt(int index) const;
    virtual void SetControlPointNormalAt(const FbxVector4& normal, int index, bool searchNormal = false);
    virtual int GetControlPointsCount() const { return static_cast<int>(controlPoints_.size()); }
    // The first point, to read or fill in place; null when there are none.
    virtual FbxVector4* GetControlPoints() const;
    // Keeps the first points and zeroes new ones; 0 frees them, a negative
    // count changes nothing.
    virtual void SetControlPointCount(int count);
    // The same, with `prepare` run on a new block before the points go in.
    void SetControlPointCount(int count, const FbxBlockPrepare& prepare);
    virtual std::size_t MemoryUsage() const;

    // The whole array at once: a copy of `count` points, or the points moved in.
    bool SetControlPoints(const FbxVector4* points, int count);
    bool SetControlPoints(std::vector<FbxVector4>&& points);

    // Layer 0's normal element (layer and element made when missing),
    // direct, mapped by control point, or by polygon vertex when `count`
    // differs from the number of control points; `count` zero normals.
    void InitNormals(int count = 0);
    // Layer 0's normal direct array; false without one.
    bool GetNormals(FbxLayerElementArrayTemplate<FbxVector4>** normals) const;

    // The first UV element named exactly `name`, layers in order and within
    // a layer the channels 14 to 30.
    FbxLayerElementUV* GetElementUVByName(const char* name) const;
    // Every UV element's name in the same order, duplicates kept.
    void GetUVSetNames(FbxStringList& names) const;

    FbxObject& Copy(const FbxObject& other) override;
    bool ContentWriteTo(FbxStream& stream) const override;
    bool ContentReadFrom(const FbxStream& stream) override;
    void ContentClear() override;

protected:
    void ConstructProperties(bool forceSet) override;

private:
    mutable std::vector<FbxVector4> controlPoints_;
};

} // namespace fbx
