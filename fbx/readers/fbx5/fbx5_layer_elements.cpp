// Layer elements of later-layout 5.x meshes: element blocks of six kinds,
// numbered per kind in file order, and "Layer" blocks that bind them to
// numbered layers by kind and number.
#include <string>
#include <vector>

#include "fbx/core/fbx_object.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/layer.h"
#include "fbx/geometry/layer_element.h"
#include "fbx/geometry/mesh.h"
#include "fbx/readers/array_records.h"
#include "fbx/readers/fbx5/fbx5_reader_impl.h"
#include "fbx/readers/layer_element_lists.h"
#include "fbx/readers/layer_element_modes.h"
#include "fbx/readers/legacy_shared/legacy_field_values.h"

namespace fbx {

namespace {

// Layer calls take this channel value itself, while the lists are counted from the first texture
// channel and take kDiffuseList. Mixing the two would pick another list.
constexpr int kDiffuse = FbxLayerElement::eTextureDiffuse;

// The kinds of 5.x files use the lists of the diffuse channel for their
// textures and UVs.
constexpr size_t kDiffuseList = static_cast<size_t>(kDiffuse - FbxLayerElement::sTypeTextureStartIndex);

// The index comes from the file, so a negative number or one past the end gives null, which Bind
// takes as nothing to bind.
template <class Element> Element* At(const std::vector<Element*>& list, int index) {
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)]
                                                                  : nullptr;
}

// Every field named `block` of the mesh block, in file order, made into an
// element of the kind. `readData` reads the kind's fields inside the
// element's block and answers whether the element joins the list.
template <class Element, class ReadData>
void ReadElements(FbxIO& io, FbxMesh* mesh, const char* block, std::vector<Element*>& list, bool listUnread,
                  ReadData readData) {
    // Takes all fields of this name before returning. An element's place in `list` is the number
    // "TypedIndex" later refers to, so what is pushed, and in what order, decides what the layers
    // bind.
    while (io.FieldReadBegin(block)) {
        Element* element = Element::Create(mesh, "");
        if (!element) {
            io.FieldReadEnd();
            continue;
        }
        io.FieldReadI(); // the field's number is not used
        // Stands for a field without a block. Of three UV fields whose second has no block, the
        // third still gets number 2, because UVs pass true; a texture field without a block takes
        // no number, because textures pass false.
        bool listed = listUnread;
        if (io.FieldReadBlockBegin()) {
            // The name is read from version 101 on; a block without a version counts as 0 and
            // leaves the element unnamed.
            if (io.FieldReadIByName("Version", 0) >= 101)
                element->SetName(FbxObject::StripPrefix(io.FieldReadSByName("Name", "")).c_str());
            // Both modes are set before `readData` runs, since the readers of colours, textures
            // and UVs ask for the reference mode to decide whether indices follow.
            element->SetMappingMode(static_cast<FbxLayerElement::EMappingMode>(
                FbxFormat5Reader::MappingModeFromName(io.FieldReadSByName("MappingInformationType", ""))));
            element->SetReferenceMode(
                static_cast<FbxLayerElement::EReferenceMode>(FbxFormat5Reader::ReferenceModeFromName(
                    io.FieldReadSByName("ReferenceInformationType", ""))));
            listed = readData(*element);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
        if (listed)
            list.push_back(element);
    }
}

template <class Element> void ReadIndices(FbxIO& io, const char* field, Element& element) {
    // The result is dropped on purpose: a block without the record leaves the index array as it
    // was, and the element still counts.
    FbxReadIntsRecord(io, field, element.GetIndexArray(), nullptr, LegacyReadInts);
}

void ReadAllElements(FbxIO& io, FbxMesh* mesh, FbxLayerElementLists& lists) {
    // All kinds are read before any layer is bound, because a "Layer" block refers to elements by
    // their place in these finished lists.
    ReadElements(io, mesh, "LayerElementMaterial", lists.materials, true, [&](FbxLayerElementMaterial& e) {
        ReadIndices(io, "Materials", e);
        return true;
    });
    ReadElements(io, mesh, "LayerElementNormal", lists.normals, true, [&](FbxLayerElementNormal& e) {
        FbxReadVectorsRecord(io, "Normals", e.GetDirectArray(), 3, 0, nullptr, LegacyReadDoubles);
        return true;
    });
    ReadElements(io, mesh, "LayerElementColor", lists.colors, true, [&](FbxLayerElementVertexColor& e) {
        FbxReadVectorsRecord(io, "Colors", e.GetDirectArray(), 4, 0, nullptr, LegacyReadColourDoubles);
        if (e.GetReferenceMode() != FbxLayerElement::eDirect)
            ReadIndices(io, "ColorIndex", e);
        return true;
    });
    ReadElements(io, mesh, "LayerElementPolygonGroup", lists.polygonGroups, true,
                 [&](FbxLayerElementPolygonGroup& e) {
                     // Group numbers go into the index array whatever the reference mode says; the
                     // direct array is not filled.
                     ReadIndices(io, "PolygonGroup", e);
                     return true;
                 });
    ReadElements(
        io, mesh, "LayerElementTexture", lists.textures[kDiffuseList], false, [&](FbxLayerElementTexture& e) {
            e.SetBlendMode(FbxFormat5Reader::BlendModeFromName(io.FieldReadSByName("BlendMode", "")));
            const double alpha = io.FieldReadDByName("TextureAlpha", 0.0);
            // Held to 0 to 1: 1.7 becomes 1 and -0.2 becomes 0. A NaN fails both comparisons and
            // becomes 0 as well.
            e.SetAlpha(alpha > 1.0 ? 1.0 : alpha >= 0.0 ? alpha : 0.0);
            // A direct element stays out of the list and uses up no number: if a direct texture
            // element comes first and one with ids second, the second is number 0.
            if (e.GetReferenceMode() == FbxLayerElement::eDirect)
                return false;
            ReadIndices(io, "TextureId", e);
            // Only an element with texture ids takes a number of its kind.
            return e.GetIndexArray().GetCount() > 0;
        });
    ReadElements(io, mesh, "LayerElementUV", lists.uvs[kDiffuseList], true, [&](FbxLayerElementUV& e) {
        FbxReadVectorsRecord(io, "UV", e.GetDirectArray(), 2, 0, nullptr, LegacyReadDoubles);
        if (e.GetReferenceMode() != FbxLayerElement::eDirect)
            ReadIndices(io, "UVIndex", e);
        return true;
    });
}

void Bind(FbxMesh* mesh, FbxLayer* layer, const std::string& type, int index,
          const FbxLayerElementLists& lists) {
    if (type == "LayerElementMaterial") {
        if (FbxLayerElementMaterial* element = At(lists.materials, index)) {
            layer->SetMaterials(element);
        } else if (index == 0 && lists.materials.empty()) {
            // A layer that asks for material element 0 of a mesh that listed none gets an empty
            // element covering the whole mesh. It does not join the list, so another layer asking
            // the same gets one of its own.
            if (FbxLayerElementMaterial* created = FbxLayerElementMaterial::Create(mesh, "")) {
                created->SetMappingMode(FbxLayerElement::eAllSame);
                created->SetReferenceMode(FbxLayerElement::eDirect);
                layer->SetMaterials(created);
            }
        }
    } else if (type == "LayerElementNormal") {
        if (FbxLayerElementNormal* element = At(lists.normals, index))
            layer->SetNormals(element);
    } else if (type == "LayerElementColor") {
        if (FbxLayerElementVertexColor* element = At(lists.colors, index))
            layer->SetVertexColors(element);
    } else if (type == "LayerElementTexture") {
        if (FbxLayerElementTexture* element = At(lists.textures[kDiffuseList], index)) {
            layer->SetTextures(kDiffuse, element);
        } else if (index == 0 && lists.textures[kDiffuseList].empty()) {
            // As for materials. The list can be empty even though the mesh had texture blocks,
            // since direct ones and those without ids were not listed.
            if (FbxLayerElementTexture* created = FbxLayerElementTexture::Create(mesh, "")) {
                created->SetMappingMode(FbxLayerElement::eAllSame);
                created->SetReferenceMode(FbxLayerElement::eDirect);
                layer->SetTextures(kDiffuse, created);
            }
        }
    } else if (type == "LayerElementUV") {
        if (FbxLayerElementUV* element = At(lists.uvs[kDiffuseList], index))
            layer->SetUVs(element, kDiffuse);
    } else if (type == "LayerElementPolygonGroup") {
        if (FbxLayerElementPolygonGroup* element = At(lists.polygonGroups, index))
            layer->SetPolygonGroups(element);
    }
}

} // namespace

