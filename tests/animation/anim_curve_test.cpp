// The animation curve object: class registration, creation, the core it
// owns, its key interface and the curve body it reads.
#include "fbx/animation/anim_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fbx/core/manager.h"
#include "tests/animation/curve_file.h"
#include "tests/animation/curve_helpers.h"

namespace {

using namespace animtest;
using fbx::FbxAnimCurve;
using fbx::FbxAnimCurveBase;
using fbx::FbxAnimCurveKey;
using fbx::FbxAnimCurveKeyImpl;
using fbx::FbxAnimCurveKFCurve;
using fbx::FbxManager;
using fbx::FbxObject;
using F = fbx::KFCurveFlags;

// Gives each test its own manager and a way to make curve objects with ready keys. The tests then
// work through the public key interface, the core beneath it, or both, and check that the two
// agree. Curves are created through the manager and not freed singly, so they must not outlive
// TearDown.
struct AnimCurves : ::testing::Test {
    void SetUp() override { manager = FbxManager::Create(); }
    void TearDown() override { manager->Destroy(); }

    // Keys are added to the core directly, which lets a KeyDef set flags, slopes and break
    // tangents in one step. Curves made here share the name "curve", which the copy test relies
    // on.
    FbxAnimCurveKFCurve* Curve(const std::vector<KeyDef>& keys) {
        FbxAnimCurveKFCurve* curve = FbxAnimCurveKFCurve::Create(manager, "curve");
        for (const KeyDef& def : keys)
            curve->Core()->KeyAdd(Sec(def.seconds), ToKey(def));
        return curve;
    }

