#pragma once
// An animation layer ("AnimationLayer" in files): one layer of a stack,
// whose members are the curve nodes that belong to it, with the blending
// settings the evaluator reads. The first layer of a stack is its base layer.
#include <cstdint>

#include "fbx/core/collection.h"

namespace fbx {

class FbxAnimCurveNode;

class FbxAnimLayer : public FbxCollection {
    FBX_OBJECT_DECLARE(FbxAnimLayer, FbxCollection)

public:
    // Type code that stands for every value type in SetBlendModeBypass.
    static constexpr int kAllTypes = 24;

    // A curve node typed after the property, made in the layer's scene,
    // member of this layer and source of the property, which becomes
    // animated. Null for an invalid or not animatable property, or a layer
    // in no scene.
    FbxAnimCurveNode* CreateCurveNode(FbxProperty& property);

    // Whether values of the type code (1..23) skip blending.
    bool GetBlendModeBypass(int typeCode) const;
    // Nothing for a code outside 1..24; 24 sets or clears every type.
    void SetBlendModeBypass(int typeCode, bool state);
    // Every property back to its default.
    void ResetProperties();

    FbxProperty Weight;                   // "Weight", Number, 100 (percent), animatable
    FbxProperty Mute;                     // "Mute", Bool, false
    FbxProperty Solo;                     // "Solo", Bool, false
    FbxProperty Lock;                     // "Lock", Bool, false
    FbxProperty Color;                    // "Color", Color, (0.8, 0.8, 0.8)
    FbxProperty BlendMode;                // "BlendMode", Enum, 0
    FbxProperty RotationAccumulationMode; // "RotationAccumulationMode", Enum, 0
    FbxProperty ScaleAccumulationMode;    // "ScaleAccumulationMode", Enum, 0
    FbxProperty BlendModeBypass;          // "BlendModeBypass", ULongLong, 0: a bit per type code

protected:
    void ConstructProperties(bool forceSet) override;
};

} // namespace fbx
