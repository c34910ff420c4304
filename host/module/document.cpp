/*
 * Keeps a document's lists consistent as objects and materials come and go. An item's document
 * pointer changes together with its place in the list, and insertion or release then corrects what
 * depends on it: the current index, the selection, the material indices of faces. The hierarchy is
 * not stored; parents, children and global matrices are worked out from list order and depth at
 * each request.
 */
#include "host/module/document.h"

#include <algorithm>

namespace cvhost {

int Document::IndexOf(const Object* object) const {
    auto it = std::find(objects.begin(), objects.end(), object);
    return it == objects.end() ? -1 : static_cast<int>(it - objects.begin());
}

int Document::IndexOf(const Material* material) const {
    auto it = std::find(materials.begin(), materials.end(), material);
    return it == materials.end() ? -1 : static_cast<int>(it - materials.begin());
}

Object* Document::ObjectAt(int index) const {
    return index >= 0 && static_cast<size_t>(index) < objects.size() ? objects[static_cast<size_t>(index)]
                                                                     : nullptr;
}

Material* Document::MaterialAt(int index) const {
    return index >= 0 && static_cast<size_t>(index) < materials.size() ? materials[static_cast<size_t>(index)]
                                                                       : nullptr;
}

int Document::AddObject(Object* object) {
    // Adding an object a second time gives the index it already has; one that belongs to another
    // document stays there and gives -1.
    if (object->document != nullptr)
        return object->document == this ? IndexOf(object) : -1;
    object->document = this;
    objects.push_back(object);
    return static_cast<int>(objects.size()) - 1;
}

bool Document::InsertObject(Object* object, int index) {
    if (object->document != nullptr || index < 0 || static_cast<size_t>(index) > objects.size())
        return false;
    object->document = this;
    objects.insert(objects.begin() + index, object);
    // Keeps the same object current: with current 2, inserting at 1 or 2 makes it 3. A current
    // index of -1 is below any accepted index and stays.
    if (currentObject >= index)
        ++currentObject;
    return true;
}

void Document::ReleaseObject(Object* object) {
    int index = IndexOf(object);
    if (index < 0)
        return;
    ForgetSelection(object);
    objects.erase(objects.begin() + index);
    object->document = nullptr;
    // When the current object itself goes, its successor takes over the index, or the new last
    // object does: with three objects and current 2, releasing 2 gives 1. Releasing the sole
    // object gives -1.
    if (currentObject > index || currentObject >= static_cast<int>(objects.size()))
        --currentObject;
}

int Document::AddMaterial(Material* material) {
    if (material->document != nullptr)
        return material->document == this ? IndexOf(material) : -1;
    material->document = this;
    materials.push_back(material);
    return static_cast<int>(materials.size()) - 1;
}

void Document::ReleaseMaterial(Material* material) {
    int index = IndexOf(material);
    if (index < 0)
        return;
    materials.erase(materials.begin() + index);
    material->document = nullptr;
    // Faces refer to materials by index, so the gap must be closed in them too: after releasing
    // material 1, a face with 1 gets -1 and a face with 3 gets 2.
    for (Object* object : objects)
        for (size_t f = 0; f < object->faces.size(); ++f) {
            int& material = object->faces.At(f).material;
            if (material == index)
                material = -1;
            else if (material > index)
                --material;
        }
    if (currentMaterial > index || currentMaterial >= static_cast<int>(materials.size()))
        --currentMaterial;
}

int Document::ParentIndex(int index) const {
    const Object* object = ObjectAt(index);
    if (object == nullptr)
        return -1;
    for (int i = index - 1; i >= 0; --i)
        if (objects[static_cast<size_t>(i)]->depth < object->depth)
            return i;
    return -1;
}

std::vector<int> Document::ChildIndices(int index) const {
    std::vector<int> children;
    const Object* object = ObjectAt(index);
    if (object == nullptr)
        return children;
    for (int i = index + 1; i < static_cast<int>(objects.size()); ++i) {
        if (objects[static_cast<size_t>(i)]->depth <= object->depth)
            break;
        // A deeper object need not be a direct child, so its parent is checked. Depths may skip
        // levels: with depths 0, 2, 1, both later objects are children of the first.
        if (ParentIndex(i) == index)
            children.push_back(i);
    }
    return children;
}

Matrix4 Document::GlobalMatrix(int index) const {
    Matrix4 m = IdentityMatrix();
    // Multiplies from the object outwards: its local matrix, then its parent's, up to the top. A
    // negative index gives the identity; any other must be a valid object index, as it is used
    // unchecked.
    for (int i = index; i >= 0; i = ParentIndex(i))
        m = Multiply(m, objects[static_cast<size_t>(i)]->LocalMatrix());
    return m;
}

void Document::ClearSelection() {
    selectedVertices.clear();
    selectedFaces.clear();
    selectedLines.clear();
    selectedUVVertices.clear();
}

void Document::ForgetSelection(const Object* object) {
    auto forget = [object](auto& set) {
        for (auto it = set.begin(); it != set.end();)
            it = std::get<0>(*it) == object ? set.erase(it) : std::next(it);
    };
    forget(selectedVertices);
    forget(selectedFaces);
    forget(selectedLines);
    forget(selectedUVVertices);
}

void* Document::CreateUserData(int size) {
    if (size <= 0)
        return nullptr;
    // The bytes start as zero and keep their address while further buffers are added, until
    // DeleteUserData or the end of the document.
    userData_.push_back(std::make_unique<std::vector<unsigned char>>(static_cast<size_t>(size), 0));
    return userData_.back()->data();
}

bool Document::DeleteUserData(void* data) {
    for (auto it = userData_.begin(); it != userData_.end(); ++it)
        if ((*it)->data() == data) {
            userData_.erase(it);
            return true;
        }
    return false;
}

} // namespace cvhost
