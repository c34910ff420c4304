#pragma once
// A collection with a document information object of its own, root members
// (the sources of "SourceObject") and the name of the animation stack in
// use. Documents nest: a document belongs to its first destination
// document. Scenes and libraries are documents.
#include "fbx/scene/collection.h"

namespace fbx {

class FbxDocumentInfo;

class FbxDocument : public FbxCollection {
    FBX_OBJECT_DECLARE(FbxDocument, FbxCollection)

public:
    FbxDocumentInfo* GetDocumentInfo() const { return documentInfo_; }
    // A different information object attached before is destroyed; null
    // leaves the document without one.
    void SetDocumentInfo(FbxDocumentInfo* info);

    // The names of the enclosing documents and this one's, joined by "::".
    FbxString GetQualifiedName() const;
    bool IsRootMember(const FbxObject* member) const;

    FbxPeripheral* GetPeripheral() override { return peripheral_; }

    // Moves the document into another one (null: out of the one it is in);
    // its own members stay where they are.
    void SetDocument(FbxDocument* document) override;
    // Destroys the document information, then disconnects every member.
    void Clear() override;
    // Refuses to connect a member a second time.
    bool ConnectNotify(const FbxConnectEvent& event) override;

    FbxProperty Roots;               // "SourceObject", object reference
    FbxProperty ActiveAnimStackName; // "ActiveAnimStackName", KString

protected:
    void Construct(const FbxObject* cloneSource) override;
    void ConstructProperties(bool forceSet) override;
    void Destruct(bool recursive) override;

private:
    FbxPeripheral* peripheral_ = nullptr; // not owned; nothing on the import road sets one
    FbxDocumentInfo* documentInfo_ = nullptr;
};

} // namespace fbx
