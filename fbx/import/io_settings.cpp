/*
 * Keeps import and export options as a tree of properties below one root and reads or writes them
 * by path. ConstructProperties prepares the root and has the manager fill in the option groups of
 * plugins and registered formats. The Add methods create a property, set its flags and attach a
 * display record holding its label. This object owns the records and the properties only point at
 * them, so ownership is checked before a record is used and the pointers are cleared before the
 * records are freed.
 */
#include "fbx/import/io_settings.h"

#include <algorithm>
#include <cstring>

#include "fbx/core/manager.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxIOSettings)

namespace {

constexpr const char kRootName[] = "IOSRoot";
// sizeof counts the terminating zero, so 8 - 1 leaves the seven characters of the name.
constexpr size_t kRootNameLength = sizeof(kRootName) - 1;

} // namespace

void FbxIOSettings::Construct(const FbxObject* cloneSource) {
    ParentClass::Construct(cloneSource);
    SetObjectFlags(0x2, true);
}

void FbxIOSettings::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    FbxProperty root = RootProperty();
    root.ModifyFlag(eGroup | eNotVisible, true);
    FbxManager* manager = GetFbxManager();
    // Without a manager there are no registries to ask, so no option groups are added here.
    if (!manager)
        return;
    manager->AddIOSettingsPluginGroups(this, true);
    manager->AddIOSettingsPluginGroups(this, false);
    manager->FillIOSettingsForReadersRegistered(this);
    manager->FillIOSettingsForWritersRegistered(this);
}

void FbxIOSettings::Destruct(bool recursive) {
    // The first settings object of the process leaves its records in the
    // class template, which may outlive it: clear them there too.
    const FbxProperty classRoot = GetClassRootProperty();
    FbxPropertyPage* templatePage = classRoot.IsValid() ? classRoot.GetHandle().GetPage() : nullptr;
    // This walk has to come before the records are freed, or properties would keep dangling
    // pointers, and before the base class Destruct, while the properties can still be visited.
    for (FbxProperty p = GetFirstProperty(); p.IsValid(); p = GetNextProperty(p)) {
        void* record = p.GetUserDataPtr();
        // User data that is not one of this object's records belongs to someone else and is left
        // in place.
        if (!record || !OwnsDisplayRecord(record))
            continue;
        p.SetUserDataPtr(nullptr);
        if (templatePage) {
            FbxPropertyHandle inTemplate(templatePage, p.GetHandle().GetId());
            // The template's copy, found by the same property id, is cleared only while it still
            // points at this very record. A record of another settings object stays.
            if (inTemplate.GetUserDataPtr() == record)
                inTemplate.SetUserDataPtr(nullptr);
        }
    }
    displayRecords_.clear();
    ParentClass::Destruct(recursive);
}

// ---------------------------------------------------------------------------
// Lookup and typed access

FbxProperty FbxIOSettings::GetProperty(const char* path) const {
    if (!path)
        return FbxProperty();
    std::string_view rest(path);
    if (rest == kRootName)
        return RootProperty();
    // Strips a leading root name, so "IOSRoot\|Import" and "Import" find the same property. The
    // length test demands at least one character after the bar and also keeps the index within the
    // text.
    if (rest.size() > kRootNameLength + 1 && rest.compare(0, kRootNameLength, kRootName) == 0 &&
        rest[kRootNameLength] == '|')
        rest.remove_prefix(kRootNameLength + 1);
    return RootProperty().FindHierarchical(rest, true);
}

namespace {

template <typename T> T GetTyped(const FbxIOSettings& settings, const char* path, T value) {
    const FbxProperty property = settings.GetProperty(path);
    // The default doubles as the read buffer, so an unknown path returns it unchanged.
    if (property.IsValid())
        property.GetValue(&value, FbxPropertyTypeCode<T>::value);
    return value;
}

template <typename T> void SetTyped(const FbxIOSettings& settings, const char* path, const T& value) {
    FbxProperty property = settings.GetProperty(path);
    // An unknown path is ignored and creates nothing. The settings can be const because the write
    // goes through the property.
    if (property.IsValid())
        property.Set<T>(value);
}

} // namespace

bool FbxIOSettings::GetBoolProp(const char* path, bool defaultValue) const {
    return GetTyped<FbxBool>(*this, path, defaultValue);
}
void FbxIOSettings::SetBoolProp(const char* path, bool value) { SetTyped<FbxBool>(*this, path, value); }

int FbxIOSettings::GetIntProp(const char* path, int defaultValue) const {
    return GetTyped<FbxInt>(*this, path, defaultValue);
}
void FbxIOSettings::SetIntProp(const char* path, int value) { SetTyped<FbxInt>(*this, path, value); }

double FbxIOSettings::GetDoubleProp(const char* path, double defaultValue) const {
    return GetTyped<FbxDouble>(*this, path, defaultValue);
}
void FbxIOSettings::SetDoubleProp(const char* path, double value) { SetTyped<FbxDouble>(*this, path, value); }

FbxTime FbxIOSettings::GetTimeProp(const char* path, FbxTime defaultValue) const {
    const FbxProperty property = GetProperty(path);
    if (!property.IsValid())
        return defaultValue;
    // The default serves only for a missing property. The read itself starts from time zero,
    // unlike GetTyped, which starts from the default.
    FbxTime value(0);
    property.GetValue(&value, eFbxTime);
    return value;
}
void FbxIOSettings::SetTimeProp(const char* path, FbxTime value) { SetTyped<FbxTime>(*this, path, value); }

