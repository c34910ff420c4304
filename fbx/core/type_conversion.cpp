/*
 * Copies, compares, allocates and frees values that are known only by a void pointer and an
 * EFbxType code. FbxTypeCopy checks its arguments and picks a helper by the source type; the
 * helper then switches on the destination type and returns false for a pair it does not convert.
 * Integers travel between the helpers as 64-bit patterns, and texts go through the number
 * formatting and parsing functions. The public functions each switch on the same codes, so a new
 * type has to be added to every one of them. No state is kept between calls.
 */
#include "fbx/core/type_conversion.h"

#include <climits>
#include <cstring>

#include "fbx/core/date_time.h"
#include "fbx/core/distance.h"
#include "fbx/core/fbx_blob.h"
#include "fbx/core/fbx_time.h"
#include "fbx/core/half_float.h"
#include "fbx/core/number_text.h"

namespace fbx {

namespace {

// Scalars are read and written through memcpy: a page may hold them at any
// alignment, and a bool byte may hold any value.
template <typename T> inline T Load(const void* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

template <typename T> inline void Store(void* p, T value) { std::memcpy(p, &value, sizeof value); }

// Relies on eFbxChar being the first usable code and eFbxDateTime the last; a code added after
// eFbxDateTime is refused until this range is widened.
inline bool ValidCode(EFbxType type) { return type >= eFbxChar && type <= eFbxDateTime; }

// Bool is left out on purpose of the callers' logic: CopyFromReal sends the codes listed here
// through truncation, which would turn 0.5 into false, whereas its bool case tests for nonzero and
// gives true.
inline bool IsIntegerCode(EFbxType type) {
    switch (type) {
    case eFbxChar:
    case eFbxUChar:
    case eFbxShort:
    case eFbxUShort:
    case eFbxUInt:
    case eFbxLongLong:
    case eFbxULongLong:
    case eFbxInt:
    case eFbxEnum:
        return true;
    default:
        return false;
    }
}

// An integer destination keeps the low bits of the 64-bit value.
void StoreInteger(void* destination, EFbxType type, std::uint64_t bits) {
    // Signed and unsigned codes of one width share a store because the bit pattern is the same.
    // The value 300 stored as eFbxChar leaves 44 (300 - 256), and -1 stored as eFbxUShort reads
    // back as 65535.
    switch (type) {
    case eFbxChar:
    case eFbxUChar:
        Store<std::uint8_t>(destination, static_cast<std::uint8_t>(bits));
        break;
    case eFbxShort:
    case eFbxUShort:
        Store<std::uint16_t>(destination, static_cast<std::uint16_t>(bits));
        break;
    case eFbxUInt:
    case eFbxInt:
    case eFbxEnum:
        Store<std::uint32_t>(destination, static_cast<std::uint32_t>(bits));
        break;
    // Meant for the two 64-bit codes. Any other code would also get eight bytes written, so
    // callers must pass integer codes only.
    default:
        Store<std::uint64_t>(destination, bits);
        break;
    }
}

// The 64-bit value of an integer or bool source: sign-extended from the
// signed codes, zero-extended from the unsigned ones and from the bool byte.
std::uint64_t LoadIntegerBits(const void* source, EFbxType type) {
    // The byte 0xFF gives -1 as eFbxChar and 255 as eFbxUChar, so a wider destination receives the
    // right number. The default case serves both 64-bit codes, for which signedness makes no
    // difference at this point.
    switch (type) {
    case eFbxChar:
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(Load<std::int8_t>(source)));
    case eFbxUChar:
    case eFbxBool:
        return Load<std::uint8_t>(source);
    case eFbxShort:
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(Load<std::int16_t>(source)));
    case eFbxUShort:
        return Load<std::uint16_t>(source);
    case eFbxUInt:
        return Load<std::uint32_t>(source);
    case eFbxInt:
    case eFbxEnum:
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(Load<std::int32_t>(source)));
    default:
        return Load<std::uint64_t>(source);
    }
}

