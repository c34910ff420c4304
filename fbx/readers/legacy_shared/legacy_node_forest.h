#pragma once
// Node parentage that a file makes by names or connections stays a tree:
// the root gets no parent, a node keeps its first parent, and no node
// becomes its own ancestor. The trees are tracked as a forest of their
// tops, halving the path on the way up, so that every test is short
// whatever the depth of the hierarchy.
#include <unordered_map>

#include "fbx/core/fbx_object.h"

namespace fbx {

class LegacyNodeForest {
public:
    explicit LegacyNodeForest(const FbxObject* root) : root_(root) {}

    bool MayParent(const FbxObject* child, const FbxObject* parent) {
        if (child == root_ || child == parent || link_.count(child))
            return false;
        return Top(parent) != child;
    }
    void Parent(const FbxObject* child, const FbxObject* parent) { link_[child] = parent; }

private:
    const FbxObject* Top(const FbxObject* node) {
        for (;;) {
            auto it = link_.find(node);
            if (it == link_.end())
                return node;
            auto next = link_.find(it->second);
            if (next != link_.end())
                it->second = next->second;
            node = it->second;
        }
    }

    const FbxObject* root_;
    // Each node that has a parent, to an ancestor on its way to its top.
    std::unordered_map<const FbxObject*, const FbxObject*> link_;
};

} // namespace fbx
