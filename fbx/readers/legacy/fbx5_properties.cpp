// "Properties" blocks of 5.x files: one field per property value, named
// like a property the object (or its node attribute) already has. Nothing
// is created; animatable properties take their values from the channels.
#include <string>

#include "fbx/core/distance.h"
#include "fbx/core/fbx_object.h"
#include "fbx/core/property.h"
#include "fbx/core/property_page.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/readers/legacy/fbx5_reader.h"
#include "fbx/scene/node_attribute.h"

namespace fbx {

namespace {

// The type code and T are given separately and nothing here checks one against the other, so each
// call has to keep them in step.
template <typename T> void Store(FbxProperty& property, const T& value, EFbxType code) {
    property.SetValue(&value, code, true);
}

// The values of the current field as the property's type reads them.
void ReadValue(FbxIO& io, FbxProperty& property) {
    switch (property.GetPropertyDataType().GetType()) {
    case eFbxBool:
        Store<FbxBool>(property, io.FieldReadBool(), eFbxBool);
        break;
    // An enum is read as an integer and stored under the eFbxInt code, not under eFbxEnum.
    case eFbxInt:
    case eFbxEnum:
        Store<FbxInt>(property, io.FieldReadI(), eFbxInt);
        break;
    case eFbxFloat:
        Store<FbxFloat>(property, io.FieldReadF(), eFbxFloat);
        break;
    case eFbxDouble:
        Store<FbxDouble>(property, io.FieldReadD(), eFbxDouble);
        break;
    case eFbxDouble3: {
        FbxDouble3 value;
        io.FieldRead3D(value.mData);
        Store(property, value, eFbxDouble3);
        break;
    }
    case eFbxDouble4: {
        FbxDouble4 value;
        io.FieldRead4D(value.mData);
        Store(property, value, eFbxDouble4);
        break;
    }
    case eFbxDouble4x4: {
        FbxDouble4x4 value;
        // Each call takes the next four values of the same field, so the sixteen fill the matrix
        // row by row: the fifth value lands in row 1, column 0.
        for (FbxDouble4& row : value.mData)
            io.FieldRead4D(row.mData);
        Store(property, value, eFbxDouble4x4);
        break;
    }
    case eFbxString:
        Store<FbxString>(property, FbxString(io.FieldReadS()), eFbxString);
        break;
    case eFbxTime:
        Store(property, io.FieldReadT(), eFbxTime);
        break;
    case eFbxDistance: {
        // The number and its unit are read in separate statements because the order in which call
        // arguments are evaluated is not fixed, and the number comes first in the field.
        const float value = io.FieldReadF();
        const std::string unit = io.FieldReadS();
        Store(property, FbxDistance(value, unit.c_str()), eFbxDistance);
        break;
    }
    // A type without a case leaves the property as it was; the caller still ends the field.
    default:
        break;
    }
}

} // namespace

void FbxFormat5Reader::ReadProperties(FbxObject* object) {
    FbxIO& io = Io();
    if (!object || !io.FieldReadBegin("Properties"))
        return;
    if (!io.FieldReadBlockBegin()) {
        io.FieldReadEnd();
        return;
    }
    // A missing version counts as 0 and skips the properties, yet the block and the field are
    // still closed below.
    if (io.FieldReadIByName("Version", 0) >= 100) {
        FbxObject* attribute = object->GetSrcObject<FbxNodeAttribute>(0);
        FbxObject* owner = object;
        for (FbxProperty p = object->GetFirstProperty(); p.IsValid();) {
            FbxProperty next = owner->GetNextProperty(p);
            // When the object's own list runs out, the walk moves on to the attribute's list, so
            // three properties on the object and two on the attribute make five rounds. The owner
            // test lets this switch happen once; without it the attribute's list would start over
            // forever.
            if (!next.IsValid() && attribute && owner != attribute) {
                owner = attribute;
                next = attribute->GetFirstProperty();
            }
            // The flag is tested first, so the field of an animatable property is not even opened
            // and there is nothing to end for it.
            if (!p.GetFlag(FbxPropertyFlags::eAnimatable) && io.FieldReadBegin(p.GetName().c_str())) {
                ReadValue(io, p);
                io.FieldReadEnd();
            }
            p = next;
        }
    }
    io.FieldReadBlockEnd();
    io.FieldReadEnd();
}

} // namespace fbx
