#include "fbx/fileio/ascii_array.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "fbx/core/number_text.h"
#include "fbx/fileio/ascii_source.h"
#include "fbx/fileio/decode_pool.h"
#include "fbx/fileio/field_instance.h"

namespace fbx {

namespace {

// The conversion of one value text, as the instance getters convert it.
template <typename T> T ConvertText(const char* text) {
    if constexpr (std::is_same<T, float>::value) {
        return FbxIOFlushTinyFloat(RoundToFloat(FbxIOParseFloatingText(text)));
    } else if constexpr (std::is_same<T, double>::value) {
        return FbxIOFlushTinyDouble(FbxIOParseFloatingText(text));
    } else if constexpr (std::is_same<T, bool>::value) {
        return ParseUInt32(text) != 0;
    } else if constexpr (std::is_same<T, int8_t>::value || std::is_same<T, uint8_t>::value ||
                         std::is_same<T, int16_t>::value) {
        return static_cast<T>(ParseInt32(text));
    } else if constexpr (std::is_same<T, uint16_t>::value || std::is_same<T, int32_t>::value ||
                         std::is_same<T, uint32_t>::value) {
        return static_cast<T>(ParseUInt32(text));
    } else if constexpr (std::is_same<T, int64_t>::value) {
        return ParseInt64(text);
    } else {
        return ParseUInt64(text);
    }
}

const double kPowersOfTen[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A decimal m / 10^scale (m x 10^-scale for a negative scale) whose
// mantissa and power of ten are exact doubles: one division or product
// gives the correctly rounded value, as the full conversion does.
inline bool ExactDecimal(bool negative, uint64_t mantissa, int digits, int scale, double& out) {
    if (digits == 0 || digits > 19 || mantissa > (uint64_t(1) << 53) || scale > 22 || scale < -22)
        return false;
    const double magnitude = scale >= 0 ? static_cast<double>(mantissa) / kPowersOfTen[scale]
                                        : static_cast<double>(mantissa) * kPowersOfTen[-scale];
    out = negative ? -magnitude : magnitude;
    return true;
}

// The exponent part of a number at p ("e" or "E", a sign, at most four
// digits): true with p moved past it and its value added to `exponent`.
// False for an "e" without digits or with more, p unmoved.
inline bool ScanExponent(const char*& p, int& exponent) {
    const char* q = p + 1;
    bool negative = false;
    if (*q == '+' || *q == '-')
        negative = *q++ == '-';
    int value = 0, digits = 0;
    while (IsDigitChar(*q) && digits < 5) {
        value = value * 10 + (*q++ - '0');
        ++digits;
    }
    if (digits == 0 || digits > 4)
        return false;
    exponent += negative ? -value : value;
    p = q;
    return true;
}

// Decimal text of at most 19 digits, with or without an exponent, whose
// value is exact in one division or product. False for anything else.
bool FastDecimal(const char* p, double& out) {
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    uint64_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    while (IsDigitChar(*p)) {
        mantissa = mantissa * 10 + static_cast<uint64_t>(*p++ - '0');
        ++digits;
    }
    if (*p == '.') {
        ++p;
        const char* fractionStart = p;
        while (IsDigitChar(*p)) {
            mantissa = mantissa * 10 + static_cast<uint64_t>(*p++ - '0');
            ++digits;
        }
        fraction = static_cast<int>(p - fractionStart);
    }
    int exponent = 0;
    if ((*p == 'e' || *p == 'E') && !ScanExponent(p, exponent))
        return false;
    return ExactDecimal(negative, mantissa, digits, fraction - exponent, out);
}

template <typename T>
constexpr bool kFloating = std::is_same<T, float>::value || std::is_same<T, double>::value;

template <typename T> T FromDouble(double value) {
    if constexpr (std::is_same<T, float>::value)
        return FbxIOFlushTinyFloat(RoundToFloat(value));
    else
        return FbxIOFlushTinyDouble(value);
}

// An integer of at most nine digits, as each integer conversion reads it.
template <typename T> T FromSmallInteger(bool negative, uint32_t magnitude) {
    const int64_t value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    if constexpr (std::is_same<T, bool>::value) {
        return magnitude != 0;
    } else if constexpr (std::is_same<T, int8_t>::value || std::is_same<T, uint8_t>::value ||
                         std::is_same<T, int16_t>::value) {
        return static_cast<T>(static_cast<int32_t>(value));
    } else if constexpr (std::is_same<T, uint16_t>::value || std::is_same<T, int32_t>::value ||
                         std::is_same<T, uint32_t>::value) {
        return static_cast<T>(static_cast<uint32_t>(value));
    } else if constexpr (std::is_same<T, int64_t>::value) {
        return value;
    } else {
        return static_cast<uint64_t>(value);
    }
}

// How the plain-body scanner sees a byte of the file. Plain bytes are those
// the tokeniser takes into words and the block loader passes on unchanged.
enum RawClass : uint8_t { kPlain, kComma, kColon, kBlank, kBreak, kClose, kOther };

struct RawClasses {
    uint8_t table[256];
    RawClasses() {
        for (int c = 0; c < 256; ++c)
            table[c] = (c == 0 || c >= 0x80) ? kOther : kPlain;
        for (char c : {'"', '&', '{', ';'})
            table[static_cast<unsigned char>(c)] = kOther;
        table[static_cast<unsigned char>(',')] = kComma;
        table[static_cast<unsigned char>(':')] = kColon;
        for (char c : {' ', '\t', '\v', '\f'})
            table[static_cast<unsigned char>(c)] = kBlank;
        table[static_cast<unsigned char>('\n')] = table[static_cast<unsigned char>('\r')] = kBreak;
        table[static_cast<unsigned char>('}')] = kClose;
    }
};
const RawClasses kRaw;

inline uint8_t RawClassOf(char c) { return kRaw.table[static_cast<unsigned char>(c)]; }
inline bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// A token no longer than this is converted where it stands; a longer one
// leaves the body to the block loader.
constexpr size_t kLongestToken = FbxIOAsciiSource::kPadding;

// Reads the number at p when the token is one the fast conversions take
// exactly; answers the first byte after the digits read.
template <typename T>
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline const char*
ScanNumber(const char* p, T& value, bool& exact) {
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    if constexpr (kFloating<T>) {
        uint64_t mantissa = 0;
        const char* start = p;
        while (IsDigit(*p))
            mantissa = mantissa * 10 + static_cast<uint64_t>(*p++ - '0');
        int digits = static_cast<int>(p - start);
        int fraction = 0;
        if (*p == '.') {
            const char* fractionStart = ++p;
            while (IsDigit(*p))
                mantissa = mantissa * 10 + static_cast<uint64_t>(*p++ - '0');
            fraction = static_cast<int>(p - fractionStart);
            digits += fraction;
        }
        int exponent = 0;
        double result;
        exact = (*p != 'e' && *p != 'E') || ScanExponent(p, exponent);
        exact = exact && ExactDecimal(negative, mantissa, digits, fraction - exponent, result);
        if (exact)
            value = FromDouble<T>(result);
    } else {
        uint32_t magnitude = 0;
        const char* start = p;
        while (IsDigit(*p))
            magnitude = magnitude * 10 + static_cast<uint32_t>(*p++ - '0');
        const ptrdiff_t digits = p - start;
        exact = digits > 0 && digits <= 9;
        if (exact)
            value = FromSmallInteger<T>(negative, magnitude);
    }
    return p;
}

// A piece of a window: values each ended by a comma, with blanks and line
// breaks around them, and nothing else; exactly `expected` of them. False
// for any other piece (the window is then read the general way).
template <typename T> bool ConvertStrictPiece(const char* p, const char* end, T* out, int64_t expected);

// Windows of at most this size are converted in pieces beside each other;
// shorter runs are read at once.
constexpr size_t kWindow = size_t(8) << 20;
constexpr size_t kSmallestWindow = size_t(256) << 10;
constexpr unsigned kPiecesPerThread = 4;
// A window is read for about this many bytes per value still to come, so
// that the bytes read past a medium array's end stay few.
constexpr uint64_t kWindowBytesPerValue = 12;

size_t WindowFor(int64_t valuesLeft) {
    const uint64_t wanted = static_cast<uint64_t>(valuesLeft) * kWindowBytesPerValue;
    return wanted < kSmallestWindow ? kSmallestWindow : wanted > kWindow ? kWindow : static_cast<size_t>(wanted);
}

// The values of the window from p on, converted on the pool's threads:
// their number (p then follows the last one's comma), or 0, with p and the
// values left as they were, when the run is short or not of that form.
// `close` is the body's closing brace, or null when the bytes read may hold
// it anywhere; past the bytes read, `closeBeyond`. A brace before it can
// only stand where the strict form fails, so the window then fails too.
template <typename T>
int64_t ConvertWindowOnPool(const char*& p, const char* end, const char* close, bool closeBeyond, T* out,
                            int64_t room, FbxIODecodePool& pool) {
    const size_t available = static_cast<size_t>(end - p);
    if (available < kSmallestWindow)
        return 0;
    const char* limit = p + (available < kWindow ? available : kWindow);
    if (close != nullptr)
        limit = std::min(limit, close);
    else if (!closeBeyond)
        if (const void* brace = std::memchr(p, '}', static_cast<size_t>(limit - p)))
            limit = static_cast<const char*>(brace);
    const char* stop = limit;
    while (stop > p && stop[-1] != ',')
        --stop;
    if (static_cast<size_t>(stop - p) < kSmallestWindow)
        return 0;
    // Pieces of about equal length, each ending right after a comma; a few
    // for each thread, so that the others take over the pieces of one that
    // the system holds back.
    const unsigned pieces = kPiecesPerThread * (pool.GetWorkerCount() + 1);
    std::vector<const char*> starts(pieces + 1, stop);
    starts[0] = p;
    for (unsigned i = 1; i < pieces; ++i) {
        const char* from = std::max(starts[i - 1], p + static_cast<size_t>(stop - p) / pieces * i);
        const void* comma = std::memchr(from, ',', static_cast<size_t>(stop - from));
        starts[i] = comma != nullptr ? static_cast<const char*>(comma) + 1 : stop;
    }
    // Each piece holds as many values as commas, when it has the strict
    // form: counted first, beside each other, for where each piece's values go.
    std::vector<int64_t> first(pieces + 1, 0);
    FbxIODecodePool::Group group;
    for (unsigned i = 1; i < pieces; ++i)
        pool.Post(group, [&, i] { first[i + 1] = std::count(starts[i], starts[i + 1], ','); });
    first[1] = std::count(starts[0], starts[1], ',');
    pool.Wait(group);
    for (unsigned i = 1; i < pieces; ++i)
        first[i + 1] += first[i];
    if (first[pieces] > room)
        return 0;
    std::vector<char> ok(pieces, 0);
    for (unsigned i = 1; i < pieces; ++i)
        pool.Post(group, [&, i] {
            ok[i] = ConvertStrictPiece(starts[i], starts[i + 1], out + first[i], first[i + 1] - first[i]);
        });
    ok[0] = ConvertStrictPiece(starts[0], starts[1], out, first[1]);
    pool.Wait(group);
    if (std::find(ok.begin(), ok.end(), 0) != ok.end())
        return 0;
    p = stop;
    return first[pieces];
}

} // namespace

template <typename T> T FbxIOConvertAsciiValue(const char* text) {
    if constexpr (kFloating<T>) {
        double value;
        if (FastDecimal(text, value))
            return FromDouble<T>(value);
    }
    return ConvertText<T>(text);
}

// The block loader cuts a body of plain bytes into the same tokens as this
// scan does: blanks, line breaks and empty tokens (a lone ',' or ':') between
// tokens are passed over; a word ended by ':' is a name; a word ended by ',',
// a line break or the closing brace is a value; a word ended by a blank is a
// value unless a ':' follows on its line. The text the loader gathers differs
// from the file's bytes only in blanks after line breaks, which change no token.
template <typename T>
bool FbxIOConvertPlainAsciiArray(FbxIOAsciiSource& source, int32_t declared, T* out, FbxIODecodePool* pool,
                                 uint64_t closingBrace) {
    if (!source.HasRawBytes() || declared < 0)
        return false;
    if (source.Cursor() == source.End() && !source.Refill())
        return false;
    int instances = 0;
    int64_t values = 0;
    std::string copy;
    bool onPool = pool != nullptr && pool->GetWorkerCount() > 0 &&
                  static_cast<uint64_t>(declared) * 2 >= kSmallestWindow;
    const char* p = source.Cursor();
    const char* end = source.End();
    // The last look for a ':' after a blank stopped here: a look from any
    // blank before it, after the same word run, stops there too.
    const char* lookStop = nullptr;
    auto refill = [&]() {
        source.SetCursor(p);
        const bool more = source.Refill();
        p = source.Cursor();
        end = source.End();
        lookStop = nullptr;
        return more;
    };
    for (;;) {
        // Between tokens.
        uint8_t cls;
        for (;;) {
            cls = RawClassOf(*p);
            if (cls == kBlank || cls == kBreak || cls == kComma || cls == kColon) {
                ++p;
                continue;
            }
            if (p < end)
                break;
            if (!refill())
                return false; // the file ends inside the body
        }
        if (cls == kClose)
            return instances == 1 && values == declared;
        if (cls != kPlain)
            return false;
        if (static_cast<size_t>(end - p) < kLongestToken)
            refill();
        if (instances == 1 && onPool) {
            // A long run: in large windows, on the pool's threads, for as
            // long as the windows take the strict form.
            source.SetCursor(p);
            (void)source.Ensure(WindowFor(declared - values)); // near the file's end the window is what is left
            p = source.Cursor();
            end = source.End();
            lookStop = nullptr;
            const uint64_t at = source.PositionOf(p);
            const bool closeKnown = closingBrace != 0 && closingBrace >= at;
            const bool closeRead = closeKnown && closingBrace - at < static_cast<uint64_t>(end - p);
            const int64_t converted =
                ConvertWindowOnPool<T>(p, end, closeRead ? p + (closingBrace - at) : nullptr,
                                       closeKnown && !closeRead, out + values, declared - values, *pool);
            onPool = converted > 0;
            values += converted;
            if (onPool)
                continue; // between tokens again
        }
        if (instances == 1) {
            // The common run: numbers that the fast conversions take, each
            // ended by a comma; anything else goes the general way below.
            const char* const first = p;
            while (static_cast<size_t>(end - p) > kLongestToken && values < declared) {
                T value{};
                bool exact = false;
                const char* q = ScanNumber<T>(p, value, exact);
                if (!exact || *q != ',')
                    break;
                out[values++] = value;
                p = q + 1;
            }
            if (p != first)
                continue; // between tokens again
        }
        // A token: a number converted as it is scanned, or any other word.
        T value{};
        bool exact = false;
        const char* q = ScanNumber<T>(p, value, exact);
        if (RawClassOf(*q) == kPlain) {
            exact = false;
            while (RawClassOf(*q) == kPlain)
                ++q;
        }
        if (q >= end || static_cast<size_t>(q - p) >= kLongestToken)
            return false;
        const char* next = q + 1;
        switch (RawClassOf(*q)) {
        case kColon:
            // A name: only the first token may be one.
            if (instances != 0)
                return false;
            instances = 1;
            p = next;
            continue;
        case kComma:
        case kBreak:
            break;
        case kClose:
            next = q;
            break;
        case kBlank: {
            // A name with blanks inside when a ':' follows on the line.
            if (lookStop == nullptr || q >= lookStop) {
                const char* r = q;
                while (RawClassOf(*r) == kBlank || RawClassOf(*r) == kPlain)
                    ++r;
                if (r >= end || RawClassOf(*r) == kColon || RawClassOf(*r) == kOther)
                    return false;
                lookStop = r;
            }
            next = q;
            break;
        }
        default:
            return false;
        }
        // A value; values before any name make the record too.
        if (instances == 0)
            instances = 1;
        if (values >= declared)
            return false;
        if (!exact) {
            copy.assign(p, static_cast<size_t>(q - p));
            value = FbxIOConvertAsciiValue<T>(copy.c_str());
        }
        out[values++] = value;
        p = next;
    }
}

namespace {

template <typename T> bool ConvertStrictPiece(const char* p, const char* end, T* out, int64_t expected) {
    auto isSpace = [](char c) {
        const uint8_t cls = RawClassOf(c);
        return cls == kBlank || cls == kBreak;
    };
    char copy[kLongestToken + 1];
    for (int64_t n = 0;;) {
        while (p < end && isSpace(*p))
            ++p;
        if (p == end)
            return n == expected;
        if (RawClassOf(*p) != kPlain || n == expected)
            return false;
        T value{};
        bool exact = false;
        const char* q = ScanNumber<T>(p, value, exact);
        if (RawClassOf(*q) == kPlain) {
            exact = false;
            while (RawClassOf(*q) == kPlain)
                ++q;
        }
        const size_t length = static_cast<size_t>(q - p);
        if (length >= kLongestToken)
            return false;
        if (!exact) {
            std::memcpy(copy, p, length);
            copy[length] = '\0';
            value = FbxIOConvertAsciiValue<T>(copy);
        }
        out[n++] = value;
        p = q;
        while (p < end && isSpace(*p))
            ++p;
        if (p == end || *p != ',')
            return false;
        ++p;
    }
}

} // namespace

#define FBX_IO_ASCII_VALUE_TYPE(T)                                                                           \
    template T FbxIOConvertAsciiValue<T>(const char*);                                                       \
    template bool FbxIOConvertPlainAsciiArray<T>(FbxIOAsciiSource&, int32_t, T*, FbxIODecodePool*, uint64_t);
FBX_IO_ASCII_VALUE_TYPE(bool)
FBX_IO_ASCII_VALUE_TYPE(int8_t)
FBX_IO_ASCII_VALUE_TYPE(uint8_t)
FBX_IO_ASCII_VALUE_TYPE(int16_t)
FBX_IO_ASCII_VALUE_TYPE(uint16_t)
FBX_IO_ASCII_VALUE_TYPE(int32_t)
FBX_IO_ASCII_VALUE_TYPE(uint32_t)
FBX_IO_ASCII_VALUE_TYPE(int64_t)
FBX_IO_ASCII_VALUE_TYPE(uint64_t)
FBX_IO_ASCII_VALUE_TYPE(float)
FBX_IO_ASCII_VALUE_TYPE(double)
#undef FBX_IO_ASCII_VALUE_TYPE

} // namespace fbx
