// Layer elements of 6.x mesh blocks: one reader per kind (and per texture
// channel), each turning every field of its block name into an element of
// the mesh, built from the field's whole value lists.
#include <cstring>
#include <string>
#include <vector>

#include "fbx/core/data_type.h"
#include "fbx/core/fbx_object.h"
#include "fbx/fileio/array_batch.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/layer_element.h"
#include "fbx/geometry/layer_element_user_data.h"
#include "fbx/geometry/mesh.h"
#include "fbx/readers/array_records.h"
#include "fbx/readers/fbx6/fbx6_layer_elements.h"
#include "fbx/readers/fbx6/fbx6_reader_impl.h"
#include "fbx/readers/layer_element_modes.h"
#include "fbx/readers/legacy_shared/legacy_field_values.h"

namespace fbx {

namespace {

// When an element's "Name" is read: from "Version" 101 on, or always.
enum class NameRule { FromVersion101, Always };

// Header values that ReadElementFields passes to a kind's callback. The reference mode is filled
// in even when it is not applied to the element, and a version of 0 stands for a missing "Version"
// field.
struct ElementFrame {
    int version = 0;
    FbxLayerElement::EReferenceMode reference = FbxLayerElement::eDirect;
};

// The values of the named field of the current block; empty when missing.
void ReadDoubleField(FbxIO& io, const char* name, std::vector<double>& out) {
    // Clearing first means a missing field gives an empty list, not the values of an earlier read
    // into the same vector.
    out.clear();
    if (!io.FieldReadBegin(name))
        return;
    LegacyReadDoubles(io, out);
    io.FieldReadEnd();
}

// Integer counterpart of ReadDoubleField, with the same rule that a missing field leaves the list
// empty.
void ReadIntField(FbxIO& io, const char* name, std::vector<int>& out) {
    out.clear();
    if (!io.FieldReadBegin(name))
        return;
    LegacyReadInts(io, out);
    io.FieldReadEnd();
}

// Every field named `block` of the mesh block, in file order. `readData`
// reads the kind's fields inside an element's block and answers whether
// the element takes its place in the list; an element that does not keeps
// the place with a null entry, so later elements keep their positions.
template <class Element, class ReadData>
void ReadElementFields(FbxIO& io, FbxMesh* mesh, const char* block, NameRule nameRule, bool applyReference,
                       std::vector<Element*>& list, ReadData readData) {
    // Each pass opens one field and adds exactly one entry to the list, whichever branch it takes.
    // The texture and UV readers, like the rest, rely on this for positions to match the file.
    while (io.FieldReadBegin(block)) {
        Element* element = Element::Create(mesh, "");
        if (!element) {
            io.FieldReadEnd();
            list.push_back(nullptr);
            continue;
        }
        // An element field without a block is listed with the state it was created in: no name,
        // modes or values are read for it. Only the field is closed, since no block was opened.
        if (!io.FieldReadBlockBegin()) {
            io.FieldReadEnd();
            list.push_back(element);
            continue;
        }
        ElementFrame frame;
        frame.version = io.FieldReadIByName("Version", 0);
        // With FromVersion101 a block of version 100 keeps the empty name it was created with,
        // even if it has a "Name" field; version 101 reads it.
        if (nameRule == NameRule::Always || frame.version >= 101)
            element->SetName(FbxObject::StripPrefix(io.FieldReadSByName("Name", "")).c_str());
        element->SetMappingMode(static_cast<FbxLayerElement::EMappingMode>(
            FbxFormat6Reader::ConvertMappingModeName(io.FieldReadSByName("MappingInformationType", ""))));
        frame.reference = FbxReferenceModeOfName(io.FieldReadSByName("ReferenceInformationType", ""));
        // Kinds that pass false keep the reference mode the element was created with, whatever the
        // file says.
        if (applyReference)
            element->SetReferenceMode(frame.reference);
        // The callback runs while the element's block is still open, so its field reads look
        // inside this element. It must close any field it opens before returning.
        const bool listed = readData(*element, frame);
        io.FieldReadBlockEnd();
        io.FieldReadEnd();
        list.push_back(listed ? element : nullptr);
    }
}

// Normals, binormals and tangents: three doubles per vector, w 0.
template <class Element>
void ReadVectorElements(FbxIO& io, FbxMesh* mesh, const char* block, const char* dataField,
                        const char* indexField, std::vector<Element*>& list, FbxIOArrayBatch* batch) {
    ReadElementFields(
        io, mesh, block, NameRule::FromVersion101, true, list,
        [&](Element& element, const ElementFrame& frame) {
            FbxReadVectorsRecord(io, dataField, element.GetDirectArray(), 3, 0, batch, LegacyReadDoubles);
            // Indices are read only when the values are not direct. With direct reference an index
            // field in the file is left unread.
            if (frame.reference != FbxLayerElement::eDirect)
                FbxReadIntsRecord(io, indexField, element.GetIndexArray(), batch, LegacyReadInts);
            return true;
        });
}

// Holes, visibility: a boolean per value (an int not 0).
template <class Element>
void ReadBoolElements(FbxIO& io, FbxMesh* mesh, const char* block, const char* dataField, NameRule nameRule,
                      bool applyReference, std::vector<Element*>& list) {
    ReadElementFields(io, mesh, block, nameRule, applyReference, list,
                      [&](Element& element, const ElementFrame&) {
                          std::vector<int> values;
                          ReadIntField(io, dataField, values);
                          // Bytes are used because a vector of bool packs its values and has no
                          // data pointer to hand to Assign.
                          std::vector<unsigned char> flags(values.size());
                          for (size_t i = 0; i < values.size(); ++i)
                              flags[i] = values[i] != 0 ? 1 : 0;
                          // Naming the base class selects its overload taking a pointer, a count
                          // and a type, which an Assign declared in the typed array would
                          // otherwise hide.
                          element.GetDirectArray().FbxLayerElementArray::Assign(
                              flags.data(), static_cast<int>(flags.size()), eFbxBool);
                          return true;
                      });
}

// Shared by edge and vertex creases, which differ only in their block and field names. The name is
// read at any version, and the file's reference mode is not applied.
void ReadCreaseElements(FbxIO& io, FbxMesh* mesh, const char* block, const char* dataField,
                        std::vector<FbxLayerElementCrease*>& list, FbxIOArrayBatch* batch) {
    ReadElementFields(io, mesh, block, NameRule::Always, false, list,
                      [&](FbxLayerElementCrease& element, const ElementFrame&) {
                          FbxReadDoublesRecord(io, dataField, element.GetDirectArray(), batch,
                                               LegacyReadDoubles);
                          return true;
                      });
}

} // namespace

int FbxFormat6Reader::ConvertMappingModeName(const char* name) { return FbxMappingModeOfName(name); }

// The result is the name's position in the table, so the order of the entries is part of the
// meaning: "Add" is 1, "Screen" is 12 and "MaxBlend" is 31. A null or unknown name falls back to
// 5, the position of "Normal".
int FbxFormat6Reader::ConvertBlendModeName(const char* name) {
    if (!name)
        return 5;
    // Files name two of the modes with a trailing tab, others without it:
    // both forms are the mode.
    const char* const kModes[] = {
        nullptr,       "Add",          "Modulate",   "Modulate2",   "Over",       "Normal",      "Dissolve",
        "Darken",      "Colorburn",    "Linearburn", "Darkercolor", "Lighten",    "Screen",      "Colordodge",
        "Lineardodge", "Lightercolor", "Softlight",  "Hardlight",   "Vividlight", "Linearlight", "Pinlight",
        "Hardmix",     "Difference",   "Exclusion",  "Subtract",    "Divide",     "Hue",         "Saturation",
        "Color",       "Luminosity",   "Overlay",    "MaxBlend"};
    std::string text(name);
    // Only these two names lose their tab before the search, so "Screen" with a tab also gives 12,
    // while "Add" with a tab matches nothing and gives 5.
    if ((text == "Screen\t" || text == "Hardlight\t"))
        text.pop_back();
    // The search starts at 1 because entry 0 is null, and comparing a string with a null pointer
    // is undefined.
    for (int mode = 1; mode < static_cast<int>(sizeof(kModes) / sizeof(kModes[0])); ++mode)
        if (text == kModes[mode])
            return mode;
    return 5;
}

// The material numbers go into the index array whatever the reference mode is; no direct values
// are read for this kind.
bool FbxFormat6ReaderImpl::ReadLayerElementMaterial(FbxMesh* mesh,
                                                    std::vector<FbxLayerElementMaterial*>& list) {
    FbxIO& io = Io();
    ReadElementFields(io, mesh, "LayerElementMaterial", NameRule::FromVersion101, true, list,
                      [&](FbxLayerElementMaterial& element, const ElementFrame&) {
                          FbxReadIntsRecord(io, "Materials", element.GetIndexArray(), meshArrays,
                                            LegacyReadInts);
                          return true;
                      });
    return true;
}

bool FbxFormat6ReaderImpl::ReadLayerElementNormal(FbxMesh* mesh, std::vector<FbxLayerElementNormal*>& list) {
    ReadVectorElements(Io(), mesh, "LayerElementNormal", "Normals", "NormalsIndex", list, meshArrays);
    return true;
}

bool FbxFormat6ReaderImpl::ReadLayerElementBinormal(FbxMesh* mesh,
                                                    std::vector<FbxLayerElementBinormal*>& list) {
    ReadVectorElements(Io(), mesh, "LayerElementBinormal", "Binormals", "BinormalsIndex", list, meshArrays);
    return true;
}

bool FbxFormat6ReaderImpl::ReadLayerElementTangent(FbxMesh* mesh,
                                                   std::vector<FbxLayerElementTangent*>& list) {
    ReadVectorElements(Io(), mesh, "LayerElementTangent", "Tangents", "TangentsIndex", list, meshArrays);
    return true;
}

// Colours have four components and their own value reader, while the vector kinds use three
// components and the plain double reader. The index list follows the same non-direct rule.
bool FbxFormat6ReaderImpl::ReadLayerElementColor(FbxMesh* mesh,
                                                 std::vector<FbxLayerElementVertexColor*>& list) {
    FbxIO& io = Io();
    ReadElementFields(io, mesh, "LayerElementColor", NameRule::FromVersion101, true, list,
                      [&](FbxLayerElementVertexColor& element, const ElementFrame& frame) {
                          FbxReadVectorsRecord(io, "Colors", element.GetDirectArray(), 4, 0, meshArrays,
                                               LegacyReadColourDoubles);
                          if (frame.reference != FbxLayerElement::eDirect)
                              FbxReadIntsRecord(io, "ColorIndex", element.GetIndexArray(), meshArrays,
                                                LegacyReadInts);
                          return true;
                      });
    return true;
}

// A channel without a block name has nothing to read, so the list is left alone and the call
// succeeds.
bool FbxFormat6ReaderImpl::ReadLayerElementTexture(FbxMesh* mesh, std::vector<FbxLayerElementTexture*>& list,
                                                   int channel) {
    const char* block = Fbx6TextureBlockName(channel);
    if (!block)
        return true;
    FbxIO& io = Io();
    ReadElementFields(io, mesh, block, NameRule::FromVersion101, true, list,
                      [&](FbxLayerElementTexture& element, const ElementFrame& frame) {
                          element.SetBlendMode(
                              FbxFormat6Reader::ConvertBlendModeName(io.FieldReadSByName("BlendMode", "")));
                          const double alpha = io.FieldReadDByName("TextureAlpha", 0.0);
                          // Alpha is held to the range 0 to 1: 1.5 becomes 1, -0.2 becomes 0 and
                          // 0.4 stays. A value that is not a number fails both comparisons and
                          // also becomes 0. A missing field counts as 0.
                          element.SetAlpha(alpha >= 1.0 ? 1.0 : alpha > 0.0 ? alpha : 0.0);
                          // A texture element is useful only through its indices, so direct
                          // reference ends here with a null entry in the list. Blend mode and
                          // alpha are set before this test, but the element is not listed.
                          if (frame.reference == FbxLayerElement::eDirect)
                              return false;
                          // Whether the element is listed depends on its indices at once.
                          FbxReadIntsRecord(io, "TextureId", element.GetIndexArray(), nullptr,
                                            LegacyReadInts);
                          // Only an element with texture indices binds to a layer.
                          return element.GetIndexArray().GetCount() > 0;
                      });
    return true;
}

// UV values are pairs, and each channel has its own block name. An unknown channel is a success
// that adds nothing to the list.
bool FbxFormat6ReaderImpl::ReadLayerElementUV(FbxMesh* mesh, std::vector<FbxLayerElementUV*>& list,
                                              int channel) {
    const char* block = Fbx6UVBlockName(channel);
    if (!block)
        return true;
    FbxIO& io = Io();
    ReadElementFields(
        io, mesh, block, NameRule::FromVersion101, true, list,
        [&](FbxLayerElementUV& element, const ElementFrame& frame) {
            FbxReadVectorsRecord(io, "UV", element.GetDirectArray(), 2, 0, meshArrays, LegacyReadDoubles);
            if (frame.reference != FbxLayerElement::eDirect)
                FbxReadIntsRecord(io, "UVIndex", element.GetIndexArray(), meshArrays, LegacyReadInts);
            return true;
        });
    return true;
}

// Group numbers are stored as indices, the same way as materials, and the direct array is left
// alone.
bool FbxFormat6ReaderImpl::ReadLayerElementPolygonGroup(FbxMesh* mesh,
                                                        std::vector<FbxLayerElementPolygonGroup*>& list) {
    FbxIO& io = Io();
    ReadElementFields(io, mesh, "LayerElementPolygonGroup", NameRule::FromVersion101, true, list,
                      [&](FbxLayerElementPolygonGroup& element, const ElementFrame&) {
                          FbxReadIntsRecord(io, "PolygonGroup", element.GetIndexArray(), meshArrays,
                                            LegacyReadInts);
                          return true;
                      });
    return true;
}

// The file's reference mode is not applied to smoothing, though the name still waits for version
// 101.
bool FbxFormat6ReaderImpl::ReadLayerElementSmoothing(FbxMesh* mesh,
                                                     std::vector<FbxLayerElementSmoothing*>& list) {
    FbxIO& io = Io();
    ReadElementFields(io, mesh, "LayerElementSmoothing", NameRule::FromVersion101, false, list,
                      [&](FbxLayerElementSmoothing& element, const ElementFrame& frame) {
                          std::vector<int> values;
                          // The values go through a local list, not the shared batch, because the
                          // version may change them before they are stored. A 5 becomes 1 in
                          // version 101 and stays 5 in version 102; a missing version counts as
                          // older than both.
                          ReadIntField(io, "Smoothing", values);
                          // Before version 102 the values are flags.
                          if (frame.version < 102)
                              for (int& value : values)
                                  value = value != 0 ? 1 : 0;
                          element.GetDirectArray().Assign(values);
                          return true;
                      });
    return true;
}

// Visibility follows the name rule of version 101 and takes its reference mode from the file,
// unlike holes, which share the same boolean reader.
bool FbxFormat6ReaderImpl::ReadLayerElementVisibility(FbxMesh* mesh,
                                                      std::vector<FbxLayerElementVisibility*>& list) {
    ReadBoolElements(Io(), mesh, "LayerElementVisibility", "Visibility", NameRule::FromVersion101, true,
                     list);
    return true;
}

bool FbxFormat6ReaderImpl::ReadLayerElementEdgeCrease(FbxMesh* mesh,
                                                      std::vector<FbxLayerElementCrease*>& list) {
    ReadCreaseElements(Io(), mesh, "LayerElementEdgeCrease", "EdgeCrease", list, meshArrays);
    return true;
}

bool FbxFormat6ReaderImpl::ReadLayerElementVertexCrease(FbxMesh* mesh,
                                                        std::vector<FbxLayerElementCrease*>& list) {
    ReadCreaseElements(Io(), mesh, "LayerElementVertexCrease", "VertexCrease", list, meshArrays);
    return true;
}

// Holes read their name at any version and keep the reference mode they were created with.
bool FbxFormat6ReaderImpl::ReadLayerElementHole(FbxMesh* mesh, std::vector<FbxLayerElementHole*>& list) {
    ReadBoolElements(Io(), mesh, "LayerElementHole", "Hole", NameRule::Always, false, list);
    return true;
}

namespace {

// Accepts the four value types that StoreUserData can write. A type added here also needs a case
// there, or its array would be created but left without values. Validity is checked before the
// type code is asked for.
bool SupportedUserDataType(const FbxDataType& type) {
    if (!type.IsValid())
        return false;
    const EFbxType code = type.GetType();
    return code == eFbxBool || code == eFbxInt || code == eFbxFloat || code == eFbxDouble;
}

// The "UserData" values of one array, stored by the array's own type.
void StoreUserData(FbxLayerElementArray& array, const std::vector<double>& values) {
    const int count = static_cast<int>(values.size());
    // The array's own type picks the conversion, since the values arrive as doubles for each type.
    // A type outside the four leaves the array untouched.
    switch (array.GetDataType()) {
    case eFbxBool: {
        std::vector<unsigned char> flags(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            flags[i] = values[i] != 0.0 ? 1 : 0;
        array.Assign(flags.data(), count, eFbxBool);
        break;
    }
    case eFbxInt: {
        std::vector<int> ints(values.size());
        // Converting a double outside the int range is undefined, so such values become 0:
        // 3000000000 is stored as 0, and so is a value that is not a number. Values in range lose
        // their fraction, so 2.9 becomes 2.
        for (size_t i = 0; i < values.size(); ++i)
            ints[i] =
                values[i] >= -2147483648.0 && values[i] <= 2147483647.0 ? static_cast<int>(values[i]) : 0;
        array.Assign(ints.data(), count, eFbxInt);
        break;
    }
    case eFbxFloat: {
        std::vector<float> floats(values.begin(), values.end());
        array.Assign(floats.data(), count, eFbxFloat);
        break;
    }
    case eFbxDouble:
        array.Assign(values.data(), count, eFbxDouble);
        break;
    default:
        break;
    }
}

} // namespace

// This kind does not use ReadElementFields because an element can be created only once the types
// and names of its arrays are known. The block is therefore walked twice: first to collect the
// declarations, then to fill the arrays. Dropped elements leave a null entry and do not change the
// result, which is true.
bool FbxFormat6ReaderImpl::ReadLayerElementUserData(FbxMesh* mesh,
                                                    std::vector<FbxLayerElementUserData*>& list) {
    FbxIO& io = Io();
    while (io.FieldReadBegin("LayerElementUserData")) {
        // A field without a block has no declarations to create an element from, so it gets a null
        // entry, where the other kinds list an empty element.
        if (!io.FieldReadBlockBegin()) {
            io.FieldReadEnd();
            list.push_back(nullptr);
            continue;
        }
        const int id = io.FieldReadIByName("UserDataId", 0);
        std::vector<FbxDataType> types;
        std::vector<FbxString> names;
        // One unsupported array is enough to drop the whole element. With no arrays at all this
        // stays true, and creation is tried with empty lists.
        bool supported = true;
        while (io.FieldReadBegin("UserDataArray")) {
            if (io.FieldReadBlockBegin()) {
                names.emplace_back(io.FieldReadSByName("UserDataName", ""));
                types.push_back(FbxDataTypeRegistry::FromName(io.FieldReadSByName("UserDataType", "")));
                supported = supported && SupportedUserDataType(types.back());
                io.FieldReadBlockEnd();
            }
            io.FieldReadEnd();
        }
        FbxLayerElementUserData* element = nullptr;
        if (supported) {
            // These pointers borrow the text held in names. They are taken only after that list is
            // complete, because growing it could move the strings, and it has to live until Create
            // returns.
            std::vector<const char*> namePointers;
            for (const FbxString& name : names)
                namePointers.push_back(name.c_str());
            element = FbxLayerElementUserData::Create(mesh, "", id, types, namePointers);
        }
        if (!element) {
            // An element of an unsupported array type is dropped; its place
            // stays, so the elements after it bind by their own positions.
            io.FieldReadBlockEnd();
            io.FieldReadEnd();
            list.push_back(nullptr);
            continue;
        }
        const int version = io.FieldReadIByName("Version", 0);
        // Same threshold as the other kinds: above 100 means from 101 on.
        if (version > 100)
            element->SetName(FbxObject::StripPrefix(io.FieldReadSByName("Name", "")).c_str());
        element->SetMappingMode(static_cast<FbxLayerElement::EMappingMode>(
            FbxFormat6Reader::ConvertMappingModeName(io.FieldReadSByName("MappingInformationType", ""))));
        const FbxLayerElement::EReferenceMode reference =
            FbxReferenceModeOfName(io.FieldReadSByName("ReferenceInformationType", ""));
        element->SetReferenceMode(reference);

        // Each array takes the values of its own "UserDataArray".
        io.FieldReadResetPosition();
        // The count is tested before the field is opened, so the loop never leaves an extra field
        // open once the arrays run out.
        for (int i = 0; i < element->GetDataCount() && io.FieldReadBegin("UserDataArray"); ++i) {
            if (io.FieldReadBlockBegin()) {
                std::vector<double> values;
                ReadDoubleField(io, "UserData", values);
                if (FbxLayerElementArray* array = element->GetDataArray(i))
                    StoreUserData(*array, values);
                io.FieldReadBlockEnd();
            }
            io.FieldReadEnd();
        }
        // Here only index-to-direct reads indices, a narrower test than the non-direct one used
        // for normals, colours and UVs.
        if (reference == FbxLayerElement::eIndexToDirect)
            FbxReadIntsRecord(io, "UserDataIndex", element->GetIndexArray(), meshArrays, LegacyReadInts);
        io.FieldReadBlockEnd();
        io.FieldReadEnd();
        list.push_back(element);
    }
    return true;
}

} // namespace fbx
