// Evaluation of legacy curve node trees: time warps, the base-layer cache,
// the blending of further layers and the quaternion interpolation of
// rotation channels.
#include <algorithm>
#include <cmath>
#include <vector>

#include "fbx/animation/kfcurve_node.h"
#include "fbx/animation/kfcurve_tangent_math.h"
#include "fbx/animation/kfcurve_ticks.h"
#include "fbx/math/fbx_matrix.h"
#include "fbx/math/rotation_order.h"

namespace fbx {

namespace {

using F = KFCurveFlags;

// Room for a node's values, on the stack for the usual small trees; zeroed.
class Scratch {
public:
    explicit Scratch(int count) {
        const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
        if (n > kInline) {
            heap_.assign(n, 0.0);
            data_ = heap_.data();
        }
    }
    double* Data() { return data_; }
    double operator[](size_t i) const { return data_[i]; }

private:
    static constexpr size_t kInline = 16;
    double inline_[kInline] = {};
    std::vector<double> heap_;
    double* data_ = inline_;
};

struct Quat {
    double v[4] = {0.0, 0.0, 0.0, 1.0};
    double& operator[](int i) { return v[i]; }
    double operator[](int i) const { return v[i]; }
};

double Dot(const Quat& a, const Quat& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]; }

Quat Combine(const Quat& a, double wa, const Quat& b, double wb) {
    Quat r;
    for (int i = 0; i < 4; ++i)
        r[i] = wa * a[i] + wb * b[i];
    return r;
}

void Negate(Quat& q) {
    for (double& c : q.v)
        c = -c;
}

Quat Slerp(const Quat& a, const Quat& b, double t) {
    Quat r;
    KFCurveNodeQuatSlerp(a.v, b.v, t, r.v);
    return r;
}

Quat Lerp(const Quat& a, const Quat& b, double t) {
    Quat r;
    KFCurveNodeLerp(a.v, b.v, t, 4, r.v);
    return r;
}

Quat ToQuat(const FbxAMatrix& m) {
    const FbxQuaternion q = m.GetQ();
    Quat r;
    for (int i = 0; i < 4; ++i)
        r[i] = q[i];
    return r;
}

double TickSeconds(FbxTime to, FbxTime from) { return kfcurve::Seconds(to.Get(), from.Get()); }

// a / the duration in seconds; the division is skipped for a duration that
// is not positive in ticks.
Quat PerSecond(const Quat& a, FbxTime from, FbxTime to) {
    if (to.Get() <= from.Get())
        return a;
    const double seconds = TickSeconds(to, from);
    Quat r;
    for (int i = 0; i < 4; ++i)
        r[i] = a[i] / seconds;
    return r;
}

FbxTime SecondsToTime(double seconds) {
    FbxTime t;
    t.SetSecondDouble(seconds);
    return t;
}

// One segment of a rotation node's X curve around the evaluated time, with
// the key rotations relative to the rotation at its first key.
struct RotationSegment {
    KFCurve* curves[3] = {};
    int lower[3] = {}; // floor of each curve's key position
    int upper[3] = {}; // ceiling
    int i0 = 0, i1 = 0;
    bool hasPrev = false, hasNext = false;
    FbxTime tPrev, t0, t1, tNext;
    double u = 0.0;
    FbxRotationOrder order;
    FbxAMatrix m0;        // the rotation at t0
    FbxAMatrix inverseM0; // its inverse
    FbxAMatrix rel[4];    // at tPrev, t0, t1, tNext, relative to m0
    Quat q[4];            // their quaternions

    FbxAMatrix EulerMatrix(FbxTime t, int hintIndex) const {
        double angles[3];
        for (int c = 0; c < 3; ++c) {
            int hint = hintIndex;
            angles[c] = curves[c]->Evaluate(t, &hint);
        }
        FbxAMatrix m;
        order.V2M(m, FbxVector4(angles[0], angles[1], angles[2]));
        return m;
    }

    void RelativeMatrices() {
        const FbxAMatrix absolute[4] = {EulerMatrix(tPrev, i0 - 1), EulerMatrix(t0, i0), EulerMatrix(t1, i1),
                                        EulerMatrix(tNext, i1 + 1)};
        m0 = absolute[1];
        inverseM0 = m0.Inverse();
        for (int k = 0; k < 4; ++k)
            rel[k] = inverseM0 * absolute[k];
    }

    void AlignedQuaternions() {
        for (int k = 0; k < 4; ++k)
            q[k] = ToQuat(rel[k]);
        if (Dot(q[0], q[1]) < 0.0)
            Negate(q[1]);
        if (Dot(q[1], q[2]) < 0.0)
            Negate(q[2]);
        if (Dot(q[3], q[2]) < 0.0)
            Negate(q[3]);
    }

