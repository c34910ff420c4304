/*
 * Moves textures bound to geometry layers onto the properties of materials.
 * ConnectTexturesToMaterials walks the scene's nodes; per attribute, ConvertAttribute checks the
 * layer elements, gives each polygon a key of material, textures and blend modes, and rebuilds the
 * node's material list with a copy per distinct key. The copies and the recorded layered textures
 * are shared between nodes, so equal keys reuse one copy. Keys hold plain pointers to the original
 * materials, which therefore have to live until the node loop is over and are destroyed only then,
 * if no node uses them.
 */
#include "fbx/readers/legacy_shared/material_converter.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_set>

#include "fbx/core/data_type.h"
#include "fbx/core/fbx_object.h"
#include "fbx/core/input_limits.h"
#include "fbx/core/manager.h"
#include "fbx/core/property.h"
#include "fbx/core/surface_material.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/layer.h"
#include "fbx/geometry/layer_container.h"
#include "fbx/geometry/layer_element.h"
#include "fbx/geometry/layered_texture.h"
#include "fbx/geometry/mesh.h"
#include "fbx/geometry/surface_materials.h"
#include "fbx/geometry/texture.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"

namespace fbx {

namespace {

// Layers number the texture channels 14 to 30, while the arrays of a key count from 0: channel 14
// is slot 0 and channel 30 is slot 16.
constexpr int kFirstChannel = FbxLayerElement::sTypeTextureStartIndex; // 14
constexpr int kLastChannel = FbxLayerElement::sTypeTextureEndIndex;    // 30
// Also the mode of slots without a texture, so that two keys never differ by the blend mode of
// nothing.
constexpr int kNormalBlendMode = 5;
constexpr int kSubdivisionAttribute = 19; // their textures stay as they are

// Channel c's textures go to the material property FbxTextureChannelNames[c].
static_assert(FbxMaterialConverter::kChannels == kFbxTextureChannelCount, "one property per channel");

// Index arrays read as the file left them: -1 for a position they lack.
int IndexAt(const FbxLayerElementArrayTemplate<int>& indices, int position) {
    return position >= 0 && position < indices.GetCount() ? indices.GetAt(position) : -1;
}

// Copies the array under a single read lock; when no locked pointer is given, the values are
// fetched one at a time instead. An empty array gives an empty vector.
std::vector<int> IndicesOf(FbxLayerElementArrayTemplate<int>& indices) {
    const int count = indices.GetCount();
    if (count <= 0)
        return std::vector<int>();
    if (int* data = indices.GetLocked(FbxLayerElementArray::eReadLock)) {
        std::vector<int> values(data, data + count);
        indices.Release(&data);
        return values;
    }
    std::vector<int> values(static_cast<size_t>(count));
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = indices.GetAt(static_cast<int>(i));
    return values;
}

// One entry per polygon, or one for the whole geometry: the steps after the checks handle just
// these two, and ValidateLayerElements refuses the rest.
bool SupportedMapping(int mapping) {
    return mapping == FbxLayerElement::eByPolygon || mapping == FbxLayerElement::eAllSame;
}

// Geometry that is not a mesh counts as 0 polygons.
int PolygonCountOf(const FbxLayerContainer* geometry) {
    const FbxMesh* mesh = FbxCast<FbxMesh>(geometry);
    return mesh ? mesh->GetPolygonCount() : 0;
}

} // namespace

// The state of one attribute's conversion.
struct FbxMaterialConverter::Attribute {
    FbxNode* node = nullptr;
    FbxLayerContainer* geometry = nullptr;
    int layerCount = 0;
    // Stays 1 when no element maps by polygon: position 0 then stands for the whole geometry.
    // Otherwise it is the mesh's polygon count, which may be 0.
    int polygonCount = 1;
    int layeredCounter = 0; // names "NewLayeredTexture<n>"
    std::vector<Key> keys;  // distinct keys in order of first use
    // The position of a key in `keys`; PolygonKeyOf enters a new key in both together.
    std::unordered_map<Key, int, KeyHash> keyIds;
    // Per polygon its position in `keys`, or -1 when no layer gave it a material.
    std::vector<int> polygonKeys;
    // Polygons whose layer entries are all alike share their key: what
    // they read from the layers, and the key it gave.
    std::map<std::vector<int>, int> keysBySignature;
    // The layered textures MergeInto made for the polygon in hand. Only these may be destroyed
    // when an equal recorded one takes their place; any other layered texture came in through a
    // layer element and is not ours to remove.
    std::vector<FbxLayeredTexture*> madeForPolygon;
    // The elements' indices, read once: per layer, the material entry and
    // per channel the texture entry a polygon reads (-2 without element;
    // a direct element reads the polygon's own position).
    struct Entries {
        bool present = false;
        bool indexed = false;
        const std::vector<int>* indices = nullptr; // an element's indices, read once
        int At(int polygon) const {
            if (!present)
                return -2;
            if (!indexed)
                return polygon;
            return polygon >= 0 && static_cast<size_t>(polygon) < indices->size()
                       ? (*indices)[static_cast<size_t>(polygon)]
                       : -1;
        }
    };
    std::vector<Entries> entries;        // (1 + channels) per layer
    // These point into `entries`, which must not be resized once they are taken.
    std::vector<const Entries*> present; // those of the elements there are
    // Entries point at these vectors; a map leaves its values in place while it grows, so the
    // pointers stay good.
    std::map<const FbxLayerElement*, std::vector<int>> indicesOf;
    std::vector<int> signature; // the polygon's entries, reused
    std::vector<int> lastSignature;
    // -1 both before the first polygon and after a polygon that got no key.
    int lastKey = -1;
    // Takes a snapshot of the index arrays, so it has to run after ExpandAllSameToByPolygon:
    // indices changed later would not be seen by PolygonKeyOf.
    void ReadEntries() {
        const int layers = geometry->GetLayerCount();
        entries.assign(static_cast<size_t>(layers) * (kChannels + 1), Entries());
        for (int l = 0; l < layers; ++l) {
            const FbxLayer* layer = geometry->GetLayer(l);
            // A row holds the material entry first and then the channels: channel 16 of layer 1
            // sits at (kChannels + 1) + 1 + 2.
            Entries* row = &entries[static_cast<size_t>(l) * (kChannels + 1)];
            auto take = [this](Entries& e, const FbxLayerElement* element,
                               FbxLayerElementArrayTemplate<int>& ix) {
                e.present = true;
                e.indexed = element->GetReferenceMode() == FbxLayerElement::eIndexToDirect;
                if (!e.indexed)
                    return;
                // An element that several layers bind is copied once and shared by their entries.
                auto found = indicesOf.find(element);
                if (found == indicesOf.end())
                    found = indicesOf.emplace(element, IndicesOf(ix)).first;
                e.indices = &found->second;
            };
            if (const FbxLayerElementMaterial* materials = layer->GetMaterials())
                take(row[0], materials, materials->GetIndexArray());
            for (int c = 0; c < kChannels; ++c)
                if (const FbxLayerElementTexture* textures = layer->GetTextures(kFirstChannel + c))
                    take(row[1 + c], textures, textures->GetIndexArray());
        }
        // Done in a second pass, when `entries` has its final content, and in a fixed order, so
        // that signatures of two polygons compare position by position.
        present.clear();
        for (const Entries& e : entries)
            if (e.present)
                present.push_back(&e);
    }
};

// Multiplying by 31 between the channels makes the position count: the same texture in another
// channel gives a different sum. The material index takes part too, so one material in two places
// of a node's list hashes as two keys.
std::size_t FbxMaterialConverter::KeyHash::operator()(const Key& key) const {
    std::size_t hash = std::hash<const void*>()(key.material) ^ (std::hash<int>()(key.materialIndex) << 1);
    for (int c = 0; c < kChannels; ++c) {
        hash = hash * 31 + std::hash<const void*>()(key.textures[static_cast<size_t>(c)]);
        hash = hash * 31 + static_cast<std::size_t>(key.blendModes[static_cast<size_t>(c)]);
    }
    return hash;
}

// The default material may be null; CreateDefaultMaterial then makes one at the first polygon that
// needs it.
FbxMaterialConverter::FbxMaterialConverter(FbxManager& manager, FbxSurfaceMaterial* defaultMaterial)
    : manager_(manager), defaultMaterial_(defaultMaterial) {}

FbxMaterialConverter::~FbxMaterialConverter() = default;

// Modes 0 to 30 pass unchanged; anything outside, such as -1 or 31, becomes 5.
int FbxMaterialConverter::ConvertBlendMode(int mode) {
    return mode >= 0 && mode <= 30 ? mode : kNormalBlendMode;
}

bool FbxMaterialConverter::ConnectTexturesToMaterials(FbxScene& scene) {
    // The cached keys compare by address. Entries kept from an earlier scene could match a new
    // object that happens to lie where a destroyed one did.
    materialCopies_.clear();
    layeredTextures_.Clear();
    // Materials that only name an asset-library entry give way first; the
    // ones that go are told like those the conversion destroys.
    scene.ResolveAssetReferenceIds(destroyNotice_);

    // The loop below works from a list of its own, so connections that conversion makes or drops
    // cannot shift the nodes it visits.
    std::vector<FbxNode*> nodes;
    const int nodeCount = scene.GetSrcObjectCount<FbxNode>();
    nodes.reserve(static_cast<size_t>(std::max(0, nodeCount)));
    for (int i = 0; i < nodeCount; ++i)
        if (FbxNode* node = scene.GetSrcObject<FbxNode>(i))
            nodes.push_back(node);

    bool result = true;
    std::vector<FbxSurfaceMaterial*> originals;
    std::unordered_set<const FbxSurfaceMaterial*> recorded;
    for (FbxNode* node : nodes) {
        if (!node->GetGeometry())
            continue;
        // The materials are noted before the conversion, because RebuildNodeMaterials replaces the
        // node's list. The set keeps a material used by several nodes from being listed, and later
        // destroyed, twice.
        for (int m = 0; m < node->GetMaterialCount(); ++m) {
            FbxSurfaceMaterial* material = node->GetMaterial(m);
            if (material && recorded.insert(material).second)
                originals.push_back(material);
        }
        if (!ConvertLayerTextures(node))
            result = false;
    }
    // Only materials that lost their last node go. One still used by a node without geometry, or
    // by a node whose conversion was refused, keeps a connection and stays.
    for (FbxSurfaceMaterial* material : originals)
        if (material->GetDstObjectCount<FbxNode>() == 0) {
            // The notice comes first, while the pointer still names a live object.
            if (destroyNotice_)
                destroyNotice_(material);
            material->Destroy();
        }
    return result;
}

// Stops with false at the first attribute that cannot be converted, leaving the later ones
// untouched; the caller still goes on to the next node. Attributes that are not layer containers,
// and subdivisions, are passed over without counting as a failure.
bool FbxMaterialConverter::ConvertLayerTextures(FbxNode* node) {
    if (!node || !node->GetGeometry())
        return false;
    for (int a = 0; a < node->GetNodeAttributeCount(); ++a) {
        FbxLayerContainer* geometry = FbxCast<FbxLayerContainer>(node->GetNodeAttributeByIndex(a));
        if (!geometry || static_cast<int>(geometry->GetAttributeType()) == kSubdivisionAttribute)
            continue;
        if (!ConvertAttribute(node, geometry))
            return false;
    }
    return true;
}

// The steps depend on their order: checks before indices are used, keys before the texture
// elements they are read from are destroyed, UV names before that as well. A false answer comes
// before any texture element is removed, though step 1 may already have added a material.
bool FbxMaterialConverter::ConvertAttribute(FbxNode* node, FbxLayerContainer* geometry) {
    Attribute attribute;
    attribute.node = node;
    attribute.geometry = geometry;
    // Taken before step 9 adds layers, so steps 9 and 10 visit the layers the geometry had, not
    // the new ones, whose UVs are already in the diffuse channel.
    attribute.layerCount = geometry->GetLayerCount();
    const bool textured = HasLayerTextures(*geometry);

    // 1. A textured geometry without materials gets one of its own.
    bool anyMaterialElement = false;
    for (int l = 0; l < geometry->GetLayerCount(); ++l)
        anyMaterialElement = anyMaterialElement || geometry->GetLayer(l)->GetMaterials();
    // Both halves are needed: an element without node materials has nothing to point at, and node
    // materials without an element are assigned to no polygon.
    if (textured && !(anyMaterialElement && node->GetMaterialCount() > 0)) {
        const std::string name = std::string(node->GetName()) + "Mat";
        FbxSurfacePhong* material = FbxSurfacePhong::Create(&manager_, name.c_str());
        if (material && !node->IsConnectedSrcObject(material))
            node->AddMaterial(material);
        if (geometry->GetLayerCount() == 0)
            geometry->CreateLayer();
        FbxLayer* layer = geometry->GetLayer(0);
        FbxLayerElementMaterial* element = layer->GetMaterials();
        if (!element) {
            element = FbxLayerElementMaterial::Create(geometry, "");
            layer->SetMaterials(element);
        }
        if (element) {
            // One index of 0 for the whole geometry. If layer 0 had an element already, the node
            // had no materials before this step, so the indices overwritten here named none and
            // the new material is number 0.
            element->SetMappingMode(FbxLayerElement::eAllSame);
            element->SetReferenceMode(FbxLayerElement::eIndexToDirect);
            const int zero = 0;
            element->GetIndexArray().Assign(&zero, 1);
        }
    }

    // 2. and 3. (Per-polygon data within the budget, before anything
    // is sized by the polygons.)
    if (const FbxMesh* mesh = FbxCast<FbxMesh>(geometry))
        if (HasPerPolygonMapping(*geometry) && !WithinBudget(*mesh))
            return false;
    if (!ValidateLayerElements(node, geometry))
        return false;
    // Placed after the checks, so a material index out of range makes the attribute fail even when
    // it has no textures.
    if (!textured)
        return true; // nothing to convert; the node's later attributes still are

    // 4. and 5.
    NameUVSets(geometry);
    if (HasPerPolygonMapping(*geometry)) {
        FbxMesh* mesh = FbxCast<FbxMesh>(geometry);
        if (!mesh)
            return false;
        // From here on, position p of every material and texture element belongs to polygon p,
        // which lets ReadEntries and PolygonKeyOf treat them alike.
        attribute.polygonCount = mesh->GetPolygonCount();
        ExpandAllSameToByPolygon(mesh);
    }

    // 6. The key of every polygon (one for all when nothing varies).
    attribute.ReadEntries();
    attribute.polygonKeys.resize(static_cast<size_t>(std::max(0, attribute.polygonCount)));
    for (int p = 0; p < attribute.polygonCount; ++p)
        attribute.polygonKeys[static_cast<size_t>(p)] = PolygonKeyOf(attribute, p);

    // 7. One node material per distinct key.
    RebuildNodeMaterials(node, geometry, attribute);

    // 8. The texture elements go, and the node's own textures with them.
    std::vector<FbxLayerElementTexture*> textureElements;
    std::set<const FbxLayerElementTexture*> destroyed;
    for (int l = 0; l < geometry->GetLayerCount(); ++l) {
        FbxLayer* layer = geometry->GetLayer(l);
        for (int c = kFirstChannel; c <= kLastChannel; ++c) {
            FbxLayerElementTexture* element = layer->GetTextures(c);
            if (!element)
                continue;
            // Bindings are cleared first and elements destroyed after the loops; a second layer
            // binding the same element is still to be visited and must not find a destroyed one.
            layer->SetTextures(c, nullptr);
            // An element that several layers bind goes once.
            if (destroyed.insert(element).second)
                textureElements.push_back(element);
        }
    }
    for (FbxLayerElementTexture* element : textureElements)
        element->Destroy();
    // Runs backwards, because disconnecting a texture moves the ones after it down by one.
    for (int t = node->GetSrcObjectCount<FbxTexture>() - 1; t >= 0; --t)
        if (FbxTexture* texture = node->GetSrcObject<FbxTexture>(t))
            node->DisconnectSrcObject(texture);

    // 9. Every UV set becomes a diffuse one, on a new layer when its own
    // layer has a diffuse set already.
    for (int l = 0; l < attribute.layerCount; ++l) {
        // Starts past the diffuse channel, whose sets are already in place.
        for (int c = kFirstChannel + 1; c <= kLastChannel; ++c) {
            FbxLayerElementUV* uvs = geometry->GetLayer(l)->GetUVs(c);
            if (!uvs)
                continue;
            FbxLayer* layer = geometry->GetLayer(l);
            // With sets in channels 14 and 15 of a layer, the first stays and the second becomes
            // channel 14 of a new layer. A lone set in channel 15 just moves to 14 of the same
            // layer.
            if (!layer->GetUVs(kFirstChannel)) {
                layer->SetUVs(uvs, kFirstChannel);
            } else {
                const int added = geometry->CreateLayer();
                if (FbxLayer* target = geometry->GetLayer(added))
                    target->SetUVs(uvs, kFirstChannel);
            }
            // The layer is looked up by index again, so that no layer pointer taken before
            // CreateLayer is used after it.
            geometry->GetLayer(l)->SetUVs(nullptr, c);
        }
    }

    // 10. The materials live only as node materials now.
    for (int l = 0; l < attribute.layerCount; ++l)
        if (FbxLayerElementMaterial* element = geometry->GetLayer(l)->GetMaterials())
            element->GetDirectArray().Clear();
    return true;
}

// Returns the polygon's position in attribute.keys, or -1 without a material. The work is done
// only for entries not met before: if three polygons read (0, 3), (0, 3) and (1, 3), the first and
// third build a key and the second gets the first one's answer at once.
int FbxMaterialConverter::PolygonKeyOf(Attribute& attribute, int polygon) {
    FbxLayerContainer* geometry = attribute.geometry;
    const int layers = geometry->GetLayerCount();

    // What the polygon reads from the layers; most polygons read what the
    // one before them did.
    std::vector<int>& signature = attribute.signature;
    signature.clear();
    for (const Attribute::Entries* e : attribute.present)
        signature.push_back(e->At(polygon));
    // A last key of -1 tells nothing certain, so that case goes on to the map, where a polygon
    // without a key is recorded as well.
    if (attribute.lastKey >= 0 && signature == attribute.lastSignature)
        return attribute.lastKey;
    const auto known = attribute.keysBySignature.find(signature);
    if (known != attribute.keysBySignature.end()) {
        attribute.lastSignature = signature;
        attribute.lastKey = known->second;
        return known->second;
    }

    // A key per layer with a material; the textures of layers without one
    // join the key before them.
    std::vector<Key> keys;
    attribute.madeForPolygon.clear();
    for (int l = 0; l < layers; ++l) {
        FbxLayer* layer = geometry->GetLayer(l);
        Key key;
        // Null when the layer has no material element; that is the sign, tested below, that its
        // textures belong to the key before.
        key.material = CreateDefaultMaterial(polygon, layer, attribute.node);
        if (const FbxLayerElementMaterial* materials = layer->GetMaterials()) {
            if (materials->GetReferenceMode() == FbxLayerElement::eIndexToDirect)
                key.materialIndex = IndexAt(materials->GetIndexArray(), polygon);
            else if (materials->GetReferenceMode() == FbxLayerElement::eDirect)
                key.materialIndex = polygon;
        }
        GetPolygonTextures(polygon, layer, key);
        if (key.material)
            keys.push_back(key);
        else if (!keys.empty())
            MergeInto(attribute, keys.back(), key);
    }

    // Layered textures equal to one met before become that one.
    std::vector<FbxLayeredTexture*> replaced;
    for (Key& key : keys)
        for (int c = 0; c < kChannels; ++c) {
            FbxLayeredTexture* layered = FbxCast<FbxLayeredTexture>(key.textures[static_cast<size_t>(c)]);
            if (!layered)
                continue;
            // Two polygons with the same textures each get their own layered texture from
            // MergeInto. Without this exchange their keys would hold different pointers and each
            // would cost a material copy.
            FbxLayeredTexture* recorded = layeredTextures_.Recorded(layered);
            if (recorded == layered)
                continue;
            key.textures[static_cast<size_t>(c)] = recorded;
            key.blendModes[static_cast<size_t>(c)] = kNormalBlendMode;
            if (std::find(attribute.madeForPolygon.begin(), attribute.madeForPolygon.end(), layered) !=
                attribute.madeForPolygon.end())
                replaced.push_back(layered);
        }
    // Destroyed only now, after the loop has put the recorded textures into the slots that held
    // them.
    for (FbxLayeredTexture* layered : replaced)
        layered->Destroy();

    // The checks leave a material element on layer 0 only: the polygon has
    // one key, into which the other layers' textures went.
    int id = -1;
    if (!keys.empty()) {
        // The id offered is the place push_back will fill: with two keys stored a new one gets 2.
        // For a known key emplace changes nothing and returns the id it already has.
        const auto entered = attribute.keyIds.emplace(keys.front(), static_cast<int>(attribute.keys.size()));
        if (entered.second)
            attribute.keys.push_back(keys.front());
        id = entered.first->second;
    }
    attribute.keysBySignature.emplace(signature, id);
    attribute.lastSignature = signature;
    attribute.lastKey = id;
    return id;
}

// Adds the textures of an upper layer to the key of the layers below, channel by channel. An empty
// slot takes the texture with its mode, a layered texture gets it as a further input, and a plain
// texture is combined with it in a new layered texture.
void FbxMaterialConverter::MergeInto(Attribute& attribute, Key& into, const Key& from) {
    for (size_t c = 0; c < static_cast<size_t>(kChannels); ++c) {
        FbxTexture* texture = from.textures[c];
        if (!texture)
            continue;
        FbxTexture*& slot = into.textures[c];
        if (!slot) {
            slot = texture;
            into.blendModes[c] = from.blendModes[c];
        } else if (FbxLayeredTexture* layered = FbxCast<FbxLayeredTexture>(slot)) {
            // The new input is the last one, so its mode goes to index count - 1. The record is
            // told because the inputs by which layered textures are compared have changed.
            if (layered->ConnectSrcObject(texture)) {
                layered->SetTextureBlendMode(layered->GetSrcTextureCount() - 1,
                                             ConvertBlendMode(from.blendModes[c]));
                layeredTextures_.InputAdded(layered);
            }
        } else {
            // Past the allowance the slot keeps the lower layer's texture and the upper one is
            // left out; the loop goes on, since other channels may still be filled without a new
            // object.
            if (!TakeObjectAllowance())
                continue;
            const std::string name = "NewLayeredTexture" + std::to_string(attribute.layeredCounter++);
            FbxLayeredTexture* made = FbxLayeredTexture::Create(&manager_, name.c_str());
            if (!made)
                continue;
            attribute.madeForPolygon.push_back(made);
            // The lower texture has to be input 0. Texture A with mode 1 in the slot and B with
            // mode 2 above it give inputs A:1 and B:2, and the slot's own mode becomes normal
            // because the inputs now carry theirs.
            made->ConnectSrcObject(slot);
            made->SetTextureBlendMode(0, ConvertBlendMode(into.blendModes[c]));
            if (made->ConnectSrcObject(texture))
                made->SetTextureBlendMode(made->GetSrcTextureCount() - 1,
                                          ConvertBlendMode(from.blendModes[c]));
            slot = made;
            into.blendModes[c] = kNormalBlendMode;
        }
    }
}

// Replaces the node's material list and rewrites layer 0's indices to match it. Both have to
// change together, as the old indices mean nothing against the new list.
void FbxMaterialConverter::RebuildNodeMaterials(FbxNode* node, FbxLayerContainer* geometry,
                                                Attribute& attribute) {
    FbxLayer* layer = geometry->GetLayer(0);
    FbxLayerElementMaterial* element = layer ? layer->GetMaterials() : nullptr;
    if (!element)
        return;
    // Read before the list is emptied: the keys' material indices refer to the old list and are
    // checked against its length. The keys hold the materials themselves, so copies can still be
    // made afterwards.
    const int count = node->GetMaterialCount();
    node->RemoveAllMaterials();

    // Each key of a material of the node becomes a node material of its
    // own, in the order of the node's materials (keys of one material in
    // order of first use), so polygons of one material with different
    // textures keep theirs.
    std::vector<int> order;
    // A key with index -1, which stands for the default material, gets no node material; its
    // polygons are written as -1 again at the end.
    for (int id = 0; id < static_cast<int>(attribute.keys.size()); ++id) {
        const int index = attribute.keys[static_cast<size_t>(id)].materialIndex;
        if (index >= 0 && index < count)
            order.push_back(id);
    }
    // Keys 0, 1 and 2 of materials 1, 0 and 1 are put in the order 1, 0, 2. With a copy for each,
    // key 1 becomes node material 0, key 0 becomes 1 and key 2 becomes 2.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return attribute.keys[static_cast<size_t>(a)].materialIndex <
               attribute.keys[static_cast<size_t>(b)].materialIndex;
    });
    std::vector<int> nodeIndexOfKey(attribute.keys.size(), -1);
    std::unordered_map<const FbxSurfaceMaterial*, int> indexOf; // of the materials added here
    for (int id : order) {
        const Key& key = attribute.keys[static_cast<size_t>(id)];
        FbxSurfaceMaterial* copy = CopyOf(key);
        // Past the file's allowance the polygons keep their material
        // without the layers' textures.
        if (!copy && refused_)
            copy = key.material;
        if (!copy)
            continue;
        // Several keys can end at one material, as when refused copies fall back to the same
        // original; they then share its node index.
        const auto known = indexOf.find(copy);
        if (known != indexOf.end()) {
            nodeIndexOfKey[static_cast<size_t>(id)] = known->second;
            continue;
        }
        // When no index comes back, the node's list is searched for the material. If it is not
        // there either, the index stays -1 and the polygons of the key have no material.
        int index = node->AddMaterial(copy);
        if (index < 0)
            for (int m = 0; m < node->GetMaterialCount(); ++m)
                if (node->GetMaterial(m) == copy)
                    index = m;
        indexOf.emplace(copy, index);
        nodeIndexOfKey[static_cast<size_t>(id)] = index;
    }

    std::vector<int> indices = IndicesOf(element->GetIndexArray());
    // Only ever lengthens the array. The loop then writes one entry per polygon key, which for an
    // all-same element is position 0 alone.
    if (indices.size() < attribute.polygonKeys.size())
        indices.resize(attribute.polygonKeys.size(), -1);
    for (size_t p = 0; p < attribute.polygonKeys.size(); ++p) {
        const int id = attribute.polygonKeys[p];
        indices[p] = id >= 0 ? nodeIndexOfKey[static_cast<size_t>(id)] : -1;
    }
    element->GetIndexArray().Assign(indices);
}

