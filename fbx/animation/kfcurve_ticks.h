#pragma once
// Tick arithmetic of the curve core. Key times may span the whole 64-bit
// range, so differences are taken in unsigned arithmetic (exact whenever the
// later time is not before the earlier one) and sums wrap instead of
// overflowing.
#include <cstdint>

#include "fbx/core/fbx_types.h"

namespace fbx {
namespace kfcurve {

constexpr double kTicksPerSecond = 46186158000.0;

// later - earlier, for later >= earlier, without overflow.
inline uint64_t TickSpan(FbxLongLong later, FbxLongLong earlier) {
    return static_cast<uint64_t>(later) - static_cast<uint64_t>(earlier);
}

inline FbxLongLong WrapAdd(FbxLongLong a, FbxLongLong b) {
    return static_cast<FbxLongLong>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

inline FbxLongLong WrapSub(FbxLongLong a, FbxLongLong b) {
    return static_cast<FbxLongLong>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

// Seconds from `from` to `to` (negative when `to` is earlier): the tick
// difference over 46186158000, as FbxTime::GetSecondDouble gives it.
inline double Seconds(FbxLongLong to, FbxLongLong from) {
    if (to >= from)
        return static_cast<double>(TickSpan(to, from)) / kTicksPerSecond;
    return -(static_cast<double>(TickSpan(from, to)) / kTicksPerSecond);
}

// a / b, or 0 for a zero divisor: a segment of zero length has no slope.
inline double SafeDivide(double a, double b) { return b == 0.0 ? 0.0 : a / b; }

} // namespace kfcurve
} // namespace fbx
