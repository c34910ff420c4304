// Blending of one animation layer's values into the running values.
#include <gtest/gtest.h>

#include <cmath>

#include "fbx/scene/anim_eval_classic.h"
#include "tests/scene/transform_math.h"

namespace {

using namespace transformtest;
using fbx::FbxAnimEvalClassic;
using fbx::FbxQuaternion;

constexpr double kPi = 3.14159265358979323846;

FbxVector4 AsVector(const FbxQuaternion& q) { return FbxVector4(q[0], q[1], q[2], q[3]); }

TEST(LayerBlending, BlendModesOfPlainValues) {
    struct Case {
        int mode;
        double weight;
        FbxVector4 running;
        double layer[3];
        FbxVector4 expected;
    };
    const Case cases[] = {
        {0, 0.5, FbxVector4(1, 1, 1), {4, 0, -2}, FbxVector4(3, 1, 0)},  // additive by half
        {1, 0.5, FbxVector4(1, 1, 1), {4, 0, -2}, FbxVector4(2, 0, -1)}, // override, weighted
        {2, 1.0, FbxVector4(1, 1, 1), {4, 0, -2}, FbxVector4(4, 0, -2)}, // pass-through, full
        {2, 0.0, FbxVector4(1, 1, 1), {4, 0, -2}, FbxVector4(1, 1, 1)},  // pass-through, none
        {2, 0.25, FbxVector4(0, 0, 0), {4, 8, -4}, FbxVector4(1, 2, -1)},
        {3, 1.0, FbxVector4(1, 2, 3), {4, 0, -2}, FbxVector4(1, 2, 3)}, // unknown mode: unchanged
        {-1, 1.0, FbxVector4(1, 2, 3), {4, 0, -2}, FbxVector4(1, 2, 3)},
    };
    for (const Case& c : cases) {
        FbxVector4 v = c.running;
        FbxAnimEvalClassic::BlendValues(v, c.layer, 3, c.weight, c.mode);
        EXPECT_TRUE(Near(v, c.expected)) << "mode " << c.mode << " weight " << c.weight;
    }
}

TEST(LayerBlending, OnlyTheChannelsTheCurveNodeHas) {
    // A one-channel curve node blends x alone, whatever came before it.
    FbxVector4 v(1, 1, 1);
    const double one[3] = {5, 99, 99};
    FbxAnimEvalClassic::BlendValues(v, one, 1, 1.0, 1);
    EXPECT_TRUE(Near(v, FbxVector4(5, 1, 1)));
    FbxVector4 s(2, 2, 2);
    FbxAnimEvalClassic::BlendScaling(s, one, 1, 1.0, 0, 0);
    EXPECT_TRUE(Near(s, FbxVector4(10, 2, 2)));
    FbxVector4 none(1, 2, 3);
    FbxAnimEvalClassic::BlendValues(none, one, 0, 1.0, 1);
    EXPECT_TRUE(Near(none, FbxVector4(1, 2, 3)));
}

TEST(LayerBlending, ScalingAccumulation) {
    struct Case {
        int mode, accumulation;
        double weight;
        FbxVector4 running;
        double layer[3];
        FbxVector4 expected;
    };
    const Case cases[] = {
        {0, 0, 1.0, FbxVector4(2, 2, 2), {3, 3, 3}, FbxVector4(6, 6, 6)},
        {0, 0, 0.5, FbxVector4(1, 2, 1), {4, 9, 1}, FbxVector4(2, 6, 1)},
        // Signs survive multiplication: a mirroring layer mirrors.
        {0, 0, 1.0, FbxVector4(-2, 2, -2), {3, -1, -1}, FbxVector4(-6, -2, 2)},
        {1, 0, 1.0, FbxVector4(5, 5, 5), {-3, 2, 1}, FbxVector4(-3, 2, 1)},
        {2, 0, 0.5, FbxVector4(4, 1, -4), {1, 4, -1}, FbxVector4(2, 2, -2)},
        {2, 0, 0.0, FbxVector4(-4, 1, 1), {-9, 9, 9}, FbxVector4(-4, 1, 1)},
        {2, 0, 0.25, FbxVector4(-16, 16, 1), {1, -1, 1}, FbxVector4(-8, 8, 1)},
        {7, 0, 1.0, FbxVector4(4, 5, 6), {1, 1, 1}, FbxVector4(4, 5, 6)}, // unknown mode
        {0, 1, 1.0, FbxVector4(2, 2, 2), {3, 3, 3}, FbxVector4(5, 5, 5)}, // additive accumulation
        {0, 2, 1.0, FbxVector4(2, 2, 2), {3, 3, 3}, FbxVector4(2, 2, 2)}, // unknown accumulation
    };
    for (const Case& c : cases) {
        FbxVector4 v = c.running;
        FbxAnimEvalClassic::BlendScaling(v, c.layer, 3, c.weight, c.mode, c.accumulation);
        EXPECT_TRUE(Near(v, c.expected)) << "mode " << c.mode << " accumulation " << c.accumulation;
    }
}

TEST(LayerBlending, RotationThroughQuaternions) {
    const double layer[3] = {0, 0, 80};
    // Override with full weight: the layer's rotation.
    FbxVector4 v(10, 20, 30);
    FbxAnimEvalClassic::BlendRotation(v, layer, 3, 1.0, 1, 0, 0);
    EXPECT_TRUE(Near(v, FbxVector4(0, 0, 80), 1e-9));
    // Half the weight: half the angle about the same axis.
    FbxVector4 half(10, 20, 30);
    FbxAnimEvalClassic::BlendRotation(half, layer, 3, 0.5, 1, 0, 0);
    EXPECT_TRUE(Near(half, FbxVector4(0, 0, 40), 1e-9));
    // Additive: the rotations compose.
    FbxVector4 added(0, 0, 15);
    FbxAnimEvalClassic::BlendRotation(added, layer, 3, 1.0, 0, 0, 0);
    EXPECT_TRUE(Near(added, FbxVector4(0, 0, 95), 1e-9));
    // Pass-through halfway: the middle of the two rotations.
    FbxVector4 slerped(0, 0, 20);
    FbxAnimEvalClassic::BlendRotation(slerped, layer, 3, 0.5, 2, 0, 0);
    EXPECT_TRUE(Near(slerped, FbxVector4(0, 0, 50), 1e-9));
    // An unknown blend mode leaves the rotation as it is.
    FbxVector4 kept(10, 20, 30);
    FbxAnimEvalClassic::BlendRotation(kept, layer, 3, 1.0, 5, 0, 0);
    EXPECT_TRUE(Near(kept, FbxVector4(10, 20, 30)));
    // Per-channel accumulation adds the angles.
    FbxVector4 channels(10, 20, 30);
    FbxAnimEvalClassic::BlendRotation(channels, layer, 3, 1.0, 0, 1, 0);
    EXPECT_TRUE(Near(channels, FbxVector4(10, 20, 110)));
}

TEST(LayerBlending, QuaternionPowersAndSlerp) {
    const double s = std::sqrt(0.5);
    // 90 degrees about Z raised to one half: 45 degrees.
    const FbxQuaternion quarter(0, 0, s, s);
    const FbxQuaternion eighth = FbxAnimEvalClassic::ScaleQuaternion(quarter, 0.5);
    EXPECT_TRUE(Near(AsVector(eighth), FbxVector4(0, 0, std::sin(kPi / 8), std::cos(kPi / 8)), 1e-12, 4));
    // No rotation stays as it is.
    EXPECT_TRUE(Near(AsVector(FbxAnimEvalClassic::ScaleQuaternion(FbxQuaternion(), 0.3)),
                     FbxVector4(0, 0, 0, 1), 0, 4));

    struct Case {
        FbxQuaternion a, b;
        double t;
        FbxVector4 expected;
    };
    const Case cases[] = {
        {FbxQuaternion(0, 0, 0, 1), FbxQuaternion(0, 0, 0, -1), 0.5, FbxVector4(0, 0, 0, -1)},
        {FbxQuaternion(1, 0, 0, 0), FbxQuaternion(-1, 0, 0, 0), 0.25, FbxVector4(s, s, 0, 0)},
        {FbxQuaternion(0, 0, 0, 1), quarter, 0.5, FbxVector4(0, 0, std::sin(kPi / 8), std::cos(kPi / 8))},
        // The shorter way round: b is flipped.
        {FbxQuaternion(0, 0, 0, 1), FbxQuaternion(0, 0, -s, -s), 0.5,
         FbxVector4(0, 0, std::sin(kPi / 8), std::cos(kPi / 8))},
        {quarter, quarter, 0.7, FbxVector4(0, 0, s, s)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(AsVector(FbxAnimEvalClassic::SlerpQuaternion(c.a, c.b, c.t)), c.expected, 1e-12, 4));
}

} // namespace