// Names are matched exactly, case included, and "ByVertice" is the spelling looked for. An unknown
// name gives eNone.
int FbxFormat5Reader::MappingModeFromName(const std::string& name) {
    if (name == "ByVertice")
        return FbxLayerElement::eByControlPoint;
    if (name == "ByPolygonVertex")
        return FbxLayerElement::eByPolygonVertex;
    if (name == "ByPolygon")
        return FbxLayerElement::eByPolygon;
    if (name == "AllSame")
        return FbxLayerElement::eAllSame;
    return FbxLayerElement::eNone;
}

int FbxFormat5Reader::ReferenceModeFromName(const std::string& name) {
    return FbxReferenceModeOfName(name.c_str());
}

// An unknown name gives 0, the same value for all of them.
int FbxFormat5Reader::BlendModeFromName(const std::string& name) {
    if (name == "Add")
        return 1;
    if (name == "Modulate")
        return 2;
    if (name == "Modulate2")
        return 3;
    if (name == "Over")
        return 4;
    if (name == "MaxBlend")
        return 31;
    return 0;
}

void FbxFormat5ReaderImpl::ReadLayers(FbxMesh* mesh) {
    FbxIO& io = Io();
    FbxLayerElementLists lists;
    ReadAllElements(io, mesh, lists);
    while (io.FieldReadBegin("Layer")) {
        // The layer's number is the value of the field, so it is read before the block opens.
        const int index = io.FieldReadI();
        if (io.FieldReadBlockBegin()) {
            // One layer more at most for the whole block: a number past it
            // binds nothing, however many elements the block lists.
            bool created = false;
            while (io.FieldReadBegin("LayerElement")) {
                // With one layer present, number 1 makes the second layer and binds to it; number
                // 5 also makes just the second and binds nothing. A block without "LayerElement"
                // fields makes no layer.
                if (!created && index >= mesh->GetLayerCount() && index >= 0) {
                    mesh->CreateLayer();
                    created = true;
                }
                FbxLayer* layer = index >= 0 ? mesh->GetLayer(index) : nullptr;
                // The layer is tested first so that a block is opened only when it will be read
                // and ended; the field itself ends either way.
                if (layer && io.FieldReadBlockBegin()) {
                    const std::string type = io.FieldReadSByName("Type", "");
                    // An entry without a number means the first element of its kind.
                    const int typedIndex = io.FieldReadIByName("TypedIndex", 0);
                    Bind(mesh, layer, type, typedIndex, lists);
                    io.FieldReadBlockEnd();
                }
                io.FieldReadEnd();
            }
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
}

} // namespace fbx
