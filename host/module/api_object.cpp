// Objects: vertices, faces with their corner attributes, modelling settings,
// typed values and user data. Invalid handles and indices are ignored;
// getters then answer 0, -1 for an index, or leave the output untouched.
#include <algorithm>

#include "host/cv_api.h"
#include "host/module/cvhost_document_api.h"
#include "host/module/registry.h"

using namespace cvhost;

namespace {

// The object when it has the face; null otherwise.
Object* WithFace(CVObjHandle obj, int face) {
    // AsObject vets the handle first, since HasFace can be asked of a live object only.
    Object* o = AsObject(obj);
    return o != nullptr && o->HasFace(face) ? o : nullptr;
}

// The object when its face has the corner (or the edge that starts there).
Object* WithCorner(CVObjHandle obj, int face, int corner) {
    // The face is settled before the corner, because CornerCount needs a valid face. A negative
    // corner is refused before the cast to size_t, which would make it a huge number.
    Object* o = WithFace(obj, face);
    return o != nullptr && corner >= 0 &&
                   static_cast<size_t>(corner) < o->faces.CornerCount(static_cast<size_t>(face))
               ? o
               : nullptr;
}

// Points at the record inside the face list, so writing through it changes the object. Use it at
// once and do not keep it while faces are added or removed.
FaceList::Record* RecordOf(CVObjHandle obj, int face) {
    Object* o = WithFace(obj, face);
    return o != nullptr ? &o->faces.At(static_cast<size_t>(face)) : nullptr;
}

// Callers use the vertex as an index into positions, weights and vertexIds without a further
// check, so this test is what keeps them in range.
Object* WithVertex(CVObjHandle obj, int vertex) {
    Object* o = AsObject(obj);
    return o != nullptr && o->HasVertex(vertex) ? o : nullptr;
}

// For an invalid handle T() gives 0, 0.0f or false, depending on the field's type.
template <typename T> T Get(CVObjHandle obj, T Object::*field) {
    const Object* o = AsObject(obj);
    return o != nullptr ? o->*field : T();
}

// T is deduced from both the field and the value, so the two types must match exactly. That is why
// CVObj_SetVisible passes a comparison, which is a bool, and not the CVBOOL itself.
template <typename T> void Set(CVObjHandle obj, T Object::*field, T value) {
    if (Object* o = AsObject(obj))
        o->*field = value;
}

// Maps an id to the object's own vector. The getter and the setter both use it, so they accept the
// same ids, and null marks an unknown one.
Vector3* FloatArray(Object& o, int id) {
    switch (id) {
    case CV_OBJ_SCALE:
        return &o.scale;
    case CV_OBJ_ROTATION:
        return &o.rotation;
    case CV_OBJ_TRANSLATION:
        return &o.translation;
    default:
        return nullptr;
    }
}

} // namespace

// Works for an object whether or not it is in a document, as no document is asked for.
void CVObj_Delete(CVObjHandle obj) {
    if (Object* o = AsObject(obj))
        Registry::Get().DestroyObject(o);
}

CVObjHandle CVObj_Clone(CVObjHandle obj) {
    Object* o = AsObject(obj);
    return o != nullptr ? ToHandle(Registry::Get().CloneObject(*o)) : nullptr;
}

// The source is merged into the first object; both handles must be valid or nothing happens.
void CVObj_Merge(CVObjHandle obj, CVObjHandle source) {
    Object* o = AsObject(obj);
    Object* s = AsObject(source);
    if (o != nullptr && s != nullptr)
        o->Merge(*s);
}

void CVObj_Freeze(CVObjHandle obj) {
    if (Object* o = AsObject(obj))
        o->Freeze();
}

// Points into the object's own string, so it holds until the name is set again or the object is
// destroyed.
const char* CVObj_GetName(CVObjHandle obj) {
    Object* o = AsObject(obj);
    return o != nullptr ? o->name.c_str() : "";
}

int CVObj_GetVertexCount(CVObjHandle obj) {
    Object* o = AsObject(obj);
    return o != nullptr ? o->VertexCount() : 0;
}

void CVObj_GetVertex(CVObjHandle obj, int vertex, float* point) {
    Object* o = WithVertex(obj, vertex);
    // Positions lie in one flat array with three floats per vertex, so vertex 5 starts at element
    // 15.
    if (o != nullptr && point != nullptr)
        std::copy_n(&o->positions[3 * static_cast<size_t>(vertex)], 3, point);
}

