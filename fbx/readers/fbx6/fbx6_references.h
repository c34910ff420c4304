#pragma once
// One "Reference" record of a 6.x file's "References" section: an object of
// another document that objects of the file may stand for ("ReferenceTo").
#include <string>

namespace fbx {

class FbxObject;

struct FbxExternalReferenceInfo {
    bool mExternal = false;     // the record's kind is "External"
    std::string mReferenceName; // what "ReferenceTo" names
    std::string mObjectName;
    std::string mDocumentName;
    std::string mDocumentPath;    // the document names joined by "::"
    FbxObject* mObject = nullptr; // the object found in another document
};

} // namespace fbx
