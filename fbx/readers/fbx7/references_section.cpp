// The "References" section: names for objects of other documents, resolved
// against the documents the manager holds, and the files of referenced
// documents announced to the listeners of the document read.
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "fbx/core/input_limits.h"
#include "fbx/core/manager.h"
#include "fbx/core/status.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/import/import_events.h"
#include "fbx/readers/fbx7/fbx7_reader_impl.h"
#include "fbx/scene/document.h"
#include "fbx/scene/library.h"

namespace fbx {

// Collects one record per "Reference" that has a block, then announces the referenced files.
// Nothing is resolved here: each record starts with a null object, which ResolveAllReferences
// fills in. A missing or blockless section counts as an empty one, so the result is true on every
// path.
bool FbxFormat7ReaderImpl::ReadReferencesSection(FbxDocument* document, FbxReferenceRecordList& records) {
    FbxIO& io = IO();
    if (!io.FieldReadBegin("References"))
        return true;
    if (!EnterBlock()) {
        io.FieldReadEnd();
        return true;
    }
    // A reference without a document path keeps the path of the one before.
    std::string first, full, last;
    const int references = io.FieldGetCount("Reference");
    for (int i = 0; i < references; ++i) {
        if (!io.FieldReadBeginIndex("Reference", i))
            break;
        const std::string referenceName = io.FieldReadS();
        const bool external = std::string(io.FieldReadS()) == "External";
        if (EnterBlock()) {
            int64_t objectId = -1;
            std::string objectName;
            if (io.FieldReadBegin("Object")) {
                // Only a reference that is not external stores an id before the object's name. The
                // fields are read in sequence, so reading an id for an external one would consume
                // its name. External records keep the id -1.
                if (!external)
                    objectId = io.FieldReadLL();
                objectName = io.FieldReadS();
                io.FieldReadEnd();
            }
            ReadDocumentPath(first, full, last);
            records.push_back({external, referenceName, objectName, first, full, nullptr, objectId});
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    // The document paths of the external references, so that each file path
    // is looked up once, not compared with every record.
    std::set<std::string> externalPaths;
    for (const FbxReferenceRecord& record : records)
        if (record.external)
            externalPaths.insert(record.fullDocumentPath);
    const int urls = io.FieldGetCount("FilePathUrl");
    for (int i = 0; i < urls; ++i) {
        if (!io.FieldReadBeginIndex("FilePathUrl", i))
            break;
        FbxEventReferencedDocument event;
        event.mFilePathUrl = io.FieldReadS();
        std::string pathFirst, pathFull, pathLast;
        if (EnterBlock()) {
            if (io.FieldReadBegin("ObjectType")) {
                event.mObjectType = io.FieldReadS();
                io.FieldReadEnd();
            }
            ReadDocumentPath(pathFirst, pathFull, pathLast);
            // Cuts the last name and the "::" before it off the full path. For "Root::Sub" with
            // the last name "Sub", 9 - 3 - 2 = 4 characters remain, giving "Root". The size test
            // keeps the unsigned subtraction from wrapping.
            if (pathFull != pathLast && pathFull.size() >= pathLast.size() + 2)
                event.mParentFilePathUrl = pathFull.substr(0, pathFull.size() - pathLast.size() - 2);
            io.FieldReadBlockEnd();
        }
        event.mDocumentName = pathLast;
        // Rebuilt with the same "::" separator that ReadDocumentPath uses for the records, since
        // the lookup below needs an exact match. A document without a parent is looked up by its
        // bare name.
        const std::string qualified =
            event.mParentFilePathUrl.empty() ? pathLast : event.mParentFilePathUrl + "::" + pathLast;
        if (externalPaths.count(qualified) != 0)
            document->GetEmitter().Emit(event);
        io.FieldReadEnd();
    }
    io.FieldReadBlockEnd();
    io.FieldReadEnd();
    return true;
}

// Accepts two layouts: a flat "DocumentPath" list, or "Document" blocks nested in each other. The
// flat list "A", "B", "C" gives first "A", full "A::B::C" and last "C". If neither is present the
// arguments are left untouched, and ReadReferencesSection relies on this to carry a path over to
// the next reference.
void FbxFormat7ReaderImpl::ReadDocumentPath(std::string& first, std::string& full, std::string& last) {
    FbxIO& io = IO();
    if (io.FieldReadBegin("DocumentPath")) {
        for (int v = 0, count = io.FieldReadGetRemain(); v < count; ++v) {
            const std::string name = io.FieldReadS();
            if (v == 0)
                first = full = name;
            else
                full += "::" + name;
            last = name;
        }
        io.FieldReadEnd();
        return;
    }
    // The descent ends at a "Document" without a block of its own, and at a
    // depth no real path reaches.
    int entered = 0;
    // The depth is tested before the field is opened, so reaching the limit leaves no field open
    // that the closing loop does not count.
    while (entered < kFbxMaxDocumentDepth && io.FieldReadBegin("Document")) {
        last = io.FieldReadS();
        if (!EnterBlock()) {
            io.FieldReadEnd();
            break;
        }
        if (entered == 0)
            first = full = last;
        else
            full += "::" + last;
        ++entered;
    }
    // Closes the levels from the innermost outwards, block before field, so that the parser is
    // back at the level where the caller called.
    for (; entered > 0; --entered) {
        io.FieldReadBlockEnd();
        io.FieldReadEnd();
    }
}

namespace {

// The records by document path and object name, each list in record order,
// so that an object finds its records without a walk over all of them.
using ReferenceIndex = std::map<std::string, std::map<std::string, std::vector<size_t>>>;

// Stores positions in the record list, so the index holds only while records are neither removed
// nor reordered. If records 0 and 2 both name "Wood" in document "Lib", the entry for that pair is
// {0, 2} and one object resolves both.
ReferenceIndex IndexOf(const FbxReferenceRecordList& records) {
    ReferenceIndex index;
    for (size_t r = 0; r < records.size(); ++r)
        index[records[r].fullDocumentPath][records[r].objectName].push_back(r);
    return index;
}

// Documents inside documents first; each is walked once.
void ResolveIn(FbxReferenceRecordList& records, const ReferenceIndex& index, FbxDocument* document,
               FbxDocument* other, bool sameRoot) {
    std::unordered_set<const FbxDocument*> visited;
    struct Walk {
        FbxReferenceRecordList& records;
        const ReferenceIndex& index;
        FbxDocument* document;
        bool sameRoot;
        std::unordered_set<const FbxDocument*>& visited;
        void operator()(FbxDocument* current) {
            // A document already seen returns at once, which also ends the recursion when
            // documents contain each other in a circle.
            if (!visited.insert(current).second)
                return;
            const auto path = index.find(current->GetQualifiedName());
            // Decided once per document walked: matches count as external if the caller says the
            // root is shared, or if the roots differ.
            const bool external = sameRoot || current->GetRootDocument() != document->GetRootDocument();
            for (int i = 0; i < current->GetSrcObjectCount(); ++i) {
                FbxObject* object = current->GetSrcObject(i);
                if (!object)
                    continue;
                if (FbxDocument* inner = FbxCast<FbxDocument>(object))
                    (*this)(inner);
                // Tested after the descent, not before the loop, because a document that no record
                // names may still contain one that is named.
                if (path == index.end())
                    continue;
                const auto named = path->second.find(object->GetNameWithNameSpacePrefix());
                if (named == path->second.end())
                    continue;
                for (size_t r : named->second) {
                    // A later match overwrites an earlier one, so the object visited last is the
                    // one a record keeps.
                    records[r].resolvedObject = object;
                    records[r].external = external;
                }
            }
        }
    };
    Walk{records, index, document, sameRoot, visited}(other);
}

} // namespace

// Builds the index once and walks the manager's other documents with it. It returns nothing: a
// reference that stays open shows only in the status, and the caller carries on.
void FbxFormat7ReaderImpl::ResolveAllReferences(FbxReferenceRecordList& records, FbxDocument* document) {
    if (records.empty())
        return;
    const ReferenceIndex index = IndexOf(records);
    FbxDocument* root = document->GetRootDocument();
    for (int i = 0; i < manager.GetDocumentCount(); ++i) {
        FbxDocument* other = manager.GetDocument(i);
        if (!other || other == document)
            continue;
        if (other->GetRootDocument() == root) {
            FbxLibrary* library = FbxCast<FbxLibrary>(other);
            // Under a shared root, only a library reading from another library is searched. The
            // manager's root, user and system libraries are left out as starting points.
            if (FbxCast<FbxLibrary>(document) && library && library != manager.GetRootLibrary() &&
                library != manager.GetUserLibraries() && library != manager.GetSystemLibraries())
                ResolveIn(records, index, document, other, true);
        } else {
            ResolveIn(records, index, document, other, false);
        }
    }
    for (const FbxReferenceRecord& record : records)
        if (record.external && !record.resolvedObject) {
            status.SetCodeMessage(FbxStatus::eFailure, "Unresolved external references");
            break;
        }
}

// Searches a single document and builds a fresh index on each call. For many documents,
// ResolveAllReferences avoids that repeated cost.
void FbxFormat7ReaderImpl::ResolveReferences(FbxReferenceRecordList& records, FbxDocument* document,
                                             FbxDocument* other, bool sameRoot) {
    ResolveIn(records, IndexOf(records), document, other, sameRoot);
}

} // namespace fbx
