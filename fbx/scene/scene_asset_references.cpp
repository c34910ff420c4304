// Materials of older files that only stand for an entry of an external
// asset library: they carry a text property of the asset-reference name.
// On every node that uses such a material, a plain object of the same name
// carrying only that text takes the material's place; the materials go.
// The pass also brings the material elements of every geometry in line
// with the nodes that use it.
#include <unordered_map>
#include <vector>

#include "fbx/core/data_type.h"
#include "fbx/core/fbx_object.h"
#include "fbx/core/property.h"
#include "fbx/core/property_page.h"
#include "fbx/core/surface_material.h"
#include "fbx/geometry/geometry.h"
#include "fbx/geometry/layer.h"
#include "fbx/geometry/layer_element.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"

namespace fbx {

namespace {

// The name of the asset-reference property, as the files write it.
constexpr char kAssetReferenceName[] = {0x41, 0x44, 0x53, 0x4B, 0x41, 0x73, 0x73, 0x65, 0x74, 0x52, 0x65,
                                        0x66, 0x65, 0x72, 0x65, 0x6E, 0x63, 0x65, 0x49, 0x44, 0x00};

FbxProperty AssetReferenceOf(const FbxObject& material) {
    return material.FindPropertyOfType(kAssetReferenceName, FbxKStringDT, true);
}

// The plain object that stands for the material on its nodes.
FbxObject* MakeReplacement(FbxScene& scene, const FbxSurfaceMaterial& material,
                           const FbxProperty& reference) {
    FbxObject* object = FbxObject::CreateInObject(&scene, material.GetName());
    if (!object)
        return nullptr;
    FbxProperty text = FbxProperty::Create(object->RootProperty(), FbxKStringDT, kAssetReferenceName);
    if (text.IsValid()) {
        text.ModifyFlag(FbxPropertyFlags::eClassDefined, true);
        text.Set<FbxString>(reference.Get<FbxString>());
    }
    return object;
}

} // namespace

void FbxScene::ResolveAssetReferenceIds() { ResolveAssetReferenceIds(nullptr); }

void FbxScene::ResolveAssetReferenceIds(const std::function<void(FbxObject*)>& beforeDestroy) {
    std::vector<FbxSurfaceMaterial*> replaced;
    std::vector<FbxObject*> replacements; // beside `replaced`, index for index
    // The position of each replaced material in both lists, so that a file
    // of many such materials is not searched again for each use.
    std::unordered_map<const FbxSurfaceMaterial*, size_t> replacedAt;

    const int geometryCount = GetGeometryCount();
    for (int g = 0; g < geometryCount; ++g) {
        FbxGeometry* geometry = GetGeometry(g);
        if (!geometry)
            continue;
        const int nodeCount = geometry->GetNodeCount();
        if (nodeCount == 0) {
            // Material elements of a geometry that no node uses index nothing.
            for (int l = 0; l < geometry->GetLayerCount(); ++l) {
                FbxLayer* layer = geometry->GetLayer(l);
                FbxLayerElementMaterial* element = layer ? layer->GetMaterials() : nullptr;
                if (!element)
                    continue;
                layer->SetMaterials(nullptr);
                element->Destroy();
            }
            continue;
        }
        for (int k = 0; k < nodeCount; ++k) {
            FbxNode* node = geometry->GetNode(k);
            if (!node)
                continue;
            for (int l = 0; l < geometry->GetLayerCount(); ++l) {
                FbxLayer* layer = geometry->GetLayer(l);
                FbxLayerElementMaterial* element = layer ? layer->GetMaterials() : nullptr;
                if (!element)
                    continue;
                auto& direct = element->GetDirectArray();
                element->SetOwner(nullptr, 0);
                const bool wasEmpty = direct.GetCount() == 0;
                // Bound to this node, an empty array reads the node's materials.
                element->SetOwner(geometry, k);
                if (element->GetReferenceMode() == FbxLayerElement::eDirect) {
                    element->SetReferenceMode(FbxLayerElement::eIndexToDirect);
                    auto& index = element->GetIndexArray();
                    const int count = direct.GetCount();
                    for (int i = 0; i < count; ++i)
                        index.InsertAt(i, i);
                }
                if (element->GetReferenceMode() == FbxLayerElement::eIndexToDirect) {
                    const int count = direct.GetCount();
                    for (int i = 0; i < count; ++i) {
                        FbxSurfaceMaterial* material = direct.GetAt(i);
                        if (material && !node->IsConnectedSrcObject(material))
                            node->ConnectSrcObject(material);
                    }
                    std::vector<FbxSurfaceMaterial*> used;
                    for (int i = 0; i < count; ++i)
                        if (FbxSurfaceMaterial* material = node->GetMaterial(i))
                            used.push_back(material);
                    for (FbxSurfaceMaterial* material : used) {
                        const auto known = replacedAt.find(material);
                        if (known != replacedAt.end()) {
                            // The material itself stays connected until the end.
                            FbxObject* replacement = replacements[known->second];
                            if (replacement && !node->IsConnectedSrcObject(replacement))
                                node->ConnectSrcObject(replacement);
                            continue;
                        }
                        const FbxProperty reference = AssetReferenceOf(*material);
                        if (!reference.IsValid())
                            continue;
                        FbxObject* replacement = MakeReplacement(*this, *material, reference);
                        node->DisconnectSrcObject(material);
                        replacedAt.emplace(material, replaced.size());
                        replaced.push_back(material);
                        replacements.push_back(replacement);
                        if (replacement)
                            node->ConnectSrcObject(replacement);
                    }
                }
                if (wasEmpty) {
                    element->SetOwner(nullptr, 0);
                    direct.Clear();
                }
                element->SetOwner(geometry, 0);
            }
        }
    }
    if (replaced.empty())
        return;
    // No material element keeps a material that goes: its entries become
    // empty, without the node's materials being rewritten from them.
    for (int g = 0; g < geometryCount; ++g) {
        FbxGeometry* geometry = GetGeometry(g);
        for (int l = 0; geometry && l < geometry->GetLayerCount(); ++l) {
            FbxLayer* layer = geometry->GetLayer(l);
            FbxLayerElementMaterial* element = layer ? layer->GetMaterials() : nullptr;
            if (!element)
                continue;
            const int instance = element->GetConnectionStorage().GetInstance();
            element->SetOwner(nullptr, 0);
            auto& direct = element->GetDirectArray();
            for (int i = 0; i < direct.GetCount(); ++i)
                if (replacedAt.count(direct.GetAt(i)))
                    direct.SetAt(i, nullptr);
            element->SetOwner(geometry, instance);
        }
    }
    for (FbxSurfaceMaterial* material : replaced) {
        if (beforeDestroy)
            beforeDestroy(material);
        material->DisconnectAllDstObject();
        material->DisconnectAllSrcObject();
        material->Destroy();
    }
}

} // namespace fbx