    // The quaternion of Euler angles in the matrix's own convention, relative to m0.
    Quat DirectControl(const double* angles) const {
        FbxAMatrix m;
        m.SetROnly(FbxVector4(angles[0], angles[1], angles[2]));
        return ToQuat(inverseM0 * m);
    }

    // Back to Euler angles in the node's order, in the frame of the keys.
    void Write(const Quat& q, double* values) const {
        FbxAMatrix r;
        r.SetQOnly(FbxQuaternion(q[0], q[1], q[2], q[3]));
        r = m0 * r;
        FbxVector4 angles;
        order.M2V(angles, r);
        values[0] = angles[0];
        values[1] = angles[1];
        values[2] = angles[2];
    }
};

bool KeyOnTime(const KFCurve* curve, int index, FbxTime time) {
    return index >= 0 && index < curve->KeyGetCount() && curve->KeyGetTime(index) == time;
}

// Mode 1: a cubic through control rotations taken from the Euler curves'
// tangents. False when the X key's interpolation asks for plain evaluation.
bool TangentRotation(RotationSegment& s, Quat& result) {
    const KFCurve& x = *s.curves[0];
    if (!s.hasPrev)
        s.rel[0] = s.rel[2].Inverse();
    if (!s.hasNext)
        s.rel[3] = s.rel[2] * s.rel[2];
    s.AlignedQuaternions();
    const Quat& qPrev = s.q[0];
    const Quat& q0 = s.q[1];
    const Quat& q1 = s.q[2];
    const Quat& qNext = s.q[3];

    const uint32_t interpolation = x.KeyGetFlags(s.i0) & F::InterpolationMask;
    if (interpolation == F::Linear) {
        result = Lerp(q0, q1, s.u);
        return true;
    }
    if (interpolation != F::Cubic)
        return false;

    const Quat a = PerSecond(Combine(q0, 1.0, qPrev, -1.0), s.tPrev, s.t0);
    const Quat bv = PerSecond(Combine(q1, 1.0, q0, -1.0), s.t0, s.t1);
    const Quat c = PerSecond(Combine(qNext, 1.0, q1, -1.0), s.t1, s.tNext);
    const double span = TickSeconds(s.t1, s.t0);
    const FbxTime third = SecondsToTime(span / 3.0);

    Quat p1, p2;
    bool p1Direct = false, p2Direct = false;

    const uint32_t outMode = x.KeyGetFlags(s.i0) & F::TangentMask;
    Quat to;
    if (outMode == F::TangeantTCB) {
        const KFCurveKeyAttribute& key = *x.KeyGetAttribute(s.i0);
        const double tension = key.GetFloat(0), continuity = key.GetFloat(1), bias = key.GetFloat(2);
        const Quat s1 = Combine(bv, (1.0 - bias) * (1.0 - continuity), bv, 0.0);
        const Quat s0 =
            (s.t0 - s.tPrev).Get() < 1 ? s1 : Combine(a, (1.0 + bias) * (1.0 + continuity), a, 0.0);
        to = Combine(s0, (1.0 - tension) / 2.0, s1, (1.0 - tension) / 2.0);
    } else if (!(outMode & F::TangeantAuto)) {
        double angles[3] = {x.KeyGetRightBezierValue(s.i0), 0.0, 0.0};
        for (int k = 1; k < 3; ++k) {
            KFCurve* curve = s.curves[k];
            angles[k] = KeyOnTime(curve, s.lower[k], s.t0) ? curve->KeyGetRightBezierValue(s.lower[k])
                                                           : curve->Evaluate(s.t0 + third);
        }
        p1 = s.DirectControl(angles);
        p1Direct = true;
    } else {
        double autos[4] = {x.KeyGetRightAuto(s.i0, true), 0.0, 0.0, 0.0};
        for (int k = 1; k < 3; ++k) {
            const KFCurve* curve = s.curves[k];
            if (s.lower[k] > 0 && KeyOnTime(curve, s.lower[k], s.t0))
                autos[k] = curve->KeyGetRightAuto(s.lower[k], true);
        }
        autos[3] = (autos[0] + autos[1] + autos[2]) / 3.0;
        for (int k = 0; k < 4; ++k)
            to[k] = KFCurveRightAutoToDerivativeFromSlopes(static_cast<float>(autos[k]), a[k], bv[k]);
    }

    const uint32_t inMode = x.KeyGetFlags(s.i1) & F::TangentMask;
    Quat ti;
    if (inMode == F::TangeantTCB) {
        const KFCurveKeyAttribute& key = *x.KeyGetAttribute(s.i1);
        const double tension = key.GetFloat(0), continuity = key.GetFloat(1), bias = key.GetFloat(2);
        const Quat s0 = Combine(bv, (1.0 - continuity) * (1.0 + bias), bv, 0.0);
        const Quat s1 =
            (s.tNext - s.t1).Get() < 1 ? s0 : Combine(c, (1.0 + continuity) * (1.0 - bias), c, 0.0);
        ti = Combine(s0, (1.0 - tension) / 2.0, s1, (1.0 - tension) / 2.0);
    } else if (!(inMode & F::TangeantAuto)) {
        double angles[3] = {x.KeyGetLeftBezierValue(s.i1), 0.0, 0.0};
        for (int k = 1; k < 3; ++k) {
            KFCurve* curve = s.curves[k];
            angles[k] = KeyOnTime(curve, s.upper[k], s.t1) ? curve->KeyGetLeftBezierValue(s.upper[k])
                                                           : curve->Evaluate(s.t1 - third);
        }
        p2 = s.DirectControl(angles);
        p2Direct = true;
    } else {
        const double autoX = x.KeyGetLeftAuto(s.i1, true);
        double autos[4] = {autoX, autoX, autoX, 0.0};
        for (int k = 1; k < 3; ++k) {
            const KFCurve* curve = s.curves[k];
            if (s.upper[k] < curve->KeyGetCount() - 1 && KeyOnTime(curve, s.upper[k], s.t1))
                autos[k] = curve->KeyGetLeftAuto(s.upper[k], true);
        }
        autos[3] = (autos[0] + autos[1] + autos[2]) / 3.0;
        for (int k = 0; k < 4; ++k)
            ti[k] = KFCurveAutoToDerivative(static_cast<float>(autos[k]), bv[k], c[k]);
    }

    Quat p[4];
    p[0] = q0;
    p[1] = p1Direct ? p1 : Combine(q0, 1.0, to, span / 3.0);
    p[2] = p2Direct ? p2 : Combine(q1, 1.0, ti, -span / 3.0);
    p[3] = q1;
    for (int k = 1; k < 4; ++k)
        if (Dot(p[k], p[k - 1]) < 0.0)
            Negate(p[k]);
    const Quat a1 = Lerp(p[0], p[1], s.u), a2 = Lerp(p[1], p[2], s.u), a3 = Lerp(p[2], p[3], s.u);
    const Quat b1 = Lerp(a1, a2, s.u), b2 = Lerp(a2, a3, s.u);
    result = Lerp(b1, b2, s.u);
    return true;
}

Quat SplineRotation(const RotationSegment& s) {
    Quat a, b;
    KFCurveNodeQuatControlPoint(s.q[0].v, s.q[1].v, s.q[2].v, true, a.v);
    KFCurveNodeQuatControlPoint(s.q[1].v, s.q[2].v, s.q[3].v, false, b.v);
    const Quat c0 = Slerp(s.q[1], a, s.u), c1 = Slerp(a, b, s.u), c2 = Slerp(b, s.q[2], s.u);
    const Quat d0 = Slerp(c0, c1, s.u), d1 = Slerp(c1, c2, s.u);
    return Slerp(d0, d1, s.u);
}

} // namespace

