/*
 * Manages what a document keeps beside its connected objects: its information object, its take
 * infos and its place inside an enclosing document. The information object is made in Construct,
 * kept off the manager's list and destroyed here when it is replaced or the document is cleared or
 * destroyed. Take infos live in an owning list with a name index beside it, which a lookup
 * rebuilds once it is marked stale; storing one also resets the animation stack it goes with.
 * Membership and nesting are read from connections, not from separate fields.
 */
#include "fbx/scene/document.h"

#include <unordered_set>
#include <vector>

#include "fbx/animation/anim_stack.h"
#include "fbx/core/manager.h"
#include "fbx/scene/document_info.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxDocument)

void FbxDocument::Construct(const FbxObject* cloneSource) {
    ParentClass::Construct(cloneSource);
    peripheral_ = nullptr;
    FbxManager* manager = GetFbxManager();
    if (!manager)
        return;
    // The information is the document's own: off the manager's list, so
    // that only the document destroys it.
    documentInfo_ = FbxDocumentInfo::Create(manager, "");
    if (!documentInfo_)
        return;
    manager->RemoveObject(documentInfo_);
    // A clone gets the contents copied into its own information object; sharing the pointer would
    // have both documents destroy it.
    const FbxDocument* source = FbxCast<FbxDocument>(cloneSource);
    if (source && source->documentInfo_)
        documentInfo_->Copy(*source->documentInfo_);
}

void FbxDocument::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);

    bool found = false;
    Roots = FbxProperty::Create(RootProperty(), FbxObjectDT, "SourceObject", "", true, &found);
    // A property that already exists keeps its roots unless forceSet asks for the default, which
    // is no connections; a refused set request also leaves them.
    if ((forceSet || !found) && Roots.NotifySetRequest()) {
        Roots.DisconnectAllSrcObject();
        Roots.NotifySet();
    }
    Roots.ModifyFlag(FbxPropertyFlags::eClassDefined, true);

    ActiveAnimStackName =
        FbxProperty::Create(RootProperty(), FbxKStringDT, "ActiveAnimStackName", "", true, &found);
    if (forceSet || !found)
        ActiveAnimStackName.Set<FbxString>("");
    ActiveAnimStackName.ModifyFlag(FbxPropertyFlags::eClassDefined, true);
}

void FbxDocument::Destruct(bool recursive) {
    ClearTakeInfos();
    if (documentInfo_) {
        documentInfo_->Destroy(false);
        documentInfo_ = nullptr;
    }
    ParentClass::Destruct(recursive);
}

// Takes ownership of info. Passing the current object again keeps it, and null leaves the document
// without one.
void FbxDocument::SetDocumentInfo(FbxDocumentInfo* info) {
    if (documentInfo_ && documentInfo_ != info)
        documentInfo_->Destroy(false);
    documentInfo_ = info;
}

void FbxDocument::Clear() {
    if (documentInfo_) {
        documentInfo_->Destroy(false);
        documentInfo_ = nullptr;
    }
    ParentClass::Clear();
}

// The caller can change mName through the returned pointer, so a hit marks the name index stale
// and the next lookup rebuilds it.
FbxTakeInfo* FbxDocument::GetTakeInfo(const FbxString& name) const {
    FbxTakeInfo* stored = StoredTakeInfo(name);
    if (stored)
        takeInfoNamesStale_ = true;
    return stored;
}

FbxTakeInfo* FbxDocument::StoredTakeInfo(const std::string& name) const {
    if (takeInfoNamesStale_) {
        takeInfoNames_.clear();
        // emplace keeps the first entry for a name, so of two take infos renamed alike the earlier
        // in the list is found.
        for (const auto& takeInfo : takeInfos_)
            takeInfoNames_.emplace(takeInfo->mName, takeInfo.get());
        takeInfoNamesStale_ = false;
    }
    const auto found = takeInfoNames_.find(name);
    return found == takeInfoNames_.end() ? nullptr : found->second;
}

void FbxDocument::ClearTakeInfos() {
    FbxTakeInfoArray().swap(takeInfos_);
    takeInfoNames_.clear();
    takeInfoNamesStale_ = false;
}

bool FbxDocument::SetTakeInfo(const FbxTakeInfo& takeInfo) {
    return SetTakeInfo(takeInfo, FindSrcObject<FbxAnimStack>(takeInfo.mName.c_str()));
}

// A take info of the same name is overwritten in place, so its address and index entry stay valid.
// Without a stack nothing is stored.
bool FbxDocument::SetTakeInfo(const FbxTakeInfo& takeInfo, FbxAnimStack* stack) {
    if (!stack)
        return false;
    FbxTakeInfo* stored = StoredTakeInfo(takeInfo.mName);
    if (stored) {
        *stored = takeInfo;
    } else {
        takeInfos_.push_back(FbxTakeInfo::CopyConstruct(takeInfo));
        stored = takeInfos_.back().get();
        takeInfoNames_.emplace(stored->mName, stored);
    }
    stack->ResetFromTakeInfo(stored);
    return true;
}

void FbxDocument::GetAnimStackNameArray(std::vector<FbxString>& names) const {
    names.clear();
    const int count = GetSrcObjectCount<FbxAnimStack>();
    for (int i = 0; i < count; ++i)
        if (const FbxAnimStack* stack = GetSrcObject<FbxAnimStack>(i))
            names.push_back(stack->GetName());
}

bool FbxDocument::HasAnimStackNamed(const char* name) const {
    return name && FindSrcObject<FbxAnimStack>(name) != nullptr;
}

FbxString FbxDocument::GetQualifiedName() const {
    // This document and its enclosing ones, innermost first; a chain that
    // comes back to a document already seen ends there.
    std::vector<const FbxDocument*> chain{this};
    std::unordered_set<const FbxDocument*> seen{this};
    for (const FbxDocument* outer = GetDocument(); outer && seen.insert(outer).second;
         outer = outer->GetDocument())
        chain.push_back(outer);
    FbxString name;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // An enclosing document Scene and this one Shot give Scene::Shot; unnamed documents at the
        // outer end add no separator.
        if (!name.empty())
            name += "::";
        name += (*it)->GetNameWithoutNameSpacePrefix();
    }
    return name;
}

bool FbxDocument::IsRootMember(const FbxObject* member) const {
    return member && IsDirectlyConnected(member->RootProperty(), Roots);
}

// Leaves the current document before joining the new one; null just leaves.
void FbxDocument::SetDocument(FbxDocument* document) {
    if (FbxDocument* current = GetDocument())
        DisconnectDstObject(current);
    if (!document || IsDirectlyConnected(RootProperty(), document->RootProperty()))
        return;
    // Made from this side, so that the notice of the connection does not
    // come back here as a request to join.
    ConnectDstObject(document);
}

// Answers false to a request whose source is already directly connected to this document's root
// property, so that no member joins twice; other events go to the parent class.
bool FbxDocument::ConnectNotify(const FbxConnectEvent& event) {
    if (event.type == FbxConnectEvent::eConnectRequest && event.side == FbxConnectEvent::eSource &&
        event.source && event.destination && *event.destination == RootProperty() &&
        IsDirectlyConnected(*event.source, RootProperty()))
        return false;
    return ParentClass::ConnectNotify(event);
}

} // namespace fbx