// Overwrites the three coordinates in place; the vertex keeps its index, id and weight.
void CVObj_SetVertex(CVObjHandle obj, int vertex, const float* point) {
    Object* o = WithVertex(obj, vertex);
    if (o != nullptr && point != nullptr)
        std::copy_n(point, 3, &o->positions[3 * static_cast<size_t>(vertex)]);
}

// Gives the object's own storage, not a copy. Do not hold it across calls that add or remove
// vertices. An object without vertices gives null, since data() of an empty array need not be
// null.
const float* CVObj_GetVertexArray(CVObjHandle obj) {
    Object* o = AsObject(obj);
    return o != nullptr && !o->positions.empty() ? o->positions.data() : nullptr;
}

int CVObj_GetFaceCount(CVObjHandle obj) {
    Object* o = AsObject(obj);
    return o != nullptr ? o->FaceCount() : 0;
}

int CVObj_GetFacePointCount(CVObjHandle obj, int face) {
    Object* o = WithFace(obj, face);
    return o != nullptr ? static_cast<int>(o->faces.CornerCount(static_cast<size_t>(face))) : 0;
}

// The array has as many entries as CVObj_GetFacePointCount reports, and it belongs to the face
// list, so it should be read before the faces change.
const int* CVObj_GetFacePointArray(CVObjHandle obj, int face) {
    Object* o = WithFace(obj, face);
    return o != nullptr ? o->faces.Points(static_cast<size_t>(face)) : nullptr;
}

// Two floats are written per corner, so a quad needs room for 8. The caller should size the buffer
// from CVObj_GetFacePointCount.
void CVObj_GetFaceCoordinateArray(CVObjHandle obj, int face, float* coords) {
    Object* o = WithFace(obj, face);
    if (o != nullptr && coords != nullptr)
        std::copy_n(o->faces.Coords(static_cast<size_t>(face)),
                    2 * o->faces.CornerCount(static_cast<size_t>(face)), coords);
}

int CVObj_GetFaceMaterial(CVObjHandle obj, int face) {
    const FaceList::Record* f = RecordOf(obj, face);
    return f != nullptr ? f->material : -1;
}

// A missing face answers 0, while CVObj_GetFaceMaterial answers -1, because a material number is
// an index and 0 is a real one.
int CVObj_GetFaceUniqueID(CVObjHandle obj, int face) {
    const FaceList::Record* f = RecordOf(obj, face);
    return f != nullptr ? f->uniqueId : 0;
}

// Searches face by face and returns the first match, so looking up many ids this way costs a scan
// for each.
int CVObj_GetFaceIndexFromUniqueID(CVObjHandle obj, int uniqueId) {
    if (Object* o = AsObject(obj))
        for (int f = 0; f < o->FaceCount(); ++f)
            if (o->faces.At(static_cast<size_t>(f)).uniqueId == uniqueId)
                return f;
    return -1;
}

// Null leaves the old name in place, and the new name is not compared with those of other objects;
// CVDoc_GetUnusedObjectName finds a free one.
void CVObj_SetName(CVObjHandle obj, const char* name) {
    Object* o = AsObject(obj);
    if (o != nullptr && name != nullptr)
        o->name = name;
}

int CVObj_AddVertex(CVObjHandle obj, const float* point) {
    Object* o = AsObject(obj);
    return o != nullptr && point != nullptr ? o->AddVertex(point) : -1;
}

void CVObj_DeleteVertex(CVObjHandle obj, int vertex) {
    if (Object* o = WithVertex(obj, vertex)) {
        // RemoveVertices takes one flag per vertex. Deleting vertex 2 of 4 passes false, false,
        // true, false. The flags are built anew on each call, so deleting many vertices singly
        // costs a full pass for each.
        std::vector<bool> removed(static_cast<size_t>(o->VertexCount()), false);
        removed[static_cast<size_t>(vertex)] = true;
        o->RemoveVertices(removed);
    }
}

int CVObj_GetVertexRefCount(CVObjHandle obj, int vertex) {
    Object* o = WithVertex(obj, vertex);
    return o != nullptr ? o->VertexRefCount(vertex) : 0;
}

// The ids lie in an array parallel to the vertices: entry n belongs to vertex n.
int CVObj_GetVertexUniqueID(CVObjHandle obj, int vertex) {
    Object* o = WithVertex(obj, vertex);
    return o != nullptr ? o->vertexIds[static_cast<size_t>(vertex)] : 0;
}

int CVObj_GetVertexIndexFromUniqueID(CVObjHandle obj, int uniqueId) {
    if (Object* o = AsObject(obj)) {
        auto it = std::find(o->vertexIds.begin(), o->vertexIds.end(), uniqueId);
        // The distance from the start is the vertex index: with ids 11, 14, 9, the id 9 gives 2.
        if (it != o->vertexIds.end())
            return static_cast<int>(it - o->vertexIds.begin());
    }
    return -1;
}