// ---- Quaternion and vector operations ----

void KFCurveNodeLerp(const double* a, const double* b, double t, int n, double* result) {
    for (int i = 0; i < n; ++i)
        result[i] = (1.0 - t) * a[i] + t * b[i];
}

void KFCurveNodeQuatSlerp(const double* a, const double* b, double t, double* result) {
    double d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    double sign = 1.0;
    if (d < 0.0) {
        sign = -1.0;
        d = -d;
    }
    double wa, wb;
    if (1.0 - d > 2.220446049250313e-16) {
        const double theta = std::acos(d);
        const double s = std::sin(theta);
        wa = std::sin((1.0 - t) * theta) / s;
        wb = sign * std::sin(t * theta) / s;
    } else {
        wa = 1.0 - t;
        wb = sign * t;
    }
    for (int i = 0; i < 4; ++i)
        result[i] = wa * a[i] + wb * b[i];
}

void KFCurveNodeQuatDouble(const double* a, const double* b, double* result) {
    const double d = 2.0 * (a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]);
    for (int i = 0; i < 4; ++i)
        result[i] = d * b[i] - a[i];
}

void KFCurveNodeQuatControlPoint(const double* a, const double* b, const double* c, bool outgoing,
                                 double* result) {
    double m[4];
    KFCurveNodeQuatDouble(a, b, m);
    for (int i = 0; i < 4; ++i)
        m[i] += c[i];
    const double length = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2] + m[3] * m[3]);
    if (length > 0.0)
        for (double& component : m)
            component /= length;
    if (!outgoing) {
        double incoming[4];
        KFCurveNodeQuatDouble(m, b, incoming);
        std::copy(incoming, incoming + 4, m);
    }
    KFCurveNodeQuatSlerp(b, m, 0.3333333333333333, result);
}

