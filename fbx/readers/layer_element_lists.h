#pragma once
// The layer elements of one mesh block, one list per kind in file order, and
// their binding to layers: each "LayerElement" entry of a "Layer" block names
// an element by kind ("Type") and by its place in that kind's list
// ("TypedIndex"). Every reader keeps its elements in these lists (5.x files
// know fewer kinds and only the diffuse channel; 7.x files have no texture
// elements); the 6.x and 7.x readers bind them alike.
#include <array>
#include <vector>

#include "fbx/geometry/layer_element.h"
#include "fbx/geometry/layer_element_user_data.h"

namespace fbx {

class FbxIO;
class FbxMesh;

struct FbxLayerElementLists {
    static constexpr int kChannels = FbxLayerElement::sTypeTextureCount;

    std::vector<FbxLayerElementMaterial*> materials;
    std::vector<FbxLayerElementNormal*> normals;
    std::vector<FbxLayerElementBinormal*> binormals;
    std::vector<FbxLayerElementTangent*> tangents;
    std::vector<FbxLayerElementVertexColor*> colors;
    std::vector<FbxLayerElementPolygonGroup*> polygonGroups;
    std::vector<FbxLayerElementSmoothing*> smoothing;
    std::vector<FbxLayerElementUserData*> userData; // null entries keep the places of dropped ones
    std::vector<FbxLayerElementVisibility*> visibility;
    std::vector<FbxLayerElementCrease*> edgeCreases;
    std::vector<FbxLayerElementCrease*> vertexCreases;
    std::vector<FbxLayerElementHole*> holes;
    // Per texture channel (14 to 30, from index 0).
    std::array<std::vector<FbxLayerElementTexture*>, kChannels> textures;
    std::array<std::vector<FbxLayerElementUV*>, kChannels> uvs;
};

// One "LayerElement" entry, the parser inside its block: the mesh gains a
// layer when layer `layerIndex` is missing, and the element the entry names
// binds to that layer when it exists then. A material or texture entry of
// place 0 without an element binds a new one, mapped all-same and direct.
void FbxBindLayerElementEntry(FbxIO& io, FbxMesh& mesh, int layerIndex, const FbxLayerElementLists& lists);

} // namespace fbx