// The numeric value of an integer source as a double: unsigned for 5 and 7.
double IntegerAsDouble(std::uint64_t bits, EFbxType type) {
    // The choice matters for eFbxULongLong: with all bits set it gives about 1.8e19, where the
    // signed reading would give -1. The narrower unsigned codes were zero-extended and come out
    // the same either way.
    if (type == eFbxULongLong || type == eFbxUInt || type == eFbxUChar || type == eFbxUShort)
        return static_cast<double>(bits);
    return static_cast<double>(static_cast<std::int64_t>(bits));
}

// Converts straight to float instead of going through IntegerAsDouble, so the value is rounded
// once. A 64-bit source gets here only on its way to a half float, since IntegerTargets refuses it
// eFbxFloat.
float IntegerAsFloat(std::uint64_t bits, EFbxType type) {
    if (type == eFbxULongLong || type == eFbxUInt || type == eFbxUChar || type == eFbxUShort)
        return static_cast<float>(bits);
    return static_cast<float>(static_cast<std::int64_t>(bits));
}

// Which destinations an integer or bool source converts to (bit per code).
constexpr unsigned Bit(EFbxType type) { return 1u << type; }
// Destinations open to every integer and bool source. eFbxFloat is missing because the 64-bit
// sources do not convert to it; the other sources add it in IntegerTargets. Codes must stay below
// the width of unsigned for Bit to work.
constexpr unsigned kNumberTargets = Bit(eFbxHalfFloat) | Bit(eFbxBool) | Bit(eFbxDouble) | Bit(eFbxDouble2) |
                                    Bit(eFbxDouble3) | Bit(eFbxString) | Bit(eFbxBlob);
constexpr unsigned kAllIntegers = Bit(eFbxChar) | Bit(eFbxUChar) | Bit(eFbxShort) | Bit(eFbxUShort) |
                                  Bit(eFbxUInt) | Bit(eFbxLongLong) | Bit(eFbxULongLong) | Bit(eFbxInt) |
                                  Bit(eFbxEnum);

// The table is not symmetric: a short is refused for the 8-bit codes, while an int is accepted for
// them and loses its high bits. So 300 held as eFbxShort does not convert to eFbxChar, but 300
// held as eFbxInt does and becomes 44.
unsigned IntegerTargets(EFbxType source) {
    switch (source) {
    case eFbxChar:
    case eFbxUChar:
    case eFbxBool:
    case eFbxInt:
    case eFbxEnum:
        return kAllIntegers | kNumberTargets | Bit(eFbxFloat);
    case eFbxShort:
        return (kAllIntegers & ~(Bit(eFbxChar) | Bit(eFbxUChar))) | kNumberTargets | Bit(eFbxFloat);
    // An unsigned short is also refused for eFbxShort, which could not hold values above 32767.
    case eFbxUShort:
        return (kAllIntegers & ~(Bit(eFbxChar) | Bit(eFbxUChar) | Bit(eFbxShort))) | kNumberTargets |
               Bit(eFbxFloat);
    case eFbxUInt:
        return Bit(eFbxUInt) | Bit(eFbxInt) | Bit(eFbxEnum) | Bit(eFbxLongLong) | Bit(eFbxULongLong) |
               kNumberTargets | Bit(eFbxFloat);
    default: // 6 and 7: not to float
        return Bit(eFbxUInt) | Bit(eFbxInt) | Bit(eFbxEnum) | Bit(eFbxLongLong) | Bit(eFbxULongLong) |
               kNumberTargets;
    }
}

// Spreads one number over all components, so 0.5 becomes (0.5, 0.5, 0.5) in an eFbxDouble3. Any
// code other than eFbxDouble and eFbxDouble2 writes three doubles, so the callers pass only these
// three codes.
void StoreDoubles(void* destination, EFbxType type, double value) {
    const int count = type == eFbxDouble ? 1 : type == eFbxDouble2 ? 2 : 3;
    double values[3] = {value, value, value};
    std::memcpy(destination, values, sizeof(double) * static_cast<size_t>(count));
}

