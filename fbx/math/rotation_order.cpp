/*
 * Converts between angle triples and matrices for one rotation order, and picks the equivalent
 * triple closest to a reference. Order 0 uses the matrix's own calls, the spherical order a
 * quaternion, and the rest a permutation: angles are stored by axis, but the ordered matrix calls
 * take them in the sequence GetEulerOrderAxes gives.
 */
#include "fbx/math/rotation_order.h"

#include <cmath>

namespace fbx {

namespace {

constexpr double kHalfDegreesToRadians = 0.008726646259971648;
constexpr double kRadiansToDoubleDegrees = 114.59155902616465;
constexpr double kRadiansToDegrees = 57.29577951308232;

// The angle equivalent to a by whole turns that lies closest to target.
double Near(double a, double target) {
    // For a = 350 and target = 0, turns is about -0.97, so whole becomes -1 and the result is -10.
    // An exact half turn leaves a where it is.
    const double turns = (target - a) / 360.0;
    double whole = std::trunc(turns);
    const double fraction = turns - whole;
    if (fraction > 0.5)
        whole += 1.0;
    else if (fraction < -0.5)
        whole -= 1.0;
    return a + 360.0 * whole;
}

} // namespace

void FbxRotationOrder::V2M(FbxAMatrix& target, const FbxVector4& r) const {
    if (order_ == 0) {
        target.SetR(r);
        return;
    }
    if (order_ == kSphericXYZ) {
        const double a = r[0] * kHalfDegreesToRadians;
        const double b = r[1] * kHalfDegreesToRadians;
        const double c = r[2] * kHalfDegreesToRadians;
        const double ca = std::cos(a), sa = std::sin(a);
        const double cb = std::cos(b), sb = std::sin(b);
        const double cc = std::cos(c), sc = std::sin(c);
        target.SetQOnly(FbxQuaternion(cb * sa * cc, sb * ca + sc * sa, sc * ca - sb * sa, cb * ca * cc));
        return;
    }
    int i, j, k;
    GetEulerOrderAxes(order_, i, j, k);
    target.SetROrdered(FbxVector4(r[i], r[j], r[k], 0.0), order_);
}

void FbxRotationOrder::M2V(FbxVector4& r, const FbxAMatrix& m) const {
    if (order_ == 0) {
        r = m.GetRXYZ();
        return;
    }
    if (order_ == kSphericXYZ) {
        if (m.Get(0, 0) <= -0.9999999999) {
            r.Set(180.0, 180.0, 180.0, 0.0);
            return;
        }
        // The shortest rotation taking the X axis onto the matrix's first row. It shrinks to zero
        // as that row nears -X, where no single axis is determined, hence the fixed triple above.
        FbxQuaternion q1(0.0, -m.Get(0, 2), m.Get(0, 1), 1.0 + m.Get(0, 0));
        q1.Normalize();
        // V2M's Y and Z half-angle sines give a quaternion of squared length 1 + (sb * sc)^2.
        // Normalizing divided that out, and f restores it. For tiny p, f tends to 1 and 0.5 / p
        // would blow up.
        const double p = (q1[1] * q1[1]) * (q1[2] * q1[2]);
        double f = 1.0;
        if (p > 1e-10)
            f = std::sqrt((0.5 / p) * (1.0 - std::sqrt(1.0 - 4.0 * p)));
        const double z = std::asin(f * q1[2]) * kRadiansToDoubleDegrees;
        const double y = std::asin(f * q1[1]) * kRadiansToDoubleDegrees;
        FbxQuaternion conjugate = q1;
        conjugate.Conjugate();
        // Removing the Y and Z part from the left leaves the turn about X.
        FbxQuaternion q = conjugate * m.GetQ();
        q.Normalize();
        const double x =
            std::atan2(2.0 * (q[3] * q[0] + q[1] * q[2]), 2.0 * (0.5 - q[0] * q[0] - q[2] * q[2])) *
            kRadiansToDegrees;
        r.Set(x, y, z, 0.0);
        return;
    }
    int i, j, k;
    GetEulerOrderAxes(order_, i, j, k);
    const FbxVector4 angles = m.GetROrdered(order_);
    r.Set(0.0, 0.0, 0.0, 0.0);
    r[i] = angles[0];
    r[j] = angles[1];
    r[k] = angles[2];
}

bool FbxRotationOrder::V2VRef(FbxVector4& result, const FbxVector4& v, const FbxVector4& ref) const {
    result = v;
    if (order_ == kSphericXYZ)
        return false;
    int i, j, k;
    GetEulerOrderAxes(order_, i, j, k);
    const double direct[3] = {Near(v[i], ref[i]), Near(v[j], ref[j]), Near(v[k], ref[k])};
    // These three changes together give the same rotation: in XYZ order (0, 100, 0) equals (180,
    // 80, 180), which wins outright if that is the reference.
    const double flipped[3] = {Near(v[i] + 180.0, ref[i]), Near(180.0 - v[j], ref[j]),
                               Near(v[k] + 180.0, ref[k])};
    auto distance = [&](const double* t) {
        return (t[0] - ref[i]) * (t[0] - ref[i]) + (t[1] - ref[j]) * (t[1] - ref[j]) +
               (t[2] - ref[k]) * (t[2] - ref[k]);
    };
    const bool useFlipped = distance(flipped) <= distance(direct);
    const double* chosen = useFlipped ? flipped : direct;
    result[i] = chosen[0];
    result[j] = chosen[1];
    result[k] = chosen[2];

    // At gimbal lock the first and third angles share one degree of freedom:
    // move both toward the reference.
    const double middle = std::fmod(std::fmod(result[j], 360.0) + 360.0, 360.0);
    if (std::fabs(middle - 90.0) <= 1e-6) {
        // Here only the difference of the two angles matters, so both move by the same d; near 270
        // their sum matters, so they move oppositely.
        const double d = ((ref[k] - result[k]) + (ref[i] - result[i])) / 2.0;
        result[i] += d;
        result[k] += d;
    } else if (std::fabs(middle - 270.0) <= 1e-6) {
        const double d = ((ref[i] - result[i]) - (ref[k] - result[k])) / 2.0;
        result[i] += d;
        result[k] -= d;
    }
    return useFlipped;
}

} // namespace fbx
