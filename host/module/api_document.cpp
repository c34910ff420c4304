// The document: its objects and materials, the selection, the object
// hierarchy by depth, user data blocks and polygon triangulation.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/cv_api.h"
#include "host/module/registry.h"
#include "host/module/triangulate.h"

using namespace cvhost;

namespace {

// Copies at most size - 1 bytes and then the terminator, so a longer text is cut: "abcdef" with
// size 4 becomes "abc". A null buffer or a size below 1 writes nothing.
void CopyText(const std::string& text, char* out, int size) {
    if (out == nullptr || size <= 0)
        return;
    // The early return has ruled out size 0, so subtracting 1 from the unsigned value cannot wrap
    // round.
    size_t length = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}

// Tries the base itself, then the base with 2, 3 and so on until no item has that name. With "box"
// and "box2" in the list, "box" gives "box3". A null base counts as an empty stem. Objects and
// materials are searched in separate lists, so one of each may share a name.
template <typename Item> std::string UnusedName(const std::vector<Item*>& items, const char* base) {
    std::string stem = base != nullptr ? base : "";
    auto used = [&items](const std::string& name) {
        return std::any_of(items.begin(), items.end(),
                           [&name](const Item* item) { return item->name == name; });
    };
    std::string name = stem;
    // Numbering starts at 2 because the bare stem stands for the first.
    for (int n = 2; used(name); ++n)
        name = stem + std::to_string(n);
    return name;
}

// The object when both handles are alive and the object is in the document.
Object* MemberObject(CVDocHandle doc, CVObjHandle obj) {
    // Both handles are resolved before the owner is compared. An object that is alive but belongs
    // to another document, or to none, gives null, so callers may use o->document without a
    // further test.
    Document* d = AsDocument(doc);
    Object* o = AsObject(obj);
    return d != nullptr && o != nullptr && o->document == d ? o : nullptr;
}

// The corner is a position within the face, not a vertex index: a quad has corners 0 to 3. HasFace
// must come first because CornerCount is asked about that face, and the sign test must precede the
// cast, which would turn -1 into a huge number.
bool IsCorner(const Object& o, int face, int corner) {
    return o.HasFace(face) && corner >= 0 &&
           static_cast<size_t>(corner) < o.faces.CornerCount(static_cast<size_t>(face));
}

// Builds the key of a selected line with the smaller vertex first, so that the pairs 7, 3 and 3, 7
// name the same line. Adding, deleting and testing must all build their keys here, or a line added
// one way round would not be found the other way.
std::tuple<const Object*, int, int> Line(const Object* o, int vertex1, int vertex2) {
    return {o, std::min(vertex1, vertex2), std::max(vertex1, vertex2)};
}

} // namespace

int CVDoc_GetObjectCount(CVDocHandle doc) {
    Document* d = AsDocument(doc);
    return d != nullptr ? static_cast<int>(d->objects.size()) : 0;
}

// The index is a position in the document's list, while CVDoc_GetObjectFromUniqueID looks for the
// id stored in the object.
CVObjHandle CVDoc_GetObject(CVDocHandle doc, int index) {
    Document* d = AsDocument(doc);
    return d != nullptr ? ToHandle(d->ObjectAt(index)) : nullptr;
}

// Walks the list from the front and returns the first match, so the cost grows with the number of
// objects. Null means no object has the id or the document is invalid.
CVObjHandle CVDoc_GetObjectFromUniqueID(CVDocHandle doc, int uniqueId) {
    if (Document* d = AsDocument(doc))
        for (Object* o : d->objects)
            if (o->uniqueId == uniqueId)
                return ToHandle(o);
    return nullptr;
}

int CVDoc_GetCurrentObjectIndex(CVDocHandle doc) {
    Document* d = AsDocument(doc);
    return d != nullptr ? d->currentObject : -1;
}

// An index at which the document has no object leaves the current one as it was.
void CVDoc_SetCurrentObjectIndex(CVDocHandle doc, int index) {
    Document* d = AsDocument(doc);
    if (d != nullptr && d->ObjectAt(index) != nullptr)
        d->currentObject = index;
}