// The number of faces that use the vertex; up to maxFaces of them are written.
int CVObj_GetVertexRelatedFaces(CVObjHandle obj, int vertex, int* faces, int maxFaces) {
    Object* o = WithVertex(obj, vertex);
    if (o == nullptr)
        return 0;
    // The full count is returned even when fewer are written: with 6 faces and maxFaces 4, four
    // are written and 6 is returned. A caller can therefore pass null first to learn the size it
    // needs.
    std::vector<int> related = o->FacesUsing(vertex);
    if (faces != nullptr && maxFaces > 0)
        std::copy_n(related.begin(), std::min(related.size(), static_cast<size_t>(maxFaces)), faces);
    return static_cast<int>(related.size());
}

float CVObj_GetVertexWeight(CVObjHandle obj, int vertex) {
    Object* o = WithVertex(obj, vertex);
    return o != nullptr ? o->weights[static_cast<size_t>(vertex)] : 0.0f;
}

// The weight is stored as given, with no range check.
void CVObj_SetVertexWeight(CVObjHandle obj, int vertex, float weight) {
    if (Object* o = WithVertex(obj, vertex))
        o->weights[static_cast<size_t>(vertex)] = weight;
}

// Copies the weight and the vertex user data within one object. The position and the unique id of
// the target stay its own.
void CVObj_CopyVertexAttribute(CVObjHandle obj, int target, int source) {
    Object* o = AsObject(obj);
    if (o == nullptr || !o->HasVertex(target) || !o->HasVertex(source))
        return;
    o->weights[static_cast<size_t>(target)] = o->weights[static_cast<size_t>(source)];
    o->vertexUserData.CopyElement(target, source);
}

// The array must hold count vertex indices. They are handed on as they are, and the result is what
// Object::AddFace answers, or -1 when the arguments are refused here.
int CVObj_AddFace(CVObjHandle obj, int count, const int* vertices) {
    Object* o = AsObject(obj);
    return o != nullptr && count > 0 && vertices != nullptr ? o->AddFace(count, vertices) : -1;
}

// The face index is not checked here but passed on to Object::RemoveFace. A deleteVertices value
// other than CV_FALSE counts as yes.
void CVObj_DeleteFace(CVObjHandle obj, int face, CVBOOL deleteVertices) {
    if (Object* o = AsObject(obj))
        o->RemoveFace(face, deleteVertices != CV_FALSE);
}

void CVObj_InvertFace(CVObjHandle obj, int face) {
    if (Object* o = AsObject(obj))
        o->InvertFace(face);
}

// The material number is stored without being compared with the document's list, so -1, the answer
// for a missing face, can be stored too.
void CVObj_SetFaceMaterial(CVObjHandle obj, int face, int material) {
    if (FaceList::Record* f = RecordOf(obj, face))
        f->material = material;
}

// Reads two floats per corner, so the array must hold 8 for a quad. The layout is the one that
// CVObj_GetFaceCoordinateArray writes.
void CVObj_SetFaceCoordinateArray(CVObjHandle obj, int face, const float* coords) {
    Object* o = WithFace(obj, face);
    if (o != nullptr && coords != nullptr)
        std::copy_n(coords, 2 * o->faces.CornerCount(static_cast<size_t>(face)),
                    o->faces.Coords(static_cast<size_t>(face)));
}

// The vertex argument is a corner of the face, 0 to 2 in a triangle, not an index into the
// object's vertices. Two faces that share a vertex can thus colour it differently.
unsigned CVObj_GetFaceVertexColor(CVObjHandle obj, int face, int vertex) {
    Object* o = WithCorner(obj, face, vertex);
    return o != nullptr ? o->faces.Color(static_cast<size_t>(face), static_cast<size_t>(vertex)) : 0u;
}

void CVObj_SetFaceVertexColor(CVObjHandle obj, int face, int vertex, unsigned color) {
    if (Object* o = WithCorner(obj, face, vertex))
        o->faces.SetColor(static_cast<size_t>(face), static_cast<size_t>(vertex), color);
}

float CVObj_GetFaceEdgeCrease(CVObjHandle obj, int face, int edge) {
    Object* o = WithCorner(obj, face, edge);
    return o != nullptr ? o->faces.Crease(static_cast<size_t>(face), static_cast<size_t>(edge)) : 0.0f;
}

