// The media path manager's lookup through a document. It is defined here,
// beside the document classes, since the manager itself lives below them.
#include "fbx/core/xref_manager.h"
#include "fbx/scene/document.h"
#include "fbx/scene/document_info.h"

namespace fbx {

bool FbxXRefManager::ResolveDocumentFile(const char* fileName, const char* extension,
                                         const FbxDocument* document, std::string& outPath) const {
    const FbxObject* info = document ? document->GetDocumentInfo() : nullptr;
    return ResolveDocumentFile(fileName, extension, info, outPath);
}

} // namespace fbx
