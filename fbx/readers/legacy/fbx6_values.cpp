// Whole-field value reads of the 6.x reader: binary 6.x files keep long
// lists (control points, polygon vertices) as separate values of one record,
// later writers as one array value; ASCII files as a list or an array block.
#include <vector>

#include "fbx/core/class_id.h"
#include "fbx/core/fbx_object.h"
#include "fbx/core/manager.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/readers/legacy/fbx6_internal.h"

namespace fbx {

namespace {

// Looks only at the type code of the next value and does not consume it. A code outside this set
// sends the callers to reading value by value.
bool AtArray(const FbxIO& io) {
    const char type = io.FieldReadGetType();
    return type == 'a' || type == 'd' || type == 'f' || type == 'i' || type == 'l' || type == 'b' ||
           type == 'c';
}

template <typename T, typename Read> void ReadValues(FbxIO& io, std::vector<T>& out, Read read) {
    out.clear();
    // The count is taken once, before the loop, because it tells what is left at that moment. When
    // nothing remains the output is empty, not left with old contents.
    const int remain = io.FieldReadGetRemain();
    if (remain <= 0)
        return;
    out.reserve(static_cast<size_t>(remain));
    for (int i = 0; i < remain; ++i)
        out.push_back(read(io));
}

template <typename T, typename From> void CopyArray(const From* values, int count, std::vector<T>& out) {
    // A count of zero or less gives an empty range, so the pointer is not read in that case.
    // Elements convert to the target type during the copy.
    out.assign(values, values + (count > 0 ? count : 0));
}

} // namespace

void Fbx6ReadDoubles(FbxIO& io, std::vector<double>& out) {
    if (!AtArray(io)) {
        ReadValues(io, out, [](FbxIO& p) { return p.FieldReadD(); });
        return;
    }
    int count = 0;
    // The array must be fetched with the call for its stored element type. Floats and ints are
    // widened here, and other codes go to the double call.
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
    default: {
        const double* values = io.FieldReadArrayD(count);
        CopyArray(values, count, out);
        return;
    }
    }
}

void Fbx6ReadInts(FbxIO& io, std::vector<int>& out) {
    if (!AtArray(io)) {
        ReadValues(io, out, [](FbxIO& p) { return p.FieldReadI(); });
        return;
    }
    int count = 0;
    switch (io.FieldReadGetType()) {
    // 64-bit values are narrowed one by one: -1 stays -1, but only values within the range of int
    // keep their meaning.
    case 'l': {
        const int64_t* values = io.FieldReadArrayLL(count);
        out.clear();
        out.reserve(static_cast<size_t>(count > 0 ? count : 0));
        for (int i = 0; i < count; ++i)
            out.push_back(static_cast<int>(values[i]));
        return;
    }
    default: {
        const int* values = io.FieldReadArrayI(count);
        CopyArray(values, count, out);
        return;
    }
    }
}

} // namespace fbx
