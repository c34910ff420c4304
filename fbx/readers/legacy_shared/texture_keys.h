#pragma once
// What the comparisons of textures read, as values that order and hash, so
// that the readers find equal textures through a map instead of comparing
// each texture with every other. Two textures that compare equal have equal
// keys; a texture holding a NaN where the comparison reads a number equals
// no texture, itself included, and has no key.
#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace fbx {

class FbxFileTexture;
class FbxTexture;

// The placement that FbxTexture::operator== compares: the name without its
// trailing digits and spaces, and the numbers and codes of the mapping.
struct FbxTextureSettingsKey {
    std::string nameStem;
    std::array<double, 12> numbers{}; // -0 stored as +0, as == compares them
    std::array<int, 10> codes{};

    bool operator<(const FbxTextureSettingsKey& other) const;
    bool operator==(const FbxTextureSettingsKey& other) const;
    std::size_t Hash() const;
};

// What FbxFileTexture::operator== compares besides the placement.
struct FbxFileTextureKey {
    FbxTextureSettingsKey settings;
    bool useMaterial = false;
    std::string fileName;
    std::string mediaName;

    bool operator<(const FbxFileTextureKey& other) const;
};

std::optional<FbxTextureSettingsKey> FbxTextureSettingsKeyOf(const FbxTexture& texture);
std::optional<FbxFileTextureKey> FbxFileTextureKeyOf(const FbxFileTexture& texture);

} // namespace fbx
