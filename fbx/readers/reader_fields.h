#pragma once
// Small reads shared by the object readers: whole double arrays of the
// current record, matrices, and properties set by name that the object's
// class may lack (files of older versions keep such values outside their
// property blocks).
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "fbx/core/data_type.h"
#include "fbx/core/fbx_object.h"
#include "fbx/core/property.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/math/fbx_matrix.h"

namespace fbx {

class FbxFileTexture;
class FbxLayerElementNormal;
class FbxNode;
class FbxShape;

// The current record's doubles: its double array, or else its scalar
// values one by one. The result is a copy: the record's decoded array dies
// when the record ends.
void FbxReadDoubles(FbxIO& io, std::vector<double>& values);
// The same for ints, as FbxIntValues reads them.
void FbxReadInts(FbxIO& io, std::vector<int>& values);

// The values of the current record as one array of the type asked for,
// without a copy when the record holds an array of that type (the usual
// case); an array of another number type, or scalar values, are converted
// into storage of its own. Valid until the record ends.
template <class T> struct FbxValues {
    const T* data = nullptr;
    int count = 0;
    std::unique_ptr<T[]> owned;
};
FbxValues<double> FbxDoubleValues(FbxIO& io);
FbxValues<float> FbxFloatValues(FbxIO& io);
// Values outside the range of int read as -1.
FbxValues<int> FbxIntValues(FbxIO& io);
// Any value but 0 is true.
FbxValues<bool> FbxBoolValues(FbxIO& io);

// A matrix of the current record: up to 16 doubles row by row, missing ones
// 0; a record without values gives the zero matrix.
FbxMatrix FbxReadMatrixRecord(FbxIO& io);
// The affine matrix of the same 16 values (its fourth column is 0, 0, 0, 1).
FbxAMatrix FbxAffineOf(const FbxMatrix& matrix);

// The object's property of that name, made with the data type when the
// object has none.
FbxProperty FbxPropertyFor(FbxObject& object, const char* name, const FbxDataType& type, uint32_t flags = 0);
void FbxSetDoubleProperty(FbxObject& object, const char* name, double value);
void FbxSetDouble3Property(FbxObject& object, const char* name, const FbxDouble3& value,
                           const FbxDataType& type);
void FbxSetBoolProperty(FbxObject& object, const char* name, bool value);
void FbxSetIntProperty(FbxObject& object, const char* name, int value);

// A model's "Shading" letter as the node's shading mode: 'W' 1, 'F' 2,
// 'Y' 3, 'T' 4, 'U' 5, any other letter (or no record) 0.
void FbxReadModelShading(FbxIO& io, FbxNode& node);
// A model's "Culling" name as the node's culling: off for a name it does
// not know, or none.
void FbxReadModelCulling(FbxIO& io, FbxNode& node);
// The normals of the shape's first layer, by control point and direct, made
// (with the layer) when missing; null when they cannot be.
FbxLayerElementNormal* FbxShapeNormals(FbxShape& shape);
// The "Size" of the current block (a null's or skeleton's "Properties"), and
// with `color` its limb-node "Color", into the attribute's properties.
void FbxReadSizeAndColor(FbxIO& io, FbxObject& attribute, bool color);
// "TextureName" (without its prefix), "FileName" and "RelativeFilename" of
// the current texture block into the texture, each where the block has it.
void FbxReadTextureNames(FbxIO& io, FbxFileTexture& texture);

// A double that a file gives for an integer: true, with the value truncated
// toward zero, only when it is a number within the range of int.
inline bool FbxDoubleToInt(double value, int& result) {
    if (!(value > static_cast<double>(std::numeric_limits<int>::min()) - 1.0 &&
          value < static_cast<double>(std::numeric_limits<int>::max()) + 1.0))
        return false;
    result = static_cast<int>(value);
    return true;
}

} // namespace fbx
