// Materials, textures, layered textures and videos: the material class of
// a shading model, older material properties, a texture's file names, a
// layered texture's inputs, and a clip's embedded content.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fbx/core/path_utils.h"
#include "fbx/core/surface_material.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/layered_texture.h"
#include "fbx/geometry/surface_materials.h"
#include "fbx/geometry/video.h"
#include "tests/fbx7/fbx7_helpers.h"

using namespace fbx;
using namespace fbx7test;

// Each test builds a small scene from records, imports it and looks the objects up by the ids the
// records gave them. Tests that need only the records use ReadRecords; those that change an import
// setting or need the path of the scene use a Harness, change the setting first and then import a
// written file. The material and layered-texture tests compare classes and values, while the
// texture and clip tests follow a file name from its record to the name the object ends up with,
// and to the .fbm folder beside the scene. An ASSERT ends the whole test, loops included, so it
// guards the pointers used after it.
TEST(Fbx7Materials, TheShadingModelChoosesTheClass) {
    struct Case {
        const char* subType;
        const char* shadingModel; // null: no "ShadingModel" record
        const FbxClassId* classId;
        const char* modelProperty; // the "ShadingModel" value before the properties set it
    };
    // A non-empty sub-type wins over the record: "Lambert" with a "Phong" record gives a Lambert
    // material. Upper and lower case are the same, "blinn" counts as phong, and phong is also the
    // result when neither names a model. A name that is not known, such as "toon", gives the plain
    // base class.
    const Case cases[] = {
        {"", "phong", &FbxSurfacePhong::ClassId, nullptr},
        {"", "PHONG", &FbxSurfacePhong::ClassId, nullptr},
        {"", "blinn", &FbxSurfacePhong::ClassId, nullptr},
        {"", "lambert", &FbxSurfaceLambert::ClassId, nullptr},
        {"", nullptr, &FbxSurfacePhong::ClassId, nullptr},
        {"Lambert", "Phong", &FbxSurfaceLambert::ClassId, nullptr}, // a sub-type is itself the model
        {"", "toon", &FbxSurfaceMaterial::ClassId, ""},
        {"toon", nullptr, &FbxSurfaceMaterial::ClassId, "toon"},
    };
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            std::vector<Record> children;
            // A null model leaves the record out altogether, which is a different input from a
            // record holding an empty string.
            if (c.shadingModel)
                children.push_back(R("ShadingModel", {Value::String(c.shadingModel)}));
            const ReadRecords read({Objects({Object("Material", 5, "stuff", c.subType, children)})},
                                   encoding);
            ASSERT_TRUE(read.ok);
            FbxObject* material = read->Object(5);
            ASSERT_NE(material, nullptr);
            // Comparing class ids demands the exact class, where a cast to a base class would also
            // accept a derived one.
            EXPECT_EQ(material->GetRuntimeClassId(), *c.classId)
                << (c.shadingModel ? c.shadingModel : c.subType) << " " << Name(encoding);
            // Null skips this check, while an empty string is a value to be met. "toon" as a
            // sub-type reaches the property, but "toon" in the record alone leaves it empty.
            if (c.modelProperty) {
                EXPECT_EQ(material->FindProperty("ShadingModel").Get<FbxString>(), c.modelProperty);
            }
        }
}

