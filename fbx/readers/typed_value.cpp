/*
 * Reads one property value from the current record in the form the type code asks for and stores
 * it in the property. When the syntax does not allow all types, codes outside a fixed list are
 * turned away before any field is read. One switch then picks the field reads, and small helpers
 * hand the result on. Enums alone make the result true, because the caller gets their integer as
 * well.
 */
#include "fbx/readers/typed_value.h"

#include <string>

#include "fbx/core/date_time.h"
#include "fbx/core/distance.h"
#include "fbx/core/half_float.h"
#include "fbx/core/property.h"
#include "fbx/fileio/fbx_io.h"

namespace fbx {

namespace {

// The type code is derived from T, so the C++ type of the argument decides what SetValue is told
// it gets; the casts at the calls below choose that type.
template <typename T> void Store(FbxProperty& property, const T& value) {
    property.SetValue(&value, FbxPropertyTypeCode<T>::value, true);
}

template <typename T> void StoreDoubles(FbxIO& io, FbxProperty& property, int count) {
    T value;
    io.FieldReadDn(value.mData, count);
    Store(property, value);
}

bool InOlderTypes(EFbxType code) {
    switch (code) {
    case eFbxBool:
    case eFbxInt:
    case eFbxEnum:
    case eFbxFloat:
    case eFbxDouble:
    case eFbxDouble3:
    case eFbxDouble4:
    case eFbxDouble4x4:
    case eFbxString:
    case eFbxTime:
    case eFbxDistance:
        return true;
    default:
        return false;
    }
}

} // namespace

bool FbxReadTypedValue(FbxIO& io, FbxProperty& property, EFbxType code, const FbxValueSyntax& syntax,
                       int& enumValue) {
    // A refused code returns with the property, enumValue and the read position untouched.
    if (!syntax.allTypes && !InOlderTypes(code))
        return false;
    switch (code) {
    case eFbxChar:
        Store(property, static_cast<FbxChar>(io.FieldReadB()));
        break;
    case eFbxUChar:
        Store(property, static_cast<FbxUChar>(io.FieldReadUB()));
        break;
    case eFbxShort:
        Store(property, static_cast<FbxShort>(io.FieldReadSI()));
        break;
    case eFbxUShort:
        Store(property, static_cast<FbxUShort>(io.FieldReadUS()));
        break;
    case eFbxUInt:
        Store(property, static_cast<FbxUInt>(io.FieldReadUI()));
        break;
    case eFbxLongLong:
        Store(property, static_cast<FbxLongLong>(io.FieldReadLL()));
        break;
    case eFbxULongLong:
        Store(property, static_cast<FbxULongLong>(io.FieldReadULL()));
        break;
    case eFbxHalfFloat:
        Store(property, FbxHalfFloat(io.FieldReadF()));
        break;
    case eFbxBool:
        Store(property, static_cast<FbxBool>(io.FieldReadBool()));
        break;
    case eFbxInt:
        Store(property, static_cast<FbxInt>(io.FieldReadI()));
        break;
    case eFbxFloat:
        Store(property, static_cast<FbxFloat>(io.FieldReadF()));
        break;
    case eFbxDouble:
        Store(property, static_cast<FbxDouble>(io.FieldReadD()));
        break;
    case eFbxDouble2:
        StoreDoubles<FbxDouble2>(io, property, 2);
        break;
    case eFbxDouble3:
        StoreDoubles<FbxDouble3>(io, property, 3);
        break;
    case eFbxDouble4:
        StoreDoubles<FbxDouble4>(io, property, 4);
        break;
    // Four reads of four doubles fill the matrix row by row, 16 values in file order.
    case eFbxDouble4x4: {
        FbxDouble4x4 value;
        for (FbxDouble4& row : value.mData)
            io.FieldReadDn(row.mData, 4);
        Store(property, value);
        break;
    }
    case eFbxEnum:
        // An enum's value is an integer property value.
        enumValue = io.FieldReadI();
        Store(property, static_cast<FbxInt>(enumValue));
        return true;
    case eFbxString:
        Store(property, FbxString(io.FieldReadS()));
        break;
    case eFbxTime:
        Store(property, io.FieldReadT());
        break;
    // Without a blob reader the field stays unread and the property keeps its value.
    case eFbxBlob:
        if (syntax.blobs)
            syntax.blobs->ReadBlob(io, property);
        break;
    // The number stands before the unit name, so the two reads are separate statements; as
    // arguments of one call their order would not be fixed.
    case eFbxDistance: {
        const float value = io.FieldReadF();
        const std::string unit = io.FieldReadS();
        Store(property, FbxDistance(value, unit.c_str()));
        break;
    }
    // Text that FromString turns down leaves the property as it was, though the field has been
    // read.
    case eFbxDateTime: {
        FbxDateTime value;
        if (value.FromString(io.FieldReadS()))
            Store(property, value);
        break;
    }
    default: // references carry no value
        break;
    }
    return false;
}

} // namespace fbx
