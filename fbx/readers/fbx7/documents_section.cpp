// The "Documents" section (the document read and its sub-documents, their
// ids, root nodes, properties and scene information), the "SceneInfo" and
// "Thumbnail" blocks, and the names of sub-document members after a read.
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>

#include "fbx/core/ascii_case.h"
#include "fbx/core/status.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/readers/fbx7/fbx7_reader_impl.h"
#include "fbx/scene/document.h"
#include "fbx/scene/document_info.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"
#include "fbx/scene/thumbnail.h"

namespace fbx {

// An absent section, or one whose block cannot be entered, is no failure here. The first
// "Document" record describes the document passed in; each later one makes a sub-document.
bool FbxFormat7ReaderImpl::ReadDocumentsSection(FbxDocument* document) {
    FbxIO& io = IO();
    if (!io.FieldReadBegin("Documents"))
        return true;
    if (!EnterBlock()) {
        io.FieldReadEnd();
        return true;
    }
    // The count only has to be at least 1. The loop below runs until no "Document" record is left,
    // so a count of 1 with three records still reads three.
    if (io.FieldReadIByName("Count", 0) < 1) {
        status.SetCodeMessage(FbxStatus::eFailure, "File is corrupted (or invalid)");
        io.FieldReadBlockEnd();
        io.FieldReadEnd();
        return false;
    }
    bool result = true;
    for (int index = 1; io.FieldReadBegin("Document"); ++index) {
        // Id, name and class name are successive values of one record and have to be read in this
        // order.
        const int64_t id = io.FieldReadLL();
        const std::string name = io.FieldReadS();
        const std::string className = io.FieldReadS();
        if (EnterBlock()) {
            // -1 stands for no root node. It keeps RegisterRootNode from being called and makes a
            // sub-document of unknown class a plain document.
            const int64_t rootId = io.FieldReadLLByName("RootNode", -1);
            FbxDocument* target =
                index == 1 ? document : CreateSubDocument(className.c_str(), name.c_str(), rootId != -1);
            if (!target) {
                result = false;
            } else {
                // Sub-documents got their name when they were created; the document passed in
                // already existed and takes its name here.
                if (index == 1)
                    target->SetInitialName(name.c_str());
                RegisterObject(id, target);
                if (rootId != -1)
                    RegisterRootNode(target, rootId);
                result = ReadProperties70(target);
                // The scene information is read only after the properties succeeded, and a null
                // result leaves the document's own information in place.
                if (result)
                    if (FbxDocumentInfo* info = ReadSceneInfo())
                        target->SetDocumentInfo(info);
            }
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
        // Tested only after the record is closed, so that a failure leaves the parser at the same
        // level as a success.
        if (!result)
            break;
    }
    io.FieldReadBlockEnd();
    io.FieldReadEnd();
    return result;
}

FbxDocument* FbxFormat7ReaderImpl::CreateSubDocument(const char* className, const char* name,
                                                     bool hasRootNode) {
    FbxClassId classId = FbxReaderResolveClassId(className, "", manager);
    // The fallback for a class name that resolves to nothing: a record with a root node becomes a
    // scene, one without becomes a plain document.
    if (!classId.IsValid())
        classId = hasRootNode ? FbxScene::ClassId : FbxDocument::ClassId;
    FbxObject* object = manager.CreateNewObjectFromClassId(classId, name);
    FbxDocument* created = FbxCast<FbxDocument>(object);
    // A valid class that is no document still made an object. It is destroyed here, since the
    // caller only sees null and could not release it.
    if (object && !created)
        object->Destroy();
    return created;
}

// A scene brings its own root node, which only needs the file's id. Another kind of document has a
// node made inside it, and if that fails the id stays unregistered.
void FbxFormat7ReaderImpl::RegisterRootNode(FbxDocument* document, int64_t rootId) {
    if (FbxScene* asScene = FbxCast<FbxScene>(document)) {
        RegisterObject(rootId, asScene->GetRootNode());
        return;
    }
    if (FbxNode* root = FbxNode::CreateInContainer(document, "RootNode"))
        RegisterObject(rootId, root);
}

// Serves the "Document" records and, through FbxFormat7HeaderInfo, the header extension. The
// caller takes charge of the object returned.
FbxDocumentInfo* FbxFormat7ReaderImpl::ReadSceneInfo() {
    FbxIO& io = IO();
    if (!io.FieldReadBegin("SceneInfo"))
        return nullptr;
    FbxDocumentInfo* info = nullptr;
    if (EnterBlock()) {
        info = ReadDocumentInfo(io.FieldReadSByName("Type", ""));
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
    return info;
}

// Works on the "SceneInfo" block its caller has entered. A type other than "UserData" gives null
// before anything is created.
FbxDocumentInfo* FbxFormat7ReaderImpl::ReadDocumentInfo(const std::string& type) {
    if (!FbxEqualsNoCase(type, "UserData"))
        return nullptr;
    FbxDocumentInfo* info = FbxDocumentInfo::Create(&manager, "");
    if (!info)
        return nullptr;
    FbxIO& io = IO();
    io.FieldReadIByName("Version", 0);
    info->SetSceneThumbnail(ReadThumbnailBlock());
    if (io.FieldReadBegin("MetaData")) {
        if (EnterBlock()) {
            io.FieldReadIByName("Version", 0);
            info->mTitle = io.FieldReadSByName("Title", "");
            info->mSubject = io.FieldReadSByName("Subject", "");
            info->mAuthor = io.FieldReadSByName("Author", "");
            info->mKeywords = io.FieldReadSByName("Keywords", "");
            info->mRevision = io.FieldReadSByName("Revision", "");
            info->mComment = io.FieldReadSByName("Comment", "");
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    ProgressStep(info->GetName());
    // The result is not passed on: the information is returned with whatever properties were read.
    ReadProperties70(info);
    return info;
}

FbxThumbnail* FbxFormat7ReaderImpl::ReadThumbnailBlock() {
    FbxIO& io = IO();
    if (!io.FieldReadBegin("Thumbnail"))
        return nullptr;
    FbxThumbnail* thumbnail = FbxThumbnail::Create(&manager, "");
    // Turns true only for encoding 0, a nonzero size code and an accepted size. Otherwise the
    // thumbnail is destroyed at the end, once the parser has been closed properly.
    bool keep = false;
    if (thumbnail && EnterBlock()) {
        io.FieldReadIByName("Version", 100);
        thumbnail->SetDataFormat(io.FieldReadIByName("Format", 0));
        const int sizeCode = io.FieldReadIByName("Size", 0);
        // Format and size are set before the image is touched, because the capacity used below is
        // the thumbnail's own size in bytes.
        const bool sized = FbxSetThumbnailSizeFromFile(*thumbnail, sizeCode, io);
        if (io.FieldReadIByName("ImageEncoding", 0) == 0 && sizeCode != 0 && sized) {
            // Set before "ImageData" is looked for, so a thumbnail with a valid size but no image
            // bytes is kept.
            keep = true;
            if (io.FieldReadBegin("ImageData")) {
                int count = 0;
                const uint8_t* bytes = io.FieldReadArrayOfByte(count);
                uint8_t* image = thumbnail->GetThumbnailImage();
                const int64_t capacity = thumbnail->GetSizeInBytes();
                // Neither side is overrun: 500 bytes for a capacity of 400 copy 400, and 100 bytes
                // copy 100. The test for a positive number also keeps a negative count from
                // turning into a huge size_t.
                const int64_t copied = std::min<int64_t>(count, capacity);
                if (image && copied > 0)
                    std::memcpy(image, bytes, static_cast<size_t>(copied));
                io.FieldReadEnd();
            }
        }
        ReadGenericObject(thumbnail);
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
    if (!keep && thumbnail) {
        thumbnail->Destroy();
        thumbnail = nullptr;
    }
    return thumbnail;
}

void FbxFormat7ReaderImpl::StripDocumentPrefixes(FbxDocument* document) {
    if (!document)
        return;
    // Documents joined into a ring are walked once each.
    std::unordered_set<const FbxDocument*> visited;
    std::vector<FbxDocument*> pending{document};
    std::vector<FbxDocument*> order; // every document after the documents inside it
    while (!pending.empty()) {
        FbxDocument* current = pending.back();
        pending.pop_back();
        if (!visited.insert(current).second)
            continue;
        order.push_back(current);
        const int count = current->GetSrcObjectCount();
        for (int i = 0; i < count; ++i)
            if (FbxDocument* inner = FbxCast<FbxDocument>(current->GetSrcObject(i)))
                pending.push_back(inner);
    }
    // The list was filled from the outside in, so going backwards takes nested documents first.
    // Take document "A" holding "A::B", which holds "A::B::C": B first strips "A::B::" and leaves
    // "C", then A strips "A::" and leaves "B". The other way round, B's prefix would already be
    // "B::" and "A::B::C" would no longer match.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        FbxDocument* current = *it;
        // A document that lies in no other document is passed over, and its members keep their
        // names.
        if (!current->GetDocument())
            continue;
        // The separator is part of the prefix: in document "Car", the member "Car::Wheel" becomes
        // "Wheel" while "Carpet" stays as it is.
        const FbxString prefix = current->GetNameWithNameSpace() + "::";
        const int count = current->GetSrcObjectCount();
        for (int i = 0; i < count; ++i) {
            FbxObject* member = current->GetSrcObject(i);
            const FbxString name = member->GetNameWithNameSpace();
            if (name.compare(0, prefix.size(), prefix) == 0)
                member->SetInitialName(name.substr(prefix.size()).c_str());
        }
    }
}

} // namespace fbx
