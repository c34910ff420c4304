// The "Connections" section: every link between the objects of a 7.x file,
// one "C" record each, by file ids, in file order. Links that would make a
// node its own ancestor, give the root node a parent or make a document its
// own member are refused and counted; the section reads on.
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "fbx/core/input_limits.h"
#include "fbx/core/surface_material.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/layered_texture.h"
#include "fbx/geometry/texture.h"
#include "fbx/readers/fbx7/fbx7_reader_impl.h"
#include "fbx/scene/document.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"

namespace fbx {

// The node-to-node links made by one section, kept as a union-find of the
// node groups they join. A link inside a group may close a cycle and is
// checked by walking up from the new parent; a link between two groups
// cannot, so a tree of any depth is built without walks.
//
// Only nodes with several parents (which no valid file has) make walks
// long; their total length is bounded in proportion to the section, and a
// link that would need more is refused like a ring, so that no file makes
// the section take time out of proportion to its size.
class FbxFormat7ReaderImpl::NodeLinks {
public:
    explicit NodeLinks(uint64_t walkBudget) : walkBudget_(walkBudget) {}

    // Whether linking `child` below `parent` would make `child` an ancestor
    // of itself, or could not be shown not to.
    bool WouldCycle(FbxObject* child, FbxObject* parent) {
        if (child == parent)
            return true;
        if (Find(Index(child)) != Find(Index(parent)))
            return false;
        std::unordered_set<FbxObject*> seen{parent};
        std::vector<FbxObject*> pending{parent};
        while (!pending.empty()) {
            if (walkBudget_ == 0)
                return true;
            --walkBudget_;
            FbxObject* node = pending.back();
            pending.pop_back();
            const FbxProperty& root = node->RootProperty();
            const int count = root.GetDstCount();
            for (int i = 0; i < count; ++i) {
                const FbxProperty destination = root.GetDst(i);
                if (!destination.IsRoot())
                    continue;
                FbxNode* above = FbxCast<FbxNode>(destination.GetFbxObject());
                if (!above)
                    continue;
                if (above == child)
                    return true;
                if (seen.insert(above).second)
                    pending.push_back(above);
            }
        }
        return false;
    }

    void Link(FbxObject* child, FbxObject* parent) {
        const size_t a = Find(Index(child));
        const size_t b = Find(Index(parent));
        if (a != b)
            groups_[a] = b;
    }

private:
    size_t Index(FbxObject* node) {
        const auto [it, inserted] = index_.emplace(node, groups_.size());
        if (inserted)
            groups_.push_back(it->second);
        return it->second;
    }

    size_t Find(size_t i) {
        while (groups_[i] != i) {
            groups_[i] = groups_[groups_[i]]; // halve the path as it is walked
            i = groups_[i];
        }
        return i;
    }

    uint64_t walkBudget_;
    std::unordered_map<FbxObject*, size_t> index_;
    std::vector<size_t> groups_;
};

bool FbxFormat7ReaderImpl::ConnectionAllowed(FbxObject* source, FbxObject* destination, NodeLinks& links) {
    FbxNode* sourceNode = FbxCast<FbxNode>(source);
    FbxNode* destinationNode = FbxCast<FbxNode>(destination);
    if (sourceNode && destinationNode) {
        if (scene && sourceNode == scene->GetRootNode())
            return false;
        if (links.WouldCycle(sourceNode, destinationNode))
            return false;
        links.Link(sourceNode, destinationNode);
        return true;
    }
    FbxDocument* sourceDocument = FbxCast<FbxDocument>(source);
    FbxDocument* destinationDocument = FbxCast<FbxDocument>(destination);
    if (sourceDocument && destinationDocument) {
        // The destination may not be the source or lie inside it.
        std::unordered_set<const FbxDocument*> seen;
        for (FbxDocument* outer = destinationDocument; outer && seen.insert(outer).second;
             outer = outer->GetDocument())
            if (outer == sourceDocument)
                return false;
    }
    return true;
}

bool FbxFormat7ReaderImpl::ReadConnectionsSection(FbxDocument* document) {
    FbxIO& io = IO();
    if (!io.FieldReadBegin("Connections"))
        return true;
    if (!EnterBlock()) {
        io.FieldReadEnd();
        return true;
    }
    NodeLinks links(kFbxNodeLinkStepsPerConnection * static_cast<uint64_t>(io.FieldGetCount("C")) +
                    kFbxNodeLinkStepsFloor);
    auto findProperty = [](FbxObject* object, const std::string& name) {
        return object ? object->FindPropertyHierarchical(name, true) : FbxProperty();
    };
    while (io.FieldReadBegin("C")) {
        const std::string type = io.FieldReadS();
        FbxObject* source = nullptr;
        FbxObject* destination = nullptr;
        FbxProperty sourceProperty;
        FbxProperty destinationProperty;
        bool known = true;
        if (type == "OO" || type == "OD") {
            source = ResolveId(io.FieldReadLL());
            destination = ResolveId(io.FieldReadLL());
        } else if (type == "PO") {
            source = ResolveId(io.FieldReadLL());
            sourceProperty = findProperty(source, io.FieldReadS());
            destination = ResolveId(io.FieldReadLL());
            if (!sourceProperty.IsValid())
                source = nullptr;
        } else if (type == "OP") {
            source = ResolveId(io.FieldReadLL());
            destination = ResolveId(io.FieldReadLL());
            destinationProperty = findProperty(destination, io.FieldReadS());
            if (!destinationProperty.IsValid())
                destination = nullptr;
        } else if (type == "PP") {
            source = ResolveId(io.FieldReadLL());
            sourceProperty = findProperty(source, io.FieldReadS());
            destination = ResolveId(io.FieldReadLL());
            destinationProperty = findProperty(destination, io.FieldReadS());
            if (!sourceProperty.IsValid())
                source = nullptr;
            if (!destinationProperty.IsValid())
                destination = nullptr;
        } else if (type == "EP") {
            source = document;
            destination = ResolveId(io.FieldReadLL());
            destinationProperty = findProperty(destination, io.FieldReadS());
            if (!destinationProperty.IsValid())
                destination = nullptr;
        } else {
            known = false;
        }

        if (known && source && destination) {
            if (!sourceProperty.IsValid() && !destinationProperty.IsValid()) {
                if (!ConnectionAllowed(source, destination, links)) {
                    ++refusedConnections;
                } else if (!destination->IsConnectedSrcObject(source)) {
                    destination->ConnectSrcObject(source);
                } else if ((FbxCast<FbxLayeredTexture>(destination) && FbxCast<FbxTexture>(source)) ||
                           (FbxCast<FbxNode>(destination) && FbxCast<FbxSurfaceMaterial>(source))) {
                    // A layered texture may hold a texture twice, a node a material.
                    destination->ConnectSrcObject(source);
                }
            } else if (destinationProperty.IsValid() && !sourceProperty.IsValid()) {
                if (!destinationProperty.IsConnectedSrcObject(source))
                    destinationProperty.ConnectSrcObject(source);
            } else if (sourceProperty.IsValid() && !destinationProperty.IsValid()) {
                if (!destination->RootProperty().IsConnectedSrcProperty(sourceProperty))
                    destination->ConnectSrcProperty(sourceProperty);
            } else if (!destinationProperty.IsConnectedSrcProperty(sourceProperty)) {
                destinationProperty.ConnectSrcProperty(sourceProperty);
            }
        }
        io.FieldReadEnd();
    }
    io.FieldReadBlockEnd();
    io.FieldReadEnd();
    return true;
}

} // namespace fbx
