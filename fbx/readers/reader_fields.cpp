/*
 * Helpers that turn the fields of a file into arrays, matrices, properties and object settings.
 * The array functions all go through ValuesOf, which accepts an array of another element type, or
 * loose values, and converts them to the type asked for. The property setters all go through
 * FbxPropertyFor, which finds a property or creates it. The functions that open a field by name
 * with FieldReadBegin close it only if it was there. The array functions open nothing: the cursor
 * must already stand in the field.
 */
#include "fbx/readers/reader_fields.h"

#include <algorithm>
#include <string>
#include <type_traits>

#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/layer.h"
#include "fbx/geometry/shape_deformers.h"
#include "fbx/scene/node.h"
#include "fbx/scene/node_attribute.h"

namespace fbx {

namespace {

// Allocates at least one element, so data is not null even for an empty result. The elements are
// uninitialized, so the caller has to fill all of them.
template <class T> T* Own(FbxValues<T>& values, int count) {
    values.owned.reset(new T[static_cast<size_t>(count > 0 ? count : 1)]);
    values.data = values.owned.get();
    values.count = count;
    return values.owned.get();
}

template <class T, class S, class Convert>
void ConvertInto(FbxValues<T>& values, const S* source, int count, Convert convert) {
    T* target = Own(values, count);
    for (int i = 0; i < count; ++i)
        target[i] = convert(source[i]);
}

int IntOf(double value) {
    int result = -1;
    return FbxDoubleToInt(value, result) ? result : -1;
}

// A value outside the range of int becomes -1 instead of wrapping: 3000000000 gives -1. The result
// can't be told from a -1 that was stored in the file.
int IntOf(int64_t value) {
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()
               ? static_cast<int>(value)
               : -1;
}

// Tries the array readers in turn: the first that takes the value at the
// cursor moves the cursor on.
template <class T, class Scalar, class FromDouble, class FromInt64>
FbxValues<T> ValuesOf(FbxIO& io, Scalar scalar, FromDouble fromDouble, FromInt64 fromInt64) {
    FbxValues<T> values;
    const int remain = io.FieldReadGetRemain();
    int count = 0;
    // Success is judged by whether the number of remaining values changed, not by the returned
    // pointer. That is why count is used only after took() holds, and why a failed attempt must
    // leave the cursor where it was for the next one.
    auto took = [&] { return io.FieldReadGetRemain() != remain; };
    // An array that already has the wanted type is passed on without a copy. owned stays empty
    // then and data points at memory this object doesn't own, so it may be used only as long as
    // that array lives.
    if constexpr (std::is_same_v<T, double>) {
        const double* array = io.FieldReadArrayD(count);
        if (took()) {
            values.data = array;
            values.count = count;
            return values;
        }
    } else if constexpr (std::is_same_v<T, float>) {
        const float* array = io.FieldReadArrayF(count);
        if (took()) {
            values.data = array;
            values.count = count;
            return values;
        }
    } else if constexpr (std::is_same_v<T, int>) {
        const int* array = io.FieldReadArrayI(count);
        if (took()) {
            values.data = array;
            values.count = count;
            return values;
        }
    } else {
        const bool* array = io.FieldReadArrayOfBool(count);
        if (took()) {
            values.data = array;
            values.count = count;
            return values;
        }
    }
    if (const double* d = io.FieldReadArrayD(count); took()) {
        ConvertInto(values, d, count, fromDouble);
        return values;
    }
    if (const float* f = io.FieldReadArrayF(count); took()) {
        ConvertInto(values, f, count, [&](float v) { return fromDouble(static_cast<double>(v)); });
        return values;
    }
    if (const int* i = io.FieldReadArrayI(count); took()) {
        ConvertInto(values, i, count, [&](int v) { return fromInt64(static_cast<int64_t>(v)); });
        return values;
    }
    if (const int64_t* l = io.FieldReadArrayLL(count); took()) {
        ConvertInto(values, l, count, fromInt64);
        return values;
    }
    if (const bool* b = io.FieldReadArrayOfBool(count); took()) {
        ConvertInto(values, b, count, [&](bool v) { return fromInt64(v ? 1 : 0); });
        return values;
    }
    if (const uint8_t* c = io.FieldReadArrayOfByte(count); took()) {
        ConvertInto(values, c, count, [&](uint8_t v) { return fromInt64(v); });
        return values;
    }
    // No array reader took the field, so its values are read one at a time. The number comes from
    // before the loop because the remaining count changes as values are read. With nothing left
    // the result is empty: count 0 and a valid pointer.
    T* target = Own(values, remain);
    for (int i = 0; i < remain; ++i)
        target[i] = scalar();
    return values;
}

} // namespace

FbxValues<double> FbxDoubleValues(FbxIO& io) {
    return ValuesOf<double>(
        io, [&] { return io.FieldReadD(); }, [](double v) { return v; },
        [](int64_t v) { return static_cast<double>(v); });
}

FbxValues<float> FbxFloatValues(FbxIO& io) {
    return ValuesOf<float>(
        io, [&] { return io.FieldReadF(); }, [](double v) { return static_cast<float>(v); },
        [](int64_t v) { return static_cast<float>(v); });
}

// Numbers that don't fit an int arrive as -1 when they come from a double, float or 64-bit array.
FbxValues<int> FbxIntValues(FbxIO& io) {
    return ValuesOf<int>(
        io, [&] { return io.FieldReadI(); }, [](double v) { return IntOf(v); },
        [](int64_t v) { return IntOf(v); });
}

// Anything but zero counts as true in a converted array, so 0.5 is true, and so is a NaN, which
// compares unequal to 0.
FbxValues<bool> FbxBoolValues(FbxIO& io) {
    return ValuesOf<bool>(
        io, [&] { return io.FieldReadI() != 0; }, [](double v) { return v != 0.0; },
        [](int64_t v) { return v != 0; });
}

// Copies the values out, so the vector stays usable whoever owns the array, and replaces what it
// held before.
void FbxReadDoubles(FbxIO& io, std::vector<double>& values) {
    const FbxValues<double> read = FbxDoubleValues(io);
    values.assign(read.data, read.data + read.count);
}

void FbxReadInts(FbxIO& io, std::vector<int>& values) {
    const FbxValues<int> read = FbxIntValues(io);
    values.assign(read.data, read.data + read.count);
}

FbxMatrix FbxReadMatrixRecord(FbxIO& io) {
    std::vector<double> values;
    FbxReadDoubles(io, values);
    FbxMatrix matrix;
    // Values fill the matrix row by row: value 6 goes to row 1, column 2. Missing ones become 0,
    // so a record of 12 values leaves the last row all zero; values after the 16th are ignored.
    for (int i = 0; i < 16; ++i)
        matrix.Set(i / 4, i % 4,
                   static_cast<size_t>(i) < values.size() ? values[static_cast<size_t>(i)] : 0.0);
    return matrix;
}

// Copies all four rows as they are, last column included, so the matrix has to be affine already.
FbxAMatrix FbxAffineOf(const FbxMatrix& matrix) {
    FbxAMatrix affine;
    for (int row = 0; row < 4; ++row)
        affine[row] = matrix.GetRow(row);
    return affine;
}

// The type and flags apply only to a property created here. One that exists already is returned as
// it is, even if its type differs, so setters that go through here overwrite its value but not its
// type.
FbxProperty FbxPropertyFor(FbxObject& object, const char* name, const FbxDataType& type, uint32_t flags) {
    FbxProperty property = object.FindProperty(name);
    if (!property.IsValid()) {
        property = FbxProperty::CreateInObject(&object, type, name);
        if (flags != 0)
            property.ModifyFlag(flags, true);
    }
    return property;
}

void FbxSetDoubleProperty(FbxObject& object, const char* name, double value) {
    FbxPropertyFor(object, name, FbxNumberDT).Set<FbxDouble>(value);
}

void FbxSetDouble3Property(FbxObject& object, const char* name, const FbxDouble3& value,
                           const FbxDataType& type) {
    FbxPropertyFor(object, name, type).Set<FbxDouble3>(value);
}

void FbxSetBoolProperty(FbxObject& object, const char* name, bool value) {
    FbxPropertyFor(object, name, FbxBoolDT).Set<FbxBool>(value);
}

void FbxSetIntProperty(FbxObject& object, const char* name, int value) {
    FbxPropertyFor(object, name, FbxIntegerDT).Set<FbxInt>(value);
}

namespace {

int ShadingMode(char letter) {
    switch (letter) {
    case 'W':
        return 1;
    case 'F':
        return 2;
    case 'Y':
        return 3;
    case 'T':
        return 4;
    case 'U':
        return 5;
    default:
        return 0;
    }
}

} // namespace

void FbxReadModelShading(FbxIO& io, FbxNode& node) {
    // Set first so that a node without the field ends with mode 0, the same as one with an unknown
    // letter.
    node.SetShadingMode(0);
    if (io.FieldReadBegin("Shading")) {
        node.SetShadingMode(ShadingMode(io.FieldReadCH()));
        io.FieldReadEnd();
    }
}

void FbxReadModelCulling(FbxIO& io, FbxNode& node) {
    // A missing field reads as an empty name and so ends, like any unknown name, with culling off.
    const std::string name = io.FieldReadSByName("Culling", "");
    if (name == "CullingOnCCW")
        node.SetCulling(FbxNode::eCullingOnCCW);
    else if (name == "CullingOnCW")
        node.SetCulling(FbxNode::eCullingOnCW);
    else
        node.SetCulling(FbxNode::eCullingOff);
}

// Reuses the normals of layer 0 or creates them, and sets their modes either way: one normal per
// control point, read directly without an index array. The array itself isn't filled here. Null
// comes back when the shape has no layer 0 even after CreateLayer, so callers have to check.
FbxLayerElementNormal* FbxShapeNormals(FbxShape& shape) {
    if (!shape.GetLayer(0))
        shape.CreateLayer();
    FbxLayer* layer = shape.GetLayer(0);
    FbxLayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
    if (layer && !normals) {
        normals = FbxLayerElementNormal::Create(&shape, "");
        layer->SetNormals(normals);
    }
    if (normals) {
        normals->SetMappingMode(FbxLayerElement::eByControlPoint);
        normals->SetReferenceMode(FbxLayerElement::eDirect);
    }
    return normals;
}

void FbxReadSizeAndColor(FbxIO& io, FbxObject& attribute, bool color) {
    if (io.FieldReadBegin("Size")) {
        FbxSetDoubleProperty(attribute, "Size", io.FieldReadD());
        io.FieldReadEnd();
    }
    // Without the color flag the field is not even opened. A missing field leaves the property
    // untouched and creates none.
    if (color && io.FieldReadBegin("Color")) {
        double rgb[3] = {0.0, 0.0, 0.0};
        io.FieldRead3D(rgb);
        FbxSetDouble3Property(attribute, FbxNodeAttribute::sColor, FbxDouble3(rgb[0], rgb[1], rgb[2]),
                              FbxColorDT);
        io.FieldReadEnd();
    }
}

// Each field is optional, and a missing one leaves the texture's current value in place. The name
// loses its prefix before it is stored, while both paths are stored as read.
void FbxReadTextureNames(FbxIO& io, FbxFileTexture& texture) {
    if (io.FieldReadBegin("TextureName")) {
        texture.SetName(FbxObject::StripPrefix(io.FieldReadS()).c_str());
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("FileName")) {
        texture.SetFileName(io.FieldReadS());
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("RelativeFilename")) {
        texture.SetRelativeFileName(io.FieldReadS());
        io.FieldReadEnd();
    }
}

} // namespace fbx