// Returns what Document::AddObject answers, or -1 when either handle is invalid.
int CVDoc_AddObject(CVDocHandle doc, CVObjHandle obj) {
    Document* d = AsDocument(doc);
    Object* o = AsObject(obj);
    return d != nullptr && o != nullptr ? d->AddObject(o) : -1;
}

// Goes through the registry, as CVObj_Delete does, so the object itself is destroyed rather than
// just taken off the list. Handles to it must not be used afterwards.
void CVDoc_DeleteObject(CVDocHandle doc, int index) {
    Document* d = AsDocument(doc);
    if (d != nullptr && d->ObjectAt(index) != nullptr)
        Registry::Get().DestroyObject(d->ObjectAt(index));
}

// Gives -1 for an object that is alive but not in this document.
int CVDoc_GetObjectIndex(CVDocHandle doc, CVObjHandle obj) {
    Object* o = MemberObject(doc, obj);
    return o != nullptr ? o->document->IndexOf(o) : -1;
}

// With an invalid document the buffer is left untouched, not even terminated, so the caller should
// set it beforehand.
void CVDoc_GetUnusedObjectName(CVDocHandle doc, const char* base, char* name, int size) {
    if (Document* d = AsDocument(doc))
        CopyText(UnusedName(d->objects, base), name, size);
}

int CVDoc_GetMaterialCount(CVDocHandle doc) {
    Document* d = AsDocument(doc);
    return d != nullptr ? static_cast<int>(d->materials.size()) : 0;
}

CVMatHandle CVDoc_GetMaterial(CVDocHandle doc, int index) {
    Document* d = AsDocument(doc);
    return d != nullptr ? ToHandle(d->MaterialAt(index)) : nullptr;
}

// Searches like CVDoc_GetObjectFromUniqueID, but in the material list.
CVMatHandle CVDoc_GetMaterialFromUniqueID(CVDocHandle doc, int uniqueId) {
    if (Document* d = AsDocument(doc))
        for (Material* m : d->materials)
            if (m->uniqueId == uniqueId)
                return ToHandle(m);
    return nullptr;
}

int CVDoc_GetCurrentMaterialIndex(CVDocHandle doc) {
    Document* d = AsDocument(doc);
    return d != nullptr ? d->currentMaterial : -1;
}

void CVDoc_SetCurrentMaterialIndex(CVDocHandle doc, int index) {
    Document* d = AsDocument(doc);
    if (d != nullptr && d->MaterialAt(index) != nullptr)
        d->currentMaterial = index;
}

int CVDoc_AddMaterial(CVDocHandle doc, CVMatHandle mat) {
    Document* d = AsDocument(doc);
    Material* m = AsMaterial(mat);
    return d != nullptr && m != nullptr ? d->AddMaterial(m) : -1;
}

// Destroys the material through the registry, the same way as CVMat_Delete.
void CVDoc_DeleteMaterial(CVDocHandle doc, int index) {
    Document* d = AsDocument(doc);
    if (d != nullptr && d->MaterialAt(index) != nullptr)
        Registry::Get().DestroyMaterial(d->MaterialAt(index));
}

void CVDoc_GetUnusedMaterialName(CVDocHandle doc, const char* base, char* name, int size) {
    if (Document* d = AsDocument(doc))
        CopyText(UnusedName(d->materials, base), name, size);
}

// Compacts the objects of this document one by one; CVObj_Compact does the same for a single
// object.
void CVDoc_Compact(CVDocHandle doc) {
    if (Document* d = AsDocument(doc))
        for (Object* o : d->objects)
            o->Compact();
}

void CVDoc_ClearSelect(CVDocHandle doc) {
    if (Document* d = AsDocument(doc))
        d->ClearSelection();
}

// The selection is kept in the document as pairs of object and vertex index, so equal indices in
// two objects do not clash.
void CVDoc_AddSelectVertex(CVDocHandle doc, CVObjHandle obj, int vertex) {
    Object* o = MemberObject(doc, obj);
    if (o != nullptr && o->HasVertex(vertex))
        o->document->selectedVertices.insert({o, vertex});
}

