#pragma once
// Where a take kept in a file of its own ("FileName" of a take) is read
// from: the readers of every version open such a file only in the folder of
// the open file or below it.
#include <string>

namespace fbx {

class FbxIO;

// The file a take names, in the folder of the file `io` has open; empty when
// the name is empty or absolute, has a root or a drive, leaves that folder
// or names a device, so a file cannot send the reader to read elsewhere.
std::string TakeFilePath(const FbxIO& io, const std::string& name);

} // namespace fbx
