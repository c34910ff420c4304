#pragma once
// The host's in-memory document: the objects and materials added to it, in
// order, the selection and the view scene. Objects and materials are owned
// by the Registry; a document only lists them.
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "host/module/material.h"
#include "host/module/object.h"
#include "host/module/transform.h"

namespace cvhost {

struct Scene {
    int width = 0, height = 0;
};

class Document {
public:
    std::vector<Object*> objects;
    std::vector<Material*> materials;
    int currentObject = -1, currentMaterial = -1;
    Scene scene;
    std::string text; // the last text handed out about this document

    int IndexOf(const Object* object) const;
    int IndexOf(const Material* material) const;
    Object* ObjectAt(int index) const;
    Material* MaterialAt(int index) const;

    // Adds or inserts an object that belongs to no document; its index, or -1.
    int AddObject(Object* object);
    bool InsertObject(Object* object, int index);
    void ReleaseObject(Object* object); // takes it out of the list, not deleted
    int AddMaterial(Material* material);
    // Takes it out of the list; faces that used it lose their material and
    // faces of later materials follow the renumbering.
    void ReleaseMaterial(Material* material);

    // The nearest earlier object of smaller depth; -1 at the top.
    int ParentIndex(int index) const;
    std::vector<int> ChildIndices(int index) const;
    Matrix4 GlobalMatrix(int index) const;

    // Selection: vertices, lines (unordered vertex pairs), faces and UV
    // vertices (face corners) of objects in the document.
    std::set<std::tuple<const Object*, int>> selectedVertices, selectedFaces;
    std::set<std::tuple<const Object*, int, int>> selectedLines, selectedUVVertices;
    void ClearSelection();
    void ForgetSelection(const Object* object);

    void* CreateUserData(int size);
    bool DeleteUserData(void* data);

private:
    std::vector<std::unique_ptr<std::vector<unsigned char>>> userData_;
};

} // namespace cvhost
