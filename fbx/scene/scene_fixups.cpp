// The passes that the readers run over a scene after reading, bringing the
// forms of older files to the current ones.
#include <unordered_map>
#include <unordered_set>

#include "fbx/core/surface_material.h"
#include "fbx/geometry/geometry.h"
#include "fbx/geometry/layer.h"
#include "fbx/geometry/layer_element.h"
#include "fbx/geometry/texture.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"

namespace fbx {

namespace {

constexpr int kFirstTextureChannel = FbxLayerElement::eTextureDiffuse; // 14
constexpr int kLastTextureChannel = 30;

// Each index names the node's i-th object of the element's kind (`objectAt`
// answers it, or null); the element's direct array gets that object
// (appended when missing) and the index becomes its position there, or -1
// when the node has none at i. Appends keep earlier positions, so an index
// value met before gets the position it got then.
template <class Element, class ObjectAt> void Reindex(Element& element, ObjectAt objectAt) {
    auto& direct = element.GetDirectArray();
    auto& index = element.GetIndexArray();
    const int count = index.GetCount();
    std::unordered_map<int, int> positions; // index value -> position
    int lastValue = 0, lastPosition = 0;
    bool hasLast = false;
    for (int j = 0; j < count; ++j) {
        const int value = index.GetAt(j);
        if (!hasLast || value != lastValue) {
            auto [it, inserted] = positions.try_emplace(value, -1);
            if (inserted)
                if (auto* object = objectAt(value)) {
                    it->second = direct.Find(object);
                    if (it->second < 0)
                        it->second = direct.Add(object);
                }
            lastValue = value;
            lastPosition = it->second;
            hasLast = true;
        }
        index.SetAt(j, lastPosition);
    }
}

// Only an index below the node's material count is looked up.
void ReindexMaterials(FbxLayerElementMaterial& element, const FbxNode& node) {
    const int materialCount = node.GetMaterialCount();
    Reindex(element, [&](int i) { return i >= 0 && i < materialCount ? node.GetMaterial(i) : nullptr; });
}

void ReindexTextures(FbxLayerElementTexture& element, const FbxNode& node) {
    Reindex(element, [&](int i) { return i >= 0 ? node.GetSrcObject<FbxTexture>(i) : nullptr; });
}

FbxNode* FirstNode(const FbxGeometry& geometry) { return geometry.GetNode(0); }

// Calls `visit` with each material element of each layer of every geometry
// of the scene that has a first node, and that node.
template <class Visit> void ForEachMaterialElement(const FbxScene& scene, Visit visit) {
    const int geometryCount = scene.GetGeometryCount();
    for (int g = 0; g < geometryCount; ++g) {
        FbxGeometry* geometry = scene.GetGeometry(g);
        FbxNode* node = geometry ? FirstNode(*geometry) : nullptr;
        if (!node)
            continue;
        for (int l = 0; l < geometry->GetLayerCount(); ++l) {
            FbxLayer* layer = geometry->GetLayer(l);
            if (FbxLayerElementMaterial* element = layer ? layer->GetMaterials() : nullptr)
                visit(*element, *node);
        }
    }
}

// While the direct array holds fewer objects than the node has (`count`),
// it takes the node's object at its own count (`objectAt`).
template <class Direct, class ObjectAt> void FillFromNode(Direct& direct, int count, ObjectAt objectAt) {
    for (int held = direct.GetCount(); held >= 0 && held < count; held = direct.GetCount())
        if (direct.Add(objectAt(held)) < 0)
            break;
}

} // namespace

void FbxScene::FixInheritType(FbxNode* node) {
    if (!node)
        return;
    // Depth first without recursion; a node met twice is not examined again.
    std::vector<FbxNode*> pending{node};
    std::unordered_set<const FbxNode*> seen{node};
    while (!pending.empty()) {
        FbxNode* current = pending.back();
        pending.pop_back();
        for (int c = current->GetChildCount() - 1; c >= 0; --c) {
            FbxNode* child = current->GetChild(c);
            if (!child || !seen.insert(child).second)
                continue;
            int inheritType = 0;
            child->GetTransformationInheritType(inheritType);
            FbxNode* parent = child->GetParent();
            if (child->IsOldModel() && child->GetSkeleton() && inheritType == eInheritRrs && parent &&
                !parent->GetSkeleton())
                child->SetTransformationInheritType(eInheritRSrs);
            pending.push_back(child);
        }
    }
}

void FbxScene::ConvertLegacyMaterialIndices() {
    ForEachMaterialElement(*this, [](FbxLayerElementMaterial& element, const FbxNode& node) {
        if (element.GetReferenceMode() != FbxLayerElement::eIndex)
            return;
        element.SetReferenceMode(FbxLayerElement::eIndexToDirect);
        ReindexMaterials(element, node);
    });
}

void FbxScene::ConvertLegacyMaterialElements() {
    ForEachMaterialElement(*this, [](FbxLayerElementMaterial& element, const FbxNode& node) {
        switch (element.GetReferenceMode()) {
        case FbxLayerElement::eDirect:
            FillFromNode(element.GetDirectArray(), node.GetMaterialCount(),
                         [&](int i) { return node.GetMaterial(i); });
            break;
        case FbxLayerElement::eIndex:
        case FbxLayerElement::eIndexToDirect:
            element.SetReferenceMode(FbxLayerElement::eIndexToDirect);
            ReindexMaterials(element, node);
            break;
        default:
            break;
        }
    });
}

void FbxScene::ConvertLegacyTextureElements() {
    const int geometryCount = GetGeometryCount();
    for (int g = 0; g < geometryCount; ++g) {
        FbxGeometry* geometry = GetGeometry(g);
        if (!geometry || !FirstNode(*geometry))
            continue;
        for (int channel = kFirstTextureChannel; channel <= kLastTextureChannel; ++channel)
            ConvertLegacyTextureChannel(geometry, channel);
    }
}

void FbxScene::ConvertLegacyTextureChannel(FbxGeometry* geometry, int channel) {
    FbxNode* node = geometry ? FirstNode(*geometry) : nullptr;
    if (!node)
        return;
    for (int l = 0; l < geometry->GetLayerCount(); ++l) {
        FbxLayer* layer = geometry->GetLayer(l);
        FbxLayerElementTexture* element = layer ? layer->GetTextures(channel) : nullptr;
        if (!element)
            continue;
        const int mode = element->GetReferenceMode();
        if (mode == FbxLayerElement::eIndex || mode == FbxLayerElement::eIndexToDirect) {
            ReindexTextures(*element, *node);
            element->SetReferenceMode(FbxLayerElement::eIndexToDirect);
        } else if (mode == FbxLayerElement::eDirect && channel == kFirstTextureChannel) {
            FillFromNode(element->GetDirectArray(), node->GetSrcObjectCount<FbxTexture>(),
                         [&](int i) { return node->GetSrcObject<FbxTexture>(i); });
        }
    }
}

} // namespace fbx