// Edge n starts at corner n, so a face has as many edges as corners. The crease is set for this
// face alone; a neighbour that shares the edge is not touched here.
void CVObj_SetFaceEdgeCrease(CVObjHandle obj, int face, int edge, float crease) {
    if (Object* o = WithCorner(obj, face, edge))
        o->faces.SetCrease(static_cast<size_t>(face), static_cast<size_t>(edge), crease);
}

// A missing face reads as hidden.
CVBOOL CVObj_GetFaceVisible(CVObjHandle obj, int face) {
    const FaceList::Record* f = RecordOf(obj, face);
    return f != nullptr && f->visible ? CV_TRUE : CV_FALSE;
}

void CVObj_SetFaceVisible(CVObjHandle obj, int face, CVBOOL visible) {
    // The comparison reduces the CVBOOL to a plain true or false before it is stored.
    if (FaceList::Record* f = RecordOf(obj, face))
        f->visible = visible != CV_FALSE;
}

int CVObj_OptimizeVertex(CVObjHandle obj, float distance) {
    Object* o = AsObject(obj);
    // The test is written so that a NaN distance fails it too and gives 0, just as a negative one
    // does. A distance of 0 is allowed.
    return o != nullptr && distance >= 0.0f ? o->OptimizeVertices(distance) : 0;
}

void CVObj_Compact(CVObjHandle obj) {
    if (Object* o = AsObject(obj))
        o->Compact();
}

// An invalid handle reads as hidden, since Get then answers false.
CVBOOL CVObj_GetVisible(CVObjHandle obj) { return Get(obj, &Object::visible) ? CV_TRUE : CV_FALSE; }
void CVObj_SetVisible(CVObjHandle obj, CVBOOL visible) { Set(obj, &Object::visible, visible != CV_FALSE); }
// This and the settings that follow, down to the lathe segment, are stored and returned as they
// are, without range checks or conversion.
int CVObj_GetPatchType(CVObjHandle obj) { return Get(obj, &Object::patchType); }
void CVObj_SetPatchType(CVObjHandle obj, int type) { Set(obj, &Object::patchType, type); }
int CVObj_GetPatchSegment(CVObjHandle obj) { return Get(obj, &Object::patchSegment); }
void CVObj_SetPatchSegment(CVObjHandle obj, int segment) { Set(obj, &Object::patchSegment, segment); }
int CVObj_GetShading(CVObjHandle obj) { return Get(obj, &Object::shading); }
void CVObj_SetShading(CVObjHandle obj, int shading) { Set(obj, &Object::shading, shading); }
float CVObj_GetSmoothAngle(CVObjHandle obj) { return Get(obj, &Object::smoothAngle); }
void CVObj_SetSmoothAngle(CVObjHandle obj, float angle) { Set(obj, &Object::smoothAngle, angle); }
int CVObj_GetMirrorType(CVObjHandle obj) { return Get(obj, &Object::mirrorType); }
void CVObj_SetMirrorType(CVObjHandle obj, int type) { Set(obj, &Object::mirrorType, type); }
int CVObj_GetMirrorAxis(CVObjHandle obj) { return Get(obj, &Object::mirrorAxis); }
void CVObj_SetMirrorAxis(CVObjHandle obj, int axis) { Set(obj, &Object::mirrorAxis, axis); }
float CVObj_GetMirrorDistance(CVObjHandle obj) { return Get(obj, &Object::mirrorDistance); }
void CVObj_SetMirrorDistance(CVObjHandle obj, float distance) { Set(obj, &Object::mirrorDistance, distance); }
int CVObj_GetLatheType(CVObjHandle obj) { return Get(obj, &Object::latheType); }
void CVObj_SetLatheType(CVObjHandle obj, int type) { Set(obj, &Object::latheType, type); }
int CVObj_GetLatheAxis(CVObjHandle obj) { return Get(obj, &Object::latheAxis); }
void CVObj_SetLatheAxis(CVObjHandle obj, int axis) { Set(obj, &Object::latheAxis, axis); }
int CVObj_GetLatheSegment(CVObjHandle obj) { return Get(obj, &Object::latheSegment); }
void CVObj_SetLatheSegment(CVObjHandle obj, int segment) { Set(obj, &Object::latheSegment, segment); }

// Depth 0, an unknown id and an invalid handle share the answer 0.
int CVObj_GetIntValue(CVObjHandle obj, int id) {
    Object* o = AsObject(obj);
    if (o == nullptr)
        return 0;
    switch (id) {
    case CV_OBJ_DEPTH:
        return o->depth;
    case CVHOST_OBJ_UNIQUE_ID:
        return o->uniqueId;
    default:
        return 0;
    }
}

