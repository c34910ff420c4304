#pragma once
// The events the readers emit around the read of a document, through the
// manager to the loaded FBX plug-ins.
#include <string>

#include "fbx/core/emitter.h"

namespace fbx {

class FbxDocument;

class FbxEventPreImport : public FbxEvent<FbxEventPreImport> {
public:
    explicit FbxEventPreImport(FbxDocument* document) : mDocument(document) {}
    static const char* EventName() { return "FbxEventPreImport"; }
    FbxDocument* mDocument;
};

class FbxEventPostImport : public FbxEvent<FbxEventPostImport> {
public:
    explicit FbxEventPostImport(FbxDocument* document) : mDocument(document) {}
    static const char* EventName() { return "FbxEventPostImport"; }
    FbxDocument* mDocument;
};

// A document that a file refers to: its path or address, the object type,
// the referring document's path and the document's name.
class FbxEventReferencedDocument : public FbxEvent<FbxEventReferencedDocument> {
public:
    static const char* EventName() { return "FbxEventReferencedDocument"; }
    std::string mFilePathUrl;
    std::string mObjectType;
    std::string mParentFilePathUrl;
    std::string mDocumentName;
};

} // namespace fbx
