// The curve filter base and the key-synchronising filter.
#include "fbx/animation/anim_curve_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fbx/animation/anim_curve.h"
#include "fbx/animation/anim_curve_filter_key_sync.h"
#include "fbx/core/manager.h"
#include "tests/animation/legacy_node_helpers.h"

namespace {

using namespace animtest;
using fbx::FbxAnimCurve;
using fbx::FbxAnimCurveFilter;
using fbx::FbxAnimCurveFilterKeySync;
using fbx::FbxManager;
using fbx::FbxStatus;

// FrameCurve multiplies by this and KeyFrames divides by it, so most tests can write key times as
// small whole frame numbers.
constexpr int64_t kFrame = 1539538600; // one frame at 30 frames a second

// A filter that records the curves it is applied to and fails on one of them.
class RecordingFilter : public FbxAnimCurveFilter {
public:
    using FbxAnimCurveFilter::Apply;
    using FbxAnimCurveFilter::NeedApply;
    const char* GetName() const override { return "Recording"; }
    bool NeedApply(FbxAnimCurve& curve, FbxStatus*) override { return &curve == wanted; }
    // Declaring Apply here hides the base's other overloads, the array form among them, so the
    // using declarations above are needed for the test to call those.
    bool Apply(FbxAnimCurve& curve, FbxStatus* status) override {
        // Recorded before the failure check, so a refused curve shows up in the list as well.
        applied.push_back(&curve);
        if (&curve != failing)
            return true;
        if (status)
            status->SetCodeMessage(FbxStatus::eFailure, "refused");
        return false;
    }

