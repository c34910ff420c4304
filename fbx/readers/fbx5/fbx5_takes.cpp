// The "Takes" section of 5.x files: every selected take becomes an animation
// stack with one layer "Layer0"; the "Channel" blocks of its animated
// objects give the objects' properties their defaults and the layer's curve
// nodes their curves.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "fbx/animation/anim_curve_node.h"
#include "fbx/animation/anim_layer.h"
#include "fbx/animation/anim_stack.h"
#include "fbx/core/fbx_object.h"
#include "fbx/core/status.h"
#include "fbx/core/surface_material.h"
#include "fbx/core/take_info.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/geometry.h"
#include "fbx/geometry/texture.h"
#include "fbx/import/io_settings.h"
#include "fbx/readers/fbx5/fbx5_reader_impl.h"
#include "fbx/readers/legacy_shared/legacy_header.h"
#include "fbx/readers/legacy_shared/legacy_sections.h"
#include "fbx/readers/legacy_shared/legacy_take_reader.h"
#include "fbx/readers/legacy_shared/legacy_thumbnail.h"
#include "fbx/scene/camera_switcher.h"
#include "fbx/scene/carried_objects.h"
#include "fbx/scene/constraint.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"

namespace fbx {

namespace {

// Tick counts added without leaving their range.
FbxTime Shifted(FbxTime time, int64_t by) {
    int64_t sum = 0;
    // A wrapped sum would turn a very late time into a very early one, so an overflow is pinned to
    // the end of the range that the sign of the addend points to. A positive step past the int64
    // maximum gives kInfinite, a negative one past the minimum gives kMinusInfinite.
    if (__builtin_add_overflow(time.Get(), by, &sum))
        sum = by > 0 ? FbxTime::kInfinite : FbxTime::kMinusInfinite;
    return FbxTime(sum);
}

} // namespace

// What the takes of one read share.
struct FbxFormat5ReaderImpl::TakeContext {
    // The scene is dereferenced to build the stack index, so it must not be null.
    explicit TakeContext(FbxScene* s) : scene(s), stacks(*s) {}

