// Reading the nested "Channel" blocks of legacy takes into curve node trees.
#include <algorithm>
#include <climits>
#include <string>

#include "fbx/animation/kfcurve_node.h"
#include "fbx/core/input_limits.h"
#include "fbx/fileio/fbx_io.h"

namespace fbx {

namespace {

// Borrowed, not owned: SetTimeWarpSet stores the pointer and FindTimeWarpById reads it, so the set
// must outlive the reading of the channels. While it is null, no TimeWarpID resolves.
const KFCurveNodeTimeWarpSet* sTimeWarpSet = nullptr;

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The name cut at its first "(", with up to two blanks before it; empty when
// the name has no "(".
std::string WithoutSuffix(const std::string& name) {
    const size_t open = name.find('(');
    if (open == std::string::npos)
        return std::string();
    // With "Size  (2)" both blanks go and "Size" is left; with three blanks before the "(", one
    // stays at the end of the result.
    size_t end = open;
    for (int blanks = 0; blanks < 2 && end > 0 && name[end - 1] == ' '; ++blanks)
        --end;
    return name.substr(0, end);
}

} // namespace

// The reading of one channel tree: the nesting depth reached, and the layer
// ids of the layer being read, which keep the chain's ids ascending.
class KFCurveNodeReader {
public:
    // A layer read with an id not above the node before it in the chain is
    // renumbered; the nodes of its tree that carry the same id follow it.
    struct Layering {
        // False outside a layer's tree, where ids are taken as they stand in the file.
        bool active = false;
        // The id the layer carried in the file, which is what the ids of its nested channels are
        // compared with.
        int fileId = 0;
        // The id the layer was really given, equal to fileId when no renumbering was needed.
        int id = 0;
    };

