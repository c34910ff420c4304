// Reading curve bodies: the 7.x key arrays and the legacy key lists, in
// binary and ASCII files written by the fixture writer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fbx/animation/kfcurve.h"
#include "tests/animation/curve_file.h"
#include "tests/animation/curve_helpers.h"
#include "tests/support/fbx_fixture.h"

namespace {

using namespace animtest;
using fbxtest::Record;
using fbxtest::Value;
using F = fbx::KFCurveFlags;

// Reads the body into a fresh curve; null when the file could not be entered.
CurvePtr Read(const std::vector<Record>& body, bool binary, uint32_t version = 7400, bool withColor = false) {
    CurveFile file(body, binary, version);
    if (!file.Entered())
        return nullptr;
    // The false asks for the keys as well as the default value. The file and its parser end with
    // this function, so the tests look at what the curve itself has stored.
    return CurvePtr(fbx::KFCurveCreateAndRetrieve(file.Parser(), false, withColor));
}

Value Times(std::vector<int64_t> ticks) { return Value::ArrayI64(std::move(ticks)); }

// Turns seconds into the raw ticks that key time arrays hold, by the same conversion the tests use
// for expected times.
std::vector<int64_t> Seconds(std::initializer_list<double> seconds) {
    std::vector<int64_t> ticks;
    for (double s : seconds)
        ticks.push_back(Sec(s).Get());
    return ticks;
}

// An extrapolation block has no values of its own; the type letter and the repetition count are
// child records.
Record Extrapolation(const char* name, char type, int repetition) {
    return Record{name, {}, {{"Type", {Value::Char(type)}}, {"Repetition", {Value::I32(repetition)}}}};
}

TEST(KFCurveRetrieve, ArraysShareOneRecord) {
    for (bool binary : {true, false}) {
        // One flags entry and one group of four data words serve all three keys through a
        // reference count of 3. The words are bit patterns: the binary body carries them inside
        // floats, the ASCII body at key version 4008 as integers.
        const std::vector<Record> body = {
            {"Default", {Value::F64(4.0)}},
            {"KeyVer", {Value::I32(4008)}},
            {"KeyTime", {Times(Seconds({0, 1, 2}))}},
            {"KeyValueFloat", {Value::ArrayF32({1, 2, 3})}},
            {"KeyAttrFlags", {Value::ArrayI32({int32_t(kLinear)})}},
            {"KeyAttrDataFloat",
             {binary ? Value::ArrayF32({0, 0, FloatOf(kNeutralWeights), 0})
                     : Value::ArrayI32({0, 0, int32_t(kNeutralWeights), 0})}},
            {"KeyAttrRefCount", {Value::ArrayI32({3})}},
        };
        CurvePtr curve = Read(body, binary);
        ASSERT_TRUE(curve) << binary;
        EXPECT_EQ(curve->GetValue(), 4.0f);
        ASSERT_EQ(curve->KeyGetCount(), 3);
        // Equal pointers show that the keys share one record instead of holding equal copies.
        EXPECT_EQ(curve->KeyGetAttribute(0), curve->KeyGetAttribute(2));
        EXPECT_EQ(curve->KeyGetAttribute(0)->mRefCount, 3u);
        EXPECT_EQ(curve->KeyGetAttribute(0)->mFlags, kLinear);
        EXPECT_EQ(curve->KeyGetAttribute(0)->mData[2], kNeutralWeights);
        // Halfway between the keys at 1 s and 2 s, linear interpolation gives the mean of 2 and 3.
        EXPECT_FLOAT_EQ(curve->Evaluate(Sec(1.5)), 2.5f);
        EXPECT_TRUE(curve->GetNotification());
        // Reading fills the curve without leaving changes recorded, although notification is on
        // afterwards.
        EXPECT_EQ(curve->GetChangeRecord().mCount, 0);
        EXPECT_TRUE(curve->IsValid());
    }
}

TEST(KFCurveRetrieve, DataWordsByEncodingAndKeyVersion) {
    struct Case {
        bool binary;
        int keyVersion;
        Value words;
        uint32_t word2;
    };
    // How the third data word is read depends on encoding and key version. ASCII at 4008 holds
    // integers, so 218434821 is the word 0x0D050D05 itself. ASCII at 4007 holds floats, and 1.5
    // becomes the bits of 1.5f. Both binary cases hold floats whose bits are taken over unchanged.
    const Case cases[] = {
        {false, 4008, Value::ArrayI32({0, 0, 218434821, 0}), 0x0D050D05},
        {false, 4007, Value::ArrayF32({0, 0, 1.5f, 0}), Bits(1.5f)},
        {true, 4008, Value::ArrayF32({0, 0, 1.5f, 0}), Bits(1.5f)},
        {true, 4009, Value::ArrayF32({0, 0, FloatOf(0x0D050D05), 0}), 0x0D050D05},
    };
    for (const Case& c : cases) {
        const std::vector<Record> body = {
            {"Default", {Value::F64(0)}},
            {"KeyVer", {Value::I32(c.keyVersion)}},
            {"KeyTime", {Times({0, 100})}},
            {"KeyValueFloat", {Value::ArrayF32({0, 1})}},
            {"KeyAttrFlags", {Value::ArrayI32({int32_t(kUser)})}},
            {"KeyAttrDataFloat", {c.words}},
            {"KeyAttrRefCount", {Value::ArrayI32({2})}},
        };
        CurvePtr curve = Read(body, c.binary);
        ASSERT_TRUE(curve);
        ASSERT_EQ(curve->KeyGetCount(), 2);
        // The second key is checked, which gets its words through the reference count of 2.
        EXPECT_EQ(curve->KeyGetAttribute(1)->mData[2], c.word2) << c.binary << " " << c.keyVersion;
    }
}

TEST(KFCurveRetrieve, ValueArrays) {
    struct Case {
        const char* what;
        std::vector<Record> values;
        std::vector<float> expected;
    };
    // Floats win even when the doubles come first in the body, as they do in the second case. A
    // missing value does not cost the key: it stays, with value 0.
    const Case cases[] = {
        {"doubles are rounded to float", {{"KeyValueDouble", {Value::ArrayF64({0.1, 2.0})}}}, {0.1f, 2.0f}},
        {"floats win over doubles",
         {{"KeyValueDouble", {Value::ArrayF64({7, 7})}}, {"KeyValueFloat", {Value::ArrayF32({1, 2})}}},
         {1.0f, 2.0f}},
        {"a short array leaves 0", {{"KeyValueFloat", {Value::ArrayF32({5})}}}, {5.0f, 0.0f}},
        {"no values at all", {}, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        for (bool binary : {true, false}) {
            std::vector<Record> body = {
                {"Default", {Value::F64(0)}}, {"KeyVer", {Value::I32(4008)}}, {"KeyTime", {Times({0, 10})}}};
            // The value records go in after KeyTime, and the last case adds none, leaving two keys
            // without a value array.
            body.insert(body.end(), c.values.begin(), c.values.end());
            CurvePtr curve = Read(body, binary);
            ASSERT_TRUE(curve);
            ASSERT_EQ(curve->KeyGetCount(), 2) << c.what;
            for (int k = 0; k < 2; ++k)
                EXPECT_EQ(curve->KeyGetValue(k), c.expected[k]) << c.what << " " << binary;
            // Keys without an attribute record in the file take the default record.
            EXPECT_EQ(curve->KeyGetAttribute(0), fbx::KFCurveGetDefaultAttribute());
        }
    }
}

TEST(KFCurveRetrieve, ArrayLengthsAreCheckedAgainstTheKeyCount) {
    struct Case {
        const char* what;
        std::vector<int32_t> flags;
        std::vector<float> words;
        std::vector<int32_t> references;
        std::vector<uint32_t> expectedFlags; // per key; 0x2108 is the default record
    };
    // Each reference count is the number of consecutive keys that take the flags entry at the same
    // index. With {2, 1000}, keys 0 and 1 take the first entry and the second is cut to the one
    // key left. With {1, 2} and a single flags entry, the second count has nothing to refer to, so
    // keys 1 and 2 fall back to the default record.
    const Case cases[] = {
        {"references cover fewer keys", {int32_t(kLinear)}, {0, 0, 0, 0}, {1}, {kLinear, 0x2108, 0x2108}},
        {"references beyond the flags", {int32_t(kLinear)}, {}, {1, 2}, {kLinear, 0x2108, 0x2108}},
        {"references beyond the keys",
         {int32_t(kLinear), int32_t(kConstant)},
         {},
         {2, 1000},
         {kLinear, kLinear, kConstant}},
        {"no references", {int32_t(kLinear)}, {0, 0, 0, 0}, {}, {0x2108, 0x2108, 0x2108}},
        {"zero references skip a record",
         {int32_t(kLinear), int32_t(kConstant)},
         {},
         {0, 3},
         {kConstant, kConstant, kConstant}},
    };
    for (const Case& c : cases) {
        std::vector<Record> body = {{"Default", {Value::F64(0)}},
                                    {"KeyVer", {Value::I32(4008)}},
                                    {"KeyTime", {Times({0, 10, 20})}},
                                    {"KeyValueFloat", {Value::ArrayF32({0, 1, 2})}},
                                    {"KeyAttrFlags", {Value::ArrayI32(c.flags)}},
                                    {"KeyAttrDataFloat", {Value::ArrayF32(c.words)}}};
        // The case without references leaves the record out of the body instead of writing an
        // empty array.
        if (!c.references.empty())
            body.push_back({"KeyAttrRefCount", {Value::ArrayI32(c.references)}});
        CurvePtr curve = Read(body, true);
        ASSERT_TRUE(curve);
        ASSERT_EQ(curve->KeyGetCount(), 3) << c.what;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(curve->KeyGetFlags(k), c.expectedFlags[k]) << c.what << ", key " << k;
        // Just for keys whose record was built from the file; the default record has its own
        // words.
        if (c.expectedFlags[0] != 0x2108) {
            EXPECT_EQ(curve->KeyGetAttribute(0)->mData[2], 0u) << c.what; // missing words read as 0
        }
    }
}

TEST(KFCurveRetrieve, KeysOutOfOrderAreDropped) {
    // A key has to lie after the last one kept. After 0 and 20, the key at 10 is earlier and the
    // second 20 is equal, so both go, and 30 stays. Values and reference runs follow the positions
    // in the file: 30 is the fifth key, so it takes the fifth value, 3, and falls in the second
    // run, kConstant.
    const std::vector<Record> body = {
        {"Default", {Value::F64(0)}},
        {"KeyVer", {Value::I32(4008)}},
        {"KeyTime", {Times({0, 20, 10, 20, 30})}},
        {"KeyValueFloat", {Value::ArrayF32({0, 2, 1, 5, 3})}},
        {"KeyAttrFlags", {Value::ArrayI32({int32_t(kLinear), int32_t(kConstant)})}},
        {"KeyAttrDataFloat", {Value::ArrayF32({0, 0, 0, 0, 0, 0, 0, 0})}},
        {"KeyAttrRefCount", {Value::ArrayI32({2, 3})}},
    };
    CurvePtr curve = Read(body, true);
    ASSERT_TRUE(curve);
    ASSERT_EQ(curve->KeyGetCount(), 3);
    const FbxLongLong times[] = {0, 20, 30};
    const float values[] = {0, 2, 3};
    const uint32_t flags[] = {kLinear, kLinear, kConstant};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(curve->KeyGetTime(k), FbxTime(times[k]));
        EXPECT_EQ(curve->KeyGetValue(k), values[k]);
        EXPECT_EQ(curve->KeyGetFlags(k), flags[k]);
    }
}

TEST(KFCurveRetrieve, ExtrapolationBlocks) {
    struct Case {
        std::vector<Record> blocks;
        int pre;
        uint32_t preCount;
        int post;
        uint32_t postCount;
    };
    // The letters K, M and R give 4, 3 and 2, while X gives 0. An absent block leaves type 1 with
    // count 0, but a block that is present without a Type child gives 0, as the last case shows.
    const Case cases[] = {
        {{Extrapolation("Pre-Extrapolation", 'K', -1), Extrapolation("Post-Extrapolation", 'X', 3)},
         4,
         0xFFFFFFFF,
         0,
         3},
        {{Extrapolation("Post-Extrapolation", 'M', 2)}, 1, 0, 3, 2},
        {{Extrapolation("Pre-Extrapolation", 'R', 5)}, 2, 5, 1, 0},
        {{Record{"Pre-Extrapolation", {}, {{"Other", {Value::I32(1)}}}}}, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        for (bool binary : {true, false}) {
            std::vector<Record> body = {{"Default", {Value::F64(0)}},
                                        {"KeyVer", {Value::I32(4008)}},
                                        {"KeyTime", {Times({0, 10})}},
                                        {"KeyValueFloat", {Value::ArrayF32({0, 1})}}};
            body.insert(body.end(), c.blocks.begin(), c.blocks.end());
            CurvePtr curve = Read(body, binary);
            ASSERT_TRUE(curve);
            EXPECT_EQ(curve->GetPreExtrapolation(), c.pre);
            // The count is unsigned, so a repetition of -1 comes back as 0xFFFFFFFF.
            EXPECT_EQ(curve->GetPreExtrapolationCount(), c.preCount);
            EXPECT_EQ(curve->GetPostExtrapolation(), c.post);
            EXPECT_EQ(curve->GetPostExtrapolationCount(), c.postCount);
        }
    }
}

TEST(KFCurveRetrieve, CurvesWithoutKeysKeepTheirExtrapolation) {
    // Three ways to have no keys: no time array, an empty one, and a legacy key count of 0. Each
    // body still carries an extrapolation block that differs from what the curve is given below.
    const std::vector<Record> bodies[] = {
        {{"Default", {Value::F64(2)}},
         {"KeyVer", {Value::I32(4008)}},
         Extrapolation("Pre-Extrapolation", 'R', 5)},
        {{"Default", {Value::F64(2)}},
         {"KeyVer", {Value::I32(4008)}},
         {"KeyTime", {Value::ArrayI64({})}},
         Extrapolation("Pre-Extrapolation", 'R', 5)},
        {{"Default", {Value::F64(2)}},
         {"KeyVer", {Value::I32(4005)}},
         {"KeyCount", {Value::I32(0)}},
         Extrapolation("Pre-Extrapolation", 'R', 5)},
    };
    for (const auto& body : bodies) {
        CurveFile file(body, true, 7400);
        ASSERT_TRUE(file.Entered());
        CurvePtr curve(KFCurve::Create());
        // Set before reading, which is why the curve is built here and not through Read. If the
        // 'R' block were applied to a curve without keys, this value would be replaced.
        curve->SetPreExtrapolation(KFCurve::eMirrorRepetition);
        ASSERT_TRUE(curve->Retrieve(file.Parser()));
        EXPECT_EQ(curve->KeyGetCount(), 0);
        // The default value is taken from the body even though there are no keys.
        EXPECT_EQ(curve->GetValue(), 2.0f);
        EXPECT_EQ(curve->GetPreExtrapolation(), KFCurve::eMirrorRepetition);
    }
}

TEST(KFCurveRetrieve, DefaultOnlyColourAndMissingDefault) {
    const std::vector<Record> body = {
        {"Default", {Value::F64(3)}},
        {"KeyVer", {Value::I32(4008)}},
        {"KeyTime", {Times({0, 10})}},
        {"Color", {Value::F64(0.5), Value::F64(0.25), Value::F64(0.125)}},
    };
    {
        CurveFile file(body, true, 7400);
        ASSERT_TRUE(file.Entered());
        // With the second argument true, the default value is read and the keys are left out,
        // although the body has a KeyTime array.
        CurvePtr curve(fbx::KFCurveCreateAndRetrieve(file.Parser(), true, false));
        ASSERT_TRUE(curve);
        EXPECT_EQ(curve->KeyGetCount(), 0);
        EXPECT_EQ(curve->GetValue(), 3.0f);
        EXPECT_TRUE(curve->GetNotification());
        EXPECT_EQ(curve->GetChangeRecord().mCount, 0);
    }
    // Colour is read on request, here together with the keys and from an ASCII file.
    CurvePtr coloured = Read(body, false, 7400, true);
    ASSERT_TRUE(coloured);
    EXPECT_EQ(coloured->GetColor()[1], 0.25f);
    EXPECT_EQ(coloured->KeyGetCount(), 2);

    // A body without Default is refused by all three entry points: the method returns false and
    // the two functions return null, even when the caller supplies the curve. That curve still
    // belongs to its CurvePtr.
    CurveFile file({{"KeyVer", {Value::I32(4008)}}}, true, 7400);
    ASSERT_TRUE(file.Entered());
    CurvePtr curve(KFCurve::Create());
    EXPECT_FALSE(curve->Retrieve(file.Parser()));
    EXPECT_EQ(fbx::KFCurveRetrieveInto(file.Parser(), curve.get()), nullptr);
    EXPECT_EQ(fbx::KFCurveCreateAndRetrieve(file.Parser()), nullptr);
}

// ---- Legacy key lists ----

// A "Key" field from values written in order.
std::vector<Record> KeyList(int keyVersion, int count, std::vector<Value> values, double defaultValue = 0) {
    // The count is passed apart from the values, so a test can declare more or fewer keys than the
    // list holds.
    return {{"Default", {Value::F64(defaultValue)}},
            {"KeyVer", {Value::I32(keyVersion)}},
            {"KeyCount", {Value::I32(count)}},
            {"Key", std::move(values)}};
}

// Builders for the three kinds of entry in a key list: a time in ticks, a number stored as a
// double, and a letter.
Value T(double seconds) { return Value::I64(Sec(seconds).Get()); }
Value N(double number) { return Value::F64(number); }
Value L(char letter) { return Value::Char(letter); }

TEST(KFCurveRetrieve, LegacyKeysOutOfOrderAreDropped) {
    for (bool binary : {true, false}) {
        // The keys come at 0, 10, 5, 7 and 10 seconds. The one at 7 follows the dropped 5 but is
        // still dropped, because keys are compared with the last one kept, at 10. The final key
        // equals that time and goes too, so the value at 10 s stays 1 and not 4.
        CurvePtr curve = Read(KeyList(4005, 5,
                                      {T(0), N(0), L('L'), T(10), N(1), L('L'), T(5), N(2), L('L'), T(7),
                                       N(3), L('L'), T(10), N(4), L('L')}),
                              binary, 6100);
        ASSERT_TRUE(curve);
        ASSERT_EQ(curve->KeyGetCount(), 2) << binary;
        EXPECT_EQ(curve->KeyGetTime(1), Sec(10));
        EXPECT_EQ(curve->KeyGetValue(1), 1.0f);
    }
}

TEST(KFCurveRetrieve, LegacyInterpolationAndTangentLetters) {
    struct Case {
        const char* what;
        int keyVersion;
        std::vector<Value> second; // the key after a plain linear key at 0 s
        uint32_t flags;            // of the second key
        // The first two data words of the key's record, read as floats.
        float data0, data1;
    };
    // The fields after the letters depend on key version and tangent. User slopes at 4001 end
    // after two numbers, while at 4003 and 4004 a weight letter follows. At 4006 an auto key takes
    // one more letter, 'b' or 'i', which picks its generic flags. The older 'H' user form has a
    // single slope, so the second word stays 0.
    const Case cases[] = {
        {"constant", 4005, {T(1), N(1), L('C'), L('s')}, kConstant, 0, 0},
        {"constant next", 4005, {T(1), N(1), L('C'), L('n')}, kConstantNext, 0, 0},
        {"linear", 4005, {T(1), N(1), L('L')}, kLinear, 0, 0},
        {"user slopes, 4001", 4001, {T(1), N(1), L('U'), L('s'), N(2), N(3)}, kUser, 2, 3},
        {"user slopes, weight letter", 4003, {T(1), N(1), L('U'), L('s'), N(2), N(3), L('n')}, kUser, 2, 3},
        {"broken user slopes", 4004, {T(1), N(1), L('U'), L('b'), N(2), N(3), L('n')}, kUserBreak, 2, 3},
        {"auto with generic letter",
         4006,
         {T(1), N(1), L('U'), L('a'), L('b')},
         kPlainAuto | F::GenericClamp | F::GenericTimeIndependent,
         0,
         0},
        {"auto, time independent", 4006, {T(1), N(1), L('U'), L('a'), L('i')}, kAuto, 0, 0},
        {"auto values",
         4005,
         {T(1), N(1), L('U'), L('q'), N(20), N(-30), L('n'), L('n')},
         kPlainAuto | F::GenericBreak,
         20,
         -30},
        {"TCB", 4005, {T(1), N(1), L('T'), N(0.5), N(0.25), N(0.125)}, kTcb, 0.5, 0.25},
        {"U TCB", 4005, {T(1), N(1), L('U'), L('t'), N(0.5), N(0.25), N(0.125)}, kTcb, 0.5, 0.25},
        {"older auto", 4005, {T(1), N(1), L('H'), L('a')}, kPlainAuto, 0, 0},
        {"older user", 4005, {T(1), N(1), L('H'), L('u'), N(6)}, kUser, 6, 0},
    };
    for (const Case& c : cases) {
        for (bool binary : {true, false}) {
            // The key under test sits between two plain linear keys. Legacy lists have no
            // separators, so reading one field too many or too few would shift the last key.
            std::vector<Value> values = {T(0), N(0), L('L')};
            values.insert(values.end(), c.second.begin(), c.second.end());
            values.insert(values.end(), {T(2), N(2), L('L')});
            CurvePtr curve = Read(KeyList(c.keyVersion, 3, values), binary, 6100);
            ASSERT_TRUE(curve);
            ASSERT_EQ(curve->KeyGetCount(), 3) << c.what << " " << binary;
            EXPECT_EQ(curve->KeyGetFlags(1), c.flags) << c.what << " " << binary;
            EXPECT_EQ(curve->KeyGetAttribute(1)->GetFloat(0), c.data0) << c.what;
            EXPECT_EQ(curve->KeyGetAttribute(1)->GetFloat(1), c.data1) << c.what;
            // The last key's time shows that the fields before it were consumed exactly.
            EXPECT_EQ(curve->KeyGetTime(2), Sec(2)) << c.what;
        }
    }
}

TEST(KFCurveRetrieve, LegacyRejectedLetters) {
    struct Case {
        const char* what;
        int keyVersion;
        std::vector<Value> second;
    };
    // The letters 'b' and 'i' after an auto tangent are accepted at 4006 in the test above, but at
    // 4005 they reject the key.
    const Case cases[] = {
        {"unknown interpolation", 4005, {T(1), N(1), L('Q')}},
        {"unknown U tangent", 4005, {T(1), N(1), L('U'), L('x')}},
        {"generic b before 4006", 4005, {T(1), N(1), L('U'), L('a'), L('b')}},
        {"generic i before 4006", 4005, {T(1), N(1), L('U'), L('a'), L('i')}},
        {"unknown generic letter", 4006, {T(1), N(1), L('U'), L('a'), L('z')}},
    };
    for (const Case& c : cases) {
        std::vector<Value> values = {T(0), N(0), L('L')};
        values.insert(values.end(), c.second.begin(), c.second.end());
        values.insert(values.end(), {T(2), N(2), L('L')});
        CurvePtr curve = Read(KeyList(c.keyVersion, 3, values), true, 6100);
        ASSERT_TRUE(curve);
        // A rejected key costs just itself: reading finds its place again, and the key at 2 s is
        // kept next to the one at 0 s.
        ASSERT_EQ(curve->KeyGetCount(), 2) << c.what;
        EXPECT_EQ(curve->KeyGetTime(1), Sec(2)) << c.what;
    }
    // A binary value of the wrong type drops its key.
    CurvePtr curve =
        Read(KeyList(4005, 2, {T(0), N(0), L('L'), T(1), Value::String("x"), L('L')}), true, 6100);
    ASSERT_TRUE(curve);
    // The key at 0 s remains; a string where the value belongs is not turned into a number.
    EXPECT_EQ(curve->KeyGetCount(), 1);
}

TEST(KFCurveRetrieve, LegacyWeights) {
    CurvePtr curve = Read(
        KeyList(4005, 2,
                {T(0), N(0), L('U'), L('s'), N(1), N(1), L('a'), N(1.5), N(0.00001), T(1), N(1), L('L')}),
        true, 6100);
    ASSERT_TRUE(curve);
    ASSERT_EQ(curve->KeyGetCount(), 2);
    // The weight letter 'a' marks both sides as weighted, this key's right and the next key's
    // left.
    EXPECT_EQ(curve->KeyGetFlags(0), kUser | F::WeightedRight | F::WeightedNextLeft);
    // Weights are limited when stored: 1.5 is brought down to 9899, and 0.00001 is raised to 1
    // instead of vanishing to 0. The two share the third data word as its halves.
    EXPECT_EQ(curve->KeyGetAttribute(0)->GetHalf(2, 0), 9899);
    EXPECT_EQ(curve->KeyGetAttribute(0)->GetHalf(2, 1), 1);
}

TEST(KFCurveRetrieve, LegacyBezierHandlesBecomeSlopes) {
    CurvePtr curve =
        Read(KeyList(4005, 2,
                     {T(0), N(0), L('B'), L('b'), N(99), N(1.0), T(1), N(3), L('B'), L('b'), N(2.0), N(4.0)}),
             true, 6100);
    ASSERT_TRUE(curve);
    ASSERT_EQ(curve->KeyGetCount(), 2);
    // Handles sit a third of the way into the one-second interval, so a slope is three times the
    // value difference. The right slope is (1 - 0) * 3 = 3. The next left slope uses the second
    // key's first handle: (3 - 2) * 3 = 3. The 99 is the handle before the first key and plays no
    // part.
    EXPECT_FLOAT_EQ(curve->KeyGetAttribute(0)->GetFloat(0), 3.0f);
    EXPECT_FLOAT_EQ(curve->KeyGetAttribute(0)->GetFloat(1), 3.0f);
}

TEST(KFCurveRetrieve, OldCurvesAreCleanedUp) {
    // Key version 3000 gets a treatment the later versions above do not: the last key is written
    // as linear, yet it comes back cubic with an auto tangent like the others.
    CurvePtr curve =
        Read(KeyList(3000, 3, {T(0), N(0), L('U'), L('a'), T(1), N(1), L('U'), L('a'), T(2), N(0), L('L')}),
             true, 6100);
    ASSERT_TRUE(curve);
    ASSERT_EQ(curve->KeyGetCount(), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(curve->KeyGetFlags(k) & F::InterpolationMask, F::Cubic) << k;
        EXPECT_EQ(curve->KeyGetFlags(k) & F::TangentMask, F::TangeantAuto) << k;
    }
}

TEST(KFCurveRetrieve, KeyCountBeyondTheDataIsBounded) {
    // The data holds two keys whatever the count says. Counts of 2000000000 and 3 both give those
    // two, and a negative count gives none.
    for (int count : {2000000000, 3, -5}) {
        CurvePtr curve = Read(KeyList(4005, count, {T(0), N(1), L('L'), T(1), N(2), L('L')}, 7), true, 6100);
        ASSERT_TRUE(curve);
        EXPECT_EQ(curve->KeyGetCount(), count > 0 ? 2 : 0) << count;
        // The capacity has to follow the data and not the declared count, or a short file could
        // demand a huge allocation.
        EXPECT_LT(curve->GetKeyCapacity(), 2000) << count;
        // The curve's own value is the file's Default, independent of the key values 1 and 2.
        EXPECT_EQ(curve->GetValue(), 7.0f);
    }
    // Every key rejected: the file's default value stays.
    CurvePtr curve = Read(KeyList(4005, 2, {T(0), N(1), L('?'), T(1), N(2), L('?')}, 7), true, 6100);
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->KeyGetCount(), 0);
    EXPECT_EQ(curve->GetValue(), 7.0f);
}

} // namespace
