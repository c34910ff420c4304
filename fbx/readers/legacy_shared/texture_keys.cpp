/*
 * Reduces textures to plain values that a map can look up. FbxTextureSettingsKeyOf copies the
 * name, placement and mapping codes out of a texture; FbxFileTextureKeyOf starts from that key and
 * adds what it reads from a file texture. A NaN among the numbers makes either of them return no
 * key, so the result has to be tested before use. The keys hold copies: a texture changed
 * afterwards needs a new key.
 */
#include "fbx/readers/legacy_shared/texture_keys.h"

#include <cmath>
#include <functional>
#include <tuple>

#include "fbx/core/property.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/texture.h"

namespace fbx {

namespace {

// The name as the texture comparison reads it: without a trailing run of
// digits and white space.
std::string NameStem(const std::string& name) {
    // Works from the back, so digits inside the name stay: "Wood2 Dark 03" gives "Wood2 Dark", and
    // a name of digits alone gives an empty stem.
    std::size_t end = name.size();
    while (end > 0) {
        const char c = name[end - 1];
        if (!(c >= '0' && c <= '9') && c != ' ' && c != '\t' && c != '\n' && c != '\v' && c != '\f' &&
            c != '\r')
            break;
        --end;
    }
    return name.substr(0, end);
}

// The old seed is shifted into each step, so the same values in another order normally give
// another hash.
void Mix(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

} // namespace

bool FbxTextureSettingsKey::operator<(const FbxTextureSettingsKey& other) const {
    return std::tie(nameStem, numbers, codes) < std::tie(other.nameStem, other.numbers, other.codes);
}

bool FbxTextureSettingsKey::operator==(const FbxTextureSettingsKey& other) const {
    return nameStem == other.nameStem && numbers == other.numbers && codes == other.codes;
}

// Takes in only members that operator== compares, so equal keys hash alike; hashing anything else
// would make a hashed map miss equal keys.
std::size_t FbxTextureSettingsKey::Hash() const {
    std::size_t seed = std::hash<std::string>()(nameStem);
    for (double number : numbers)
        Mix(seed, std::hash<double>()(number));
    for (int code : codes)
        Mix(seed, std::hash<int>()(code));
    return seed;
}

bool FbxFileTextureKey::operator<(const FbxFileTextureKey& other) const {
    // The settings are ordered first, through their own operator<; each later member decides only
    // when those before it tie.
    return std::tie(settings, useMaterial, fileName, mediaName) <
           std::tie(other.settings, other.useMaterial, other.fileName, other.mediaName);
}

std::optional<FbxTextureSettingsKey> FbxTextureSettingsKeyOf(const FbxTexture& texture) {
    FbxTextureSettingsKey key;
    key.nameStem = NameStem(texture.GetNameAsString());
    const FbxDouble3 translation = texture.Translation.Get<FbxDouble3>();
    const FbxDouble3 scaling = texture.Scaling.Get<FbxDouble3>();
    const FbxDouble3 rotation = texture.Rotation.Get<FbxDouble3>();
    // Placement is two-dimensional: the third translation and scaling
    // components take no part.
    const double numbers[12] = {translation[0],
                                translation[1],
                                scaling[0],
                                scaling[1],
                                rotation[0],
                                rotation[1],
                                rotation[2],
                                texture.Alpha.Get<FbxDouble>(),
                                texture.GetUVScaling()[0],
                                texture.GetUVScaling()[1],
                                texture.GetUVTranslation()[0],
                                texture.GetUVTranslation()[1]};
    for (std::size_t i = 0; i < key.numbers.size(); ++i) {
        // A NaN is neither less nor greater than any number, so operator< would take it as
        // equivalent to all of them and the order of a map would break.
        if (std::isnan(numbers[i]))
            return std::nullopt;
        key.numbers[i] = numbers[i] == 0.0 ? 0.0 : numbers[i];
    }
    key.codes = {texture.GetCropping(0),
                 texture.GetCropping(1),
                 texture.GetCropping(2),
                 texture.GetCropping(3),
                 texture.GetAlphaSource(),
                 texture.GetMappingType(),
                 texture.GetPlanarMappingNormal(),
                 texture.TextureTypeUse.Get<FbxInt>(),
                 texture.UVSwap.Get<FbxBool>() ? 1 : 0,
                 texture.PremultiplyAlpha.Get<FbxBool>() ? 1 : 0};
    return key;
}

std::optional<FbxFileTextureKey> FbxFileTextureKeyOf(const FbxFileTexture& texture) {
    std::optional<FbxTextureSettingsKey> settings = FbxTextureSettingsKeyOf(texture);
    if (!settings)
        return std::nullopt;
    FbxFileTextureKey key;
    key.settings = std::move(*settings);
    key.useMaterial = texture.UseMaterial.Get<FbxBool>();
    key.fileName = texture.GetFileName();
    key.mediaName = texture.GetMediaName();
    return key;
}

} // namespace fbx
