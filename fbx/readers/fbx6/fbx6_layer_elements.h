#pragma once
// The layer elements of one 6.x mesh block, one list per kind in file order,
// which the mesh's "Layer" blocks bind to layers by position.
#include <array>
#include <vector>

#include "fbx/geometry/layer_element.h"
#include "fbx/geometry/layer_element_user_data.h"

namespace fbx {

struct Fbx6LayerElementLists {
    static constexpr int kChannels = FbxLayerElement::sTypeTextureCount;

    std::vector<FbxLayerElementMaterial*> materials;
    std::vector<FbxLayerElementNormal*> normals;
    std::vector<FbxLayerElementBinormal*> binormals;
    std::vector<FbxLayerElementTangent*> tangents;
    std::vector<FbxLayerElementVertexColor*> colors;
    std::vector<FbxLayerElementPolygonGroup*> polygonGroups;
    std::vector<FbxLayerElementSmoothing*> smoothing;
    std::vector<FbxLayerElementUserData*> userData; // null entries keep the positions of dropped ones
    std::vector<FbxLayerElementVisibility*> visibility;
    std::vector<FbxLayerElementCrease*> edgeCreases;
    std::vector<FbxLayerElementCrease*> vertexCreases;
    std::vector<FbxLayerElementHole*> holes;
    // Per texture channel (14 to 30, from index 0).
    std::array<std::vector<FbxLayerElementTexture*>, kChannels> textures;
    std::array<std::vector<FbxLayerElementUV*>, kChannels> uvs;
};

// The block names of a texture channel's texture and UV elements.
const char* Fbx6TextureBlockName(int channel);
const char* Fbx6UVBlockName(int channel);

} // namespace fbx
