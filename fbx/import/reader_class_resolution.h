#pragma once
// What the FBX readers need to turn a file's object records into objects:
// the class for an FBX (type, sub-type) pair, registering a runtime class when
// no class fits; the map from a class to its property-template object; and a
// test of whether a property carries flags of its own.
#include <map>
#include <utility>

#include "fbx/core/class_id.h"

namespace fbx {

class FbxManager;
class FbxObject;
class FbxProperty;

// The class for a pair read from a file, in this order: three legacy type
// names redirected to their current classes; the class registered for the
// pair as FBX file type and sub-type; the class named as the sub-type; the
// class named as the type; else a new runtime class "<type>_<sub-type>" under
// the resolver's parent. Only classes an object read from a file may have are
// answered: classes with an FBX file type of their own (runtime classes
// included); never an importer, a settings tree, a library and the like. An
// invalid class when nothing fits and none can be made.
FbxClassId FbxReaderResolveClassId(const char* typeName, const char* subTypeName, FbxManager& manager);
FbxClassId FbxReaderResolveGeometryClassId(const char* typeName, const char* subTypeName,
                                           FbxManager& manager);
FbxClassId FbxReaderResolveDeformerClassId(const char* typeName, const char* subTypeName,
                                           FbxManager& manager);
FbxClassId FbxReaderResolveConstraintClassId(const char* typeName, const char* subTypeName,
                                             FbxManager& manager);

// Whether objects read from a file may be of this class.
bool FbxReaderMayCreateClass(const FbxClassId& classId);

// Class to property-template object; a reader owns the template objects.
class FbxClassTemplateMap {
public:
    FbxClassTemplateMap() = default;
    ~FbxClassTemplateMap() = default;
    FbxClassTemplateMap(const FbxClassTemplateMap&) = delete;
    FbxClassTemplateMap& operator=(const FbxClassTemplateMap&) = delete;

    // The template of the class, and whether it was inserted by this call;
    // a class present keeps its template.
    std::pair<FbxObject*, bool> FindOrInsert(const FbxClassId& classId, FbxObject* templateObject);
    FbxObject* Find(const FbxClassId& classId) const;
    // Destroys every template object and empties the map.
    void DestroyTemplates();
    bool Empty() const { return templates_.empty(); }
    size_t Size() const { return templates_.size(); }

private:
    std::map<const FbxClassIdInfo*, FbxObject*> templates_;
};

// Whether any of the 23 flag bits is held by the property itself rather
// than inherited from its template.
bool FbxPropertyHasLocalFlag(const FbxProperty& property);

} // namespace fbx
