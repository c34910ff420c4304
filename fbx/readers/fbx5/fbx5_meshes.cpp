// Meshes of 5.x files. A mesh has no object of its own: its fields stand in
// the block of the model that carries it. The old layout names normals,
// polygon groups, colours, material and texture assignment and UVs directly
// and nests its own materials and textures; the later layout describes
// layer elements (fbx5_layer_elements.cpp).
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "fbx/core/fbx_color.h"
#include "fbx/core/manager.h"
#include "fbx/core/surface_material.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/layer.h"
#include "fbx/geometry/layer_element.h"
#include "fbx/geometry/mesh.h"
#include "fbx/geometry/surface_materials.h"
#include "fbx/geometry/texture.h"
#include "fbx/readers/array_reads.h"
#include "fbx/readers/fbx5/fbx5_reader_impl.h"
#include "fbx/readers/legacy_shared/legacy_field_values.h"
#include "fbx/scene/scene.h"

namespace fbx {

namespace {

// The texture channel that the texture and UV readers below work on; the helpers and the UV
// readers must agree on it, or UVs and textures would land in different channels.
constexpr int kDiffuse = FbxLayerElement::eTextureDiffuse;

// Creates the first layer on demand, so a reader that needs layer 0 need not care whether an
// earlier one has made it.
FbxLayer* Layer0(FbxMesh* mesh) {
    if (mesh->GetLayerCount() == 0)
        mesh->CreateLayer();
    return mesh->GetLayer(0);
}

// Returns the diffuse texture element of the layer, made and attached at the first request. The
// result is null when creation fails, so callers test it before use.
FbxLayerElementTexture* DiffuseTextures(FbxMesh* mesh, FbxLayer* layer) {
    FbxLayerElementTexture* textures = layer->GetTextures(kDiffuse);
    if (!textures) {
        textures = FbxLayerElementTexture::Create(mesh, "");
        if (textures)
            layer->SetTextures(kDiffuse, textures);
    }
    return textures;
}

// Takes the values two by two and clips count to what they can fill, so a count from the file
// cannot cause a read past the end. Five values with a count of 4 give two pairs, (v0, v1) and
// (v2, v3); the odd last value is dropped.
std::vector<FbxVector2> Pairs(const std::vector<double>& values, size_t count) {
    count = std::min(count, values.size() / 2);
    std::vector<FbxVector2> pairs(count);
    for (size_t i = 0; i < count; ++i)
        pairs[i] = FbxVector2(values[2 * i], values[2 * i + 1]);
    return pairs;
}

} // namespace

// The order of the calls matters. Vertices and polygons come first because later readers size or
// check their arrays by the mesh's counts. Nested textures are listed before the geometry layers
// that refer to them by position, and assignation modes are set before the indices whose handling
// depends on them.
void FbxFormat5ReaderImpl::ReadMesh(FbxMesh* mesh) {
    FbxIO& io = Io();
    // An absent field reads as 0, so such a mesh also passes the version test at the end of this
    // method.
    const int version = io.FieldReadIByName("GeometryVersion", 0);
    ReadVertices(mesh);
    ReadPolygonVertexIndex(mesh);
    // The later layout gets its normals, colours, materials and UVs from ReadLayers. Links and
    // shapes are read in both layouts.
    if (!OldLayout()) {
        ReadLayers(mesh);
        ReadLinks(mesh);
        ReadShapes(mesh);
        return;
    }
    ReadNormals(mesh);
    ReadPolygonGroups(mesh);
    ReadVertexColors(mesh);
    ReadGeometryMaterials(mesh);
    ReadGeometryTextures(mesh);
    ReadLinks(mesh);
    ReadShapes(mesh);
    ReadGeometryLayers(mesh);
    ReadMaterialAssignation(mesh);
    ReadMaterialIndices(mesh);
    ReadTextureIndices(mesh);
    // The UV fields stand in a "GeometryUVInfo" block, or in the mesh block.
    const bool uvField = io.FieldReadBegin("GeometryUVInfo");
    // Field and block are tracked apart because the field may exist without a block. What was
    // opened gets closed, the block before its field, which brings the reader back to the mesh
    // block.
    const bool uvBlock = uvField && io.FieldReadBlockBegin();
    // The UVs go to layer 0's diffuse UV element whether or not the mesh
    // nests textures; without textures, only a mesh that has UV values gets
    // an element.
    if (!geometryTextures.empty() || Fbx5HasField(io, "TextureUV") || Fbx5HasField(io, "TexturePUV")) {
        // The mapping mode set here decides how many pairs ReadTextureUV stores, and the number
        // stored then sizes the default indices of ReadTextureUVIndices.
        ReadUVMapping(mesh);
        ReadTextureUV(mesh);
        ReadTextureUVIndices(mesh);
    }
    if (uvBlock)
        io.FieldReadBlockEnd();
    if (uvField)
        io.FieldReadEnd();
    // Runs last because it walks the texture index arrays that ReadGeometryLayers and
    // ReadTextureIndices have filled.
    if (version <= 123)
        CompleteLayerTextures(mesh);
}

// Tries to read straight into the mesh first, and goes through a list of doubles when that read
// reports false.
void FbxFormat5ReaderImpl::ReadVertices(FbxMesh* mesh) {
    FbxIO& io = Io();
    std::vector<double> values;
    if (io.FieldReadBegin("Vertices")) {
        const bool read = FbxReadControlPointsInto(io, *mesh, nullptr);
        if (!read)
            LegacyReadDoubles(io, values);
        // The field is closed before the early return, so both outcomes leave the reader at the
        // same place.
        io.FieldReadEnd();
        if (read)
            return;
    }
    // A missing field leaves the mesh's control points alone, while a field that is present but
    // gives no values sets an empty array.
    if (!Fbx5HasField(io, "Vertices"))
        return;
    // Three values make a point and an incomplete last one is dropped: 7 values give 2 points. The
    // fourth component is stored as 0.
    const size_t count = values.size() / 3;
    std::vector<FbxVector4> points;
    points.reserve(count);
    for (size_t i = 0; i < count; ++i)
        points.emplace_back(values[3 * i], values[3 * i + 1], values[3 * i + 2], 0.0);
    mesh->SetControlPoints(std::move(points));
}

// The indices are kept as the file has them, also those outside the control
// points: the import checks every polygon against its mesh.
void FbxFormat5ReaderImpl::ReadPolygonVertexIndex(FbxMesh* mesh) {
    FbxIO& io = Io();
    std::vector<int> indices;
    if (io.FieldReadBegin("PolygonVertexIndex")) {
        const bool read = FbxReadPolygonsInto(io, *mesh, nullptr);
        if (!read)
            LegacyReadInts(io, indices);
        io.FieldReadEnd();
        if (read)
            return;
    }
    // Reached when the direct read did not succeed; with no indices the mesh is left without a
    // call to AddPolygons.
    if (!indices.empty())
        mesh->AddPolygons(indices.data(), static_cast<int>(indices.size()));
}

// Normals go to layer 0 as a direct array with three file values each. InitNormals prepares the
// element, which is why it is fetched from the layer afterwards.
void FbxFormat5ReaderImpl::ReadNormals(FbxMesh* mesh) {
    FbxIO& io = Io();
    if (!Fbx5HasField(io, "Normals"))
        return;
    std::vector<double> values;
    Fbx5ReadDoubleField(io, "Normals", values);
    // The count is capped at the largest int before the cast. Ten values give 3 normals and the
    // tenth is ignored.
    const int count = static_cast<int>(std::min<size_t>(values.size() / 3, 0x7fffffff));
    mesh->InitNormals(count);
    FbxLayerElementNormal* normals = Layer0(mesh)->GetNormals();
    if (!normals || count < 1)
        return;
    auto& direct = normals->GetDirectArray();
    // The array is written through a locked pointer, so Release must follow on this path. The loop
    // is bounded by the array's own size as well as by count, in case the two differ.
    if (FbxVector4* out = direct.GetLocked(FbxLayerElementArray::eReadWriteLock)) {
        const int size = direct.GetCount();
        for (int i = 0; i < count && i < size; ++i)
            out[i] = FbxVector4(values[3 * i], values[3 * i + 1], values[3 * i + 2], 0.0);
        direct.Release(&out);
    }
}

// Groups are accepted only when the field holds one value for each polygon, which is why the
// polygons must have been read before.
void FbxFormat5ReaderImpl::ReadPolygonGroups(FbxMesh* mesh) {
    FbxIO& io = Io();
    std::vector<int> groups;
    Fbx5ReadIntField(io, "PolygonGroup", groups);
    const int polygons = mesh->GetPolygonCount();
    // A missing field or a wrong number of values puts the whole mesh in group 0 and adds no layer
    // element. Five values for six polygons are thus dropped entirely, not applied to the first
    // five.
    if (!Fbx5HasField(io, "PolygonGroup") || groups.size() != static_cast<size_t>(polygons)) {
        for (int p = 0; p < polygons; ++p)
            mesh->SetPolygonGroup(p, 0);
        return;
    }
    FbxLayer* layer = Layer0(mesh);
    FbxLayerElementPolygonGroup* element = layer->GetPolygonGroups();
    if (!element) {
        element = FbxLayerElementPolygonGroup::Create(mesh, "");
        if (!element)
            return;
        layer->SetPolygonGroups(element);
    }
    // The groups are kept twice, in the layer element and on the polygons themselves, and the two
    // must stay equal. With eIndex the index array holds the group numbers themselves, with no
    // direct array behind them.
    element->SetMappingMode(FbxLayerElement::eByPolygon);
    element->SetReferenceMode(FbxLayerElement::eIndex);
    element->GetIndexArray().Assign(groups);
    for (int p = 0; p < polygons; ++p)
        mesh->SetPolygonGroup(p, groups[static_cast<size_t>(p)]);
}

// Reads colours with optional indices and keeps them only if their number fits the mapping. The
// mesh's control points and polygons must be in place for that test.
void FbxFormat5ReaderImpl::ReadVertexColors(FbxMesh* mesh) {
    FbxIO& io = Io();
    if (!io.FieldReadBegin("VertexColorInfo"))
        return;
    FbxLayer* layer = Layer0(mesh);
    FbxLayerElementVertexColor* element = layer->GetVertexColors();
    if (!element) {
        element = FbxLayerElementVertexColor::Create(mesh, "");
        if (element)
            layer->SetVertexColors(element);
    }
    // The field is already open here, so it has to be closed before leaving.
    if (!element) {
        io.FieldReadEnd();
        return;
    }
    element->SetReferenceMode(FbxLayerElement::eIndexToDirect);
    if (io.FieldReadBlockBegin()) {
        io.FieldReadIByName("Version", 0);
        const std::string mapping = io.FieldReadSByName("MappingInformationType", "");
        std::vector<double> values;
        Fbx5ReadDoubleField(io, "Colors", values);
        // Four values make a colour; of 10 values the last two are ignored and 2 colours remain.
        std::vector<FbxColor> colors(values.size() / 4);
        for (size_t i = 0; i < colors.size(); ++i)
            colors[i] = FbxColor(values[4 * i], values[4 * i + 1], values[4 * i + 2], values[4 * i + 3]);
        std::vector<int> indices;
        Fbx5ReadIntField(io, "ColorIndex", indices);
        element->GetDirectArray().Assign(colors);
        element->GetIndexArray().Assign(indices);
        // Becomes true only for a known mapping whose entry count matches the mesh. An unknown
        // mapping name or an empty colour list leaves it false.
        bool settled = false;
        if (!colors.empty()) {
            // Counts what is mapped onto the mesh: the indices if there are some, otherwise the
            // colours. For 8 polygon vertices, 4 colours with 8 indices fit, but 4 colours without
            // indices do not, and switch the element to direct mode before being dropped.
            size_t counted = colors.size();
            if (!indices.empty()) {
                counted = indices.size();
            } else {
                element->SetReferenceMode(FbxLayerElement::eDirect);
            }
            if (mapping == "ByVertice") {
                element->SetMappingMode(FbxLayerElement::eByControlPoint);
                settled = counted == static_cast<size_t>(mesh->GetControlPointsCount());
            } else if (mapping == "ByPolygonVertex") {
                element->SetMappingMode(FbxLayerElement::eByPolygonVertex);
                settled = counted == static_cast<size_t>(mesh->GetPolygonVertexCount());
            }
        }
        // Both arrays are emptied together so that no index is left without its colour. The
        // element itself stays on the layer.
        if (!settled) {
            element->GetDirectArray().Clear();
            element->GetIndexArray().Clear();
        }
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
}

// Collects the nested materials first and then extends layer 0's element in a single assignment.
// When the material option is off, the element is not touched here.
void FbxFormat5ReaderImpl::ReadGeometryMaterials(FbxMesh* mesh) {
    if (!OptionOn(fbx5_options::kMaterial, true))
        return;
    FbxIO& io = Io();
    FbxManager& manager = GetManager();
    std::vector<FbxSurfaceMaterial*> materials;
    while (io.FieldReadBegin("Material")) {
        if (FbxSurfacePhong* material = FbxSurfacePhong::Create(&manager, "")) {
            ReadMaterial(material);
            materials.push_back(material);
        }
        // Closed even if no material could be created, so that the next pass of the loop can go on
        // to the next "Material" field.
        io.FieldReadEnd();
    }
    if (materials.empty())
        return;
    // Each goes to the end of layer 0's material element, as adding them
    // one by one would place them; new materials are in it already, so no
    // material is looked for there.
    FbxLayer* layer = Layer0(mesh);
    FbxLayerElementMaterial* element = layer->GetMaterials();
    if (!element) {
        element = FbxLayerElementMaterial::Create(mesh, "");
        if (!element)
            return;
        layer->SetMaterials(element);
    }
    auto& direct = element->GetDirectArray();
    // Materials already in the element keep their positions, since indices refer to them by
    // position. A negative count is taken as 0 before it becomes a size.
    std::vector<FbxSurfaceMaterial*> all(static_cast<size_t>(std::max(0, direct.GetCount())));
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = direct.GetAt(static_cast<int>(i));
    // One material for the whole mesh no longer holds once there are two: with one held and one
    // new, the mode becomes by polygon so that indices can tell them apart.
    if (element->GetMappingMode() == FbxLayerElement::eAllSame && all.size() + materials.size() > 1)
        element->SetMappingMode(FbxLayerElement::eByPolygon);
    FbxScene* scene = mesh->GetScene();
    for (FbxSurfaceMaterial* material : materials) {
        if (scene)
            scene->AddMaterial(material);
        all.push_back(material);
    }
    direct.Assign(all);
}

// Fills geometryTextures in file order. The position in that list is the id by which the geometry
// layers name a texture, so the order must be kept.
void FbxFormat5ReaderImpl::ReadGeometryTextures(FbxMesh* mesh) {
    if (!OptionOn(fbx5_options::kTexture, true))
        return;
    FbxIO& io = Io();
    FbxManager& manager = GetManager();
    FbxScene* scene = mesh->GetScene();
    while (io.FieldReadBegin("Texture")) {
        if (FbxFileTexture* texture = FbxFileTexture::Create(&manager, "")) {
            ReadTexture(texture);
            // A member of the scene, so that the media section names its file.
            if (scene)
                scene->AddTexture(texture);
            geometryTextures.push_back(texture);
        }
        io.FieldReadEnd();
    }
}

// Without "GeometryLayer" fields the whole texture list goes to layer 0. Otherwise a new layer is
// made for each texture block found, holding just the textures that the block refers to.
void FbxFormat5ReaderImpl::ReadGeometryLayers(FbxMesh* mesh) {
    FbxIO& io = Io();
    if (!Fbx5HasField(io, "GeometryLayer")) {
        if (geometryTextures.empty())
            return;
        // The list's textures, each new, at the end of layer 0's diffuse
        // element (the scene holds them already).
        FbxLayerElementTexture* textures = DiffuseTextures(mesh, Layer0(mesh));
        if (!textures)
            return;
        auto& direct = textures->GetDirectArray();
        std::vector<FbxTexture*> all(static_cast<size_t>(std::max(0, direct.GetCount())));
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = direct.GetAt(static_cast<int>(i));
        all.insert(all.end(), geometryTextures.begin(), geometryTextures.end());
        direct.Assign(all);
        return;
    }
    while (io.FieldReadBegin("GeometryLayer")) {
        if (io.FieldReadBlockBegin()) {
            if (io.FieldReadBegin("LayerTextureInfo")) {
                if (io.FieldReadBlockBegin()) {
                    // A negative result means that no layer was made; the block's content is then
                    // passed over, but block and field are still closed.
                    const int layer = mesh->CreateLayer();
                    if (layer >= 0)
                        ReadLayerTextureInfo(mesh, layer);
                    io.FieldReadBlockEnd();
                }
                io.FieldReadEnd();
            }
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
}

// Builds the diffuse texture element of one layer and, if the block asks for it, a UV element
// beside it. The direct array is local to the layer, so list ids are translated into positions
// within it.
void FbxFormat5ReaderImpl::ReadLayerTextureInfo(FbxMesh* mesh, int layerIndex) {
    FbxIO& io = Io();
    FbxLayer* layer = mesh->GetLayer(layerIndex);
    FbxLayerElementTexture* textures = layer ? DiffuseTextures(mesh, layer) : nullptr;
    if (!textures)
        return;
    textures->SetReferenceMode(FbxLayerElement::eIndexToDirect);
    const int mode = io.FieldReadIByName("TextureMode", 0);
    // Modes other than 2 and 6 give eNone, which further down is read like the single-texture
    // case.
    textures->SetMappingMode(mode == 2   ? FbxLayerElement::eAllSame
                             : mode == 6 ? FbxLayerElement::eByPolygon
                                         : FbxLayerElement::eNone);
    textures->SetBlendMode(io.FieldReadIByName("TextureBlendMode", 2));
    auto& direct = textures->GetDirectArray();
    auto& index = textures->GetIndexArray();
    const int listed = static_cast<int>(geometryTextures.size());
    const int polygons = mesh->GetPolygonCount();
    // One id serves the whole mesh. Id 3 puts list entry 3 at the end of the direct array and
    // stores the position returned by Add, not the 3. An id outside the list adds neither texture
    // nor index.
    if (textures->GetMappingMode() != FbxLayerElement::eByPolygon) {
        const int id = io.FieldReadIByName("TextureId", 0);
        if (id >= 0 && id < listed)
            index.Add(direct.Add(geometryTextures[static_cast<size_t>(id)]));
    } else if (polygons > 0) {
        std::vector<int> ids;
        Fbx5ReadIntField(io, "TextureId", ids);
        // Values a short field lacks read as 0; the entries they make count
        // against the file's allowance, past which the layer has only the
        // entries the file gives.
        if (ids.size() >= static_cast<size_t>(polygons) ||
            io.SpendDecodedBytes((static_cast<uint64_t>(polygons) - ids.size()) * sizeof(int),
                                 "the texture indices a geometry layer lacks"))
            ids.resize(static_cast<size_t>(polygons), 0);
        // Remembers where a texture was put, so that repeated ids share one direct entry. With an
        // empty direct array, ids 5, 2, 5 add two textures and give the positions 0, 1, 0.
        std::unordered_map<int, int> positionOf;
        std::vector<int> positions(ids.size(), -1);
        for (size_t p = 0; p < ids.size(); ++p) {
            const int id = ids[p];
            // An id that names no texture of the list gives the polygon none.
            if (id < 0 || id >= listed)
                continue;
            auto found = positionOf.find(id);
            if (found == positionOf.end())
                found = positionOf.emplace(id, direct.Add(geometryTextures[static_cast<size_t>(id)])).first;
            positions[p] = found->second;
        }
        index.Assign(positions);
    }

    // Mode 0, also the value for a missing field, means that the layer gets no UV element.
    const int uvMode = io.FieldReadIByName("UVMode", 0);
    if (uvMode == 0)
        return;
    FbxLayerElementUV* uvs = FbxLayerElementUV::Create(mesh, "");
    if (!uvs)
        return;
    layer->SetUVs(uvs, kDiffuse);
    // Modes 3 and 4 map by control point, 7 and 8 by polygon vertex; 4 and 8 are the indexed
    // variants. With other modes the element stays on the layer, unmapped and empty.
    switch (uvMode) {
    case 3:
    case 4:
        uvs->SetMappingMode(FbxLayerElement::eByControlPoint);
        break;
    case 7:
    case 8:
        uvs->SetMappingMode(FbxLayerElement::eByPolygonVertex);
        break;
    default:
        uvs->SetMappingMode(FbxLayerElement::eNone);
        return;
    }
    const bool indexed = uvMode == 4 || uvMode == 8;
    uvs->SetReferenceMode(indexed ? FbxLayerElement::eIndexToDirect : FbxLayerElement::eDirect);
    const int uvCount = io.FieldReadIByName("UVCount", 0);
    // A missing "UVCount" reads as 0, so the pairs are not taken even if a "UV" field exists.
    if (uvCount > 0 && Fbx5HasField(io, "UV")) {
        std::vector<double> values;
        Fbx5ReadDoubleField(io, "UV", values);
        // No more pairs than the field holds.
        uvs->GetDirectArray().Assign(Pairs(values, static_cast<size_t>(uvCount)));
    }
    if (!indexed)
        return;
    // The number of indices wanted, one for each control point or polygon vertex. Longer lists are
    // cut to it and shorter ones filled with 0: 3 ids for 8 vertices charge 5 ints to the
    // allowance.
    const int n = uvMode == 4 ? mesh->GetControlPointsCount() : mesh->GetPolygonVertexCount();
    if (n == 0)
        return;
    // Taken after the pairs are stored, because the indices are checked against what was really
    // read and not against "UVCount".
    const int size = uvs->GetDirectArray().GetCount();
    std::vector<int> ids;
    Fbx5ReadIntField(io, "UVId", ids);
    if (ids.size() >= static_cast<size_t>(n) ||
        io.SpendDecodedBytes((static_cast<uint64_t>(n) - ids.size()) * sizeof(int),
                             "the UV indices a geometry layer lacks"))
        ids.resize(static_cast<size_t>(n), 0);
    // An index that names no UV read, negative ones included, becomes 0.
    for (int& id : ids)
        if (id < 0 || id >= size)
            id = 0;
    uvs->GetIndexArray().Assign(ids);
}

// Sets up the mapping of materials and textures before their indices are read. An unknown or
// missing material mode calls nothing, so the element keeps the mode it had.
void FbxFormat5ReaderImpl::ReadMaterialAssignation(FbxMesh* mesh) {
    FbxIO& io = Io();
    const std::string assignation = io.FieldReadSByName("MaterialAssignation", "");
    if (assignation == "ByVertice")
        mesh->InitMaterialIndices(FbxLayerElement::eByControlPoint);
    else if (assignation == "ByPolygon")
        mesh->InitMaterialIndices(FbxLayerElement::eByPolygon);
    else if (assignation == "AllSame")
        mesh->InitMaterialIndices(FbxLayerElement::eAllSame);
    if (geometryTextures.empty())
        return;
    // In the mesh block the mode is a name, unlike the number in a geometry layer. Anything but
    // "ByPolygon", a missing field included, counts as one texture for the whole mesh.
    const std::string mode = io.FieldReadSByName("TextureMode", "");
    mesh->InitTextureIndices(mode == "ByPolygon" ? FbxLayerElement::eByPolygon : FbxLayerElement::eAllSame,
                             kDiffuse);
}

// Stores indices only if the element's reference mode uses them; an element in direct mode is left
// as it is.
void FbxFormat5ReaderImpl::ReadMaterialIndices(FbxMesh* mesh) {
    FbxIO& io = Io();
    if (!Fbx5HasField(io, "Materials"))
        return;
    FbxLayer* layer = Layer0(mesh);
    FbxLayerElementMaterial* element = layer->GetMaterials();
    if (!element)
        return;
    const FbxLayerElement::EReferenceMode reference = element->GetReferenceMode();
    if (reference == FbxLayerElement::eIndex || reference == FbxLayerElement::eIndexToDirect) {
        std::vector<int> indices;
        Fbx5ReadIntField(io, "Materials", indices);
        element->GetIndexArray().Assign(indices);
    }
    // The layer lets go of the element before it is destroyed, so that it does not keep a pointer
    // to a dead object.
    if (reference == FbxLayerElement::eIndexToDirect && element->GetDirectArray().GetCount() == 0) {
        // Indices into no material: the element goes.
        layer->SetMaterials(nullptr);
        element->Destroy();
    }
}

// Gives layer 0's textures their indices, from the file or by a single default. A "TextureId"
// field that is present but empty still counts as given, and leaves the index array empty.
void FbxFormat5ReaderImpl::ReadTextureIndices(FbxMesh* mesh) {
    FbxIO& io = Io();
    FbxLayer* layer = Layer0(mesh);
    FbxLayerElementTexture* textures = layer->GetTextures(kDiffuse);
    if (!textures)
        return;
    auto& index = textures->GetIndexArray();
    if (Fbx5HasField(io, "TextureId")) {
        std::vector<int> ids;
        Fbx5ReadIntField(io, "TextureId", ids);
        index.Assign(ids);
        return;
    }
    // Without ids the last distinct texture is used: three textures give index 2. With none the
    // result is -1 and nothing is added.
    const int last = mesh->GetDistinctLayerTextureCount(0, kDiffuse) - 1;
    if (last >= 0)
        index.Add(last);
}

// "ByPolygon" in the file means one UV for each polygon vertex here, not one for each polygon.
// Other names, and a missing field, map as all the same.
void FbxFormat5ReaderImpl::ReadUVMapping(FbxMesh* mesh) {
    const std::string mapping = Io().FieldReadSByName("MappingInformationType", "");
    if (mapping == "ByVertice")
        mesh->InitTextureUVIndices(FbxLayerElement::eByControlPoint, kDiffuse);
    else if (mapping == "ByPolygon")
        mesh->InitTextureUVIndices(FbxLayerElement::eByPolygonVertex, kDiffuse);
    else
        mesh->InitTextureUVIndices(FbxLayerElement::eAllSame, kDiffuse);
}

// "TextureUV" wins when both fields exist. The element must come from ReadUVMapping, since its
// mapping mode fixes the size of the array.
void FbxFormat5ReaderImpl::ReadTextureUV(FbxMesh* mesh) {
    FbxIO& io = Io();
    const char* field = Fbx5HasField(io, "TextureUV") ? "TextureUV" : "TexturePUV";
    std::vector<double> values;
    Fbx5ReadDoubleField(io, field, values);
    FbxLayerElementUV* uvs = Layer0(mesh)->GetUVs(kDiffuse);
    if (!uvs)
        return;
    size_t count = static_cast<size_t>(mesh->GetControlPointsCount());
    // By polygon vertex the field's own length counts, as indices can pick from any number of
    // pairs. In the other modes the size is the number of control points: 4 points with 6 values
    // get 3 pairs and one (0, 0).
    if (uvs->GetMappingMode() == FbxLayerElement::eByPolygonVertex)
        count = values.size() / 2;
    // The pairs the field holds; points beyond them get (0, 0).
    std::vector<FbxVector2> pairs = Pairs(values, count);
    pairs.resize(count);
    uvs->GetDirectArray().Assign(pairs);
}

// Applies to the polygon vertex mapping alone; other mappings return with their indices unchanged.
// It needs the direct array that ReadTextureUV has filled.
void FbxFormat5ReaderImpl::ReadTextureUVIndices(FbxMesh* mesh) {
    FbxIO& io = Io();
    FbxLayerElementUV* uvs = Layer0(mesh)->GetUVs(kDiffuse);
    if (!uvs || uvs->GetMappingMode() != FbxLayerElement::eByPolygonVertex)
        return;
    std::vector<int> indices;
    Fbx5ReadIntField(io, "TextureVertexIndex", indices);
    // The second field name is tried when the first is missing or yields no values.
    if (indices.empty())
        Fbx5ReadIntField(io, "TextureUVVerticeIndex", indices);
    if (!indices.empty()) {
        uvs->GetIndexArray().Assign(indices);
        return;
    }
    // A field that exists but is empty is respected, so no default indices are made up for it.
    if (Fbx5HasField(io, "TextureVertexIndex") || Fbx5HasField(io, "TextureUVVerticeIndex"))
        return;
    const int count = uvs->GetDirectArray().GetCount();
    if (count < 1)
        return;
    // With neither field present, the pairs are taken in their stored order: three pairs give the
    // indices 0, 1, 2.
    std::vector<int> identity(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        identity[static_cast<size_t>(i)] = i;
    uvs->GetIndexArray().Assign(identity);
}

// Lengthens a layer's direct array from the texture list until the indices in it have an entry to
// point at. Meshes with fewer than two layers of diffuse textures are left alone.
void FbxFormat5ReaderImpl::CompleteLayerTextures(FbxMesh* mesh) {
    if (geometryTextures.empty() || mesh->GetLayerCountOfType(kDiffuse, false) < 2)
        return;
    FbxIO& io = Io();
    const int listed = static_cast<int>(geometryTextures.size());
    for (int l = 0; l < mesh->GetLayerCount(); ++l) {
        FbxLayer* layer = mesh->GetLayer(l);
        FbxLayerElementTexture* textures = layer ? layer->GetTextures(kDiffuse) : nullptr;
        if (!textures || textures->GetReferenceMode() != FbxLayerElement::eIndexToDirect)
            continue;
        auto& direct = textures->GetDirectArray();
        const auto& index = textures->GetIndexArray();
        for (int i = 0; i < index.GetCount(); ++i) {
            // Only an index of the list: the direct array never grows past it.
            const int v = index.GetAt(i);
            if (v < 0 || v >= listed)
                continue;
            // Every layer may list every texture: the entries count against
            // the file's allowance, which bounds them by the file.
            const int held = direct.GetCount();
            // Charges just the entries still lacking. With 1 held and index 3, three pointers are
            // charged, and list entries 1, 2 and 3 are then appended. A refusal ends the work for
            // the remaining layers too.
            if (held <= v &&
                !io.SpendDecodedBytes(static_cast<uint64_t>(v + 1 - held) * sizeof(FbxFileTexture*),
                                      "the textures a geometry layer lists"))
                return;
            // The size is asked for again after each Add, and a negative result from either call
            // stops the loop, so a failing Add cannot make it run forever. As size is at most v,
            // it is also a valid position in the list.
            for (int size = direct.GetCount(); size >= 0 && size <= v; size = direct.GetCount())
                if (direct.Add(geometryTextures[static_cast<size_t>(size)]) < 0)
                    break;
        }
    }
}

} // namespace fbx
