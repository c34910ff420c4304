// The "Connections" section of 6.x files: "Connect" fields naming objects by
// their full file names, turned into source-to-destination connections.
#include <cstring>
#include <string>
#include <unordered_map>

#include "fbx/core/fbx_object.h"
#include "fbx/core/manager.h"
#include "fbx/core/property.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/deformer.h"
#include "fbx/geometry/geometry_weighted_map.h"
#include "fbx/geometry/texture.h"
#include "fbx/readers/fbx6/fbx6_reader_impl.h"
#include "fbx/readers/legacy_shared/legacy_node_forest.h"
#include "fbx/scene/document.h"
#include "fbx/scene/node_attribute.h"

namespace fbx {

namespace {

// Accepts null. The node class is looked up through the object's manager, so an object without a
// manager, or a manager without a valid node class, gives false.
bool IsNode(const FbxObject* object) {
    if (!object || !object->GetFbxManager())
        return false;
    const FbxClassId node = Fbx6NodeClass(*object->GetFbxManager());
    return node.IsValid() && object->Is(node);
}

// Skins, clusters and weighted maps go to the geometry of a model, and
// textures of a light or camera model to that light or camera.
void RedirectToNodeAttribute(FbxObject* source, FbxObject*& destination) {
    // The destination may be null or something other than a node and then stays as it is; the
    // source is dereferenced below and must not be null.
    if (!IsNode(destination))
        return;
    bool redirect = source->Is(FbxDeformer::ClassId) || source->Is(FbxGeometryWeightedMap::ClassId);
    if (!redirect && source->Is(FbxTexture::ClassId)) {
        // A texture moves only for cameras and lights. On a model with another attribute, such as
        // a mesh, it stays connected to the node itself.
        const FbxNodeAttribute* attribute = FbxCast<FbxNodeAttribute>(Fbx6NodeAttributeOf(destination));
        redirect = attribute && (attribute->GetAttributeType() == FbxNodeAttribute::eCamera ||
                                 attribute->GetAttributeType() == FbxNodeAttribute::eLight);
    }
    if (!redirect)
        return;
    // The caller's pointer is replaced by the first attribute. A node without one keeps the
    // connection itself, so nothing is lost.
    if (FbxObject* attribute = destination->GetSrcObject<FbxNodeAttribute>(0))
        destination = attribute;
}

// A property a connection names: by its path from the object's root, or a
// root property whose own name holds the "|" (the property blocks make one
// when the path's parent does not exist).
FbxProperty FindConnectedProperty(const FbxObject* owner, const std::string& name) {
    // For "A|B" this first looks for B below A, and only when that fails for a root property
    // literally called "A|B". A name without "|" needs no second try.
    FbxProperty property = owner->FindPropertyHierarchical(name, true);
    if (!property.IsValid() && name.find('|') != std::string::npos)
        property = owner->FindProperty(name, true);
    return property;
}

} // namespace

void FbxFormat6ReaderImpl::ReadConnectionsSection(FbxDocument* document) {
    FbxIO& io = Io();
    if (!io.FieldReadBegin("Connections"))
        return;
    // A field that was begun has to be ended even when it holds no block, or the parser would stay
    // inside it for the sections that follow.
    if (!io.FieldReadBlockBegin()) {
        io.FieldReadEnd();
        return;
    }
    // The forest lives for the whole section, so each parent link is judged against the ones made
    // before it.
    LegacyNodeForest forest(FindObject("Model::Scene"));
    while (io.FieldReadBegin("Connect")) {
        FbxObject* source = nullptr;
        FbxObject* destination = nullptr;
        FbxProperty sourceProperty;
        FbxProperty destinationProperty;
        // The known codes have two characters, so cutting a longer string to 31 can never turn it
        // into one of them.
        const std::string type = std::string(io.FieldReadS()).substr(0, 31);
        if (type == "OO" || type == "OD") {
            source = FindObject(io.FieldReadS());
            destination = FindObject(io.FieldReadS());
            if (source && destination)
                RedirectToNodeAttribute(source, destination);
        } else if (type == "PO") {
            // The values are read in file order: owner, property, destination. The source is set
            // only when the property exists, and with a null source the field makes no connection,
            // whatever the next value names.
            FbxObject* owner = FindObject(io.FieldReadS());
            if (owner) {
                sourceProperty = FindConnectedProperty(owner, io.FieldReadS());
                if (sourceProperty.IsValid())
                    source = owner;
            }
            destination = FindObject(io.FieldReadS());
        } else if (type == "OP") {
            source = FindObject(io.FieldReadS());
            FbxObject* owner = FindObject(io.FieldReadS());
            if (owner) {
                const std::string name = io.FieldReadS();
                // These two names connect even when the owner lacks the property: the destination
                // is set regardless, and the texture then goes to the object as a whole. The owner
                // is first redirected to its camera, where the property is looked up. Other names
                // need a valid property.
                if (name == "Background Texture" || name == "Foreground Texture") {
                    if (source)
                        RedirectToNodeAttribute(source, owner);
                    destination = owner;
                    destinationProperty = FindConnectedProperty(owner, name);
                } else {
                    destinationProperty = FindConnectedProperty(owner, name);
                    if (destinationProperty.IsValid())
                        destination = owner;
                }
            }
        } else if (type == "PP") {
            // Both ends need an existing object and property; if either is missing, its object
            // stays null and the field is dropped.
            FbxObject* owner = FindObject(io.FieldReadS());
            if (owner) {
                sourceProperty = FindConnectedProperty(owner, io.FieldReadS());
                if (sourceProperty.IsValid())
                    source = owner;
            }
            FbxObject* destinationOwner = FindObject(io.FieldReadS());
            if (destinationOwner) {
                destinationProperty = FindConnectedProperty(destinationOwner, io.FieldReadS());
                if (destinationProperty.IsValid())
                    destination = destinationOwner;
            }
        } else if (type == "EP") {
            // The first value is read only to step past it, as the document itself is the source.
            io.FieldReadS();
            source = document;
            FbxObject* owner = FindObject(io.FieldReadS());
            if (owner) {
                destinationProperty = FindConnectedProperty(owner, io.FieldReadS());
                if (destinationProperty.IsValid())
                    destination = owner;
            }
        }

        if (source && destination) {
            const bool sp = sourceProperty.IsValid();
            const bool dp = destinationProperty.IsValid();
            // Without a named property the connection goes to the object's root property, so
            // object and property destinations share the code below.
            FbxProperty target = dp ? destinationProperty : destination->RootProperty();
            if (sp) {
                // The check makes a repeated "Connect" field harmless, as does the one for objects
                // below.
                if (!target.IsConnectedSrcProperty(sourceProperty))
                    target.ConnectSrcProperty(sourceProperty);
            } else if (!target.IsConnectedSrcObject(source)) {
                // Only a node connected to another node as a whole is a parent link and has to
                // pass the forest; a node connected to a property is not.
                const bool nodes = !dp && IsNode(source) && IsNode(destination);
                if (!nodes) {
                    target.ConnectSrcObject(source, 0);
                } else if (forest.MayParent(source, destination) && target.ConnectSrcObject(source, 0)) {
                    // Recorded only once the connection was made, so the forest does not hold
                    // links the scene lacks.
                    forest.Parent(source, destination);
                }
            }
        }
        io.FieldReadEnd();
    }
    io.FieldReadBlockEnd();
    io.FieldReadEnd();
}

} // namespace fbx
