// Evaluating legacy curve node trees: value layout, time warps, layer
// blending, quaternion rotation modes and the base-layer cache.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fbx/animation/kfcurve_node.h"
#include "fbx/math/fbx_matrix.h"
#include "tests/animation/legacy_node_helpers.h"

namespace {

using namespace animtest;
using fbx::FbxAMatrix;
using fbx::FbxVector4;

// Tolerance in degrees for angles that may have passed through quaternions or matrices and come
// back with rounding errors.
constexpr double kAngle = 1e-6;

// Turns three Euler angles in degrees into a matrix, so that rotations can be compared as such,
// whatever angles describe them. The vector must hold at least three values.
FbxAMatrix Rotation(const std::vector<double>& euler) {
    FbxAMatrix m;
    m.SetR(FbxVector4(euler[0], euler[1], euler[2]));
    return m;
}

// Mode 0 gives plain per-channel evaluation, the reference for modes 1 to 4. The node is returned
// raw, and the caller passes it to a NodePtr or to a parent.
KFCurveNode* RotationNode(uint16_t mode, const std::vector<std::vector<KeyDef>>& keys) {
    KFCurveNode* node = Vector("R", KFCurveNodeTypes::LclRotation, KFCurveNode::eLayerRotation, keys);
    node->SetQuaternionInterpolation(mode);
    return node;
}

TEST(LegacyNodeEvaluation, TreesWriteTheirValuesDepthFirst) {
    NodePtr transform(KFCurveNode::Create("Transform", nullptr));
    transform->AddChild(
        Vector("T", KFCurveNodeTypes::LclTranslation, 1, {Constant(1), Constant(2), Constant(3)}));
    transform->AddChild(RotationNode(2, {{{0, 10, kLinear}, {1, 20, kLinear}}, Constant(20), Constant(30)}));
    transform->AddChild(
        Vector("S", KFCurveNodeTypes::LclScaling, 3, {Constant(7), Constant(8), Constant(9)}));
    // At 1 s the rotation stands on its last X key, so its slots, 3 to 5, hold the channel values
    // 20, 20, 30 and no interpolated rotation.
    const std::vector<double> values = Evaluate(*transform, 1.0);
    ASSERT_EQ(values.size(), 9u);
    const double expected[9] = {1, 2, 3, 20, 20, 30, 7, 8, 9};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(values[i], expected[i], kAngle) << i;

    NodePtr leaf(Leaf("Intensity", {{0, 0, kLinear}, {2, 100, kLinear}}));
    // A leaf gives one value: a quarter of the way along the ramp from 0 to 100.
    std::vector<double> one = Evaluate(*leaf, 0.5);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_DOUBLE_EQ(one[0], 25.0);
}

TEST(LegacyNodeEvaluation, ATimeWarpReplacesTheTime) {
    // The X channel rises by one unit per second, so its value shows directly which time was used.
    NodePtr node(Vector("T", KFCurveNodeTypes::LclTranslation, 1,
                        {{{0, 0, kLinear}, {10, 10, kLinear}}, Constant(0), Constant(0)}));
    // The warp has no keys, so its curve gives 2.5 at any time, and that value is read as seconds.
    KFCurveNode* warp = Leaf("Warp", {}, 2.5f, KFCurveNodeTypes::TimeWarp);
    node->SetTimeWarp(warp);
    for (double asked : {0.0, 7.0, 100.0}) {
        const std::vector<double> values = Evaluate(*node, asked, true);
        ASSERT_EQ(values.size(), 3u);
        EXPECT_DOUBLE_EQ(values[0], 2.5) << asked;
    }
    EXPECT_EQ(node->GetCacheState(), KFCurveNode::eCacheValid);
    // The cache is stamped with the warped time, not the asked one, so all three requests share
    // one entry.
    EXPECT_EQ(node->GetCacheTime(), Sec(2.5));

    // A warp that gives no value leaves the time as asked.
    NodePtr other(Leaf("V", {{0, 0, kLinear}, {10, 10, kLinear}}));
    other->SetTimeWarp(KFCurveNode::Create("Empty", KFCurveNodeTypes::TimeWarp));
    EXPECT_DOUBLE_EQ(Evaluate(*other, 4.0)[0], 4.0);
}

// The layer type picks the blend: scaling multiplies, translation and plain add, and rotation
// composes. In a chain, the deepest layer is blended first.
TEST(LegacyNodeEvaluation, LayersAddMultiplyAndComposeDeepestFirst) {
    struct Case {
        const char* what;
        int type;
        double base, layer, expected;
    };
    const Case cases[] = {
        {"translation adds", KFCurveNode::eLayerTranslation, 2.0, 3.0, 5.0},
        {"plain adds", KFCurveNode::eLayerPlain, 2.0, -3.0, -1.0},
        {"scaling multiplies", KFCurveNode::eLayerScaling, 2.0, 3.0, 6.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float b = static_cast<float>(c.base);
        NodePtr node(Vector("V", nullptr, c.type, {Constant(b), Constant(b + 1), Constant(b + 2)}));
        // The new layer comes with children and curves like those of the base, so only the keys
        // have to be added.
        KFCurveNode* layer = node->CreateLayer(1, true);
        for (int i = 0; i < 3; ++i)
            layer->GetChild(i)->GetCurve()->KeyAdd(Sec(0), ToKey({0, static_cast<float>(c.layer), kLinear}));
        const std::vector<double> values = Evaluate(*node, 0.0);
        ASSERT_EQ(values.size(), 3u);
        EXPECT_DOUBLE_EQ(values[0], c.expected);
        // The second base channel is one higher than the first: scaling gives 3 * 3 = 9 and
        // translation 3 + 3 = 6.
        const double second =
            c.type == KFCurveNode::eLayerScaling ? (c.base + 1) * c.layer : c.base + 1 + c.layer;
        EXPECT_DOUBLE_EQ(values[1], second);
    }

    // A chain of three: the layer after the base blends its own next layer
    // first (by its own type), then the base adds the result.
    NodePtr base(Leaf("V", Constant(1)));
    base->SetLayerType(KFCurveNode::eLayerTranslation);
    KFCurveNode* middle = base->CreateLayer(1, true);
    middle->SetLayerType(KFCurveNode::eLayerScaling);
    middle->GetCurve()->KeyAdd(Sec(0), ToKey({0, 2, kLinear}));
    KFCurveNode* deepest = middle->CreateLayer(2, true);
    deepest->GetCurve()->KeyAdd(Sec(0), ToKey({0, 5, kLinear}));
    // The middle layer first gives 2 * 5 = 10 and the base adds 1. Blending from the base down
    // would give (1 + 2) * 5 = 15.
    EXPECT_DOUBLE_EQ(Evaluate(*base, 0.0)[0], 11.0);

    // Rotation layers compose as rotations.
    NodePtr rotation(Vector("R", KFCurveNodeTypes::LclRotation, 2, {Constant(0), Constant(0), Constant(30)}));
    KFCurveNode* over = rotation->CreateLayer(1, true);
    over->GetChild(2)->GetCurve()->KeyAdd(Sec(0), ToKey({0, 45, kLinear}));
    const std::vector<double> composed = Evaluate(*rotation, 0.0);
    EXPECT_NEAR(composed[0], 0.0, kAngle);
    EXPECT_NEAR(composed[1], 0.0, kAngle);
    EXPECT_NEAR(composed[2], 75.0, kAngle);
}

TEST(LegacyNodeEvaluation, BlendingUsesNoMoreComponentsThanBothLayersAndTheCacheHold) {
    // A layer with more children than its base: only the base's two are blended.
    NodePtr small(Vector("V", nullptr, 0, {Constant(1), Constant(2)}));
    // This layer starts with two children like its base and has six after the loop. The extra ones
    // must not write past the two values of the base.
    KFCurveNode* wide = small->CreateLayer(1, true);
    for (int i = 0; i < 4; ++i)
        wide->AddChild(Leaf("extra", Constant(100)));
    wide->GetChild(0)->GetCurve()->KeyAdd(Sec(0), ToKey({0, 10, kLinear}));
    std::vector<double> values = Evaluate(*small, 0.0);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_DOUBLE_EQ(values[0], 11.0);
    // The layer's second channel has no key and adds zero.
    EXPECT_DOUBLE_EQ(values[1], 2.0);

    // Six channels over six: the first four are blended.
    NodePtr six(KFCurveNode::Create("M", nullptr));
    for (int i = 0; i < 6; ++i)
        six->AddChild(Leaf("c", Constant(1)));
    KFCurveNode* layer = six->CreateLayer(1, true);
    for (int i = 0; i < 6; ++i)
        layer->GetChild(i)->GetCurve()->KeyAdd(Sec(0), ToKey({0, 10, kLinear}));
    values = Evaluate(*six, 0.0);
    ASSERT_EQ(values.size(), 6u);
    // Blending covers at most four components, as many as a node cache holds, so channels 4 and 5
    // keep the base value 1 although the layer has keys for them.
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(values[i], i < 4 ? 11.0 : 1.0) << i;
}

TEST(LegacyNodeEvaluation, TheBaseCacheHoldsUntilCleared) {
    NodePtr node(Vector("T", KFCurveNodeTypes::LclTranslation, 1, {Constant(1), Constant(2), Constant(3)}));
    EXPECT_DOUBLE_EQ(Evaluate(*node, 1.0, true)[0], 1.0);
    // Editing a key does not clear the node's cache. A cached request at the same time still gives
    // the old value, and an uncached one sees the edit. Callers that edit keys must call
    // ClearCache before relying on cached values.
    node->GetChild(0)->GetCurve()->KeySetValue(0, 50.0f);
    EXPECT_DOUBLE_EQ(Evaluate(*node, 1.0, true)[0], 1.0);
    EXPECT_DOUBLE_EQ(Evaluate(*node, 1.0, false)[0], 50.0);
    node->ClearCache();
    EXPECT_EQ(node->GetCacheState(), KFCurveNode::eCacheEmpty);
    EXPECT_DOUBLE_EQ(Evaluate(*node, 1.0, true)[0], 50.0);

    // Five values do not fit a node cache: the node stays uncached (its
    // leaves cache their own values) and gives all five every time.
    NodePtr five(KFCurveNode::Create("Five", nullptr));
    for (int i = 0; i < 5; ++i)
        five->AddChild(Leaf("c", Constant(static_cast<float>(i))));
    // The second round shows that the values stay complete when the leaves already have theirs
    // cached.
    for (int round = 0; round < 2; ++round) {
        const std::vector<double> values = Evaluate(*five, 1.0, true);
        ASSERT_EQ(values.size(), 5u);
        EXPECT_EQ(values[4], 4.0);
        EXPECT_EQ(five->GetCacheState(), KFCurveNode::eCacheEmpty);
        EXPECT_EQ(five->GetChild(4)->GetCacheState(), KFCurveNode::eCacheValid);
    }
}

// The children are quaternion components, but the output is three Euler angles in degrees, with or
// without a W child. The components need not have unit length: (0, 0, 1, 1) has length 1.414, so
// the cosine of the half angle is 0.707 and the turn is 90 degrees.
TEST(LegacyNodeEvaluation, QuaternionNodesWriteEulerAngles) {
    struct Case {
        std::vector<float> components; // X, Y, Z and optionally W
        double x, y, z;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0, 0, 0},     // without W the rotation is the identity (w = 1)
        {{0, 0, 1}, 0, 0, 90},    // (0, 0, 1, 1): 90 degrees about Z
        {{1, 0, 0, 1}, 90, 0, 0}, // (1, 0, 0, 1): 90 degrees about X
    };
    for (const Case& c : cases) {
        NodePtr node(
            KFCurveNode::Create("Q", KFCurveNodeTypes::LclQuaternion, KFCurveNode::eLayerQuaternion));
        static const char* const kNames[] = {"X", "Y", "Z", "W"};
        // The number of components listed decides whether the node gets a W child at all.
        for (size_t i = 0; i < c.components.size(); ++i)
            node->AddChild(Leaf(kNames[i], Constant(c.components[i])));
        const std::vector<double> values = Evaluate(*node, 0.0);
        ASSERT_EQ(values.size(), 3u);
        EXPECT_NEAR(values[0], c.x, kAngle);
        EXPECT_NEAR(values[1], c.y, kAngle);
        EXPECT_NEAR(values[2], c.z, kAngle);
    }
}

// Mode 2 turns at a constant rate along the shortest arc between two key rotations, so the middle
// of a 90 degree turn about X is 45 degrees.
TEST(LegacyNodeEvaluation, SlerpTurnsHalfWayAtTheMiddle) {
    NodePtr node(RotationNode(2, {{{0, 0, kLinear}, {1, 90, kLinear}}, Constant(0), Constant(0)}));
    std::vector<double> values = Evaluate(*node, 0.5);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_NEAR(values[0], 45.0, kAngle);
    EXPECT_NEAR(values[1], 0.0, kAngle);
    EXPECT_NEAR(values[2], 0.0, kAngle);

    // About two axes at once: the rotation half way, applied twice, is the
    // rotation at the second key (per-channel values would not be).
    NodePtr both(RotationNode(
        2, {{{0, 0, kLinear}, {1, 90, kLinear}}, {{0, 0, kLinear}, {1, 90, kLinear}}, Constant(0)}));
    const FbxAMatrix half = Rotation(Evaluate(*both, 0.5));
    const FbxAMatrix full = Rotation({90, 90, 0});
    // Compare returns 0 when the matrices agree within the tolerance. Squaring the half-way
    // rotation must give the full one.
    EXPECT_EQ((half * half).Compare(full, 1e-9), 0);
    // Halving each angle separately gives (45, 45, 0), a different rotation, so this rules out
    // plain per-channel interpolation.
    EXPECT_NE(half.Compare(Rotation({45, 45, 0}), 1e-3), 0);
}

// Quaternion interpolation applies only strictly between keys. On a key time, before the first key
// and after the last, each mode must match mode 0.
TEST(LegacyNodeEvaluation, RotationModesEvaluatePerChannelOnKeysAndOutsideThem) {
    // Z has no key at 1 s, yet that time still counts as a key time because X and Y have one
    // there. Z then gives its own curve's value.
    const std::vector<std::vector<KeyDef>> keys = {
        {{0, 10}, {1, 80}, {2, 40}}, {{0, -20}, {1, 30}, {2, 0}}, {{0, 5}, {2, 60}}};
    NodePtr plain(RotationNode(0, keys));
    for (uint16_t mode = 1; mode <= 4; ++mode) {
        NodePtr node(RotationNode(mode, keys));
        for (double t : {0.0, 1.0, 2.0, -1.0, 3.0}) {
            const std::vector<double> a = Evaluate(*node, t);
            const std::vector<double> b = Evaluate(*plain, t);
            ASSERT_EQ(a.size(), 3u);
            for (int i = 0; i < 3; ++i)
                EXPECT_DOUBLE_EQ(a[i], b[i]) << "mode " << mode << " at " << t;
        }
        // Between keys every mode gives a finite rotation.
        for (double t : {0.25, 0.5, 1.5})
            for (double v : Evaluate(*node, t))
                EXPECT_TRUE(std::isfinite(v)) << "mode " << mode << " at " << t;
    }
}

// The bounds are strict: before 1 s the angle lies between 0 and 60, and at 1.5 s between 60 and
// 90, so a spline that overshoots a key fails.
TEST(LegacyNodeEvaluation, SplineModesFollowASingleAxisRotation) {
    // A rotation about X alone stays about X and between its keys, whatever
    // the tangents of the X keys.
    const std::vector<std::vector<KeyDef>> xKeys = {
        {{0, 0}, {1, 60}, {2, 90}},
        {{0, 0, kUser, 60, 60}, {1, 60, kUser, 30, 30}, {2, 90, kUser}},
        {Tcb(0, 0, 0, 0, 0), Tcb(1, 60, 0.5f, 0, 0), Tcb(2, 90, 0, 0, 0)},
    };
    for (size_t k = 0; k < xKeys.size(); ++k)
        for (uint16_t mode : {1, 3, 4}) {
            SCOPED_TRACE("keys " + std::to_string(k));
            NodePtr node(RotationNode(mode, {xKeys[k], Constant(0), Constant(0)}));
            for (double t : {0.25, 0.5, 0.75, 1.5}) {
                const std::vector<double> v = Evaluate(*node, t);
                EXPECT_NEAR(v[1], 0.0, 1e-6) << "mode " << mode << " at " << t;
                EXPECT_NEAR(v[2], 0.0, 1e-6) << "mode " << mode << " at " << t;
                EXPECT_GT(v[0], t < 1 ? 0.0 : 60.0) << "mode " << mode << " at " << t;
                EXPECT_LT(v[0], t < 1 ? 60.0 : 90.0) << "mode " << mode << " at " << t;
            }
        }
    // Linear keys in mode 1 interpolate the quaternions linearly: half way at the middle.
    NodePtr linear(RotationNode(1, {{{0, 0, kLinear}, {1, 90, kLinear}}, Constant(0), Constant(0)}));
    // Linear blending of two quaternions agrees with slerp at the middle by symmetry, but not at
    // other times between the keys, so only the middle is checked.
    EXPECT_NEAR(Evaluate(*linear, 0.5)[0], 45.0, kAngle);
}

// In mode 4 a constant key holds its own rotation over the whole segment, here 0 degrees. With the
// constant-next flag the segment takes the rotation of the following key, here 90 degrees.
TEST(LegacyNodeEvaluation, HoldModeKeepsAConstantKeysRotation) {
    struct Case {
        uint32_t flags;
        double expected;
    };
    const Case cases[] = {{kConstant, 0.0}, {kConstantNext, 90.0}};
    for (const Case& c : cases) {
        NodePtr node(RotationNode(4, {{{0, 0, c.flags}, {1, 90, kLinear}}, Constant(0), Constant(0)}));
        // The times stay inside the segment, because on the keys themselves the channels are
        // evaluated separately.
        for (double t : {0.1, 0.5, 0.9})
            EXPECT_NEAR(Evaluate(*node, t)[0], c.expected, kAngle) << t;
    }
}

// EvaluateLayer gives the values of one layer without blending. It returns the position after the
// last value written, which tells the caller how many there are.
TEST(LegacyNodeEvaluation, OneLayerAlone) {
    NodePtr node(Vector("T", KFCurveNodeTypes::LclTranslation, 1, {Constant(1), Constant(2), Constant(3)}));
    KFCurveNode* layer = node->CreateLayer(1, true);
    layer->GetChild(1)->GetCurve()->KeyAdd(Sec(0), ToKey({0, 7, kLinear}));
    // One slot more than needed, filled with a value that none of the channels gives.
    std::vector<double> values(4, -1.0);
    double* end = node->EvaluateLayer(values.data(), Sec(0), 1);
    ASSERT_EQ(end - values.data(), 3);
    // The X channel of the layer has no key and gives 0. Blended with the base, X and Y would be 1
    // and 9 instead of 0 and 7.
    EXPECT_EQ(values[0], 0.0);
    EXPECT_EQ(values[1], 7.0);
    // Index 0 is the base layer itself.
    end = node->EvaluateLayer(values.data(), Sec(0), 0);
    EXPECT_EQ(values[1], 2.0);
    // For a layer that does not exist the start pointer comes back, meaning no values.
    EXPECT_EQ(node->EvaluateLayer(values.data(), Sec(0), 5), values.data());
}

} // namespace
