// The layer elements of a mesh block: every element is a record of its
// kind ("LayerElementNormal", "LayerElementUV", ...), numbered by its place
// among the records of that kind; the "Layer" records then bind elements to
// layers by kind and place. Arrays go into the elements whole, straight
// from the parser's decoded arrays.
#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "fbx/core/data_type.h"
#include "fbx/fileio/array_batch.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/layer_element.h"
#include "fbx/geometry/layer_element_user_data.h"
#include "fbx/geometry/mesh.h"
#include "fbx/readers/array_records.h"
#include "fbx/readers/fbx7/fbx7_reader_impl.h"
#include "fbx/readers/layer_element_lists.h"
#include "fbx/readers/layer_element_modes.h"
#include "fbx/readers/reader_fields.h"

namespace fbx {

namespace {

bool Indexed(int reference) {
    return reference == FbxLayerElement::eIndex || reference == FbxLayerElement::eIndexToDirect;
}

// What every element record starts with.
struct Header {
    int version = 0;
    int reference = FbxLayerElement::eDirect;
};

// "Version", "Name" (from `nameVersion` on), the mapping mode, and the
// reference mode, which `applyReference` says whether the element takes.
Header ReadHeader(FbxIO& io, FbxLayerElement& element, int nameVersion, bool applyReference) {
    Header header;
    header.version = io.FieldReadIByName("Version", 0);
    if (header.version >= nameVersion)
        element.SetName(FbxObject::StripPrefix(io.FieldReadSByName("Name", "")).c_str());
    element.SetMappingMode(FbxMappingModeOfName(io.FieldReadSByName("MappingInformationType", "")));
    header.reference = FbxReferenceModeOfName(io.FieldReadSByName("ReferenceInformationType", ""));
    if (applyReference)
        element.SetReferenceMode(static_cast<FbxLayerElement::EReferenceMode>(header.reference));
    return header;
}

// The array at `count` elements, its first element to write through (null
// for none). Growing a new array takes fresh zeroed memory without writing
// it first: the reader writes every element once, from whole arrays.
template <class T> T* Sized(FbxLayerElementArrayTemplate<T>& array, int count) {
    array.Resize(count);
    return count > 0 && array.GetCount() == count
               ? static_cast<T*>(array.GetPointerAt(0, FbxLayerElementArrayTemplate<T>::kType))
               : nullptr;
}

// The record's ints as the whole array.
void ReadIntArray(FbxIO& io, const char* field, FbxLayerElementArrayTemplate<int>& array,
                  FbxIOArrayBatch* batch) {
    FbxReadIntsRecord(io, field, array, batch, FbxReadInts);
}

// The record's doubles as vectors of `width` components into `array` from
// element `first` on (`first` + count / width elements in all); the other
// components of the vectors stay zero. False when the field is missing.
template <class T>
bool ReadVectors(FbxIO& io, const char* field, FbxLayerElementArrayTemplate<T>& array, int width, bool append,
                 FbxIOArrayBatch* batch) {
    return FbxReadVectorsRecord(io, field, array, width, append ? array.GetCount() : 0, batch,
                                FbxReadDoubles);
}

// The fourth components of the first vectors, as far as the record has
// values; with a batch, once the vectors are in place.
void ReadW(FbxIO& io, const char* field, FbxLayerElementArrayTemplate<FbxVector4>& array,
           FbxIOArrayBatch* batch) {
    if (!io.FieldReadBegin(field))
        return;
    const FbxValues<double> values = FbxDoubleValues(io);
    auto apply = [&array](const double* w, int wCount) {
        const int count = std::min(wCount, array.GetCount());
        FbxVector4* target =
            count > 0 ? static_cast<FbxVector4*>(array.GetPointerAt(0, eFbxDouble4)) : nullptr;
        for (int i = 0; target && i < count; ++i)
            target[i][3] = w[i];
    };
    if (batch != nullptr) {
        std::vector<double> w(values.data, values.data + values.count);
        batch->Then([apply, w = std::move(w)] { apply(w.data(), static_cast<int>(w.size())); });
    } else {
        apply(values.data, values.count);
    }
    io.FieldReadEnd();
}

} // namespace

// Every record of the kind: an element with the mesh as owner, its header
// and its values (`body`, inside the record's block); a record without a
// block gives an element with only its defaults.
template <class Element, class Body>
static void ReadElements(FbxFormat7ReaderImpl& reader, FbxMesh* mesh, const char* field,
                         std::vector<Element*>& list, Body body) {
    FbxIO& io = reader.IO();
    const int count = io.FieldGetCount(field);
    for (int i = 0; i < count; ++i) {
        if (!io.FieldReadBeginIndex(field, i))
            break;
        Element* element = Element::Create(mesh, "");
        if (element) {
            if (reader.EnterBlock()) {
                body(*element);
                io.FieldReadBlockEnd();
            }
            list.push_back(element);
        }
        io.FieldReadEnd();
    }
}

void FbxFormat7ReaderImpl::ReadLayerElementMaterial(FbxMesh* mesh,
                                                    std::vector<FbxLayerElementMaterial*>& list) {
    FbxIO& io = IO();
    ReadElements(*this, mesh, "LayerElementMaterial", list, [&](FbxLayerElementMaterial& e) {
        ReadHeader(io, e, 101, true);
        ReadIntArray(io, "Materials", e.GetIndexArray(), meshArrays);
    });
}

// Normals, binormals and tangents: x y z per vector, w from "<values>W"
// from version 102 on, and their index array when indexed.
template <class Element>
static void ReadVectorElements(FbxFormat7ReaderImpl& reader, FbxMesh* mesh, const char* field,
                               const char* values, std::vector<Element*>& list) {
    FbxIO& io = reader.IO();
    const std::string wName = std::string(values) + "W";
    const std::string indexName = std::string(values) + "Index";
    ReadElements(reader, mesh, field, list, [&](Element& e) {
        const Header header = ReadHeader(io, e, 101, true);
        if (ReadVectors(io, values, e.GetDirectArray(), 3, false, reader.meshArrays) && header.version >= 102)
            ReadW(io, wName.c_str(), e.GetDirectArray(), reader.meshArrays);
        if (Indexed(header.reference))
            ReadIntArray(io, indexName.c_str(), e.GetIndexArray(), reader.meshArrays);
    });
}

void FbxFormat7ReaderImpl::ReadLayerElementNormal(FbxMesh* mesh, std::vector<FbxLayerElementNormal*>& list) {
    ReadVectorElements(*this, mesh, "LayerElementNormal", "Normals", list);
}

void FbxFormat7ReaderImpl::ReadLayerElementBinormal(FbxMesh* mesh,
                                                    std::vector<FbxLayerElementBinormal*>& list) {
    ReadVectorElements(*this, mesh, "LayerElementBinormal", "Binormals", list);
}

void FbxFormat7ReaderImpl::ReadLayerElementTangent(FbxMesh* mesh,
                                                   std::vector<FbxLayerElementTangent*>& list) {
    ReadVectorElements(*this, mesh, "LayerElementTangent", "Tangents", list);
}

void FbxFormat7ReaderImpl::ReadLayerElementColor(FbxMesh* mesh,
                                                 std::vector<FbxLayerElementVertexColor*>& list) {
    FbxIO& io = IO();
    ReadElements(*this, mesh, "LayerElementColor", list, [&](FbxLayerElementVertexColor& e) {
        const Header header = ReadHeader(io, e, 101, true);
        ReadVectors(io, "Colors", e.GetDirectArray(), 4, true, meshArrays);
        // "Index" is as indexed as "IndexToDirect": both read their indices.
        if (Indexed(header.reference))
            ReadIntArray(io, "ColorIndex", e.GetIndexArray(), meshArrays);
    });
}

void FbxFormat7ReaderImpl::ReadLayerElementPolygonGroup(FbxMesh* mesh,
                                                        std::vector<FbxLayerElementPolygonGroup*>& list) {
    FbxIO& io = IO();
    ReadElements(*this, mesh, "LayerElementPolygonGroup", list, [&](FbxLayerElementPolygonGroup& e) {
        ReadHeader(io, e, 101, true);
        ReadIntArray(io, "PolygonGroup", e.GetIndexArray(), meshArrays);
    });
}

void FbxFormat7ReaderImpl::ReadLayerElementSmoothing(FbxMesh* mesh,
                                                     std::vector<FbxLayerElementSmoothing*>& list) {
    FbxIO& io = IO();
    ReadElements(*this, mesh, "LayerElementSmoothing", list, [&](FbxLayerElementSmoothing& e) {
        const Header header = ReadHeader(io, e, 101, false);
        FbxLayerElementArrayTemplate<int>& direct = e.GetDirectArray();
        if (header.version >= 102) {
            ReadIntArray(io, "Smoothing", direct, meshArrays);
            return;
        }
        if (!io.FieldReadBegin("Smoothing"))
            return;
        const FbxValues<bool> values = FbxBoolValues(io);
        int* target = Sized(direct, values.count);
        for (int i = 0; target && i < values.count; ++i)
            target[i] = values.data[i] ? 1 : 0;
        io.FieldReadEnd();
    });
}

template <class T, class Values> static void AssignValues(FbxLayerElementArray& array, const Values& values) {
    array.Assign(values.data, values.count, FbxLayerElementArrayTemplate<T>::kType);
}

namespace {

// Every data array ends with the count of the last array read, as if all of
// them were resized to each array's count after it was read: an array keeps
// of its own values no more than the smallest count from its own on. Sized
// once here; the zeros past what an array keeps count against the file's
// allowance, past which the arrays keep only their own values.
void SizeUserDataArrays(FbxIO& io, FbxLayerElementUserData& element, const std::vector<int>& counts) {
    if (counts.empty())
        return;
    const int last = counts.back();
    std::vector<int> kept(static_cast<size_t>(element.GetDataCount()), 0);
    int least = last;
    for (size_t a = counts.size(); a-- > 0;) {
        least = std::min(least, counts[a]);
        if (a < kept.size())
            kept[a] = least;
    }
    uint64_t zeros = 0;
    for (size_t a = 0; a < kept.size(); ++a)
        if (const FbxLayerElementArray* data = element.GetDataArray(static_cast<int>(a)))
            zeros += static_cast<uint64_t>(last - kept[a]) * data->GetStride();
    const bool padded = zeros == 0 || io.SpendDecodedBytes(zeros, "the zeros of user data arrays");
    for (size_t a = 0; a < kept.size(); ++a)
        if (FbxLayerElementArray* data = element.GetDataArray(static_cast<int>(a))) {
            data->SetCount(kept[a]);
            if (padded)
                data->SetCount(last);
        }
}

} // namespace

void FbxFormat7ReaderImpl::ReadLayerElementUserData(FbxMesh* mesh,
                                                    std::vector<FbxLayerElementUserData*>& list) {
    FbxIO& io = IO();
    const int count = io.FieldGetCount("LayerElementUserData");
    for (int i = 0; i < count; ++i) {
        if (!io.FieldReadBeginIndex("LayerElementUserData", i))
            break;
        if (!EnterBlock()) {
            list.push_back(nullptr); // keeps the places of the elements after it
            io.FieldReadEnd();
            continue;
        }
        const int id = io.FieldReadIByName("UserDataId", 0);
        std::vector<FbxDataType> types;
        std::vector<std::string> names;
        bool usable = true;
        const int arrays = io.FieldGetCount("UserDataArray");
        for (int a = 0; a < arrays; ++a) {
            if (!io.FieldReadBeginIndex("UserDataArray", a))
                break;
            std::string name;
            FbxDataType type;
            if (EnterBlock()) {
                name = io.FieldReadSByName("UserDataName", "");
                type = FbxDataTypeRegistry::FromName(io.FieldReadSByName("UserDataType", ""));
                io.FieldReadBlockEnd();
            }
            const EFbxType code = type.GetType();
            usable =
                usable && (code == eFbxBool || code == eFbxInt || code == eFbxFloat || code == eFbxDouble);
            types.push_back(type);
            names.push_back(name);
            io.FieldReadEnd();
        }
        FbxLayerElementUserData* element = nullptr;
        if (usable) {
            std::vector<const char*> namePointers;
            for (const std::string& name : names)
                namePointers.push_back(name.c_str());
            element = FbxLayerElementUserData::Create(mesh, "", id, types, namePointers);
        }
        if (element) {
            const Header header = ReadHeader(io, *element, 101, true);
            io.FieldReadResetPosition();
            std::vector<int> counts; // of the arrays read, in order
            for (int a = 0; a < static_cast<int>(types.size()); ++a) {
                if (!io.FieldReadBeginIndex("UserDataArray", a))
                    break;
                int values = 0;
                if (EnterBlock()) {
                    FbxLayerElementArray* data = element->GetDataArray(a);
                    if (data && io.FieldReadBegin("UserData")) {
                        switch (types[static_cast<size_t>(a)].GetType()) {
                        case eFbxBool: {
                            const FbxValues<bool> read = FbxBoolValues(io);
                            AssignValues<bool>(*data, read);
                            values = read.count;
                            break;
                        }
                        case eFbxInt: {
                            const FbxValues<int> read = FbxIntValues(io);
                            AssignValues<int>(*data, read);
                            values = read.count;
                            break;
                        }
                        case eFbxFloat: {
                            const FbxValues<float> read = FbxFloatValues(io);
                            AssignValues<float>(*data, read);
                            values = read.count;
                            break;
                        }
                        default: {
                            const FbxValues<double> read = FbxDoubleValues(io);
                            AssignValues<double>(*data, read);
                            values = read.count;
                            break;
                        }
                        }
                        io.FieldReadEnd();
                    }
                    io.FieldReadBlockEnd();
                }
                counts.push_back(values);
                io.FieldReadEnd();
            }
            SizeUserDataArrays(io, *element, counts);
            if (header.reference == FbxLayerElement::eIndexToDirect)
                ReadIntArray(io, "UserDataIndex", element->GetIndexArray(), meshArrays);
            list.push_back(element);
        }
        io.FieldReadBlockEnd();
        io.FieldReadEnd();
    }
}

void FbxFormat7ReaderImpl::ReadLayerElementVisibility(FbxMesh* mesh,
                                                      std::vector<FbxLayerElementVisibility*>& list) {
    FbxIO& io = IO();
    ReadElements(*this, mesh, "LayerElementVisibility", list, [&](FbxLayerElementVisibility& e) {
        ReadHeader(io, e, 101, true);
        if (io.FieldReadBegin("Visibility")) {
            const FbxValues<bool> values = FbxBoolValues(io);
            e.GetDirectArray().Assign(values.data, values.count);
            io.FieldReadEnd();
        }
    });
}

// Edge and vertex creases: doubles into the direct array; the name always,
// the reference mode not taken.
static void ReadCreases(FbxFormat7ReaderImpl& reader, FbxMesh* mesh, const char* field, const char* values,
                        std::vector<FbxLayerElementCrease*>& list) {
    FbxIO& io = reader.IO();
    ReadElements(reader, mesh, field, list, [&](FbxLayerElementCrease& e) {
        ReadHeader(io, e, 0, false);
        FbxReadDoublesRecord(io, values, e.GetDirectArray(), reader.meshArrays, FbxReadDoubles);
    });
}

void FbxFormat7ReaderImpl::ReadLayerElementEdgeCrease(FbxMesh* mesh,
                                                      std::vector<FbxLayerElementCrease*>& list) {
    ReadCreases(*this, mesh, "LayerElementEdgeCrease", "EdgeCrease", list);
}

void FbxFormat7ReaderImpl::ReadLayerElementVertexCrease(FbxMesh* mesh,
                                                        std::vector<FbxLayerElementCrease*>& list) {
    ReadCreases(*this, mesh, "LayerElementVertexCrease", "VertexCrease", list);
}

void FbxFormat7ReaderImpl::ReadLayerElementHole(FbxMesh* mesh, std::vector<FbxLayerElementHole*>& list) {
    FbxIO& io = IO();
    ReadElements(*this, mesh, "LayerElementHole", list, [&](FbxLayerElementHole& e) {
        ReadHeader(io, e, 0, false);
        if (io.FieldReadBegin("Hole")) {
            const FbxValues<bool> values = FbxBoolValues(io);
            e.GetDirectArray().Assign(values.data, values.count);
            io.FieldReadEnd();
        }
    });
}

void FbxFormat7ReaderImpl::ReadLayerElementUV(FbxMesh* mesh, std::vector<FbxLayerElementUV*>& list,
                                              int channel) {
    FbxIO& io = IO();
    const char* field = FbxLayerElement::sTextureUVNames[channel - FbxLayerElement::sTypeTextureStartIndex];
    ReadElements(*this, mesh, field, list, [&](FbxLayerElementUV& e) {
        const Header header = ReadHeader(io, e, 101, true);
        ReadVectors(io, "UV", e.GetDirectArray(), 2, false, meshArrays);
        // "Index" is as indexed as "IndexToDirect": both read their indices.
        if (Indexed(header.reference))
            ReadIntArray(io, "UVIndex", e.GetIndexArray(), meshArrays);
    });
}

bool FbxFormat7ReaderImpl::ReadLayers(FbxMesh* mesh) {
    FbxIO& io = IO();
    FbxLayerElementLists lists;
    ReadLayerElementMaterial(mesh, lists.materials);
    ReadLayerElementNormal(mesh, lists.normals);
    ReadLayerElementBinormal(mesh, lists.binormals);
    ReadLayerElementTangent(mesh, lists.tangents);
    ReadLayerElementColor(mesh, lists.colors);
    ReadLayerElementPolygonGroup(mesh, lists.polygonGroups);
    ReadLayerElementSmoothing(mesh, lists.smoothing);
    ReadLayerElementUserData(mesh, lists.userData);
    ReadLayerElementVisibility(mesh, lists.visibility);
    ReadLayerElementEdgeCrease(mesh, lists.edgeCreases);
    ReadLayerElementVertexCrease(mesh, lists.vertexCreases);
    ReadLayerElementHole(mesh, lists.holes);
    for (int c = 0; c < FbxLayerElementLists::kChannels; ++c)
        ReadLayerElementUV(mesh, lists.uvs[static_cast<size_t>(c)],
                           FbxLayerElement::sTypeTextureStartIndex + c);
    if (meshArrays != nullptr)
        meshArrays->Finish();

    const int layers = io.FieldGetCount("Layer");
    for (int l = 0; l < layers; ++l) {
        if (!io.FieldReadBeginIndex("Layer", l))
            break;
        const int layerIndex = io.FieldReadI();
        if (EnterBlock()) {
            const int entries = io.FieldGetCount("LayerElement");
            for (int e = 0; e < entries; ++e) {
                if (!io.FieldReadBeginIndex("LayerElement", e))
                    break;
                if (EnterBlock()) {
                    FbxBindLayerElementEntry(io, *mesh, layerIndex, lists);
                    io.FieldReadBlockEnd();
                }
                io.FieldReadEnd();
            }
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    return true;
}

} // namespace fbx