TEST(Fbx7Materials, VersionsBelow102TakeTheOlderProperties) {
    // Both materials carry the same records and differ only in id and version, so any difference
    // between them after the read comes from the version. 101 and 102 lie directly on either side
    // of the limit.
    auto material = [](int64_t id, int version) {
        return Object("Material", id, "old", "",
                      {R("Version", {Value::I32(version)}), R("ShadingModel", {Value::String("phong")}),
                       R("MultiLayer", {Value::I32(1)}),
                       Properties70({P("Opacity", "double", "Number", "", {Value::F64(0.25)}),
                                     P("Diffuse", "Vector3D", "Vector", "",
                                       {Value::F64(0.1), Value::F64(0.2), Value::F64(0.3)}),
                                     P("Shininess", "double", "Number", "", {Value::F64(7)}),
                                     P("DiffuseFactor", "double", "Number", "", {Value::F64(0.5)})})});
    };
    for (Encoding encoding : kEncodings) {
        const ReadRecords read({Objects({material(1, 101), material(2, 102)})}, encoding);
        ASSERT_TRUE(read.ok);
        const FbxSurfacePhong* old = FbxCast<FbxSurfacePhong>(read->Object(1));
        const FbxSurfacePhong* current = FbxCast<FbxSurfacePhong>(read->Object(2));
        ASSERT_NE(old, nullptr);
        ASSERT_NE(current, nullptr);
        // The older property counts the other way round: an opacity of 0.25 becomes a transparency
        // factor of 1 - 0.25 = 0.75.
        EXPECT_DOUBLE_EQ(old->TransparencyFactor.Get<FbxDouble>(), 0.75) << Name(encoding);
        EXPECT_EQ(old->DiffuseColor.Get<FbxDouble3>()[1], 0.2);
        // The newer name is passed over in an old material, so the factor stays 1.0 although the
        // record says 0.5.
        EXPECT_EQ(old->DiffuseFactor.Get<FbxDouble>(), 1.0);
        EXPECT_EQ(old->ShininessExponent.Get<FbxDouble>(), 7.0);
        EXPECT_TRUE(old->MultiLayer.Get<FbxBool>());
        // From version 102 on it is the older names that are passed over: "Opacity" and "Diffuse"
        // leave no trace, and the second colour component stays 0.8 instead of 0.2, while
        // "DiffuseFactor" is now taken.
        EXPECT_EQ(current->TransparencyFactor.Get<FbxDouble>(), 0.0);
        EXPECT_EQ(current->DiffuseFactor.Get<FbxDouble>(), 0.5);
        EXPECT_EQ(current->DiffuseColor.Get<FbxDouble3>()[1], 0.8);
    }
}

TEST(Fbx7Materials, TexturesKeepTheirNamesAndFindAMissingFileThroughTheRelativeName) {
    // "side.png" lies next to the file read; the absolute name points nowhere.
    const std::string folder = fbxtest::TempDir() + "textures_" + std::to_string(__LINE__) + "/";
    // WriteTempFile gets a path below TempDir(), so that prefix is cut off first; the scene's own
    // path is cut the same way further down.
    fbxtest::WriteTempFile(folder.substr(fbxtest::TempDir().size()) + "side.png", std::string("png"));
    for (bool extract : {true, false}) {
        Harness h;
        // The setting has to be in place before Import, because it decides there whether the
        // missing file is looked for.
        h.Settings().SetBoolProp("Import|AdvOptGrp|FileFormat|Fbx|ExtractEmbeddedData", extract);
        const std::vector<Record> records = {Objects({Object(
            "Texture", 7, "tex", "",
            {R("TextureName", {Value::String("Texture::shown")}),
             R("FileName", {Value::String("/nowhere/side.png")}),
             R("RelativeFilename", {Value::String("side.png")}), R("Media", {Value::String("Video::clip")}),
             R("ModelUVTranslation", {Value::F64(0.25), Value::F64(0.5)}),
             R("ModelUVScaling", {Value::F64(2), Value::F64(3)}),
             R("Texture_Alpha_Source", {Value::String("Alpha_Black")}),
             R("Cropping", {Value::I32(1), Value::I32(2), Value::I32(3), Value::I32(4)})})})};
        // The scene is written by hand here because it must lie in the same folder as side.png;
        // the relative name is resolved against that folder. The header record goes first, then
        // the objects.
        std::vector<Record> top = {fbxtest::HeaderExtension(7400)};
        for (const Record& r : records)
            top.push_back(r);
        const std::string path = folder + "scene.fbx";
        fbxtest::WriteTempFile(path.substr(fbxtest::TempDir().size()), fbxtest::WriteBinaryFbx(top));
        ASSERT_TRUE(h.Import(path));
        const FbxFileTexture* texture = FbxCast<FbxFileTexture>(h.Object(7));
        ASSERT_NE(texture, nullptr);
        // The name in the "TextureName" record replaces the object's own "tex", and the class
        // prefix before "::" is dropped. The media name below loses its prefix in the same way.
        EXPECT_STREQ(texture->GetName(), "shown");
        if (extract) {
            // Both sides are cleaned, so two spellings of one path still compare equal.
            EXPECT_EQ(FbxPathUtils::Clean(texture->GetFileName()), FbxPathUtils::Clean(folder + "side.png"));
        } else {
            EXPECT_STREQ(texture->GetFileName(), "/nowhere/side.png") << "kept as read";
        }
        // Only the absolute name is ever replaced; the relative one stays as recorded with either
        // setting.
        EXPECT_STREQ(texture->GetRelativeFileName(), "side.png");
        EXPECT_STREQ(texture->GetMediaName(), "clip");
        EXPECT_EQ(texture->GetUVTranslation()[0], 0.25);
        EXPECT_EQ(texture->GetUVTranslation()[1], 0.5);
        EXPECT_EQ(texture->GetUVScaling()[1], 3.0);
        // The alpha source is recorded as a word and held as a number: "Alpha_Black" gives 2.
        EXPECT_EQ(texture->GetAlphaSource(), 2);
        // The four recorded values 1 to 4 all differ, so i + 1 also proves that their order is
        // kept.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(texture->GetCropping(i), i + 1);
    }
}

