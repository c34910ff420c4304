// Composition of global matrices from local values, transform records and
// parents, checked against matrices worked out by hand.
#include <gtest/gtest.h>

#include "fbx/scene/anim_eval_classic.h"
#include "fbx/scene/node_transform_data.h"
#include "tests/scene/transform_math.h"

namespace {

using namespace transformtest;
using fbx::FbxAnimEvalClassic;
using fbx::FbxNodeTransformData;

FbxAMatrix Compose(const FbxNodeTransformData& record, const FbxVector4& t, const FbxVector4& r,
                   const FbxVector4& s, const FbxAMatrix* parent = nullptr,
                   const FbxVector4& parentLocalScaling = FbxVector4(1, 1, 1)) {
    FbxVector4 tg;
    FbxAMatrix rg, sg;
    FbxAnimEvalClassic::ComposeGlobal(record, t, r, s, parent, parentLocalScaling, tg, rg, sg);
    FbxAMatrix global;
    record.ComposeTRS(global, tg, rg, sg);
    return global;
}

const FbxVector4 kZero(0, 0, 0);
const FbxVector4 kOne(1, 1, 1);

TEST(TransformComposition, RootNodeFromTranslationRotationScaling) {
    FbxNodeTransformData record;
    const FbxAMatrix global = Compose(record, FbxVector4(1, 2, 3), FbxVector4(0, 0, 90), FbxVector4(2, 2, 2));
    EXPECT_TRUE(Near(
        global, Rows(FbxVector4(0, 2, 0), FbxVector4(-2, 0, 0), FbxVector4(0, 0, 2), FbxVector4(1, 2, 3))));
}

TEST(TransformComposition, PivotsAndOffsets) {
    // The rotation pivot alone.
    FbxNodeTransformData pivot;
    pivot.SetRotationPivot(FbxVector4(1, 0, 0));
    EXPECT_TRUE(Near(Compose(pivot, kZero, FbxVector4(0, 0, 90), kOne).GetT(), FbxVector4(1, -1, 0)));

    // Every term: T * Roff * Rp * R * Rp^-1 * Soff * Sp * S * Sp^-1, the
    // origin carried through by hand: Sp^-1 (-1, -1, 0), S (-2, -3, 0), Sp
    // (-1, -2, 0), Soff (-1, -2, 5), Rp^-1 (-1, -3, 5), R (3, -1, 5), Rp
    // (3, 0, 5), Roff (4, 0, 5), T (14, 0, 5).
    FbxNodeTransformData all;
    all.SetRotationOffset(FbxVector4(1, 0, 0));
    all.SetRotationPivot(FbxVector4(0, 1, 0));
    all.SetScalingOffset(FbxVector4(0, 0, 5));
    all.SetScalingPivot(FbxVector4(1, 1, 0));
    const FbxVector4 t(10, 0, 0), r(0, 0, 90), s(2, 3, 1);
    const FbxAMatrix global = Compose(all, t, r, s);
    EXPECT_TRUE(Near(
        global, Rows(FbxVector4(0, 2, 0), FbxVector4(-3, 0, 0), FbxVector4(0, 0, 1), FbxVector4(14, 0, 5))));
    // The same as the product of the elementary matrices.
    const FbxAMatrix product =
        Translation(t) * Translation(FbxVector4(1, 0, 0)) * Translation(FbxVector4(0, 1, 0)) *
        AxisRotation(2, 90) * Translation(FbxVector4(0, -1, 0)) * Translation(FbxVector4(0, 0, 5)) *
        Translation(FbxVector4(1, 1, 0)) * Scaling(s) * Translation(FbxVector4(-1, -1, 0));
    EXPECT_TRUE(Near(global, product));

    // An offset set back to exactly zero drops its term; a tiny one keeps it.
    all.SetRotationOffset(FbxVector4(0, 0, 0));
    EXPECT_TRUE(Near(Compose(all, t, r, s).GetT(), FbxVector4(13, 0, 5)));
    EXPECT_EQ(all.GetPivotFlags() & FbxNodeTransformData::kRotationOffset, 0);
    all.SetRotationOffset(FbxVector4(0, 0, 1e-300));
    EXPECT_NE(all.GetPivotFlags() & FbxNodeTransformData::kRotationOffset, 0);
}

TEST(TransformComposition, RotationSpaceActsOnlyWithActiveRotationLimits) {
    FbxNodeTransformData record;
    record.SetPreRotation(FbxVector4(0, 0, 90));
    record.GetRotationOrder().SetOrder(4);
    const FbxVector4 r(90, 0, 0);
    // Inactive limits: plain XYZ, no pre-rotation, order ignored.
    EXPECT_TRUE(Near(Compose(record, kZero, r, kOne), AxisRotation(0, 90)));

    // Active: pre-rotation after the rotation; order YZX with only an X
    // angle is the same single rotation.
    record.GetRotationLimits().SetActive(true);
    const FbxAMatrix expected = AxisRotation(2, 90) * AxisRotation(0, 90);
    EXPECT_TRUE(Near(expected, Rows(FbxVector4(0, 1, 0), FbxVector4(0, 0, 1), FbxVector4(1, 0, 0))));
    EXPECT_TRUE(Near(Compose(record, kZero, r, kOne), expected));

    // The inverse post-rotation acts first.
    FbxNodeTransformData post;
    post.SetPostRotation(FbxVector4(0, 0, 90));
    post.GetRotationLimits().SetActive(true);
    EXPECT_TRUE(Near(Compose(post, kZero, kZero, kOne), AxisRotation(2, -90)));

    // Limits only: the matrix ignores the rotation space again.
    record.SetLimitOnlyFlag(true);
    EXPECT_TRUE(Near(Compose(record, kZero, r, kOne), AxisRotation(0, 90)));
}

TEST(TransformComposition, EveryRotationOrderAppliesItsAxesInTurn) {
    struct Case {
        int code;
        int axes[3];
    };
    const Case cases[] = {{0, {0, 1, 2}}, {2, {0, 2, 1}}, {4, {1, 2, 0}},
                          {6, {1, 0, 2}}, {8, {2, 0, 1}}, {10, {2, 1, 0}}};
    const FbxVector4 r(30, 45, 60);
    for (const Case& c : cases) {
        FbxNodeTransformData record;
        record.GetRotationLimits().SetActive(true);
        record.GetRotationOrder().SetOrder(c.code);
        const FbxAMatrix expected = AxisRotation(c.axes[2], r[c.axes[2]]) *
                                    AxisRotation(c.axes[1], r[c.axes[1]]) *
                                    AxisRotation(c.axes[0], r[c.axes[0]]);
        EXPECT_TRUE(Near(Compose(record, kZero, r, kOne), expected)) << "order " << c.code;
        // Without active limits every order composes as XYZ.
        record.GetRotationLimits().SetActive(false);
        EXPECT_TRUE(Near(Compose(record, kZero, r, kOne),
                         AxisRotation(2, 60) * AxisRotation(1, 45) * AxisRotation(0, 30)))
            << "order " << c.code;
    }
    // The spherical order builds a rotation that its own inverse reads back.
    FbxNodeTransformData spheric;
    spheric.GetRotationLimits().SetActive(true);
    spheric.GetRotationOrder().SetOrder(12);
    const FbxAMatrix m = Compose(spheric, kZero, FbxVector4(20, 30, 40), kOne);
    FbxVector4 back;
    spheric.MatrixToRotation(back, m, false);
    EXPECT_TRUE(Near(Compose(spheric, kZero, back, kOne), m, 1e-9));
    EXPECT_TRUE(Near((m * m.Inverse()), FbxAMatrix(), 1e-12));
}

TEST(TransformComposition, InheritTypesUnderAScaledParent) {
    const FbxAMatrix parent = Scaling(FbxVector4(2, 1, 1));
    struct Case {
        int inheritType;
        FbxAMatrix expected;
    };
    const Case cases[] = {
        {0, TurnedUnderAWideParent(0)},
        {1, TurnedUnderAWideParent(1)},
        {2, TurnedUnderAWideParent(2)},
        // Types outside 0..2 compose as "RrSs" rather than leaving a stale matrix.
        {3, TurnedUnderAWideParent(0)},
        {-1, TurnedUnderAWideParent(0)},
    };
    for (const Case& c : cases) {
        FbxNodeTransformData child;
        child.SetInheritType(c.inheritType);
        const FbxAMatrix global =
            Compose(child, kZero, FbxVector4(0, 0, 90), kOne, &parent, FbxVector4(2, 1, 1));
        EXPECT_TRUE(Near(global, c.expected)) << "inherit type " << c.inheritType;
    }
}

TEST(TransformComposition, ChildUnderATranslatedRotatedParent) {
    const FbxAMatrix parent =
        Translation(FbxVector4(5, 0, 0)) * AxisRotation(2, 90) * Scaling(FbxVector4(2, 2, 2));
    FbxNodeTransformData child;
    child.SetRotationPivot(FbxVector4(0, 1, 0));
    const FbxVector4 t(1, 0, 0), r(90, 0, 0), s(1, 3, 1);
    const FbxAMatrix local = Translation(t) * Translation(FbxVector4(0, 1, 0)) * AxisRotation(0, 90) *
                             Translation(FbxVector4(0, -1, 0)) * Scaling(s);
    EXPECT_TRUE(Near(Compose(child, t, r, s, &parent, FbxVector4(2, 2, 2)), parent * local));
}

TEST(TransformComposition, AimingAtATarget) {
    // Aiming along +Z from the origin with +Y up.
    const FbxAMatrix aim = FbxAnimEvalClassic::AimRotation(kZero, FbxVector4(0, 0, 5), nullptr, kZero);
    EXPECT_TRUE(Near(aim, Rows(FbxVector4(0, 0, 1), FbxVector4(0, 1, 0), FbxVector4(-1, 0, 0))));
    // An up node along +X.
    const FbxVector4 up(3, 0, 0);
    const FbxAMatrix aimUp = FbxAnimEvalClassic::AimRotation(kZero, FbxVector4(0, 0, 5), &up, kZero);
    EXPECT_TRUE(Near(aimUp, Rows(FbxVector4(0, 0, 1), FbxVector4(1, 0, 0), FbxVector4(0, 1, 0))));
    // A target at the node's own position: the rows collapse to zero, no NaN.
    const FbxAMatrix collapsed =
        FbxAnimEvalClassic::AimRotation(FbxVector4(1, 1, 1), FbxVector4(1, 1, 1), nullptr, kZero);
    EXPECT_TRUE(AllFinite(collapsed));
    EXPECT_TRUE(Near(collapsed[0], kZero));
    EXPECT_TRUE(Near(collapsed[1], kZero));
    EXPECT_TRUE(Near(collapsed[2], kZero));
}

TEST(TransformComposition, RotationLimits) {
    FbxNodeTransformData record;
    record.GetRotationLimits().SetActive(true);
    record.GetRotationLimits().SetMinActive(false, false, true);
    record.GetRotationLimits().SetMin(fbx::FbxDouble3(0, 0, -30));
    record.GetRotationLimits().SetMaxActive(true, false, false);
    record.GetRotationLimits().SetMax(fbx::FbxDouble3(45, 0, 0));
    FbxVector4 t(7, 8, 9), r(60, 5, -50), s(1, 1, 1);
    FbxAnimEvalClassic::ApplyLimits(record, false, true, false, false, t, r, s);
    EXPECT_TRUE(Near(r, FbxVector4(45, 5, -30)));
    EXPECT_TRUE(Near(t, FbxVector4(7, 8, 9)));

    // Limits of the rotation space: with a pre-rotation of 90 about Z, an
    // angle of 10 is -80 in that space, clamped to -30, which is 60 outside.
    FbxNodeTransformData space;
    space.SetPreRotation(FbxVector4(0, 0, 90));
    space.SetLimitOnlyFlag(true);
    space.GetRotationLimits().SetActive(true);
    space.GetRotationLimits().SetMinActive(false, false, true);
    space.GetRotationLimits().SetMin(fbx::FbxDouble3(0, 0, -30));
    FbxVector4 limited(0, 0, 10);
    FbxAnimEvalClassic::ApplyLimits(space, false, true, false, true, t, limited, s);
    EXPECT_TRUE(Near(limited, FbxVector4(0, 0, 60), 1e-9));

    // Translation and scaling limits only while their switch is on.
    FbxNodeTransformData box;
    box.GetTranslationLimits().SetMaxActive(true, true, true);
    box.GetTranslationLimits().SetMax(fbx::FbxDouble3(1, 1, 1));
    box.GetScalingLimits().SetMinActive(true, true, true);
    box.GetScalingLimits().SetMin(fbx::FbxDouble3(0.5, 0.5, 0.5));
    FbxVector4 bt(5, 0, 5), br(0, 0, 0), bs(0.1, 2, 0.1);
    FbxAnimEvalClassic::ApplyLimits(box, false, false, false, false, bt, br, bs);
    EXPECT_TRUE(Near(bt, FbxVector4(5, 0, 5)));
    FbxAnimEvalClassic::ApplyLimits(box, true, false, true, false, bt, br, bs);
    EXPECT_TRUE(Near(bt, FbxVector4(1, 0, 1)));
    EXPECT_TRUE(Near(bs, FbxVector4(0.5, 2, 0.5)));
}

TEST(TransformComposition, DegenerateParentsGiveFiniteResults) {
    // A parent with a zero scale: its rotation reads as 0, its inverse is the
    // identity, and nothing in the child becomes NaN.
    const FbxAMatrix flat =
        Translation(FbxVector4(1, 2, 3)) * AxisRotation(2, 30) * Scaling(FbxVector4(0, 1, 1));
    FbxNodeTransformData child;
    child.SetRotationPivot(FbxVector4(1, 1, 1));
    for (int inheritType = 0; inheritType < 3; ++inheritType) {
        child.SetInheritType(inheritType);
        const FbxAMatrix global =
            Compose(child, FbxVector4(1, 1, 1), FbxVector4(10, 20, 30), kOne, &flat, FbxVector4(0, 1, 1));
        EXPECT_TRUE(AllFinite(global)) << "inherit type " << inheritType;
    }
    const FbxAMatrix zero = Scaling(kZero);
    EXPECT_TRUE(AllFinite(Compose(child, kOne, FbxVector4(10, 20, 30), kZero, &zero, kZero)));
    EXPECT_TRUE(Near(zero.Inverse(), FbxAMatrix()));
}

} // namespace

