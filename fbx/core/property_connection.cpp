// Connections of properties with objects and queries by criteria.
#include <string_view>
#include <utility>
#include <vector>

#include "fbx/core/criteria.h"
#include "fbx/core/fbx_object.h"
#include "fbx/core/property.h"

namespace fbx {

namespace {

// The name FbxProperty::GetName answers, without building a string.
std::string_view NameOf(const FbxProperty& property) {
    // A root is matched by its owner's name, so FindSrc can find an object end by that name. A
    // root without an owner falls through to the name kept on its page.
    if (property.IsRoot())
        if (FbxPropertyOwner* owner = property.GetOwner())
            return owner->GetPropertyOwnerName();
    return property.GetHandle().GetName();
}

// Object ends that `criteria` selects. A criteria that already admits only
// objects serves alone: it selects the same ends as its combination with the
// object criteria, and shares its view with direct queries.
FbxCriteria ObjectsSelectedBy(const FbxCriteria& criteria) {
    const FbxQuery* query = criteria.GetQuery();
    // An empty criteria stays empty here, so the counts built on it are 0 and
    // DisconnectAllSelected refuses it, rather than widening to all objects.
    if (!query)
        return FbxCriteria();
    if (query->SelectsOnlyObjectsOf(FbxObject::ClassId))
        return criteria;
    return FbxCriteria::ObjectType(FbxObject::ClassId) && criteria;
}

// Built on each call instead of being kept in a static like PropertiesOnly, because this query
// refers to a class.
FbxCriteria AllObjects() { return FbxCriteria::ObjectType(FbxObject::ClassId); }

// Is-property queries hold no class, so one can serve the whole process.
const FbxCriteria& PropertiesOnly() {
    static const FbxCriteria criteria = FbxCriteria::IsProperty();
    return criteria;
}

} // namespace

FbxObject* FbxProperty::GetFbxObject() const {
    // The result is also null when the owner exists but is not an object. An invalid property has
    // no owner, which lets GetSrcObject and GetDstObject chain this call without checking the end
    // they looked up.
    FbxPropertyOwner* owner = GetOwner();
    return owner ? owner->GetPropertyOwnerObject() : nullptr;
}

FbxProperty FbxProperty::CreateInObject(FbxObject* object, const FbxDataType& type, const char* name,
                                        const char* label, bool checkExisting, bool* wasFound) {
    if (!object) {
        // Create is not reached on this path, so the caller's flag has to be written here or it
        // would keep its old value.
        if (wasFound)
            *wasFound = false;
        return FbxProperty();
    }
    return Create(object->RootProperty(), type, name, label, checkExisting, wasFound);
}

void FbxProperty::CopyChildren(const FbxProperty& destination, const FbxProperty& source) {
    if (!source.IsValid())
        return;
    // Depth-first with an explicit stack: trees read from files may be deep.
    struct Level {
        FbxProperty destination;
        FbxProperty next; // the source child to copy next
    };
    // Each level pairs a destination parent with the next source child to copy beneath it. For a
    // source with children A and B, where A has a child C, the order is A, C, B: C's level is
    // pushed above the one that still waits at B.
    std::vector<Level> levels{{destination, source.GetChild()}};
    while (!levels.empty()) {
        Level& level = levels.back();
        if (!level.next.IsValid()) {
            levels.pop_back();
            continue;
        }
        const FbxProperty child = level.next;
        // Step to the sibling before anything can skip this child: both continue statements below
        // rely on it, and without it the loop would meet the same child forever.
        level.next = child.GetSibling();
        // Skipping here also leaves out whatever lies below the reference, since no level is
        // pushed for it.
        if (child.GetType() == eFbxReference)
            continue;
        FbxProperty copy = CreateFromProperty(level.destination, child, true);
        // Without a copy there is no parent to attach the grandchildren to, so the whole branch is
        // passed over and the walk goes on with the sibling.
        if (!copy.IsValid())
            continue;
        copy.CopyValue(child);
        // The push may reallocate the vector and leave the level reference dangling, so it comes
        // last and takes only local copies.
        if (FbxProperty grandChild = child.GetChild(); grandChild.IsValid())
            levels.push_back({copy, grandChild});
    }
}

int FbxProperty::GetSrcCount(const FbxCriteria& criteria) const {
    // The null test matters: the handle's own calls use a null filter for an unfiltered query, so
    // passing it on would count every source instead of none.
    FbxConnectionPointFilter* filter = criteria.GetFilter();
    return filter ? handle_.GetSrcCount(filter) : 0;
}

int FbxProperty::GetDstCount(const FbxCriteria& criteria) const {
    FbxConnectionPointFilter* filter = criteria.GetFilter();
    return filter ? handle_.GetDstCount(filter) : 0;
}

FbxProperty FbxProperty::GetSrc(const FbxCriteria& criteria, int index) const {
    FbxConnectionPointFilter* filter = criteria.GetFilter();
    return filter ? FbxProperty(handle_.GetSrc(filter, index)) : FbxProperty();
}

FbxProperty FbxProperty::GetDst(const FbxCriteria& criteria, int index) const {
    FbxConnectionPointFilter* filter = criteria.GetFilter();
    return filter ? FbxProperty(handle_.GetDst(filter, index)) : FbxProperty();
}

FbxProperty FbxProperty::FindSrc(const FbxCriteria& criteria, const char* name, int startIndex) const {
    // Comparing a string view with a null pointer is undefined, so a null name finds nothing.
    if (!name)
        return FbxProperty();
    const int count = GetSrcCount(criteria);
    // A negative start is treated as 0, and one at or past the count finds nothing. The index
    // counts selected ends only, not all sources.
    for (int i = startIndex < 0 ? 0 : startIndex; i < count; ++i) {
        FbxProperty src = GetSrc(criteria, i);
        if (NameOf(src) == name)
            return src;
    }
    return FbxProperty();
}

int FbxProperty::GetDstPropertyCount() const { return GetDstCount(PropertiesOnly()); }

FbxProperty FbxProperty::GetDstProperty(int index) const { return GetDst(PropertiesOnly(), index); }

// An object takes part in connections through its root property, so connecting, disconnecting and
// testing must all use that same end. A null object answers false in each of them.
bool FbxProperty::ConnectSrcObject(FbxObject* object, uint32_t type) {
    return object && ConnectSrc(object->RootProperty(), type);
}

bool FbxProperty::DisconnectSrcObject(FbxObject* object) {
    return object && DisconnectSrc(object->RootProperty());
}

bool FbxProperty::IsConnectedSrcObject(const FbxObject* object) const {
    return object && IsConnectedSrc(object->RootProperty());
}

bool FbxProperty::ConnectDstObject(FbxObject* object, uint32_t type) {
    return object && ConnectDst(object->RootProperty(), type);
}

bool FbxProperty::DisconnectDstObject(FbxObject* object) {
    return object && DisconnectDst(object->RootProperty());
}

bool FbxProperty::IsConnectedDstObject(const FbxObject* object) const {
    return object && IsConnectedDst(object->RootProperty());
}

int FbxProperty::GetSrcObjectCount() const { return GetSrcCount(AllObjects()); }

int FbxProperty::GetSrcObjectCount(const FbxCriteria& criteria) const {
    return GetSrcCount(ObjectsSelectedBy(criteria));
}

FbxObject* FbxProperty::GetSrcObject(int index) const { return GetSrc(AllObjects(), index).GetFbxObject(); }

FbxObject* FbxProperty::GetSrcObject(const FbxCriteria& criteria, int index) const {
    return GetSrc(ObjectsSelectedBy(criteria), index).GetFbxObject();
}

FbxObject* FbxProperty::FindSrcObject(const char* name, int startIndex) const {
    return FindSrcObject(AllObjects(), name, startIndex);
}

FbxObject* FbxProperty::FindSrcObject(const FbxCriteria& criteria, const char* name, int startIndex) const {
    if (!name)
        return nullptr;
    // The criteria is narrowed once, before the loop, so the count and each index refer to the
    // same selection. With sources object, property, object, object, a startIndex of 2 begins at
    // the third object, which is the fourth source.
    const FbxCriteria objects = ObjectsSelectedBy(criteria);
    const int count = GetSrcCount(objects);
    for (int i = startIndex < 0 ? 0 : startIndex; i < count; ++i) {
        FbxObject* object = GetSrc(objects, i).GetFbxObject();
        if (object && object->GetNameAsString() == name)
            return object;
    }
    return nullptr;
}

int FbxProperty::GetDstObjectCount() const { return GetDstCount(AllObjects()); }

int FbxProperty::GetDstObjectCount(const FbxCriteria& criteria) const {
    return GetDstCount(ObjectsSelectedBy(criteria));
}

FbxObject* FbxProperty::GetDstObject(int index) const { return GetDst(AllObjects(), index).GetFbxObject(); }

FbxObject* FbxProperty::GetDstObject(const FbxCriteria& criteria, int index) const {
    return GetDst(ObjectsSelectedBy(criteria), index).GetFbxObject();
}

namespace {

// Disconnects every end that `criteria` selects, from the last to the
// first; a refused one stays and makes the answer false.
bool DisconnectAllSelected(FbxProperty& self, const FbxCriteria& criteria, bool sources) {
    // An empty criteria answers false, whereas a valid one that selects no ends answers true.
    if (!criteria.GetQuery())
        return false;
    bool all = true;
    // Going downwards keeps the indexes still to be visited in place when end i disappears. A
    // refused end is passed once and not tried again.
    for (int i = (sources ? self.GetSrcCount(criteria) : self.GetDstCount(criteria)) - 1; i >= 0; --i) {
        // Counted again on every round because a disconnection can run handlers that change the
        // connections. If five ends shrink to two after the first round, i is 3, gets set to 2,
        // and the loop's decrement resumes at 1.
        const int count = sources ? self.GetSrcCount(criteria) : self.GetDstCount(criteria);
        if (i >= count) {
            i = count; // handlers removed more than one: go on from the new last end
            continue;
        }
        const bool done = sources ? self.DisconnectSrc(self.GetSrc(criteria, i))
                                  : self.DisconnectDst(self.GetDst(criteria, i));
        all = done && all;
    }
    return all;
}

} // namespace

bool FbxProperty::DisconnectAllSrcObject() { return DisconnectAllSelected(*this, AllObjects(), true); }

bool FbxProperty::DisconnectAllSrcObject(const FbxCriteria& criteria) {
    return DisconnectAllSelected(*this, ObjectsSelectedBy(criteria), true);
}

// The criteria is used as given, so selected ends that are plain properties are disconnected too,
// unlike in DisconnectAllSrcObject.
bool FbxProperty::DisconnectAllSrcObjectMatching(const FbxCriteria& criteria) {
    return DisconnectAllSelected(*this, criteria, true);
}

bool FbxProperty::DisconnectAllDstObject() { return DisconnectAllSelected(*this, AllObjects(), false); }

bool FbxProperty::DisconnectAllDstObject(const FbxCriteria& criteria) {
    return DisconnectAllSelected(*this, ObjectsSelectedBy(criteria), false);
}

} // namespace fbx