// Gives the one copy for a key, made at first demand and then reused without spending allowance.
// Null means no copy; the caller tells a spent allowance from other causes by refused_.
FbxSurfaceMaterial* FbxMaterialConverter::CopyOf(const Key& key) {
    const auto known = materialCopies_.find(key);
    if (known != materialCopies_.end())
        return known->second;
    // The material is tested first, so that a key without one does not use up allowance.
    if (!key.material || !TakeObjectAllowance())
        return nullptr;
    FbxObject* clone = key.material->Clone();
    FbxSurfaceMaterial* copy = FbxCastToSurfaceMaterial(clone);
    // A clone of another type cannot serve as a material and is destroyed rather than left behind.
    if (!copy) {
        if (clone)
            clone->Destroy();
        return nullptr;
    }
    // Slot c goes to channel 14 + c. The layers' textures are connected before those of the
    // original's properties, which puts them first among a property's sources.
    for (int c = 0; c < kChannels; ++c)
        if (FbxTexture* texture = key.textures[static_cast<size_t>(c)])
            ConnectTextureToChannel(copy, texture, kFirstChannel + c);
    // The textures the file connects to the material's own properties stay
    // with its copy, after those of the layers.
    for (FbxProperty from = key.material->GetFirstProperty(); from.IsValid();
         from = key.material->GetNextProperty(from)) {
        const int sources = from.GetSrcObjectCount();
        if (sources == 0)
            continue;
        const std::string path = from.GetHierarchicalName();
        // The name is tried as a path through nested properties and then as a plain property name;
        // a property the copy has under neither is passed over.
        FbxProperty to = copy->FindPropertyHierarchical(path, true);
        if (!to.IsValid())
            to = copy->FindProperty(path, true);
        if (!to.IsValid())
            continue;
        for (int i = 0; i < sources; ++i) {
            FbxTexture* texture = FbxCast<FbxTexture>(from.GetSrcObject(i));
            // The test prevents a second connection when a layer brought the very texture that the
            // file also connects to the property.
            if (texture && !to.IsConnectedSrcObject(texture))
                to.ConnectSrcObject(texture);
        }
    }
    materialCopies_.emplace(key, copy);
    return copy;
}

