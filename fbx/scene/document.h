#pragma once
// A collection with a document information object of its own, root members
// (the sources of "SourceObject") and the name of the animation stack in
// use. Documents nest: a document belongs to its first destination
// document. Scenes and libraries are documents.
#include <string>
#include <unordered_map>
#include <vector>

#include "fbx/core/collection.h"
#include "fbx/core/take_info.h"

namespace fbx {

class FbxAnimStack;
class FbxDocumentInfo;

class FbxDocument : public FbxCollection {
    FBX_OBJECT_DECLARE(FbxDocument, FbxCollection)

public:
    FbxDocumentInfo* GetDocumentInfo() const { return documentInfo_; }
    // A different information object attached before is destroyed; null
    // leaves the document without one.
    void SetDocumentInfo(FbxDocumentInfo* info);

    // The stored take information of that name (exact), or null.
    FbxTakeInfo* GetTakeInfo(const FbxString& name) const;
    // Stores a copy under the take's name, or over the copy of that name,
    // and resets the animation stack of that name from it; false, and
    // nothing stored, when the document has no such stack.
    bool SetTakeInfo(const FbxTakeInfo& takeInfo);
    // The same for a caller that has the document's first animation stack
    // of the take's name at hand (null when there is none), as a reader
    // storing many takes has.
    bool SetTakeInfo(const FbxTakeInfo& takeInfo, FbxAnimStack* stack);
    // The names of the document's animation stacks, in source order.
    void GetAnimStackNameArray(std::vector<FbxString>& names) const;
    bool HasAnimStackNamed(const char* name) const;

    // The names of the enclosing documents and this one's, joined by "::".
    FbxString GetQualifiedName() const;
    bool IsRootMember(const FbxObject* member) const;

    // The loader of the members' content; not owned, none by default.
    FbxPeripheral* GetPeripheral() override { return peripheral_; }
    void SetPeripheral(FbxPeripheral* peripheral) { peripheral_ = peripheral; }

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
    void ClearTakeInfos();

private:
    FbxTakeInfo* StoredTakeInfo(const std::string& name) const;

    FbxTakeInfoArray takeInfos_;
    // The first stored record of each name. A record handed out may be
    // renamed by its holder, so the index is made again after that.
    mutable std::unordered_map<std::string, FbxTakeInfo*> takeInfoNames_;
    mutable bool takeInfoNamesStale_ = false;
    FbxPeripheral* peripheral_ = nullptr; // nothing on the import road sets one
    FbxDocumentInfo* documentInfo_ = nullptr;
};

} // namespace fbx