    FbxManager* manager = nullptr;
};

TEST_F(AnimCurves, TheRegistryMakesKFCurveObjects) {
    FbxAnimCurve* curve = FbxAnimCurve::Create(manager, "Move");
    ASSERT_NE(curve, nullptr);
    // Asking for an FbxAnimCurve yields an object of the derived class. Its runtime class id still
    // answers the public class, so the two ids differ for the same object.
    EXPECT_EQ(curve->GetClassId(), FbxAnimCurveKFCurve::ClassId);
    EXPECT_EQ(curve->GetRuntimeClassId(), FbxAnimCurve::ClassId);
    EXPECT_TRUE(curve->Is(FbxAnimCurveBase::ClassId));
    EXPECT_EQ(curve->GetNameWithNameSpacePrefix(), "AnimCurve::Move");
    EXPECT_TRUE(curve->GetObjectFlags(FbxObject::eConstructed));
    // The core exists from creation on, so keys can be added at once without a call to SetKFCurve.
    ASSERT_NE(curve->Core(), nullptr);
    EXPECT_EQ(curve->KeyGetCount(), 0);
    EXPECT_EQ(curve->GetPreExtrapolation(), FbxAnimCurveBase::eConstant);
    EXPECT_EQ(curve->GetPreExtrapolationCount(), 0u);
    EXPECT_EQ(curve->GetPostExtrapolation(), FbxAnimCurveBase::eConstant);
    EXPECT_EQ(curve->GetPostExtrapolationCount(), 0u);
    EXPECT_EQ(manager->FindFbxFileClass("AnimationCurve", ""), FbxAnimCurve::ClassId);
    EXPECT_EQ(manager->FindClass("FbxAnimCurveKFCurve"), FbxAnimCurveKFCurve::ClassId);
    // The base class is registered, as the Is check shows, but it can't be instantiated: creation
    // answers null.
    EXPECT_EQ(FbxAnimCurveBase::Create(manager, "abstract"), nullptr);

    FbxObject* container = FbxObject::Create(manager, "layer");
    FbxAnimCurve* inside = FbxAnimCurve::CreateInObject(container, "inside");
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(container->GetSrcObject<FbxAnimCurve>(), inside);
    EXPECT_EQ(FbxAnimCurve::CreateInObject(nullptr, "none"), nullptr);
    EXPECT_EQ(FbxAnimCurveKFCurve::CreateInObject(nullptr, "none"), nullptr);
}

TEST_F(AnimCurves, KeysThroughTheInterface) {
    FbxAnimCurve* curve = FbxAnimCurve::Create(manager, "keys");
    // KeyAdd returns the index of the key. Given only a time, the key starts with value 0, cubic
    // interpolation and automatic tangents.
    EXPECT_EQ(curve->KeyAdd(Sec(1)), 0);
    EXPECT_EQ(curve->KeyGetInterpolation(0), F::Cubic);
    EXPECT_EQ(curve->KeyGetTangentMode(0), F::TangeantAuto);
    // With true the tangent mode comes with its extra bits, here the time-independent one. Code
    // that compares modes has to ask for the plain form or mask those bits.
    EXPECT_EQ(curve->KeyGetTangentMode(0, true), F::TangeantAuto | F::GenericTimeIndependent);
    EXPECT_EQ(curve->KeyGetValue(0), 0.0f);

    FbxAnimCurveKey key(Sec(2), 5.0f);
    key.SetInterpolation(F::Linear);
    EXPECT_EQ(curve->KeyAdd(Sec(2), key), 1);
    // This moves key 0 from one second to zero and makes it linear from value 1. The line to (2 s,
    // 5) then passes 3 at one second.
    curve->KeySet(0, Sec(0), 1.0f, F::Linear);
    EXPECT_FLOAT_EQ(curve->Evaluate(Sec(1)), 3.0f);
    fbx::FbxTimeSpan span;
    ASSERT_TRUE(curve->GetTimeInterval(span));
    EXPECT_EQ(span.GetStart(), Sec(0));
    EXPECT_EQ(span.GetStop(), Sec(2));

    // A key handed out owns a copy; it changes the curve only when set back.
    FbxAnimCurveKey copy = curve->KeyGet(1);
    EXPECT_EQ(copy.GetTime(), Sec(2));
    EXPECT_EQ(copy.GetValue(), 5.0f);
    copy.SetValue(9.0f);
    EXPECT_EQ(curve->KeyGetValue(1), 5.0f);
    // The copy's new time still lies after key 0, so setting it back keeps the keys in time order
    // and index 1 stays right.
    copy.SetTime(Sec(3));
    EXPECT_TRUE(curve->KeySet(1, copy));
    EXPECT_EQ(curve->KeyGetValue(1), 9.0f);
    EXPECT_EQ(curve->KeyGetTime(1), Sec(3));
    FbxAnimCurveKey assigned;
    assigned = copy;
    EXPECT_EQ(assigned.GetValue(), 9.0f);

    // The increment comes first: 9 + 1 = 10, then 10 * 2 = 20.
    curve->KeyIncValue(1, 1.0f);
    curve->KeyMultValue(1, 2.0f);
    EXPECT_EQ(curve->KeyGetValue(1), 20.0f);
    // The result is a key position as a double, and a time that falls exactly on key 1 gives 1.0.
    EXPECT_EQ(curve->KeyFind(Sec(3)), 1.0);
    // The time falls between the keys at 0 and 3 seconds, so the new key takes index 1 and pushes
    // the last one to 2.
    EXPECT_EQ(curve->KeyInsert(Sec(1.5)), 1);
    EXPECT_EQ(curve->KeyGetCount(), 3);
    EXPECT_TRUE(curve->KeyRemove(1));
    // Both ends of the range count, so 0 and 1 remove the two keys that are left.
    EXPECT_TRUE(curve->KeyRemove(0, 1));
    EXPECT_EQ(curve->KeyGetCount(), 0);
    // Indices outside the keys answer the neutral values.
    EXPECT_EQ(curve->KeyGetTime(5), FbxTime(FbxTime::kInfinite));
    EXPECT_EQ(curve->KeyGetValue(-1), 0.0f);
    EXPECT_EQ(curve->KeyGetInterpolation(3), F::Cubic);
}

TEST_F(AnimCurves, NeutralAnswersWithoutACore) {
    FbxAnimCurveKFCurve* curve = FbxAnimCurveKFCurve::Create(manager, "empty");
    // Setting null drops the core that creation made. From here on the calls have to answer
    // without one.
    curve->SetKFCurve(nullptr);
    ASSERT_EQ(curve->Core(), nullptr);
    fbx::FbxTimeSpan span;
    FbxAnimCurveKey key;
    EXPECT_EQ(curve->KeyGetCount(), 0);
    // Without a core KeyAdd returns 0, the same as for a first key, so the index alone doesn't
    // prove that a key was added.
    EXPECT_EQ(curve->KeyAdd(Sec(1)), 0);
    EXPECT_EQ(curve->KeyAdd(Sec(1), key), 0);
    EXPECT_FALSE(curve->KeySet(0, key));
    EXPECT_FALSE(curve->KeyRemove(0));
    EXPECT_EQ(curve->KeyFind(Sec(1)), -1.0);
    EXPECT_EQ(curve->KeyGetTime(0), FbxTime(FbxTime::kInfinite));
    EXPECT_EQ(curve->KeyGetInterpolation(0), F::Cubic);
    EXPECT_EQ(curve->KeyGetTangentMode(0), F::TangeantAuto);
    EXPECT_EQ(curve->KeyGetConstantMode(0), 0u);
    EXPECT_FALSE(curve->KeyGetBreak(0));
    EXPECT_EQ(curve->Evaluate(Sec(1)), 0.0f);
    EXPECT_EQ(curve->KeyGetLeftTangentWeight(1), 0.0f);
    // The two queries differ here: the plain weight is 0, but the derivative info carries the
    // default weight of one third.
    EXPECT_FLOAT_EQ(curve->KeyGetLeftDerivativeInfo(1).mWeight, 1.0f / 3);
    EXPECT_FALSE(curve->GetTimeInterval(span));
    EXPECT_FALSE(curve->KeyScaleValue(2.0f));
    EXPECT_EQ(curve->GetValue(), 0.0f);
    EXPECT_EQ(curve->GetKFCurve(), nullptr);
    // KeyGet hands out a key at time 0, while KeyGetTime above answers infinity for the same
    // missing key.
    EXPECT_EQ(curve->KeyGet(0).GetTime(), FbxTime(0));
    // These calls return nothing to check; the test is that they run through without a core.
    curve->KeyModifyBegin();
    curve->KeyMultValue(0, 2.0f);
    curve->KeyMultTangent(0, 2.0f);
    curve->KeyModifyEnd();
}

TEST_F(AnimCurves, SetKFCurveTakesOverTheCore) {
    FbxAnimCurveKFCurve* curve = Curve({{0, 1, kLinear}, {1, 2, kLinear}});
    KFCurve* first = curve->Core();
    // Setting the core already held must do nothing. Freeing the old core before storing the new
    // one would destroy the very core being set.
    curve->SetKFCurve(first);
    EXPECT_EQ(curve->Core(), first);
    EXPECT_EQ(curve->KeyGetCount(), 2);
    // The attribute count covers records across curves, so it is compared as a difference. The key
    // appended to the second core doesn't raise it, which leaves a drop of exactly two for the
    // replaced core.
    const int before = fbx::KFCurveGetAttributeCount();
    KFCurve* other = KFCurve::Create();
    other->KeyAppendFast(Sec(5), 7.0f);
    // The curve object owns the new core from here on, so the test doesn't destroy it.
    curve->SetKFCurve(other); // the first core and its two records go
    EXPECT_EQ(fbx::KFCurveGetAttributeCount(), before - 2);
    EXPECT_EQ(curve->KeyGetCount(), 1);
    EXPECT_EQ(curve->KeyGetValue(0), 7.0f);
}

TEST_F(AnimCurves, ExtrapolationSettingsReachTheCore) {
    FbxAnimCurveKFCurve* curve = Curve({{0, 0, kLinear}, {1, 10, kLinear}});
    curve->SetPostExtrapolation(FbxAnimCurveBase::eRepetition);
    curve->SetPostExtrapolationCount(KFCurve::kUnlimited);
    // The keys span one second, so 1.25 s repeats the point at 0.25 s, a quarter of the way from 0
    // to 10.
    EXPECT_FLOAT_EQ(curve->Evaluate(Sec(1.25)), 2.5f);
    // This bypasses the object, whose own setting is still constant. A change made only on the
    // core is lost at the next GetKFCurve, so extrapolation has to be set through the object.
    curve->Core()->SetPreExtrapolation(KFCurve::eKeepSlope);
    // GetKFCurve copies the object's settings over the core's.
    EXPECT_EQ(curve->GetKFCurve()->GetPreExtrapolation(), KFCurve::eConstant);
    EXPECT_EQ(curve->GetKFCurve()->GetPostExtrapolationCount(), KFCurve::kUnlimited);
}

TEST_F(AnimCurves, RetrieveReadsTheBodyAndItsExtrapolation) {
    // Two keys, (0 s, 2) and (1 s, 4), share one attribute record: there is a single flags entry,
    // and its reference count of 2 says that it applies to both.
    const std::vector<Record> body = {
        {"Default", {Value::F64(1.5)}},
        {"KeyVer", {Value::I32(4008)}},
        {"KeyTime", {Value::ArrayI64({0, Sec(1).Get()})}},
        {"KeyValueFloat", {Value::ArrayF32({2, 4})}},
        {"KeyAttrFlags", {Value::ArrayI32({int32_t(kLinear)})}},
        {"KeyAttrDataFloat", {Value::ArrayF32({0, 0, 0, 0})}},
        {"KeyAttrRefCount", {Value::ArrayI32({2})}},
        {"Pre-Extrapolation", {}, {{"Type", {Value::Char('R')}}, {"Repetition", {Value::I32(3)}}}},
    };
    // The same records are written in binary and in text form, and both must read back to the same
    // curve.
    for (bool binary : {true, false}) {
        CurveFile file(body, binary, 7400);
        ASSERT_TRUE(file.Entered());
        FbxAnimCurve* curve = FbxAnimCurve::Create(manager, "read");
        ASSERT_TRUE(curve->Retrieve(file.Parser()));
        EXPECT_EQ(curve->KeyGetCount(), 2);
        EXPECT_EQ(curve->GetValue(), 1.5f);
        EXPECT_EQ(curve->GetPreExtrapolation(), FbxAnimCurveBase::eRepetition);
        EXPECT_EQ(curve->GetPreExtrapolationCount(), 3u);
        FbxAnimCurveKFCurve* holder = FbxAnimCurveKFCurve::FromObject(curve);
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->GetKFCurve()->GetPreExtrapolation(), KFCurve::eRepetition);
        // Repetition before the first key maps -0.25 s to 0.75 s within the one-second span, and 2
        // + 0.75 * 2 = 3.5.
        EXPECT_FLOAT_EQ(curve->Evaluate(Sec(-0.25)), 3.5f);
        EXPECT_FALSE(curve->Retrieve(nullptr));
    }
}

