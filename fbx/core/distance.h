#pragma once
// A length: a float value in a system unit; the default is 0 centimetres.
#include "fbx/core/fbx_types.h"
#include "fbx/core/system_unit.h"

namespace fbx {

class FbxDistance {
public:
    FbxDistance() = default;
    FbxDistance(float value, const FbxSystemUnit& unit) : value_(value), unit_(unit) {}
    // The unit by name, compared without regard to case ("mm", "meters",
    // "\"" for inches and so on); centimetres for a name it does not know.
    FbxDistance(float value, const char* unitName);

    float GetValue() const { return value_; }
    const FbxSystemUnit& GetUnit() const { return unit_; }
    // The unit's short name ("cm"), "custom unit" for other units.
    FbxString GetUnitName() const;
    // The value in inches, rounded to float.
    float InternalValue() const;
    // The value in another unit, rounded to float.
    float ConvertValue(const FbxSystemUnit& unit) const;

    // Equal values as floats and equal units.
    bool operator==(const FbxDistance& other) const { return value_ == other.value_ && unit_ == other.unit_; }
    bool operator!=(const FbxDistance& other) const { return !(*this == other); }

private:
    float value_ = 0.0f;
    FbxSystemUnit unit_;
};

} // namespace fbx