FbxString FbxIOSettings::GetStringProp(const char* path, const FbxString& defaultValue) const {
    const FbxProperty property = GetProperty(path);
    if (!property.IsValid())
        return defaultValue;
    FbxString value;
    property.GetValue(&value, eFbxString);
    return value;
}
void FbxIOSettings::SetStringProp(const char* path, const FbxString& value) {
    SetTyped<FbxString>(*this, path, value);
}

// ---------------------------------------------------------------------------
// Building

void FbxIOSettings::ApplySwitches(FbxProperty& property, bool visible, bool savable, bool enabled) {
    // The arguments are positive and the flags negative, hence the inversions: visible = true
    // clears eNotVisible. All three are written either way, so no earlier state lingers.
    property.ModifyFlag(eNotVisible, !visible);
    property.ModifyFlag(eNotSavable, !savable);
    property.ModifyFlag(eNotEnabled, !enabled);
}

void FbxIOSettings::AttachDisplayRecord(FbxProperty& property, const char* name, const char* label) {
    if (void* previous = property.GetUserDataPtr()) {
        // Adding to a property that already carries one of our records frees the old one, so
        // records do not pile up. A pointer found in no record of ours is simply overwritten
        // below.
        auto it =
            std::find_if(displayRecords_.begin(), displayRecords_.end(),
                         [previous](const std::unique_ptr<DisplayRecord>& r) { return r.get() == previous; });
        if (it != displayRecords_.end())
            displayRecords_.erase(it);
    }
    auto record = std::make_unique<DisplayRecord>();
    // A null or empty label falls back to the name, so labels[0] exists even when both are
    // missing.
    record->labels[0] = (label && *label) ? label : (name ? name : "");
    // The raw pointer stays good after the move and when the vector grows, since the record itself
    // does not change address.
    property.SetUserDataPtr(record.get());
    displayRecords_.push_back(std::move(record));
}

bool FbxIOSettings::OwnsDisplayRecord(const void* record) const {
    // Compares addresses without following the pointer, so it can be asked about user data of any
    // type.
    return std::any_of(displayRecords_.begin(), displayRecords_.end(),
                       [record](const std::unique_ptr<DisplayRecord>& r) { return r.get() == record; });
}

const std::vector<std::string>* FbxIOSettings::GetDisplayLabels(const FbxProperty& property) const {
    void* record = property.IsValid() ? property.GetUserDataPtr() : nullptr;
    // Ownership must be confirmed before the cast, as user data is untyped. The result lasts until
    // the property's record is replaced or this object is destructed.
    return (record && OwnsDisplayRecord(record)) ? &static_cast<const DisplayRecord*>(record)->labels
                                                 : nullptr;
}

FbxProperty FbxIOSettings::AddPropertyGroup(const char* name, const FbxDataType& type, const char* label) {
    FbxProperty group = FbxProperty::Create(RootProperty(), type, name, label ? label : "", true);
    if (!group.IsValid())
        return group;
    // Groups made here hang directly below the root and do not go through ApplySwitches, unlike
    // those of AddProperty.
    group.ModifyFlag(eGroup, true);
    AttachDisplayRecord(group, name, label);
    return group;
}

FbxProperty FbxIOSettings::AddProperty(const FbxProperty& parent, const char* name, const FbxDataType& type,
                                       const char* label, bool visible, bool savable, bool enabled) {
    // An invalid parent yields an invalid property, so a failed step in a chain of Add calls
    // carries through to its children without a crash here.
    if (!parent.IsValid())
        return FbxProperty();
    FbxProperty group = FbxProperty::Create(parent, type, name, label ? label : "", true);
    if (!group.IsValid())
        return group;
    group.ModifyFlag(eGroup, true);
    ApplySwitches(group, visible, savable, enabled);
    AttachDisplayRecord(group, name, label);
    return group;
}

FbxProperty FbxIOSettings::AddPropertyWithDefault(const FbxProperty& parent, const char* name,
                                                  const FbxDataType& type, const char* label,
                                                  const void* defaultValue, bool visible, bool savable,
                                                  bool enabled) {
    if (!parent.IsValid())
        return FbxProperty();
    FbxProperty option = FbxProperty::Create(parent, type, name, label ? label : "", true);
    if (!option.IsValid())
        return option;
    // The pointer is untyped, so it must point at a value of the kind type.GetType() names. Null
    // leaves the value as Create gave it. Unlike AddProperty, this method does not set the group
    // flag.
    if (defaultValue)
        option.SetValue(defaultValue, type.GetType(), true);
    ApplySwitches(option, visible, savable, enabled);
    AttachDisplayRecord(option, name, label);
    return option;
}

FbxProperty FbxIOSettings::AddPropertyMinMax(const FbxProperty& parent, const char* name,
                                             const FbxDataType& type, const char* label,
                                             const void* defaultValue, const double* minValue,
                                             const double* maxValue, bool visible, bool savable,
                                             bool enabled) {
    FbxProperty option =
        AddPropertyWithDefault(parent, name, type, label, defaultValue, visible, savable, enabled);
    if (option.IsValid()) {
        // Limits are optional on each side and are given as doubles whatever the option's type.
        // They are set after the default value.
        if (minValue)
            option.SetMinLimit(*minValue);
        if (maxValue)
            option.SetMaxLimit(*maxValue);
    }
    return option;
}

} // namespace fbx
