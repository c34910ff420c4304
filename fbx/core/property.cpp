/*
 * Implements a property as a thin front over a handle, through which its name, label, limits,
 * flags, value and connections are reached. Creation adds a child under a parent's handle;
 * destruction drops connections first and then the entry. Reads, writes and connection changes are
 * announced to the owner: it is asked beforehand and can refuse, and it is told once a write or
 * connection change has gone through. Having no owner counts as consent. CompareValue and
 * CopyValue use the same typed access, so owners hear of those too.
 */
#include "fbx/core/property.h"

#include "fbx/core/property_owner.h"

namespace fbx {

FbxProperty::FbxProperty(const FbxProperty& parent, const char* name, const FbxDataType& type,
                         const char* label) {
    FbxPropertyHandle parentHandle = parent.handle_;
    handle_ = parentHandle.CreateChild(name, type.GetHandle());
    if (label && *label)
        handle_.SetLabel(label);
}

FbxProperty FbxProperty::Create(const FbxProperty& parent, const FbxDataType& type, const char* name,
                                const char* label, bool checkExisting, bool* wasFound) {
    if (wasFound)
        *wasFound = false;
    if (!parent.IsValid() || !name)
        return FbxProperty();
    if (checkExisting) {
        // A match by name is returned as it stands; its data type is not compared with type.
        FbxProperty found = parent.Find(name, true);
        if (found.IsValid()) {
            if (wasFound)
                *wasFound = true;
            return found;
        }
    }
    // Tested this late because an existing property can be returned without a valid type.
    if (!type.IsValid())
        return FbxProperty();
    return FbxProperty(parent, name, type, label);
}

// Copies the declaration: type, label, limits, flags and enum values. The value, connections and
// children of source are left out, and an existing property of that name is returned unchanged.
FbxProperty FbxProperty::CreateFromProperty(const FbxProperty& parent, const FbxProperty& source,
                                            bool checkExisting) {
    if (!parent.IsValid() || !source.IsValid())
        return FbxProperty();
    const std::string name = source.GetName();
    if (checkExisting) {
        FbxProperty found = parent.Find(name, true);
        if (found.IsValid())
            return found;
    }
    FbxPropertyHandle made;
    FbxPropertyHandle parentHandle = parent.handle_;
    const FbxPropertyHandle sourceType = source.handle_.GetDataType();
    // A source without a valid data type handle still has its type code, so the child is then
    // added through the page by that code.
    if (sourceType.IsValid())
        made = parentHandle.CreateChild(name.c_str(), sourceType);
    else
        made = FbxPropertyHandle(
            parentHandle.GetPage(),
            parentHandle.GetPage()->AddWithTypeCode(parentHandle.GetId(), name.c_str(), source.GetType()));
    FbxProperty copy(made);
    if (!copy.IsValid())
        return copy;
    // Passing false keeps an empty label empty; otherwise the name would be stored as the copy's
    // label.
    copy.SetLabel(source.GetLabel(false).c_str());
    if (source.HasMinLimit())
        copy.SetMinLimit(source.GetMinLimit());
    if (source.HasMaxLimit())
        copy.SetMaxLimit(source.GetMaxLimit());
    const uint32_t copied[] = {FbxPropertyFlags::eClassDefined, FbxPropertyFlags::eAnimatable,
                               FbxPropertyFlags::eAnimated,     FbxPropertyFlags::eImported,
                               FbxPropertyFlags::eUserDefined,  FbxPropertyFlags::eNotSavable,
                               FbxPropertyFlags::eHidden};
    // Clear bits are written too, so a listed flag that creation may have set is reset when source
    // lacks it. Flags outside the list are not touched.
    for (uint32_t bit : copied)
        copy.ModifyFlag(bit, source.GetFlag(bit));
    for (int i = 0; i < source.GetEnumCount(); ++i)
        copy.AddEnumValue(source.GetEnumValue(i));
    return copy;
}

bool FbxProperty::Destroy() {
    if (!IsValid())
        return false;
    // Connections go while this property is still valid, because Disconnect rejects invalid ends
    // and the owners would hear nothing.
    DisconnectAllSrc();
    DisconnectAllDst();
    return handle_.Destroy();
}

bool FbxProperty::DestroyRecursively() {
    if (!IsValid())
        return false;
    DestroyChildren();
    return Destroy();
}

bool FbxProperty::DestroyChildren() {
    if (!IsValid())
        return false;
    // The child just destroyed is gone, so the first child is fetched anew each time. A failure
    // has to end the loop, or the same child would come back again and again.
    for (FbxProperty child = GetChild(); child.IsValid(); child = GetChild())
        if (!child.DestroyRecursively())
            return false;
    return true;
}

std::string FbxProperty::GetName() const {
    if (IsRoot())
        if (FbxPropertyOwner* owner = GetOwner())
            return owner->GetPropertyOwnerName();
    return handle_.GetName();
}

std::string FbxProperty::GetHierarchicalName() const {
    const FbxProperty parent = GetParent();
    // The root's name is left out: "C" below "B" below "A", with "A" directly under the root,
    // gives "A|B|C".
    if (parent.IsValid() && !parent.IsRoot())
        return parent.GetHierarchicalName() + "|" + GetName();
    return GetName();
}

std::string FbxProperty::GetLabel(bool useNameWhenEmpty) const {
    std::string label = handle_.GetLabel();
    if (label.empty() && useNameWhenEmpty)
        return GetName();
    return label;
}

FbxDataType FbxProperty::GetPropertyDataType() const { return FbxDataType(handle_.GetDataType()); }

double FbxProperty::GetMinLimit() const {
    // Stays 0.0 when the handle writes nothing, so the result alone does not tell a limit of zero
    // from none; CreateFromProperty asks HasMinLimit first.
    double value = 0.0;
    handle_.GetMinLimit(&value, eFbxDouble);
    return value;
}

double FbxProperty::GetMaxLimit() const {
    double value = 0.0;
    handle_.GetMaxLimit(&value, eFbxDouble);
    return value;
}

bool FbxProperty::NotifySetRequest() {
    FbxPropertyOwner* owner = GetOwner();
    // An owner still under construction is not notified, and the request counts as granted.
    if (!owner || !owner->IsPropertyOwnerConstructed())
        return true;
    return owner->PropertyNotify(eFbxPropertySetRequest, *this);
}

bool FbxProperty::NotifySet() {
    FbxPropertyOwner* owner = GetOwner();
    if (!owner || !owner->IsPropertyOwnerConstructed())
        return true;
    return owner->PropertyNotify(eFbxPropertySet, *this);
}

bool FbxProperty::NotifyGet() const {
    FbxPropertyOwner* owner = GetOwner();
    if (!owner || !owner->IsPropertyOwnerConstructed())
        return true;
    FbxProperty self(*this);
    return owner->PropertyNotify(eFbxPropertyGet, self);
}

// The order is request, store, notice. A refused request leaves the value alone, but NotifySet
// answers after the store, so a false result does not prove that the value is unchanged.
bool FbxProperty::SetValue(const void* value, EFbxType valueType, bool checkEquality) {
    if (!IsValid() || !NotifySetRequest())
        return false;
    if (!handle_.SetValue(value, valueType, checkEquality))
        return false;
    return NotifySet();
}

bool FbxProperty::GetValue(void* out, EFbxType outType) const {
    if (!IsValid() || !NotifyGet())
        return false;
    return handle_.GetValue(out, outType);
}

namespace {

// The code a typed read or write of a base code names: enums read as ints.
EFbxType TypedAccessCode(EFbxType base) { return base == eFbxEnum ? eFbxInt : base; }

// A value object of a code, released on scope exit.
class ScratchValue {
public:
    explicit ScratchValue(EFbxType type) : type_(type), data_(FbxTypeAllocate(type)) {}
    ~ScratchValue() {
        if (data_)
            FbxTypeDeallocate(type_, data_);
    }
    // A copy would release the same object twice.
    ScratchValue(const ScratchValue&) = delete;
    ScratchValue& operator=(const ScratchValue&) = delete;
    void* get() const { return data_; }

private:
    EFbxType type_;
    void* data_;
};

} // namespace

bool FbxProperty::CompareValue(const FbxProperty& other) const {
    const EFbxType base = GetType();
    if (base == eFbxUndefined || base == eFbxReference)
        return false;
    const EFbxType code = TypedAccessCode(base);
    // Both sides are read under this property's code, since FbxTypeCompare takes one code for two
    // objects.
    ScratchValue mine(code), theirs(code);
    if (!mine.get() || !theirs.get())
        return false;
    GetValue(mine.get(), code);
    other.GetValue(theirs.get(), code);
    return FbxTypeCompare(mine.get(), theirs.get(), code);
}

bool FbxProperty::CopyValue(const FbxProperty& other) {
    const EFbxType base = GetType();
    if (base != other.GetType() || base == eFbxUndefined || base == eFbxReference)
        return false;
    const EFbxType code = TypedAccessCode(base);
    ScratchValue value(code);
    if (!value.get() || !other.GetValue(value.get(), code))
        return false;
    return SetValue(value.get(), code, true);
}

// Two groups of bits each get a default when empty: 0 becomes 0x6, 0x1 becomes 0x5 and 0x8 becomes
// 0xA. Bits already set stay.
uint32_t FbxProperty::CompleteConnectionType(uint32_t type) {
    if (!(type & 0x3))
        type |= 0x2;
    if (!(type & 0x1C))
        type |= 0x4;
    return type;
}

namespace {

bool Ask(const FbxProperty& property, const FbxConnectEvent& event) {
    FbxPropertyOwner* owner = property.GetOwner();
    return !owner || owner->ConnectNotify(event);
}

// Works on its own copy of event, so the caller's keeps its type. The answers are dropped: at this
// stage an owner can no longer refuse.
void Tell(const FbxProperty& src, const FbxProperty& dst, FbxConnectEvent event,
          FbxConnectEvent::EType type) {
    event.type = type;
    Ask(src, event);
    Ask(dst, event);
}

} // namespace

bool FbxProperty::Connect(const FbxProperty& src, const FbxProperty& dst, int side, uint32_t type) {
    if (!src.IsValid() || !dst.IsValid())
        return false;
    FbxConnectEvent event{FbxConnectEvent::eConnectRequest, static_cast<FbxConnectEvent::ESide>(side), &src,
                          &dst};
    // When the source's owner refuses, the destination's owner is not asked.
    if (!Ask(src, event) || !Ask(dst, event))
        return false;
    // Sent before the attempt, so an owner can hear eConnecting without a later eConnected when
    // the handle makes no connection.
    Tell(src, dst, event, FbxConnectEvent::eConnecting);
    FbxPropertyHandle dstHandle = dst.handle_;
    const bool connected = dstHandle.ConnectSrc(src.handle_, CompleteConnectionType(type));
    // The owners hear "connected" only of a connection that exists.
    if (connected)
        Tell(src, dst, event, FbxConnectEvent::eConnected);
    return connected;
}

bool FbxProperty::Disconnect(const FbxProperty& src, const FbxProperty& dst, int side) {
    if (!src.IsValid() || !dst.IsValid())
        return false;
    FbxConnectEvent event{FbxConnectEvent::eDisconnectRequest, static_cast<FbxConnectEvent::ESide>(side),
                          &src, &dst};
    if (!Ask(src, event) || !Ask(dst, event))
        return false;
    Tell(src, dst, event, FbxConnectEvent::eDisconnecting);
    FbxPropertyHandle dstHandle = dst.handle_;
    const bool disconnected = dstHandle.DisconnectSrc(src.handle_);
    if (disconnected)
        Tell(src, dst, event, FbxConnectEvent::eDisconnected);
    return disconnected;
}

bool FbxProperty::ConnectSrc(const FbxProperty& src, uint32_t type) {
    return Connect(src, *this, FbxConnectEvent::eSource, type);
}

bool FbxProperty::ConnectDst(const FbxProperty& dst, uint32_t type) {
    return Connect(*this, dst, FbxConnectEvent::eDestination, type);
}

bool FbxProperty::DisconnectSrc(const FbxProperty& src) {
    return Disconnect(src, *this, FbxConnectEvent::eSource);
}

bool FbxProperty::DisconnectDst(const FbxProperty& dst) {
    return Disconnect(*this, dst, FbxConnectEvent::eDestination);
}

bool FbxProperty::DisconnectAllSrc() {
    bool all = true;
    // Runs from the end so that a removal does not shift the entries still to come. An owner's
    // reaction may drop further connections, hence the second count: if three shrink to one at i =
    // 2, i = 1 is skipped and i = 0 is handled.
    for (int i = GetSrcCount() - 1; i >= 0; --i) {
        if (i >= GetSrcCount())
            continue;
        // The call stands left of && so that it runs even after an earlier failure.
        all = DisconnectSrc(GetSrc(i)) && all;
    }
    return all;
}

bool FbxProperty::DisconnectAllDst() {
    bool all = true;
    // Same scheme as DisconnectAllSrc: a refused disconnection makes the result false, while the
    // remaining ones are still tried.
    for (int i = GetDstCount() - 1; i >= 0; --i) {
        if (i >= GetDstCount())
            continue;
        all = DisconnectDst(GetDst(i)) && all;
    }
    return all;
}

} // namespace fbx
