/*
 * Converts between a 64-bit tick count, at 46186158000 ticks to the second, and seconds, time
 * codes, frame counts and text. The time-code methods pass the caller's mode through Resolve, then
 * go through Join from a time code to ticks or through Split from ticks to a time code; the text
 * methods build on this pair. Join and Split must agree on the frame length of each mode, or a
 * time would not survive the round trip. One process-wide ModeTable holds the default mode,
 * default protocol and custom rate, so changing them alters how existing times are read and shown
 * but never their ticks. The span and time stamp methods at the end do not use the table.
 */
#include "fbx/core/fbx_time.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>

#include "fbx/core/number_text.h"
#include "platform/calendar_time.h"

namespace fbx {

namespace {

using U64 = std::uint64_t;

// Tick arithmetic in two's complement: a time code far outside the tick
// range wraps as the 64-bit hardware would, without undefined behaviour.
inline FbxLongLong Add(FbxLongLong a, FbxLongLong b) {
    return static_cast<FbxLongLong>(static_cast<U64>(a) + static_cast<U64>(b));
}
inline FbxLongLong Sub(FbxLongLong a, FbxLongLong b) {
    return static_cast<FbxLongLong>(static_cast<U64>(a) - static_cast<U64>(b));
}
inline FbxLongLong Mul(FbxLongLong a, FbxLongLong b) {
    return static_cast<FbxLongLong>(static_cast<U64>(a) * static_cast<U64>(b));
}

// Floor division by a positive divisor, with the non-negative remainder.
inline FbxLongLong FloorDiv(FbxLongLong value, FbxLongLong divisor, FbxLongLong& remainder) {
    FbxLongLong quotient = value / divisor;
    // C++ division cuts toward zero, so a negative remainder means the quotient is one too high.
    // For -1 divided by 10 the quotient goes from 0 to -1 and the remainder becomes -1 + 10 = 9.
    if (value % divisor < 0)
        --quotient;
    remainder = Sub(value, Mul(quotient, divisor));
    return quotient;
}

// One row per mode. A row's position equals its mode number, because lookups index the array
// directly by mode; new rows must keep this order and kFrameValues must grow with them.
struct ModeRow {
    double frameRate;
    const char* shortName;
    int mode;
    // 0 stands for "no legacy number" and is shared by several rows.
    int legacyNumber;
    const char* longName;
    int protocolFlags; // bit 0: shown under SMPTE, bit 1: under frame count
};

constexpr int kCustomRow = FbxTime::eCustom;
constexpr std::size_t kCustomNameLength = 20;

// The default mode is never eDefaultMode, since SetGlobalTimeMode refuses it, so a single lookup
// in Resolve is enough.
struct ModeTable {
    ModeRow rows[FbxTime::eModesCount] = {
        {0.0, nullptr, 0, 0, nullptr, 0},
        {120.0, "120", 1, 8, "120 fps", 3},
        {100.0, "100", 2, 7, "100 fps", 3},
        {60.0, "60", 3, 6, "60 fps", 3},
        {50.0, "50", 4, 5, "50 fps", 3},
        {48.0, "48", 5, 0, "48 fps", 3},
        {30.0, "30", 6, 3, "30 fps", 3},
        {0.0, nullptr, 7, 0, nullptr, 0},
        {30000.0 / 1001.0, "29.97 drop", 8, 4, "NTSC Drop", 3},
        {30000.0 / 1001.0, "29.97 full", 9, 9, "NTSC Full", 3},
        {25.0, "25", 10, 2, "PAL", 3},
        {24.0, "24", 11, 1, "24 fps", 3},
        {1000.0, "1000", 12, 11, "1000 fps", 0},
        {24000.0 / 1001.0, "23.976", 13, 0, "23.976 fps", 3},
        {12.5, nullptr, 14, 0, "Custom", 3},
        {96.0, "96", 15, 0, "96 fps", 3},
        {72.0, "72", 16, 0, "72 fps", 3},
        {60000.0 / 1001.0, "59.94", 17, 0, "59.94 fps", 3},
    };
    char customName[kCustomNameLength + 1] = {};
    FbxTime::EMode defaultMode = FbxTime::eFrames30;
    FbxTime::EProtocol defaultProtocol = FbxTime::eFrameCount;

