/*
 * Converts between 32-bit and 16-bit floats on their bit patterns, moving the exponent between the
 * biases 127 and 15 and the fraction between 23 and 10 bits. Both directions treat infinity and
 * NaN, normal and subnormal values apart. Widening is exact for finite values.
 */
#include "fbx/core/half_float.h"

#include <cstring>

namespace fbx {

FbxHalfFloat::FbxHalfFloat(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const std::uint16_t sign = static_cast<std::uint16_t>((bits >> 16) & 0x8000u);
    const std::uint32_t exponent = (bits >> 23) & 0xFFu;
    const std::uint32_t fraction = bits & 0x7FFFFFu;
    // From 65536 up the result is infinity; 65535 still takes the next branch and is cut to 65504.
    if (exponent >= 127 + 16) {
        const bool isNan = exponent == 0xFF && fraction != 0;
        bits_ = static_cast<std::uint16_t>(sign | (isNan ? 0x7FFFu : 0x7C00u));
    } else if (exponent > 127 - 15) {
        bits_ = static_cast<std::uint16_t>(sign | ((exponent - (127 - 15)) << 10) | (fraction >> 13));
    } else {
        // Subnormal half: the significand counted in units of 2^-24. Values
        // below 2^-24 (float zeros and subnormals among them) give zero.
        const std::uint32_t shift = 126 - exponent;
        const std::uint32_t significand = fraction | 0x800000u;
        // Shifting a 32-bit value by 32 or more is undefined, hence the test. For 2^-15 the shift
        // is 14 and 0x800000 becomes 0x200.
        bits_ = static_cast<std::uint16_t>(sign | (shift < 32 ? significand >> shift : 0u));
    }
}

float FbxHalfFloat::ToFloat() const {
    const std::uint32_t sign = static_cast<std::uint32_t>(bits_ & 0x8000u) << 16;
    std::uint32_t exponent = (bits_ >> 10) & 0x1Fu;
    std::uint32_t fraction = bits_ & 0x3FFu;
    std::uint32_t bits = 0;
    if (exponent == 0x1F) {
        bits = sign | (fraction != 0 ? 0x7FFFFFFFu : 0x7F800000u);
    } else if (exponent != 0) {
        bits = sign | ((exponent + (127 - 15)) << 23) | (fraction << 13);
    } else if (fraction != 0) {
        // Normalise: shift until the leading 1 reaches the implicit position.
        exponent = 127 - 15 + 1;
        // Ends because the fraction is not zero: 0x200 needs one shift, which leaves exponent 112
        // and gives 2^-15.
        while (!(fraction & 0x400u)) {
            fraction <<= 1;
            --exponent;
        }
        bits = sign | (exponent << 23) | ((fraction & 0x3FFu) << 13);
    } else {
        bits = sign;
    }
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace fbx
