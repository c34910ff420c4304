/*
 * Carries out operations on a {page, id} pair by passing the id to the page that holds the data.
 * Calls on a handle without a page do nothing and give a fixed answer such as false, 0, an empty
 * text or an empty handle. Moving through the tree wraps the id the page returns with the same
 * page, while owner and instance queries concern the page as a whole. Connections go through the
 * connection points of both ends and are made and removed from the destination's side; the ends
 * found are turned back into handles.
 */
#include "fbx/core/property_handle.h"

namespace fbx {

// A new page is entered at id 0, its root property.
FbxPropertyHandle FbxPropertyHandle::CreatePage(const char* name, EFbxType type) {
    return FbxPropertyHandle(FbxPropertyPage::CreatePage(name, type), 0);
}

FbxPropertyHandle FbxPropertyHandle::CreateDataTypePage(const char* name, const FbxPropertyHandle& base) {
    return FbxPropertyHandle(FbxPropertyPage::CreateDataTypePage(name, base.page_), 0);
}

// Only the page of the argument counts, not its id: a handle to any property on a page gives an
// instance of that whole page.
FbxPropertyHandle FbxPropertyHandle::CreatePageInstanceOf(const FbxPropertyHandle& instanceOf) {
    return FbxPropertyHandle(FbxPropertyPage::CreatePageInstanceOf(instanceOf.page_), 0);
}

// The reverse of asking a page for a connection point; GetSrc and GetDst use it to turn the ends
// of a view into handles. A point the page class cannot resolve gives an empty handle.
FbxPropertyHandle FbxPropertyHandle::FromConnectionPoint(const FbxConnectionPoint* point) {
    FbxPropertyPage* page = nullptr;
    int id = -1;
    return FbxPropertyPage::FromConnectionPoint(point, page, id) ? FbxPropertyHandle(page, id)
                                                                 : FbxPropertyHandle();
}

const char* FbxPropertyHandle::GetName() const { return page_ ? page_->GetName(id_).Text() : ""; }

const char* FbxPropertyHandle::GetLabel() const { return page_ ? page_->GetLabel(id_).Text() : ""; }

bool FbxPropertyHandle::SetLabel(const char* label) { return page_ && page_->SetLabel(id_, label); }

FbxPropertyHandle FbxPropertyHandle::GetDataType() const {
    // A data type is a page of its own, so the answer is a handle to that page's root, not to a
    // property beside this one.
    FbxPropertyPage* dt = page_ ? page_->GetDataType(id_) : nullptr;
    return dt ? FbxPropertyHandle(dt, 0) : FbxPropertyHandle();
}

EFbxType FbxPropertyHandle::GetType() const { return page_ ? page_->GetType(id_) : eFbxUndefined; }

uint32_t FbxPropertyHandle::GetFlags() const { return page_ ? page_->GetFlags(id_) : 0; }

bool FbxPropertyHandle::ModifyFlag(uint32_t bits, bool set) {
    return page_ && page_->ModifyFlag(id_, bits, set);
}

EFbxInheritType FbxPropertyHandle::GetFlagsInheritType(uint32_t bit, bool checkReferences) const {
    return page_ ? page_->GetFlagsInheritType(id_, bit, checkReferences) : eFbxInherit;
}

void* FbxPropertyHandle::GetUserDataPtr() const { return page_ ? page_->GetUserData(id_) : nullptr; }

bool FbxPropertyHandle::SetUserDataPtr(void* data) { return page_ && page_->SetUserData(id_, data); }

// Index 0 can be a real item, so -1 reports that there is no page to add to.
int FbxPropertyHandle::AddEnumValue(const char* text) { return page_ ? page_->AddEnumValue(id_, text) : -1; }

bool FbxPropertyHandle::RemoveEnumValue(int index) { return page_ && page_->RemoveEnumValue(id_, index); }

int FbxPropertyHandle::GetEnumCount() const { return page_ ? page_->GetEnumCount(id_) : 0; }

const char* FbxPropertyHandle::GetEnumValue(int index) const {
    // The page may answer null, which becomes an empty text so that callers can use the result as
    // a string without a test.
    const char* text = page_ ? page_->GetEnumValue(id_, index) : nullptr;
    return text ? text : "";
}

bool FbxPropertyHandle::HasMinLimit() const { return page_ && page_->HasMinLimit(id_); }

bool FbxPropertyHandle::GetMinLimit(void* out, EFbxType outType) const {
    return page_ && page_->GetMinLimit(id_, out, outType);
}

bool FbxPropertyHandle::SetMinLimit(const void* value, EFbxType valueType) {
    return page_ && page_->SetMinLimit(id_, value, valueType);
}

bool FbxPropertyHandle::HasMaxLimit() const { return page_ && page_->HasMaxLimit(id_); }

bool FbxPropertyHandle::GetMaxLimit(void* out, EFbxType outType) const {
    return page_ && page_->GetMaxLimit(id_, out, outType);
}

bool FbxPropertyHandle::SetMaxLimit(const void* value, EFbxType valueType) {
    return page_ && page_->SetMaxLimit(id_, value, valueType);
}

bool FbxPropertyHandle::GetValue(void* out, EFbxType outType) const {
    return page_ && page_->GetValue(id_, out, outType);
}

bool FbxPropertyHandle::SetValue(const void* value, EFbxType valueType, bool checkEquality) {
    return page_ && page_->SetValue(id_, value, valueType, checkEquality);
}

EFbxInheritType FbxPropertyHandle::GetValueInheritType(bool checkReferences) const {
    // An empty handle answers override here but inherit for flags. FbxProperty::IsValueOverridden
    // is therefore true for an invalid property, while IsFlagOverridden is false.
    return page_ ? page_->GetValueInheritType(id_, checkReferences) : eFbxOverride;
}

FbxPropertyHandle FbxPropertyHandle::GetParent() const {
    // The page's id is wrapped unchecked, here and in the other steps through the tree. Callers
    // must test IsValid on the result to learn whether there was such a property, as CopyChildren
    // does to end a row of siblings.
    return page_ ? FbxPropertyHandle(page_, page_->GetParent(id_)) : FbxPropertyHandle();
}

FbxPropertyHandle FbxPropertyHandle::GetChild() const {
    return page_ ? FbxPropertyHandle(page_, page_->GetChild(id_)) : FbxPropertyHandle();
}

FbxPropertyHandle FbxPropertyHandle::GetSibling() const {
    return page_ ? FbxPropertyHandle(page_, page_->GetSibling(id_)) : FbxPropertyHandle();
}

FbxPropertyHandle FbxPropertyHandle::GetFirstDescendent() const {
    return page_ ? FbxPropertyHandle(page_, page_->GetFirstDescendent(id_)) : FbxPropertyHandle();
}

FbxPropertyHandle FbxPropertyHandle::GetNextDescendent(const FbxPropertyHandle& after) const {
    // Ids have meaning only within their own page: id 5 elsewhere is another property, so a
    // position from a different page ends the walk.
    if (!page_ || after.page_ != page_)
        return FbxPropertyHandle();
    return FbxPropertyHandle(page_, page_->GetNextDescendent(id_, after.id_));
}

FbxPropertyHandle FbxPropertyHandle::Find(std::string_view name, bool caseSensitive) const {
    // The null stands for the data type, so the name alone decides.
    return page_ ? FbxPropertyHandle(page_, page_->Find(id_, name, nullptr, caseSensitive))
                 : FbxPropertyHandle();
}

FbxPropertyHandle FbxPropertyHandle::FindWithType(std::string_view name, const FbxPropertyHandle& dataType,
                                                  bool caseSensitive) const {
    if (!page_)
        return FbxPropertyHandle();
    // An empty dataType handle passes a null page, which makes this the same search as Find.
    return FbxPropertyHandle(page_, page_->Find(id_, name, dataType.page_, caseSensitive));
}

FbxPropertyHandle FbxPropertyHandle::FindHierarchical(std::string_view path, bool caseSensitive) const {
    if (!page_)
        return FbxPropertyHandle();
    // The last argument is the separator between the names of a path.
    return FbxPropertyHandle(page_, page_->FindHierarchical(id_, path, nullptr, caseSensitive, "|"));
}

FbxPropertyHandle FbxPropertyHandle::CreateChild(const char* name, const FbxPropertyHandle& dataType) {
    // Both pages are needed, since the new child is stored on this one and typed by the other.
    if (!page_ || !dataType.page_)
        return FbxPropertyHandle();
    return FbxPropertyHandle(page_, page_->AddWithDataType(id_, name, dataType.page_));
}

bool FbxPropertyHandle::Destroy() {
    if (!IsValid())
        return false;
    bool done = true;
    // Id 0 is the root, and destroying it takes the whole page with all its properties.
    // DestroyPage reports nothing, so that case answers true.
    if (id_ == 0)
        page_->DestroyPage();
    else
        done = page_->Destroy(id_);
    *this = FbxPropertyHandle();
    // This handle is empty by now even if the page refused, so a caller that wants to go on with
    // the property must have kept a copy. Copies held elsewhere are not reset.
    return done;
}

void FbxPropertyHandle::BeginPropertyLookupCache() const {
    if (page_)
        page_->BeginNameIndex();
}

void FbxPropertyHandle::EndPropertyLookupCache() const {
    if (page_)
        page_->EndNameIndex();
}

void FbxPropertyHandle::SetOwner(FbxPropertyOwner* owner) {
    // The owner belongs to the page, so setting it through any property changes it for all
    // properties on that page.
    if (page_)
        page_->SetOwner(owner);
}

FbxPropertyOwner* FbxPropertyHandle::GetOwner() const { return page_ ? page_->GetOwner() : nullptr; }

bool FbxPropertyHandle::IsAReferenceTo() const { return GetReferenceTo() != nullptr; }

FbxPropertyOwner* FbxPropertyHandle::GetReferenceTo() const {
    FbxPropertyPage* of = page_ ? page_->GetInstanceOf() : nullptr;
    // An instance counts as a reference only if the page it was made from has an owner;
    // IsAReferenceTo is false for an instance of an ownerless page.
    return of ? of->GetOwner() : nullptr;
}

// Counts instance pages whether or not they have an owner, so GetReferencedBy can answer null for
// an index below this count.
int FbxPropertyHandle::GetReferencedByCount() const { return page_ ? page_->GetInstanceCount() : 0; }

FbxPropertyOwner* FbxPropertyHandle::GetReferencedBy(int index) const {
    FbxPropertyPage* instance = page_ ? page_->GetInstance(index) : nullptr;
    return instance ? instance->GetOwner() : nullptr;
}

bool FbxPropertyHandle::ConnectSrc(const FbxPropertyHandle& src, uint32_t type) {
    // Both ends are checked before either page is asked for a connection point, so a handle to a
    // property that is gone fails here.
    if (!IsValid() || !src.IsValid() || !page_->Exists(id_) || !src.page_->Exists(src.id_))
        return false;
    FbxConnectionPoint* dstPoint = page_->GetConnectionPoint(id_);
    FbxConnectionPoint* srcPoint = src.page_->GetConnectionPoint(src.id_);
    return dstPoint && srcPoint && dstPoint->ConnectSrc(srcPoint, type);
}

bool FbxPropertyHandle::ConnectDst(const FbxPropertyHandle& dst, uint32_t type) {
    // ConnectSrc is not const, so it is called on a copy. The copy names the same page and id, and
    // the connection is made on the real property.
    FbxPropertyHandle target = dst;
    return target.ConnectSrc(*this, type);
}

bool FbxPropertyHandle::DisconnectSrc(const FbxPropertyHandle& src) {
    // Points are only looked up here. An end without one has no connection to remove, so the
    // answer is false.
    FbxConnectionPoint* dstPoint = page_ ? page_->FindConnectionPoint(id_) : nullptr;
    FbxConnectionPoint* srcPoint = src.page_ ? src.page_->FindConnectionPoint(src.id_) : nullptr;
    return dstPoint && srcPoint && dstPoint->DisconnectSrc(srcPoint);
}

bool FbxPropertyHandle::DisconnectDst(const FbxPropertyHandle& dst) {
    FbxPropertyHandle target = dst;
    return target.DisconnectSrc(*this);
}

bool FbxPropertyHandle::IsConnectedSrc(const FbxPropertyHandle& src) const {
    FbxConnectionPoint* dstPoint = page_ ? page_->FindConnectionPoint(id_) : nullptr;
    FbxConnectionPoint* srcPoint = src.page_ ? src.page_->FindConnectionPoint(src.id_) : nullptr;
    return dstPoint && srcPoint && dstPoint->IsConnectedSrc(srcPoint);
}

bool FbxPropertyHandle::IsConnectedDst(const FbxPropertyHandle& dst) const {
    // The same link seen from its other end; no copy is needed because the test is const.
    return dst.IsConnectedSrc(*this);
}

int FbxPropertyHandle::GetSrcCount(FbxConnectionPointFilter* filter) const {
    FbxConnectionPoint* point = page_ ? page_->FindConnectionPoint(id_) : nullptr;
    // A property without a connection point has no ends. The view is used unchecked, so GetView
    // must answer one for a null filter as well.
    return point ? point->GetView(filter)->GetSrcCount() : 0;
}

int FbxPropertyHandle::GetDstCount(FbxConnectionPointFilter* filter) const {
    FbxConnectionPoint* point = page_ ? page_->FindConnectionPoint(id_) : nullptr;
    return point ? point->GetView(filter)->GetDstCount() : 0;
}

FbxPropertyHandle FbxPropertyHandle::GetSrc(FbxConnectionPointFilter* filter, int index) const {
    FbxConnectionPoint* point = page_ ? page_->FindConnectionPoint(id_) : nullptr;
    // The index counts within the filter's view, so it fits only a count taken with the same
    // filter.
    return point ? FromConnectionPoint(point->GetView(filter)->GetSrc(index)) : FbxPropertyHandle();
}

FbxPropertyHandle FbxPropertyHandle::GetDst(FbxConnectionPointFilter* filter, int index) const {
    FbxConnectionPoint* point = page_ ? page_->FindConnectionPoint(id_) : nullptr;
    return point ? FromConnectionPoint(point->GetView(filter)->GetDst(index)) : FbxPropertyHandle();
}

} // namespace fbx
