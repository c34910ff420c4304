/*
 * Declares a flat C boundary between host and plug-in: documents, objects and materials cross it
 * as opaque handles, and geometry as plain arrays. A plug-in creates an object or a material,
 * fills it through the calls that take its handle, and adds it to a document, where it can then be
 * reached by index or by unique ID. C linkage keeps the exported names unmangled, which binding by
 * name depends on. Such names carry no argument types, so a signature changed on one side only
 * still binds and then passes its arguments wrongly.
 */
#pragma once
// The Corvane host's plug-in interface as the stand-in host provides it: the
// handle types and the 171 host functions that a plug-in binds by name.
// Texts are 8-bit and NUL-terminated; points are three floats (x, y, z);
// texture coordinates are (u, v) float pairs; matrices are sixteen floats,
// row by row, translation in the fourth row; colours are 0xAABBGGRR.

#ifdef __cplusplus
extern "C" {
#endif

// A plain int, so that C and C++ callers agree on its size. It can hold values other than 1, so
// test a result for non-zero instead of comparing it with CV_TRUE.
typedef int CVBOOL;
#define CV_FALSE 0
#define CV_TRUE 1

// The structs behind the handles are left incomplete here, so a plug-in can store and pass a
// handle but not look inside it. Each kind has its own struct tag, which lets the compiler reject
// a material handle where an object handle is expected; void* would accept both.
typedef struct CVDocument_* CVDocHandle;
typedef struct CVObject_* CVObjHandle;
typedef struct CVMaterial_* CVMatHandle;
typedef struct CVScene_* CVSceneHandle;
typedef struct CVXmlElem_* CVXmlElemHandle;
typedef struct CVWidget_* CVWidgetHandle;

// Value ids of CVObj_GetIntValue / CVObj_SetIntValue and CVObj_SetFloatArray.
#define CV_OBJ_DEPTH 0x101
// This id and the next two name float arrays, not ints, so they belong with CVObj_SetFloatArray
// and not with CVObj_SetIntValue.
#define CV_OBJ_SCALE 0x301
#define CV_OBJ_ROTATION 0x302
#define CV_OBJ_TRANSLATION 0x303
// Value id of CVMat_GetIntValue / CVMat_SetIntValue: the shader kind.
#define CV_MAT_SHADER 0x101
// Selectors of CVMatrix_FloatValue.
#define CV_MATRIX_SCALE 0x101
// Not interchangeable with the object ids: rotation is 0x102 here but 0x302 there. The number
// 0x101 even serves three times, as object depth, shader kind and matrix scale, so only the
// function called gives an id its meaning.
#define CV_MATRIX_ROTATION 0x102
#define CV_MATRIX_TRANSLATION 0x103

#if defined(CV_BUILDING_HOST)
#if defined(_WIN32)
// Puts the functions into the export table of the host's module, where a lookup by name can find
// them.
#define CV_HOST_API __declspec(dllexport)
#else
// Keeps the functions visible to a lookup by name even when the host is built with hidden symbols
// by default.
#define CV_HOST_API __attribute__((visibility("default")))
#endif
#else
#define CV_HOST_API
#endif

// Application services.
CV_HOST_API void* CV_GetWindowHandle(void);
// Takes no document, so the new object belongs to none until it is passed to CVDoc_AddObject or
// CVDoc_InsertObject. The same goes for CV_CreateMaterial and CVDoc_AddMaterial.
CV_HOST_API CVObjHandle CV_CreateObject(void);
CV_HOST_API CVMatHandle CV_CreateMaterial(void);
// The chosen name comes back in the caller's own buffer, whose capacity is given by size; the
// return value tells whether there is a name to use.
CV_HOST_API CVBOOL CV_ShowFileDialog(CVBOOL save, const char* filter, char* fileName, int size);
// Converts the three floats in place, so a caller that still needs the original point must copy it
// first. CV_ExportAxis works the same way.
CV_HOST_API void CV_ImportAxis(float* point);
CV_HOST_API void CV_ExportAxis(float* point);
CV_HOST_API void* CV_LoadImage(const char* fileName);
CV_HOST_API const char* CV_GetSystemPath(int which);
CV_HOST_API void CV_RefreshView(CVDocHandle doc);
CV_HOST_API int CV_StationCallback(unsigned productId, unsigned pluginId, int id, void* option);
CV_HOST_API int CV_SendMessage(unsigned productId, unsigned pluginId, const char* description,
                               const char* message);

// The document.
CV_HOST_API int CVDoc_GetObjectCount(CVDocHandle doc);
CV_HOST_API CVObjHandle CVDoc_GetObject(CVDocHandle doc, int index);
// Indices and unique IDs are both plain ints, so the compiler does not notice when one is passed
// for the other. CVDoc_GetObject takes the index, this one the ID; materials, vertices and faces
// have the same two ways of lookup.
CV_HOST_API CVObjHandle CVDoc_GetObjectFromUniqueID(CVDocHandle doc, int uniqueId);
CV_HOST_API int CVDoc_GetCurrentObjectIndex(CVDocHandle doc);
CV_HOST_API void CVDoc_SetCurrentObjectIndex(CVDocHandle doc, int index);
CV_HOST_API int CVDoc_AddObject(CVDocHandle doc, CVObjHandle obj);
// Works by index, while CVObj_Delete takes a handle and no document. CVDoc_GetObjectIndex gives
// the index for a handle.
CV_HOST_API void CVDoc_DeleteObject(CVDocHandle doc, int index);
CV_HOST_API int CVDoc_GetObjectIndex(CVDocHandle doc, CVObjHandle obj);
// The result is written to name, with size as its capacity; base is only read.
CV_HOST_API void CVDoc_GetUnusedObjectName(CVDocHandle doc, const char* base, char* name, int size);
CV_HOST_API int CVDoc_GetMaterialCount(CVDocHandle doc);
CV_HOST_API CVMatHandle CVDoc_GetMaterial(CVDocHandle doc, int index);
CV_HOST_API CVMatHandle CVDoc_GetMaterialFromUniqueID(CVDocHandle doc, int uniqueId);
CV_HOST_API int CVDoc_GetCurrentMaterialIndex(CVDocHandle doc);
CV_HOST_API void CVDoc_SetCurrentMaterialIndex(CVDocHandle doc, int index);
CV_HOST_API int CVDoc_AddMaterial(CVDocHandle doc, CVMatHandle mat);
CV_HOST_API void CVDoc_DeleteMaterial(CVDocHandle doc, int index);
CV_HOST_API void CVDoc_GetUnusedMaterialName(CVDocHandle doc, const char* base, char* name, int size);
CV_HOST_API void CVDoc_Compact(CVDocHandle doc);
CV_HOST_API void CVDoc_ClearSelect(CVDocHandle doc);
CV_HOST_API void CVDoc_AddSelectVertex(CVDocHandle doc, CVObjHandle obj, int vertex);
CV_HOST_API void CVDoc_DeleteSelectVertex(CVDocHandle doc, CVObjHandle obj, int vertex);
CV_HOST_API CVBOOL CVDoc_IsSelectVertex(CVDocHandle doc, CVObjHandle obj, int vertex);
// A line is named by its two end vertices and not by an edge number, unlike the crease functions,
// which take a face and an edge of it.
CV_HOST_API void CVDoc_AddSelectLine(CVDocHandle doc, CVObjHandle obj, int vertex1, int vertex2);
CV_HOST_API void CVDoc_DeleteSelectLine(CVDocHandle doc, CVObjHandle obj, int vertex1, int vertex2);
CV_HOST_API CVBOOL CVDoc_IsSelectLine(CVDocHandle doc, CVObjHandle obj, int vertex1, int vertex2);
CV_HOST_API void CVDoc_AddSelectFace(CVDocHandle doc, CVObjHandle obj, int face);
CV_HOST_API void CVDoc_DeleteSelectFace(CVDocHandle doc, CVObjHandle obj, int face);
CV_HOST_API CVBOOL CVDoc_IsSelectFace(CVDocHandle doc, CVObjHandle obj, int face);
// Needs the face as well as the vertex, because texture coordinates are stored for each face: one
// vertex can have different coordinates in two neighbouring faces.
CV_HOST_API void CVDoc_AddSelectUVVertex(CVDocHandle doc, CVObjHandle obj, int face, int vertex);
CV_HOST_API void CVDoc_DeleteSelectUVVertex(CVDocHandle doc, CVObjHandle obj, int face, int vertex);
CV_HOST_API CVBOOL CVDoc_IsSelectUVVertex(CVDocHandle doc, CVObjHandle obj, int face, int vertex);
CV_HOST_API CVBOOL CVDoc_FindMappingFile(CVDocHandle doc, const char* fileName, char* path, int size);
CV_HOST_API CVSceneHandle CVDoc_GetScene(CVDocHandle doc);
CV_HOST_API void* CVDoc_GetMappingImage(CVDocHandle doc, const char* fileName);
CV_HOST_API CVObjHandle CVDoc_GetParentObject(CVDocHandle doc, CVObjHandle obj);
CV_HOST_API int CVDoc_GetChildObjectCount(CVDocHandle doc, CVObjHandle obj);
CV_HOST_API CVObjHandle CVDoc_GetChildObject(CVDocHandle doc, CVObjHandle obj, int index);
// The caller provides room for sixteen floats; the translation lands in elements 12 to 14. Nothing
// is returned, so a failure is not reported to the caller.
CV_HOST_API void CVDoc_GetGlobalMatrix(CVDocHandle doc, CVObjHandle obj, float* matrix);
CV_HOST_API void CVDoc_GetGlobalInverseMatrix(CVDocHandle doc, CVObjHandle obj, float* matrix);
CV_HOST_API void CVDoc_InsertObject(CVDocHandle doc, CVObjHandle obj, int index);
// Returns a pointer to be given back through CVDoc_DeleteUserData, unlike the user data of objects
// and materials, which is reached through slot numbers.
CV_HOST_API void* CVDoc_CreateUserData(CVDocHandle doc, int size);
CV_HOST_API void CVDoc_DeleteUserData(CVDocHandle doc, void* data);
// Reads 3 * count floats and writes to the caller's array, which maxIndices bounds. A simple
// polygon of n corners splits into n - 2 triangles, so five corners call for room for 9 indices.
CV_HOST_API int CVDoc_Triangulate(CVDocHandle doc, const float* points, int count, int* indices,
                                  int maxIndices);

// The view scene.
CV_HOST_API void CVScene_InitSize(CVSceneHandle scene, int width, int height);
CV_HOST_API void CVScene_GetProjMatrix(CVSceneHandle scene, float* matrix);
CV_HOST_API void CVScene_GetViewMatrix(CVSceneHandle scene, float* matrix);
// No length is passed, so the array must be large enough for whatever the selector returns; the
// same holds for CVScene_IntValue.
CV_HOST_API int CVScene_FloatValue(CVSceneHandle scene, int selector, float* values);
CV_HOST_API CVBOOL CVScene_GetVisibleFace(CVSceneHandle scene, CVObjHandle obj, int face);
CV_HOST_API int CVScene_IntValue(CVSceneHandle scene, int selector, int* values);

// Objects.
CV_HOST_API void CVObj_Delete(CVObjHandle obj);
CV_HOST_API CVObjHandle CVObj_Clone(CVObjHandle obj);
CV_HOST_API void CVObj_Merge(CVObjHandle obj, CVObjHandle source);
CV_HOST_API void CVObj_Freeze(CVObjHandle obj);
CV_HOST_API const char* CVObj_GetName(CVObjHandle obj);
CV_HOST_API int CVObj_GetVertexCount(CVObjHandle obj);
CV_HOST_API void CVObj_GetVertex(CVObjHandle obj, int vertex, float* point);
CV_HOST_API void CVObj_SetVertex(CVObjHandle obj, int vertex, const float* point);
// Three floats a vertex, so vertex 2 starts at element 6. The array is const: changes go through
// CVObj_SetVertex.
CV_HOST_API const float* CVObj_GetVertexArray(CVObjHandle obj);
CV_HOST_API int CVObj_GetFaceCount(CVObjHandle obj);
CV_HOST_API int CVObj_GetFacePointCount(CVObjHandle obj, int face);
CV_HOST_API const int* CVObj_GetFacePointArray(CVObjHandle obj, int face);
// Writes one (u, v) pair for each corner and takes no length, so size the array from
// CVObj_GetFacePointCount first: a face of four corners needs 8 floats.
// CVObj_SetFaceCoordinateArray reads the same layout.
CV_HOST_API void CVObj_GetFaceCoordinateArray(CVObjHandle obj, int face, float* coords);
CV_HOST_API int CVObj_GetFaceMaterial(CVObjHandle obj, int face);
CV_HOST_API int CVObj_GetFaceUniqueID(CVObjHandle obj, int face);
CV_HOST_API int CVObj_GetFaceIndexFromUniqueID(CVObjHandle obj, int uniqueId);
CV_HOST_API void CVObj_SetName(CVObjHandle obj, const char* name);
CV_HOST_API int CVObj_AddVertex(CVObjHandle obj, const float* point);
CV_HOST_API void CVObj_DeleteVertex(CVObjHandle obj, int vertex);
CV_HOST_API int CVObj_GetVertexRefCount(CVObjHandle obj, int vertex);
CV_HOST_API int CVObj_GetVertexUniqueID(CVObjHandle obj, int vertex);
CV_HOST_API int CVObj_GetVertexIndexFromUniqueID(CVObjHandle obj, int uniqueId);
CV_HOST_API int CVObj_GetVertexRelatedFaces(CVObjHandle obj, int vertex, int* faces, int maxFaces);
CV_HOST_API float CVObj_GetVertexWeight(CVObjHandle obj, int vertex);
CV_HOST_API void CVObj_SetVertexWeight(CVObjHandle obj, int vertex, float weight);
CV_HOST_API void CVObj_CopyVertexAttribute(CVObjHandle obj, int target, int source);
// The vertices are indices into this object, so they must be added first; count gives the number
// of corners, 3 for a triangle.
CV_HOST_API int CVObj_AddFace(CVObjHandle obj, int count, const int* vertices);
CV_HOST_API void CVObj_DeleteFace(CVObjHandle obj, int face, CVBOOL deleteVertices);
CV_HOST_API void CVObj_InvertFace(CVObjHandle obj, int face);
CV_HOST_API void CVObj_SetFaceMaterial(CVObjHandle obj, int face, int material);
CV_HOST_API void CVObj_SetFaceCoordinateArray(CVObjHandle obj, int face, const float* coords);
CV_HOST_API unsigned CVObj_GetFaceVertexColor(CVObjHandle obj, int face, int vertex);
// Red sits in the lowest byte, so opaque red is 0xFF0000FF, not 0xFFFF0000. Material colours are
// passed as separate floats instead.
CV_HOST_API void CVObj_SetFaceVertexColor(CVObjHandle obj, int face, int vertex, unsigned color);
CV_HOST_API float CVObj_GetFaceEdgeCrease(CVObjHandle obj, int face, int edge);
CV_HOST_API void CVObj_SetFaceEdgeCrease(CVObjHandle obj, int face, int edge, float crease);
CV_HOST_API CVBOOL CVObj_GetFaceVisible(CVObjHandle obj, int face);
CV_HOST_API void CVObj_SetFaceVisible(CVObjHandle obj, int face, CVBOOL visible);
CV_HOST_API int CVObj_OptimizeVertex(CVObjHandle obj, float distance);
CV_HOST_API void CVObj_Compact(CVObjHandle obj);
CV_HOST_API CVBOOL CVObj_GetVisible(CVObjHandle obj);
CV_HOST_API void CVObj_SetVisible(CVObjHandle obj, CVBOOL visible);
CV_HOST_API int CVObj_GetPatchType(CVObjHandle obj);
CV_HOST_API void CVObj_SetPatchType(CVObjHandle obj, int type);
CV_HOST_API int CVObj_GetPatchSegment(CVObjHandle obj);
CV_HOST_API void CVObj_SetPatchSegment(CVObjHandle obj, int segment);
CV_HOST_API int CVObj_GetShading(CVObjHandle obj);
CV_HOST_API void CVObj_SetShading(CVObjHandle obj, int shading);
CV_HOST_API float CVObj_GetSmoothAngle(CVObjHandle obj);
CV_HOST_API void CVObj_SetSmoothAngle(CVObjHandle obj, float angle);
CV_HOST_API int CVObj_GetMirrorType(CVObjHandle obj);
CV_HOST_API void CVObj_SetMirrorType(CVObjHandle obj, int type);
CV_HOST_API int CVObj_GetMirrorAxis(CVObjHandle obj);
CV_HOST_API void CVObj_SetMirrorAxis(CVObjHandle obj, int axis);
CV_HOST_API float CVObj_GetMirrorDistance(CVObjHandle obj);
CV_HOST_API void CVObj_SetMirrorDistance(CVObjHandle obj, float distance);
CV_HOST_API int CVObj_GetLatheType(CVObjHandle obj);
CV_HOST_API void CVObj_SetLatheType(CVObjHandle obj, int type);
CV_HOST_API int CVObj_GetLatheAxis(CVObjHandle obj);
CV_HOST_API void CVObj_SetLatheAxis(CVObjHandle obj, int axis);
CV_HOST_API int CVObj_GetLatheSegment(CVObjHandle obj);
CV_HOST_API void CVObj_SetLatheSegment(CVObjHandle obj, int segment);
CV_HOST_API int CVObj_GetIntValue(CVObjHandle obj, int id);
CV_HOST_API void CVObj_GetFloatArray(CVObjHandle obj, int id, float* values);
CV_HOST_API void CVObj_SetIntValue(CVObjHandle obj, int id, int value);
CV_HOST_API void CVObj_SetFloatArray(CVObjHandle obj, int id, const float* values);
// Returns the slot that the get, set and free calls expect. Offset and size pick out a part of the
// block, so a single field can be read or written alone: offset 8 with size 4 covers bytes 8 to
// 11.
CV_HOST_API int CVObj_AllocUserData(CVObjHandle obj, int size);
CV_HOST_API void CVObj_FreeUserData(CVObjHandle obj, int slot);
CV_HOST_API int CVObj_GetUserData(CVObjHandle obj, int slot, void* data, int offset, int size);
CV_HOST_API int CVObj_SetUserData(CVObjHandle obj, int slot, const void* data, int offset, int size);
// One slot serves the vertices of the object, and the accessors take the vertex as a further
// argument. These slots have their own free call, so do not mix them with object or face slots.
CV_HOST_API int CVObj_AllocVertexUserData(CVObjHandle obj, int size);
CV_HOST_API void CVObj_FreeVertexUserData(CVObjHandle obj, int slot);
CV_HOST_API int CVObj_GetVertexUserData(CVObjHandle obj, int slot, int vertex, void* data, int offset,
                                        int size);
CV_HOST_API int CVObj_SetVertexUserData(CVObjHandle obj, int slot, int vertex, const void* data, int offset,
                                        int size);
CV_HOST_API int CVObj_AllocFaceUserData(CVObjHandle obj, int size);
CV_HOST_API void CVObj_FreeFaceUserData(CVObjHandle obj, int slot);
CV_HOST_API int CVObj_GetFaceUserData(CVObjHandle obj, int slot, int face, void* data, int offset, int size);
CV_HOST_API int CVObj_SetFaceUserData(CVObjHandle obj, int slot, int face, const void* data, int offset,
                                      int size);

// Materials.
CV_HOST_API void CVMat_Delete(CVMatHandle mat);
CV_HOST_API int CVMat_GetIntValue(CVMatHandle mat, int id);
CV_HOST_API void CVMat_GetFloatArray(CVMatHandle mat, int id, float* values);
// Returns a pointer to read-only text instead of filling a buffer; this interface has no call to
// free it.
CV_HOST_API const char* CVMat_GetName(CVMatHandle mat);
CV_HOST_API void CVMat_GetColor(CVMatHandle mat, float* rgb);
CV_HOST_API float CVMat_GetAlpha(CVMatHandle mat);
CV_HOST_API float CVMat_GetDiffuse(CVMatHandle mat);
CV_HOST_API float CVMat_GetAmbient(CVMatHandle mat);
CV_HOST_API float CVMat_GetEmission(CVMatHandle mat);
CV_HOST_API float CVMat_GetSpecular(CVMatHandle mat);
CV_HOST_API float CVMat_GetPower(CVMatHandle mat);
CV_HOST_API const char* CVMat_GetTextureName(CVMatHandle mat);
CV_HOST_API const char* CVMat_GetAlphaName(CVMatHandle mat);
CV_HOST_API const char* CVMat_GetBumpName(CVMatHandle mat);
CV_HOST_API void CVMat_SetIntValue(CVMatHandle mat, int id, int value);
CV_HOST_API void CVMat_SetFloatArray(CVMatHandle mat, int id, const float* values);
CV_HOST_API void CVMat_SetName(CVMatHandle mat, const char* name);
CV_HOST_API void CVMat_SetColor(CVMatHandle mat, float r, float g, float b);
CV_HOST_API void CVMat_SetAlpha(CVMatHandle mat, float alpha);
CV_HOST_API void CVMat_SetDiffuse(CVMatHandle mat, float diffuse);
CV_HOST_API void CVMat_SetAmbient(CVMatHandle mat, float ambient);
CV_HOST_API void CVMat_SetEmission(CVMatHandle mat, float emission);
CV_HOST_API void CVMat_SetSpecular(CVMatHandle mat, float specular);
CV_HOST_API void CVMat_SetPower(CVMatHandle mat, float power);
CV_HOST_API void CVMat_SetTextureName(CVMatHandle mat, const char* name);
CV_HOST_API void CVMat_SetAlphaName(CVMatHandle mat, const char* name);
CV_HOST_API void CVMat_SetBumpName(CVMatHandle mat, const char* name);
CV_HOST_API int CVMat_AllocUserData(CVMatHandle mat, int size);
CV_HOST_API void CVMat_FreeUserData(CVMatHandle mat, int slot);
CV_HOST_API int CVMat_GetUserData(CVMatHandle mat, int slot, void* data, int offset, int size);
CV_HOST_API int CVMat_SetUserData(CVMatHandle mat, int slot, const void* data, int offset, int size);

// Matrices, XML elements of document files, widgets of station plug-ins.
CV_HOST_API int CVMatrix_FloatValue(const float* matrix, int selector, float* values);
// The selector decides what type value must point to, and void* hides a mismatch from the
// compiler. CVWidget_Value follows the same pattern.
CV_HOST_API int CVXmlElem_Value(CVXmlElemHandle elem, int selector, void* value);
CV_HOST_API int CVWidget_Value(CVWidgetHandle widget, int selector, void* value);

#ifdef __cplusplus
}
#endif