    std::vector<FbxAnimCurve*> applied;
    // Null matches no curve, so every application succeeds until a test sets it; `wanted` works
    // likewise for NeedApply.
    FbxAnimCurve* failing = nullptr;
    FbxAnimCurve* wanted = nullptr;
};

TEST(CurveFilters, TheBaseAppliesToEachCurveAndReportsFailures) {
    FbxManager* manager = FbxManager::Create();
    FbxAnimCurve* curves[3] = {FbxAnimCurve::Create(manager, "a"), FbxAnimCurve::Create(manager, "b"),
                               FbxAnimCurve::Create(manager, "c")};
    RecordingFilter filter;
    EXPECT_EQ(filter.GetStartTime().Get(), FbxAnimCurveFilter::kOpenStart);
    EXPECT_EQ(filter.GetStopTime().Get(), FbxAnimCurveFilter::kOpenStop);
    // A count of zero or below is a success with nothing to do. The key-synchronising filter is
    // stricter and refuses even a single curve.
    EXPECT_TRUE(filter.Apply(curves, 0));
    EXPECT_TRUE(filter.Apply(curves, -2));
    EXPECT_TRUE(filter.applied.empty());
    EXPECT_TRUE(filter.Apply(curves, 3));
    EXPECT_EQ(filter.applied.size(), 3u);

    // A failure on the second curve: the third still runs, the array fails.
    filter.applied.clear();
    filter.failing = curves[1];
    FbxStatus status;
    EXPECT_FALSE(filter.Apply(curves, 3, &status));
    EXPECT_EQ(filter.applied, (std::vector<FbxAnimCurve*>{curves[0], curves[1], curves[2]}));
    EXPECT_EQ(status.GetCode(), FbxStatus::eFailure);

    EXPECT_FALSE(filter.NeedApply(curves, 3));
    // One curve that needs the filter is enough for the whole array; choosing the last one shows
    // that the earlier negative answers do not end the search.
    filter.wanted = curves[2];
    EXPECT_TRUE(filter.NeedApply(curves, 3));

    // Both ends are moved off their open defaults first, otherwise the checks after Reset would
    // pass even if it did nothing.
    filter.SetStartTime(Sec(1));
    filter.SetStopTime(Sec(2));
    filter.Reset();
    EXPECT_EQ(filter.GetStartTime().Get(), FbxAnimCurveFilter::kOpenStart);
    EXPECT_EQ(filter.GetStopTime().Get(), FbxAnimCurveFilter::kOpenStop);
    manager->Destroy();
}

std::vector<int64_t> KeyFrames(const KFCurve& curve) {
    std::vector<int64_t> frames;
    // Integer division drops any remainder: a key at 5 * kFrame + 1 would read as frame 5. Use
    // this only where keys lie on whole frames.
    for (int k = 0; k < curve.KeyGetCount(); ++k)
        frames.push_back(curve.KeyGetTime(k).Get() / kFrame);
    return frames;
}

CurvePtr FrameCurve(const std::vector<std::pair<int64_t, float>>& keys, uint32_t flags = kAuto) {
    CurvePtr curve(KFCurve::Create());
    for (const auto& key : keys) {
        // The zero time is a placeholder; the exact tick count replaces it on the next line.
        KFCurveKey k = ToKey({0, key.second, flags});
        k.mTime = key.first * kFrame;
        curve->KeyAdd(FbxTime(k.mTime), k);
    }
    return curve;
}

// The synchronisation as a plain loop of insertions into the curves
// themselves: what the filter must give, however it goes about it.
void SynchroniseKeyByKey(KFCurve** curves, int count, FbxLongLong start, FbxLongLong stop) {
    // Untouched copies to take values from. An inserted key may change the shape of its curve, so
    // evaluating the curve under edit could let earlier insertions leak into later values.
    std::vector<CurvePtr> before;
    // One search hint per curve, carried from one insertion to the next; they must not be shared,
    // since the curves have different key indexes.
    std::vector<int> hints(static_cast<size_t>(count), -1);
    for (int c = 0; c < count; ++c) {
        curves[c]->KeyModifyBegin();
        before.emplace_back(curves[c]->Copy());
    }
    // The search below takes keys strictly later than t, so a bounded start steps back one tick to
    // include a key exactly at the start. With start 100, t begins at 99 and a key at 100 is
    // found. An open start is used as it is.
    FbxLongLong t = start != FbxAnimCurveFilter::kOpenStart ? start - 1 : start;
    while (t < stop) {
        bool found = false;
        FbxLongLong next = 0;
        for (int c = 0; c < count; ++c)
            for (int k = 0; k < curves[c]->KeyGetCount(); ++k) {
                const FbxLongLong time = curves[c]->KeyGetTime(k).Get();
                if (time > t) {
                    // Keys are in time order, so the first one past t is this curve's candidate
                    // and the rest can be skipped; the smallest candidate over all curves becomes
                    // the next time.
                    next = found ? std::min(next, time) : time;
                    found = true;
                    break;
                }
            }
        // A key exactly at the stop is still handled: next equals stop, t takes that value, and
        // the loop condition then ends the walk.
        if (!found || next > stop)
            break;
        t = next;
        for (int c = 0; c < count; ++c) {
            // Every curve is visited, including those that already have a key at t, and each value
            // is set from the copy.
            const int k = curves[c]->KeyInsert(FbxTime(t), &hints[static_cast<size_t>(c)]);
            curves[c]->KeySetValue(k, before[static_cast<size_t>(c)]->Evaluate(FbxTime(t)));
        }
    }
    for (int c = 0; c < count; ++c)
        curves[c]->KeyModifyEnd();
}

// Curves of every kind of key and extrapolation, at times that other
// curves share now and then.
std::vector<CurvePtr> RandomCurves(unsigned seed, int count, int maxKeys) {
    // The last entries combine a base kind with clamp, break, weight or velocity flags, so that
    // the comparison also covers keys carrying extra tangent settings.
    const uint32_t kinds[] = {kConstant,
                              kConstantNext,
                              kLinear,
                              kAuto,
                              kPlainAuto,
                              kUser,
                              kUserBreak,
                              kTcb,
                              kAuto | KFCurveFlags::GenericClamp,
                              kPlainAuto | KFCurveFlags::GenericBreak,
                              kUser | KFCurveFlags::WeightedRight | KFCurveFlags::WeightedNextLeft,
                              kUser | KFCurveFlags::VelocityRight | KFCurveFlags::VelocityNextLeft};
    const int extrapolations[] = {KFCurve::eConstant, KFCurve::eRepetition, KFCurve::eMirrorRepetition,
                                  KFCurve::eKeepSlope};
    // The same seed must build the same curves, because the comparison test calls this twice. The
    // generator's sequence is fixed by the standard, and the plain modulo avoids library
    // distributions, whose results may differ between implementations.
    std::mt19937 random(seed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<CurvePtr> curves;
    for (int c = 0; c < count; ++c) {
        CurvePtr curve(KFCurve::Create());
        // Matters most for a curve that ends up without keys, which the key count below allows.
        curve->SetValue(static_cast<float>(pick(9)));
        curve->SetPreExtrapolation(extrapolations[pick(4)]);
        curve->SetPreExtrapolationCount(static_cast<uint32_t>(pick(3)));
        curve->SetPostExtrapolation(extrapolations[pick(4)]);
        curve->SetPostExtrapolationCount(static_cast<uint32_t>(pick(3)));
        int64_t frame = pick(8);
        const int keys = pick(maxKeys + 1);
        for (int k = 0; k < keys; ++k) {
            // Draws inside braces are evaluated left to right, so the random sequence is used in a
            // fixed order. Key values run from -20 to 29.75 in quarter steps.
            KFCurveKey key =
                ToKey({0, static_cast<float>(pick(200)) / 4.0f - 20.0f,
                       kinds[pick(static_cast<int>(std::size(kinds)))],
                       static_cast<float>(pick(5)) / 4.0f - 0.5f, static_cast<float>(pick(5)) / 4.0f});
            key.mTime = frame * kFrame;
            curve->KeyAdd(FbxTime(key.mTime), key);
            // Steps of 1 to 4 frames keep times strictly increasing, so no curve has two keys at
            // one time, while different curves still meet on some frames. With 25 keys the last
            // frame is at most 7 + 24 * 4 = 103.
            frame += 1 + pick(4);
        }
        curves.push_back(std::move(curve));
    }
    return curves;
}

TEST(KeySync, GivesWhatKeyByKeyInsertionGives) {
    struct Range {
        FbxLongLong start, stop;
    };
    // Both ends open, each end bounded alone, and both bounded, so each end is tried with and
    // without a limit.
    const Range ranges[] = {{FbxAnimCurveFilter::kOpenStart, FbxAnimCurveFilter::kOpenStop},
                            {20 * kFrame, FbxAnimCurveFilter::kOpenStop},
                            {FbxAnimCurveFilter::kOpenStart, 40 * kFrame},
                            {10 * kFrame, 30 * kFrame}};
    for (unsigned seed = 1; seed <= 250; ++seed)
        for (const Range& range : ranges) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", range " + std::to_string(range.start) + ".." +
                         std::to_string(range.stop));
            // Two to four curves, as the filter refuses fewer than two.
            const int count = 2 + static_cast<int>(seed % 3);
            // Every tenth seed allows long curves of up to 300 keys; the others stay short to keep
            // the 1000 comparisons quick.
            const int maxKeys = seed % 10 == 0 ? 300 : 25;
            // Filter and reference both edit in place, so each gets its own set built from the
            // same seed.
            std::vector<CurvePtr> filtered = RandomCurves(seed, count, maxKeys);
            std::vector<CurvePtr> expected = RandomCurves(seed, count, maxKeys);
            // Borrowed pointers in the form the filter takes; the two vectors above keep ownership
            // and must outlive them.
            std::vector<KFCurve*> a, b;
            for (int c = 0; c < count; ++c) {
                a.push_back(filtered[static_cast<size_t>(c)].get());
                b.push_back(expected[static_cast<size_t>(c)].get());
            }
            FbxAnimCurveFilterKeySync filter;
            filter.SetStartTime(FbxTime(range.start));
            filter.SetStopTime(FbxTime(range.stop));
            ASSERT_TRUE(filter.Apply(a.data(), count));
            SynchroniseKeyByKey(b.data(), count, range.start, range.stop);
            for (int c = 0; c < count; ++c) {
                const KFCurve& got = *a[static_cast<size_t>(c)];
                const KFCurve& want = *b[static_cast<size_t>(c)];
                // Stops the test on a mismatch, since the loop below indexes both curves by the
                // same key number.
                ASSERT_EQ(got.KeyGetCount(), want.KeyGetCount()) << "curve " << c;
                EXPECT_EQ(got.GetValue(), want.GetValue());
                for (int k = 0; k < want.KeyGetCount(); ++k) {
                    const KFCurveKey x = got.KeyGet(k), y = want.KeyGet(k);
                    ASSERT_EQ(x.mTime, y.mTime) << "curve " << c << " key " << k;
                    // Compared through Bits instead of with a tolerance: the filter has to arrive
                    // at the very same float as the reference. Flags and all four data words must
                    // agree too, so a right value with altered key data still fails.
                    EXPECT_EQ(Bits(x.mValue), Bits(y.mValue)) << "curve " << c << " key " << k;
                    EXPECT_EQ(x.mFlags, y.mFlags) << "curve " << c << " key " << k;
                    for (int w = 0; w < 4; ++w)
                        EXPECT_EQ(x.mData[w], y.mData[w]) << "curve " << c << " key " << k << " word " << w;
                }
            }
        }
}

