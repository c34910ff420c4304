#pragma once
// The loader behind the content of a document's objects: it brings an
// object's content (a geometry's arrays, a clip's frames) into memory and
// lets it go again. A document may name one; objects reach it through their
// document (FbxObject::GetPeripheral).
namespace fbx {

class FbxObject;

class FbxPeripheral {
public:
    virtual ~FbxPeripheral() = default;
    // True when the object's content is in memory afterwards.
    virtual bool ContentLoad(FbxObject* object) = 0;
    // True when the object's content was let go.
    virtual bool ContentUnload(FbxObject* object) = 0;
};

} // namespace fbx