    FbxScene* scene;
    FbxAnimLayer* layer = nullptr; // the layer of the take being read
    bool mergeLayers = false;
    // ReadTake reports each stack it makes or is about to destroy here, because the later steps
    // look the stack up through this index and not through a passed pointer.
    FbxAnimStackNames stacks;
    // The scene's first member of each name, per kind, as the lookups by
    // name would find it; made for the first take's content (takes make
    // no members of these kinds).
    bool indexed = false;
    std::unordered_map<std::string, FbxObject*> textures, materials, genericNodes, constraints;
};

namespace {

template <class T>
void IndexByName(const FbxScene& scene, std::unordered_map<std::string, FbxObject*>& index) {
    const int count = scene.GetSrcObjectCount<T>();
    // emplace leaves an existing entry alone, so with two members of one name the lower index
    // wins.
    for (int i = 0; i < count; ++i)
        if (T* member = scene.GetSrcObject<T>(i))
            index.emplace(member->GetName(), member);
}

// Null for an unknown name, which ReadTakeObjects takes as a sign to pass over the block.
FbxObject* Named(const std::unordered_map<std::string, FbxObject*>& index, const std::string& name) {
    const auto it = index.find(name);
    return it == index.end() ? nullptr : it->second;
}

} // namespace

void FbxFormat5ReaderImpl::ReadTakes(FbxScene* scene) {
    // One context serves all takes of the section, so the name indexes are built once. The
    // callback below holds it by reference and is only good during this call.
    TakeContext take(scene);
    take.mergeLayers = OptionOn(fbx5_options::kMergeLayers, false);
    const auto readTake = [&](FbxTakeInfo& takeInfo) {
        std::string reason;
        if (ReadTake(take, takeInfo, reason))
            return true;
        // The take is left out; the rest of the file stays read.
        GetStatus().SetCodeMessage(FbxStatus::eFailure, "Take \"%s\" skipped: %s", takeInfo.mName.c_str(),
                                   reason.c_str());
        return false;
    };
    LegacyReadTakesSection(Io(), *scene, takeInfos, GetIOSettings(), take.stacks, readTake);
}

// The stack and its layer are made and registered before the content is read, since
// ReadTakeContent finds them again through the context. On failure the reason is filled in and
// both are destroyed, so a skipped take leaves no empty stack behind.
bool FbxFormat5ReaderImpl::ReadTake(TakeContext& take, FbxTakeInfo& takeInfo, std::string& reason) {
    FbxIO& io = Io();
    FbxScene* scene = take.scene;
    FbxAnimStack* stack = FbxAnimStack::CreateInObject(scene, takeInfo.mName.c_str());
    if (!stack) {
        reason = "its animation stack could not be made";
        return false;
    }
    take.stacks.Added(stack);
    stack->ResetFromTakeInfo(&takeInfo);
    FbxAnimLayer* layer = FbxAnimLayer::CreateInObject(scene, "Layer0");
    if (layer)
        stack->AddMember(layer);
    currentLayer = layer;

    // The callback gets the parser the take's content is to be read from, which need not be the
    // reader's own; content code must therefore use that argument and not Io().
    const bool ok = LegacyReadTakeSource(
        io, GetIOSettings(), reason, [&](FbxIO& parser) { return ReadTakeContent(parser, take, takeInfo); });
    if (!ok) {
        // What was made for the take goes with it.
        if (reason.empty())
            reason = "its content could not be read";
        // The member is cleared only when it points to the layer destroyed next; otherwise it
        // would dangle after the take is dropped.
        if (currentLayer == layer)
            currentLayer = nullptr;
        if (layer)
            layer->Destroy();
        // The index is told while the stack still exists, so that no later lookup by name can
        // return a destroyed one.
        take.stacks.Removing(stack);
        stack->Destroy();
        return false;
    }
    return ApplyTakeTimeOffset(take, takeInfo);
}

bool FbxFormat5ReaderImpl::ReadTakeContent(FbxIO& parser, TakeContext& take, FbxTakeInfo& takeInfo) {
    FbxScene* scene = take.scene;
    LegacyTimeWarpSet timeWarps;
    // The time warps are read ahead of the object channels because they have to be installed while
    // the curves are being read.
    ReadLegacyTimeWarps(parser, timeWarps, scene, scene->AddTakeRecord(takeInfo.mImportName.c_str()));
    // The scope lasts until this function returns. It is declared after the set it refers to, so
    // it is destroyed first and never outlives it.
    const LegacyTimeWarpScope installed(timeWarps);

    takeInfo.SetTakeThumbnail(LegacyReadThumbnail(parser, Io(), GetManager()));
    FbxAnimStack* stack = take.stacks.Find(takeInfo.mImportName);
    FbxAnimLayer* layer = stack ? stack->GetSrcObject<FbxAnimLayer>(0) : nullptr;
    // This also catches a layer that could not be created: the stack then has no member, the
    // content counts as unread and ReadTake removes the stack.
    if (!layer)
        return false;
    currentLayer = layer;

    take.layer = layer;
    if (!take.indexed) {
        IndexByName<FbxTexture>(*scene, take.textures);
        IndexByName<FbxSurfaceMaterial>(*scene, take.materials);
        IndexByName<FbxGenericNode>(*scene, take.genericNodes);
        IndexByName<FbxConstraint>(*scene, take.constraints);
        take.indexed = true;
    }
    // One pass is made per kind. Models have no index in the context, as FindTakeModel looks them
    // up in the reader's object map.
    for (const char* kind : {"Model", "GenericNode", "Texture", "Material", "Constraint"})
        ReadTakeObjects(parser, take, kind);
    return true;
}

// The camera switcher is found through the scene's global camera settings, not by name, and gives
// null when the scene has none. Other models are tried under the full name first: "Model::Cube",
// then "Cube". An entry that is not a node counts as not found.
FbxNode* FbxFormat5ReaderImpl::FindTakeModel(FbxScene* scene, const std::string& fullName) const {
    const std::string name = FbxObject::StripPrefix(fullName);
    if (name == "Camera Switcher" || fullName == "Model::Camera Switcher") {
        const FbxCameraSwitcher* switcher = scene->GlobalCameraSettings().GetCameraSwitcher();
        return switcher ? switcher->GetNode(0) : nullptr;
    }
    // Later-layout files name their objects in full, older ones by name.
    if (FbxNode* node = FbxCast<FbxNode>(FindObject(fullName)))
        return node;
    return FbxCast<FbxNode>(FindObject(name));
}

void FbxFormat5ReaderImpl::ReadTakeObjects(FbxIO& parser, const TakeContext& take, const char* kind) {
    const std::string type = kind;
    while (parser.FieldReadBegin(kind)) {
        const std::string fullName = parser.FieldReadS();
        const std::string name = FbxObject::StripPrefix(fullName);
        FbxObject* object = nullptr;
        if (type == "Model")
            object = FindTakeModel(take.scene, fullName);
        else if (type == "GenericNode")
            object = Named(take.genericNodes, name);
        else if (type == "Texture")
            object = FbxCast<FbxFileTexture>(Named(take.textures, name));
        else if (type == "Material")
            object = Named(take.materials, name);
        else
            object = Named(take.constraints, name);
        // For an unknown object the block is not entered, but the field is still ended below, so
        // the loop goes on to the next one.
        if (object && parser.FieldReadBlockBegin()) {
            ReadLegacyObjectChannels(parser, object, take.layer, false);
            // Shape animation under the older property names moves to the
            // shapes' own (meshes keep theirs as read).
            if (type == "Model" && OldLayout())
                if (FbxGeometry* geometry = static_cast<FbxNode*>(object)->GetGeometry())
                    geometry->ReconnectAllShapeCurves(take.layer);
            // Generic nodes and constraints are left out of the merge even when the option is on.
            const bool merges = type == "Model" || type == "Texture" || type == "Material";
            if (merges && take.mergeLayers)
                KFCurveNodeTakeRead(object, take.layer);
            parser.FieldReadBlockEnd();
        }
        parser.FieldReadEnd();
    }
}

bool FbxFormat5ReaderImpl::ApplyTakeTimeOffset(const TakeContext& take, FbxTakeInfo& takeInfo) {
    FbxScene* scene = take.scene;
    // Without a stack there are no curves to move, and the take still counts as read.
    FbxAnimStack* stack = take.stacks.Find(takeInfo.mImportName);
    if (!stack)
        return true;
    FbxTime shift = takeInfo.mImportOffset;
    if (takeInfo.mImportOffsetType != FbxTakeInfo::eRelative) {
        // The take is moved to start at the offset.
        FbxTimeSpan interval{FbxTime(FbxTime::kInfinite), FbxTime(FbxTime::kMinusInfinite)};
        for (int l = 0; l < stack->GetSrcObjectCount<FbxAnimLayer>(); ++l) {
            const FbxAnimLayer* layer = stack->GetSrcObject<FbxAnimLayer>(l);
            for (int c = 0; layer && c < layer->GetSrcObjectCount<FbxAnimCurveNode>(); ++c) {
                FbxTimeSpan span;
                if (const FbxAnimCurveNode* node = layer->GetSrcObject<FbxAnimCurveNode>(c))
                    if (node->GetAnimationInterval(span))
                        interval.UnionAssignment(span);
            }
        }
        // The interval starts out inverted, from infinite to minus infinite, and each animated
        // curve node widens it. If it is still inverted here, no node reported a span.
        if (interval.GetStart() > interval.GetStop())
            return true; // no key to move
        // The shift becomes the offset minus the first key's time: with keys from tick 100 and an
        // offset of 30 it is -70, which puts the first key at 30. A start at minus infinity gives
        // no shift, which also keeps that extreme value from being negated.
        const int64_t start = interval.GetStart().Get();
        shift = start <= FbxTime::kMinusInfinite ? FbxTime(0) : Shifted(shift, -start);
    }
    if (shift.Get() == 0)
        return true;
    // Curves and the take's local time span move by the same amount, so the span still covers the
    // same keys. Each end of the span is pinned separately if it would overflow.
    ShiftLegacySceneCurves(scene, stack, shift);
    const FbxTimeSpan span = takeInfo.mLocalTimeSpan;
    takeInfo.mLocalTimeSpan =
        FbxTimeSpan(Shifted(span.GetStart(), shift.Get()), Shifted(span.GetStop(), shift.Get()));
    return true;
}

} // namespace fbx
