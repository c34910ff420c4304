/*
 * Gives a light its intensity, decay type and file name properties with their defaults, after
 * those of the base attribute class.
 */
#include "fbx/scene/light.h"

#include "fbx/core/class_property.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxLight)

void FbxLight::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    Intensity = FbxConstructClassProperty<FbxDouble>(*this, forceSet, FbxIntensityDT, "Intensity", 100.0,
                                                     FbxPropertyFlags::eAnimatable);
    DecayType = FbxConstructClassProperty<FbxInt>(*this, forceSet, FbxEnumDT, "DecayType", eNone);
    // A name's position is its value: "Quadratic", third in the list, stands for 2, so the order
    // must follow EDecayType.
    FbxAddEnumItems(DecayType, {"None", "Linear", "Quadratic", "Cubic"});
    FileName = FbxConstructClassProperty<FbxString>(*this, forceSet, FbxKStringDT, "FileName", FbxString());
}

} // namespace fbx