TEST(Fbx7Materials, LayeredTexturesClampTheirModesAndAlphas) {
    for (Encoding encoding : kEncodings) {
        const ReadRecords read(
            {Objects({Object("LayeredTexture", 3, "layers", "",
                             {R("Version", {Value::I32(101)}), R("BlendModes", {Ints({31, -1, 12})}),
                              R("Alphas", {Doubles({1.5, -2, 0.5, 0.7, 0.9})})})})},
            encoding);
        ASSERT_TRUE(read.ok);
        const FbxLayeredTexture* layered = FbxCast<FbxLayeredTexture>(read->Object(3));
        ASSERT_NE(layered, nullptr);
        // The blend modes set the number of inputs: three modes make three inputs, and the last
        // two of the five alphas are dropped.
        ASSERT_EQ(layered->GetInputCount(), 3) << Name(encoding);
        // A mode out of range does not move to the nearest limit: 31 and -1 both become 5, while
        // 12 is kept. Alphas are clamped to 0 and 1, so 1.5 gives 1.0 and -2 gives 0.0.
        const int modes[] = {5, 5, 12};
        const double alphas[] = {1.0, 0.0, 0.5};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(layered->GetInput(i)->mBlendMode, modes[i]) << i;
            EXPECT_EQ(layered->GetInput(i)->mAlpha, alphas[i]) << i;
        }
    }
}

TEST(Fbx7Materials, AClipsContentIsWrittenIntoTheMediaFolderOnly) {
    // The recorded names climb out of the folder; the files land inside it
    // under their plain names.
    const std::vector<uint8_t> bytes = {0x89, 0x50, 0x4e, 0x47, 1, 2, 3};
    for (Encoding encoding : kEncodings) {
        Harness h;
        const std::string path = WriteFile(
            {Objects(
                {Object("Video", 4, "clip", "Clip",
                        {Properties70(
                             {P("Path", "KString", "XRefUrl", "", {Value::String("../../../escape.png")})}),
                         R("UseMipMap", {Value::I32(1)}), R("RelativeFilename", {Value::String("../up.png")}),
                         R("Content", {Value::Raw(bytes)})}),
                 Object("Video", 5, "empty", "Clip",
                        {Properties70(
                             {P("Path", "KString", "XRefUrl", "", {Value::String("/elsewhere/e.png")})}),
                         R("Content", {Value::String("")})})})},
            encoding);
        ASSERT_TRUE(h.Import(path));
        const FbxVideo* video = FbxCast<FbxVideo>(h.Object(4));
        ASSERT_NE(video, nullptr);
        // The media folder takes the scene's path with another extension, so "a.fbx" would get
        // "a.fbm/".
        const std::string media = FbxPathUtils::ChangeExtension(path, ".fbm") + "/";
        // The written file is named after the last part of "Path", not after "RelativeFilename":
        // "../../../escape.png" becomes escape.png inside the media folder, and up.png plays no
        // part.
        EXPECT_EQ(FbxPathUtils::Clean(video->GetFileName()), FbxPathUtils::Clean(media + "escape.png"))
            << Name(encoding);
        EXPECT_EQ(Contents(video->GetFileName()), std::string(bytes.begin(), bytes.end()));
        EXPECT_TRUE(video->GetUseMipMap());
        // The name as recorded is not lost when the file name changes; it is kept beside it, with
        // its "../" parts, and the flag tells that it is there.
        EXPECT_TRUE(video->GetStoredFileNameFlag());
        EXPECT_STREQ(video->GetStoredFileName(), "../../../escape.png");
        // A clip without bytes keeps its names.
        EXPECT_EQ(FbxCast<FbxVideo>(h.Object(5))->GetFileName(), "/elsewhere/e.png");
    }
}

