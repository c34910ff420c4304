#pragma once
// Deformers describe how a geometry's control points follow other objects:
// a deformer is a source of the geometry it deforms, a sub-deformer (a skin's
// cluster, a blend shape's channel) a source of its deformer.
#include "fbx/core/fbx_object.h"

namespace fbx {

class FbxDeformer : public FbxObject {
    FBX_OBJECT_DECLARE(FbxDeformer, FbxObject)

public:
    enum EDeformerType { eUnknown = 0, eSkin = 1, eBlendShape = 2 };

    virtual EDeformerType GetDeformerType() const { return eUnknown; }
    FbxStringList GetTypeNames() const override { return FbxStringList(); }

    void SetMultiLayer(bool multiLayer) { multiLayer_ = multiLayer; }
    bool GetMultiLayer() const { return multiLayer_; }

protected:
    void Construct(const FbxObject* cloneSource) override;

private:
    bool multiLayer_ = false;
};

class FbxSubDeformer : public FbxObject {
    FBX_OBJECT_DECLARE(FbxSubDeformer, FbxObject)

public:
    enum EType { eUnknown = 0, eCluster = 1, eBlendShapeChannel = 2 };

    virtual EType GetSubDeformerType() const { return eUnknown; }
    FbxStringList GetTypeNames() const override { return FbxStringList(); }

    void SetMultiLayer(bool multiLayer) { multiLayer_ = multiLayer; }
    bool GetMultiLayer() const { return multiLayer_; }

protected:
    void Construct(const FbxObject* cloneSource) override;

private:
    bool multiLayer_ = false;
};

} // namespace fbx
