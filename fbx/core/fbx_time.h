#pragma once
// Time values: a signed 64-bit tick count at 46186158000 ticks a second, the
// 18 time modes with their frame rates, and time codes as numbers and text.
// The mode table, the default mode and the default protocol are process-wide
// and unguarded. Tick arithmetic wraps on overflow instead of trapping.
#include <cstddef>

#include "fbx/core/fbx_types.h"

namespace fbx {

class FbxTime {
public:
    // Mode 0 stands for the process-wide default mode wherever a mode is taken.
    enum EMode : int {
        eDefaultMode = 0,
        eFrames120 = 1,
        eFrames100 = 2,
        eFrames60 = 3,
        eFrames50 = 4,
        eFrames48 = 5,
        eFrames30 = 6,
        eFrames30Drop = 7, // a placeholder row without a frame rate
        eNTSCDropFrame = 8,
        eNTSCFullFrame = 9,
        ePAL = 10,
        eFrames24 = 11,
        eFrames1000 = 12,
        eFilmFullFrame = 13,
        eCustom = 14,
        eFrames96 = 15,
        eFrames72 = 16,
        eFrames59dot94 = 17,
        eModesCount = 18
    };
    enum EProtocol : int { eSMPTE = 0, eFrameCount = 1, eDefaultProtocol = 2 };

    static constexpr FbxLongLong kOneSecond = 46186158000LL;
    static constexpr FbxLongLong kOneMinute = 2771169480000LL;
    static constexpr FbxLongLong kOneHour = 166270168800000LL;
    static constexpr FbxLongLong kInfinite = 0x7FFFFFFFFFFFFFFFLL;
    // Times at or below this stand for minus infinity in the text forms.
    static constexpr FbxLongLong kMinusInfinite = -0x7FFFFFFFFFFFFFFFLL;

    constexpr FbxTime(FbxLongLong ticks = 0) : ticks_(ticks) {}

    void Set(FbxLongLong ticks) { ticks_ = ticks; }
    FbxLongLong Get() const { return ticks_; }

    double GetSecondDouble() const;
    // Rounds by 0.005 of a tick away from zero, then truncates; NaN gives 0
    // and values beyond the tick range saturate.
    void SetSecondDouble(double seconds);

    FbxTime& operator+=(const FbxTime& other);
    FbxTime& operator-=(const FbxTime& other);
    FbxTime operator+(const FbxTime& other) const;
    FbxTime operator-(const FbxTime& other) const;
    FbxTime operator-() const;
    FbxTime operator*(int factor) const;
    FbxTime operator*(const FbxTime& factor) const;
    // Quotient of the tick counts, truncated; a zero divisor gives 0.
    FbxLongLong operator/(const FbxTime& divisor) const;
    bool operator==(const FbxTime& o) const { return ticks_ == o.ticks_; }
    bool operator!=(const FbxTime& o) const { return ticks_ != o.ticks_; }
    bool operator<(const FbxTime& o) const { return ticks_ < o.ticks_; }
    bool operator<=(const FbxTime& o) const { return ticks_ <= o.ticks_; }
    bool operator>(const FbxTime& o) const { return ticks_ > o.ticks_; }
    bool operator>=(const FbxTime& o) const { return ticks_ >= o.ticks_; }

    // Time codes. SetTime leaves the time unchanged for mode 7 and modes outside
    // 0..17; GetTime answers false for them. The residual counts hundredths
    // of a frame, plus 50 in the second field.
    void SetTime(int hours, int minutes, int seconds, int frames = 0, int fields = 0,
                 EMode mode = eDefaultMode);
    void SetTimeWithResidual(int hours, int minutes, int seconds, int frames, int fields, int residual,
                             EMode mode = eDefaultMode);
    bool GetTime(int& hours, int& minutes, int& seconds, int& frames, int& fields, int& residual,
                 EMode mode = eDefaultMode) const;

    void SetFrame(FbxLongLong frames, EMode mode = eDefaultMode);
    FbxLongLong GetFrame(EMode mode = eDefaultMode) const;
    FbxLongLong GetFieldCount(EMode mode = eDefaultMode) const;
    int GetResidual(EMode mode = eDefaultMode) const;
    // The start of this time's frame in the default mode, or with nearest set
    // the nearer of that and the next frame's start (the next one on a tie).
    FbxTime SnapToFrame(bool nearest = false) const;

