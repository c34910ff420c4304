/*
 * Owns documents, objects and materials in tables keyed by their own addresses, and those
 * addresses serve as the handles. A handle is only compared with the keys and not dereferenced
 * until it is found, so a stale one yields null. Creation puts the new item into its table, and
 * destruction looks it up, detaches it from its document and then erases it.
 */
#include "host/module/registry.h"

namespace cvhost {

template <typename T> T* Registry::Table<T>::Find(const void* handle) const {
    if (handle == nullptr)
        return nullptr;
    if (handle == lastHandle)
        return lastFound;
    auto it = entries.find(handle);
    if (it == entries.end())
        return nullptr;
    // Only hits are remembered; a failed search leaves the previous entry in place.
    lastHandle = handle;
    lastFound = it->second.get();
    return lastFound;
}

template <typename T> void Registry::Table<T>::Erase(const void* handle) {
    // Without this, Find would go on returning the freed item for its old handle.
    if (handle == lastHandle) {
        lastHandle = nullptr;
        lastFound = nullptr;
    }
    entries.erase(handle);
}

Registry& Registry::Get() {
    static Registry registry;
    return registry;
}

Document* Registry::CreateDocument() {
    auto document = std::make_unique<Document>();
    // Taken first, because the unique_ptr is moved into the table.
    Document* raw = document.get();
    documents_.entries.emplace(raw, std::move(document));
    return raw;
}

void Registry::DestroyDocument(Document* document) {
    if (documents_.Find(document) == nullptr)
        return;
    // Items are erased directly, since DestroyObject would call back into the document while its
    // list is being walked. The document goes last because it holds the lists.
    for (Object* object : document->objects)
        objects_.Erase(object);
    for (Material* material : document->materials)
        materials_.Erase(material);
    documents_.Erase(document);
}

Object* Registry::CreateObject() {
    auto object = std::make_unique<Object>();
    object->uniqueId = nextObjectId_++;
    Object* raw = object.get();
    objects_.entries.emplace(raw, std::move(object));
    return raw;
}

Object* Registry::CloneObject(const Object& source) {
    auto object = std::make_unique<Object>(source);
    object->uniqueId = nextObjectId_++;
    // The copy brings along the source's document pointer, though that document does not list it.
    object->document = nullptr;
    Object* raw = object.get();
    objects_.entries.emplace(raw, std::move(object));
    return raw;
}

void Registry::DestroyObject(Object* object) {
    if (objects_.Find(object) == nullptr)
        return;
    // The document lists its objects by pointer, so it must let go before the object is freed.
    if (object->document != nullptr)
        object->document->ReleaseObject(object);
    objects_.Erase(object);
}

Material* Registry::CreateMaterial() {
    auto material = std::make_unique<Material>();
    material->uniqueId = nextMaterialId_++;
    Material* raw = material.get();
    materials_.entries.emplace(raw, std::move(material));
    return raw;
}

void Registry::DestroyMaterial(Material* material) {
    if (materials_.Find(material) == nullptr)
        return;
    if (material->document != nullptr)
        material->document->ReleaseMaterial(material);
    materials_.Erase(material);
}

Document* Registry::FindDocument(const void* handle) const { return documents_.Find(handle); }
Object* Registry::FindObject(const void* handle) const { return objects_.Find(handle); }
Material* Registry::FindMaterial(const void* handle) const { return materials_.Find(handle); }

// A scene is a member of its document, so its address is compared with that of each document's
// scene, and it lives just as long as the document.
Scene* Registry::FindScene(const void* handle) const {
    if (handle == nullptr)
        return nullptr;
    for (const auto& entry : documents_.entries)
        if (&entry.second->scene == handle)
            return &entry.second->scene;
    return nullptr;
}

} // namespace cvhost