    static KFCurveNode* Channel(FbxIO* parser, KFCurveNode* parent, bool onlyDefault, bool create,
                                bool withColor, int depth, const Layering& layering);
    // minimumLayerId is null for an ordinary channel. For a layer it points to the lowest id the
    // layer may take, and it makes Block start a new Layering for the tree below.
    static bool Block(KFCurveNode* node, FbxIO* parser, bool onlyDefault, bool create, bool withColor,
                      int depth, const Layering& layering, const int* minimumLayerId);
    static KFCurveNode* LayerChannel(FbxIO* parser, KFCurveNode* node, bool onlyDefault, int depth);

private:
    static KFCurveNode* FindTarget(const KFCurveNode* parent, const std::string& name);
    static void AdjustLayerType(KFCurveNode* node, FbxIO* parser);
};

// Tries the type first, then the exact name, then the name without its suffix. A one-letter name
// with no child of the matching type still goes through the name lookups.
KFCurveNode* KFCurveNodeReader::FindTarget(const KFCurveNode* parent, const std::string& name) {
    if (name.size() == 1) {
        const KFCurveNodeType* type = name == "R"   ? KFCurveNodeTypes::LclRotation
                                      : name == "S" ? KFCurveNodeTypes::LclScaling
                                      : name == "T" ? KFCurveNodeTypes::LclTranslation
                                                    : nullptr;
        if (type)
            if (KFCurveNode* typed = parent->FindChildByType(type))
                return typed;
    }
    if (KFCurveNode* named = parent->GetChild(parent->FindChildIndexByName(name.c_str())))
        return named;
    if (name.size() < kFbxLongChannelNameLength) {
        const std::string cut = WithoutSuffix(name);
        // A name starting with "(" also cuts to an empty text, but it is still looked up, under
        // the empty name. Only names without any "(" skip this step.
        if (!cut.empty() || name.find('(') != std::string::npos)
            return parent->GetChild(parent->FindChildIndexByName(cut.c_str()));
    }
    return nullptr;
}

// Reads the next channel that has, or may be given, a node and returns that node. Null means that
// no channel is left, the depth limit is reached or no node could be created, and it ends the loop
// in Block.
KFCurveNode* KFCurveNodeReader::Channel(FbxIO* parser, KFCurveNode* parent, bool onlyDefault, bool create,
                                        bool withColor, int depth, const Layering& layering) {
    if (!parser || depth >= kFbxMaxChannelDepth)
        return nullptr;
    // Channels that find no node are passed over one after the other.
    for (;;) {
        if (!parser->FieldReadBegin("Channel"))
            return nullptr;
        const char* read = parser->FieldReadC();
        const std::string name = read ? read : "";
        KFCurveNode* node = parent ? FindTarget(parent, name) : nullptr;
        // A parent that holds a curve gets no new children, even with create set; its unmatched
        // channels are skipped. Without a parent nothing can match, so create alone decides.
        if (!node && (!create || (parent && parent->GetCurve()))) {
            parser->FieldReadEnd();
            // Only this call's copy changes: a channel read after a skipped one is read without
            // colour, while the caller's flag stays as it was.
            withColor = false;
            continue;
        }
        if (!node) {
            node = KFCurveNode::Create(name.c_str(), nullptr, 0, 0);
            if (!node) {
                parser->FieldReadEnd();
                return nullptr;
            }
            // Attached before its block is read, because Block looks at node->parent_ to decide
            // which node receives a time warp.
            if (parent)
                parent->AddChild(node);
        }
        Block(node, parser, onlyDefault, create, withColor, depth, layering, nullptr);
        parser->FieldReadEnd();
        // A channel inside a layer is tied to the channel of the same name under the base layer
        // and shares its name record. This needs parent->baseLayer_ to be set already, which
        // LayerChannel does before it reads the layer's block.
        if (node->layerId_ >= 1 && parent) {
            KFCurveNode* base = parent->baseLayer_;
            if (KFCurveNode* match = base->GetChild(base->FindChildIndexByName(name.c_str()))) {
                node->baseLayer_ = match;
                node->SetNameRecord(match->record_);
            }
        }
        return node;
    }
}

// Fills the node from the block of the field the parser stands on. The layer id has to be settled
// before the nested reads, since the children are matched against it through inner and
// LayerChannel counts on from it.
bool KFCurveNodeReader::Block(KFCurveNode* node, FbxIO* parser, bool onlyDefault, bool create, bool withColor,
                              int depth, const Layering& layering, const int* minimumLayerId) {
    // Kept to tell the two failures below apart: a changed instance means the block was entered
    // and has to be closed.
    const FbxIOFieldInstance* field = parser->FieldReadGetInstance();
    if (!parser->FieldReadBlockBegin()) {
        // A channel without a block holds nothing; a block that failed its
        // check was entered all the same and is left again unread.
        if (parser->FieldReadGetInstance() != field)
            parser->FieldReadBlockEnd();
        AdjustLayerType(node, parser);
        return true;
    }

    const char* userName = parser->FieldReadCByName("UserName", "");
    if (userName && *userName)
        node->SetUserName(userName);

    if (KFCurve* curve = node->curve_) {
        KFCurveRetrieveInto(parser, curve, onlyDefault, withColor);
    } else if (KFCurve* read = KFCurveCreateAndRetrieve(parser, onlyDefault, withColor)) {
        // A node with children takes no curve, the counterpart of the check in Channel that gives
        // a node with a curve no children. The curve is still read, then destroyed.
        if (node->GetChildCount() > 0)
            KFCurve::Destroy(read);
        else
            node->curve_ = read;
    }

    int layerId = parser->FieldReadIByName("LayerID", 0);
    Layering inner = layering;
    // With a minimum of 3 and a file id of 1, the layer becomes 3 and inner maps 1 to 3, so a
    // nested channel with id 1 also becomes 3 while one with id 2 keeps it. A file id of 5 stays
    // 5.
    if (minimumLayerId) {
        const int fileId = layerId;
        if (layerId < *minimumLayerId)
            layerId = *minimumLayerId;
        inner = Layering{true, fileId, layerId};
    } else if (layering.active && layerId == layering.fileId) {
        layerId = layering.id;
    }
    node->layerId_ = layerId;
    node->SetLayerType(parser->FieldReadIByName("LayerType", 0));

    // Nested channels and following layers both go one level deeper, so a long chain of layers
    // uses up the same depth limit as deep nesting.
    while (Channel(parser, node, onlyDefault, create, withColor, depth + 1, inner)) {
    }
    // One call is enough for the whole chain: the layer's own block is read by Block, which looks
    // for the next LayerChannel inside it.
    LayerChannel(parser, node, onlyDefault, depth + 1);

    const int warpId = parser->FieldReadIByName("TimeWarpID", 0);
    if (warpId != 0) {
        if (KFCurveNode* warp = KFCurveNode::FindTimeWarpById(warpId)) {
            const std::string name = node->GetName();
            // A warp on a component belongs to the channel that holds it.
            if (node->parent_ && node->layerId_ == 0 && (name == "X" || name == "Y" || name == "Z"))
                node->parent_->SetTimeWarp(warp);
            else
                node->SetTimeWarp(warp);
        }
    }

    // The layer type is adjusted only after everything is read, because the rotation rule counts
    // the node's children.
    parser->FieldReadBlockEnd();
    AdjustLayerType(node, parser);
    return true;
}

KFCurveNode* KFCurveNodeReader::LayerChannel(FbxIO* parser, KFCurveNode* node, bool onlyDefault, int depth) {
    // A node of the largest id can have no layer after it.
    if (depth >= kFbxMaxChannelDepth || node->layerId_ == INT_MAX || !parser->FieldReadBegin("LayerChannel"))
        return nullptr;
    KFCurveNode* layer = KFCurveNode::CreateInstance(node);
    if (!layer) {
        parser->FieldReadEnd();
        return nullptr;
    }
    node->SetNextLayer(layer, true);
    // Set before Block runs, since the channels nested in the layer look up their base
    // counterparts through it.
    layer->baseLayer_ = node->baseLayer_;
    // Cannot overflow, as INT_MAX was turned away above. The layer after a node of id 0 gets at
    // least 1.
    const int minimum = node->layerId_ + 1;
    Block(layer, parser, onlyDefault, true, false, depth, Layering(), &minimum);
    parser->FieldReadEnd();
    return layer;
}

// Corrects the type read from the file by the node's type and name. The checks run in order and
// the last match wins, so a name containing both "Translation" and "Scaling" ends as scaling.
void KFCurveNodeReader::AdjustLayerType(KFCurveNode* node, FbxIO* parser) {
    const std::string name = node->GetName();
    const KFCurveNodeType* type = node->GetType();
    if (type == KFCurveNodeTypes::LclRotation || name == "R") {
        // Only a rotation with exactly three children counts as a rotation layer. With another
        // count a stored rotation type falls back to plain, while other stored types are kept.
        if (node->GetChildCount() == 3)
            node->layerType_ = KFCurveNode::eLayerRotation;
        else if (node->layerType_ == KFCurveNode::eLayerRotation)
            node->layerType_ = KFCurveNode::eLayerPlain;
    }
    if (type == KFCurveNodeTypes::LclTranslation || name == "T" || Contains(name, "Translation"))
        node->layerType_ = KFCurveNode::eLayerTranslation;
    if (type == KFCurveNodeTypes::LclScaling || name == "S" || Contains(name, "Scaling"))
        node->layerType_ = KFCurveNode::eLayerScaling;
    // In sections of version 4000 the local transforms with long names become plain again: "Lcl
    // Rotation" is reset, while a node named just "R" keeps its type.
    if (parser->ProjectGetCurrentSectionVersion() == 4000 && node->layerType_ != KFCurveNode::eLayerPlain) {
        const bool rotation = Contains(name, "R") && name != "R" && type == KFCurveNodeTypes::LclRotation;
        const bool translation =
            Contains(name, "T") && name != "T" && type == KFCurveNodeTypes::LclTranslation;
        const bool scaling = Contains(name, "S") && name != "S" && type == KFCurveNodeTypes::LclScaling;
        if (rotation || translation || scaling)
            node->layerType_ = KFCurveNode::eLayerPlain;
    }
}

// ---- Entry points ----

KFCurveNode* KFCurveNode::CreateAndRetrieve(FbxIO* parser, bool onlyDefault, bool withColor) {
    // With no parent to search, the first channel found always becomes a new root node.
    return Retrieve(parser, nullptr, onlyDefault, true, withColor);
}

KFCurveNode* KFCurveNode::Retrieve(FbxIO* parser, KFCurveNode* parent, bool onlyDefault, bool create,
                                   bool withColor) {
    return KFCurveNodeReader::Channel(parser, parent, onlyDefault, create, withColor, 0,
                                      KFCurveNodeReader::Layering());
}

// Reads into this node from a field the caller has already begun; the caller also ends that field.
bool KFCurveNode::RetrieveLayerInfo(FbxIO* parser, bool onlyDefault, bool create, bool withColor) {
    if (!parser)
        return false;
    return KFCurveNodeReader::Block(this, parser, onlyDefault, create, withColor, 0,
                                    KFCurveNodeReader::Layering(), nullptr);
}

KFCurveNode* KFCurveNode::RetrieveLayerChannel(FbxIO* parser, bool onlyDefault) {
    return parser ? KFCurveNodeReader::LayerChannel(parser, this, onlyDefault, 0) : nullptr;
}

void KFCurveNode::SetTimeWarpSet(const KFCurveNodeTimeWarpSet* set) { sTimeWarpSet = set; }

KFCurveNode* KFCurveNode::FindTimeWarpById(int32_t id) {
    if (!sTimeWarpSet)
        return nullptr;
    // The set is in id order: the first entry of the id is the one found.
    const auto at = std::lower_bound(sTimeWarpSet->begin(), sTimeWarpSet->end(), id,
                                     [](const auto& entry, int32_t key) { return entry.first < key; });
    // lower_bound stops at the first id not below the one sought: looking for 5 among 3 and 7
    // lands on 7, so the id has to be compared again.
    return at != sTimeWarpSet->end() && at->first == id ? at->second : nullptr;
}

} // namespace fbx
