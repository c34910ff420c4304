#pragma once
// The block names of the 6.x layer elements of a texture channel (14 to 30);
// null for another channel.

namespace fbx {

const char* Fbx6TextureBlockName(int channel);
const char* Fbx6UVBlockName(int channel);

} // namespace fbx