TEST(KeySync, CurvesGetKeysWhereverOneHasAKey) {
    CurvePtr a = FrameCurve({{0, 0}, {10, 10}});
    CurvePtr b = FrameCurve({{0, 3}, {5, 1}, {10, 3}});
    // Read before Apply, which changes the curve; the key inserted at frame 5 must hold exactly
    // this value.
    const float aAtFive = a->Evaluate(FbxTime(5 * kFrame));
    KFCurve* curves[2] = {a.get(), b.get()};
    FbxAnimCurveFilterKeySync filter;
    EXPECT_STREQ(filter.GetName(), "FCurve Key Synchronizer");
    EXPECT_TRUE(filter.NeedApply(curves, 2));
    ASSERT_TRUE(filter.Apply(curves, 2));
    EXPECT_EQ(KeyFrames(*a), (std::vector<int64_t>{0, 5, 10}));
    EXPECT_EQ(KeyFrames(*b), (std::vector<int64_t>{0, 5, 10}));
    EXPECT_EQ(a->KeyGetValue(1), aAtFive);
    EXPECT_EQ(b->KeyGetValue(1), 1.0f);
    // Once every key time is shared, a second pass has nothing left to do.
    EXPECT_FALSE(filter.NeedApply(curves, 2));
}

TEST(KeySync, TheRangeBoundsTheKeysSynchronised) {
    struct Case {
        int64_t start, stop; // frames; -1 for an open end
        std::vector<int64_t> expected;
    };
    const Case cases[] = {
        {-1, -1, {0, 2, 4, 6, 8}},
        {-1, 6, {0, 2, 4, 6, 8}}, // a key at the stop time is synchronised
        {-1, 5, {0, 2, 4, 8}},
        {4, -1, {0, 4, 6, 8}}, // a key at the start time is, keys before it are not
        {3, 7, {0, 4, 6, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.stop));
        // A straight line from 0 to 8 makes the value at each frame equal to the frame number, so
        // the loop at the end can check inserted values without a table.
        CurvePtr a = FrameCurve({{0, 0}, {8, 8}}, kLinear);
        CurvePtr b = FrameCurve({{2, 1}, {4, 1}, {6, 1}}, kLinear);
        KFCurve* curves[2] = {a.get(), b.get()};
        FbxAnimCurveFilterKeySync filter;
        if (c.start >= 0)
            filter.SetStartTime(FbxTime(c.start * kFrame));
        if (c.stop >= 0)
            filter.SetStopTime(FbxTime(c.stop * kFrame));
        ASSERT_TRUE(filter.Apply(curves, 2));
        // The range limits which keys are passed on, not which are kept: the first curve's own
        // keys at 0 and 8 stay in every case. For 3..7 the other curve's keys at 4 and 6 are added
        // and the one at 2 is not.
        EXPECT_EQ(KeyFrames(*a), c.expected);
        for (int k = 0; k < a->KeyGetCount(); ++k)
            EXPECT_FLOAT_EQ(a->KeyGetValue(k), static_cast<float>(a->KeyGetTime(k).Get() / kFrame));
    }
}

