// The "Definitions" section: the object types of the file, in the order of
// their first "ObjectType", and one property template per class, which every
// object of that class gets before its own properties are read.
#include <string>
#include <unordered_set>

#include "fbx/fileio/fbx_io.h"
#include "fbx/readers/fbx7/fbx7_reader_impl.h"

namespace fbx {

// Builds the list of object types and one template object per class, then copies what a template
// overrides onto objects of its class. Reading "Definitions" fills typeList and templates, which
// ApplyPropertyTemplate looks up by runtime class id. TemplateEntries reduces each template to its
// overriding properties on first use and caches them by template pointer, so the section has to be
// read before any template is applied. A missing or empty section counts as success and adds
// nothing.
bool FbxFormat7ReaderImpl::ReadDefinitionsSection(FbxDocument* /*document*/,
                                                  std::vector<std::string>& typeList) {
    FbxIO& io = IO();
    if (!io.FieldReadBegin("Definitions"))
        return true;
    if (!EnterBlock()) {
        io.FieldReadEnd();
        return true;
    }
    io.FieldReadIByName("Version", 0);
    std::unordered_set<std::string> listed(typeList.begin(), typeList.end());
    while (io.FieldReadBegin("ObjectType")) {
        std::string typeName = io.FieldReadS();
        // Renamed before the duplicate check, so a file naming "Character" and then "Constraint"
        // adds a single "Constraint".
        if (typeName == "Character")
            typeName = "Constraint";
        // A type named again is listed once, but its templates still count:
        // a class that has none yet takes the first one met.
        if (listed.insert(typeName).second)
            typeList.push_back(typeName);
        if (EnterBlock()) {
            while (io.FieldReadBegin("PropertyTemplate")) {
                const std::string className = io.FieldReadS();
                if (EnterBlock()) {
                    const FbxClassId classId = manager.FindClass(className.c_str());
                    if (classId.IsValid() && !templates.Find(classId)) {
                        const std::string templateName = className + "_TemplateObject";
                        FbxObject* object = manager.CreateNewObjectFromClassId(classId, templateName.c_str());
                        if (object) {
                            // From here the object is held by templates until DestroyTemplates, or
                            // destroyed below if its properties cannot be read.
                            manager.RemoveObject(object);
                            if (ReadProperties70(object))
                                templates.FindOrInsert(classId, object);
                            else
                                object->Destroy();
                        }
                    }
                    io.FieldReadBlockEnd();
                }
                io.FieldReadEnd();
            }
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    io.FieldReadBlockEnd();
    io.FieldReadEnd();
    return true;
}

// The cached entries hold properties of the template objects and are keyed by their addresses, so
// they go before the objects do. A stale entry could otherwise match a new template at the same
// address.
void FbxFormat7ReaderImpl::ClearTemplates() {
    templateEntries_.clear();
    templates.DestroyTemplates();
}

// The returned reference stays valid while other templates are added, since an unordered_map does
// not move its elements; ClearTemplates ends it.
const std::vector<FbxFormat7ReaderImpl::TemplateEntry>&
FbxFormat7ReaderImpl::TemplateEntries(FbxObject* templateObject) {
    const auto found = templateEntries_.find(templateObject);
    if (found != templateEntries_.end())
        return found->second;
    // Templates do not change once "Definitions" is read: the properties
    // that matter, and the bits they hold, are found once.
    std::vector<TemplateEntry> entries;
    for (FbxProperty p = templateObject->GetFirstProperty(); p.IsValid();
         p = templateObject->GetNextProperty(p)) {
        TemplateEntry entry;
        entry.localValue = p.GetValueInheritType() == eFbxOverride;
        // Bits 0 to 22 are tested one by one; an override of bit 3 alone gives localFlags 8.
        for (int bit = 0; bit < 23; ++bit)
            if (p.IsFlagOverridden(1u << bit))
                entry.localFlags |= 1u << bit;
        if (!entry.localValue && entry.localFlags == 0)
            continue;
        entry.property = p;
        entry.path = p.GetHierarchicalName();
        const FbxProperty parent = p.GetParent();
        // An empty parentPath marks a top-level property, which ApplyPropertyTemplate places under
        // the object's root.
        if (!parent.IsRoot())
            entry.parentPath = parent.GetHierarchicalName();
        entries.push_back(std::move(entry));
    }
    return templateEntries_.emplace(templateObject, std::move(entries)).first->second;
}

// Returns false only for a null object or a class without a template; entries that cannot be
// placed are skipped and the result is still true.
bool FbxFormat7ReaderImpl::ApplyPropertyTemplate(FbxObject* object) {
    if (object == nullptr)
        return false;
    FbxObject* templateObject = templates.Find(object->GetRuntimeClassId());
    if (templateObject == nullptr)
        return false;
    const FbxProperty& root = object->RootProperty();
    root.BeginPropertyLookupCache();
    for (const TemplateEntry& entry : TemplateEntries(templateObject)) {
        const FbxProperty& p = entry.property;
        FbxProperty target = object->FindPropertyHierarchical(entry.path, true);
        if (target.IsValid()) {
            // What the object already overrides wins, decided separately for the value and for
            // each flag bit.
            if (entry.localValue && !target.IsValueOverridden())
                target.CopyValue(p);
            for (int bit = 0; bit < 23; ++bit) {
                const uint32_t mask = 1u << bit;
                if ((entry.localFlags & mask) != 0 && !target.IsFlagOverridden(mask))
                    target.ModifyFlag(mask, p.GetFlag(mask));
            }
            continue;
        }
        const FbxProperty parent =
            entry.parentPath.empty() ? root : object->FindPropertyHierarchical(entry.parentPath, true);
        // The parent may be absent because a template property that overrides nothing has no entry
        // and is not created here.
        if (!parent.IsValid())
            continue;
        FbxProperty made = FbxProperty::CreateFromProperty(parent, p, false);
        if (made.IsValid())
            made.CopyValue(p);
    }
    root.EndPropertyLookupCache();
    return true;
}

} // namespace fbx