bool StoreBytes(void* destination, const void* bytes, std::size_t size) {
    // The blob takes its length as an int. A larger size is refused before the cast, and the
    // destination keeps its old content.
    if (size > static_cast<std::size_t>(INT_MAX))
        return false;
    *static_cast<FbxBlob*>(destination) = FbxBlob(bytes, static_cast<int>(size));
    return true;
}

// Puts a bare comma between the components, with no space and none at the end.
std::string JoinFixed(const double* values, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += ',';
        text += FormatFixed(values[i]);
    }
    return text;
}

bool CopyFromInteger(void* destination, EFbxType destinationType, const void* source, EFbxType sourceType) {
    // This test has to come before the switch: its default case writes an integer, so without the
    // test a destination such as eFbxDateTime would be overwritten with raw bytes.
    if (!(IntegerTargets(sourceType) & Bit(destinationType)))
        return false;
    const std::uint64_t bits = LoadIntegerBits(source, sourceType);
    const bool isBool = sourceType == eFbxBool;
    // Where a bool counts as a number it is 0 or 1, whatever its byte.
    const std::uint64_t numberBits = isBool ? (bits != 0 ? 1 : 0) : bits;
    // A normalised bool is treated as unsigned; for 0 and 1 any integer code would give the same
    // number.
    const EFbxType numberType = isBool ? eFbxUChar : sourceType;
    switch (destinationType) {
    case eFbxBool:
        // A bool source hands its byte on unchanged, so 2 stays 2. Other sources are tested as a
        // whole: 256 gives 1, although its low byte is 0.
        Store<std::uint8_t>(destination,
                            isBool ? static_cast<std::uint8_t>(bits) : static_cast<std::uint8_t>(bits != 0));
        return true;
    case eFbxHalfFloat:
        Store(destination, FbxHalfFloat(IntegerAsFloat(numberBits, numberType)));
        return true;
    case eFbxFloat:
        Store(destination, IntegerAsFloat(numberBits, numberType));
        return true;
    case eFbxDouble:
    case eFbxDouble2:
    case eFbxDouble3:
        StoreDoubles(destination, destinationType, IntegerAsDouble(numberBits, numberType));
        return true;
    case eFbxString:
        if (isBool)
            *static_cast<FbxString*>(destination) = bits != 0 ? "true" : "false";
        else
            *static_cast<FbxString*>(destination) =
                FormatInt(static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)));
        return true;
    case eFbxBlob: {
        // The blob gets the source's own bytes in memory order, one to eight of them depending on
        // the code, so the buffer of eight is enough for every source allowed here.
        const std::size_t size = FbxTypeSizeof(sourceType);
        unsigned char bytes[8];
        std::memcpy(bytes, source, size);
        return StoreBytes(destination, bytes, size);
    }
    // Only integer destinations are left, thanks to the test at the top. They take bits and not
    // numberBits, so a bool byte of 2 arrives as 2 in an integer but as 1.0 in a double.
    default:
        StoreInteger(destination, destinationType, bits);
        return true;
    }
}

