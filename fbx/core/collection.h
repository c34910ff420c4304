#pragma once
// An object whose members are the source objects of its root property, of
// any class, in connection order. A collection does not own its members.
#include "fbx/core/fbx_object.h"

namespace fbx {

class FbxCollection : public FbxObject {
    FBX_OBJECT_DECLARE(FbxCollection, FbxObject)

public:
    // Disconnects every member.
    virtual void Clear();
    virtual bool AddMember(FbxObject* member);
    virtual bool RemoveMember(FbxObject* member);
    // A direct source of the root property.
    virtual bool IsMember(const FbxObject* member) const;
    // SetMemberMarked for every member, in member order.
    virtual void SetAllMembersMarked(bool marked);
    virtual void SetMemberMarked(FbxObject* member, bool marked); // nothing for null
    virtual bool IsMemberMarked(const FbxObject* member) const;   // false for null
};

} // namespace fbx