// The scene's unit and axis conversions scale or negate curves key by key.
TEST_F(AnimCurves, ValuesAndTangentsFollowAConversionFactor) {
    // The factors cover a change of sign, a growth and a shrinkage.
    for (float factor : {-1.0f, 10.0f, 0.1f}) {
        // The keys mix user, automatic, broken, default cubic and linear settings, so both stored
        // slopes and computed ones are put through the conversion.
        FbxAnimCurveKFCurve* curve = Curve({{0, 1, kUser, 2.0f, 0.5f},
                                            {1, 3, kPlainAuto, 20.0f},
                                            {2, 2, kUserBreak, -1.0f, 4.0f},
                                            {3, 5},
                                            {4, 4, kLinear},
                                            {5, 0}});
        // The shape is sampled before the change, since the keys are altered in place.
        std::vector<float> before;
        for (double s = 0; s <= 5; s += 0.1)
            before.push_back(curve->Evaluate(Sec(s)));
        curve->KeyModifyBegin();
        for (int i = 0; i < curve->KeyGetCount(); ++i) {
            // The value and the tangent need the same factor. With the value alone scaled, user
            // tangents would keep their old slopes and the curve would bend differently between
            // the keys.
            curve->KeyMultValue(i, factor);
            curve->KeyMultTangent(i, factor);
        }
        curve->KeyModifyEnd();
        int k = 0;
        // The loop repeats the earlier steps exactly, so k lines up with the stored samples. The
        // tolerance grows with the factor: 0.001 for 10 and 0.00001 for 0.1.
        for (double s = 0; s <= 5; s += 0.1, ++k)
            EXPECT_NEAR(curve->Evaluate(Sec(s)), before[k] * factor, 1e-5 * std::fabs(factor) * 10)
                << factor << " " << s;
    }
}

