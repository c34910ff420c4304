/*
 * Tests time values held as signed 64-bit tick counts: conversion from seconds, frames, time codes
 * and text, and back again. Expected results are mostly written as multiples of one frame or field
 * in ticks, so a rounding difference of a single tick fails. Default mode, protocol and custom
 * frame rate are state of the whole process; tests that change them hold a TimeModeGuard, and
 * others rely on the starting values of 30 frames a second, frame count and 12.5.
 */
#include "fbx/core/fbx_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace fbx {
namespace {

using Mode = FbxTime::EMode;
// Ticks in one second. Many frame rates divide it without remainder: 30 gives 1539538600 ticks a
// frame, 25 gives 1847446320 and 24 gives 1924423250. At 96 half a tick is left over, which is
// where some of the rounding cases below come from.
constexpr FbxLongLong kSecond = 46186158000LL;

// Restores the process-wide mode state that a test changes.
class TimeModeGuard {
public:
    // Reads the current state, so it has to be made before the test changes anything.
    TimeModeGuard()
        : mode_(FbxTime::GetGlobalTimeMode()), protocol_(FbxTime::GetGlobalTimeProtocol()),
          customRate_(FbxTime::GetFrameRate(FbxTime::eCustom)) {}
    ~TimeModeGuard() {
        // The custom rate gets a call of its own because the restored mode may be another than
        // eCustom, and the rate has to come back in that case too.
        FbxTime::SetCustomFrameRate(customRate_);
        FbxTime::SetGlobalTimeMode(mode_, customRate_);
        FbxTime::SetGlobalTimeProtocol(protocol_);
    }

private:
    Mode mode_;
    FbxTime::EProtocol protocol_;
    double customRate_;
};

TEST(FbxTime, SecondsConvertWithRounding) {
    struct Case {
        double seconds;
        FbxLongLong ticks;
    };
    // Values beyond the tick range stop at its ends instead of overflowing, and NaN becomes 0. The
    // small bias of 0.005 is added away from zero before truncation, which only lifts results that
    // fall just short of a whole tick.
    const Case cases[] = {
        {1.0, kSecond},
        {-1.0, -kSecond},
        {0.0, 0},
        {1e-12, 0},           // 0.046 ticks plus 0.005 truncates to 0
        {1.0 / kSecond, 1},   // one tick survives the round trip
        {-2.5 / kSecond, -2}, // 2.5 ticks away from zero plus 0.005 truncates to 2
        {std::nan(""), 0},
        {1e300, FbxTime::kInfinite},
        {-1e300, std::numeric_limits<FbxLongLong>::min()},
    };
    for (const Case& c : cases) {
        FbxTime t;
        t.SetSecondDouble(c.seconds);
        EXPECT_EQ(t.Get(), c.ticks) << c.seconds;
    }
    EXPECT_EQ(FbxTime(kSecond).GetSecondDouble(), 1.0);
    EXPECT_EQ(FbxTime(-3 * kSecond / 2).GetSecondDouble(), -1.5);
}

TEST(FbxTime, ArithmeticWrapsAndNeverTraps) {
    EXPECT_EQ((FbxTime(5) + FbxTime(7)).Get(), 12);
    EXPECT_EQ((FbxTime(5) - FbxTime(7)).Get(), -2);
    EXPECT_EQ((FbxTime(5) * 3).Get(), 15);
    EXPECT_EQ((FbxTime(5) * FbxTime(-3)).Get(), -15);
    EXPECT_EQ(FbxTime(7) / FbxTime(2), 3);
    // Division drops the fraction towards zero: -3.5 becomes -3, not -4.
    EXPECT_EQ(FbxTime(-7) / FbxTime(2), -3);
    // Edge values that a file can carry: no trap, no undefined behaviour.
    EXPECT_EQ((FbxTime(FbxTime::kInfinite) + FbxTime(1)).Get(), std::numeric_limits<FbxLongLong>::min());
    EXPECT_EQ(FbxTime(5) / FbxTime(0), 0);
    // The true quotient, 2 to the power 63, does not fit in 64 signed bits, and plain division
    // would be undefined; the result wraps back to the minimum.
    EXPECT_EQ(FbxTime(std::numeric_limits<FbxLongLong>::min()) / FbxTime(-1),
              std::numeric_limits<FbxLongLong>::min());
    EXPECT_EQ((FbxTime(FbxTime::kInfinite) * 2).Get(), -2);
}

TEST(FbxTime, FrameValuesAndRates) {
    struct Case {
        Mode mode;
        FbxLongLong frame;
        double rate;
    };
    // A frame value is the second divided by the rate, cut to whole ticks: 96 frames give
    // 481105812.5 and are listed as 481105812, and 30000/1001 gives 1541078138.6. eFrames30Drop
    // has no rate and reports zero, as do numbers outside the table on either side.
    const Case cases[] = {
        {FbxTime::eFrames120, 384884650, 120},
        {FbxTime::eFrames100, 461861580, 100},
        {FbxTime::eFrames60, 769769300, 60},
        {FbxTime::eFrames50, 923723160, 50},
        {FbxTime::eFrames48, 962211625, 48},
        {FbxTime::eFrames30, 1539538600, 30},
        {FbxTime::eFrames30Drop, 0, 0},
        {FbxTime::eNTSCDropFrame, 1541078138, 30000.0 / 1001.0},
        {FbxTime::eNTSCFullFrame, 1541078138, 30000.0 / 1001.0},
        {FbxTime::ePAL, 1847446320, 25},
        {FbxTime::eFrames24, 1924423250, 24},
        {FbxTime::eFrames1000, 46186158, 1000},
        {FbxTime::eFilmFullFrame, 1926347673, 24000.0 / 1001.0},
        {FbxTime::eCustom, 3694892640, 12.5},
        {FbxTime::eFrames96, 481105812, 96},
        {FbxTime::eFrames72, 641474416, 72},
        {FbxTime::eFrames59dot94, 770539069, 60000.0 / 1001.0},
        {static_cast<Mode>(18), 0, 0},
        {static_cast<Mode>(-1), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FbxTime::GetOneFrameValue(c.mode), c.frame) << c.mode;
        EXPECT_EQ(FbxTime::GetFrameRate(c.mode), c.rate) << c.mode;
    }
    // Mode 0 is the default mode, 30 frames a second until set.
    EXPECT_EQ(FbxTime::GetGlobalTimeMode(), FbxTime::eFrames30);
    EXPECT_EQ(FbxTime::GetOneFrameValue(FbxTime::eDefaultMode), 1539538600);
    EXPECT_EQ(FbxTime::GetFrameRate(FbxTime::eDefaultMode), 30.0);
}

TEST(FbxTime, ModeNamesAndLegacyNumbers) {
    EXPECT_STREQ(FbxTime::GetTimeModeName(FbxTime::eNTSCDropFrame), "29.97 drop");
    EXPECT_STREQ(FbxTime::GetTimeModeLongName(FbxTime::ePAL), "PAL");
    EXPECT_STREQ(FbxTime::GetTimeModeLongName(FbxTime::eCustom), "Custom");
    EXPECT_EQ(FbxTime::GetTimeModeName(FbxTime::eDefaultMode), nullptr);
    // eFrames30Drop has no name, and a number beyond the table gets the same null, so callers must
    // test the result before printing it.
    EXPECT_EQ(FbxTime::GetTimeModeName(FbxTime::eFrames30Drop), nullptr);
    EXPECT_EQ(FbxTime::GetTimeModeName(static_cast<Mode>(40)), nullptr);
    EXPECT_EQ(FbxTime::GetLegacyNumber(FbxTime::eFrames1000), 11);
    EXPECT_TRUE(FbxTime::IsDropFrame(FbxTime::eNTSCDropFrame));
    EXPECT_FALSE(FbxTime::IsDropFrame(FbxTime::eNTSCFullFrame));
    EXPECT_EQ(FbxTime::GetSeparatorChar(FbxTime::eNTSCDropFrame), ';');
    EXPECT_EQ(FbxTime::GetSeparatorChar(FbxTime::eFrames24), ':');

    struct Legacy {
        int number;
        Mode mode;
    };
    // Legacy numbers have their own order. One without a meaning, such as 10 or -5, falls back to
    // eFrames30 rather than to the default mode.
    const Legacy legacy[] = {{0, FbxTime::eDefaultMode},   {1, FbxTime::eFrames24},
                             {2, FbxTime::ePAL},           {3, FbxTime::eFrames30},
                             {4, FbxTime::eNTSCDropFrame}, {8, FbxTime::eFrames120},
                             {9, FbxTime::eNTSCFullFrame}, {11, FbxTime::eFrames1000},
                             {10, FbxTime::eFrames30},     {-5, FbxTime::eFrames30}};
    for (const Legacy& c : legacy)
        EXPECT_EQ(FbxTime::ConvertLegacyTimeMode(c.number), c.mode) << c.number;

    // The names are joined with "~" in table order. eFrames30Drop and eFrames1000 are left out, so
    // a position in this list is not a mode number.
    EXPECT_EQ(FbxTime::GetTimeModeListText(FbxTime::eSMPTE),
              "120 fps~100 fps~60 fps~50 fps~48 fps~30 fps~NTSC Drop~NTSC Full~PAL~24 fps~23.976 fps~Custom~"
              "96 fps~72 fps~59.94 fps");
    EXPECT_EQ(FbxTime::GetTimeModeListText(static_cast<FbxTime::EProtocol>(7)), "");
}

TEST(FbxTime, FrameRateTextsToModes) {
    TimeModeGuard guard;
    struct Case {
        const char* text;
        Mode mode;
    };
    // Names match only in full and in the same case: "pal" and "NTSC" fit no row and are no
    // numbers either, so the answer is eCustom although the custom rate stays as it was.
    const Case cases[] = {
        {"PAL", FbxTime::ePAL},
        {"29.97 drop", FbxTime::eNTSCDropFrame},
        {"30", FbxTime::eFrames30},
        {"NTSC Full", FbxTime::eNTSCFullFrame},
        {"59.94", FbxTime::eFrames59dot94},
        {"pal", FbxTime::eCustom},
        {"NTSC", FbxTime::eCustom},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FbxTime::ConvertFrameRateToTimeMode(c.text), c.mode) << c.text;
    // Texts that are no valid rate leave the custom rate alone.
    EXPECT_EQ(FbxTime::GetFrameRate(FbxTime::eCustom), 12.5);
    EXPECT_EQ(FbxTime::ConvertFrameRateToTimeMode("0.5"), FbxTime::eCustom);
    EXPECT_EQ(FbxTime::GetFrameRate(FbxTime::eCustom), 12.5);
    // A valid number becomes the custom rate and names the custom row.
    EXPECT_EQ(FbxTime::ConvertFrameRateToTimeMode("15"), FbxTime::eCustom);
    EXPECT_EQ(FbxTime::GetFrameRate(FbxTime::eCustom), 15.0);
    EXPECT_STREQ(FbxTime::GetTimeModeName(FbxTime::eCustom), "15");
    EXPECT_EQ(FbxTime::GetOneFrameValue(FbxTime::eCustom), kSecond / 15);
    EXPECT_EQ(FbxTime::ConvertFrameRateToTimeMode("15"), FbxTime::eCustom);

    EXPECT_EQ(FbxTime::ConvertFrameRateToTimeMode(25.0), FbxTime::ePAL);
    // Both NTSC rows lie within 0.01 of 29.97; the drop frame row comes first in the table and
    // wins. The row for 30 is 0.03 away.
    EXPECT_EQ(FbxTime::ConvertFrameRateToTimeMode(29.97, 0.01), FbxTime::eNTSCDropFrame);
    EXPECT_EQ(FbxTime::ConvertFrameRateToTimeMode(33.0), FbxTime::eDefaultMode);
}

TEST(FbxTime, CustomFrameRates) {
    TimeModeGuard guard;
    struct Case {
        double rate;
        bool valid;
    };
    const Case cases[] = {{0.5, false},          {1.0, true},
                          {25.0, true},          {12.5, true},
                          {29.97, false},        {-25.0, false},
                          {std::nan(""), false}, {std::numeric_limits<double>::infinity(), false}};
    for (const Case& c : cases)
        EXPECT_EQ(FbxTime::IsValidCustomFrameRate(c.rate), c.valid) << c.rate;

    struct Nearest {
        double start;
        bool found;
        double rate;
    };
    // The search goes upwards from the start: 13 ends at 15 and 59.5 at 60. Starts below 1 give 1,
    // even -1e300. For 6000 and for NaN there is no answer, and rate reads 0.
    const Nearest nearest[] = {{13.0, true, 15.0},        {12.3, true, 15.0},  {59.5, true, 60.0},
                               {0.5, true, 1.0},          {-1e300, true, 1.0}, {6000.0, false, 0.0},
                               {std::nan(""), false, 0.0}};
    for (const Nearest& c : nearest) {
        double rate = 0.0;
        EXPECT_EQ(FbxTime::GetNearestCustomFrameRate(c.start, rate), c.found) << c.start;
        EXPECT_EQ(rate, c.rate) << c.start;
    }

    FbxTime::SetCustomFrameRate(29.97); // invalid: ignored
    EXPECT_EQ(FbxTime::GetFrameRate(FbxTime::eCustom), 12.5);
    FbxTime::SetCustomFrameRate(40.0);
    EXPECT_STREQ(FbxTime::GetTimeModeName(FbxTime::eCustom), "40");

    FbxLongLong num = 0, den = 0;
    FbxTime::GetFrameRateFraction(FbxTime::eNTSCDropFrame, num, den);
    // Rates that are not whole are scaled to integers: 30000/1001 is 29.97002997..., and times
    // 100000000 it is cut to 2997002997. The pair is not reduced, as 1250000000 over 100000000 for
    // 12.5 shows, while a whole rate such as PAL is given over 1.
    EXPECT_EQ(num, 2997002997LL);
    EXPECT_EQ(den, 100000000LL);
    FbxTime::GetFrameRateFraction(FbxTime::eFrames59dot94, num, den);
    EXPECT_EQ(den, 50000000LL);
    FbxTime::GetFrameRateFraction(FbxTime::ePAL, num, den);
    EXPECT_EQ(num, 25);
    EXPECT_EQ(den, 1);
    FbxTime::SetCustomFrameRate(12.5);
    FbxTime::GetFrameRateFraction(FbxTime::eCustom, num, den);
    EXPECT_EQ(num, 1250000000LL);
    EXPECT_EQ(den, 100000000LL);
}

TEST(FbxTime, GlobalModeAndProtocol) {
    TimeModeGuard guard;
    FbxTime::SetGlobalTimeMode(FbxTime::ePAL);
    EXPECT_EQ(FbxTime::GetGlobalTimeMode(), FbxTime::ePAL);
    EXPECT_EQ(FbxTime::GetOneFrameValue(FbxTime::eDefaultMode), 1847446320);
    FbxTime t;
    // Without a mode argument SetFrame uses the default mode, which is PAL by now, so a frame is
    // 1847446320 ticks.
    t.SetFrame(2);
    EXPECT_EQ(t.Get(), 2 * 1847446320LL);
    // Rows without a frame rate never become the default.
    FbxTime::SetGlobalTimeMode(FbxTime::eFrames30Drop);
    FbxTime::SetGlobalTimeMode(static_cast<Mode>(99));
    EXPECT_EQ(FbxTime::GetGlobalTimeMode(), FbxTime::ePAL);
    FbxTime::SetGlobalTimeMode(FbxTime::eCustom, 24.0);
    EXPECT_EQ(FbxTime::GetGlobalTimeMode(), FbxTime::eCustom);
    EXPECT_EQ(FbxTime::GetFrameRate(FbxTime::eDefaultMode), 24.0);

    EXPECT_EQ(FbxTime::GetGlobalTimeProtocol(), FbxTime::eFrameCount);
    FbxTime::SetGlobalTimeProtocol(FbxTime::eSMPTE);
    EXPECT_EQ(FbxTime(kSecond).GetTimeString(4, FbxTime::eFrames30), "000:00:01:00");
}

struct TimeCodeCase {
    Mode mode;
    // Passed to SetTime in this order. A d of 1 adds half a frame, as in the first row below: 61
    // half frames of 769769300 ticks.
    int h, m, s, f, d;
    FbxLongLong ticks;
};

TEST(FbxTime, TimeCodesJoinToTicks) {
    const FbxLongLong field = 770539069LL;
    // PAL 0:0:2:3 is 2 * 25 + 3 = 53 frames, and with the second field 107 fields. At 96 frames a
    // second the ticks come from the exact rate, not from the cut frame value: one frame is
    // 481105812 and two are 962211625, one more than double. In drop frame, nine minutes of ten
    // skip two frame numbers, so ten minutes hold 18000 - 18 = 17982 frames.
    const TimeCodeCase cases[] = {
        {FbxTime::eFrames30, 0, 0, 1, 0, 1, 61 * 769769300LL},
        {FbxTime::eFrames30, 1, 2, 3, 4, 0, ((3600 + 120 + 3) * 30 + 4) * 2 * 769769300LL},
        {FbxTime::ePAL, 0, 0, 2, 3, 1, (1 + 53 * 2) * 923723160LL},
        {FbxTime::eFrames24, 0, 0, 1, 5, 1, 29 * 1924423250LL},
        {FbxTime::eFrames96, 0, 0, 0, 1, 0, 481105812LL},
        {FbxTime::eFrames96, 0, 0, 0, 2, 0, 962211625LL},
        {FbxTime::eFrames72, 0, 0, 0, 2, 0, 2 * 641474416LL + 1},
        {FbxTime::eFrames120, 0, 0, 2, 7, 0, 2 * kSecond + 7 * 384884650LL},
        {FbxTime::eNTSCFullFrame, 0, 0, 1, 5, 1, (1 + 35 * 2) * field + 3},
        {FbxTime::eFrames59dot94, 0, 0, 1, 5, 1, 5 * field + 46232344140LL + field / 2 + 1},
        {FbxTime::eFilmFullFrame, 0, 0, 1, 5, 1, 1 + 29 * 1926347673LL + 963173836LL},
        // Drop frame: the first frame of minute 1 is frame 2, 1800 frames in.
        {FbxTime::eNTSCDropFrame, 0, 1, 0, 2, 0, 1800 * 1541078138LL},
        // Ten minutes hold 17982 frames (35964 fields).
        {FbxTime::eNTSCDropFrame, 0, 10, 0, 0, 0, 17982 * 1541078138LL},
        {FbxTime::eNTSCDropFrame, 0, 0, 1, 3, 0, 33 * 1541078138LL + 1},
        {FbxTime::eNTSCDropFrame, 1, 0, 0, 0, 0, 6 * 35964 * field},
    };
    for (const TimeCodeCase& c : cases) {
        FbxTime t(-12345);
        t.SetTime(c.h, c.m, c.s, c.f, c.d, c.mode);
        EXPECT_EQ(t.Get(), c.ticks) << "mode " << c.mode << " " << c.h << ":" << c.m << ":" << c.s << ":"
                                    << c.f << "." << c.d;
    }
    // No time code in mode 7 or beyond the table: the time stays.
    for (Mode mode : {FbxTime::eFrames30Drop, static_cast<Mode>(18), static_cast<Mode>(-3)}) {
        FbxTime t(777);
        t.SetTime(0, 0, 1, 0, 0, mode);
        EXPECT_EQ(t.Get(), 777);
        int h, m, s, f, d, r;
        // The six outputs are not initialised and are not read here: false means no split was
        // made.
        EXPECT_FALSE(t.GetTime(h, m, s, f, d, r, mode));
    }
}

// Every valid time code of every mode splits back to itself, the field
// showing as a residual of 50.
TEST(FbxTime, TimeCodesRoundTripInEveryMode) {
    struct ModeCodes {
        Mode mode;
        // How many frame numbers a counted second has, not the rate: 30 for 29.97, 24 for 23.976
        // and 12 for the custom rate of 12.5.
        int framesPerSecond;
        bool fields;
    };
    const ModeCodes modes[] = {
        {FbxTime::eFrames120, 120, false},   {FbxTime::eFrames100, 100, false},
        {FbxTime::eFrames60, 60, false},     {FbxTime::eFrames50, 50, false},
        {FbxTime::eFrames48, 48, false},     {FbxTime::eFrames30, 30, true},
        {FbxTime::eNTSCDropFrame, 30, true}, {FbxTime::eNTSCFullFrame, 30, true},
        {FbxTime::ePAL, 25, true},           {FbxTime::eFrames24, 24, false},
        {FbxTime::eFrames1000, 1000, false}, {FbxTime::eFilmFullFrame, 24, true},
        {FbxTime::eCustom, 12, false},       {FbxTime::eFrames96, 96, false},
        {FbxTime::eFrames72, 72, false},     {FbxTime::eFrames59dot94, 60, true},
    };
    const int hours[] = {-2, 0, 3};
    // Both kinds of drop frame minute occur: 0 and 10 keep all their frame numbers, 1, 9 and 59
    // lack the first two, and from 9 to 10 a new ten-minute cycle begins.
    const int minutes[] = {0, 1, 9, 10, 59};
    const int seconds[] = {0, 1, 59};
    for (const ModeCodes& mc : modes) {
        const int frames[] = {0, 1, 2, mc.framesPerSecond / 2, mc.framesPerSecond - 1};
        for (int h : hours)
            for (int m : minutes)
                for (int s : seconds)
                    for (int f : frames)
                        for (int d = 0; d <= (mc.fields ? 1 : 0); ++d) {
                            // Frames 0 and 1 do not exist in dropped minutes.
                            if (mc.mode == FbxTime::eNTSCDropFrame && m % 10 != 0 && s == 0 && f < 2)
                                continue;
                            FbxTime t;
                            t.SetTime(h, m, s, f, d, mc.mode);
                            int gh, gm, gs, gf, gd, gr;
                            ASSERT_TRUE(t.GetTime(gh, gm, gs, gf, gd, gr, mc.mode));
                            EXPECT_TRUE(gh == h && gm == m && gs == s && gf == f && gd == d && gr == 50 * d)
                                << "mode " << mc.mode << " code " << h << ":" << m << ":" << s << ":" << f
                                << "." << d << " came back as " << gh << ":" << gm << ":" << gs << ":" << gf
                                << "." << gd << " r" << gr;
                        }
    }
}

TEST(FbxTime, SplitsNegativeAndPartialFrames) {
    int h, m, s, f, d, r;
    // One tick before zero: hour -1, the rest counted forward from it.
    ASSERT_TRUE(FbxTime(-1).GetTime(h, m, s, f, d, r, FbxTime::eFrames30));
    EXPECT_EQ(h, -1);
    EXPECT_EQ(m, 59);
    EXPECT_EQ(s, 59);
    EXPECT_EQ(f, 29);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(r, 99);

    // A quarter frame in a generic mode: residual 25, no field.
    ASSERT_TRUE(FbxTime(384884650 / 4).GetTime(h, m, s, f, d, r, FbxTime::eFrames120));
    EXPECT_EQ(f, 0);
    EXPECT_EQ(d, 0);
    // 384884650 / 4 is cut to 96221162 ticks, a trifle under a quarter, and the residual is cut as
    // well: 24.99 gives 24. Half a frame is a whole number of ticks and gives exactly 50.
    EXPECT_EQ(r, 24);
    EXPECT_EQ(FbxTime(384884650 / 2).GetResidual(FbxTime::eFrames120), 50);
    ASSERT_TRUE(FbxTime(FbxTime::kInfinite).GetTime(h, m, s, f, d, r, FbxTime::eFrames30));
    // The largest tick count is about 55472.2 hours; an infinite time is split like a finite one,
    // without a failure to warn the caller.
    EXPECT_EQ(h, 55472);

    EXPECT_EQ(FbxTime(3 * 1539538600LL + 5).GetFrame(FbxTime::eFrames30), 3);
    EXPECT_EQ(FbxTime(3 * 1539538600LL + 769769300LL).GetFieldCount(FbxTime::eFrames30), 7);
    EXPECT_EQ(FbxTime(12345).GetFrame(FbxTime::eFrames30Drop), 0);
    EXPECT_EQ(FbxTime(12345).GetFieldCount(FbxTime::eFrames30Drop), 0);
}

TEST(FbxTime, ResidualAndFrameSetters) {
    FbxTime t;
    t.SetTimeWithResidual(0, 0, 1, 2, 0, 50, FbxTime::eFrames30);
    EXPECT_EQ(t.Get(), kSecond + 2 * 1539538600LL + 769769300LL);
    t.SetTimeWithResidual(0, 0, 0, 0, 0, 1, FbxTime::eFrames120);
    // A residual rounds up to whole ticks: 3848846.5 becomes 3848847. Reading it back cuts
    // downwards, so a residual rounded down would come back as 0 instead of 1.
    EXPECT_EQ(t.Get(), (384884650LL + 99) / 100);
    t.SetFrame(100, FbxTime::eNTSCDropFrame);
    // The exact frame is 1541078138.6 ticks, so 100 frames carry 60 ticks that 100 times the cut
    // value would lose.
    EXPECT_EQ(t.Get(), 100 * 1541078138LL + 60);
}

TEST(FbxTime, SnapsToFramesOfTheDefaultMode) {
    const FbxLongLong frame = 1539538600LL;
    struct Case {
        FbxLongLong ticks;
        bool nearest;
        FbxLongLong snapped;
    };
    // The plain snap goes down to the start of the frame, also below zero: a third of a frame
    // before 0 gives -1 frame, while the nearest boundary is 0. The tie row works because a frame
    // has an even number of ticks and its half is exact.
    const Case cases[] = {
        {2 * frame + frame / 3, false, 2 * frame},
        {2 * frame + frame / 3, true, 2 * frame},
        {2 * frame + 2 * frame / 3, false, 2 * frame},
        {2 * frame + 2 * frame / 3, true, 3 * frame},
        {2 * frame + frame / 2, true, 3 * frame}, // a tie goes to the next frame
        {-frame / 3, false, -frame},
        {-frame / 3, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FbxTime(c.ticks).SnapToFrame(c.nearest).Get(), c.snapped) << c.ticks << " " << c.nearest;
}

struct TextCase {
    FbxLongLong ticks;
    // For SMPTE text, levels 1 to 4 end after hours, minutes, seconds and frames. Level 5 adds "*"
    // when part of a frame is left over, and level 6 shows that part in hundredths in brackets.
    // Levels outside 1 to 6, such as 0 and 7, give empty text.
    int level;
    Mode mode;
    FbxTime::EProtocol protocol;
    const char* text;
};

TEST(FbxTime, TimeStrings) {
    const FbxLongLong f30 = 1539538600LL;
    // The row for -f30 shows that only the hour carries the sign: hour -1, then 59:59:29 counted
    // forward, which together are one frame before zero. Infinite times become dashes, and in
    // frame count the sign of the infinity is seen only from level 5 on. eFrames30Drop has no time
    // code, so SMPTE gives empty text but frame count gives "0".
    const TextCase cases[] = {
        {kSecond, 4, FbxTime::eFrames30, FbxTime::eSMPTE, "000:00:01:00"},
        {kSecond, 1, FbxTime::eFrames30, FbxTime::eSMPTE, "000"},
        {kSecond, 2, FbxTime::eFrames30, FbxTime::eSMPTE, "000:00"},
        {kSecond, 3, FbxTime::eFrames30, FbxTime::eSMPTE, "000:00:01"},
        {kSecond + f30 / 2, 5, FbxTime::eFrames30, FbxTime::eSMPTE, "000:00:01:00*"},
        {kSecond + f30 / 2, 6, FbxTime::eFrames30, FbxTime::eSMPTE, "000:00:01:00 (50)"},
        {FbxTime::kInfinite, 5, FbxTime::eFrames30, FbxTime::eSMPTE, "---:--:--:--"},
        {FbxTime::kInfinite, 6, FbxTime::eNTSCDropFrame, FbxTime::eSMPTE, "---:--:--;-- (--)"},
        {FbxTime::kMinusInfinite, 5, FbxTime::eFrames30, FbxTime::eSMPTE, "- ---:--:--:--"},
        {FbxTime::kMinusInfinite, 6, FbxTime::eFrames30, FbxTime::eSMPTE, "- ---:--:--:-- (--)"},
        {1800 * 1541078138LL, 4, FbxTime::eNTSCDropFrame, FbxTime::eSMPTE, "000:01:00;02"},
        {-f30, 4, FbxTime::eFrames30, FbxTime::eSMPTE, "-01:59:59:29"},
        {kSecond, 0, FbxTime::eFrames30, FbxTime::eSMPTE, ""},
        {kSecond, 7, FbxTime::eFrames30, FbxTime::eSMPTE, ""},
        {kSecond, 4, FbxTime::eFrames30Drop, FbxTime::eSMPTE, ""},
        {3 * f30, 1, FbxTime::eFrames30, FbxTime::eFrameCount, "3"},
        {3 * f30 + f30 / 4, 5, FbxTime::eFrames30, FbxTime::eFrameCount, "3*"},
        {3 * f30 + f30 / 4, 6, FbxTime::eFrames30, FbxTime::eFrameCount, "3 (25)"},
        {-3 * f30, 4, FbxTime::eFrames30, FbxTime::eFrameCount, "- 3"},
        {FbxTime::kInfinite, 4, FbxTime::eFrames30, FbxTime::eFrameCount, "---"},
        {FbxTime::kMinusInfinite, 2, FbxTime::eFrames30, FbxTime::eFrameCount, "---"},
        {FbxTime::kInfinite, 5, FbxTime::eFrames30, FbxTime::eFrameCount, "  ---"},
        {FbxTime::kMinusInfinite, 5, FbxTime::eFrames30, FbxTime::eFrameCount, "- ---"},
        {FbxTime::kInfinite, 6, FbxTime::eFrames30, FbxTime::eFrameCount, "  --- (--)"},
        {FbxTime::kMinusInfinite, 6, FbxTime::eFrames30, FbxTime::eFrameCount, "- --- (--)"},
        {kSecond, 5, FbxTime::eFrames30Drop, FbxTime::eFrameCount, "0"},
        {kSecond, 9, FbxTime::eFrames30, FbxTime::eFrameCount, ""},
        {kSecond, 4, FbxTime::eFrames30, static_cast<FbxTime::EProtocol>(5), ""},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(FbxTime(c.ticks).GetTimeString(c.level, c.mode, c.protocol), c.text)
            << c.ticks << " level " << c.level << " mode " << c.mode;

    // The default protocol is frame count.
    EXPECT_EQ(FbxTime(3 * f30).GetTimeString(5, FbxTime::eFrames30), "3");
}

TEST(FbxTime, TimeStringsStayInsideTheBuffer) {
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    // Size 5 holds four characters and the terminator; the "x" in buffer[5] shows that nothing was
    // written past it.
    FbxTime(kSecond).GetTimeString(buffer, 5, 6, FbxTime::eFrames30, FbxTime::eSMPTE);
    EXPECT_STREQ(buffer, "000:");
    EXPECT_EQ(buffer[5], 'x');
    FbxTime(kSecond).GetTimeString(buffer, 1, 6, FbxTime::eFrames30, FbxTime::eSMPTE);
    EXPECT_STREQ(buffer, "");
    // With a size of 0 there is no room even for the terminator, so the null pointer must not be
    // written to.
    FbxTime(kSecond).GetTimeString(nullptr, 0, 6, FbxTime::eFrames30, FbxTime::eSMPTE);
}

TEST(FbxTime, ReadsTimeStrings) {
    const FbxLongLong f30 = 1539538600LL;
    const FbxLongLong field30 = 769769300LL;
    // Starting value of each time; it is still there when the text cannot be read.
    const FbxLongLong kept = -77;
    struct Case {
        const char* text;
        Mode mode;
        FbxTime::EProtocol protocol;
        FbxLongLong ticks;
    };
    // A text may stop early and is filled from the left, so "5" in SMPTE means five hours. A
    // fraction or a number in brackets adds part of a frame: ".5" and " (50)" both give one field.
    // The "*" of level 5 is not accepted here. "-2.25" is split as -3 frames plus 75 hundredths,
    // so the part added is positive. A frame number too large for 32 signed bits stops at
    // 2147483647.
    const Case cases[] = {
        {"000:00:01:00", FbxTime::eFrames30, FbxTime::eSMPTE, kSecond},
        {"001:02:03:04", FbxTime::eFrames30, FbxTime::eSMPTE, ((3600 + 120 + 3) * 30 + 4) * f30},
        {"5", FbxTime::eFrames30, FbxTime::eSMPTE, 5 * 3600 * kSecond},
        {"000:00:01:00 (50)", FbxTime::eFrames30, FbxTime::eSMPTE, kSecond + field30},
        {"000:00:01:00*", FbxTime::eFrames30, FbxTime::eSMPTE, kept},
        {"00:00:01:00.5", FbxTime::eFrames30, FbxTime::eSMPTE, kSecond + field30},
        {"00:00:01:00.25", FbxTime::eFrames30, FbxTime::eSMPTE, kSecond + (25 * f30 + 99) / 100},
        {"000:01:00;02", FbxTime::eNTSCDropFrame, FbxTime::eSMPTE, 1800 * 1541078138LL},
        {"-01:59:59:29", FbxTime::eFrames30, FbxTime::eSMPTE, -f30},
        {"---:--:--:--", FbxTime::eFrames30, FbxTime::eSMPTE, kept},
        {"00:00:01", FbxTime::eFrames30Drop, FbxTime::eSMPTE, kept},
        {"12", FbxTime::eFrames30, FbxTime::eFrameCount, 12 * f30},
        {"12 (50)", FbxTime::eFrames30, FbxTime::eFrameCount, 12 * f30 + field30},
        {"12.5", FbxTime::eFrames30, FbxTime::eFrameCount, 12 * f30 + field30},
        {"  7", FbxTime::eFrames30, FbxTime::eFrameCount, 7 * f30},
        {"(50)", FbxTime::eFrames30, FbxTime::eFrameCount, field30},
        {"-(30)", FbxTime::eFrames30, FbxTime::eFrameCount, (-70 * f30 + 99) / 100},
        {"-3 (30)", FbxTime::eFrames30, FbxTime::eFrameCount, -3 * f30 + (-70 * f30 + 99) / 100},
        {"-2.25", FbxTime::eFrames30, FbxTime::eFrameCount, -3 * f30 + (75 * f30 + 99) / 100},
        {"1e1", FbxTime::eFrames30, FbxTime::eFrameCount, 10 * f30},
        {"abc", FbxTime::eFrames30, FbxTime::eFrameCount, kept},
        {"", FbxTime::eFrames30, FbxTime::eFrameCount, kept},
        {"1234567890123456789", FbxTime::eFrames30, FbxTime::eFrameCount, kept}, // 19 characters
        {"99999999999999999", FbxTime::eFrames30, FbxTime::eFrameCount, 2147483647LL * f30},
    };
    for (const Case& c : cases) {
        FbxTime t(kept);
        t.SetTimeString(c.text, c.mode, c.protocol);
        EXPECT_EQ(t.Get(), c.ticks) << '"' << c.text << '"';
    }
}

// A time code's text reads back to the time code's ticks in every mode; the
// frame-count text reads back wherever a frame is a whole number of ticks.
TEST(FbxTime, TextRoundTrips) {
    const Mode smpteModes[] = {FbxTime::eFrames30,      FbxTime::eNTSCDropFrame, FbxTime::eNTSCFullFrame,
                               FbxTime::ePAL,           FbxTime::eFrames24,      FbxTime::eFilmFullFrame,
                               FbxTime::eFrames59dot94, FbxTime::eFrames96,      FbxTime::eFrames72};
    // In drop frame, 1799 and 1800 lie on either side of the first skipped numbers and 17982
    // starts the second ten-minute cycle; -5 gives a negative hour.
    const FbxLongLong frames[] = {0, 1, 29, 1799, 1800, 17982, 123456, -5};
    for (Mode mode : smpteModes)
        for (FbxLongLong frame : frames) {
            FbxTime approx;
            approx.SetFrame(frame, mode);
            int h, m, s, f, d, r;
            // SetFrame and SetTime may round to different ticks for the same frame, so the frame
            // is first split into a time code and the comparison uses the ticks of that code.
            ASSERT_TRUE(approx.GetTime(h, m, s, f, d, r, mode));
            FbxTime t;
            t.SetTime(h, m, s, f, 0, mode);
            const FbxString text = t.GetTimeString(6, mode, FbxTime::eSMPTE);
            // None of the frames in the list gives -1 tick, so a text that was not read cannot
            // pass as frame 0.
            FbxTime back(-1);
            back.SetTimeString(text.c_str(), mode, FbxTime::eSMPTE);
            EXPECT_EQ(back.Get(), t.Get()) << "mode " << mode << " text " << text;
        }
    const Mode wholeTickModes[] = {FbxTime::eFrames30, FbxTime::ePAL, FbxTime::eFrames24, FbxTime::eFrames120,
                                   FbxTime::eFrames1000};
    for (Mode mode : wholeTickModes)
        for (FbxLongLong frame : frames) {
            if (frame < 0)
                continue; // negative counts are written "- n", which reads as no number
            FbxTime t;
            t.SetFrame(frame, mode);
            for (int level : {1, 6}) {
                const FbxString text = t.GetTimeString(level, mode, FbxTime::eFrameCount);
                FbxTime back(-1);
                back.SetTimeString(text.c_str(), mode, FbxTime::eFrameCount);
                EXPECT_EQ(back.Get(), t.Get()) << "mode " << mode << " text " << text;
            }
        }
}

TEST(FbxTimeSpan, InsideIntersectAndUnion) {
    const FbxTimeSpan forward(FbxTime(10), FbxTime(20));
    const FbxTimeSpan backward(FbxTime(20), FbxTime(10));
    struct Inside {
        FbxTimeSpan span;
        FbxLongLong time;
        bool inside;
    };
    // The earlier limit belongs to the span and the later one does not, whichever of them is the
    // start: 20..10 holds 10 and 19 but not 20. With equal limits nothing is inside.
    const Inside inside[] = {{forward, 10, true},   {forward, 19, true},
                             {forward, 20, false},  {forward, 9, false},
                             {backward, 10, true},  {backward, 19, true},
                             {backward, 20, false}, {FbxTimeSpan(FbxTime(5), FbxTime(5)), 5, false}};
    for (const Inside& c : inside)
        EXPECT_EQ(c.span.IsInside(FbxTime(c.time)), c.inside) << c.time;

    struct Intersect {
        FbxTimeSpan a, b, result;
    };
    const FbxTimeSpan none;
    // Two spans that only touch, such as 10..20 and 20..30, have no common part and give a default
    // span, and so do spans of opposite direction. Two backward spans give a backward result:
    // 20..10 with 30..15 is 20..15.
    const Intersect intersect[] = {
        {forward, FbxTimeSpan(FbxTime(15), FbxTime(30)), FbxTimeSpan(FbxTime(15), FbxTime(20))},
        {forward, FbxTimeSpan(FbxTime(0), FbxTime(12)), FbxTimeSpan(FbxTime(10), FbxTime(12))},
        {forward, FbxTimeSpan(FbxTime(20), FbxTime(30)), none},
        {forward, FbxTimeSpan(FbxTime(25), FbxTime(30)), none},
        {forward, backward, none},
        {backward, FbxTimeSpan(FbxTime(30), FbxTime(15)), FbxTimeSpan(FbxTime(20), FbxTime(15))},
        {backward, FbxTimeSpan(FbxTime(9), FbxTime(0)), none},
    };
    for (const Intersect& c : intersect)
        EXPECT_TRUE(c.a.Intersect(c.b) == c.result)
            << c.a.GetStart().Get() << ".." << c.a.GetStop().Get() << " with " << c.b.GetStart().Get() << ".."
            << c.b.GetStop().Get();

    FbxTimeSpan grown = forward;
    grown.UnionAssignment(FbxTimeSpan(FbxTime(5), FbxTime(15)));
    EXPECT_TRUE(grown == FbxTimeSpan(FbxTime(5), FbxTime(20)));
    FbxTimeSpan back = backward;
    // With -1 the union is taken backwards: the start becomes the later of 20 and 25, the stop the
    // earlier of 10 and 12. Without it the start moves to the earlier time, 5 in the case above,
    // and the stop to the later.
    back.UnionAssignment(FbxTimeSpan(FbxTime(25), FbxTime(12)), -1);
    EXPECT_TRUE(back == FbxTimeSpan(FbxTime(25), FbxTime(10)));
    EXPECT_TRUE(forward != backward);
}

TEST(FbxTimeStamp, StartsZeroedAndReadsTheClock) {
    FbxTimeStamp stamp;
    EXPECT_EQ(stamp.mYear + stamp.mMonth + stamp.mDay + stamp.mHour + stamp.mMinute + stamp.mSecond +
                  stamp.mMillisecond,
              0);
    stamp.SetFromLocalTime();
    EXPECT_GE(stamp.mYear, 2020);
    // Months count from 1 here, unlike tm_mon of the C library, which starts at 0.
    EXPECT_TRUE(stamp.mMonth >= 1 && stamp.mMonth <= 12);
    EXPECT_TRUE(stamp.mMillisecond >= 0 && stamp.mMillisecond <= 999);
}

} // namespace
} // namespace fbx