// Float and double sources: truncation toward zero for the integers.
bool CopyFromReal(void* destination, EFbxType destinationType, const void* source, EFbxType sourceType) {
    // Remembers the source width, because a float source is later stored from its own bits and not
    // from the widened double.
    const bool isFloat = sourceType == eFbxFloat;
    const double value = isFloat ? static_cast<double>(Load<float>(source)) : Load<double>(source);
    if (IsIntegerCode(destinationType)) {
        // eFbxULongLong has a conversion of its own because its upper half does not fit a signed
        // 64-bit value. The other codes go through the signed one and then keep the low bits:
        // 300.7 becomes 300 and ends as 44 in an eFbxChar, and -1.5 becomes -1 and ends as 65535
        // in an eFbxUShort.
        const std::uint64_t bits = destinationType == eFbxULongLong
                                       ? SaturatingToUInt64(value)
                                       : static_cast<std::uint64_t>(SaturatingToInt64(value));
        StoreInteger(destination, destinationType, bits);
        return true;
    }
    switch (destinationType) {
    case eFbxHalfFloat:
        // Only a double needs RoundToFloat on the way to the half; a float goes in as it was read.
        Store(destination, FbxHalfFloat(isFloat ? Load<float>(source) : RoundToFloat(value)));
        return true;
    case eFbxBool:
        // Any nonzero value is true, 0.25 included. A NaN also compares unequal to zero and gives
        // 1, while -0.0 gives 0.
        Store<std::uint8_t>(destination, value != 0.0 ? 1 : 0);
        return true;
    case eFbxFloat:
        Store(destination, isFloat ? Load<float>(source) : RoundToFloat(value));
        return true;
    case eFbxDouble:
    case eFbxDouble2:
    case eFbxDouble3:
        StoreDoubles(destination, destinationType, value);
        return true;
    case eFbxString:
        *static_cast<FbxString*>(destination) = FormatFixed(value);
        return true;
    case eFbxBlob: {
        unsigned char bytes[8];
        // The blob keeps the width of the source: four bytes from a float, eight from a double.
        const std::size_t size = isFloat ? sizeof(float) : sizeof(double);
        std::memcpy(bytes, source, size);
        return StoreBytes(destination, bytes, size);
    }
    // Among the refused destinations is eFbxDouble4: one number fills two or three components, but
    // not four.
    default:
        return false;
    }
}

// Half floats widen to float, double and the two- and three-component vectors and turn into text
// or bytes. Integers and bool are not among the destinations, unlike for float and double sources.
bool CopyFromHalf(void* destination, EFbxType destinationType, const void* source) {
    const FbxHalfFloat half = Load<FbxHalfFloat>(source);
    const float value = half.ToFloat();
    switch (destinationType) {
    // Stores the half as it was read instead of converting the float back, so its bits stay the
    // same.
    case eFbxHalfFloat:
        Store(destination, half);
        return true;
    case eFbxFloat:
        Store(destination, value);
        return true;
    case eFbxDouble:
    case eFbxDouble2:
    case eFbxDouble3:
        StoreDoubles(destination, destinationType, static_cast<double>(value));
        return true;
    case eFbxString:
        *static_cast<FbxString*>(destination) = FormatFixed(static_cast<double>(value));
        return true;
    case eFbxBlob:
        return StoreBytes(destination, &half, sizeof half);
    default:
        return false;
    }
}

// Codes 13 to 16: count doubles, the matrix as sixteen.
bool CopyFromDoubles(void* destination, EFbxType destinationType, const void* source, EFbxType sourceType) {
    // The last branch stands for the matrix, so only the four codes from eFbxDouble2 to
    // eFbxDouble4x4 may be passed in; any other would read sixteen doubles from the source.
    const int count = sourceType == eFbxDouble2   ? 2
                      : sourceType == eFbxDouble3 ? 3
                      : sourceType == eFbxDouble4 ? 4
                                                  : 16;
    double values[16];
    std::memcpy(values, source, sizeof(double) * static_cast<size_t>(count));
    switch (destinationType) {
    // Only the first component survives: (1, 2, 3) gives 1.
    case eFbxDouble:
        Store(destination, values[0]);
        return true;
    case eFbxString:
        // A matrix shows its first row only.
        *static_cast<FbxString*>(destination) = JoinFixed(values, count == 16 ? 4 : count);
        return true;
    case eFbxBlob:
        return StoreBytes(destination, values, sizeof(double) * static_cast<size_t>(count));
    default:
        break;
    }
    // Equal codes are handled after the switch, which covers only the destinations that treat all
    // four sources alike.
    if (destinationType == sourceType) {
        std::memcpy(destination, values, sizeof(double) * static_cast<size_t>(count));
        return true;
    }
    // Three into four keeps the destination's fourth; four into three drops it.
    if ((sourceType == eFbxDouble3 && destinationType == eFbxDouble4) ||
        (sourceType == eFbxDouble4 && destinationType == eFbxDouble3)) {
        // With a destination of (0, 0, 0, 9), the source (1, 2, 3) leaves (1, 2, 3, 9).
        std::memcpy(destination, values, sizeof(double) * 3);
        return true;
    }
    // Other size changes are refused, for example two components into three or a matrix into four.
    return false;
}