// Writes three floats for scale, rotation or translation. An unknown id leaves the output
// untouched, so the caller should fill it beforehand.
void CVObj_GetFloatArray(CVObjHandle obj, int id, float* values) {
    Object* o = AsObject(obj);
    Vector3* array = o != nullptr ? FloatArray(*o, id) : nullptr;
    if (array != nullptr && values != nullptr)
        std::copy(array->begin(), array->end(), values);
}

// Depth is the one value that can be set, and a negative one is ignored. The unique id can be read
// but not changed here. The document's hierarchy goes by depth, so a new depth can give this
// object and others different parents.
void CVObj_SetIntValue(CVObjHandle obj, int id, int value) {
    Object* o = AsObject(obj);
    if (o != nullptr && id == CV_OBJ_DEPTH && value >= 0)
        o->depth = value;
}

// Replaces all three components at once; to change one, read the array first and write it back.
void CVObj_SetFloatArray(CVObjHandle obj, int id, const float* values) {
    Object* o = AsObject(obj);
    Vector3* array = o != nullptr ? FloatArray(*o, id) : nullptr;
    if (array != nullptr && values != nullptr)
        std::copy_n(values, 3, array->begin());
}

// An object has three separate stores, for itself, its vertices and its faces. A slot number is
// meaningful just in the store that gave it out.
int CVObj_AllocUserData(CVObjHandle obj, int size) {
    Object* o = AsObject(obj);
    return o != nullptr ? o->userData.Alloc(size) : 0;
}

void CVObj_FreeUserData(CVObjHandle obj, int slot) {
    if (Object* o = AsObject(obj))
        o->userData.Free(slot);
}

// The fixed 0 is the element number, as the object's own store has a single element per slot.
int CVObj_GetUserData(CVObjHandle obj, int slot, void* data, int offset, int size) {
    Object* o = AsObject(obj);
    return o != nullptr && o->userData.Read(slot, 0, data, offset, size) ? CV_TRUE : CV_FALSE;
}

int CVObj_SetUserData(CVObjHandle obj, int slot, const void* data, int offset, int size) {
    Object* o = AsObject(obj);
    return o != nullptr && o->userData.Write(slot, 0, data, offset, size) ? CV_TRUE : CV_FALSE;
}

// One call serves the whole object; the vertex is named later, when the data is read or written.
int CVObj_AllocVertexUserData(CVObjHandle obj, int size) {
    Object* o = AsObject(obj);
    return o != nullptr ? o->vertexUserData.Alloc(size) : 0;
}

void CVObj_FreeVertexUserData(CVObjHandle obj, int slot) {
    if (Object* o = AsObject(obj))
        o->vertexUserData.Free(slot);
}

// WithVertex checks the vertex before it is used as the element number. Slot, offset and size are
// left to Read, whose refusal becomes CV_FALSE.
int CVObj_GetVertexUserData(CVObjHandle obj, int slot, int vertex, void* data, int offset, int size) {
    Object* o = WithVertex(obj, vertex);
    return o != nullptr && o->vertexUserData.Read(slot, vertex, data, offset, size) ? CV_TRUE : CV_FALSE;
}

// The data belongs to the vertex's index in this store, and CVObj_CopyVertexAttribute carries it
// over to another vertex.
int CVObj_SetVertexUserData(CVObjHandle obj, int slot, int vertex, const void* data, int offset, int size) {
    Object* o = WithVertex(obj, vertex);
    return o != nullptr && o->vertexUserData.Write(slot, vertex, data, offset, size) ? CV_TRUE : CV_FALSE;
}

int CVObj_AllocFaceUserData(CVObjHandle obj, int size) {
    Object* o = AsObject(obj);
    return o != nullptr ? o->faceUserData.Alloc(size) : 0;
}

void CVObj_FreeFaceUserData(CVObjHandle obj, int slot) {
    if (Object* o = AsObject(obj))
        o->faceUserData.Free(slot);
}

// HasFace must come before Read in the chain, so that a bad face index never reaches the store.
int CVObj_GetFaceUserData(CVObjHandle obj, int slot, int face, void* data, int offset, int size) {
    Object* o = AsObject(obj);
    return o != nullptr && o->HasFace(face) && o->faceUserData.Read(slot, face, data, offset, size)
               ? CV_TRUE
               : CV_FALSE;
}

// The checks are those of the getter, so a block written for a face can be read back with the same
// arguments.
int CVObj_SetFaceUserData(CVObjHandle obj, int slot, int face, const void* data, int offset, int size) {
    Object* o = AsObject(obj);
    return o != nullptr && o->HasFace(face) && o->faceUserData.Write(slot, face, data, offset, size)
               ? CV_TRUE
               : CV_FALSE;
}
