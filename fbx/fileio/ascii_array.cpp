#include "fbx/fileio/ascii_array.h"

#include <string>
#include <type_traits>

#include "fbx/core/number_text.h"
#include "fbx/fileio/ascii_source.h"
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

// A decimal m / 10^k whose mantissa and power are exact doubles: one
// division gives the correctly rounded value, as the full conversion does.
inline bool ExactDecimal(bool negative, uint64_t mantissa, int digits, int fraction, double& out) {
    if (digits == 0 || digits > 19 || mantissa > (uint64_t(1) << 53) || fraction > 22)
        return false;
    const double magnitude = static_cast<double>(mantissa) / kPowersOfTen[fraction];
    out = negative ? -magnitude : magnitude;
    return true;
}

// Decimal text of at most 19 digits without exponent whose value is exact
// in one division. False for anything else.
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
    if (*p == 'e' || *p == 'E')
        return false;
    return ExactDecimal(negative, mantissa, digits, fraction, out);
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
inline const char* ScanNumber(const char* p, T& value, bool& exact) {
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
        double result;
        exact = ExactDecimal(negative, mantissa, digits, fraction, result);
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
template <typename T> bool FbxIOConvertPlainAsciiArray(FbxIOAsciiSource& source, int32_t declared, T* out) {
    if (!source.HasRawBytes() || declared < 0)
        return false;
    if (source.Cursor() == source.End() && !source.Refill())
        return false;
    int instances = 0;
    int64_t values = 0;
    std::string copy;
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

#define FBX_IO_ASCII_VALUE_TYPE(T)                                                                           \
    template T FbxIOConvertAsciiValue<T>(const char*);                                                       \
    template bool FbxIOConvertPlainAsciiArray<T>(FbxIOAsciiSource&, int32_t, T*);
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