// Text converts to the integers, bool, double, string, blob and date-time. Except for a blob that
// is too large and a date-time, the result is true for these whatever the text says, so true does
// not prove that the text was a number.
bool CopyFromString(void* destination, EFbxType destinationType, const FbxString& text) {
    const char* chars = text.c_str();
    switch (destinationType) {
    case eFbxChar:
    case eFbxUChar:
    case eFbxShort:
    case eFbxUShort:
    case eFbxInt:
    case eFbxEnum:
        // The narrow codes are parsed as 32-bit numbers and then cut to their low bits, so "300"
        // leaves 44 in an eFbxChar.
        StoreInteger(destination, destinationType,
                     static_cast<std::uint64_t>(static_cast<std::int64_t>(ParseInt32(chars))));
        return true;
    // From here on the wider integer codes use parsers of their own, since ParseInt32 cannot
    // return values such as 4294967295.
    case eFbxUInt:
        Store(destination, ParseUInt32(chars));
        return true;
    case eFbxLongLong:
        Store(destination, ParseInt64(chars));
        return true;
    case eFbxULongLong:
        Store(destination, ParseUInt64(chars));
        return true;
    case eFbxBool:
        // Only the exact text "true" counts; "True" and "1" both give 0.
        Store<std::uint8_t>(destination, text == "true" ? 1 : 0);
        return true;
    case eFbxDouble: {
        // The parser's result is not looked at; the initial 0.0 makes sure that a defined value is
        // stored if the parser leaves the variable alone.
        double value = 0.0;
        ParseDouble(chars, value);
        Store(destination, value);
        return true;
    }
    case eFbxString:
        *static_cast<FbxString*>(destination) = text;
        return true;
    case eFbxBlob:
        // The blob holds the characters without a terminating zero, so "abc" gives three bytes.
        return StoreBytes(destination, text.data(), text.size());
    case eFbxDateTime:
        // The one destination here where the parser's own result is returned to the caller.
        return static_cast<FbxDateTime*>(destination)->FromString(chars);
    // eFbxFloat, eFbxHalfFloat and the vectors end here as well: among the real types, text
    // converts only to eFbxDouble.
    default:
        return false;
    }
}

bool CopyFromTime(void* destination, EFbxType destinationType, const FbxTime& time) {
    switch (destinationType) {
    case eFbxDouble:
        // The tick count is divided by a fixed number and keeps its fraction: 23093079000 ticks
        // give 0.5.
        Store(destination, static_cast<double>(time.Get()) / 46186158000.0);
        return true;
    case eFbxString: {
        char text[128];
        time.GetTimeString(text, sizeof text, 5, FbxTime::eDefaultMode, FbxTime::eDefaultProtocol);
        *static_cast<FbxString*>(destination) = text;
        return true;
    }
    case eFbxTime:
        *static_cast<FbxTime*>(destination) = time;
        return true;
    case eFbxBlob: {
        // The blob gets the 64-bit tick count itself and not the bytes of the FbxTime object.
        const FbxLongLong ticks = time.Get();
        return StoreBytes(destination, &ticks, sizeof ticks);
    }
    default:
        return false;
    }
}

