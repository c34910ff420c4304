#pragma once
// The light attribute of a node. The unit conversion scales its
// properties by name; a clip connected to a light gives it its file name.
#include "fbx/scene/node_attribute.h"

namespace fbx {

class FbxLight : public FbxNodeAttribute {
    FBX_OBJECT_DECLARE(FbxLight, FbxNodeAttribute)

public:
    enum EDecayType { eNone = 0, eLinear = 1, eQuadratic = 2, eCubic = 3 };

    EType GetAttributeType() const override { return eLight; }

    FbxProperty Intensity; // "Intensity", animatable, 100
    FbxProperty DecayType; // "DecayType", Enum of EDecayType, 0
    FbxProperty FileName;  // "FileName", KString, "": the clip that lights it

protected:
    void ConstructProperties(bool forceSet) override;
};

} // namespace fbx