    // Writes at most size - 1 characters and a terminating zero. Level 1 to 6
    // chooses how much of the time code is shown.
    void GetTimeString(char* text, std::size_t size, int level = 5, EMode mode = eDefaultMode,
                       EProtocol protocol = eDefaultProtocol) const;
    // The same into a 50-character buffer.
    FbxString GetTimeString(int level = 5, EMode mode = eDefaultMode,
                            EProtocol protocol = eDefaultProtocol) const;
    // Texts of 1 to 18 characters are read; anything unreadable leaves the time unchanged.
    void SetTimeString(const char* text, EMode mode = eDefaultMode, EProtocol protocol = eDefaultProtocol);

    // The generic join and split of whole-tick frame lengths: t = seconds ·
    // one second + frames · frameLength; the split takes the hours by floor
    // division, so a negative time has a negative hour and non-negative rest.
    static FbxLongLong ConvertToTicks(FbxLongLong wholeSeconds, FbxLongLong frames, FbxLongLong frameLength);
    static void SplitTicks(FbxLongLong ticks, FbxLongLong frameLength, int& hours, int& minutes, int& seconds,
                           int& frames, FbxLongLong& remainder);

    // Mode table and process-wide defaults.
    static EMode GetGlobalTimeMode();
    // Modes 1 to 17 but 7; the custom mode also takes the rate when it is valid.
    static void SetGlobalTimeMode(EMode mode, double customFrameRate = 0.0);
    static EProtocol GetGlobalTimeProtocol();
    static void SetGlobalTimeProtocol(EProtocol protocol);
    static double GetFrameRate(EMode mode);
    static FbxLongLong GetOneFrameValue(EMode mode);
    // Null for rows 0 and 7 and for modes outside 0..17.
    static const char* GetTimeModeName(EMode mode);
    static const char* GetTimeModeLongName(EMode mode);
    static int GetLegacyNumber(EMode mode);
    static bool IsDropFrame(EMode mode = eDefaultMode);
    static char GetSeparatorChar(EMode mode = eDefaultMode);
    static EMode ConvertLegacyTimeMode(int legacyNumber);
    // A short or long mode name gives its mode; any other text gives the
    // custom mode, which takes the text's number as its rate when valid.
    static EMode ConvertFrameRateToTimeMode(const char* text);
    static EMode ConvertFrameRateToTimeMode(double frameRate, double precision = 0.00000001);
    static bool IsValidCustomFrameRate(double frameRate);
    static bool GetNearestCustomFrameRate(double frameRate, double& nearest);
    static void SetCustomFrameRate(double frameRate);
    static void GetFrameRateFraction(EMode mode, FbxLongLong& numerator, FbxLongLong& denominator);
    // The long names of the modes shown under the protocol, joined by "~".
    static FbxString GetTimeModeListText(EProtocol protocol);

private:
    FbxLongLong ticks_;
};

// A start and a stop time; a span whose stop precedes its start runs backward.
class FbxTimeSpan {
public:
    constexpr FbxTimeSpan() = default;
    constexpr FbxTimeSpan(FbxTime start, FbxTime stop) : start_(start), stop_(stop) {}

    void Set(FbxTime start, FbxTime stop) {
        start_ = start;
        stop_ = stop;
    }
    void SetStart(FbxTime start) { start_ = start; }
    void SetStop(FbxTime stop) { stop_ = stop; }
    FbxTime GetStart() const { return start_; }
    FbxTime GetStop() const { return stop_; }

    // Half open: the start is inside, the stop is not.
    bool IsInside(FbxTime time) const;
    // The overlap of two spans of one direction; 0..0 when the directions
    // differ or no time lies inside both.
    FbxTimeSpan Intersect(const FbxTimeSpan& other) const;
    // Direction 1 widens a forward span (earlier start, later stop); any other
    // direction widens a backward span (later start, earlier stop).
    void UnionAssignment(const FbxTimeSpan& other, int direction = 1);

    bool operator==(const FbxTimeSpan& o) const { return start_ == o.start_ && stop_ == o.stop_; }
    bool operator!=(const FbxTimeSpan& o) const { return !(*this == o); }

private:
    FbxTime start_;
    FbxTime stop_;
};

struct FbxTimeStamp {
    int mYear = 0;
    int mMonth = 0;
    int mDay = 0;
    int mHour = 0;
    int mMinute = 0;
    int mSecond = 0;
    int mMillisecond = 0;

    void SetFromLocalTime();
};

} // namespace fbx