// The numeric destinations take InternalValue, while the text is built from GetValue followed by a
// space and the unit name. A number read back from the text is therefore not taken from the same
// accessor as the numeric copy.
bool CopyFromDistance(void* destination, EFbxType destinationType, const FbxDistance& distance) {
    switch (destinationType) {
    case eFbxHalfFloat:
        Store(destination, FbxHalfFloat(distance.InternalValue()));
        return true;
    case eFbxFloat:
        Store(destination, distance.InternalValue());
        return true;
    case eFbxDouble:
        Store(destination, static_cast<double>(distance.InternalValue()));
        return true;
    case eFbxString:
        *static_cast<FbxString*>(destination) =
            FormatFixed(static_cast<double>(distance.GetValue())) + " " + distance.GetUnitName();
        return true;
    case eFbxDistance:
        *static_cast<FbxDistance*>(destination) = distance;
        return true;
    default:
        return false;
    }
}

} // namespace

// For strings, blobs, distances and date-times this is the size of the C++ object, not of the
// content it holds. The integer sizes must agree with the widths used in LoadIntegerBits and
// StoreInteger. Unknown codes give 0.
std::size_t FbxTypeSizeof(EFbxType type) {
    switch (type) {
    case eFbxChar:
    case eFbxUChar:
    case eFbxBool:
        return 1;
    case eFbxShort:
    case eFbxUShort:
    case eFbxHalfFloat:
        return 2;
    case eFbxUInt:
    case eFbxInt:
    case eFbxFloat:
    case eFbxEnum:
        return 4;
    case eFbxLongLong:
    case eFbxULongLong:
    case eFbxDouble:
    case eFbxTime:
    case eFbxReference:
        return 8;
    case eFbxDouble2:
        return sizeof(FbxDouble2);
    case eFbxDouble3:
        return sizeof(FbxDouble3);
    case eFbxDouble4:
        return sizeof(FbxDouble4);
    case eFbxDouble4x4:
        return sizeof(FbxDouble4x4);
    case eFbxString:
        return sizeof(FbxString);
    case eFbxBlob:
        return sizeof(FbxBlob);
    case eFbxDistance:
        return sizeof(FbxDistance);
    case eFbxDateTime:
        return sizeof(FbxDateTime);
    default:
        return 0;
    }
}

// Numbers start at zero and the class types are default-constructed. The caller owns the result
// and has to release it through FbxTypeDeallocate with the same code, because only the code tells
// which type to delete. An unknown code gives null.
void* FbxTypeAllocate(EFbxType type) {
    switch (type) {
    case eFbxChar:
        return new FbxChar(0);
    case eFbxUChar:
        return new FbxUChar(0);
    case eFbxShort:
        return new FbxShort(0);
    case eFbxUShort:
        return new FbxUShort(0);
    case eFbxUInt:
        return new FbxUInt(0);
    case eFbxLongLong:
        return new FbxLongLong(0);
    case eFbxULongLong:
        return new FbxULongLong(0);
    case eFbxHalfFloat:
        return new FbxHalfFloat();
    case eFbxBool:
        return new FbxBool(false);
    // Enums are held as FbxInt, and FbxTypeDeallocate deletes them as the same type.
    case eFbxInt:
    case eFbxEnum:
        return new FbxInt(0);
    case eFbxFloat:
        return new FbxFloat(0.0f);
    case eFbxDouble:
        return new FbxDouble(0.0);
    case eFbxDouble2:
        return new FbxDouble2();
    case eFbxDouble3:
        return new FbxDouble3();
    case eFbxDouble4:
        return new FbxDouble4();
    case eFbxDouble4x4:
        return new FbxDouble4x4();
    case eFbxString:
        return new FbxString();
    case eFbxTime:
        return new FbxTime();
    case eFbxReference:
        return new FbxReference(nullptr);
    case eFbxBlob:
        return new FbxBlob();
    case eFbxDistance:
        return new FbxDistance();
    case eFbxDateTime:
        return new FbxDateTime();
    default:
        return nullptr;
    }
}

