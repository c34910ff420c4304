// The "Takes" section of a 6.x file: every selected take becomes an
// animation stack whose layers hold a curve node per animated property. A
// take's object blocks hold legacy "Channel" blocks, read into the legacy
// node of each property's curve node and moved from there into its curves.
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "fbx/animation/anim_curve.h"
#include "fbx/animation/anim_curve_node.h"
#include "fbx/animation/anim_layer.h"
#include "fbx/animation/anim_stack.h"
#include "fbx/animation/kfcurve_node.h"
#include "fbx/core/class_id.h"
#include "fbx/core/input_limits.h"
#include "fbx/core/manager.h"
#include "fbx/core/status.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/import/io_settings.h"
#include "fbx/readers/fbx6/fbx6_reader_impl.h"
#include "fbx/readers/legacy_shared/legacy_header.h"
#include "fbx/readers/legacy_shared/legacy_sections.h"
#include "fbx/readers/legacy_shared/legacy_take_reader.h"
#include "fbx/readers/legacy_shared/legacy_thumbnail.h"
#include "fbx/scene/camera_switcher.h"
#include "fbx/scene/node.h"
#include "fbx/scene/node_attribute.h"
#include "fbx/scene/scene.h"

namespace fbx {

namespace {

constexpr char kMergeOption[] = "Import|AdvOptGrp|FileFormat|Fbx|Merge_Layer_and_Timewarp";

// The kinds of objects a take animates, in the order their blocks are read;
// the FBX type names of the registered classes follow.
const char* const kTakeObjectTypes[] = {"Model",      "Shader",     "Renderer",   "Texture",
                                        "Material",   "Constraint", "Video",      "Device",
                                        "Instrument", "Set",        "Story Take", "GenericObject"};

const char* TransformPropertyName(const std::string& channel) {
    if (channel == "T")
        return "Lcl Translation";
    if (channel == "R")
        return "Lcl Rotation";
    if (channel == "S")
        return "Lcl Scaling";
    return nullptr;
}

// Every channel of another curve node that the curve drives stops counting
// the curve as its legacy node's own, so that no release destroys it.
void ForgetCurveInOtherNodes(FbxAnimCurve* curve, const FbxAnimCurveNode* self) {
    for (int d = 0; d < curve->GetDstPropertyCount(); ++d) {
        const FbxProperty channel = curve->GetDstProperty(d);
        FbxAnimCurveNode* other = FbxCast<FbxAnimCurveNode>(channel.GetFbxObject());
        if (!other || other == self)
            continue;
        for (int c = 0; c < other->GetChannelsCount(); ++c)
            if (other->GetChannel(c) == channel)
                other->ResetChannelFlag(c);
    }
}

} // namespace

struct FbxFormat6ReaderImpl::TakeState {
    FbxScene* scene = nullptr;
    FbxAnimStack* stack = nullptr;
    FbxAnimLayer* baseLayer = nullptr; // the stack's first layer
    FbxSceneTakeRecord* record = nullptr;
    LegacyTimeWarpSet timeWarps;
    // The stack's layers in order, those made for the take included, and
    // the layer taken for each layer id of the take's channels.
    std::vector<FbxAnimLayer*> stackLayers;
    std::unordered_map<int, FbxAnimLayer*> layers;
    std::unordered_set<const FbxAnimLayer*> layersTaken;
    bool mergeLayers = false;
};

bool FbxFormat6ReaderImpl::ReadTakesSection(FbxDocument* document) {
    FbxScene* scene = FbxCast<FbxScene>(document);
    if (!scene)
        return true;
    FbxAnimStackNames stacks(*scene);
    LegacyReadTakesSection(Io(), *scene, takeInfos, GetIOSettings(), stacks,
                           [&](FbxTakeInfo& takeInfo) { return ReadTake(scene, takeInfo, stacks); });
    // A take that could not be read was skipped and its failure is in the
    // status; what the file holds besides stays read.
    return true;
}

bool FbxFormat6ReaderImpl::ReadTake(FbxScene* scene, FbxTakeInfo& takeInfo, FbxAnimStackNames& stacks) {
    FbxIO& io = Io();
    TakeState take;
    take.scene = scene;
    const FbxIOSettings* settings = GetIOSettings();
    take.mergeLayers = settings && settings->GetBoolProp(kMergeOption, false);

    const char* name = takeInfo.mName.c_str();
    take.stack = stacks.Find(takeInfo.mName);
    const bool newStack = !take.stack;
    if (newStack) {
        take.stack = FbxAnimStack::CreateInObject(scene, name);
        stacks.Added(take.stack);
    }
    if (!take.stack) {
        GetStatus().SetCodeMessage(FbxStatus::eFailure,
                                   "Take \"%s\" skipped: its animation stack could not be made", name);
        return false;
    }
    take.stack->ResetFromTakeInfo(&takeInfo);
    take.baseLayer = take.stack->GetSrcObject<FbxAnimLayer>(0);
    FbxAnimLayer* newLayer = nullptr;
    if (!take.baseLayer) {
        newLayer = FbxAnimLayer::CreateInObject(scene, "Layer0");
        if (newLayer)
            take.stack->AddMember(newLayer);
        take.baseLayer = newLayer;
    }
    for (int i = 0; i < take.stack->GetSrcObjectCount<FbxAnimLayer>(); ++i)
        take.stackLayers.push_back(take.stack->GetSrcObject<FbxAnimLayer>(i));
    take.layers[0] = take.baseLayer;
    take.layersTaken.insert(take.baseLayer);

    std::string reason;
    const bool read = LegacyReadTakeSource(
        io, settings, reason, [&](FbxIO& parser) { return ReadTakeContent(parser, take, takeInfo); });

    if (!read) {
        // Nothing of the take was read: what was made for it goes again.
        if (newLayer)
            newLayer->Destroy();
        if (newStack) {
            stacks.Removing(take.stack);
            take.stack->Destroy();
        }
        GetStatus().SetCodeMessage(FbxStatus::eFailure, "Take \"%s\" skipped: %s", name,
                                   reason.empty() ? "its content could not be read" : reason.c_str());
        return false;
    }
    return ApplyTakeTimeOffset(scene, take.stack, takeInfo);
}

bool FbxFormat6ReaderImpl::ReadTakeContent(FbxIO& parser, TakeState& take, FbxTakeInfo& takeInfo) {
    ReadLayerNames(parser, takeInfo);
    take.record = take.scene->AddTakeRecord(takeInfo.mImportName.c_str());
    take.timeWarps.Clear();
    ReadLegacyTimeWarps(parser, take.timeWarps, take.scene, take.record);
    {
        const LegacyTimeWarpScope installed(take.timeWarps);
        FbxThumbnail* thumbnail = LegacyReadThumbnail(parser, Io(), GetManager());
        takeInfo.SetTakeThumbnail(thumbnail);
        take.stack->SetTakeThumbnail(thumbnail);
        for (const char* type : kTakeObjectTypes)
            ReadTakeObject(parser, take, type);
        for (int i = 0; i < FbxClassRegistry::GetCount(); ++i) {
            const FbxClassId classId = FbxClassRegistry::GetInAddOrder(i);
            const char* type = classId.IsValid() ? classId.GetFbxFileTypeName() : nullptr;
            if (type && *type)
                ReadTakeObject(parser, take, type);
        }
    }
    take.timeWarps.Clear();
    return true;
}

void FbxFormat6ReaderImpl::ReadLayerNames(FbxIO& parser, FbxTakeInfo& takeInfo) {
    if (!parser.FieldReadBegin("LayerNames"))
        return;
    if (LegacyEnterBlock(parser)) {
        // Read again, the layers replace those of an earlier read.
        takeInfo.mLayerInfoList.clear();
        parser.FieldReadIByName("Version", 0);
        while (parser.FieldReadBegin("LN")) {
            FbxTakeLayerInfo layer;
            layer.mId = parser.FieldReadI();
            layer.mName = parser.FieldReadS();
            takeInfo.mLayerInfoList.push_back(std::move(layer));
            parser.FieldReadEnd();
        }
        takeInfo.mCurrentLayer = parser.FieldReadIByName("CurrentLayer", -1);
        parser.FieldReadBlockEnd();
    }
    parser.FieldReadEnd();
}

void FbxFormat6ReaderImpl::ReadTakeObject(FbxIO& parser, TakeState& take, const char* typeName) {
    while (parser.FieldReadBegin(typeName)) {
        const std::string fullName = parser.FieldReadS();
        FbxObject* target = nullptr;
        if (fullName == "Camera Switcher" || fullName == "Model::Camera Switcher") {
            // Only the node of the scene's camera switcher, never a model
            // that merely has that name.
            if (FbxCameraSwitcher* switcher = take.scene->GlobalCameraSettings().GetCameraSwitcher())
                target = switcher->GetNode(0);
        } else if (fullName.find("Constraint::") == std::string::npos &&
                   fullName.find("GenericNode::") == std::string::npos &&
                   fullName.find("Texture::") == std::string::npos &&
                   fullName.find("Material::") == std::string::npos) {
            target = FbxCast<FbxNode>(FindObject(fullName));
        } else {
            target = FindObject(fullName);
        }
        if (target && LegacyEnterBlock(parser)) {
            ReadObjectChannels(parser, target, take, false, 0);
            if (take.mergeLayers)
                KFCurveNodeTakeRead(target, take.baseLayer);
            parser.FieldReadBlockEnd();
        }
        parser.FieldReadEnd();
    }
}

void FbxFormat6ReaderImpl::ReadObjectChannels(FbxIO& parser, FbxObject* object, TakeState& take,
                                              bool inTransform, int depth) {
    const FbxProperty& lookup = object->RootProperty();
    lookup.BeginPropertyLookupCache();
    while (parser.FieldReadBegin("Channel")) {
        const char* read = parser.FieldReadC();
        const std::string channel = read ? read : "";
        if (channel == "Transform") {
            if (depth < kFbxMaxTransformChannelDepth && LegacyEnterBlock(parser)) {
                ReadObjectChannels(parser, object, take, true, depth + 1);
                parser.FieldReadBlockEnd();
            }
        } else {
            const char* transformName = inTransform ? TransformPropertyName(channel) : nullptr;
            const std::string name = transformName ? transformName : channel;
            FbxProperty property = object->FindProperty(name, true);
            if (!property.IsValid())
                if (const FbxNode* node = FbxCast<FbxNode>(object))
                    if (const FbxNodeAttribute* attribute = node->GetNodeAttribute())
                        property = attribute->FindProperty(name, true);
            ReadPropertyChannel(parser, property, take);
        }
        parser.FieldReadEnd();
    }
    lookup.EndPropertyLookupCache();
}

void FbxFormat6ReaderImpl::ReadPropertyChannel(FbxIO& parser, FbxProperty& property, TakeState& take) {
    FbxAnimCurveNode* curveNode = property.GetCurveNode(take.baseLayer, true);
    if (!curveNode || curveNode->GetChannelsCount() == 0)
        return;
    KFCurveNode* legacy = curveNode->GetKFCurveNode(false);
    if (!legacy)
        return;
    legacy->RetrieveLayerInfo(&parser, false, false, false);
    TransferLegacyCurves(legacy, curveNode, take);

    // Each further layer of the channel goes to the stack's layer of its id:
    // the layer of that index, or a new one named after the id, made once.
    for (KFCurveNode* layerNode = legacy->GetNextLayer(); layerNode; layerNode = layerNode->GetNextLayer()) {
        const int id = layerNode->GetLayerID();
        if (id < 1)
            continue;
        FbxAnimLayer*& layer = take.layers[id];
        if (!layer) {
            const size_t index = static_cast<size_t>(id);
            FbxAnimLayer* atIndex = index < take.stackLayers.size() ? take.stackLayers[index] : nullptr;
            if (atIndex && !take.layersTaken.count(atIndex)) {
                layer = atIndex;
            } else {
                layer = FbxAnimLayer::CreateInObject(take.scene, ("Layer" + std::to_string(id)).c_str());
                if (layer) {
                    take.stack->AddMember(layer);
                    take.stackLayers.push_back(layer);
                }
            }
            take.layersTaken.insert(layer);
        }
        FbxAnimCurveNode* layerCurveNode = property.GetCurveNode(layer, true);
        if (layerCurveNode && layerCurveNode->GetChannelsCount() > 0)
            TransferLegacyCurves(layerNode, layerCurveNode, take);
    }
    curveNode->ReleaseKFCurveNode();
}

void FbxFormat6ReaderImpl::TransferLegacyCurves(KFCurveNode* legacyNode, FbxAnimCurveNode* curveNode,
                                                TakeState& take) {
    if (KFCurveNode* warp = legacyNode->GetTimeWarp()) {
        int32_t id = 0;
        if (take.record && take.timeWarps.FindId(warp, id))
            if (FbxAnimCurve* warpCurve = take.timeWarps.CurveOf(warp))
                if (!curveNode->IsConnectedSrcObject(warpCurve))
                    curveNode->ConnectSrcObject(warpCurve);
    }
    const int count = curveNode->GetChannelsCount();
    std::vector<FbxString> names;
    for (int i = 0; i < count; ++i)
        names.push_back(curveNode->GetChannelName(i));
    for (int i = 0; i < count; ++i) {
        // A channel the legacy node has no child for stays as it is.
        KFCurveNode* holder = count == 1 ? legacyNode : LegacyChildForChannel(legacyNode, names, i);
        if (!holder)
            continue;
        KFCurve* legacyCurve = holder->GetCurve();
        curveNode->SetChannelDouble(i, legacyCurve ? legacyCurve->GetValue() : 0.0);
        if (!legacyCurve)
            continue;
        FbxAnimCurve* curve = curveNode->GetCurve(i);
        const bool existed = curve != nullptr;
        if (!curve) {
            if (legacyCurve->KeyGetCount() == 0)
                continue;
            curve = curveNode->CreateCurve(curveNode->GetName(), i);
            if (!curve)
                continue;
        }
        if (FbxAnimCurveKFCurve* owner = FbxAnimCurveKFCurve::FromObject(curve)) {
            owner->SetKFCurve(legacyCurve);
            holder->SetCurve(nullptr, false);
            curveNode->ResetChannelFlag(i);
            if (existed)
                ForgetCurveInOtherNodes(curve, curveNode);
        }
        LegacyTakeCoreExtrapolation(curve, *legacyCurve);
    }
}

bool FbxFormat6ReaderImpl::ApplyTakeTimeOffset(FbxScene* scene, FbxAnimStack* stack, FbxTakeInfo& takeInfo) {
    FbxTime shift = takeInfo.mImportOffset;
    if (takeInfo.mImportOffsetType != FbxTakeInfo::eRelative) {
        // The take is moved to start at the offset: the start of the
        // animation of every node. Each tree is walked once, from its top;
        // without animation nothing moves.
        FbxTimeSpan all{FbxTime(FbxTime::kInfinite), FbxTime(FbxTime::kMinusInfinite)};
        bool animated = false;
        for (int i = 0; i < scene->GetSrcObjectCount<FbxNode>(); ++i) {
            FbxNode* node = scene->GetSrcObject<FbxNode>(i);
            FbxTimeSpan span;
            if (node && !node->GetParent() && node->GetAnimationInterval(span, stack)) {
                all.UnionAssignment(span);
                animated = true;
            }
        }
        shift = animated ? takeInfo.mImportOffset - all.GetStart() : FbxTime(0);
    }
    if (shift.Get() == 0)
        return true;
    ShiftLegacySceneCurves(scene, stack, shift);
    // The take's own span moves too: storing the take resets the stack from it.
    const FbxTimeSpan span = stack->GetLocalTimeSpan();
    const FbxTimeSpan moved(span.GetStart() + shift, span.GetStop() + shift);
    stack->SetLocalTimeSpan(moved);
    takeInfo.mLocalTimeSpan = moved;
    return true;
}

} // namespace fbx
