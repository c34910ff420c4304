#pragma once
// a / b with IEEE 754's answer for a zero divisor (an infinity, or NaN for
// 0 / 0) computed without dividing by zero, which C++ leaves undefined.
#include <cmath>
#include <limits>

namespace fbx {

inline double IeeeDivide(double a, double b) {
    if (b == 0.0)
        return a * std::copysign(std::numeric_limits<double>::infinity(), b);
    return a / b;
}

} // namespace fbx
