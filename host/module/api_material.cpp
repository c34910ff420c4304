// Materials: shader kind, colour, the light factors, texture names and user
// data. Invalid handles are ignored; getters then answer 0, "" or leave the
// output untouched.
#include <algorithm>
#include <string>

#include "cvapi/cv_api.h"
#include "host/module/cvhost_document_api.h"
#include "host/module/registry.h"

using namespace cvhost;

namespace {

// The pointer to member picks the field, so the getters for alpha and the light factors share one
// handle check.
float GetFactor(CVMatHandle mat, float Material::*field) {
    const Material* m = AsMaterial(mat);
    return m != nullptr ? m->*field : 0.0f;
}

// The value is stored as given, with no clamping to a range.
void SetFactor(CVMatHandle mat, float Material::*field, float value) {
    if (Material* m = AsMaterial(mat))
        m->*field = value;
}

// The pointer leads into the material's own string. It holds until that text is set again or the
// material is destroyed, so a caller that needs it longer must copy it.
const char* GetText(CVMatHandle mat, std::string Material::*field) {
    const Material* m = AsMaterial(mat);
    return m != nullptr ? (m->*field).c_str() : "";
}

// Null clears the text, which is how a texture is taken off a material.
void SetText(CVMatHandle mat, std::string Material::*field, const char* text) {
    if (Material* m = AsMaterial(mat))
        m->*field = text != nullptr ? text : "";
}

} // namespace

// Ends in the same registry call as CVDoc_DeleteMaterial, but needs no document or index.
void CVMat_Delete(CVMatHandle mat) {
    if (Material* m = AsMaterial(mat))
        Registry::Get().DestroyMaterial(m);
}

// An unknown id answers 0, the same as an invalid handle, so 0 alone does not tell the caller
// which case it was.
int CVMat_GetIntValue(CVMatHandle mat, int id) {
    Material* m = AsMaterial(mat);
    if (m == nullptr)
        return 0;
    switch (id) {
    case CV_MAT_SHADER:
        return m->shader;
    case CVHOST_MAT_UNIQUE_ID:
        return m->uniqueId;
    default:
        return 0;
    }
}

// Materials have no float arrays.
void CVMat_GetFloatArray(CVMatHandle, int, float*) {}

const char* CVMat_GetName(CVMatHandle mat) { return GetText(mat, &Material::name); }

// Writes three floats in the order red, green, blue; alpha is a field of its own, read with
// CVMat_GetAlpha.
void CVMat_GetColor(CVMatHandle mat, float* rgb) {
    Material* m = AsMaterial(mat);
    if (m != nullptr && rgb != nullptr)
        std::copy_n(m->color, 3, rgb);
}

float CVMat_GetAlpha(CVMatHandle mat) { return GetFactor(mat, &Material::alpha); }
float CVMat_GetDiffuse(CVMatHandle mat) { return GetFactor(mat, &Material::diffuse); }
float CVMat_GetAmbient(CVMatHandle mat) { return GetFactor(mat, &Material::ambient); }
float CVMat_GetEmission(CVMatHandle mat) { return GetFactor(mat, &Material::emission); }
float CVMat_GetSpecular(CVMatHandle mat) { return GetFactor(mat, &Material::specular); }
float CVMat_GetPower(CVMatHandle mat) { return GetFactor(mat, &Material::power); }
const char* CVMat_GetTextureName(CVMatHandle mat) { return GetText(mat, &Material::texture); }
const char* CVMat_GetAlphaName(CVMatHandle mat) { return GetText(mat, &Material::alphaTexture); }
const char* CVMat_GetBumpName(CVMatHandle mat) { return GetText(mat, &Material::bumpTexture); }

// The shader kind is the one value that can be set. The unique id can be read through
// CVMat_GetIntValue but not changed here, and other ids are ignored.
void CVMat_SetIntValue(CVMatHandle mat, int id, int value) {
    Material* m = AsMaterial(mat);
    if (m != nullptr && id == CV_MAT_SHADER)
        m->shader = value;
}

void CVMat_SetFloatArray(CVMatHandle, int, const float*) {}

void CVMat_SetName(CVMatHandle mat, const char* name) {
    // Null keeps the old name, unlike in the texture setters below, where SetText turns null into
    // an empty string.
    if (name != nullptr)
        SetText(mat, &Material::name, name);
}

// The three components are stored as given, without clamping.
void CVMat_SetColor(CVMatHandle mat, float r, float g, float b) {
    if (Material* m = AsMaterial(mat)) {
        m->color[0] = r;
        m->color[1] = g;
        m->color[2] = b;
    }
}

void CVMat_SetAlpha(CVMatHandle mat, float alpha) { SetFactor(mat, &Material::alpha, alpha); }
void CVMat_SetDiffuse(CVMatHandle mat, float diffuse) { SetFactor(mat, &Material::diffuse, diffuse); }
void CVMat_SetAmbient(CVMatHandle mat, float ambient) { SetFactor(mat, &Material::ambient, ambient); }
void CVMat_SetEmission(CVMatHandle mat, float emission) { SetFactor(mat, &Material::emission, emission); }
void CVMat_SetSpecular(CVMatHandle mat, float specular) { SetFactor(mat, &Material::specular, specular); }
void CVMat_SetPower(CVMatHandle mat, float power) { SetFactor(mat, &Material::power, power); }
// Null or "" removes the texture name. The name is stored as text and no file is looked for;
// CVDoc_FindMappingFile does that.
void CVMat_SetTextureName(CVMatHandle mat, const char* name) { SetText(mat, &Material::texture, name); }
void CVMat_SetAlphaName(CVMatHandle mat, const char* name) { SetText(mat, &Material::alphaTexture, name); }
void CVMat_SetBumpName(CVMatHandle mat, const char* name) { SetText(mat, &Material::bumpTexture, name); }

// The result is the slot number to pass to the other user data calls of this material.
int CVMat_AllocUserData(CVMatHandle mat, int size) {
    Material* m = AsMaterial(mat);
    return m != nullptr ? m->userData.Alloc(size) : 0;
}

void CVMat_FreeUserData(CVMatHandle mat, int slot) {
    if (Material* m = AsMaterial(mat))
        m->userData.Free(slot);
}

// The fixed 0 is the element number. A material has a single element per slot, whereas the vertex
// and face data of an object pass an index in that place. Offset and size are handed on unchecked,
// and a refusal by Read becomes CV_FALSE.
int CVMat_GetUserData(CVMatHandle mat, int slot, void* data, int offset, int size) {
    Material* m = AsMaterial(mat);
    return m != nullptr && m->userData.Read(slot, 0, data, offset, size) ? CV_TRUE : CV_FALSE;
}

// Takes the same slot, offset and size as CVMat_GetUserData, so a block written here can be read
// back with equal arguments.
int CVMat_SetUserData(CVMatHandle mat, int slot, const void* data, int offset, int size) {
    Material* m = AsMaterial(mat);
    return m != nullptr && m->userData.Write(slot, 0, data, offset, size) ? CV_TRUE : CV_FALSE;
}
