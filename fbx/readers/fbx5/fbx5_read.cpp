// The read of a whole 5.x file: the order of its sections, the links that
// old-layout files make by name, the viewer cameras, the global settings
// and the fix-ups after the read.
#include <iterator>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "fbx/core/fbx_color.h"
#include "fbx/core/fbx_object.h"
#include "fbx/core/manager.h"
#include "fbx/core/property.h"
#include "fbx/core/status.h"
#include "fbx/core/surface_material.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/cluster.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/geometry.h"
#include "fbx/geometry/layer.h"
#include "fbx/geometry/layer_element.h"
#include "fbx/geometry/skin.h"
#include "fbx/import/io_settings.h"
#include "fbx/import/object_name_codec.h"
#include "fbx/readers/fbx5/fbx5_reader_impl.h"
#include "fbx/readers/legacy_shared/legacy_node_forest.h"
#include "fbx/readers/legacy_shared/legacy_scene_fields.h"
#include "fbx/readers/legacy_shared/material_converter.h"
#include "fbx/scene/camera.h"
#include "fbx/scene/camera_switcher.h"
#include "fbx/scene/global_settings.h"
#include "fbx/scene/light.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"

namespace fbx {

namespace {

// Used both to look the property up and to create it when a camera lacks it, so a later search
// finds the one made here.
const char kBackgroundTexture[] = "Background Texture";

// These names carry no "Model::" prefix and are compared whole and with case, so "Producer Top 1"
// or "producer top" counts as an ordinary camera.
const char* const kViewerCameraNames[] = {"Producer Perspective", "Producer Top",   "Producer Front",
                                          "Producer Back",        "Producer Right", "Producer Left",
                                          "Producer Bottom"};

bool IsViewerCameraName(const std::string& name) {
    for (const char* viewer : kViewerCameraNames)
        if (name == viewer)
            return true;
    return false;
}

} // namespace

// The nodes below a root by name: for each name the first node a depth-first
// search finds (each child before its subtree, each subtree before the next
// child), so that every lookup is one step however many nodes there are.
class Fbx5NodesByName {
public:
    // Walks with its own stack, so a deep hierarchy cannot exhaust the call stack. Each entry
    // holds a node and the index of its next child. The root is marked as seen but never entered
    // in the map, so a search for its name can only find a node below it.
    explicit Fbx5NodesByName(FbxNode* root) {
        std::vector<std::pair<FbxNode*, int>> pending{{root, 0}};
        std::unordered_map<const FbxNode*, bool> seen{{root, true}};
        while (!pending.empty()) {
            FbxNode* node = pending.back().first;
            // The index moves on before the child is pushed, so the walk resumes at the next
            // sibling when the child's subtree is done. With children A and B under the root and C
            // under A, the order is A, C, B.
            const int index = pending.back().second++;
            if (index >= node->GetChildCount()) {
                pending.pop_back();
                continue;
            }
            FbxNode* child = node->GetChild(index);
            // A node reached a second time is skipped, which also ends the walk if the links form
            // a cycle.
            if (!child || !seen.emplace(child, true).second)
                continue;
            // emplace leaves an existing entry alone, which is what makes the first node of a name
            // win.
            byName_.emplace(child->GetName(), child);
            pending.emplace_back(child, 0);
        }
    }
    FbxNode* Find(const std::string& name) const {
        const auto it = byName_.find(name);
        return it == byName_.end() ? nullptr : it->second;
    }
    // The node of that name, else of its part after "::" (links name their
    // models either way).
    FbxNode* FindEitherWay(const std::string& name) const {
        // The full name has priority: "Model::Hips" is tried as it stands, and "Hips" only when
        // that finds nothing. The result is null when neither is known.
        if (FbxNode* node = Find(name))
            return node;
        const std::string plain = FbxObject::StripPrefix(name);
        // A name without a prefix comes back from StripPrefix unchanged and would only repeat the
        // failed lookup.
        return plain != name ? Find(plain) : nullptr;
    }

private:
    std::unordered_map<std::string, FbxNode*> byName_;
};

// Drops "Model::" only in front of a viewer camera or the camera switcher: "Model::Producer Top"
// gives "Producer Top", while "Model::Cube" keeps its prefix and "Cube" is returned as it is.
std::string FbxFormat5ReaderImpl::ConvertViewerCameraName(const std::string& name) {
    static const std::string kPrefix = "Model::";
    // A name shorter than the prefix simply compares unequal here, so the substr below never
    // starts past the end.
    if (name.compare(0, kPrefix.size(), kPrefix) != 0)
        return name;
    const std::string rest = name.substr(kPrefix.size());
    return IsViewerCameraName(rest) || rest == "Camera Switcher" ? rest : name;
}

// The steps that follow cast the document to a scene again and use the result without a test, so
// they rely on a document having passed here.
bool FbxFormat5Reader::AcceptsDocument(FbxDocument* document) {
    if (FbxCast<FbxScene>(document))
        return true;
    GetStatus().SetCodeMessage(FbxStatus::eFailure,
                               document ? "Document not supported" : "Invalid document handle");
    return false;
}

// The object map is emptied here and the other tables in PrepareDocument. It is not emptied after
// the read, because GetObjectMap gives callers a reference to it.
void FbxFormat5Reader::BeginRead(FbxDocument* /*document*/) { impl_->objectNameMap.clear(); }

// The tables hold plain pointers to nodes and cameras of a scene, so they are emptied together
// with the scene's contents; entries from an earlier read would otherwise be resolved against the
// new one.
void FbxFormat5Reader::PrepareDocument(FbxDocument* document) {
    FbxCast<FbxScene>(document)->Clear();
    FbxFormat5ReaderImpl& d = *impl_;
    d.ClearTables();
    d.geometryTextures.clear();
    d.currentLayer = nullptr;
    d.mergedDuplicates = false;
}

bool FbxFormat5Reader::ReadSections(FbxDocument* document, FbxIO& io, bool /*borrowed*/) {
    return impl_->ReadSections(FbxCast<FbxScene>(document), io);
}

// The order matters: objects are read first, since the links by name, the connections and the
// takes need them in the tables. An objects section that fails ends the read at once, whereas a
// damaged block found later is only remembered, so that the remaining sections and the fix-ups
// still run.
bool FbxFormat5ReaderImpl::ReadSections(FbxScene* scene, FbxIO& io) {
    // A block the parser cannot load leaves its mark in the status; a
    // failure recorded before the read stays when the read adds none.
    FbxStatus before;
    before.CopyFrom(GetStatus());
    GetStatus().Clear();

    std::vector<std::string> definitions;
    ReadDefinitions(definitions);
    // The camera "Switcher" section holds viewer settings that do not reach
    // the host.
    io.FieldReadResetPosition();
    const bool objectsFit = OldLayout() ? ReadModelsFlat(scene) : ReadObjectsSection(scene, definitions);
    if (!objectsFit)
        return false; // what could be read stays in the scene; the read fails

    if (FbxNode* root = scene->GetRootNode()) {
        // emplace does not overwrite, so an object already entered as "Model::Scene" has to be
        // erased first for the name to lead to the scene's root.
        objectNameMap.erase("Model::Scene");
        objectNameMap.emplace("Model::Scene", root);
    }
    ResolveOldLayoutLinks(scene);
    // Done before ReadConnections, so that by then the name maps no longer lead to a node that has
    // been destroyed.
    if (!OldLayout())
        RemoveViewerCameras(scene);
    ResolveCameraBackgroundTextures(scene);

    RemoveDuplicateTextures(scene);
    RemoveDuplicateMaterials(scene);
    if (OldLayout())
        ConnectNestedMaterials();
    if (OptionOn(fbx5_options::kTexture, true))
        ReadMedia(scene);
    // Gobos and characters belong to viewer and rig settings that do not
    // reach the host.
    ReadSceneGenericPersistence(scene);
    if (OptionOn(fbx5_options::kGlobalSettings, true))
        ReadGlobalSettingsSections(scene);
    if (!OldLayout())
        ReadConnections(scene);
    // The code is looked at before the takes are read and again after, so an invalid-file mark
    // from the earlier sections counts even if ReadTakes leaves a different code behind.
    bool damaged = GetStatus().GetCode() == FbxStatus::eInvalidFile;
    // takeInfos comes from the header read, not from this one; with no take listed there, no
    // animation is read.
    if (OptionOn(fbx5_options::kAnimation, true) && !takeInfos.empty())
        ReadTakes(scene);
    damaged = damaged || GetStatus().GetCode() == FbxStatus::eInvalidFile;
    RunFixUps(scene);

    // An error of this read takes precedence; the status saved at the start returns only when the
    // read ended without one.
    if (!GetStatus().Error())
        GetStatus().CopyFrom(before);
    // What could be read is in the scene; a damaged file still fails.
    return !damaged;
}

// Goes through every layer of each node's geometry and adds the materials in order of first
// appearance. A direct array of M1, M2, M1 gives the node M1 and then M2.
void FbxFormat5ReaderImpl::ConnectNestedMaterials() {
    // The materials an old-layout mesh nests are its node's, in the order
    // its material indices count them.
    for (const auto& entry : nodeTable) {
        FbxNode* node = entry.second;
        FbxGeometry* geometry = node->GetGeometry();
        for (int l = 0; geometry && l < geometry->GetLayerCount(); ++l) {
            FbxLayer* layer = geometry->GetLayer(l);
            FbxLayerElementMaterial* element = layer ? layer->GetMaterials() : nullptr;
            if (!element)
                continue;
            const auto& direct = element->GetDirectArray();
            for (int i = 0; i < direct.GetCount(); ++i) {
                FbxSurfaceMaterial* material = direct.GetAt(i);
                // The connection test keeps a material that several layers or entries share from
                // being added to the node twice.
                if (material && !node->IsConnectedSrcObject(material))
                    node->AddMaterial(material);
            }
        }
    }
}

// Collects the distinct object types in the order of their first appearance: Model, Material,
// Model gives Model, Material. The list is empty for the old layout and for a file without the
// section.
void FbxFormat5ReaderImpl::ReadDefinitions(std::vector<std::string>& definitions) {
    definitions.clear();
    FbxIO& io = Io();
    if (OldLayout() || !io.FieldReadBegin("Definitions"))
        return;
    if (io.FieldReadBlockBegin()) {
        std::unordered_set<std::string> known;
        while (io.FieldReadBegin("ObjectType")) {
            std::string type = io.FieldReadS();
            // The set takes its own copy first; only then may the string be moved into the list,
            // since the move leaves it without its text.
            if (known.insert(type).second)
                definitions.push_back(std::move(type));
            io.FieldReadEnd();
        }
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
}

// ---------------------------------------------------------------------------
// Links by name (old layout)

void FbxFormat5ReaderImpl::ResolveOldLayoutLinks(FbxScene* scene) {
    // Returns at once for the later layout, so the caller need not test for it.
    FbxNode* root = scene->GetRootNode();
    if (!OldLayout() || !root)
        return;
    // The hierarchy has to come first: the name index below is filled by walking down from the
    // root and would miss nodes not yet attached to it.
    BuildHierarchyFromChildNames(root);
    const Fbx5NodesByName nodes(root);
    if (OptionOn(fbx5_options::kLink, true))
        ResolveClusterLinks(root, nodes);
    ResolveTargets(nodes, lookAtTable, false);
    ResolveTargets(nodes, upVectorTable, true);
}

void FbxFormat5ReaderImpl::BuildHierarchyFromChildNames(FbxNode* root) {
    // Each node's parent is the last node whose list names it, in table and
    // list order. The links are then made in that order, each only when it
    // keeps the hierarchy a tree below the root.
    struct Link {
        FbxNode* parent;
        FbxNode* child;
    };
    std::vector<Link> links;
    std::unordered_map<const FbxNode*, size_t> lastLinkOf;
    for (const auto& entry : nodeTable) {
        FbxNode* parent = entry.second;
        for (int i = 0; i < parent->GetChildNameCount(); ++i) {
            // A listed name that no node bears is passed over. Where several nodes share the name,
            // FindName gives the one entered last.
            FbxNode* child = FindName(nodeTable, parent->GetChildName(i));
            if (!child)
                continue;
            // Overwritten by each later link to the same child. If A lists C as link 0 and B lists
            // C as link 1, the value ends at 1, so the loop below skips link 0 and C goes under B.
            lastLinkOf[child] = links.size();
            links.push_back({parent, child});
        }
    }
    LegacyNodeForest forest(root);
    for (size_t i = 0; i < links.size(); ++i) {
        const Link& link = links[i];
        // When the last link of a child is refused, its earlier links are not tried instead; the
        // child stays without a parent and the final loop puts it under the root.
        if (lastLinkOf[link.child] != i || !forest.MayParent(link.child, link.parent))
            continue;
        // The forest records a link only after the scene accepted it, so later MayParent answers
        // match the links that really exist.
        if (link.parent->ConnectSrcObject(link.child))
            forest.Parent(link.child, link.parent);
    }
    // Nodes that no list names, or whose link was refused, become children of the root. Without
    // this the walks that start at the root would not reach them. The root may be in the table
    // itself and must not become its own child.
    for (const auto& entry : nodeTable) {
        FbxNode* node = entry.second;
        if (node != root && !node->GetParent())
            root->ConnectSrcObject(node);
    }
}

// Visits the nodes below the root and turns the names stored in each cluster into node pointers.
// Only the first skin of a geometry is handled.
void FbxFormat5ReaderImpl::ResolveClusterLinks(FbxNode* root, const Fbx5NodesByName& nodes) {
    std::vector<FbxNode*> pending{root};
    std::unordered_map<const FbxNode*, bool> seen;
    while (!pending.empty()) {
        FbxNode* node = pending.back();
        pending.pop_back();
        if (!seen.emplace(node, true).second)
            continue;
        FbxGeometry* geometry = node->GetGeometry();
        FbxSkin* skin = geometry && geometry->GetDeformerCountOfType(FbxDeformer::eSkin) > 0
                            ? FbxCast<FbxSkin>(geometry->GetDeformer(0, FbxDeformer::eSkin))
                            : nullptr;
        for (int c = 0; skin && c < skin->GetClusterCount(); ++c) {
            FbxCluster* cluster = skin->GetCluster(c);
            if (!cluster)
                continue;
            // A name that matches no node leaves the cluster's link as it was, so a failed lookup
            // does not erase anything.
            if (FbxNode* link = nodes.FindEitherWay(cluster->GetLinkName()))
                cluster->SetLink(link);
            const std::string associate = cluster->GetAssociateModelName();
            if (!associate.empty())
                if (FbxNode* model = nodes.FindEitherWay(associate))
                    cluster->SetAssociateModel(model);
        }
        // Pushed from last to first, because the stack hands back the last entry first; the
        // children are thus visited in their own order.
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            if (FbxNode* child = node->GetChild(i))
                pending.push_back(child);
    }
}

// In these tables the key is the name of the target and the value is the node that aims at it. The
// name must match as a whole, with no second try without its prefix, and a name that is not found
// sets the target to null.
void FbxFormat5ReaderImpl::ResolveTargets(const Fbx5NodesByName& nodes, const NameTable& table,
                                          bool upVector) {
    for (const auto& entry : table) {
        FbxNode* target = nodes.Find(entry.first);
        if (upVector)
            entry.second->SetTargetUp(target);
        else
            entry.second->SetTarget(target);
    }
}

// The table maps a texture name to the camera that shows it. Names are matched against the file
// textures of the scene, and a camera whose texture is not there is left untouched.
void FbxFormat5ReaderImpl::ResolveCameraBackgroundTextures(FbxScene* scene) {
    if (cameraTextureTable.empty())
        return;
    // The first file texture of each name.
    std::unordered_map<std::string, FbxFileTexture*> textures;
    const int count = scene->GetSrcObjectCount<FbxFileTexture>();
    // emplace keeps the first texture of a name, so the order of the scene's objects decides
    // between equal names.
    for (int i = 0; i < count; ++i)
        if (FbxFileTexture* texture = scene->GetSrcObject<FbxFileTexture>(i))
            textures.emplace(texture->GetName(), texture);
    for (const auto& entry : cameraTextureTable) {
        const auto found = textures.find(entry.first);
        if (found == textures.end())
            continue;
        FbxCamera* camera = entry.second;
        FbxProperty background = camera->FindProperty(kBackgroundTexture);
        if (!background.IsValid())
            background = FbxProperty::CreateInObject(camera, FbxObjectDT, kBackgroundTexture);
        // Nothing is done when the property could not be created or when its first source is
        // already this texture.
        if (!background.IsValid() || background.GetSrcObject(0) == found->second)
            continue;
        // The old sources go first, so that the new texture becomes the only one and is found at
        // index 0.
        background.DisconnectAllSrcObject();
        background.ConnectSrcObject(found->second);
    }
}

// ---------------------------------------------------------------------------
// Viewer cameras and camera switchers (later layout)

void FbxFormat5ReaderImpl::ForgetNodes(const std::vector<FbxNode*>& nodes) {
    // Removes every entry that leads to one of these nodes, whatever name it stands under. It must
    // run before the nodes are destroyed, so that no table is left with a dangling pointer.
    if (nodes.empty())
        return;
    const std::unordered_map<const FbxObject*, bool> gone = [&] {
        std::unordered_map<const FbxObject*, bool> set;
        for (const FbxNode* node : nodes)
            set.emplace(node, true);
        return set;
    }();
    // erase returns the entry after the removed one, which keeps the iterator valid; stepping on
    // from an erased entry would not be.
    for (auto it = nodeTable.begin(); it != nodeTable.end();)
        it = gone.count(it->second) ? nodeTable.erase(it) : std::next(it);
    for (auto it = objectNameMap.begin(); it != objectNameMap.end();)
        it = gone.count(it->second) ? objectNameMap.erase(it) : std::next(it);
}

// The nodes are first collected and only dealt with after the loop, because ForgetNodes removes
// entries from the very table the loop runs over.
void FbxFormat5ReaderImpl::RemoveViewerCameras(FbxScene* scene) {
    FbxSceneCameraSettings& cameras = scene->GlobalCameraSettings();
    std::vector<FbxNode*> viewerNodes;
    std::vector<FbxNode*> switcherNodes;
    for (const auto& entry : nodeTable) {
        FbxNode* node = entry.second;
        if (FbxCamera* camera = node->GetCamera()) {
            // A camera goes only if its values were copied into the settings; if the copy fails,
            // its node stays in the scene like that of an ordinary camera.
            if (IsViewerCameraName(node->GetName()) && cameras.CopyProducerCamera(node->GetName(), camera))
                viewerNodes.push_back(node);
        } else if (node->GetCameraSwitcher()) {
            switcherNodes.push_back(node);
        }
    }
    // The nodes that go leave the tables first: handing a switcher to the
    // settings destroys the node of the one they held, and the last
    // switcher stays.
    std::vector<FbxNode*> going = viewerNodes;
    // Stepping back from the end needs at least one element. Of switchers S1, S2 and S3 the first
    // two are added here, while S3 keeps its table entries.
    if (!switcherNodes.empty())
        going.insert(going.end(), switcherNodes.begin(), switcherNodes.end() - 1);
    ForgetNodes(going);
    for (auto it = viewerNodes.rbegin(); it != viewerNodes.rend(); ++it)
        (*it)->Destroy();
    // Handed over in table order, so the settings end up holding the last one.
    for (FbxNode* node : switcherNodes)
        cameras.SetCameraSwitcher(node->GetCameraSwitcher());
}

// ---------------------------------------------------------------------------
// Global settings

void FbxFormat5ReaderImpl::ReadGlobalSettingsSections(FbxScene* scene) {
    // The old layout keeps these blocks at the top level, the later one inside "Version5". A later
    // file without that block leaves the scene's settings as they are.
    FbxIO& io = Io();
    if (OldLayout()) {
        scene->GlobalLightSettings().Reset();
        ReadAmbientSettings(scene);
        // The fog and shadow-plane blocks belong to viewer settings.
        scene->GlobalCameraSettings().Reset();
        // Follows the reset because it writes the default camera and viewing mode into the same
        // settings. With false the camera name does not reach the FbxGlobalSettings object.
        ReadRendererSetting(scene, false);
        if (io.FieldReadBegin("Settings")) {
            if (io.FieldReadBlockBegin()) {
                // The viewer cameras of its "Camera" fields do not reach the host.
                ReadTimeSettings(scene);
                io.FieldReadBlockEnd();
            }
            io.FieldReadEnd();
        }
        return;
    }
    if (!io.FieldReadBegin("Version5"))
        return;
    if (io.FieldReadBlockBegin()) {
        // Only the light settings are reset here. The camera settings are left alone, since
        // RemoveViewerCameras has already stored cameras and a switcher in them.
        scene->GlobalLightSettings().Reset();
        ReadAmbientSettings(scene);
        ReadGlobalSettings(scene);
        ReadRendererSetting(scene, true);
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
}

// A file without the section changes nothing. A section that has no block sets the color to 0, 0,
// 0, 0, because the values start at zero and are stored regardless.
void FbxFormat5ReaderImpl::ReadAmbientSettings(FbxScene* scene) {
    FbxIO& io = Io();
    if (!io.FieldReadBegin("AmbientRenderSettings"))
        return;
    double color[4] = {0.0, 0.0, 0.0, 0.0};
    if (io.FieldReadBlockBegin()) {
        const double none[4] = {0.0, 0.0, 0.0, 0.0};
        io.FieldReadDnByName("AmbientLightColor", color, none, 4);
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
    const FbxColor ambient(color[0], color[1], color[2], color[3]);
    // The color is kept in two places, the light settings and the global settings object, and both
    // must receive the same value.
    scene->GlobalLightSettings().SetAmbientColor(ambient);
    if (FbxGlobalSettings* settings = scene->GetGlobalSettings())
        settings->SetAmbientColor(ambient);
}

void FbxFormat5ReaderImpl::ReadGlobalSettings(FbxScene* scene) {
    FbxIO& io = Io();
    if (!io.FieldReadBegin("Settings"))
        return;
    if (io.FieldReadBlockBegin()) {
        ReadTimeSettings(scene);
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
}

// Expects the "Settings" block to be open already; both layouts call it from inside their own.
void FbxFormat5ReaderImpl::ReadTimeSettings(FbxScene* scene) {
    FbxGlobalSettings* settings = scene->GetGlobalSettings();
    if (!settings)
        return;
    FbxIO& io = Io();
    LegacyReadTimeModes(io, *settings);

    const int markers = io.FieldGetCount("TimeMarker");
    // Markers already in the settings are dropped even when the file has none, so those of the
    // file replace the old ones instead of adding to them.
    settings->RemoveAllTimeMarkers();
    for (int i = 0; i < markers; ++i) {
        if (io.FieldReadBegin("TimeMarker")) {
            FbxTimeMarker marker;
            // The name is the value of the field itself and is read before its block is opened;
            // time and loop flag are inside the block. A marker without a block is not added.
            marker.mName = FbxObject::StripPrefix(io.FieldReadS());
            if (io.FieldReadBlockBegin()) {
                marker.mTime = io.FieldReadTByName("Time");
                marker.mLoop = io.FieldReadIByName("Loop", 0) != 0;
                settings->AddTimeMarker(marker);
                io.FieldReadBlockEnd();
            }
            io.FieldReadEnd();
        }
        // Skipped while no marker has been added, as there is nothing to select. Without a
        // "ReferenceTimeIndex" field the current marker is passed back unchanged.
        if (settings->GetTimeMarkerCount() > 0)
            settings->SetCurrentTimeMarker(
                io.FieldReadIByName("ReferenceTimeIndex", settings->GetCurrentTimeMarker()));
    }
}

void FbxFormat5ReaderImpl::ReadRendererSetting(FbxScene* scene, bool intoGlobalSettings) {
    FbxIO& io = Io();
    if (!io.FieldReadBegin("RendererSetting"))
        return;
    if (io.FieldReadBlockBegin()) {
        FbxGlobalSettings* settings = scene->GetGlobalSettings();
        // Serves as the default when the file names no camera, so the present choice survives. The
        // local copy keeps the text alive for the call below.
        const FbxString current = settings ? settings->GetDefaultCamera() : FbxString();
        // The stored name has no prefix: "Model::Producer Front" becomes "Producer Front".
        const std::string camera = ConvertViewerCameraName(
            FbxObject::StripPrefix(io.FieldReadSByName("DefaultCamera", current.c_str())));
        if (intoGlobalSettings && settings)
            settings->SetDefaultCamera(camera.c_str());
        FbxSceneCameraSettings& cameras = scene->GlobalCameraSettings();
        // Set for both layouts, unlike the global settings object above.
        cameras.SetDefaultCamera(camera.c_str());
        cameras.SetDefaultViewingMode(
            io.FieldReadIByName("DefaultViewingMode", cameras.GetDefaultViewingMode()));
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
}

// ---------------------------------------------------------------------------
// After the read

void FbxFormat5ReaderImpl::RunFixUps(FbxScene* scene) {
    // These conversions apply to the later layout only, and they run before the converter below
    // works on the layer elements.
    if (!OldLayout()) {
        scene->ConvertLegacyMaterialElements();
        scene->ConvertLegacyTextureElements();
        scene->FixInheritType(scene->GetRootNode());
    }
    {
        // Textures of layer elements become textures of material properties;
        // the materials the conversion replaces leave the object map.
        std::unordered_map<const FbxObject*, bool> destroyed;
        // The set of destroyed materials is declared before the converter, so it outlives the
        // notice that captures it by reference.
        FbxMaterialConverter converter(GetManager());
        converter.SetAllowance(&Io());
        converter.SetDestroyNotice([&destroyed](FbxObject* material) { destroyed.emplace(material, true); });
        converter.ConnectTexturesToMaterials(*scene);
        // The set holds addresses of objects that no longer exist. They are only compared with the
        // map's pointers, never followed.
        if (!destroyed.empty())
            for (auto it = objectNameMap.begin(); it != objectNameMap.end();)
                it = destroyed.count(it->second) ? objectNameMap.erase(it) : std::next(it);
    }
    // Names are decoded only after the links and connections have been made; decoding earlier
    // would change the node and texture names which those lookups compare with the names from the
    // file.
    FbxFormat5NameCodec codec;
    codec.DecodeScene(scene);

    LegacyCopyLightAngles(*scene);
    // Constraints are not read, so none has its links reversed here.
}

} // namespace fbx