// Asked before each new layered texture and material copy. Without a file to charge there is no
// limit.
bool FbxMaterialConverter::TakeObjectAllowance() {
    if (!io_)
        return true;
    // The first refusal is remembered, so later requests are turned down without calling
    // SpendObjects again.
    if (refused_)
        return false;
    if (io_->SpendObjects(1, "material copies for textures by polygon"))
        return true;
    refused_ = true;
    return false;
}

// Every polygon reads one entry per layer slot holding a material or
// texture element, and every element of those becomes an index per polygon:
// a geometry whose layers would make more than the budget of entries is
// left as it is (a file's few bytes of layers must not cost without bound).
bool FbxMaterialConverter::WithinBudget(const FbxMesh& mesh) const {
    // Slots count the entries read and elements the indices rewritten. A material element and a
    // texture element bound on two layers make 3 slots and 2 elements, so 1000 polygons cost (3 +
    // 2) * 1000 = 5000 entries.
    uint64_t slots = 0;
    std::set<const FbxLayerElement*> elements;
    for (int l = 0; l < mesh.GetLayerCount(); ++l) {
        const FbxLayer* layer = mesh.GetLayer(l);
        if (const FbxLayerElementMaterial* materials = layer->GetMaterials()) {
            ++slots;
            elements.insert(materials);
        }
        for (int c = kFirstChannel; c <= kLastChannel; ++c)
            if (const FbxLayerElementTexture* textures = layer->GetTextures(c)) {
                ++slots;
                elements.insert(textures);
            }
    }
    // Computed in 64 bits, as slots times polygons can exceed an int; a negative polygon count is
    // taken as 0.
    const uint64_t polygons = static_cast<uint64_t>(std::max(0, mesh.GetPolygonCount()));
    return (slots + elements.size()) * polygons <= kFbxMaxMaterialConversionEntries;
}