TEST(Fbx7Materials, AClipWithoutBytesTakesTheFileAnEarlierClipWrote) {
    // Writers embed a file's bytes once, in the first clip that names it;
    // later clips of the same file carry an empty content, and the textures
    // on them must still reach the written file.
    auto clip = [](int64_t id, const char* path, Record content) {
        // All clips share one relative name, even the one whose "Path" ends in other.png. That
        // clip must not receive shared.png, so an equal relative name alone is not enough for a
        // match.
        return Object("Video", id, "clip", "Clip",
                      {Properties70({P("Path", "KString", "XRefUrl", "", {Value::String(path)})}),
                       R("RelativeFilename", {Value::String("textures\\shared.png")}), std::move(content)});
    };
    for (Encoding encoding : kEncodings) {
        Harness h;
        // Clip 4 has the bytes and comes first. Clip 5 has a content record with no value and clip
        // 6 one with an empty string, the two forms in which bytes can be absent.
        const std::string path = WriteFile(
            {Objects({clip(4, "/nowhere/textures/shared.png", R("Content", {Value::Raw({1, 2, 3})})),
                      clip(5, "/nowhere/textures/shared.png", R("Content")),
                      clip(6, "/nowhere/textures/shared.png", R("Content", {Value::String("")})),
                      clip(7, "/nowhere/textures/other.png", R("Content")),
                      Object("Texture", 8, "texture", "",
                             {R("FileName", {Value::String("/nowhere/textures/shared.png")}),
                              R("RelativeFilename", {Value::String("textures\\shared.png")})})}),
             Connections({OO(5, 8)})},
            encoding);
        ASSERT_TRUE(h.Import(path));
        const std::string written =
            FbxPathUtils::Clean(FbxPathUtils::ChangeExtension(path, ".fbm") + "/shared.png");
        for (int64_t id : {4, 5, 6}) {
            const FbxVideo* video = FbxCast<FbxVideo>(h.Object(id));
            ASSERT_NE(video, nullptr);
            EXPECT_EQ(FbxPathUtils::Clean(video->GetFileName()), written) << id << " " << Name(encoding);
        }
        // The expected string is built from a literal and would end at a zero byte, so the bytes
        // of clip 4 must stay non-zero.
        EXPECT_EQ(Contents(written), std::string("\x01\x02\x03"));
        const FbxFileTexture* texture = FbxCast<FbxFileTexture>(h.Object(8));
        ASSERT_NE(texture, nullptr);
        // The texture hangs on clip 5, which wrote nothing itself, so the name has to pass from
        // clip 4 to clip 5 and on to the texture.
        EXPECT_EQ(FbxPathUtils::Clean(texture->GetFileName()), written) << Name(encoding);
        // A file that no clip wrote keeps its name.
        EXPECT_EQ(FbxCast<FbxVideo>(h.Object(7))->GetFileName(), "/nowhere/textures/other.png");
    }
}

TEST(Fbx7Materials, WithoutExtractionAClipKeepsItsNames) {
    Harness h;
    h.Settings().SetBoolProp("Import|AdvOptGrp|FileFormat|Fbx|ExtractEmbeddedData", false);
    // The clip does have bytes, so the setting is the only reason for nothing being written.
    const std::string path = WriteFile(
        {Objects(
            {Object("Video", 4, "clip", "Clip",
                    {Properties70({P("Path", "KString", "XRefUrl", "", {Value::String("/far/away.png")})}),
                     R("Content", {Value::Raw({1, 2, 3})})})})},
        Encoding::Binary);
    ASSERT_TRUE(h.Import(path));
    EXPECT_EQ(FbxCast<FbxVideo>(h.Object(4))->GetFileName(), "/far/away.png");
    // With extraction off not even an empty media folder may appear.
    EXPECT_FALSE(FbxPathUtils::Exist(FbxPathUtils::ChangeExtension(path, ".fbm")));
}
