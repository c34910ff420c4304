// Whole-field value reads of 5.x and 6.x files, whichever way the field
// keeps its values.
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "fbx/core/class_id.h"
#include "fbx/core/fbx_object.h"
#include "fbx/core/manager.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/readers/legacy_shared/legacy_field_values.h"

namespace fbx {

namespace {

// Tells a value that is a whole array from a record of separate values. ReadArray has a case for
// each of these letters but 'a', which goes to its default.
bool AtArray(const FbxIO& io) {
    const char type = io.FieldReadGetType();
    return type == 'a' || type == 'd' || type == 'f' || type == 'i' || type == 'l' || type == 'b' ||
           type == 'c';
}

// The list is emptied before the count is tested, so a field with no values left gives an empty
// list and not the caller's former one. The count is taken once, ahead of the reads that use the
// values up.
template <typename T, typename Read> void ReadValues(FbxIO& io, std::vector<T>& out, Read read) {
    out.clear();
    const int remain = io.FieldReadGetRemain();
    if (remain <= 0)
        return;
    out.reserve(static_cast<size_t>(remain));
    for (int i = 0; i < remain; ++i)
        out.push_back(read(io));
}

// A value converted to T; a floating value outside T's range (or NaN)
// becomes 0 for an integer T.
template <typename T, typename From> T Convert(From value) {
    if constexpr (std::is_integral<T>::value && std::is_floating_point<From>::value) {
        // The test is negated so that a NaN, which fails both comparisons, is caught as well. For
        // an int a double of 3e9 becomes 0, while -2.9 is in range and is cut to -2.
        if (!(value >= static_cast<From>(std::numeric_limits<T>::min()) &&
              value <= static_cast<From>(std::numeric_limits<T>::max())))
            return T(0);
    }
    return static_cast<T>(value);
}

// Copies element by element, so the result does not depend on the reader's buffer. A null array or
// a count of 0 or less gives an empty list.
template <typename T, typename From> void CopyArray(const From* values, int count, std::vector<T>& out) {
    out.clear();
    if (!values || count <= 0)
        return;
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        out.push_back(Convert<T>(values[i]));
}

// The array value at the cursor, whatever its element type, converted.
template <typename T> void ReadArray(FbxIO& io, std::vector<T>& out) {
    int count = 0;
    // Each case asks for the array in its stored element type and leaves the conversion to
    // CopyArray, so no case depends on T.
    switch (io.FieldReadGetType()) {
    case 'f': {
        const float* values = io.FieldReadArrayF(count);
        CopyArray(values, count, out);
        return;
    }
    case 'i': {
        const int* values = io.FieldReadArrayI(count);
        CopyArray(values, count, out);
        return;
    }
    case 'l': {
        const int64_t* values = io.FieldReadArrayLL(count);
        CopyArray(values, count, out);
        return;
    }
    case 'b': {
        const bool* values = io.FieldReadArrayOfBool(count);
        CopyArray(values, count, out);
        return;
    }
    case 'c': {
        const uint8_t* values = io.FieldReadArrayOfByte(count);
        CopyArray(values, count, out);
        return;
    }
    case 'd': {
        const double* values = io.FieldReadArrayD(count);
        CopyArray(values, count, out);
        return;
    }
    default: { // an ASCII array block: its values as the wanted type
        // The values are asked for in the kind wanted, doubles for a floating T and ints
        // otherwise. Both branches are compiled for every T, which works because CopyArray
        // converts from either.
        if (std::is_floating_point<T>::value) {
            const double* values = io.FieldReadArrayD(count);
            CopyArray(values, count, out);
        } else {
            const int* values = io.FieldReadArrayI(count);
            CopyArray(values, count, out);
        }
        return;
    }
    }
}

} // namespace

void LegacyReadDoubles(FbxIO& io, std::vector<double>& out) {
    if (AtArray(io))
        ReadArray(io, out);
    else
        ReadValues(io, out, [](FbxIO& p) { return p.FieldReadD(); });
}

// Separate values are turned into ints by FieldReadI itself; the range rule of Convert applies
// only to the array route.
void LegacyReadInts(FbxIO& io, std::vector<int>& out) {
    if (AtArray(io))
        ReadArray(io, out);
    else
        ReadValues(io, out, [](FbxIO& p) { return p.FieldReadI(); });
}

void LegacyReadColourDoubles(FbxIO& io, std::vector<double>& out) {
    LegacyReadDoubles(io, out);
    // A NaN fails both comparisons and comes out of the last branch unchanged; -0.2 becomes 0 and
    // 1.7 becomes 1.
    for (double& value : out)
        value = value < 0.0 ? 0.0 : value > 1.0 ? 1.0 : value;
}

} // namespace fbx
