#pragma once
// Whole-field value reads of 5.x and 6.x files: binary files of those
// generations keep long lists (control points, polygon vertices) as separate
// values of one record, later writers as one array value; ASCII files as a
// list or an array block.
#include <vector>

namespace fbx {

class FbxIO;

// Every value of the current field as doubles (ints): a whole array value,
// or the field's separate values one after the other. The copy outlives the
// field.
void LegacyReadDoubles(FbxIO& io, std::vector<double>& out);
void LegacyReadInts(FbxIO& io, std::vector<int>& out);
// The doubles of a colour field as colours take them: each within 0..1 (a
// NaN stays as it is).
void LegacyReadColourDoubles(FbxIO& io, std::vector<double>& out);

} // namespace fbx
