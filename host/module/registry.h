#pragma once
// Owner of every document, object and material of the host module, and the
// check of handles: a handle that is null or names nothing alive maps to
// null, so the functions ignore it. Whatever is still alive when the module
// is unloaded is freed then. The last handle found of each kind is
// remembered: callers make long runs of calls on one object, and those
// find it without a search.
#include <memory>
#include <unordered_map>

#include "host/cv_api.h"
#include "host/module/document.h"

namespace cvhost {

class Registry {
public:
    static Registry& Get();

    Document* CreateDocument();
    // Frees the document with its objects and materials.
    void DestroyDocument(Document* document);

    Object* CreateObject();
    Object* CloneObject(const Object& source); // a copy outside any document
    // Takes the object out of its document first.
    void DestroyObject(Object* object);
    Material* CreateMaterial();
    void DestroyMaterial(Material* material);

    Document* FindDocument(const void* handle) const;
    Object* FindObject(const void* handle) const;
    Material* FindMaterial(const void* handle) const;
    Scene* FindScene(const void* handle) const;

private:
    template <typename T> struct Table {
        std::unordered_map<const void*, std::unique_ptr<T>> entries;
        mutable const void* lastHandle = nullptr;
        mutable T* lastFound = nullptr;
        T* Find(const void* handle) const;
        void Erase(const void* handle);
    };
    Table<Document> documents_;
    Table<Object> objects_;
    Table<Material> materials_;
    int nextObjectId_ = 1, nextMaterialId_ = 1;
};

inline Document* AsDocument(CVDocHandle h) { return Registry::Get().FindDocument(h); }
inline Object* AsObject(CVObjHandle h) { return Registry::Get().FindObject(h); }
inline Material* AsMaterial(CVMatHandle h) { return Registry::Get().FindMaterial(h); }
inline Scene* AsScene(CVSceneHandle h) { return Registry::Get().FindScene(h); }

inline CVDocHandle ToHandle(Document* d) { return reinterpret_cast<CVDocHandle>(d); }
inline CVObjHandle ToHandle(Object* o) { return reinterpret_cast<CVObjHandle>(o); }
inline CVMatHandle ToHandle(Material* m) { return reinterpret_cast<CVMatHandle>(m); }
inline CVSceneHandle ToHandle(Scene* s) { return reinterpret_cast<CVSceneHandle>(s); }

} // namespace cvhost
