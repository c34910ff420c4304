#pragma once
// The FBX reader format of the IO registry: its information, option-group and
// create callbacks. The create callback decides between the generations of FBX
// readers by opening the file with a probe reader of each generation in turn,
// 5.x, then 6.x, then 7.x, and reading its version: a major version below 6
// takes the 5.x reader, 6 the 6.x reader, 7 the 7.x reader.
#include "fbx/import/io_plugin_registry.h"

namespace fbx {

class FbxStatus;

const void* FbxReaderFbxInfo(int query, int index);
// Adds the group "Import|AdvOptGrp|FileFormat|Fbx" with its options, unless
// it exists already or its parent does not.
void FbxReaderFbxIOSettings(FbxIOSettings& settings, const FbxReaderEntry& entry);
// A new reader for the importer's file, or null when no reader reads it. A
// file refused for a version of 8 or more keeps the refusal (status code 6)
// in the importer's status; a file whose version a probe read but that no
// reader reads leaves that version with the importer (SetProbedFileVersion).
FbxReader* FbxReaderFbxCreate(FbxManager& manager, FbxIOBase& importer, int subId, int id);

} // namespace fbx
