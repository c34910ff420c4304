// The default evaluator's steps that need no node: composition of the
// global matrix, aiming, limits and layer blending.
#include <algorithm>
#include <cmath>

#include "fbx/scene/anim_eval_classic.h"

namespace fbx {

namespace {

constexpr double kEpsilon = 2.220446049250313e-16;
constexpr double kPi = 3.14159265358979323846;

double Clamp(double value, double low, double high) { return std::min(std::max(value, low), high); }

FbxDouble3 ToDouble3(const FbxVector4& v) { return FbxDouble3(v[0], v[1], v[2]); }

FbxVector4 FromDouble3(const FbxDouble3& v) { return FbxVector4(v[0], v[1], v[2], 1.0); }

// The sign that a scale factor carries into a product in which it is
// raised to the given power: none when the power is zero.
double SignFactor(double value, double power) { return power != 0.0 && value < 0.0 ? -1.0 : 1.0; }

} // namespace

// ---- Composition ----

void FbxAnimEvalClassic::ComposeGlobal(const FbxNodeTransformData& transform, const FbxVector4& t,
                                       const FbxVector4& r, const FbxVector4& s,
                                       const FbxAMatrix* parentGlobal, const FbxVector4& parentLocalScaling,
                                       FbxVector4& globalTranslation, FbxAMatrix& globalRotation,
                                       FbxAMatrix& globalScaling) {
    FbxAMatrix localRotation;
    transform.RotationToMatrix(localRotation, r, false);
    FbxAMatrix localScaling;
    localScaling.SetSOnly(s);
    FbxVector4 translation;
    // The pivots turn and scale with the node, so the translation in the parent's space depends on
    // the local rotation and scaling. Both matrices must be complete before this call.
    transform.AddPivotTranslation(translation, t, localRotation, localScaling);
    // Without a parent the local parts are the global ones, and parentLocalScaling is not read.
    if (!parentGlobal) {
        globalRotation = localRotation;
        globalScaling = localScaling;
        globalTranslation = translation;
        return;
    }
    FbxAMatrix parentRotation;
    // Rebuilding the matrix from the parent's angles alone strips its scaling and translation, so
    // globalRotation stays a product of pure rotations.
    parentRotation.SetROnly(parentGlobal->GetR());
    globalRotation = parentRotation * localRotation;
    // parentGlobal is its rotation times a rest. The inverse rotation on the left cancels the
    // first factor and leaves the rest, which carries the parent's scaling and shear into
    // ComposeInheritance.
    const FbxAMatrix parentScale = parentRotation.Inverse() * *parentGlobal;
    FbxAMatrix scaling;
    transform.ComposeInheritance(scaling, parentScale, localScaling, localRotation, parentLocalScaling);
    globalScaling = scaling;
    // The local translation is a point in the parent's space, so the parent's whole matrix acts on
    // it, scaling included.
    globalTranslation = parentGlobal->MultT(translation);
}

// Builds a frame whose X axis points from position to target and whose Y axis lies as close to the
// up direction as a right angle to X allows. From the origin to (0, 0, 1) with the default up, x
// is (0, 0, 1), z = x cross up is (-1, 0, 0) and y = z cross x is (0, 1, 0).
FbxAMatrix FbxAnimEvalClassic::AimRotation(const FbxVector4& position, const FbxVector4& targetPosition,
                                           const FbxVector4* upPosition,
                                           const FbxVector4& postTargetRotation) {
    FbxAMatrix post;
    post.SetROnly(postTargetRotation);
    FbxVector4 x = targetPosition - position;
    x.Normalize();
    FbxVector4 up(0.0, 1.0, 0.0, 0.0);
    if (upPosition) {
        up = *upPosition - position;
        up.Normalize();
    }
    FbxVector4 z = x.CrossProduct(up);
    if (z.DotProduct(x) < -1e-6)
        z = -z;
    FbxVector4 y = z.CrossProduct(x);
    if (y.DotProduct(z) < -1e-6)
        y = -y;
    // x and up have unit length but need not be perpendicular, so z is only as long as the sine of
    // the angle between them, and y is as long as z. At 30 degrees both are 0.5 long, and the rows
    // of a rotation must have length 1.
    y.Normalize();
    z.Normalize();
    FbxAMatrix aim;
    aim.SetRow(0, FbxVector4(x[0], x[1], x[2], 0.0));
    aim.SetRow(1, FbxVector4(y[0], y[1], y[2], 0.0));
    aim.SetRow(2, FbxVector4(z[0], z[1], z[2], 0.0));
    // The post-target rotation stands on the right, so it turns the node within its own frame
    // before the aim is applied.
    return aim * post;
}

void FbxAnimEvalClassic::ApplyLimits(const FbxNodeTransformData& transform, bool translationActive,
                                     bool rotationActive, bool scalingActive, bool limitOnly, FbxVector4& t,
                                     FbxVector4& r, FbxVector4& s) {
    if (translationActive)
        t = FromDouble3(transform.GetTranslationLimits().Apply(ToDouble3(t)));
    if (rotationActive) {
        if (limitOnly) {
            // The limits hold angles of the rotation space: clamp there.
            FbxAMatrix m;
            // The angles go through a matrix into the rotation space, are clamped there and come
            // back the same way. Clamping r directly would bound different angles whenever the two
            // spaces differ.
            transform.RotationToMatrix(m, r, false);
            transform.MatrixToRotation(r, m, true);
            r = FromDouble3(transform.GetRotationLimits().Apply(ToDouble3(r)));
            FbxAMatrix limited;
            transform.RotationToMatrix(limited, r, true);
            transform.MatrixToRotation(r, limited, false);
            // Gives w the same value that FromDouble3 gives it in the other branch.
            r[3] = 1.0;
        } else {
            r = FromDouble3(transform.GetRotationLimits().Apply(ToDouble3(r)));
        }
    }
    if (scalingActive)
        s = FromDouble3(transform.GetScalingLimits().Apply(ToDouble3(s)));
}

// ---- Layer blending ----

void FbxAnimEvalClassic::BlendValues(FbxVector4& v, const double* values, int count, double weight,
                                     int blendMode) {
    // Only x, y and z are blended: extra channels are ignored, and components without a channel
    // keep their running value.
    const int n = std::min(count, 3);
    for (int i = 0; i < n; ++i) {
        // With a running value of 10, a layer value of 4 and weight 0.5, mode 0 adds to give 12,
        // mode 1 replaces to give 2 and mode 2 interpolates to give 7. Another mode leaves v
        // alone.
        switch (blendMode) {
        case 0:
            v[i] = v[i] + weight * values[i];
            break;
        case 1:
            v[i] = weight * values[i];
            break;
        case 2:
            v[i] = weight * values[i] + (1.0 - weight) * v[i];
            break;
        default:
            break;
        }
    }
}

void FbxAnimEvalClassic::BlendScaling(FbxVector4& v, const double* values, int count, double weight,
                                      int blendMode, int accumulationMode) {
    if (accumulationMode == 1) {
        BlendValues(v, values, count, weight, blendMode);
        return;
    }
    if (accumulationMode != 0)
        return;
    // Magnitudes multiply; a factor raised to a non-zero power keeps its
    // sign in the product, so a mirroring scale survives the blend.
    const int n = std::min(count, 3);
    for (int i = 0; i < n; ++i) {
        const double c = values[i];
        // The weight acts as an exponent, so weight 0 gives a neutral factor of 1 and weight 1 the
        // full value. A value of 4 at weight 0.5 gives 2, which mode 0 multiplies into the running
        // scale.
        const double layer = std::pow(std::fabs(c), weight) * SignFactor(c, weight);
        switch (blendMode) {
        case 0:
            v[i] = layer * v[i];
            break;
        case 1:
            v[i] = layer;
            break;
        case 2: {
            // Between the running value and the layer's: the sign of the one
            // that weighs more.
            const double sign = (weight >= 0.5 ? c : v[i]) < 0.0 ? -1.0 : 1.0;
            // A weighted geometric mean: a layer value of -4 over a running 9 at weight 0.5 gives
            // -(2 * 3) = -6. The powers take magnitudes because a negative base with a fractional
            // exponent is NaN.
            v[i] = sign * std::pow(std::fabs(c), weight) * std::pow(std::fabs(v[i]), 1.0 - weight);
            break;
        }
        default:
            break;
        }
    }
}

void FbxAnimEvalClassic::BlendRotation(FbxVector4& v, const double* values, int count, double weight,
                                       int blendMode, int accumulationMode, int order) {
    if (accumulationMode == 1) {
        BlendValues(v, values, count, weight, blendMode);
        return;
    }
    if (accumulationMode != 0 || blendMode < 0 || blendMode > 2)
        return;
    // Starts from the running angles, so a channel the layer lacks keeps its present angle instead
    // of turning to zero.
    FbxVector4 layerAngles(v[0], v[1], v[2], 0.0);
    for (int i = 0; i < std::min(count, 3); ++i)
        layerAngles[i] = values[i];
    FbxAMatrix running;
    running.SetROrdered(FbxVector4(v[0], v[1], v[2], 0.0), order);
    FbxAMatrix layer;
    layer.SetROrdered(layerAngles, order);
    const FbxQuaternion qa = running.RotationToQuaternion();
    const FbxQuaternion ql = layer.RotationToQuaternion();
    FbxQuaternion q;
    // Rotations do not commute: the weighted layer must stay to the right of the running rotation.
    if (blendMode == 0)
        q = qa * ScaleQuaternion(ql, weight);
    else if (blendMode == 1)
        q = ScaleQuaternion(ql, weight);
    else
        q = SlerpQuaternion(qa, ql, weight);
    FbxAMatrix result;
    result.SetQ(q);
    // The angles are read back in the order they were built with; another order would describe a
    // different rotation. v[3] is left as it was.
    const FbxVector4 angles = result.GetROrdered(order);
    v[0] = angles[0];
    v[1] = angles[1];
    v[2] = angles[2];
}

// Scales the angle of a rotation and keeps its axis. The w component is the cosine of half the
// angle: for 90 degrees about X, a is 45 degrees, and t = 0.5 gives x = sin 22.5 and w = cos 22.5,
// a turn of 45 degrees.
FbxQuaternion FbxAnimEvalClassic::ScaleQuaternion(const FbxQuaternion& q, double t) {
    // Rounding can push w slightly past 1, where acos would return NaN.
    const double a = std::acos(Clamp(q[3], -1.0, 1.0));
    // A zero angle has no axis and would divide by sin(0). The negated test also returns q when
    // the angle is NaN.
    if (!(std::fabs(a) > kEpsilon))
        return q;
    const double k = std::sin(a * t) / std::sin(a);
    return FbxQuaternion(q[0] * k, q[1] * k, q[2] * k, std::cos(a * t));
}

FbxQuaternion FbxAnimEvalClassic::SlerpQuaternion(const FbxQuaternion& a, const FbxQuaternion& b, double t) {
    double d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    if (d + 1.0 > 1e-6) {
        bool flip = false;
        // q and -q are the same rotation, so a negative dot product is turned round to follow the
        // shorter arc. For d = -0.5 the angle used is 60 degrees rather than 120, and b's factor
        // is negated to match.
        if (d < 0.0) {
            d = -d;
            flip = true;
        }
        double k0, k1;
        // Nearly equal quaternions would divide by a sine close to zero, so plain linear weights
        // take over there.
        if (1.0 - d > 1e-6) {
            const double theta = std::acos(Clamp(d, -1.0, 1.0));
            k0 = std::sin((1.0 - t) * theta) / std::sin(theta);
            k1 = std::sin(t * theta) / std::sin(theta);
        } else {
            k0 = 1.0 - t;
            k1 = t;
        }
        if (flip)
            k1 = -k1;
        return FbxQuaternion(k0 * a[0] + k1 * b[0], k0 * a[1] + k1 * b[1], k0 * a[2] + k1 * b[2],
                             k0 * a[3] + k1 * b[3]);
    }
    if (std::fabs(b[3] + a[3]) < kEpsilon && std::fabs(a[3] - 1.0) < kEpsilon && std::fabs(a[0]) < kEpsilon &&
        std::fabs(a[1]) < kEpsilon && std::fabs(a[2]) < kEpsilon)
        return b;
    const double k0 = std::sin((0.5 - t) * kPi);
    const double k1 = std::sin(t * kPi);
    return FbxQuaternion(k0 * a[0] - k1 * a[1], k0 * a[1] + k1 * a[0], k0 * a[2] - k1 * a[3],
                         k0 * a[3] + k1 * a[2]);
}

} // namespace fbx
