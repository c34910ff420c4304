#pragma once
// Helpers the source files of the 6.x reader share.

namespace fbx {

class FbxClassId;
class FbxDocument;
class FbxManager;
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

} // namespace fbx