TEST(KeySync, KeysOneTickApartAreAllSynchronised) {
    CurvePtr a(KFCurve::Create());
    CurvePtr b(KFCurve::Create());
    for (int64_t t : {100, 101, 102})
        a->KeyAdd(FbxTime(t), ToKey({0, float(t), kLinear}));
    b->KeyAdd(FbxTime(0), ToKey({0, 1, kLinear}));
    KFCurve* curves[2] = {a.get(), b.get()};
    FbxAnimCurveFilterKeySync filter;
    ASSERT_TRUE(filter.Apply(curves, 2));
    // The key at 0 plus 100, 101 and 102. Treating neighbouring ticks as one time would leave
    // fewer, and the exact count also guards the index 3 read next.
    ASSERT_EQ(b->KeyGetCount(), 4);
    EXPECT_EQ(b->KeyGetTime(3).Get(), 102);
    EXPECT_EQ(a->KeyGetCount(), 4);
}

TEST(KeySync, NeedAndRefusals) {
    CurvePtr a = FrameCurve({{0, 0}, {10, 10}});
    CurvePtr b = FrameCurve({{0, 5}, {10, 1}});
    CurvePtr c = FrameCurve({{0, 5}, {11, 1}});
    FbxAnimCurveFilterKeySync filter;
    KFCurve* same[2] = {a.get(), b.get()};
    KFCurve* moved[2] = {a.get(), c.get()};
    // Only key times decide: these two curves differ in value at both frames yet need nothing,
    // while moving one key from frame 10 to 11 is enough to ask for the filter.
    EXPECT_FALSE(filter.NeedApply(same, 2));
    EXPECT_TRUE(filter.NeedApply(moved, 2));
    EXPECT_FALSE(filter.NeedApply(same, 0));
    EXPECT_FALSE(filter.NeedApplyCurve(*a));

    // A lone curve has no partner to synchronise with, so this is a failure, not an empty success.
    // The array and single-curve forms use slightly different messages, and both are matched
    // exactly.
    EXPECT_FALSE(filter.Apply(same, 1));
    EXPECT_EQ(filter.GetStatus().GetCode(), FbxStatus::eFailure);
    EXPECT_STREQ(filter.GetStatus().GetErrorString(), "No key were changed by filter");
    EXPECT_FALSE(filter.ApplyCurve(*a));
    EXPECT_STREQ(filter.GetStatus().GetErrorString(), "No keys were changed by filter");
    // Reset clears the stored status along with the settings.
    filter.Reset();
    EXPECT_EQ(filter.GetStatus().GetCode(), FbxStatus::eSuccess);

    FbxManager* manager = FbxManager::Create();
    FbxAnimCurve* curve = FbxAnimCurve::Create(manager, "one");
    FbxStatus status;
    // This overload reports into the status passed by the caller.
    EXPECT_FALSE(filter.Apply(*curve, &status));
    EXPECT_STREQ(status.GetErrorString(), "No keys were changed by filter");
    manager->Destroy();
}

