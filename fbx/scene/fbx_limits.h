#pragma once
// Translation, rotation or scaling limits: an active bit, per-axis enables
// of a minimum and a maximum, and the two bounds.
#include <cstdint>

#include "fbx/core/fbx_types.h"

namespace fbx {

class FbxLimits {
public:
    bool GetActive() const { return (flags_ & kActive) != 0; }
    void SetActive(bool active) { SetBit(kActive, active); }
    void GetMinActive(bool& x, bool& y, bool& z) const;
    void SetMinActive(bool x, bool y, bool z);
    void GetMaxActive(bool& x, bool& y, bool& z) const;
    void SetMaxActive(bool x, bool y, bool z);
    bool GetAnyMinMaxActive() const { return (flags_ & kAnyMinMax) != 0; }

    const FbxDouble3& GetMin() const { return min_; }
    void SetMin(const FbxDouble3& min) { min_ = min; }
    const FbxDouble3& GetMax() const { return max_; }
    void SetMax(const FbxDouble3& max) { max_ = max; }

    // x, y, then z raised to its enabled minimum, then lowered to its
    // enabled maximum (so a minimum above the maximum yields the maximum).
    // The active bit is not consulted.
    FbxDouble3 Apply(const FbxDouble3& value) const;

private:
    static constexpr std::uint8_t kActive = 0x01;
    static constexpr std::uint8_t kMinX = 0x02; // then y 0x04, z 0x08
    static constexpr std::uint8_t kMaxX = 0x10; // then y 0x20, z 0x40
    static constexpr std::uint8_t kAnyMinMax = 0x7E;

    void SetBit(std::uint8_t bit, bool on) { flags_ = on ? (flags_ | bit) : (flags_ & ~bit); }

    std::uint8_t flags_ = 0;
    FbxDouble3 min_;
    FbxDouble3 max_;
};

} // namespace fbx