// ---- Evaluation ----

// Without a key-index hint each curve starts its search at the key it found
// last: the same result as a search from key 0, without walking the keys
// before the time on every evaluation of a long take.
double* KFCurveNode::Evaluate(double* values, FbxTime time, int* hint, bool useCache) {
    if (timeWarp_) {
        Scratch warped(timeWarp_->GetValueCount());
        if (timeWarp_->Evaluate(warped.Data(), time, nullptr, useCache) > warped.Data())
            time.SetSecondDouble(warped[0]);
    }
    if (useCache && layerId_ == 0 && cacheState_ == eCacheValid && cacheTime_ == time) {
        std::copy(cacheValues_, cacheValues_ + cacheCount_, values);
        return values + cacheCount_;
    }

    double* out = values;
    if (curve_)
        *out++ = useCache ? curve_->EvaluateCached(time, hint) : curve_->Evaluate(time, hint);
    double* childValues = out;
    const bool baseQuaternion = layerType_ == eLayerQuaternion && layerId_ == 0;
    Quat quaternion;
    if (baseQuaternion) {
        // The children X, Y, Z, W give the components; a missing one keeps (0, 0, 0, 1).
        const int count = std::min(GetChildCount(), 4);
        for (int i = 0; i < count; ++i) {
            KFCurveNode* child = children_[static_cast<size_t>(i)];
            Scratch component(child->GetValueCount());
            if (child->Evaluate(component.Data(), time, hint, useCache) > component.Data())
                quaternion[i] = component[0];
        }
    } else if (layerType_ == eLayerRotation) {
        out = EvaluateRotation(out, time, hint, useCache);
    } else {
        for (KFCurveNode* child : children_)
            out = child->Evaluate(out, time, hint, useCache);
    }

    if (nextLayer_) {
        Scratch layer(nextLayer_->GetValueCount());
        const double* next = layer.Data();
        const int got = static_cast<int>(nextLayer_->Evaluate(layer.Data(), time, nullptr, useCache) - next);
        const int own = static_cast<int>(out - childValues);
        if (curve_) {
            if (got >= 1 && (layerType_ == eLayerPlain || layerType_ == eLayerTranslation))
                values[0] += next[0];
            else if (got >= 1 && layerType_ == eLayerScaling)
                values[0] *= next[0];
        } else if (layerType_ == eLayerPlain || layerType_ == eLayerTranslation ||
                   layerType_ == eLayerScaling) {
            // No more components than both layers wrote and a node cache holds.
            const int n = std::min({nextLayer_->GetChildCount(), own, got, 4});
            for (int i = n - 1; i >= 0; --i) {
                if (layerType_ == eLayerScaling)
                    childValues[i] *= next[i];
                else
                    childValues[i] += next[i];
            }
        } else if (layerType_ == eLayerRotation) {
            if (own >= 3 && got >= 3) {
                const FbxRotationOrder order(rotationOrder_);
                FbxAMatrix base, over;
                order.V2M(base, FbxVector4(childValues[0], childValues[1], childValues[2]));
                order.V2M(over, FbxVector4(next[0], next[1], next[2]));
                FbxVector4 angles;
                order.M2V(angles, base * over);
                childValues[0] = angles[0];
                childValues[1] = angles[1];
                childValues[2] = angles[2];
            }
        } else if (layerType_ == eLayerQuaternion && got >= 4) {
            const FbxQuaternion other(next[0], next[1], next[2], next[3]);
            if (baseQuaternion) {
                const FbxQuaternion q =
                    FbxQuaternion(quaternion[0], quaternion[1], quaternion[2], quaternion[3]) * other;
                for (int i = 0; i < 4; ++i)
                    quaternion[i] = q[i];
            } else if (own >= 4) {
                const FbxQuaternion q =
                    FbxQuaternion(childValues[0], childValues[1], childValues[2], childValues[3]) * other;
                for (int i = 0; i < 4; ++i)
                    childValues[i] = q[i];
            }
        }
    }

    if (baseQuaternion) {
        FbxAMatrix rotation;
        rotation.SetQOnly(FbxQuaternion(quaternion[0], quaternion[1], quaternion[2], quaternion[3]));
        const FbxVector4 angles = rotation.GetR();
        *out++ = angles[0];
        *out++ = angles[1];
        *out++ = angles[2];
    }

    if (useCache && layerId_ == 0) {
        // A node that writes more values than the cache holds is not cached.
        const int written = static_cast<int>(out - values);
        if (written <= 4) {
            cacheState_ = eCacheValid;
            cacheTime_ = time;
            cacheCount_ = written;
            std::copy(values, out, cacheValues_);
        } else {
            cacheState_ = eCacheEmpty;
            cacheTime_ = FbxTime(FbxTime::kInfinite);
        }
    }
    return out;
}