// An element counts even when it holds no texture, so that step 8 removes it too.
bool FbxMaterialConverter::HasLayerTextures(const FbxLayerContainer& geometry) const {
    for (int l = 0; l < geometry.GetLayerCount(); ++l)
        for (int c = kFirstChannel; c <= kLastChannel; ++c)
            if (geometry.GetLayer(l)->GetTextures(c))
                return true;
    return false;
}

// One element mapped by polygon is enough: the other elements are then expanded to match, and the
// geometry must be a mesh.
bool FbxMaterialConverter::HasPerPolygonMapping(const FbxLayerContainer& geometry) const {
    for (int l = 0; l < geometry.GetLayerCount(); ++l) {
        const FbxLayer* layer = geometry.GetLayer(l);
        if (layer->GetMaterials() && layer->GetMaterials()->GetMappingMode() == FbxLayerElement::eByPolygon)
            return true;
        for (int c = kFirstChannel; c <= kLastChannel; ++c)
            if (layer->GetTextures(c) &&
                layer->GetTextures(c)->GetMappingMode() == FbxLayerElement::eByPolygon)
                return true;
    }
    return false;
}

// Establishes what the later steps rely on: one material element, on layer 0; index-to-direct
// references; a supported mapping; and indices that are -1 or name an existing surface material or
// texture. False at the first breach.
bool FbxMaterialConverter::ValidateLayerElements(FbxNode* node, FbxLayerContainer* geometry) {
    const bool mesh = FbxCast<FbxMesh>(geometry) != nullptr;
    const int polygons = PolygonCountOf(geometry);
    const int materialCount = node->GetMaterialCount();
    // Worked out once per material, since the index loop below may ask for the same one at
    // thousands of polygons.
    std::vector<bool> surfaceMaterials(static_cast<size_t>(materialCount));
    for (int m = 0; m < materialCount; ++m)
        surfaceMaterials[static_cast<size_t>(m)] = FbxCastToSurfaceMaterial(node->GetMaterial(m)) != nullptr;
    std::set<const FbxLayerElementTexture*> checked;
    for (int l = 0; l < geometry->GetLayerCount(); ++l) {
        FbxLayer* layer = geometry->GetLayer(l);
        const FbxLayerElementMaterial* materials = layer->GetMaterials();
        // Layer 0 must have a material element and the layers above must not. PolygonKeyOf counts
        // on this to end with a single key, into which the upper layers merge. Geometry without
        // layers passes.
        if ((l == 0) != (materials != nullptr))
            return false;
        if (materials) {
            const int mapping = materials->GetMappingMode();
            if (materials->GetReferenceMode() != FbxLayerElement::eIndexToDirect ||
                !SupportedMapping(mapping))
                return false;
            const std::vector<int> indices = IndicesOf(materials->GetIndexArray());
            const int count = static_cast<int>(indices.size());
            // By polygon needs a mesh and at least one index per polygon; all-same needs one
            // index. Surplus indices are accepted, but the loop below checks them as well.
            if (mapping == FbxLayerElement::eByPolygon ? (!mesh || count < polygons) : count < 1)
                return false;
            // The upper bound is tested before the vector is read. -1 means no material and
            // passes; -2 or an index equal to the material count does not.
            for (int index : indices)
                if (index >= materialCount ||
                    (index != -1 && (index < 0 || !surfaceMaterials[static_cast<size_t>(index)])))
                    return false;
        }
        for (int c = kFirstChannel; c <= kLastChannel; ++c) {
            FbxLayerElementTexture* textures = layer->GetTextures(c);
            if (!textures || !checked.insert(textures).second)
                continue; // an element that several layers bind is checked once
            const int mapping = textures->GetMappingMode();
            if (textures->GetReferenceMode() != FbxLayerElement::eIndexToDirect || !SupportedMapping(mapping))
                return false;
            if (mapping == FbxLayerElement::eByPolygon) {
                if (!mesh)
                    return false;
                // A short index array is the one thing the checks mend.
                std::vector<int> indices = IndicesOf(textures->GetIndexArray());
                // With 10 polygons and 7 indices, the last three polygons get -1 and so no texture
                // from this element.
                if (static_cast<int>(indices.size()) < polygons) {
                    indices.resize(static_cast<size_t>(polygons), -1);
                    textures->GetIndexArray().Assign(indices);
                }
            }
            const auto& direct = textures->GetDirectArray();
            std::vector<bool> isTexture(static_cast<size_t>(std::max(0, direct.GetCount())));
            for (size_t i = 0; i < isTexture.size(); ++i)
                isTexture[i] = FbxCast<FbxTexture>(direct.GetAt(static_cast<int>(i))) != nullptr;
            const int directCount = static_cast<int>(isTexture.size());
            // The array is read anew because it may just have been lengthened; the added -1
            // entries pass. An all-same element without any index passes too and later reads as
            // -1.
            for (int index : IndicesOf(textures->GetIndexArray()))
                if (index >= directCount ||
                    (index != -1 && (index < 0 || !isTexture[static_cast<size_t>(index)])))
                    return false;
        }
    }
    return true;
}

