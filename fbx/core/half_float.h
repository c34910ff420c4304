#pragma once
// A 16-bit IEEE 754 half-precision value. Made from a float by dropping the
// fraction bits that do not fit (no rounding); equality compares the bits,
// so +0 and -0 differ.
#include <cstdint>

namespace fbx {

class FbxHalfFloat {
public:
    FbxHalfFloat() = default;
    explicit FbxHalfFloat(float value);

    float ToFloat() const;
    std::uint16_t GetBits() const { return bits_; }
    void SetBits(std::uint16_t bits) { bits_ = bits; }

    bool operator==(const FbxHalfFloat& other) const { return bits_ == other.bits_; }
    bool operator!=(const FbxHalfFloat& other) const { return bits_ != other.bits_; }

private:
    std::uint16_t bits_ = 0;
};

static_assert(sizeof(FbxHalfFloat) == 2, "a half float is two bytes");

} // namespace fbx