    // The custom row's short name points into this same object, so a copied table would still
    // refer to the original's buffer. Use the table by reference. The name is empty until a custom
    // rate has been set.
    ModeTable() { rows[kCustomRow].shortName = customName; }
};

ModeTable& Table() {
    // Built on first use, so code that runs during static initialisation can already call it.
    static ModeTable table;
    return table;
}

// Ticks per frame of the whole-tick modes; 0 marks modes without one.
constexpr FbxLongLong kFrameValues[FbxTime::eModesCount] = {
    0,          384884650,  461861580,  769769300, 923723160,  962211625, 1539538600, 0,         1541078138,
    1541078138, 1847446320, 1924423250, 46186158,  1926347673, 0,         481105812,  641474416, 770539069};

inline bool InTable(int mode) { return mode >= 0 && mode < FbxTime::eModesCount; }

inline int Resolve(int mode) { return mode == FbxTime::eDefaultMode ? Table().defaultMode : mode; }

inline bool HasTimeCode(int resolved) {
    return InTable(resolved) && resolved != FbxTime::eDefaultMode && resolved != FbxTime::eFrames30Drop;
}

// The custom mode has 0 in kFrameValues because its length follows from the current rate:
// 46186158000 / 12.5 = 3694892640 ticks for the initial 12.5. Callers treat 0 as "no frame length"
// and must test for it before dividing.
FbxLongLong FrameValueOf(int resolved) {
    if (!InTable(resolved))
        return 0;
    if (resolved == kCustomRow)
        return SaturatingToInt64(46186158000.0 / Table().rows[kCustomRow].frameRate);
    return kFrameValues[resolved];
}

// Splitting lengths of the modes with rules of their own (hour, minute,
// second, frame and field lengths; field 0: the mode has no fields).
struct SplitLengths {
    // Each length must be a whole multiple of the next smaller one down to the frame, since
    // SplitWith peels them off in turn. The field is half a frame, rounded down for an odd frame
    // length.
    FbxLongLong hour, minute, second, frame, field;
};
constexpr SplitLengths kFields30 = {166270168800000LL, 2771169480000LL, 46186158000LL, 1539538600LL,
                                    769769300LL};
constexpr SplitLengths kFields25 = {166270168800000LL, 2771169480000LL, 46186158000LL, 1847446320LL,
                                    923723160LL};
constexpr SplitLengths kFrames24 = {166270168800000LL, 2771169480000LL, 46186158000LL, 1924423250LL, 0};
// A time-code second here is 30 whole frames, 30 * 1541078138 = 46232344140 ticks, which is longer
// than a real second. Minutes and hours are built from it, so these time codes run slower than the
// clock.
constexpr SplitLengths kNtscFull = {166436438904000LL, 2773940648400LL, 46232344140LL, 1541078138LL,
                                    770539069LL};
constexpr SplitLengths kNtsc5994 = {166436438904000LL, 2773940648400LL, 46232344140LL, 770539069LL,
                                    385269534LL};
constexpr SplitLengths kFilm23976 = {166436438947200LL, 2773940649120LL, 46232344152LL, 1926347673LL,
                                     963173836LL};

struct TimeCode {
    int hours = 0, minutes = 0, seconds = 0, frames = 0, fields = 0, residual = 0;
};

// Only the hours can be negative: FloorDiv leaves a remainder of zero or more, and the smaller
// units come from that. One frame before zero at 30 fps is therefore hour -1, minute 59, second
// 59, frame 29.
void SplitWith(FbxLongLong ticks, const SplitLengths& len, TimeCode& code) {
    FbxLongLong rest = 0;
    code.hours = static_cast<int>(FloorDiv(ticks, len.hour, rest));
    code.minutes = static_cast<int>(rest / len.minute);
    rest %= len.minute;
    code.seconds = static_cast<int>(rest / len.second);
    rest %= len.second;
    code.frames = static_cast<int>(rest / len.frame);
    rest %= len.frame;
    code.fields = 0;
    if (len.field != 0) {
        code.fields = static_cast<int>(rest / len.field);
        rest %= len.field;
    }
    // The residual is in hundredths of a frame and includes the field, because the rest has
    // already lost it. Three quarters of a 30 fps frame is 1154653950 ticks: one field, then
    // 384884650 left, giving 25 + 50 = 75.
    code.residual = static_cast<int>(100 * rest / len.frame) + 50 * code.fields;
}

// Drop-frame time code: frames 0 and 1 are skipped at the start of every
// minute that is not a multiple of ten.
constexpr FbxLongLong kDropField = 770539069LL;
constexpr FbxLongLong kDropFrame = 1541078138LL;
// Ten minutes hold 18000 - 9 * 2 = 17982 frames, or 35964 fields. The lengths below derive from
// the same frame length and have to change together.
constexpr FbxLongLong kDropFieldsPerTenMinutes = 35964;
constexpr FbxLongLong kDropTenMinutes = 27711667077516LL; // 17982 frames
constexpr FbxLongLong kDropHour = 166270002465096LL;      // six blocks of ten minutes
constexpr FbxLongLong kDropTwoFrames = 3082156276LL;
constexpr FbxLongLong kDropShortMinute = 2770858492124LL; // 1798 frames
constexpr FbxLongLong kDropFullMinute = 2773940648400LL;  // 1800 frames
constexpr FbxLongLong kDropSecond = 46232344140LL;

// Turns the label into a count of real frames within its ten-minute block, then into ticks. Minute
// 1, second 0, frame 2 gives 1800 + 0 = 1800, directly after the 1800 frames of minute 0.
FbxLongLong JoinDropFrame(FbxLongLong h, FbxLongLong m, FbxLongLong s, FbxLongLong f, FbxLongLong d) {
    FbxLongLong tens = m / 10;
    FbxLongLong minuteInBlock = m - 10 * tens;
    FbxLongLong framesInBlock = 0;
    FbxLongLong correction = 0;
    if (minuteInBlock != 0) {
        // In second 0 the labels start at 2, so 2 is taken off; the skipped labels 0 and 1 are
        // clamped to the same instant as label 2. From second 1 on, the two missing frames are
        // taken off the seconds part instead.
        FbxLongLong first = f - (s == 0 ? 2 : 0);
        FbxLongLong frameInMinute = Add(s >= 1 ? Sub(Mul(30, s), 2) : 0, first > 0 ? first : 0);
        framesInBlock = Add(1800 + (minuteInBlock - 1) * 1798, frameInMinute);
        // An exact frame at 30000/1001 is 1541078138.6 ticks. This restores the dropped 0.6 per
        // frame, counted from the start of the minute only; it stays far below one field, so
        // SplitDropFrame still finds the same frame.
        correction = Mul(6, frameInMinute) / 10;
    } else {
        framesInBlock = Add(Mul(30, s), f);
        correction = Mul(6, f) / 10;
    }
    FbxLongLong fields = Add(Mul(Add(Mul(6, h), tens), kDropFieldsPerTenMinutes), d);
    return Add(Add(Mul(fields, kDropField), Mul(framesInBlock, kDropFrame)), correction);
}

void SplitDropFrame(FbxLongLong ticks, TimeCode& code) {
    FbxLongLong r0 = 0;
    code.hours = static_cast<int>(FloorDiv(ticks, kDropHour, r0));
    FbxLongLong blocks = r0 / kDropTenMinutes;
    FbxLongLong r1 = r0 - blocks * kDropTenMinutes;
    // Put back two frames for every complete minute after the block's first.
    FbxLongLong r2 = r1 + ((r1 - kDropTwoFrames) / kDropShortMinute) * kDropTwoFrames;
    code.minutes = static_cast<int>(r2 / kDropFullMinute + 10 * blocks);
    FbxLongLong rest = r2 % kDropFullMinute;
    code.seconds = static_cast<int>(rest / kDropSecond);
    rest %= kDropSecond;
    code.frames = static_cast<int>(rest / kDropFrame);
    rest %= kDropFrame;
    code.fields = static_cast<int>(rest / kDropField);
    rest %= kDropField;
    code.residual = static_cast<int>(100 * rest / kDropFrame) + 50 * code.fields;
}

// Ticks of a time code; false for modes without one.
bool Join(int resolved, FbxLongLong h, FbxLongLong m, FbxLongLong s, FbxLongLong f, FbxLongLong d,
          FbxLongLong& ticks) {
    if (!HasTimeCode(resolved))
        return false;
    // The callers pass hours, minutes and seconds that fit an int, so plain 64-bit arithmetic
    // cannot overflow here. The frame count can be any 64-bit value and goes through the wrapping
    // helpers.
    const FbxLongLong t = (h * 60 + m) * 60 + s;
    switch (resolved) {
    case FbxTime::eFrames96:
        // The true frame is 481105812.5 ticks, so half a tick per frame is added back: 96 frames
        // give 46186157952 + 48, exactly one second. The 72 fps case does the same with two thirds
        // of a tick. Neither uses the field.
        ticks = Add(Add(Mul(t, FbxTime::kOneSecond), Mul(f, 481105812)), f / 2);
        return true;
    case FbxTime::eFrames72:
        ticks = Add(Add(Mul(t, FbxTime::kOneSecond), Mul(f, 641474416)), Mul(2, f) / 3);
        return true;
    case FbxTime::eFrames30:
        // Counts in fields, two to a frame, so that an odd field lands exactly in the middle of a
        // frame. PAL works the same way at 25 frames.
        ticks = Mul(Add(d, Mul(Add(Mul(t, 30), f), 2)), 769769300);
        return true;
    case FbxTime::ePAL:
        ticks = Mul(Add(d, Mul(Add(Mul(t, 25), f), 2)), 923723160);
        return true;
    case FbxTime::eFrames24:
        ticks = Mul(Add(Mul(t, 24), f), 1924423250);
        return true;
    case FbxTime::eNTSCFullFrame:
        // The last term makes up 0.6 tick per frame within the second, as in JoinDropFrame; the
        // seconds themselves stay at 30 times the whole-tick frame, which is what kNtscFull
        // expects.
        ticks = Add(Mul(Add(d, Mul(Add(Mul(t, 30), f), 2)), 770539069), Mul(6, f) / 10);
        return true;
    case FbxTime::eFrames59dot94:
        ticks = Add(Add(Add(Mul(f, 770539069), Mul(t, 46232344140LL)), Mul(d, 770539069) / 2),
                    (Mul(6, f) / 10) / 2);
        return true;
    case FbxTime::eFilmFullFrame:
        ticks = Add(Add(f / 4, Mul(Add(Mul(t, 24), f), 1926347673)), Mul(d, 963173836));
        return true;
    case FbxTime::eNTSCDropFrame:
        ticks = JoinDropFrame(h, m, s, f, d);
        return true;
    default: {
        FbxLongLong frameLength = FrameValueOf(resolved);
        if (frameLength <= 0)
            return false;
        // Modes without a rule of their own, the custom mode among them, count real seconds plus
        // whole frames and ignore the field.
        ticks = FbxTime::ConvertToTicks(t, f, frameLength);
        return true;
    }
    }
}

bool Split(int resolved, FbxLongLong ticks, TimeCode& code) {
    if (!HasTimeCode(resolved))
        return false;
    switch (resolved) {
    case FbxTime::eFrames30:
        SplitWith(ticks, kFields30, code);
        return true;
    case FbxTime::ePAL:
        SplitWith(ticks, kFields25, code);
        return true;
    case FbxTime::eFrames24:
        SplitWith(ticks, kFrames24, code);
        return true;
    case FbxTime::eNTSCFullFrame:
        SplitWith(ticks, kNtscFull, code);
        return true;
    case FbxTime::eFrames59dot94:
        SplitWith(ticks, kNtsc5994, code);
        return true;
    case FbxTime::eFilmFullFrame:
        SplitWith(ticks, kFilm23976, code);
        return true;
    case FbxTime::eNTSCDropFrame:
        SplitDropFrame(ticks, code);
        return true;
    default: {
        // Counterpart of the default case in Join: real seconds, no fields, and the part below a
        // frame reported only as residual.
        FbxLongLong frameLength = FrameValueOf(resolved);
        if (frameLength <= 0)
            return false;
        FbxLongLong rest = 0;
        FbxTime::SplitTicks(ticks, frameLength, code.hours, code.minutes, code.seconds, code.frames, rest);
        code.fields = 0;
        code.residual = static_cast<int>((100 * rest / frameLength) % 100);
        return true;
    }
    }
}

// The ticks that r hundredths of a frame add: (ticks of r frames + 99) / 100.
FbxLongLong ResidualTicks(int resolved, FbxLongLong residual) {
    FbxLongLong frames = 0;
    if (!Join(resolved, 0, 0, 0, residual, 0, frames))
        return 0;
    // Rounding up makes a positive residual read back unchanged. At 25 fps, 33 hundredths are
    // 609657285.6 ticks: cut to 609657285 they would split back as 32, but 609657286 gives 33.
    return Add(frames, 99) / 100;
}

void CopyText(const std::string& source, char* text, std::size_t size) {
    if (!text || size == 0)
        return;
    // Text that does not fit is cut to leave room for the terminator. A null buffer or a size of 0
    // writes nothing.
    std::size_t length = source.size() < size - 1 ? source.size() : size - 1;
    std::memcpy(text, source.data(), length);
    text[length] = '\0';
}

bool IsInfinite(FbxLongLong ticks) { return ticks == FbxTime::kInfinite; }
// Everything at or below the lower limit counts as minus infinity, while plus infinity is one
// exact value.
bool IsMinusInfinite(FbxLongLong ticks) { return ticks <= FbxTime::kMinusInfinite; }

// Levels 1 to 3 give hours, then minutes, then seconds; 4 adds frames, 5 marks a non-zero residual
// with a star and 6 prints it in brackets. The dashes for infinite times exist at levels 5 and 6
// only. Any other level, or a mode that Split refuses, gives empty text.
std::string SmpteText(FbxLongLong ticks, int level, int resolved) {
    TimeCode code;
    if (level < 1 || level > 6 || !Split(resolved, ticks, code))
        return std::string();
    const char separator = resolved == FbxTime::eNTSCDropFrame ? ';' : ':';
    auto hms = [&](int parts) {
        std::string s = FormatIntPadded(code.hours, 3);
        if (parts >= 2)
            s += ":" + FormatIntPadded(code.minutes, 2);
        if (parts >= 3)
            s += ":" + FormatIntPadded(code.seconds, 2);
        return s;
    };
    auto full = [&]() { return hms(3) + separator + FormatIntPadded(code.frames, 2); };
    std::string s;
    switch (level) {
    case 1:
    case 2:
    case 3:
        s = hms(level);
        break;
    case 4:
        s = full();
        break;
    case 5:
        if (IsInfinite(ticks))
            s = std::string("---:--:--") + separator + "--";
        else if (IsMinusInfinite(ticks))
            s = std::string("- ---:--:--") + separator + "--";
        else
            s = full() + (code.residual != 0 ? "*" : "");
        break;
    default:
        if (IsInfinite(ticks))
            s = std::string("---:--:--") + separator + "-- (--)";
        else if (IsMinusInfinite(ticks))
            s = std::string("- ---:--:--") + separator + "-- (--)";
        else
            s = full() + " (" + FormatIntPadded(code.residual, 2) + ")";
        break;
    }
    // The sign overwrites the first character instead of being put in front, so the text keeps its
    // width.
    if (ticks < 0 && !s.empty())
        s[0] = '-';
    return s;
}

std::string FrameCountText(const FbxTime& time, int level, FbxTime::EMode mode) {
    const FbxLongLong ticks = time.Get();
    if (level < 1 || level > 6)
        return std::string();
    const bool infinite = IsInfinite(ticks);
    const bool minusInfinite = IsMinusInfinite(ticks);
    std::string number;
    if (!infinite && !minusInfinite) {
        FbxLongLong frameLength = FrameValueOf(Resolve(mode));
        // The count cuts toward zero while GetResidual is measured forward from the floored frame.
        // At -1.25 frames the number is "- 1" and the residual 75; SetTimeString relies on this
        // pairing when it reads a negative count with brackets.
        FbxLongLong n = frameLength > 0 ? ticks / frameLength : 0;
        number = n < 0 ? "- " + FormatInt(-n) : FormatInt(n);
    }
    if (level <= 4)
        return infinite || minusInfinite ? "---" : number;
    if (level == 5) {
        if (infinite)
            return "  ---";
        if (minusInfinite)
            return "- ---";
        return number + (time.GetResidual(mode) != 0 ? "*" : "");
    }
    if (infinite)
        return "  --- (--)";
    if (minusInfinite)
        return "- --- (--)";
    return number + " (" + FormatIntPadded(time.GetResidual(mode), 2) + ")";
}

inline const char* SkipBlanks(const char* p) {
    while (*p == ' ')
        ++p;
    return p;
}

} // namespace

double FbxTime::GetSecondDouble() const { return static_cast<double>(ticks_) / 46186158000.0; }

void FbxTime::SetSecondDouble(double seconds) {
    double ticks = seconds * 46186158000.0;
    // Moves the product 0.005 tick away from zero before conversion, so that one falling just
    // short of a whole tick through rounding, such as 99.996, reaches it.
    ticks_ = SaturatingToInt64(ticks >= 0 ? ticks + 0.005 : ticks - 0.005);
}

FbxTime& FbxTime::operator+=(const FbxTime& other) {
    ticks_ = Add(ticks_, other.ticks_);
    return *this;
}
FbxTime& FbxTime::operator-=(const FbxTime& other) {
    ticks_ = Sub(ticks_, other.ticks_);
    return *this;
}
FbxTime FbxTime::operator+(const FbxTime& other) const { return FbxTime(Add(ticks_, other.ticks_)); }
FbxTime FbxTime::operator-(const FbxTime& other) const { return FbxTime(Sub(ticks_, other.ticks_)); }
FbxTime FbxTime::operator-() const { return FbxTime(Sub(0, ticks_)); }
FbxTime FbxTime::operator*(int factor) const { return FbxTime(Mul(ticks_, factor)); }
// Multiplies the two raw tick counts, so the factor acts as a plain number held in an FbxTime, not
// as a duration in seconds.
FbxTime FbxTime::operator*(const FbxTime& factor) const { return FbxTime(Mul(ticks_, factor.ticks_)); }

FbxLongLong FbxTime::operator/(const FbxTime& divisor) const {
    if (divisor.ticks_ == 0)
        return 0;
    // The lowest 64-bit value divided by -1 does not fit and is undefined in C++; negating through
    // Sub wraps instead. A zero divisor gives 0.
    if (divisor.ticks_ == -1)
        return Sub(0, ticks_);
    return ticks_ / divisor.ticks_;
}

void FbxTime::SetTime(int hours, int minutes, int seconds, int frames, int fields, EMode mode) {
    FbxLongLong ticks = 0;
    if (Join(Resolve(mode), hours, minutes, seconds, frames, fields, ticks))
        ticks_ = ticks;
}

// The residual is added on top of the field. A residual from GetTime already contains 50 for the
// second field, so passing both back would count that field twice.
void FbxTime::SetTimeWithResidual(int hours, int minutes, int seconds, int frames, int fields, int residual,
                                  EMode mode) {
    const int resolved = Resolve(mode);
    FbxLongLong ticks = 0;
    if (!Join(resolved, hours, minutes, seconds, frames, fields, ticks))
        return;
    ticks_ = residual != 0 ? Add(ticks, ResidualTicks(resolved, residual)) : ticks;
}

bool FbxTime::GetTime(int& hours, int& minutes, int& seconds, int& frames, int& fields, int& residual,
                      EMode mode) const {
    TimeCode code;
    // The outputs are written only on success; for a mode without a time code they keep the
    // caller's values.
    if (!Split(Resolve(mode), ticks_, code))
        return false;
    hours = code.hours;
    minutes = code.minutes;
    seconds = code.seconds;
    frames = code.frames;
    fields = code.fields;
    residual = code.residual;
    return true;
}

// With hours, minutes and seconds at zero the count is linear even in drop-frame mode, where
// JoinDropFrame skips no labels in minute 0: frame 1800 reads back as 1:00;02.
void FbxTime::SetFrame(FbxLongLong frames, EMode mode) {
    FbxLongLong ticks = 0;
    if (Join(Resolve(mode), 0, 0, 0, frames, 0, ticks))
        ticks_ = ticks;
}

// Cuts toward zero, unlike Split: one tick before zero is frame 0 here, but the last frame of hour
// -1 in GetTime.
FbxLongLong FbxTime::GetFrame(EMode mode) const {
    FbxLongLong frameLength = FrameValueOf(Resolve(mode));
    return frameLength > 0 ? ticks_ / frameLength : 0;
}

FbxLongLong FbxTime::GetFieldCount(EMode mode) const {
    FbxLongLong fieldLength = FrameValueOf(Resolve(mode)) / 2;
    return fieldLength > 0 ? ticks_ / fieldLength : 0;
}

int FbxTime::GetResidual(EMode mode) const {
    TimeCode code;
    return Split(Resolve(mode), ticks_, code) ? code.residual : 0;
}

FbxTime FbxTime::SnapToFrame(bool nearest) const {
    TimeCode code;
    const int mode = Table().defaultMode;
    if (!Split(mode, ticks_, code))
        return *this;
    FbxLongLong start = 0;
    // Joining without field and residual gives the start of the frame that holds this time, also
    // for negative times. The snap follows the global mode, not one chosen by the caller.
    Join(mode, code.hours, code.minutes, code.seconds, code.frames, 0, start);
    if (!nearest)
        return FbxTime(start);
    FbxLongLong next = 0;
    Join(mode, code.hours, code.minutes, code.seconds, FbxLongLong(code.frames) + 1, 0, next);
    // The next frame needs no carry, since Join accepts frame 30 of a 30 fps second as the start
    // of the following one. A time exactly halfway goes to the later frame.
    return Sub(next, ticks_) <= Sub(ticks_, start) ? FbxTime(next) : FbxTime(start);
}

void FbxTime::GetTimeString(char* text, std::size_t size, int level, EMode mode, EProtocol protocol) const {
    if (protocol == eDefaultProtocol)
        protocol = Table().defaultProtocol;
    std::string result;
    // Any other protocol leaves the result empty, and CopyText then writes just the terminator.
    if (protocol == eSMPTE)
        result = SmpteText(ticks_, level, Resolve(mode));
    else if (protocol == eFrameCount)
        result = FrameCountText(*this, level, mode);
    CopyText(result, text, size);
}

FbxString FbxTime::GetTimeString(int level, EMode mode, EProtocol protocol) const {
    char text[50];
    GetTimeString(text, sizeof text, level, mode, protocol);
    return FbxString(text);
}

// Text that cannot be read leaves the time as it was; this covers null, empty or longer than 18
// characters, and modes without a time code.
void FbxTime::SetTimeString(const char* text, EMode mode, EProtocol protocol) {
    if (!text)
        return;
    const std::size_t length = std::strlen(text);
    if (length < 1 || length > 18)
        return;
    if (protocol == eDefaultProtocol)
        protocol = Table().defaultProtocol;
    const int resolved = Resolve(mode);

    if (protocol == eSMPTE) {
        // Normalise the separators to ':'; a '.' also marks the residual as tenths.
        std::string normalised;
        bool tenths = false;
        for (const char* p = text; *p; ++p) {
            char c = *p;
            if (c == ' ' || c == ')' || c == '-' || c == ':' || IsDigitChar(c))
                normalised.push_back(c);
            else if (c == '.') {
                normalised.push_back(':');
                tenths = true;
            } else if (c == '(' || c == ';')
                normalised.push_back(':');
            else
                return;
        }
        int numbers[5] = {0, 0, 0, 0, 0};
        int count = 0;
        const char* p = normalised.c_str();
        // Numbers fill from the hours down, so "1:30" is one hour and thirty minutes, and missing
        // parts stay 0.
        while (count < 5) {
            const char* end = nullptr;
            int value = ParseInt32(SkipBlanks(p), &end);
            if (end == SkipBlanks(p))
                break;
            numbers[count++] = value;
            p = SkipBlanks(end);
            if (*p != ':')
                break;
            ++p;
        }
        if (count == 0)
            return;
        int residual = numbers[4];
        // After a '.', a single digit means tenths: "1:02:03:04.5" has residual 50, not 5.
        if (count == 5 && tenths && residual < 10)
            residual *= 10;
        FbxLongLong ticks = 0;
        if (!Join(resolved, numbers[0], numbers[1], numbers[2], numbers[3], 0, ticks))
            return;
        ticks_ = Add(ticks, ResidualTicks(resolved, residual));
        return;
    }
    if (protocol != eFrameCount)
        return;

    double frames = 0.0;
    const char* end = nullptr;
    if (!ParseDouble(text, frames, &end)) {
        // "(n)" and "-(n)": a residual alone.
        const bool negative = text[0] == '-';
        const char* p = negative ? text + 1 : text;
        if (*p != '(')
            return;
        const char* numberEnd = nullptr;
        FbxLongLong n = ParseInt32(p + 1, &numberEnd);
        if (numberEnd == p + 1)
            return;
        if (negative)
            n = n >= 1 ? n - 100 : n + 100;
        FbxLongLong ticks = 0;
        if (!Join(resolved, 0, 0, 0, 0, 0, ticks))
            return;
        ticks_ = n != 0 ? Add(ticks, ResidualTicks(resolved, n)) : ticks;
        return;
    }
    bool hasResidual = false;
    FbxLongLong residual = 0;
    const char* p = end;
    while (IsBlankChar(*p))
        ++p;
    if (*p == '(') {
        const char* numberEnd = nullptr;
        FbxLongLong n = ParseInt32(p + 1, &numberEnd);
        if (numberEnd != p + 1) {
            hasResidual = true;
            // A bracketed residual takes the sign of the text and replaces any fraction of the
            // number.
            residual = text[0] == '-' ? -n : n;
        }
    }
    // Whole frames by floor, so that a fraction always counts forward from them.
    const double whole = std::floor(frames);
    // Without brackets the fraction is rounded to hundredths: -1.25 floors to -2 and leaves 0.75,
    // so 75 is added to frame -2.
    if (!hasResidual)
        residual = SaturatingToInt64(std::floor((frames - whole) * 100.0 + 0.5));
    // Only the bracketed form can be negative here. "-1 (75)" gives -75, then -100 + 75 = -25, so
    // the result is -1.25 frames, matching what FrameCountText prints for it.
    if (residual < 0)
        residual = -100 - residual;
    FbxLongLong ticks = 0;
    if (!Join(resolved, 0, 0, 0, SaturatingToInt32(whole), 0, ticks))
        return;
    ticks_ = residual != 0 ? Add(ticks, ResidualTicks(resolved, residual)) : ticks;
}

FbxLongLong FbxTime::ConvertToTicks(FbxLongLong wholeSeconds, FbxLongLong frames, FbxLongLong frameLength) {
    return Add(Mul(wholeSeconds, kOneSecond), Mul(frames, frameLength));
}

void FbxTime::SplitTicks(FbxLongLong ticks, FbxLongLong frameLength, int& hours, int& minutes, int& seconds,
                         int& frames, FbxLongLong& remainder) {
    FbxLongLong rest = 0;
    hours = static_cast<int>(FloorDiv(ticks, kOneHour, rest));
    minutes = static_cast<int>(rest / kOneMinute);
    rest %= kOneMinute;
    seconds = static_cast<int>(rest / kOneSecond);
    rest %= kOneSecond;
    // Without a usable frame length everything below the second is handed back in the remainder,
    // which avoids a division by zero.
    if (frameLength <= 0) {
        frames = 0;
        remainder = rest;
        return;
    }
    frames = static_cast<int>(rest / frameLength);
    remainder = rest % frameLength;
}

FbxTime::EMode FbxTime::GetGlobalTimeMode() { return Table().defaultMode; }

void FbxTime::SetGlobalTimeMode(EMode mode, double customFrameRate) {
    ModeTable& table = Table();
    // Naming the mode that is already current returns before the custom rate is looked at, so a
    // new rate for an active custom mode has to go through SetCustomFrameRate.
    if (mode == table.defaultMode || !InTable(mode) || mode == eDefaultMode || mode == eFrames30Drop)
        return;
    if (mode == eCustom)
        SetCustomFrameRate(customFrameRate);
    table.defaultMode = mode;
}

FbxTime::EProtocol FbxTime::GetGlobalTimeProtocol() { return Table().defaultProtocol; }

void FbxTime::SetGlobalTimeProtocol(EProtocol protocol) {
    if (protocol == eSMPTE || protocol == eFrameCount || protocol == eDefaultProtocol)
        Table().defaultProtocol = protocol;
}

double FbxTime::GetFrameRate(EMode mode) {
    const int resolved = Resolve(mode);
    return InTable(resolved) ? Table().rows[resolved].frameRate : 0.0;
}

FbxLongLong FbxTime::GetOneFrameValue(EMode mode) { return FrameValueOf(Resolve(mode)); }

const char* FbxTime::GetTimeModeName(EMode mode) {
    // The mode is taken as passed, without Resolve. For the custom mode the pointer leads to a
    // shared buffer that SetCustomFrameRate rewrites in place, so copy the text to keep it.
    return InTable(mode) ? Table().rows[mode].shortName : nullptr;
}

const char* FbxTime::GetTimeModeLongName(EMode mode) {
    return InTable(mode) ? Table().rows[mode].longName : nullptr;
}

int FbxTime::GetLegacyNumber(EMode mode) { return InTable(mode) ? Table().rows[mode].legacyNumber : 0; }

bool FbxTime::IsDropFrame(EMode mode) { return Resolve(mode) == eNTSCDropFrame; }

char FbxTime::GetSeparatorChar(EMode mode) { return IsDropFrame(mode) ? ';' : ':'; }

FbxTime::EMode FbxTime::ConvertLegacyTimeMode(int legacyNumber) {
    // The first row with the number wins. 4 gives the NTSC Drop row, 0 matches the very first row,
    // and an unknown number falls back to 30 fps.
    for (const ModeRow& row : Table().rows)
        if (row.legacyNumber == legacyNumber)
            return static_cast<EMode>(row.mode);
    return eFrames30;
}

// Names must match exactly, short or long: "25" and "PAL" find the same row. Other text is read as
// a number and, if valid, becomes the custom rate for the whole process; the result is eCustom
// even if it was rejected.
FbxTime::EMode FbxTime::ConvertFrameRateToTimeMode(const char* text) {
    if (!text)
        return eCustom;
    for (const ModeRow& row : Table().rows) {
        if (row.mode == 0 && row.legacyNumber == 0)
            continue;
        if ((row.shortName && std::strcmp(text, row.shortName) == 0) ||
            (row.longName && std::strcmp(text, row.longName) == 0))
            return static_cast<EMode>(row.mode);
    }
    double rate = 0.0;
    ParseDouble(text, rate);
    if (IsValidCustomFrameRate(rate))
        SetCustomFrameRate(rate);
    return eCustom;
}

FbxTime::EMode FbxTime::ConvertFrameRateToTimeMode(double frameRate, double precision) {
    const ModeTable& table = Table();
    // The lowest matching mode wins, so 29.97 with a precision of 0.001 gives NTSC Drop rather
    // than NTSC Full. The custom row takes part with its current rate.
    for (int mode = 1; mode < eModesCount; ++mode) {
        double rate = table.rows[mode].frameRate;
        if (rate - precision <= frameRate && frameRate <= rate + precision)
            return static_cast<EMode>(mode);
    }
    return eDefaultMode;
}

bool FbxTime::IsValidCustomFrameRate(double frameRate) {
    // An infinite rate would pass the fraction test with a frame of 0 ticks.
    if (!(frameRate >= 1.0) || !std::isfinite(frameRate))
        return false;
    double ticksPerFrame = (1000.0 / frameRate) * 46186158.0;
    double whole = 0.0;
    // A frame must be a whole number of ticks: 12.5 gives 80 * 46186158 and passes, while 7 leaves
    // a fraction and fails.
    return std::modf(ticksPerFrame, &whole) == 0.0;
}

// Searches upward only, trying the given rate first and then whole numbers: 7 fails and 8 is
// returned. On false, which includes NaN and rates from 6000 up, the output is not written.
bool FbxTime::GetNearestCustomFrameRate(double frameRate, double& nearest) {
    // No rate below 1 is valid: stepping starts there, so the walk ends after
    // at most 6000 steps whatever the start.
    double rate = frameRate < 1.0 ? 1.0 : frameRate;
    while (rate < 6000.0) {
        if (IsValidCustomFrameRate(rate)) {
            nearest = rate;
            return true;
        }
        rate = std::floor(rate) + 1.0;
    }
    return false;
}

void FbxTime::SetCustomFrameRate(double frameRate) {
    if (!IsValidCustomFrameRate(frameRate))
        return;
    ModeTable& table = Table();
    table.rows[kCustomRow].frameRate = frameRate;
    // The buffer holds 20 characters and a terminator, so the cut must come before the copy, which
    // includes the terminator.
    std::string name = FormatGeneral(frameRate).substr(0, kCustomNameLength);
    std::memcpy(table.customName, name.c_str(), name.size() + 1);
}

void FbxTime::GetFrameRateFraction(EMode mode, FbxLongLong& numerator, FbxLongLong& denominator) {
    const int resolved = Resolve(mode);
    switch (resolved) {
    case eNTSCDropFrame:
    case eNTSCFullFrame:
        numerator = 2997002997LL;
        // 2997002997 / 100000000 is 29.97002997; the 59.94 case doubles it by halving the
        // denominator.
        denominator = 100000000LL;
        return;
    case eFilmFullFrame:
        numerator = 2397602397LL;
        denominator = 100000000LL;
        return;
    case eFrames59dot94:
        numerator = 2997002997LL;
        denominator = 50000000LL;
        return;
    default:
        break;
    }
    double rate = GetFrameRate(static_cast<EMode>(resolved));
    if (rate == std::floor(rate)) {
        numerator = SaturatingToInt64(rate);
        denominator = 1;
    } else {
        // Other fractional rates are scaled by the same factor and not reduced: 12.5 becomes
        // 1250000000 / 100000000.
        numerator = SaturatingToInt64(rate * 100000000.0);
        denominator = 100000000LL;
    }
}

FbxString FbxTime::GetTimeModeListText(EProtocol protocol) {
    if (protocol == eDefaultProtocol)
        protocol = Table().defaultProtocol;
    int flag = protocol == eSMPTE ? 1 : protocol == eFrameCount ? 2 : 0;
    FbxString text;
    if (flag == 0)
        return text;
    // Names are joined by '~' in row order, with rows not flagged for the protocol left out, so a
    // position in the list is not a mode number.
    for (const ModeRow& row : Table().rows) {
        if (!(row.protocolFlags & flag) || !row.longName)
            continue;
        if (!text.empty())
            text += '~';
        text += row.longName;
    }
    return text;
}

// The later end is excluded in both directions, so spans that touch never share a time. Both 0 to
// 10 and 10 to 0 contain 0 but not 10, and a span of zero length contains nothing.
bool FbxTimeSpan::IsInside(FbxTime time) const {
    if (start_ <= stop_)
        return start_ <= time && time < stop_;
    return stop_ <= time && time < start_;
}

FbxTimeSpan FbxTimeSpan::Intersect(const FbxTimeSpan& other) const {
    const bool forward = start_ <= stop_;
    // Spans running in opposite directions have no intersection here, even if they overlap; a
    // zero-length span counts as forward. Spans that merely touch also give a default span.
    if (forward != (other.start_ <= other.stop_))
        return FbxTimeSpan();
    if (forward) {
        FbxTime start = start_ > other.start_ ? start_ : other.start_;
        FbxTime stop = stop_ < other.stop_ ? stop_ : other.stop_;
        return start < stop ? FbxTimeSpan(start, stop) : FbxTimeSpan();
    }
    FbxTime start = start_ < other.start_ ? start_ : other.start_;
    FbxTime stop = stop_ > other.stop_ ? stop_ : other.stop_;
    return start > stop ? FbxTimeSpan(start, stop) : FbxTimeSpan();
}

// The direction argument decides which ends grow; the spans' own order is not checked. A gap is
// covered as well: 0 to 10 joined with 20 to 30 in direction 1 becomes 0 to 30.
void FbxTimeSpan::UnionAssignment(const FbxTimeSpan& other, int direction) {
    if (direction == 1) {
        if (other.start_ < start_)
            start_ = other.start_;
        if (other.stop_ > stop_)
            stop_ = other.stop_;
    } else {
        if (other.start_ > start_)
            start_ = other.start_;
        if (other.stop_ < stop_)
            stop_ = other.stop_;
    }
}

void FbxTimeStamp::SetFromLocalTime() {
    using namespace std::chrono;
    // The clock is read once, so the milliseconds belong to the same instant as the seconds; a
    // second read could already fall in the next second.
    const system_clock::time_point now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    platform::ToLocalTime(seconds, local);
    // The C library counts years from 1900 and months from 0.
    mYear = local.tm_year + 1900;
    mMonth = local.tm_mon + 1;
    mDay = local.tm_mday;
    mHour = local.tm_hour;
    mMinute = local.tm_min;
    mSecond = local.tm_sec;
    mMillisecond = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
}

} // namespace fbx