TEST(KeySync, NodesSynchroniseTheirChildrensCurvesUpToTwentyChildren) {
    NodePtr rotation(Vector("R", KFCurveNodeTypes::LclRotation, 2,
                            {{{0, 0}, {1, 90}}, {{0, 0}, {0.5, 10}, {1, 0}}, {{0, 0}}}));
    FbxAnimCurveFilterKeySync filter;
    EXPECT_TRUE(filter.NeedApplyNode(*rotation));
    ASSERT_TRUE(filter.ApplyNode(*rotation));
    // The children start with 2, 3 and 1 keys; their times together are 0, 0.5 and 1, so each ends
    // with three.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rotation->GetChild(i)->GetCurve()->KeyGetCount(), 3) << i;
    EXPECT_FALSE(filter.NeedApplyNode(*rotation));

    NodePtr many(KFCurveNode::Create("Many", nullptr));
    // Each child's second key lies at a different time, from 1 to 20, so the curves are out of
    // step and the negative answer below comes from the count alone. Exactly twenty children are
    // already refused.
    for (int i = 0; i < 20; ++i)
        many->AddChild(Leaf("c", {{0, 0}, {double(i + 1), 1}}));
    EXPECT_FALSE(filter.NeedApplyNode(*many));
    EXPECT_STREQ(filter.GetStatus().GetErrorString(), "Curve count is too high. No support above 20 curves");
    // Clears the message left by NeedApplyNode, so the next check proves that ApplyNode sets its
    // own.
    filter.Reset();
    EXPECT_FALSE(filter.ApplyNode(*many));
    EXPECT_STREQ(filter.GetStatus().GetErrorString(), "Curve count is too high. No support above 20 curves");
    // The refusal comes before any edit: the first child still has its original two keys.
    EXPECT_EQ(many->GetChild(0)->GetCurve()->KeyGetCount(), 2);
}

} // namespace
