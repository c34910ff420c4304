#pragma once
// The attribute of a node that switches between cameras. A scene's camera
// settings may hold one; the switcher lets them go when it is destroyed, so
// that no settings keep it past its end.
#include <vector>

#include "fbx/geometry/node_attribute.h"

namespace fbx {

class FbxSceneCameraSettings;

class FbxCameraSwitcher : public FbxNodeAttribute {
    FBX_OBJECT_DECLARE(FbxCameraSwitcher, FbxNodeAttribute)

public:
    EType GetAttributeType() const override { return eCameraSwitcher; }

protected:
    void Destruct(bool recursive) override;

private:
    friend class FbxSceneCameraSettings;
    std::vector<FbxSceneCameraSettings*> holders_;
};

} // namespace fbx
