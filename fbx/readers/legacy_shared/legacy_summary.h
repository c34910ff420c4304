#pragma once
// What the 5.x and 6.x readers read alike from a file's header: the
// "Summary" block of its extension sections, the models of its main section
// that tell a template, and the "MetaData" block of a scene information.
#include <functional>
#include <string>

#include "fbx/core/take_info.h"

namespace fbx {

class FbxDocumentInfo;
class FbxIO;
class FbxIOSettings;
class FbxManager;
class FbxStatus;

// Reads the "Summary" block of the last extension section that has one:
// the template and password flags and the content counts into the
// settings, then, for a summary of version 101 or more, the scene
// information through `readSceneInfo`, then the take information. The
// section is closed again. Answers whether a summary was found. Take
// thumbnails are made through the manager (none without one).
bool LegacyReadSummary(FbxIO& io, FbxIOSettings* settings, FbxStatus& status, FbxTakeInfoArray& takes,
                       const std::function<void()>& readSceneInfo, FbxManager* manager);

// From the start of the open section: the password flag and the model count
// into the settings, and the template flag when a model is named
// "~fbxexport~" (after its last ':').
void LegacyReadHeaderModels(FbxIO& io, FbxIOSettings* settings);

// The "MetaData" block of the current block into the information.
void LegacyReadMetaData(FbxIO& io, FbxDocumentInfo& info);

// A scene information block of type "UserData", the current block, into a
// new information object: its version, thumbnail and meta data. Null for
// any other type.
FbxDocumentInfo* LegacyReadUserDataInfo(FbxIO& io, FbxManager& manager, const std::string& type);
// The "SceneInfo" record of the current block, read by `read` from its type;
// null without one.
FbxDocumentInfo* LegacyReadSceneInfoRecord(FbxIO& io,
                                           const std::function<FbxDocumentInfo*(const std::string&)>& read);

} // namespace fbx