// No range check is needed here, since erasing a pair that is not selected changes nothing.
void CVDoc_DeleteSelectVertex(CVDocHandle doc, CVObjHandle obj, int vertex) {
    if (Object* o = MemberObject(doc, obj))
        o->document->selectedVertices.erase({o, vertex});
}

CVBOOL CVDoc_IsSelectVertex(CVDocHandle doc, CVObjHandle obj, int vertex) {
    Object* o = MemberObject(doc, obj);
    return o != nullptr && o->document->selectedVertices.count({o, vertex}) > 0 ? CV_TRUE : CV_FALSE;
}

// A line needs two different vertices of the object. Faces are not consulted, so the two need not
// be joined by an edge.
void CVDoc_AddSelectLine(CVDocHandle doc, CVObjHandle obj, int vertex1, int vertex2) {
    Object* o = MemberObject(doc, obj);
    if (o != nullptr && o->HasVertex(vertex1) && o->HasVertex(vertex2) && vertex1 != vertex2)
        o->document->selectedLines.insert(Line(o, vertex1, vertex2));
}

void CVDoc_DeleteSelectLine(CVDocHandle doc, CVObjHandle obj, int vertex1, int vertex2) {
    if (Object* o = MemberObject(doc, obj))
        o->document->selectedLines.erase(Line(o, vertex1, vertex2));
}

// The vertices may be given in either order, because Line sorts them as it did when the line was
// added.
CVBOOL CVDoc_IsSelectLine(CVDocHandle doc, CVObjHandle obj, int vertex1, int vertex2) {
    Object* o = MemberObject(doc, obj);
    return o != nullptr && o->document->selectedLines.count(Line(o, vertex1, vertex2)) > 0 ? CV_TRUE
                                                                                           : CV_FALSE;
}

void CVDoc_AddSelectFace(CVDocHandle doc, CVObjHandle obj, int face) {
    Object* o = MemberObject(doc, obj);
    if (o != nullptr && o->HasFace(face))
        o->document->selectedFaces.insert({o, face});
}

void CVDoc_DeleteSelectFace(CVDocHandle doc, CVObjHandle obj, int face) {
    if (Object* o = MemberObject(doc, obj))
        o->document->selectedFaces.erase({o, face});
}

CVBOOL CVDoc_IsSelectFace(CVDocHandle doc, CVObjHandle obj, int face) {
    Object* o = MemberObject(doc, obj);
    return o != nullptr && o->document->selectedFaces.count({o, face}) > 0 ? CV_TRUE : CV_FALSE;
}

// The vertex argument is a corner of the face. Texture coordinates belong to corners, so a vertex
// shared by two faces has a separate entry for each.
void CVDoc_AddSelectUVVertex(CVDocHandle doc, CVObjHandle obj, int face, int vertex) {
    Object* o = MemberObject(doc, obj);
    if (o != nullptr && IsCorner(*o, face, vertex))
        o->document->selectedUVVertices.insert({o, face, vertex});
}

void CVDoc_DeleteSelectUVVertex(CVDocHandle doc, CVObjHandle obj, int face, int vertex) {
    if (Object* o = MemberObject(doc, obj))
        o->document->selectedUVVertices.erase({o, face, vertex});
}

CVBOOL CVDoc_IsSelectUVVertex(CVDocHandle doc, CVObjHandle obj, int face, int vertex) {
    Object* o = MemberObject(doc, obj);
    return o != nullptr && o->document->selectedUVVertices.count({o, face, vertex}) > 0 ? CV_TRUE : CV_FALSE;
}

// A mapping file is found when it can be opened under the name given.
CVBOOL CVDoc_FindMappingFile(CVDocHandle doc, const char* fileName, char* path, int size) {
    if (AsDocument(doc) == nullptr || fileName == nullptr || *fileName == '\0')
        return CV_FALSE;
    // The file is opened just to learn whether it can be read, and closed again at once. A
    // relative name is therefore resolved against the working directory of the process.
    std::FILE* file = std::fopen(fileName, "rb");
    if (file == nullptr)
        return CV_FALSE;
    std::fclose(file);
    // The name is handed back as given, cut to the buffer if need be. A null path still ends in
    // CV_TRUE, which lets a caller merely ask whether the file can be opened.
    CopyText(fileName, path, size);
    return CV_TRUE;
}