// Gives every all-same element one index per polygon: index 4 over 3 polygons becomes 4, 4, 4. An
// element bound by a second layer is by then mapped by polygon and is left alone.
void FbxMaterialConverter::ExpandAllSameToByPolygon(FbxMesh* mesh) {
    const int polygons = mesh->GetPolygonCount();
    auto expand = [polygons](FbxLayerElement& element, FbxLayerElementArrayTemplate<int>& indices) {
        if (element.GetMappingMode() != FbxLayerElement::eAllSame)
            return;
        // Read before Assign overwrites the array; an empty one gives -1 for the whole mesh.
        const int first = IndexAt(indices, 0);
        indices.Assign(std::vector<int>(static_cast<size_t>(std::max(0, polygons)), first));
        element.SetMappingMode(FbxLayerElement::eByPolygon);
    };
    for (int l = 0; l < mesh->GetLayerCount(); ++l) {
        FbxLayer* layer = mesh->GetLayer(l);
        if (FbxLayerElementMaterial* materials = layer->GetMaterials())
            expand(*materials, materials->GetIndexArray());
        for (int c = kFirstChannel; c <= kLastChannel; ++c)
            if (FbxLayerElementTexture* textures = layer->GetTextures(c))
                expand(*textures, textures->GetIndexArray());
    }
}

