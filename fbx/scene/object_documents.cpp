// The base object's membership in documents: joining a document through a
// connection or SetDocument, and the walks up the destination documents.
#include <unordered_set>
#include <vector>

#include "fbx/core/fbx_object.h"
#include "fbx/core/manager.h"
#include "fbx/core/property_page.h"
#include "fbx/scene/document.h"
#include "fbx/scene/library.h"
#include "fbx/scene/scene.h"

namespace fbx {

namespace {

// The object behind a root property, null for any other property.
FbxObject* RootOwner(const FbxProperty& property) {
    return property.IsRoot() ? property.GetFbxObject() : nullptr;
}

// Joining a document takes along, depth first, every source of the joining
// object (and of its properties) that belongs to no document yet, and their
// sources in turn. The walk keeps its own stack, so a long chain of sources
// read from a file cannot exhaust the call stack: a SetDocument made while a
// walk runs joins its object and leaves the object's sources to the walk.
struct JoinFrame {
    FbxObject* object = nullptr;
    FbxDocument* document = nullptr;
    int sourceIndex = 0;
    bool inProperties = false;
    FbxProperty property;        // the property whose sources are walked
    int propertySourceIndex = 0; // the next source of `property`
};

struct JoinWalk {
    bool active = false;
    std::vector<JoinFrame> frames;
};

JoinWalk& ActiveJoinWalk() {
    static JoinWalk walk;
    return walk;
}

// The next source of the frame's object, or of one of its properties, that
// belongs to no document; null when the frame is done.
FbxObject* NextSourceWithoutDocument(JoinFrame& frame) {
    const FbxProperty& root = frame.object->RootProperty();
    if (!frame.inProperties) {
        while (frame.sourceIndex < root.GetSrcCount()) {
            FbxObject* source = RootOwner(root.GetSrc(frame.sourceIndex++));
            if (source && !source->GetDocument())
                return source;
        }
        frame.inProperties = true;
        // Connections live on a page's own entries. A page whose only own
        // entry is the connected root holds no property with a source, and
        // its properties need no walk (a node has 71 of them).
        const FbxPropertyPage* page = root.GetHandle().GetPage();
        frame.property =
            page && page->GetOwnEntryCount() > 1 ? frame.object->GetFirstProperty() : FbxProperty();
        frame.propertySourceIndex = 0;
    }
    while (frame.property.IsValid()) {
        while (frame.propertySourceIndex < frame.property.GetSrcCount()) {
            FbxObject* source = RootOwner(frame.property.GetSrc(frame.propertySourceIndex++));
            if (source && !source->GetDocument())
                return source;
        }
        frame.property = frame.object->GetNextProperty(frame.property);
        frame.propertySourceIndex = 0;
    }
    return nullptr;
}

} // namespace

bool FbxObject::IsDirectlyConnected(const FbxProperty& source, const FbxProperty& destination) {
    if (!source.IsValid() || !destination.IsValid())
        return false;
    const int destinations = source.GetDstCount();
    const int sources = destination.GetSrcCount();
    if (destinations <= sources) {
        for (int i = 0; i < destinations; ++i)
            if (source.GetDst(i) == destination)
                return true;
        return false;
    }
    for (int i = 0; i < sources; ++i)
        if (destination.GetSrc(i) == source)
            return true;
    return false;
}

FbxObject* FbxObject::FirstDstObjectOfClass(const FbxClassId& classId) const {
    if (!classId.IsValid())
        return nullptr;
    const int count = rootProperty_.GetDstCount();
    for (int i = 0; i < count; ++i) {
        FbxObject* destination = RootOwner(rootProperty_.GetDst(i));
        if (destination && destination->Is(classId) && destination->GetClassId().Is(classId))
            return destination;
    }
    return nullptr;
}

FbxDocument* FbxObject::GetDocument() const {
    return static_cast<FbxDocument*>(FirstDstObjectOfClass(FbxDocument::ClassId));
}

FbxLibrary* FbxObject::GetLibrary() const {
    return static_cast<FbxLibrary*>(FirstDstObjectOfClass(FbxLibrary::ClassId));
}

FbxScene* FbxObject::GetScene() const {
    return static_cast<FbxScene*>(FirstDstObjectOfClass(FbxScene::ClassId));
}

FbxScene* FbxObject::GetDstScene(int index) const {
    return index < 0 ? nullptr : GetDstObject<FbxScene>(index);
}

FbxDocument* FbxObject::GetRootDocument() const {
    FbxDocument* document = GetDocument();
    if (!document)
        return FbxCast<FbxDocument>(const_cast<FbxObject*>(this));
    // Documents may be connected into a ring; the walk ends at the first
    // document whose own document was met before.
    std::unordered_set<const FbxObject*> seen{this, document};
    for (FbxDocument* outer = document->GetDocument(); outer && seen.insert(outer).second;
         outer = outer->GetDocument())
        document = outer;
    return document;
}

FbxPeripheral* FbxObject::GetPeripheral() {
    FbxDocument* document = GetDocument();
    return document ? document->GetPeripheral() : nullptr;
}

const char* FbxObject::Localize(const char* id, const char* defaultText) const {
    if (manager_)
        return manager_->Localize(id, defaultText);
    return defaultText ? defaultText : id;
}

void FbxObject::SetDocument(FbxDocument* document) {
    FbxDocument* current = GetDocument();
    if (!document) {
        if (current)
            DisconnectDstObject(current);
        return;
    }
    if (current && current != document)
        return;
    // Made from this side: the notice of it is no request to join again.
    if (!IsDirectlyConnected(rootProperty_, document->RootProperty()))
        ConnectDstObject(document);
    JoinSourcesToDocument(document);
}

void FbxObject::JoinSourcesToDocument(FbxDocument* document) {
    JoinWalk& walk = ActiveJoinWalk();
    JoinFrame frame;
    frame.object = this;
    frame.document = document;
    walk.frames.push_back(frame);
    if (walk.active)
        return; // the running walk goes into this object's sources next
    // Ends the walk also when an allocation fails halfway.
    struct Running {
        explicit Running(JoinWalk& w) : walk(w) { walk.active = true; }
        ~Running() {
            walk.active = false;
            walk.frames.clear();
        }
        JoinWalk& walk;
    } running(walk);
    while (!walk.frames.empty()) {
        JoinFrame& frame = walk.frames.back();
        FbxObject* source = NextSourceWithoutDocument(frame);
        if (!source) {
            walk.frames.pop_back();
            continue;
        }
        source->SetDocument(frame.document);
    }
}

void FbxObject::JoinDocumentOfConnection(const FbxConnectEvent& event) {
    // Only the notice of a connection made by the destination's side, from
    // this object's root to another object's root.
    if (event.type != FbxConnectEvent::eConnected || event.side != FbxConnectEvent::eSource ||
        !event.source || !event.destination || *event.source != rootProperty_)
        return;
    FbxObject* destination = RootOwner(*event.destination);
    if (!destination || destination == this)
        return;
    FbxDocument* document = FbxCast<FbxDocument>(destination);
    if (!document)
        document = destination->GetDocument();
    if (document)
        SetDocument(document);
}

} // namespace fbx