TEST_F(AnimCurves, CopiesShareTheKeys) {
    FbxAnimCurveKFCurve* source = Curve({{0, 1, kUser, 3.0f}, {1, 2, kLinear}});
    source->SetPostExtrapolation(FbxAnimCurveBase::eMirrorRepetition);
    FbxAnimCurveKFCurve* target = FbxAnimCurveKFCurve::Create(manager, "target");
    target->Copy(*source);
    ASSERT_EQ(target->KeyGetCount(), 2);
    // The pointers are equal, so the copy refers to the same attribute records as its source and
    // doesn't duplicate them.
    EXPECT_EQ(target->Core()->KeyGetAttribute(0), source->Core()->KeyGetAttribute(0));
    EXPECT_EQ(target->GetPostExtrapolation(), FbxAnimCurveBase::eMirrorRepetition);
    // Copy takes over the name too: the object created as "target" is now called "curve".
    EXPECT_STREQ(target->GetName(), "curve");
    FbxAnimCurveKFCurve* settings = FbxAnimCurveKFCurve::Create(manager, "settings");
    // With false the keys stay behind, so the object still has none.
    settings->CopyFrom(*source, false);
    EXPECT_EQ(settings->KeyGetCount(), 0);
    EXPECT_EQ(settings->GetValue(), 0.0f);
}

