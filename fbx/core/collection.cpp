/*
 * Keeps no member list of its own: adding, removing and clearing go straight to the object's
 * source connections, and marking reaches the members one by one through the per-member method.
 */
#include "fbx/core/collection.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxCollection)

void FbxCollection::Clear() { DisconnectAllSrcObject(); }

bool FbxCollection::AddMember(FbxObject* member) { return ConnectSrcObject(member); }

bool FbxCollection::RemoveMember(FbxObject* member) { return DisconnectSrcObject(member); }

bool FbxCollection::IsMember(const FbxObject* member) const {
    return member && IsDirectlyConnected(member->RootProperty(), RootProperty());
}

void FbxCollection::SetAllMembersMarked(bool marked) {
    // The count is read again on each pass, so the loop ends at the current last member.
    for (int i = 0; i < GetSrcObjectCount(); ++i)
        SetMemberMarked(GetSrcObject(i), marked);
}

void FbxCollection::SetMemberMarked(FbxObject* member, bool marked) {
    if (member)
        member->SetMarked(marked);
}

bool FbxCollection::IsMemberMarked(const FbxObject* member) const { return member && member->IsMarked(); }

} // namespace fbx
