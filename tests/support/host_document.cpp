/*
 * Checks a host document for broken structure and non-finite numbers, and offers tests small
 * lookups into one. DocumentFaults walks the objects in index order, compares each depth with the
 * one before, then hands the object to CheckValues and CheckFaces. They all report into one
 * FaultList, which caps the text but not the count. HostDocument owns its document from
 * construction to destruction and, while checking is on, turns the faults present at the end into
 * test failures.
 */
#include "tests/support/host_document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <utility>

#include "host/module/cvhost_document_api.h"

namespace testsupport {

namespace {

// The faults found, the first `limit` of them written out.
class FaultList {
public:
    explicit FaultList(std::size_t limit) : limit_(limit) {}

    template <class... Parts> void Add(const Parts&... parts) {
        // Counts before testing the limit, so later faults still show in the total without being
        // formatted. With a limit of 2 and 5 faults, two lines are kept and Lines adds "3 more
        // faults".
        if (++count_ > limit_)
            return;
        std::ostringstream line;
        (line << ... << parts);
        lines_.push_back(line.str());
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines = lines_;
        if (count_ > lines.size())
            lines.push_back(std::to_string(count_ - lines.size()) + " more faults");
        return lines;
    }

private:
    std::size_t limit_, count_ = 0;
    std::vector<std::string> lines_;
};

bool AllFinite(const float* values, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

// Faces, their corners, materials and texture coordinates; `materials` is
// the document's material count.
void CheckFaces(CVObjHandle object, const std::string& where, int materials, FaultList& faults) {
    const int vertices = CVObj_GetVertexCount(object);
    std::vector<float> coords;
    for (int f = 0; f < CVObj_GetFaceCount(object); ++f) {
        const int corners = CVObj_GetFacePointCount(object, f);
        const int* points = CVObj_GetFacePointArray(object, f);
        // Skipping the face here keeps the code below from reading a null array or casting a
        // negative count to a huge size.
        if (corners <= 0 || points == nullptr) {
            faults.Add(where, " face ", f, ": no corners");
            continue;
        }
        for (int k = 0; k < corners; ++k)
            if (points[k] < 0 || points[k] >= vertices)
                faults.Add(where, " face ", f, " corner ", k, ": vertex ", points[k], " of ", vertices);
        // -1 is accepted beside the indices 0 to materials - 1, so in a document without materials
        // it is the one value that passes.
        const int material = CVObj_GetFaceMaterial(object, f);
        if (material < -1 || material >= materials)
            faults.Add(where, " face ", f, ": material ", material, " of ", materials);
        // Two floats per corner, zeroed again for each face so that no value of the previous face
        // is tested in its place.
        coords.assign(2 * static_cast<std::size_t>(corners), 0.0f);
        CVObj_GetFaceCoordinateArray(object, f, coords.data());
        if (!AllFinite(coords.data(), coords.size()))
            faults.Add(where, " face ", f, ": texture coordinate not finite");
    }
}

void CheckValues(CVObjHandle object, const std::string& where, FaultList& faults) {
    const int vertices = CVObj_GetVertexCount(object);
    const float* positions = CVObj_GetVertexArray(object);
    if (vertices > 0 && positions == nullptr)
        faults.Add(where, ": ", vertices, " vertices without positions");
    for (int v = 0; positions != nullptr && v < vertices; ++v)
        if (!AllFinite(positions + 3 * static_cast<std::size_t>(v), 3))
            faults.Add(where, " vertex ", v, ": position not finite");
    const std::pair<int, const char*> transforms[] = {
        {CV_OBJ_SCALE, "scale"}, {CV_OBJ_ROTATION, "rotation"}, {CV_OBJ_TRANSLATION, "translation"}};
    for (const auto& [id, name] : transforms) {
        float values[3] = {0.0f, 0.0f, 0.0f};
        CVObj_GetFloatArray(object, id, values);
        if (!AllFinite(values, 3))
            faults.Add(where, ": ", name, " not finite");
    }
}

} // namespace

std::vector<std::string> DocumentFaults(CVDocHandle doc, std::size_t limit) {
    FaultList faults(limit);
    const int materials = CVDoc_GetMaterialCount(doc);
    // An object's parent is the nearest earlier object of smaller depth, so
    // the tree has no cycles by its making; it is sound when each object
    // lies at most one level below the one before it, the first at the top.
    int previousDepth = -1;
    for (int i = 0; i < CVDoc_GetObjectCount(doc); ++i) {
        CVObjHandle object = CVDoc_GetObject(doc, i);
        const std::string where = "object " + std::to_string(i);
        if (object == nullptr) {
            // previousDepth stays as it was, so the next object is measured against the last one
            // that had a handle.
            faults.Add(where, ": no handle");
            continue;
        }
        const int depth = CVObj_GetIntValue(object, CV_OBJ_DEPTH);
        // Starting from -1, only depth 0 passes for the first object. Depths 0, 1, 3 give a fault
        // at the 3, which exceeds 1 + 1.
        if (depth < 0 || depth > previousDepth + 1)
            faults.Add(where, " \"", CVObj_GetName(object), "\": depth ", depth, " after ", previousDepth,
                       ", its parent is missing");
        // Stored even after a fault, so one jump is reported once: in 0, 2, 3 only the 2 is named.
        previousDepth = depth;
        CheckValues(object, where, faults);
        CheckFaces(object, where, materials, faults);
    }
    return faults.Lines();
}

HostDocument::HostDocument() : doc_(cvhost_CreateDocument()) {}

HostDocument::~HostDocument() {
    // Must run before the document is destroyed, as it reads through the handle. ADD_FAILURE does
    // not return, so the destroy call is still reached.
    if (checked_)
        for (const std::string& fault : DocumentFaults(doc_))
            ADD_FAILURE() << "host document: " << fault;
    cvhost_DestroyDocument(doc_);
}

// Returns the first match in index order when names repeat. A miss fails the test but does not
// stop it, so the caller still receives the null handle.
CVObjHandle ObjectNamed(CVDocHandle doc, const std::string& name) {
    for (int i = 0; i < CVDoc_GetObjectCount(doc); ++i)
        if (name == CVObj_GetName(CVDoc_GetObject(doc, i)))
            return CVDoc_GetObject(doc, i);
    ADD_FAILURE() << "no host object " << name;
    return nullptr;
}

std::vector<std::array<float, 2>> FaceUVs(CVObjHandle object, int face) {
    std::vector<float> flat(2 * static_cast<size_t>(CVObj_GetFacePointCount(object, face)));
    CVObj_GetFaceCoordinateArray(object, face, flat.data());
    std::vector<std::array<float, 2>> uvs;
    // Corner k has its pair at 2k and 2k + 1, so three corners turn six floats into three pairs.
    // Testing i + 1 rather than size() - 1 avoids unsigned wrap-around when the face has no
    // corners.
    for (size_t i = 0; i + 1 < flat.size(); i += 2)
        uvs.push_back({flat[i], flat[i + 1]});
    return uvs;
}

} // namespace testsupport
