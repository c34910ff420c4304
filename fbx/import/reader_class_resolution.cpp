/*
 * Turns the type and sub-type strings of a file record into a class the reader may instantiate,
 * and keeps one template object per class. The public resolvers differ only in the parent they
 * pass to Resolve, which matters just when a runtime class has to be registered. Candidates pass
 * through Admitted, which turns a class that files may not create into an invalid id, so callers
 * need to test only IsValid.
 */
#include "fbx/import/reader_class_resolution.h"

#include <cstring>
#include <string>

#include "fbx/core/fbx_object.h"
#include "fbx/core/manager.h"

namespace fbx {

namespace {

FbxClassId Admitted(const FbxClassId& classId) {
    return FbxReaderMayCreateClass(classId) ? classId : FbxClassId();
}

FbxClassId Resolve(const char* typeName, const char* subTypeName, FbxManager& manager,
                   const FbxClassId& parent) {
    const char* type = typeName ? typeName : "";
    const char* subType = subTypeName ? subTypeName : "";

    // Legacy type names of classes that were renamed.
    static const struct {
        const char* legacyType;
        const char* className;
    } kRedirects[] = {
        {"KFbxProceduralGeometry", "ProceduralGeometryDefinition"},
        {"KFbxEnvironment", "EnvironmentDefinition"},
        {"KFbxSwatchScene", "SwatchSceneDefinition"},
    };
    // Only the type is compared, exactly and with case. If the redirected class is absent or not
    // admitted, the search goes on with the original strings.
    for (const auto& redirect : kRedirects)
        if (std::strcmp(type, redirect.legacyType) == 0)
            if (FbxClassId found = Admitted(manager.FindClass(redirect.className)); found.IsValid())
                return found;

    // Unlike the name lookups around it, a hit here ends the search even when Admitted rejects it,
    // so no runtime class is made for that pair.
    if (FbxClassId found = manager.FindFbxFileClass(type, subType); found.IsValid())
        return Admitted(found);
    if (FbxClassId found = Admitted(manager.FindClass(subType)); found.IsValid())
        return found;
    if (FbxClassId found = Admitted(manager.FindClass(type)); found.IsValid())
        return found;

    if (!parent.IsValid())
        return FbxClassId();
    // The pair "Foo" and "Bar" gives "Foo_Bar"; a null sub-type gives "Foo_".
    const std::string name = std::string(type) + "_" + subType;
    // A name taken by a class that no file may create gives no class.
    return Admitted(
        manager.RegisterRuntimeFbxClass(name.c_str(), parent, parent.GetAllocator(), type, subType));
}

} // namespace

bool FbxReaderMayCreateClass(const FbxClassId& classId) {
    // Validity is tested first, so the type name is fetched and dereferenced only for a valid id.
    return classId.IsValid() && *classId.GetFbxFileTypeName(false) != '\0';
}

FbxClassId FbxReaderResolveClassId(const char* typeName, const char* subTypeName, FbxManager& manager) {
    return Resolve(typeName, subTypeName, manager, FbxObject::ClassId);
}

FbxClassId FbxReaderResolveGeometryClassId(const char* typeName, const char* subTypeName,
                                           FbxManager& manager) {
    return Resolve(typeName, subTypeName, manager, manager.FindClass("FbxGeometry"));
}

FbxClassId FbxReaderResolveDeformerClassId(const char* typeName, const char* subTypeName,
                                           FbxManager& manager) {
    return Resolve(typeName, subTypeName, manager, manager.FindClass("FbxDeformer"));
}

FbxClassId FbxReaderResolveConstraintClassId(const char* typeName, const char* subTypeName,
                                             FbxManager& manager) {
    return Resolve(typeName, subTypeName, manager, manager.FindClass("FbxConstraint"));
}

std::pair<FbxObject*, bool> FbxClassTemplateMap::FindOrInsert(const FbxClassId& classId,
                                                              FbxObject* templateObject) {
    // The key is the class info pointer, so ids that share it share one entry. emplace leaves an
    // existing entry alone, and the caller still owns a template that was not inserted.
    const auto [it, inserted] = templates_.emplace(classId.GetClassIdInfo(), templateObject);
    return {it->second, inserted};
}

FbxObject* FbxClassTemplateMap::Find(const FbxClassId& classId) const {
    const auto it = templates_.find(classId.GetClassIdInfo());
    return it != templates_.end() ? it->second : nullptr;
}

void FbxClassTemplateMap::DestroyTemplates() {
    std::map<const FbxClassIdInfo*, FbxObject*> templates;
    // The map is emptied before the first Destroy, so a lookup made during destruction finds no
    // half-destroyed template and cannot disturb this loop.
    templates.swap(templates_);
    for (auto& entry : templates)
        if (entry.second)
            entry.second->Destroy();
}

bool FbxPropertyHasLocalFlag(const FbxProperty& property) {
    // Tests the masks 0x1 to 0x400000, one bit at a time.
    for (int bit = 0; bit < 23; ++bit)
        if (property.IsFlagOverridden(1u << bit))
            return true;
    return false;
}

} // namespace fbx