bool FbxTypeDeallocate(EFbxType type, void* value) {
    // Must come before the switch, whose default case deletes the value as an FbxDateTime; an
    // unknown code would otherwise end up there. For a valid code a null value is accepted and the
    // result is true.
    if (!ValidCode(type))
        return false;
    switch (type) {
    case eFbxChar:
        delete static_cast<FbxChar*>(value);
        break;
    case eFbxUChar:
        delete static_cast<FbxUChar*>(value);
        break;
    case eFbxShort:
        delete static_cast<FbxShort*>(value);
        break;
    case eFbxUShort:
        delete static_cast<FbxUShort*>(value);
        break;
    case eFbxUInt:
        delete static_cast<FbxUInt*>(value);
        break;
    case eFbxLongLong:
        delete static_cast<FbxLongLong*>(value);
        break;
    case eFbxULongLong:
        delete static_cast<FbxULongLong*>(value);
        break;
    case eFbxHalfFloat:
        delete static_cast<FbxHalfFloat*>(value);
        break;
    case eFbxBool:
        delete static_cast<FbxBool*>(value);
        break;
    case eFbxInt:
    case eFbxEnum:
        delete static_cast<FbxInt*>(value);
        break;
    case eFbxFloat:
        delete static_cast<FbxFloat*>(value);
        break;
    case eFbxDouble:
        delete static_cast<FbxDouble*>(value);
        break;
    case eFbxDouble2:
        delete static_cast<FbxDouble2*>(value);
        break;
    case eFbxDouble3:
        delete static_cast<FbxDouble3*>(value);
        break;
    case eFbxDouble4:
        delete static_cast<FbxDouble4*>(value);
        break;
    case eFbxDouble4x4:
        delete static_cast<FbxDouble4x4*>(value);
        break;
    case eFbxString:
        delete static_cast<FbxString*>(value);
        break;
    case eFbxTime:
        delete static_cast<FbxTime*>(value);
        break;
    case eFbxReference:
        delete static_cast<FbxReference*>(value);
        break;
    case eFbxBlob:
        delete static_cast<FbxBlob*>(value);
        break;
    case eFbxDistance:
        delete static_cast<FbxDistance*>(value);
        break;
    default:
        delete static_cast<FbxDateTime*>(value);
        break;
    }
    return true;
}

bool FbxTypeCompare(const void* a, const void* b, EFbxType type) {
    // Two null pointers do not count as equal either.
    if (!a || !b)
        return false;
    switch (type) {
    case eFbxChar:
    case eFbxUChar:
    case eFbxBool:
        // Bools are compared by their bytes, so two true values stored as 1 and 2 are different.
        return Load<std::uint8_t>(a) == Load<std::uint8_t>(b);
    case eFbxShort:
    case eFbxUShort:
    // Halves are compared by their bits, unlike floats and doubles: +0 and -0 differ as halves but
    // are equal as floats, and a NaN half equals one with the same bits while a float NaN does not
    // even equal itself.
    case eFbxHalfFloat:
        return Load<std::uint16_t>(a) == Load<std::uint16_t>(b);
    case eFbxUInt:
    case eFbxInt:
    case eFbxEnum:
        return Load<std::uint32_t>(a) == Load<std::uint32_t>(b);
    case eFbxLongLong:
    case eFbxULongLong:
    case eFbxTime:
        return Load<std::uint64_t>(a) == Load<std::uint64_t>(b);
    case eFbxFloat:
        return Load<float>(a) == Load<float>(b);
    case eFbxDouble:
        return Load<double>(a) == Load<double>(b);
    case eFbxDouble2:
        return Load<FbxDouble2>(a) == Load<FbxDouble2>(b);
    case eFbxDouble3:
        return Load<FbxDouble3>(a) == Load<FbxDouble3>(b);
    case eFbxDouble4:
        return Load<FbxDouble4>(a) == Load<FbxDouble4>(b);
    case eFbxDouble4x4:
        return Load<FbxDouble4x4>(a) == Load<FbxDouble4x4>(b);
    case eFbxString:
        return *static_cast<const FbxString*>(a) == *static_cast<const FbxString*>(b);
    case eFbxBlob:
        return *static_cast<const FbxBlob*>(a) == *static_cast<const FbxBlob*>(b);
    case eFbxDistance:
        return *static_cast<const FbxDistance*>(a) == *static_cast<const FbxDistance*>(b);
    case eFbxDateTime:
        return *static_cast<const FbxDateTime*>(a) == *static_cast<const FbxDateTime*>(b);
    // References end up here, so two of them compare unequal even when they hold the same pointer.
    default:
        return false;
    }
}

