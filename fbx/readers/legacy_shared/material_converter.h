#pragma once
// Turns the texture layer elements of a scene read from an older file into
// textures connected to material properties, as the rest of the system
// reads them. For every node with a geometry it builds a key per polygon
// (the polygon's material and its textures per channel, the textures of
// later layers blended in as layered textures); each distinct key gets a
// copy of its material with the textures on the channel properties, and
// becomes a node material of its own, to which the polygons of that key
// point. Texture elements go, UV sets move to the diffuse slot, material
// elements keep only their indices. Both older readers run it once after
// a read.
#include <array>
#include <cstddef>
#include <functional>
#include <unordered_map>
#include <vector>

#include "fbx/readers/legacy_shared/layered_texture_set.h"

namespace fbx {

class FbxIO;
class FbxLayer;
class FbxLayerContainer;
class FbxLayeredTexture;
class FbxManager;
class FbxMesh;
class FbxNode;
class FbxObject;
class FbxScene;
class FbxSurfaceMaterial;
class FbxTexture;

class FbxMaterialConverter {
public:
    static constexpr int kChannels = 17; // texture channels 14 to 30

    // Polygons without material use `defaultMaterial`, or one made on first
    // need ("DefaultMaterial").
    explicit FbxMaterialConverter(FbxManager& manager, FbxSurfaceMaterial* defaultMaterial = nullptr);
    ~FbxMaterialConverter();
    FbxMaterialConverter(const FbxMaterialConverter&) = delete;
    FbxMaterialConverter& operator=(const FbxMaterialConverter&) = delete;

    // Every node with a geometry; true when every node converted. Materials
    // that no node holds afterwards are destroyed, each after `notice`, when
    // set, was told of it (a reader forgets the objects it keeps by name).
    bool ConnectTexturesToMaterials(FbxScene& scene);
    void SetDestroyNotice(std::function<void(FbxObject*)> notice) { destroyNotice_ = std::move(notice); }
    // The file read: every material copy and layered texture the
    // conversion makes counts as one object against its allowance.
    // Past the allowance no more are made (polygons whose key has no copy
    // keep their material, without the layers' textures) and the status
    // says so.
    void SetAllowance(FbxIO* io) { io_ = io; }
    // One node, attribute by attribute; false for a node without geometry
    // and for layer data that fails the checks.
    bool ConvertLayerTextures(FbxNode* node);

    // A layer element's blend mode as a layered-texture input's: 0 to 30 as
    // they are, anything else 5.
    static int ConvertBlendMode(int mode);

    // What a polygon is made of.
    struct Key {
        FbxSurfaceMaterial* material = nullptr;
        int materialIndex = -1;
        std::array<FbxTexture*, kChannels> textures{};
        std::array<int, kChannels> blendModes{};
        Key() { blendModes.fill(5); }
        bool operator==(const Key& other) const {
            return material == other.material && materialIndex == other.materialIndex &&
                   textures == other.textures && blendModes == other.blendModes;
        }
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };

    bool HasLayerTextures(const FbxLayerContainer& geometry) const;
    bool HasPerPolygonMapping(const FbxLayerContainer& geometry) const;
    // The checks; pads short by-polygon texture index arrays with -1.
    bool ValidateLayerElements(FbxNode* node, FbxLayerContainer* geometry);
    void ExpandAllSameToByPolygon(FbxMesh* mesh);
    // Names unnamed UV sets "UVSet<k>" and gives every texture of a texture
    // element the UV set of its layer and channel.
    void NameUVSets(FbxLayerContainer* geometry);
    // The polygon's material on the layer; null without a material element.
    FbxSurfaceMaterial* CreateDefaultMaterial(int polygon, FbxLayer* layer, FbxNode* node);
    void GetPolygonTextures(int polygon, FbxLayer* layer, Key& key) const;
    void ConnectTextureToChannel(FbxSurfaceMaterial* material, FbxTexture* texture, int channel);

private:
    struct Attribute;
    bool ConvertAttribute(FbxNode* node, FbxLayerContainer* geometry);
    int PolygonKeyOf(Attribute& attribute, int polygon);
    void MergeInto(Attribute& attribute, Key& into, const Key& from);
    bool WithinBudget(const FbxMesh& mesh) const;
    void RebuildNodeMaterials(FbxNode* node, FbxLayerContainer* geometry, Attribute& attribute);
    FbxSurfaceMaterial* CopyOf(const Key& key);
    // Whether one more object fits in the file's allowance; after the first
    // refusal none does.
    bool TakeObjectAllowance();

    FbxManager& manager_;
    FbxSurfaceMaterial* defaultMaterial_;
    // Kept for one run and shared by every node of it.
    std::unordered_map<Key, FbxSurfaceMaterial*, KeyHash> materialCopies_;
    FbxLayeredTextureSet layeredTextures_;
    std::function<void(FbxObject*)> destroyNotice_;
    FbxIO* io_ = nullptr;
    bool refused_ = false;
};

} // namespace fbx
