// What the reader asks of scenes and nodes.
#include "fbx/readers/fbx7/fbx7_reader_impl.h"

namespace fbx {

// Gives the reader empty answers about scenes and nodes: a default class id, null from each cast,
// lookup or creation, and no effect from the clearing, take-info and inherit-type calls, whatever
// is passed in.
FbxClassId FbxFormat7SceneClass() { return FbxClassId(); }
FbxScene* FbxFormat7AsScene(FbxDocument*) { return nullptr; }
FbxObject* FbxFormat7RootNode(FbxScene*) { return nullptr; }
FbxObject* FbxFormat7AsNode(FbxObject*) { return nullptr; }
FbxObject* FbxFormat7CreateNodeIn(FbxObject*, const char*) { return nullptr; }
void FbxFormat7ClearScene(FbxScene*) {}
FbxGlobalSettings* FbxFormat7SceneGlobalSettings(FbxScene*) { return nullptr; }
void FbxFormat7SetTakeInfo(FbxScene*, const FbxTakeInfo&) {}
void FbxFormat7FixInheritType(FbxScene*) {}

} // namespace fbx
