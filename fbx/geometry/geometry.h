#pragma once
// A geometry that can be deformed: its deformers (skins, blend shapes, ...)
// are its sources of class FbxDeformer, in connection order, reached by
// index and by deformer type. It also keeps an optional pivot matrix and
// copies its deformers when copied.
#include <array>
#include <memory>
#include <vector>

#include "fbx/core/status.h"
#include "fbx/geometry/deformer.h"
#include "fbx/geometry/geometry_base.h"
#include "fbx/math/fbx_matrix.h"

namespace fbx {

class FbxAnimLayer;

class FbxGeometry : public FbxGeometryBase {
    FBX_OBJECT_DECLARE(FbxGeometry, FbxGeometryBase)

public:
    EType GetAttributeType() const override { return eUnknown; }

    // The deformer's index, or -1 for null or a refused connection.
    int AddDeformer(FbxDeformer* deformer);
    // Type 0 counts every deformer.
    int GetDeformerCountOfType(FbxDeformer::EDeformerType type) const;
    int GetDeformerCount() const { return GetDeformerCountOfType(FbxDeformer::eUnknown); }
    // Status code 4 for an index out of range.
    FbxDeformer* GetDeformerAt(int index, FbxStatus* status = nullptr) const;
    // The index-th deformer of the type in source order; status code 1 with
    // "Cannot retrieve deformer" when there is none (type 0: as GetDeformerAt).
    FbxDeformer* GetDeformer(int index, FbxDeformer::EDeformerType type, FbxStatus* status = nullptr) const;
    FbxDeformer* GetDeformer(int index, FbxStatus* status = nullptr) const {
        return GetDeformerAt(index, status);
    }

    // The target shapes of all blend shapes, channel by channel.
    int GetShapeCount() const;
    // The repair of shape animation in older files, for a geometry of a
    // node that is not a mesh: the curves that animate a shape under its
    // legacy property name (GetShapePropertyName, else
    // GetDefaultShapePropertyName) move to the curve node of the property
    // named like the shape, when both curve nodes have the same channels,
    // and the legacy curve node is destroyed. ReconnectShapeCurves repairs
    // the index-th target shape only.
    void ReconnectAllShapeCurves(FbxAnimLayer* layer);
    void ReconnectShapeCurves(FbxAnimLayer* layer, int shapeIndex);

    // The shape property names of the legacy shape repair: the shape name
    // with " (Shape)" appended unless it ends with it, and "Shape %02d (Shape)"
    // of index + 1 (empty for a negative index).
    static FbxString GetShapePropertyName(const FbxString& shapeName);
    static FbxString GetDefaultShapePropertyName(int index);

    // Three parallel lists of shape names that older files kept with their
    // geometry, lists 0 to 2; nothing fills them on import. An empty list
    // for any other number.
    static constexpr int kLegacyShapeNameListCount = 3;
    const std::vector<FbxString>& GetLegacyShapeNames(int list) const;

    // The pivot matrix, or null when the geometry has none.
    const FbxAMatrix* GetPivot() const { return pivot_.get(); }
    void SetPivot(const FbxAMatrix& pivot);

    FbxObject& Copy(const FbxObject& other) override;
    // A geometry is never moved from one document to another.
    void SetDocument(FbxDocument* document) override;

protected:
    void Construct(const FbxObject* cloneSource) override;
    void Destruct(bool recursive) override;

private:
    void ReconnectShapeCurves(FbxAnimLayer* layer, int shapeIndex, const FbxString& shapeName);

    std::array<std::vector<FbxString>, kLegacyShapeNameListCount> legacyShapeNames_;
    std::unique_ptr<FbxAMatrix> pivot_;
};

} // namespace fbx
