#pragma once
// The base of everything a node can be (meshes, cameras, lights, ...), with
// the attribute's display colour. A node holds its attributes as sources.
#include "fbx/core/fbx_object.h"

namespace fbx {

class FbxNode;

class FbxNodeAttribute : public FbxObject {
    FBX_OBJECT_DECLARE(FbxNodeAttribute, FbxObject)

public:
    enum EType {
        eUnknown = 0,
        eSkeleton = 3,
        eMesh = 4,
        eCamera = 7,
        eCameraSwitcher = 9,
        eLight = 10,
    };

    static const char* const sColor; // "Color"
    static const FbxDouble3 sDefaultColor;

    FbxProperty Color; // "Color"

    virtual EType GetAttributeType() const { return eUnknown; }

    // The nodes that hold the attribute: its FbxNode destinations, in
    // connection order.
    int GetNodeCount() const;
    FbxNode* GetNode(int index = 0) const; // null out of range

protected:
    void ConstructProperties(bool forceSet) override;
};

} // namespace fbx