double* KFCurveNode::EvaluateLayer(double* values, FbxTime time, int layerId, int* hint) {
    KFCurveNode* node = this;
    while (node->layerId_ < layerId) {
        node = node->nextLayer_;
        if (!node)
            return values;
    }
    if (node->layerId_ != layerId)
        return values;
    if (node->curve_)
        *values++ = node->curve_->Evaluate(time, hint);
    if (node->layerType_ == eLayerRotation)
        return node->EvaluateRotation(values, time, hint, false);
    for (KFCurveNode* child : node->children_)
        values = child->EvaluateLayer(values, time, layerId, hint);
    return values;
}

double* KFCurveNode::EvaluateRotation(double* values, FbxTime time, int* hint, bool useCache) {
    auto plain = [&]() {
        double* out = values;
        for (KFCurveNode* child : children_)
            out = child->Evaluate(out, time, hint, useCache);
        return out;
    };
    KFCurveNode* axes[3] = {GetChild(0), GetChild(1), GetChild(2)};
    if (rotationMode_ == 0 || rotationMode_ > 4)
        return plain();
    RotationSegment s;
    for (int k = 0; k < 3; ++k) {
        if (!axes[k] || !axes[k]->curve_)
            return plain();
        s.curves[k] = axes[k]->curve_;
    }
    KFCurve& x = *s.curves[0];
    // Key indices stay within the X curve's own keys.
    const int n = x.KeyGetCount();
    if (n < 2)
        return plain();
    double position[3];
    for (int k = 0; k < 3; ++k) {
        position[k] = s.curves[k]->KeyFindExtrapolated(time, hint);
        s.lower[k] = static_cast<int>(std::floor(position[k]));
        s.upper[k] = static_cast<int>(std::ceil(position[k]));
    }
    s.i0 = s.lower[0];
    s.i1 = s.upper[0];
    if (s.i0 == s.i1 || s.i0 < 0 || s.i0 > n - 1 || s.i1 < 0 || s.i1 > n - 1)
        return plain();
    s.hasNext = s.i1 + 1 <= n - 1;
    s.hasPrev = s.i0 - 1 >= 0;
    s.t0 = x.KeyGetTime(s.i0);
    s.t1 = x.KeyGetTime(s.i1);
    s.tPrev = s.hasPrev ? x.KeyGetTime(s.i0 - 1) : s.t0 - (s.t1 - s.t0);
    s.tNext = s.hasNext ? x.KeyGetTime(s.i1 + 1) : s.t1 + (s.t1 - s.t0);
    s.u = position[0] - s.i0;
    s.order = FbxRotationOrder(rotationOrder_);
    s.RelativeMatrices();

    Quat q;
    switch (rotationMode_) {
    case 1:
        if (!TangentRotation(s, q))
            return plain();
        break;
    case 2:
        s.AlignedQuaternions();
        q = Slerp(s.q[1], s.q[2], s.u);
        break;
    case 3:
        s.AlignedQuaternions();
        q = SplineRotation(s);
        break;
    default: // 4: held over a constant key, else as 3
        s.AlignedQuaternions();
        if ((x.KeyGetFlags(s.i0) & F::InterpolationMask) == F::Constant)
            q = (x.KeyGetFlags(s.i0) & F::ConstantNext) ? s.q[2] : s.q[1];
        else
            q = SplineRotation(s);
        break;
    }
    s.Write(q, values);

    if (useCache) {
        for (int k = 0; k < 3; ++k) {
            KFCurveNode* axis = axes[k];
            axis->curve_->CacheClear();
            if (layerId_ == 0) {
                axis->cacheState_ = eCacheValid;
                axis->cacheTime_ = time;
                axis->cacheValues_[0] = values[k];
                axis->cacheCount_ = 1;
            }
        }
    }
    return values + 3;
}

} // namespace fbx
