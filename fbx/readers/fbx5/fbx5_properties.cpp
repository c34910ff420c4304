// "Properties" blocks of 5.x files: one field per property value, named
// like a property the object (or its node attribute) already has. Nothing
// is created; animatable properties take their values from the channels.
#include <string>

#include "fbx/core/distance.h"
#include "fbx/core/fbx_object.h"
#include "fbx/core/property.h"
#include "fbx/core/property_page.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/readers/fbx5/fbx5_reader_impl.h"
#include "fbx/readers/typed_value.h"
#include "fbx/scene/node_attribute.h"

namespace fbx {

namespace {

// A 5.x block names each value by its property, whose own type reads it.
void ReadValue(FbxIO& io, FbxProperty& property) {
    FbxValueSyntax syntax;
    syntax.allTypes = false;
    int enumValue = 0;
    FbxReadTypedValue(io, property, property.GetPropertyDataType().GetType(), syntax, enumValue);
}

} // namespace

void FbxFormat5ReaderImpl::ReadProperties(FbxObject* object) {
    FbxIO& io = Io();
    if (!object || !io.FieldReadBegin("Properties"))
        return;
    if (!io.FieldReadBlockBegin()) {
        io.FieldReadEnd();
        return;
    }
    if (io.FieldReadIByName("Version", 0) >= 100) {
        FbxObject* attribute = object->GetSrcObject<FbxNodeAttribute>(0);
        FbxObject* owner = object;
        for (FbxProperty p = object->GetFirstProperty(); p.IsValid();) {
            FbxProperty next = owner->GetNextProperty(p);
            if (!next.IsValid() && attribute && owner != attribute) {
                owner = attribute;
                next = attribute->GetFirstProperty();
            }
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
