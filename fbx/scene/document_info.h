#pragma once
// What is known of a document: where it came from, the application that
// wrote it first and last, free texts such as a title and an author, and the
// folder of its embedded media. Every document holds one of its own.
#include "fbx/core/fbx_object.h"

namespace fbx {

class FbxThumbnail;

class FbxDocumentInfo : public FbxObject {
    FBX_OBJECT_DECLARE(FbxDocumentInfo, FbxObject)

public:
    // Empties the six texts, drops the thumbnail and resets everything under
    // "Original" and "LastSaved" and "DocumentEmbeddedUrl"; the two document
    // addresses keep their values.
    void Clear();
    // Copies names, property values and the six texts from another document
    // information object.
    FbxObject& Copy(const FbxObject& other) override;

    // The thumbnail becomes the only source of "SceneThumbnail" (none for
    // null), when the property accepts the change.
    void SetSceneThumbnail(FbxThumbnail* thumbnail);
    // The source of "SceneThumbnail" when it is a thumbnail; null otherwise.
    FbxThumbnail* GetSceneThumbnail() const;

    FbxString mTitle;
    FbxString mSubject;
    FbxString mAuthor;
    FbxString mKeywords;
    FbxString mRevision;
    FbxString mComment;

    FbxProperty DocumentUrl;    // "DocumentUrl", Url
    FbxProperty SrcDocumentUrl; // "SrcDocumentUrl", Url: the file the document was read from
    FbxProperty Original;       // "Original", Compound
    FbxProperty Original_ApplicationVendor;
    FbxProperty Original_ApplicationName;
    FbxProperty Original_ApplicationVersion;
    FbxProperty Original_DateTime_GMT;
    FbxProperty Original_FileName;
    FbxProperty LastSaved; // "LastSaved", Compound
    FbxProperty LastSaved_ApplicationVendor;
    FbxProperty LastSaved_ApplicationName;
    FbxProperty LastSaved_ApplicationVersion;
    FbxProperty LastSaved_DateTime_GMT;
    FbxProperty EmbeddedUrl;    // "DocumentEmbeddedUrl", Url, not saved
    FbxProperty SceneThumbnail; // "SceneThumbnail", object reference, not saved

protected:
    void ConstructProperties(bool forceSet) override;
    void Destruct(bool recursive) override;
};

} // namespace fbx
