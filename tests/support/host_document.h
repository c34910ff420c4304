#pragma once
// A document of the stand-in host for the imports a test makes, and the check
// that every such document passes when the test is done with it: the object
// tree is sound (every object below the top has its parent, one level up),
// every index names something that exists (face corners a vertex, face
// materials a material of the document) and every value is finite (vertex
// positions, texture coordinates, the objects' scale, rotation and
// translation).
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "cvapi/cv_api.h"

namespace testsupport {

// What is wrong with the document, one line each, the first `limit` of them
// and then a line with the count of the others; empty for a sound document.
std::vector<std::string> DocumentFaults(CVDocHandle doc, std::size_t limit = 20);

// The document's object of the name; null, failing the running test, when
// it has none.
CVObjHandle ObjectNamed(CVDocHandle doc, const std::string& name);

// The texture coordinates of a face, corner by corner.
std::vector<std::array<float, 2>> FaceUVs(CVObjHandle object, int face);

// Owns a new document. At its end the document is checked and each fault
// fails the running test, unless the test said it leaves the document broken
// on purpose.
class HostDocument {
public:
    HostDocument();
    ~HostDocument();
    HostDocument(const HostDocument&) = delete;
    HostDocument& operator=(const HostDocument&) = delete;

    operator CVDocHandle() const { return doc_; }
    CVDocHandle Handle() const { return doc_; }

    // The test makes a broken document on purpose: it is not checked.
    void ExpectBroken() { checked_ = false; }

private:
    CVDocHandle doc_;
    bool checked_ = true;
};

} // namespace testsupport