bool FbxTypeCopy(void* destination, EFbxType destinationType, const void* source, EFbxType sourceType) {
    // The range check also protects the shift in Bit. For strings, blobs and the other class types
    // the destination must already be a constructed object, such as one from FbxTypeAllocate,
    // since the helpers assign to it.
    if (!destination || !source || !ValidCode(destinationType) || !ValidCode(sourceType))
        return false;
    switch (sourceType) {
    case eFbxChar:
    case eFbxUChar:
    case eFbxShort:
    case eFbxUShort:
    case eFbxUInt:
    case eFbxLongLong:
    case eFbxULongLong:
    case eFbxBool:
    case eFbxInt:
    case eFbxEnum:
        return CopyFromInteger(destination, destinationType, source, sourceType);
    case eFbxFloat:
    case eFbxDouble:
        return CopyFromReal(destination, destinationType, source, sourceType);
    case eFbxHalfFloat:
        return CopyFromHalf(destination, destinationType, source);
    case eFbxDouble2:
    case eFbxDouble3:
    case eFbxDouble4:
    case eFbxDouble4x4:
        return CopyFromDoubles(destination, destinationType, source, sourceType);
    case eFbxString:
        return CopyFromString(destination, destinationType, *static_cast<const FbxString*>(source));
    case eFbxTime:
        return CopyFromTime(destination, destinationType, *static_cast<const FbxTime*>(source));
    case eFbxBlob:
        // The text is a fixed placeholder; the bytes of the blob do not appear in it.
        if (destinationType == eFbxString) {
            *static_cast<FbxString*>(destination) = "<blob>";
            return true;
        }
        if (destinationType == eFbxBlob) {
            *static_cast<FbxBlob*>(destination) = *static_cast<const FbxBlob*>(source);
            return true;
        }
        return false;
    case eFbxDistance:
        return CopyFromDistance(destination, destinationType, *static_cast<const FbxDistance*>(source));
    // A date-time converts only to text or to another date-time; there is no numeric form.
    case eFbxDateTime:
        if (destinationType == eFbxString) {
            *static_cast<FbxString*>(destination) = static_cast<const FbxDateTime*>(source)->ToString();
            return true;
        }
        if (destinationType == eFbxDateTime) {
            *static_cast<FbxDateTime*>(destination) = *static_cast<const FbxDateTime*>(source);
            return true;
        }
        return false;
    default: // the reference code has no value
        return false;
    }
}

const char* FbxTypeDataTypeName(EFbxType type) {
    // Indexed by the code itself, so the order must follow the enum exactly; the first slot
    // belongs to the code below eFbxChar and has no name.
    static const char* const kNames[eFbxTypeCount] = {
        nullptr,     "Byte", "UByte",   "Short", "UShort",    "UInteger", "LongLong", "ULongLong",
        "HalfFloat", "Bool", "Integer", "Float", "Number",    "Vector2",  "Vector",   "Vector4",
        "Matrix",    "Enum", "KString", "Time",  "Reference", "Blob",     "Distance", "DateTime"};
    // A code outside the table gives null, as the first slot does, so callers have to expect a
    // null name.
    return type >= 0 && type < eFbxTypeCount ? kNames[type] : nullptr;
}

} // namespace fbx
