#pragma once
// Helpers the source files of the 6.x reader share.
#include <cstddef>
#include <vector>

namespace fbx {

class FbxClassId;
class FbxDocument;
class FbxManager;
class FbxIO;
class FbxObject;

// Whether the document is a scene (the steps of a read that only scenes have).
bool Fbx6IsScene(const FbxObject* document);

// The scene classes the reader makes and asks, found by name; invalid or
// null while they are not registered.
FbxClassId Fbx6NodeClass(const FbxManager& manager);
// Empties a scene for a read: every source but the root node goes, and new
// global settings come.
void Fbx6ClearScene(FbxDocument* scene);
FbxObject* Fbx6SceneRootNode(FbxDocument* scene);
// The first global settings among the document's sources.
FbxObject* Fbx6SceneGlobalSettings(FbxDocument* scene);

// The node attribute of a node, where property entries of the attribute
// ('N') go; null for an object that is no node or a node without one.
FbxObject* Fbx6NodeAttributeOf(FbxObject* object);

// Every value of the current field as doubles (ints): a whole array value,
// or the field's separate values one after the other. The copy outlives the
// field.
void Fbx6ReadDoubles(FbxIO& io, std::vector<double>& out);
// The same without a copy when the field holds one array of doubles: its
// values, valid until the field ends; otherwise the values read into
// `scratch`. `count` is the number of values.
const double* Fbx6FieldDoubles(FbxIO& io, std::vector<double>& scratch, size_t& count);
const int* Fbx6FieldInts(FbxIO& io, std::vector<int>& scratch, size_t& count);
void Fbx6ReadInts(FbxIO& io, std::vector<int>& out);

} // namespace fbx