// Names the unnamed UV sets first and only then hands the names to the textures, so that no
// texture receives an empty name from a set still to be named. It has to run while the texture
// elements are bound, as they lead from a channel to its textures.
void FbxMaterialConverter::NameUVSets(FbxLayerContainer* geometry) {
    int counter = 0;
    for (int l = 0; l < geometry->GetLayerCount(); ++l)
        for (int c = kFirstChannel; c <= kLastChannel; ++c) {
            FbxLayerElementUV* uvs = geometry->GetLayer(l)->GetUVs(c);
            if (uvs && *uvs->GetName() == '\0')
                uvs->SetName(("UVSet" + std::to_string(counter++)).c_str());
        }
    for (int l = 0; l < geometry->GetLayerCount(); ++l) {
        FbxLayer* layer = geometry->GetLayer(l);
        for (int c = kFirstChannel; c <= kLastChannel; ++c) {
            const FbxLayerElementTexture* textures = layer->GetTextures(c);
            if (!textures)
                continue;
            // A channel without UVs of its own uses the diffuse ones of the same layer: a texture
            // in channel 16 with no set there takes the name of the set in channel 14.
            const FbxLayerElementUV* uvs = layer->GetUVs(c) ? layer->GetUVs(c) : layer->GetUVs(kFirstChannel);
            if (!uvs)
                continue;
            const auto& direct = textures->GetDirectArray();
            // A texture found through several elements ends with the name written last, that of
            // the highest layer and channel.
            for (int i = 0; i < direct.GetCount(); ++i)
                if (FbxTexture* texture = direct.GetAt(i))
                    texture->UVSet.Set(FbxString(uvs->GetName()));
        }
    }
}

