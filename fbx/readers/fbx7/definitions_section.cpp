// The "Definitions" section: the object types of the file, in the order of
// their first "ObjectType", and one property template per class, which every
// object of that class gets before its own properties are read.
#include <algorithm>
#include <string>

#include "fbx/fileio/fbx_io.h"
#include "fbx/readers/fbx7/fbx7_reader_impl.h"

namespace fbx {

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
    while (io.FieldReadBegin("ObjectType")) {
        std::string typeName = io.FieldReadS();
        if (typeName == "Character")
            typeName = "Constraint";
        // A type named again is listed once, but its templates still count:
        // a class that has none yet takes the first one met.
        if (std::find(typeList.begin(), typeList.end(), typeName) == typeList.end())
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

bool FbxFormat7ReaderImpl::ApplyPropertyTemplate(FbxObject* object) {
    if (object == nullptr)
        return false;
    FbxObject* templateObject = templates.Find(object->GetRuntimeClassId());
    if (templateObject == nullptr)
        return false;
    const FbxProperty& root = object->RootProperty();
    root.BeginPropertyLookupCache();
    for (FbxProperty p = templateObject->GetFirstProperty(); p.IsValid();
         p = templateObject->GetNextProperty(p)) {
        const bool localValue = p.GetValueInheritType() == eFbxOverride;
        const bool localFlags = FbxPropertyHasLocalFlag(p);
        if (!localValue && !localFlags)
            continue;
        const std::string path = p.GetHierarchicalName();
        FbxProperty target = object->FindPropertyHierarchical(path, true);
        if (target.IsValid()) {
            if (!target.IsValueOverridden() && localValue)
                target.CopyValue(p);
            if (localFlags)
                for (int bit = 0; bit < 23; ++bit) {
                    const uint32_t mask = 1u << bit;
                    if (!target.IsFlagOverridden(mask) && p.IsFlagOverridden(mask))
                        target.ModifyFlag(mask, p.GetFlag(mask));
                }
            continue;
        }
        const FbxProperty templateParent = p.GetParent();
        const FbxProperty parent =
            templateParent.IsRoot()
                ? root
                : object->FindPropertyHierarchical(templateParent.GetHierarchicalName(), true);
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
