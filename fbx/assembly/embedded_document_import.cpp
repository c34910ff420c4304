// The importer's reading of a document embedded in the file it reads. It is
// defined here, above the readers, since the importer itself lives below them.
#include "fbx/core/manager.h"
#include "fbx/import/importer.h"
#include "fbx/readers/fbx5/fbx5_reader.h"
#include "fbx/scene/scene.h"

namespace fbx {

bool FbxImporter::ImportEmbeddedDocument(FbxDocument* document, FbxIO* parser) {
    if (parser == nullptr) {
        status_.SetCodeMessage(FbxStatus::eFailure, "File not created");
        return false;
    }
    // An embedded document is a scene read by a 5.x reader from the block
    // the caller's parser is in; the parser stays the caller's.
    FbxScene* scene = FbxCast<FbxScene>(document);
    FbxManager* manager = GetFbxManager();
    if (scene == nullptr || manager == nullptr) {
        status_.SetCode(FbxStatus::eFailure);
        return false;
    }
    FbxFormat5Reader reader(*manager, this, readerId_, status_);
    if (!reader.Read(scene, parser)) {
        status_.SetCode(FbxStatus::eFailure);
        return false;
    }
    return true;
}

} // namespace fbx
