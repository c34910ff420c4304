#pragma once
// Whole-field value reads of 5.x and 6.x files: binary files of those
// generations keep long lists (control points, polygon vertices) as separate
// values of one record, later writers as one array value; ASCII files as a
// list or an array block.
#include <cstddef>
#include <vector>

namespace fbx {

class FbxIO;

// Every value of the current field as doubles (ints): a whole array value,
// or the field's separate values one after the other. The copy outlives the
// field.
void LegacyReadDoubles(FbxIO& io, std::vector<double>& out);
void LegacyReadInts(FbxIO& io, std::vector<int>& out);
// The same without a copy when the field holds one array of doubles (ints):
// its values, valid until the field ends; otherwise the values read into
// `scratch`. `count` is the number of values.
const double* LegacyFieldDoubles(FbxIO& io, std::vector<double>& scratch, size_t& count);
const int* LegacyFieldInts(FbxIO& io, std::vector<int>& scratch, size_t& count);

} // namespace fbx