int sAllocated = 0;
// Counts the call and passes it on to the built-in allocator, so keys made through this hook work
// as usual. The counter is not reset between tests.
FbxAnimCurveKeyImpl* CountingAllocate() {
    ++sAllocated;
    return fbx::FbxAnimCurveKeyImplAllocate();
}

TEST_F(AnimCurves, KeyObjectsComeFromTheHooks) {
    FbxAnimCurve* curve = FbxAnimCurve::Create(manager, "hooks");
    curve->KeyAdd(Sec(0));
    // The hook is static and applies to keys of any curve, so it has to be put back before the
    // test ends.
    FbxAnimCurveKey::SetAllocator(&CountingAllocate);
    {
        FbxAnimCurveKey key = curve->KeyGet(0);
        EXPECT_EQ(sAllocated, 1);
        EXPECT_NE(key.GetImpl(), nullptr);
    }
    FbxAnimCurveKey::SetAllocator(nullptr); // back to the built-in hook
    FbxAnimCurveKey key = curve->KeyGet(0);
    // The count stays at 1, which shows that this key came from the built-in hook and not from the
    // counting one.
    EXPECT_EQ(sAllocated, 1);
    // A fresh manager installs the registration's hooks again.
    FbxAnimCurve::CompleteClassRegistration();
    EXPECT_EQ(curve->KeyGet(0).GetValue(), 0.0f);
}

} // namespace
