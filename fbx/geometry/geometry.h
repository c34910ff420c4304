#pragma once
// A geometry that can be deformed: its deformers (skins, blend shapes, ...)
// are its sources of class FbxDeformer, in connection order, reached by
// index and by deformer type. It also keeps an optional pivot matrix and
// copies its deformers when copied.
#include <memory>

#include "fbx/fileio/status.h"
#include "fbx/geometry/deformer.h"
#include "fbx/geometry/geometry_base.h"
#include "fbx/scene/fbx_matrix.h"

namespace fbx {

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

    // The shape property names of the legacy shape repair: the shape name
    // with " (Shape)" appended unless it ends with it, and "Shape %02d (Shape)"
    // of index + 1 (empty for a negative index).
    static FbxString GetShapePropertyName(const FbxString& shapeName);
    static FbxString GetDefaultShapePropertyName(int index);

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
    std::unique_ptr<FbxAMatrix> pivot_;
};

} // namespace fbx
