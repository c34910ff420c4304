#include "host/module/registry.h"

namespace cvhost {

namespace {

template <typename T>
T* Lookup(const std::unordered_map<const void*, std::unique_ptr<T>>& map, const void* handle) {
    if (handle == nullptr)
        return nullptr;
    auto it = map.find(handle);
    return it == map.end() ? nullptr : it->second.get();
}

} // namespace

Registry& Registry::Get() {
    static Registry registry;
    return registry;
}

Document* Registry::CreateDocument() {
    auto document = std::make_unique<Document>();
    Document* raw = document.get();
    documents_.emplace(raw, std::move(document));
    return raw;
}

void Registry::DestroyDocument(Document* document) {
    if (Lookup(documents_, document) == nullptr)
        return;
    for (Object* object : document->objects)
        objects_.erase(object);
    for (Material* material : document->materials)
        materials_.erase(material);
    documents_.erase(document);
}

Object* Registry::CreateObject() {
    auto object = std::make_unique<Object>();
    object->uniqueId = nextObjectId_++;
    Object* raw = object.get();
    objects_.emplace(raw, std::move(object));
    return raw;
}

Object* Registry::CloneObject(const Object& source) {
    auto object = std::make_unique<Object>(source);
    object->uniqueId = nextObjectId_++;
    object->document = nullptr;
    Object* raw = object.get();
    objects_.emplace(raw, std::move(object));
    return raw;
}

void Registry::DestroyObject(Object* object) {
    if (Lookup(objects_, object) == nullptr)
        return;
    if (object->document != nullptr)
        object->document->ReleaseObject(object);
    objects_.erase(object);
}

Material* Registry::CreateMaterial() {
    auto material = std::make_unique<Material>();
    material->uniqueId = nextMaterialId_++;
    Material* raw = material.get();
    materials_.emplace(raw, std::move(material));
    return raw;
}

void Registry::DestroyMaterial(Material* material) {
    if (Lookup(materials_, material) == nullptr)
        return;
    if (material->document != nullptr)
        material->document->ReleaseMaterial(material);
    materials_.erase(material);
}

Document* Registry::FindDocument(const void* handle) const { return Lookup(documents_, handle); }
Object* Registry::FindObject(const void* handle) const { return Lookup(objects_, handle); }
Material* Registry::FindMaterial(const void* handle) const { return Lookup(materials_, handle); }

Scene* Registry::FindScene(const void* handle) const {
    if (handle == nullptr)
        return nullptr;
    for (const auto& entry : documents_)
        if (&entry.second->scene == handle)
            return &entry.second->scene;
    return nullptr;
}

} // namespace cvhost