// The scene is part of the document, so its handle must not outlive the document.
CVSceneHandle CVDoc_GetScene(CVDocHandle doc) {
    Document* d = AsDocument(doc);
    return d != nullptr ? ToHandle(&d->scene) : nullptr;
}

void* CVDoc_GetMappingImage(CVDocHandle, const char*) { return nullptr; }

// Goes from the object to its index, from there to the parent's index, and back to an object.
CVObjHandle CVDoc_GetParentObject(CVDocHandle doc, CVObjHandle obj) {
    Object* o = MemberObject(doc, obj);
    if (o == nullptr)
        return nullptr;
    Document* d = o->document;
    return ToHandle(d->ObjectAt(d->ParentIndex(d->IndexOf(o))));
}

int CVDoc_GetChildObjectCount(CVDocHandle doc, CVObjHandle obj) {
    Object* o = MemberObject(doc, obj);
    return o != nullptr ? static_cast<int>(o->document->ChildIndices(o->document->IndexOf(o)).size()) : 0;
}

// The index counts among the children, not in the document: with children at document indices 4
// and 7, index 1 gives the object at 7. The child list is built anew on each call.
CVObjHandle CVDoc_GetChildObject(CVDocHandle doc, CVObjHandle obj, int index) {
    Object* o = MemberObject(doc, obj);
    if (o == nullptr || index < 0)
        return nullptr;
    std::vector<int> children = o->document->ChildIndices(o->document->IndexOf(o));
    return static_cast<size_t>(index) < children.size()
               ? ToHandle(o->document->ObjectAt(children[static_cast<size_t>(index)]))
               : nullptr;
}

// Writes a whole Matrix4, so the caller must provide room for all its elements. With an invalid
// object the output stays as it was.
void CVDoc_GetGlobalMatrix(CVDocHandle doc, CVObjHandle obj, float* matrix) {
    Object* o = MemberObject(doc, obj);
    if (o == nullptr || matrix == nullptr)
        return;
    Matrix4 m = o->document->GlobalMatrix(o->document->IndexOf(o));
    std::copy(m.begin(), m.end(), matrix);
}

void CVDoc_GetGlobalInverseMatrix(CVDocHandle doc, CVObjHandle obj, float* matrix) {
    Object* o = MemberObject(doc, obj);
    if (o == nullptr || matrix == nullptr)
        return;
    Matrix4 inverse;
    Invert(o->document->GlobalMatrix(o->document->IndexOf(o)), inverse);
    std::copy(inverse.begin(), inverse.end(), matrix);
}

// The index is passed on without a check here; Document::InsertObject decides what it means.
void CVDoc_InsertObject(CVDocHandle doc, CVObjHandle obj, int index) {
    Document* d = AsDocument(doc);
    Object* o = AsObject(obj);
    if (d != nullptr && o != nullptr)
        d->InsertObject(o, index);
}

// The block comes from this document and goes back through CVDoc_DeleteUserData on the same
// document.
void* CVDoc_CreateUserData(CVDocHandle doc, int size) {
    Document* d = AsDocument(doc);
    return d != nullptr ? d->CreateUserData(size) : nullptr;
}

void CVDoc_DeleteUserData(CVDocHandle doc, void* data) {
    if (Document* d = AsDocument(doc))
        d->DeleteUserData(data);
}

// Writes the triangles' corner indices when they all fit; their count, or 0.
int CVDoc_Triangulate(CVDocHandle, const float* points, int count, int* indices, int maxIndices) {
    // Fewer than three points make no triangle. The document handle is not looked at, so the
    // result depends on the points alone.
    if (points == nullptr || indices == nullptr || count < 3)
        return 0;
    std::vector<int> triangles = TriangulatePolygon(points, count);
    // A negative maxIndices is raised to 0 before the cast, as it would otherwise become a huge
    // limit. It is all or nothing: a result of 6 indices with room for 5 writes none and returns
    // 0.
    if (triangles.size() > static_cast<size_t>(std::max(maxIndices, 0)))
        return 0;
    std::copy(triangles.begin(), triangles.end(), indices);
    return static_cast<int>(triangles.size());
}
