// The keys by which the older readers find equal textures: two textures have
// equal keys exactly when they compare equal, field by field.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include "fbx/core/manager.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/readers/legacy_shared/texture_keys.h"

using namespace fbx;

namespace {

// Equality is derived from operator< alone, as an ordered container would do it: neither key comes
// before the other. A missing key on either side gives false, so a texture without a key matches
// nothing, just as it compares equal to nothing.
bool SameKey(const std::optional<FbxFileTextureKey>& a, const std::optional<FbxFileTextureKey>& b) {
    return a && b && !(*a < *b) && !(*b < *a);
}

} // namespace

// Each case starts from two textures built alike, changes only the second and puts the same
// expected answer to operator== and to the keys. A field read by one of them and not by the other
// would fail one of the two expectations.
TEST(TextureKeys, EqualKeysExactlyForEqualTextures) {
    struct Case {
        const char* what;
        std::function<void(FbxFileTexture&)> change;
        bool equal;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The rows marked true show what equality leaves out. Grain1 and Grain 22 count as one name
    // while Grains does not; a z translation of 4 is ignored while an x of 1 is not; -0.0 equals
    // 0; and the relative file name does not count.
    const Case cases[] = {
        {"nothing", [](FbxFileTexture&) {}, true},
        {"trailing digits of the name", [](FbxFileTexture& t) { t.SetName("Grain 22"); }, true},
        {"the name itself", [](FbxFileTexture& t) { t.SetName("Grains"); }, false},
        {"third translation component", [](FbxFileTexture& t) { t.Translation.Set(FbxDouble3(0, 0, 4)); },
         true},
        {"translation", [](FbxFileTexture& t) { t.Translation.Set(FbxDouble3(1, 0, 0)); }, false},
        {"negative zero", [](FbxFileTexture& t) { t.Translation.Set(FbxDouble3(-0.0, -0.0, 0)); }, true},
        {"scaling", [](FbxFileTexture& t) { t.Scaling.Set(FbxDouble3(1, 2, 1)); }, false},
        {"rotation", [](FbxFileTexture& t) { t.Rotation.Set(FbxDouble3(0, 0, 90)); }, false},
        {"alpha", [](FbxFileTexture& t) { t.SetDefaultAlpha(0.5); }, false},
        {"cropping", [](FbxFileTexture& t) { t.SetCropping(0, 0, 0, 3); }, false},
        {"alpha source", [](FbxFileTexture& t) { t.SetAlphaSource(2); }, false},
        {"mapping type", [](FbxFileTexture& t) { t.SetMappingType(FbxTexture::ePlanar); }, false},
        {"planar normal", [](FbxFileTexture& t) { t.SetPlanarMappingNormal(2); }, false},
        {"texture use", [](FbxFileTexture& t) { t.SetTextureUse(2); }, false},
        {"swapped UVs", [](FbxFileTexture& t) { t.SetSwapUV(true); }, false},
        {"premultiplied alpha", [](FbxFileTexture& t) { t.PremultiplyAlpha.Set(FbxBool(false)); }, false},
        {"UV scaling", [](FbxFileTexture& t) { t.SetUVScaling(1, 3); }, false},
        {"UV translation", [](FbxFileTexture& t) { t.SetUVTranslation(0.5, 0); }, false},
        {"material use", [](FbxFileTexture& t) { t.SetMaterialUse(0); }, false},
        {"file name", [](FbxFileTexture& t) { t.SetFileName("/maps/other.png"); }, false},
        {"media name", [](FbxFileTexture& t) { t.SetMediaName("Other"); }, false},
        {"relative file name", [](FbxFileTexture& t) { t.SetRelativeFileName("maps/grain.png"); }, true},
        {"a NaN", [nan](FbxFileTexture& t) { t.SetUVTranslation(nan, 0); }, false},
    };
    FbxManager* manager = FbxManager::Create();
    for (const Case& c : cases) {
        // A fresh pair for each case keeps one case's change from reaching the next.
        FbxFileTexture* a = FbxFileTexture::Create(manager, "Grain1");
        FbxFileTexture* b = FbxFileTexture::Create(manager, "Grain1");
        for (FbxFileTexture* t : {a, b}) {
            t->SetFileName("/maps/grain.png");
            t->SetMediaName("Wood");
        }
        c.change(*b);
        EXPECT_EQ(*a == *b, c.equal) << c.what;
        // In the NaN case b has no key, so SameKey is false by its first condition and still
        // agrees with operator==.
        EXPECT_EQ(SameKey(FbxFileTextureKeyOf(*a), FbxFileTextureKeyOf(*b)), c.equal) << c.what;
    }
    // A texture holding a NaN equals none, itself included, and has no key.
    FbxFileTexture* odd = FbxFileTexture::Create(manager, "Odd");
    odd->Rotation.Set(FbxDouble3(nan, 0, 0));
    EXPECT_FALSE(*odd == *odd);
    EXPECT_FALSE(FbxFileTextureKeyOf(*odd).has_value());
    // The textures were created through the manager and are not destroyed singly, so this call
    // comes after the last use of them.
    manager->Destroy();
}