namespace {

TEST(TransformRecord, RevisionChangesWithEveryEdit) {
    FbxNodeTransformData record;
    std::uint64_t revision = record.GetRevision();
    auto changed = [&]() {
        const bool result = record.GetRevision() != revision;
        revision = record.GetRevision();
        return result;
    };
    record.SetRotationPivot(FbxVector4(0, 0, 0, 0));
    EXPECT_FALSE(changed()); // the value it had
    record.SetRotationPivot(FbxVector4(1, 0, 0));
    EXPECT_TRUE(changed());
    record.SetRotationPivot(FbxVector4(1, 0, 0));
    EXPECT_FALSE(changed());
    record.SetPreRotation(FbxVector4(0, 0, 0));
    EXPECT_FALSE(changed());
    record.SetPreRotation(FbxVector4(0, 10, 0));
    EXPECT_TRUE(changed());
    record.SetInheritType(0);
    EXPECT_FALSE(changed());
    record.SetInheritType(2);
    EXPECT_TRUE(changed());
    record.SetLimitOnlyFlag(true);
    EXPECT_TRUE(changed());
    const FbxNodeTransformData& reading = record;
    (void)reading.GetRotationLimits();
    EXPECT_FALSE(changed());
    record.GetRotationLimits().SetActive(true); // a writable accessor counts as an edit
    EXPECT_TRUE(changed());
    const std::uint64_t edits = fbx::FbxTransformEditStamp::GetEditCount();
    FbxNodeTransformData copy;
    copy = record;
    EXPECT_NE(copy.GetRevision(), record.GetRevision());
    EXPECT_GT(fbx::FbxTransformEditStamp::GetEditCount(), edits);
}

} // namespace
