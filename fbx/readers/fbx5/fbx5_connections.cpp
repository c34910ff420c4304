// The "Connections" section of later-layout 5.x files: "Connect" fields
// naming objects by their full file names (and properties by name), turned
// into source-to-destination connections. The node hierarchy stays a tree
// below the scene's root.
#include <string>
#include <unordered_map>
#include <vector>

#include "fbx/core/fbx_object.h"
#include "fbx/core/property.h"
#include "fbx/core/surface_material.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/geometry.h"
#include "fbx/geometry/layer.h"
#include "fbx/geometry/layer_element.h"
#include "fbx/geometry/texture.h"
#include "fbx/readers/fbx5/fbx5_reader_impl.h"
#include "fbx/readers/legacy_shared/legacy_node_forest.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"

namespace fbx {

namespace {

// Positions of the node's sources of one class, by object.
template <class T> std::unordered_map<const FbxObject*, int> PositionsOf(const FbxNode& node) {
    std::unordered_map<const FbxObject*, int> positions;
    const int count = node.GetSrcObjectCount<T>();
    for (int i = 0; i < count; ++i)
        positions.emplace(node.GetSrcObject<T>(i), i);
    return positions;
}

// Index i of the element named the i-th object the file connected to the
// node; it becomes that object's position among the node's sources, which
// merged duplicates have made fewer.
template <class Element>
void RemapIndices(Element& element, const std::vector<FbxObject*>& named,
                  const std::unordered_map<const FbxObject*, int>& positions) {
    if (element.GetReferenceMode() == FbxLayerElement::eDirect)
        return;
    auto& indices = element.GetIndexArray();
    const int count = indices.GetCount();
    for (int j = 0; j < count; ++j) {
        const int i = indices.GetAt(j);
        if (i < 0 || static_cast<size_t>(i) >= named.size())
            continue;
        const auto found = positions.find(named[static_cast<size_t>(i)]);
        indices.SetAt(j, found == positions.end() ? -1 : found->second);
    }
}

} // namespace

void FbxFormat5ReaderImpl::ReadConnections(FbxScene* scene) {
    FbxIO& io = Io();
    if (!io.FieldReadBegin("Connections"))
        return;
    if (!io.FieldReadBlockBegin()) {
        io.FieldReadEnd();
        return;
    }
    LegacyNodeForest forest(scene->GetRootNode());
    // The names of the materials and textures the file connects to each
    // node, in file order.
    std::unordered_map<FbxNode*, std::vector<std::string>> materials, textures;
    while (io.FieldReadBegin("Connect")) {
        const std::string kind = std::string(io.FieldReadS()).substr(0, 31);
        FbxObject* source = nullptr;
        FbxObject* destination = nullptr;
        FbxProperty sourceProperty;
        FbxProperty destinationProperty;
        std::string sourceName;
        if (kind == "OO") {
            sourceName = io.FieldReadS();
            source = FindObject(sourceName);
            destination = FindObject(io.FieldReadS());
        } else if (kind == "PO") {
            FbxObject* owner = FindObject(io.FieldReadS());
            if (owner) {
                sourceProperty = owner->FindProperty(io.FieldReadS(), true);
                if (sourceProperty.IsValid())
                    source = owner;
            }
            destination = FindObject(io.FieldReadS());
        } else if (kind == "OP") {
            sourceName = io.FieldReadS();
            source = FindObject(sourceName);
            FbxObject* owner = FindObject(io.FieldReadS());
            if (owner) {
                destinationProperty = owner->FindProperty(io.FieldReadS(), true);
                if (destinationProperty.IsValid())
                    destination = owner;
            }
        }
        if (source && destination) {
            FbxProperty target =
                destinationProperty.IsValid() ? destinationProperty : destination->RootProperty();
            if (sourceProperty.IsValid()) {
                if (!target.IsConnectedSrcProperty(sourceProperty))
                    target.ConnectSrcProperty(sourceProperty);
            } else {
                FbxNode* sourceNode = FbxCast<FbxNode>(source);
                FbxNode* destinationNode = FbxCast<FbxNode>(destination);
                const bool parentage = !destinationProperty.IsValid() && sourceNode && destinationNode;
                if (!parentage || forest.MayParent(source, destination)) {
                    if (!target.IsConnectedSrcObject(source) && target.ConnectSrcObject(source, 0) &&
                        parentage)
                        forest.Parent(source, destination);
                }
                if (destinationNode && !destinationProperty.IsValid()) {
                    if (FbxCast<FbxSurfaceMaterial>(source))
                        materials[destinationNode].push_back(sourceName);
                    else if (FbxCast<FbxTexture>(source))
                        textures[destinationNode].push_back(sourceName);
                }
            }
        }
        io.FieldReadEnd();
    }
    io.FieldReadBlockEnd();
    io.FieldReadEnd();

    if (!mergedDuplicates)
        return;
    // Layer elements index the materials and textures as the file connected
    // them; where merged duplicates made a node's list shorter, the indices
    // follow the objects.
    auto remap = [this](FbxNode* node, const std::vector<std::string>& names, bool materialElements) {
        FbxGeometry* geometry = node->GetGeometry();
        if (!geometry)
            return;
        // Each name stood for an object of its own before the merge.
        std::vector<FbxObject*> named;
        std::unordered_map<std::string, bool> seen;
        for (const std::string& name : names)
            if (seen.emplace(name, true).second)
                named.push_back(FindObject(name));
        const auto positions =
            materialElements ? PositionsOf<FbxSurfaceMaterial>(*node) : PositionsOf<FbxTexture>(*node);
        if (positions.size() == named.size())
            return;
        for (int l = 0; l < geometry->GetLayerCount(); ++l) {
            FbxLayer* layer = geometry->GetLayer(l);
            if (!layer)
                continue;
            if (materialElements) {
                if (FbxLayerElementMaterial* element = layer->GetMaterials())
                    RemapIndices(*element, named, positions);
                continue;
            }
            for (int c = FbxLayerElement::sTypeTextureStartIndex; c <= FbxLayerElement::sTypeTextureEndIndex;
                 ++c)
                if (FbxLayerElementTexture* element = layer->GetTextures(c))
                    RemapIndices(*element, named, positions);
        }
    };
    for (const auto& entry : materials)
        remap(entry.first, entry.second, true);
    for (const auto& entry : textures)
        remap(entry.first, entry.second, false);
}

} // namespace fbx