// Despite its name this gives the polygon's own material from the node's list, and the default one
// only for index -1. Null is returned for a layer without a material element, which PolygonKeyOf
// depends on.
FbxSurfaceMaterial* FbxMaterialConverter::CreateDefaultMaterial(int polygon, FbxLayer* layer, FbxNode* node) {
    const FbxLayerElementMaterial* materials = layer ? layer->GetMaterials() : nullptr;
    if (!materials)
        return nullptr;
    switch (materials->GetReferenceMode()) {
    case FbxLayerElement::eIndexToDirect: {
        // Also -1 for a position past the end of the array, so a polygon without an entry gets the
        // default material. That one is made once and kept for later polygons and nodes.
        const int index = IndexAt(materials->GetIndexArray(), polygon);
        if (index != -1)
            return node->GetMaterial(index);
        if (!defaultMaterial_)
            defaultMaterial_ = FbxSurfaceMaterial::Create(&manager_, "DefaultMaterial");
        return defaultMaterial_;
    }
    case FbxLayerElement::eDirect:
        return node->GetMaterial(polygon);
    default:
        return nullptr;
    }
}

// Sets all slots of the key, whatever it held before. The blend mode belongs to the element, so
// polygons that read different textures from it still share the mode.
void FbxMaterialConverter::GetPolygonTextures(int polygon, FbxLayer* layer, Key& key) const {
    for (int c = kFirstChannel; c <= kLastChannel; ++c) {
        const size_t slot = static_cast<size_t>(c - kFirstChannel);
        key.textures[slot] = nullptr;
        key.blendModes[slot] = kNormalBlendMode;
        const FbxLayerElementTexture* textures = layer->GetTextures(c);
        if (!textures)
            continue;
        if (textures->GetReferenceMode() == FbxLayerElement::eIndexToDirect) {
            const int index = IndexAt(textures->GetIndexArray(), polygon);
            if (index < 0)
                continue;
            key.textures[slot] = textures->GetDirectArray().GetAt(index);
        } else if (textures->GetReferenceMode() == FbxLayerElement::eDirect) {
            key.textures[slot] = textures->GetDirectArray().GetAt(polygon);
        }
        if (key.textures[slot])
            key.blendModes[slot] = textures->GetBlendMode();
    }
}

// Expects the layer's channel number, not a slot: channel 14 selects the first property name. A
// material type that lacks the property leaves the texture unconnected, without an error.
void FbxMaterialConverter::ConnectTextureToChannel(FbxSurfaceMaterial* material, FbxTexture* texture,
                                                   int channel) {
    if (!material || !texture || channel < kFirstChannel || channel > kLastChannel)
        return;
    FbxProperty property = material->FindProperty(FbxTextureChannelNames[channel - kFirstChannel], true);
    if (property.IsValid())
        property.ConnectSrcObject(texture);
    // A texture that is in no scene yet joins the material's, whether or not the property was
    // found; if the material has none either, nothing happens.
    if (!texture->GetScene())
        if (FbxScene* scene = material->GetScene())
            scene->AddTexture(texture);
}

} // namespace fbx
