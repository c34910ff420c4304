// What a 7.x file stores differently from the object model, mended after
// its sections are read: producer cameras and camera switchers into the
// scene's camera settings, switcher numbers re-based on the scene's cameras,
// shapes stored as offsets made whole, the input alphas of older layered
// textures, and the light angles and constraint links of older files.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fbx/animation/anim_curve.h"
#include "fbx/animation/anim_curve_node.h"
#include "fbx/animation/anim_layer.h"
#include "fbx/animation/anim_stack.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/layer.h"
#include "fbx/geometry/layered_texture.h"
#include "fbx/geometry/mesh.h"
#include "fbx/geometry/shape_deformers.h"
#include "fbx/readers/fbx7/fbx7_reader_impl.h"
#include "fbx/readers/reader_fields.h"
#include "fbx/scene/camera.h"
#include "fbx/scene/camera_switcher.h"
#include "fbx/scene/constraint.h"
#include "fbx/scene/light.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"
#include "fbx/scene/scene_camera_settings.h"

namespace fbx {

// With no parser open the version is 0, which FixLayeredTextureAlphas treats as older than 7.2.
int FbxFormat7ReaderImpl::FileVersion() const { return HasParser() ? IO().GetFileVersion() : 0; }

// The order of the names matters as much as the names: the switcher's channel and key values are
// 1-based positions in this list, and RemapCameraSwitcherIndices later looks them up there.
// Clearing first makes the file's list replace the names held before, so that positions are not
// shifted by old entries.
bool FbxFormat7ReaderImpl::ReadCameraSwitcher(FbxCameraSwitcher* switcher) {
    FbxIO& io = IO();
    switcher->SetDefaultCameraIndex(io.FieldReadIByName("CameraId", 0));
    switcher->ClearCameraNames();
    if (io.FieldReadBegin("CameraIndexName")) {
        // The count is taken once, before the first name is read, and each pass consumes one
        // value.
        for (int left = io.FieldReadGetRemain(); left > 0; --left)
            switcher->AddCameraName(FbxObject::StripPrefix(io.FieldReadS()).c_str());
        io.FieldReadEnd();
    }
    return true;
}

void FbxFormat7ReaderImpl::ReadSwitcherSection() {
    FbxIO& io = IO();
    if (!scene || !io.FieldReadBegin("Switcher"))
        return;
    // The block is closed only if it was entered, while the field itself is closed on both paths.
    // The next section depends on this balance.
    if (EnterBlock()) {
        if (FbxCameraSwitcher* switcher = scene->GlobalCameraSettings().GetCameraSwitcher())
            ReadCameraSwitcher(switcher);
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
}

// Works in two phases because nodesByName cannot lose entries while it is being walked. The first
// loop copies producer cameras into the settings, hands over switchers and notes their entries;
// the loops after it erase those entries and drop the nodes.
void FbxFormat7ReaderImpl::MoveProducerCamerasAndSwitchers() {
    if (!scene)
        return;
    FbxSceneCameraSettings& cameras = scene->GlobalCameraSettings();
    std::vector<std::pair<std::string, FbxNode*>> producers, switchers;
    for (const auto& entry : nodesByName) {
        FbxNode* node = entry.second;
        // A node that already has a parent is part of the scene's tree and stays there, even if it
        // carries a camera or a switcher.
        if (node->GetParent())
            continue;
        if (FbxCamera* camera = node->GetCamera()) {
            // Only a camera that the settings accept under this name is listed for removal. A
            // camera they turn down stays as an ordinary scene camera.
            if (cameras.CopyProducerCamera(entry.first.c_str(), camera))
                producers.push_back(entry);
        } else if (FbxCameraSwitcher* switcher = node->GetCameraSwitcher()) {
            // Handing over a switcher destroys the node of the one held
            // before: only nodes visited already.
            cameras.SetCameraSwitcher(switcher);
            switchers.push_back(entry);
        }
    }
    for (const auto& entry : producers) {
        // The map entry and the registration go before the node does, so neither is left holding a
        // pointer to a destroyed node.
        nodesByName.erase(entry);
        UnregisterObject(entry.second);
        entry.second->Destroy();
    }
    // The last switcher's node stays; the others are gone already.
    for (size_t i = 0; i + 1 < switchers.size(); ++i) {
        // Erasing compares the stored pair by value, so the pointer to the destroyed node is not
        // followed here. The bound is written i + 1 < size because size - 1 would wrap around for
        // an empty list. With three switchers, entries 0 and 1 are dropped and entry 2 is kept.
        nodesByName.erase(switchers[i]);
        UnregisterObject(switchers[i].second);
    }
}

// Switcher values in the file are 1-based positions in the switcher's own name list, while the
// scene needs 1-based positions among its cameras. With the names "A", "B" and scene cameras in
// the order B, A, the value 1 becomes 2 and 2 becomes 1. A second run would map the new values
// again and swap them back, so this must run once per read, after the animation has been connected
// to its stacks and layers.
void FbxFormat7ReaderImpl::RemapCameraSwitcherIndices(FbxScene* target) {
    FbxCameraSwitcher* switcher = target->GlobalCameraSettings().GetCameraSwitcher();
    FbxNode* switcherNode = switcher ? switcher->GetNode() : nullptr;
    FbxCameraSwitcher* attribute = switcherNode ? switcherNode->GetCameraSwitcher() : nullptr;
    if (!attribute || attribute->GetCameraNameCount() < 1)
        return;
    const int names = attribute->GetCameraNameCount();
    const int cameraCount = target->GetSrcObjectCount<FbxCamera>();
    // Entry i belongs to file number i + 1. The value -1 marks a name that no scene camera
    // carries, and values pointing at it are left as they are.
    std::vector<int> map(static_cast<size_t>(names), -1);
    for (int i = 0; i < names; ++i) {
        const std::string wanted = attribute->GetCameraName(i);
        for (int c = 0; c < cameraCount; ++c) {
            FbxCamera* camera = target->GetSrcObject<FbxCamera>(c);
            if (!camera)
                continue;
            std::string name = camera->GetName();
            // A camera attribute without a name of its own is matched by the name of the node that
            // holds it.
            if (name.empty())
                if (FbxNode* node = camera->GetNode())
                    name = node->GetName();
            if (name == wanted) {
                // The search stops at the first match, so among cameras of the same name the one
                // earliest in the scene's order is taken. The + 1 keeps the result 1-based.
                map[static_cast<size_t>(i)] = c + 1;
                break;
            }
        }
    }
    // The number a file gives, when it names a camera the scene has.
    auto remapped = [&](double value, int& result) {
        int v = 0;
        // The range test stands before the map lookup, so v - 1 is a valid index by then. With two
        // names, the values 0 and 3 are refused.
        if (!FbxDoubleToInt(value, v) || v < 1 || v > names || map[static_cast<size_t>(v - 1)] == -1)
            return false;
        result = map[static_cast<size_t>(v - 1)];
        return true;
    };
    for (int s = 0; s < target->GetSrcObjectCount<FbxAnimStack>(); ++s) {
        FbxAnimStack* stack = target->GetSrcObject<FbxAnimStack>(s);
        for (int l = 0; stack && l < stack->GetSrcObjectCount<FbxAnimLayer>(); ++l) {
            FbxAnimCurveNode* curveNode =
                switcher->CameraIndex.GetCurveNode(stack->GetSrcObject<FbxAnimLayer>(l));
            if (!curveNode)
                continue;
            int value = 0;
            // The default of 0 for a missing channel value is below the first valid number, so
            // such a channel is not rewritten.
            if (remapped(curveNode->GetChannelFloat(0, 0.0f), value))
                curveNode->SetChannelDouble(0, value);
            // The keys hold file numbers too and need the same mapping as the channel's value.
            // Only key values are replaced, so the number and times of the keys stay as read.
            if (FbxAnimCurve* curve = curveNode->GetCurve(0))
                for (int k = 0; k < curve->KeyGetCount(); ++k)
                    if (remapped(curve->KeyGetValue(k), value))
                        curve->KeySetValue(k, static_cast<float>(value));
        }
    }
}

// Finds the geometry of a shape by going up from shape to channel to blend shape to geometry, so
// the connections must be in place first. A shape whose chain is broken is skipped. It must not
// run twice on the same shape, since points already made whole would then be taken for offsets.
void FbxFormat7ReaderImpl::ConvertRelativeShapes(FbxScene* target) {
    // The shape's offsets at its listed points become the geometry's points
    // (and layer-0 normals) moved by them.
    auto makeWhole = [this](FbxShape* shape, const FbxGeometry& geometry,
                            const FbxLayerElementNormal* baseNormals) {
        const int n = shape->GetControlPointIndicesCount();
        // Indices and offsets are copied out first because the shape's own point array is about to
        // be reinitialised and overwritten with the base points.
        const std::vector<int> indices(shape->GetControlPointIndices(), shape->GetControlPointIndices() + n);
        std::vector<FbxVector4> offsets(static_cast<size_t>(n));
        for (int j = 0; j < n; ++j)
            offsets[static_cast<size_t>(j)] = shape->GetControlPointAt(j);

        const int count = geometry.GetControlPointsCount();
        shape->InitControlPoints(count);
        FbxVector4* points = shape->GetControlPoints();
        if (points && count > 0)
            std::copy(geometry.GetControlPoints(), geometry.GetControlPoints() + count, points);
        // An index outside the base geometry's points moves nothing: a file
        // index never grows an array.
        for (int j = 0; j < n; ++j) {
            const int at = indices[static_cast<size_t>(j)];
            if (at < 0 || at >= count)
                continue;
            const FbxVector4& d = offsets[static_cast<size_t>(j)];
            // Entry j of the offsets belongs to the point named by entry j of the indices. For
            // index 5 with offset (0, 1, 0) and base point 5 at (2, 3, 4), the result is (2, 4,
            // 4). The fourth component comes from the base, and an index listed twice adds both
            // its offsets.
            points[at] =
                FbxVector4(points[at][0] + d[0], points[at][1] + d[1], points[at][2] + d[2], points[at][3]);
        }

        // Without base normals there is nothing to add the normal offsets to, so the shape's
        // normals stay as they were read.
        FbxLayerElementNormal* normals = baseNormals ? FbxShapeNormals(*shape) : nullptr;
        if (!normals)
            return;
        FbxLayerElementArrayTemplate<FbxVector4>& direct = normals->GetDirectArray();
        // The variable direct refers to the shape's own array, which the assignment below
        // overwrites with the base normals. The offsets have to be saved before that.
        std::vector<FbxVector4> saved(static_cast<size_t>(std::max(0, direct.GetCount())));
        for (size_t j = 0; j < saved.size(); ++j)
            saved[j] = direct.GetAt(static_cast<int>(j));
        direct = baseNormals->GetDirectArray();
        const int normalCount = direct.GetCount();
        FbxVector4* moved =
            normalCount > 0 ? static_cast<FbxVector4*>(direct.GetPointerAt(0, eFbxDouble4)) : nullptr;
        // The loop stops at the shorter of the index list and the saved normals, so a shape with
        // fewer normals than indices leaves the remaining base normals unmoved. For an empty base
        // array moved is null and the loop does not start.
        for (int j = 0; moved && j < n && static_cast<size_t>(j) < saved.size(); ++j) {
            const int at = indices[static_cast<size_t>(j)];
            if (at < 0 || at >= normalCount)
                continue;
            const FbxVector4& d = saved[static_cast<size_t>(j)];
            moved[at] =
                FbxVector4(moved[at][0] + d[0], moved[at][1] + d[1], moved[at][2] + d[2], moved[at][3]);
        }
    };

    for (int s = 0; s < target->GetSrcObjectCount<FbxShape>(); ++s) {
        FbxShape* shape = target->GetSrcObject<FbxShape>(s);
        FbxBlendShapeChannel* channel = shape ? shape->GetDstObject<FbxBlendShapeChannel>() : nullptr;
        FbxBlendShape* blendShape = channel ? channel->GetDstObject<FbxBlendShape>() : nullptr;
        FbxGeometry* geometry = blendShape ? blendShape->GetDstObject<FbxGeometry>() : nullptr;
        if (!geometry)
            continue;
        // Each whole shape is a copy of its geometry: the copies count
        // against the file's allowance, past which a shape keeps its offsets.
        const FbxLayer* baseLayer =
            geometry->GetAttributeType() == FbxNodeAttribute::eMesh ? geometry->GetLayer(0) : nullptr;
        const FbxLayerElementNormal* baseNormals = baseLayer ? baseLayer->GetNormals() : nullptr;
        // Counts are clamped at zero and widened before the multiplication, so a negative count
        // cannot turn into a huge size and the product is not computed in 32 bits. With 1000
        // points and 1000 normals of four doubles each, the cost is 2000 * 32 = 64000 bytes.
        const uint64_t copied =
            (static_cast<uint64_t>(std::max(0, geometry->GetControlPointsCount())) +
             static_cast<uint64_t>(baseNormals ? std::max(0, baseNormals->GetDirectArray().GetCount()) : 0)) *
            sizeof(FbxVector4);
        const std::string what = "the whole points of shape \"" + std::string(shape->GetName()) + "\"";
        // The allowance belongs to the parser, so without one the shape is converted
        // unconditionally. A shape refused here still goes through the weight handling below.
        if (!HasParser() || IO().SpendDecodedBytes(copied, what.c_str()))
            makeWhole(shape, *geometry, baseNormals);

        // The weight older files kept in a property of the geometry (or of
        // its first node) named like the shape.
        FbxProperty legacy = geometry->FindProperty(shape->GetName());
        if (!legacy.IsValid())
            if (FbxNode* node = geometry->GetNode())
                legacy = node->FindProperty(shape->GetName());
        if (!legacy.IsValid())
            continue;
        // The static weight is copied first, then the animation layer by layer, so that each curve
        // lands in the stack and layer it came from.
        channel->DeformPercent.CopyValue(legacy);
        for (int st = 0; st < target->GetSrcObjectCount<FbxAnimStack>(); ++st) {
            FbxAnimStack* stack = target->GetSrcObject<FbxAnimStack>(st);
            for (int l = 0; stack && l < stack->GetSrcObjectCount<FbxAnimLayer>(); ++l) {
                FbxAnimLayer* animLayer = stack->GetSrcObject<FbxAnimLayer>(l);
                const std::string legacyName = legacy.GetName();
                FbxAnimCurve* from = legacy.GetCurve(animLayer, legacyName.c_str(), nullptr, true);
                FbxAnimCurve* to = channel->DeformPercent.GetCurve(animLayer, "DeformPercent", nullptr, true);
                if (from && to)
                    to->CopyFrom(*from, true);
            }
        }
    }
}

void FbxFormat7ReaderImpl::FixLayeredTextureAlphas(FbxScene* target) {
    int major = 0, minor = 0, revision = 0;
    FbxIO::SplitVersionNumber(FileVersion(), major, minor, revision);
    // Version 7100 splits into 7, 1, 0 and goes on to the repair; 7200 gives 7, 2, 0 and returns
    // here.
    if (major >= 7 && minor >= 2)
        return;
    for (int t = 0; t < target->GetSrcObjectCount<FbxLayeredTexture>(); ++t) {
        FbxLayeredTexture* layered = target->GetSrcObject<FbxLayeredTexture>(t);
        for (int j = 0; layered && j < layered->GetSrcTextureCount(); ++j)
            if (FbxTexture* texture = layered->GetSrcTexture(j))
                layered->SetTextureAlpha(j, texture->Alpha.Get<FbxDouble>());
    }
}

// The angle under the old property name is copied to the new one, and the old property is left in
// place. A new property that already has a value of its own wins over the old one.
void FbxFormat7ReaderImpl::FixLegacyLights(FbxScene* target) {
    auto takeOver = [](FbxLight& light, const char* oldName, const char* newName) {
        const FbxProperty old = light.FindProperty(oldName);
        if (!old.IsValid())
            return;
        FbxProperty current = light.FindProperty(newName);
        if (current.IsValid() && current.IsValueOverridden())
            return;
        // The property looked up above may be invalid at this point, so the write goes through
        // FbxPropertyFor instead of using current.
        FbxPropertyFor(light, newName, FbxNumberDT).Set<FbxDouble>(old.Get<FbxDouble>());
    };
    for (int i = 0; i < target->GetSrcObjectCount<FbxLight>(); ++i)
        if (FbxLight* light = target->GetSrcObject<FbxLight>(i)) {
            takeOver(*light, "HotSpot", "InnerAngle");
            takeOver(*light, "Cone angle", "OuterAngle");
        }
}

// Turns the link of a constrained object round: the object found as a destination of the property
// becomes its source. Constraint types outside the switch get an empty name list and are not
// touched.
void FbxFormat7ReaderImpl::FixConstraintLinks(FbxScene* target) {
    for (int i = 0; i < target->GetSrcObjectCount<FbxConstraint>(); ++i) {
        FbxConstraint* constraint = target->GetSrcObject<FbxConstraint>(i);
        if (!constraint)
            continue;
        std::vector<const char*> names;
        switch (constraint->GetConstraintType()) {
        case FbxConstraint::ePosition:
        case FbxConstraint::eRotation:
        case FbxConstraint::eScale:
        case FbxConstraint::eAim:
            names = {"Constrained Object"};
            break;
        case FbxConstraint::eParent:
            // The spelling differs from the name used by the types above, including the small "o"
            // in "object". The lookup is by name, so these strings must stay exactly as they are.
            names = {"Constrained object (Child)"};
            break;
        case FbxConstraint::eSingleChainIK:
            names = {"First Joint", "End Joint"};
            break;
        default:
            break;
        }
        for (const char* name : names) {
            FbxProperty property = constraint->FindProperty(name);
            FbxObject* linked = property.IsValid() ? property.GetDstObject(0) : nullptr;
            if (!linked)
                continue;
            // Older files connect the constrained object the other way round.
            property.DisconnectDstObject(linked);
            if (property.NotifySetRequest()) {
                // Earlier sources are removed first, so the linked object ends up as the
                // property's only source.
                property.DisconnectAllSrcObject();
                property.ConnectSrcObject(linked);
                property.NotifySet();
            }
        }
    }
}

} // namespace fbx
