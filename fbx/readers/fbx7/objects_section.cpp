// The "Objects" section: the objects of the file, read type by type in a
// fixed order, each identified by its id, name and sub-type and handed to
// the dispatch; and the maps from file ids to the objects read.
#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "fbx/core/ascii_case.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/fileio/field_instance.h"
#include "fbx/fileio/status.h"
#include "fbx/readers/clone_budget.h"
#include "fbx/readers/fbx7/fbx7_reader_impl.h"
#include "fbx/scene/document.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"

namespace fbx {

namespace {

void MoveToFront(std::vector<std::string>& list, const char* name) {
    const auto it = std::find(list.begin(), list.end(), name);
    if (it == list.end())
        return;
    list.erase(it);
    list.insert(list.begin(), name);
}

void MoveToBack(std::vector<std::string>& list, const char* name) {
    const auto it = std::find(list.begin(), list.end(), name);
    if (it == list.end())
        return;
    list.erase(it);
    list.push_back(name);
}

// The identification of one object record, read at its values.
struct ObjectRecord {
    int64_t id = 0;
    std::string name;
    std::string subType;
    std::string referenceName;
    bool hasDocument = false;
    int64_t documentId = 0;
};

ObjectRecord ReadObjectRecord(FbxIO& io) {
    ObjectRecord r;
    r.id = io.FieldReadLL();
    r.name = FbxObject::StripPrefix(io.FieldReadS());
    r.subType = io.FieldReadS();
    std::string word = io.FieldReadS();
    if (word == "ReferenceTo") {
        r.referenceName = io.FieldReadS();
        word = io.FieldReadS();
    } else if (!word.empty() && word != "Doc") {
        word = io.FieldReadS();
    }
    if (word == "Doc") {
        r.hasDocument = true;
        r.documentId = io.FieldReadLL();
    }
    return r;
}

} // namespace

void FbxFormat7ReaderImpl::OrderObjectTypes(std::vector<std::string>& typeList) {
    for (const char* name : {"Video", "Texture", "ProceduralTexture", "Material", "Model", "NodeAttribute"})
        MoveToFront(typeList, name);
    for (const char* name : {"Constraint", "TimelineX", "TimelineXTrack", "Clip", "Folder"})
        MoveToBack(typeList, name);
}

bool FbxFormat7ReaderImpl::ReadObjectsSection(FbxDocument* document, std::vector<std::string>& typeList,
                                              const FbxReferenceRecordList& references) {
    FbxIO& io = IO();
    if (!io.FieldReadBegin("Objects"))
        return !cancelled;
    if (!EnterBlock()) {
        io.FieldReadEnd();
        return !cancelled;
    }
    OrderObjectTypes(typeList);
    // The first record of each reference name, looked up by the objects.
    std::map<std::string, const FbxReferenceRecord*> referenceByName;
    for (const FbxReferenceRecord& reference : references)
        referenceByName.emplace(reference.referenceName, &reference);

    bool full = false; // the objects passed the file's allowance
    auto readCurrent = [&](const std::string& type) {
        if (!io.SpendObjectAllowance(manager.GetLiveObjectCount(), type.c_str())) {
            full = true;
            return;
        }
        const ObjectRecord r = ReadObjectRecord(io);
        FbxObject* referenced = nullptr;
        const auto reference =
            r.referenceName.empty() ? referenceByName.end() : referenceByName.find(r.referenceName);
        if (reference != referenceByName.end())
            referenced = reference->second->external ? reference->second->resolvedObject
                                                     : ResolveId(reference->second->objectId);
        FbxDocument* owner = document;
        if (r.hasDocument)
            if (FbxDocument* named = FbxCast<FbxDocument>(ResolveId(r.documentId)))
                owner = named;
        if (EnterBlock()) {
            ReadObject(owner, type, r.subType, r.name, r.id, referenced, references);
            if (progress)
                cancelled = progress->IsCanceled();
            io.FieldReadBlockEnd();
        }
    };

    for (const std::string& type : typeList) {
        if (cancelled || full)
            break;
        while (!cancelled && !full && io.FieldReadBegin(type.c_str())) {
            readCurrent(type);
            io.FieldReadEnd();
        }
    }

    // Types that "Definitions" does not list are read after the listed ones,
    // in the order of their records in the file: a file without
    // "Definitions" still has its objects.
    if (!cancelled && !full) {
        // Record names are matched without regard to case, so are the listed types.
        auto folded = [](std::string name) {
            for (char& c : name)
                c = FbxAsciiToLower(c);
            return name;
        };
        std::unordered_set<std::string> listed;
        for (const std::string& t : typeList)
            listed.insert(folded(t));
        std::vector<std::tuple<uint64_t, std::string, int>> unlisted; // position, type, instance
        const int names = io.FieldGetNameCount();
        for (int n = 0; n < names; ++n) {
            const std::string type = io.FieldGetName(n);
            if (listed.count(folded(type)) != 0)
                continue;
            const int count = io.FieldGetCount(type.c_str());
            for (int i = 0; i < count; ++i) {
                if (!io.FieldReadBeginIndex(type.c_str(), i))
                    break;
                const FbxIOFieldInstance* record = io.FieldReadGetInstance();
                // A record without a block holds no object to read.
                if (record && record->GetChildPosition() != 0)
                    unlisted.emplace_back(record->GetChildPosition(), type, i);
            }
        }
        std::sort(unlisted.begin(), unlisted.end());
        for (const auto& [position, type, instance] : unlisted) {
            if (cancelled || full)
                break;
            if (!io.FieldReadBeginIndex(type.c_str(), instance))
                continue;
            readCurrent(type);
            io.FieldReadEnd();
        }
    }

    io.FieldReadBlockEnd();
    io.FieldReadEnd();
    return !cancelled && !full;
}

bool FbxFormat7ReaderImpl::TakeCopyAllowance(const FbxObject& referenced, const char* name) {
    return FbxTakeCopyAllowance(IO(), status, referenced, name);
}

FbxObject* FbxFormat7ReaderImpl::CreateOrReuseGenericObject(const char* name, FbxObject* referenced,
                                                            const FbxClassId& classId) {
    FbxObject* result = nullptr;
    if (referenced) {
        if (referenced->ContentIsLoaded() || referenced->ContentLoad() != 0) {
            // Past the copy allowance the object is made fresh.
            if (TakeCopyAllowance(*referenced, name)) {
                result = referenced->Clone(FbxObject::eInstanceClone, nullptr);
                if (result)
                    result->SetInitialName(name);
            }
        } else {
            result = referenced;
        }
    }
    // Made through the manager, which owns the object and gives it its
    // runtime class.
    if (!result && classId.IsValid())
        result = manager.CreateNewObjectFromClassId(classId, name);
    if (result)
        ApplyPropertyTemplate(result);
    return result;
}

void FbxFormat7ReaderImpl::RegisterObject(int64_t id, FbxObject* object) {
    if (!object)
        return;
    idToObject.emplace(id, object);
    objectToId.emplace(object, id);
}

void FbxFormat7ReaderImpl::RegisterObjectInDocument(int64_t id, FbxObject* object, FbxDocument* document) {
    if (!object)
        return;
    RegisterObject(id, object);
    if (document)
        document->ConnectSrcObject(object);
}

void FbxFormat7ReaderImpl::UnregisterObject(FbxObject* object) {
    const auto it = objectToId.find(object);
    if (it == objectToId.end())
        return;
    // The id may name an object read first with it; that entry stays.
    const auto named = idToObject.find(it->second);
    if (named != idToObject.end() && named->second == object)
        idToObject.erase(named);
    objectToId.erase(it);
}

FbxObject* FbxFormat7ReaderImpl::ResolveId(int64_t id) const {
    if (id == 0 && scene)
        return scene->GetRootNode();
    const auto it = idToObject.find(id);
    return it != idToObject.end() ? it->second : nullptr;
}

} // namespace fbx
