// Materials, textures, layered textures and video clips of 6.x files: the
// class a shading model makes, the colours of early materials, texture
// fields and file names, blend modes, and embedded clips.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fbx/core/file_utils.h"
#include "fbx/core/path_utils.h"
#include "fbx/core/property.h"
#include "fbx/core/surface_material.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/layer.h"
#include "fbx/geometry/layered_texture.h"
#include "fbx/geometry/mesh.h"
#include "fbx/geometry/surface_materials.h"
#include "fbx/geometry/video.h"
#include "fbx/import/io_settings.h"
#include "fbx/scene/camera.h"
#include "fbx/scene/light.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"
#include "tests/fbx6/fbx6_test_files.h"

using namespace fbx;
using namespace fbx::test6;

namespace {

// Writes small scene descriptions to disk, reads them back and checks the objects that come out,
// mostly once per encoding. The tests build Record trees, turn them into a file with WriteFile,
// load it through Read and look objects up as "Type::Name" with Find. DocumentRead supplies the
// shared state that a read fills, such as the document, reader and importer, so checks have to
// follow the read they belong to. Tests that need their own scene or reader options skip
// ReadObjects and run these steps themselves.
struct Surfaces : ::testing::Test, DocumentRead {
    bool ReadObjects(const std::vector<std::string>& types, std::vector<Record> objects, Encoding encoding) {
        return Read(WriteFile("surfaces", WithObjects(types, std::move(objects)), encoding));
    }
};

// Dereferences the object without a check, so callers assert that their lookup succeeded first.
// The colour comes back by value and callers pick a channel by index, 0 to 2.
FbxDouble3 Color(const FbxObject* object, const char* name) {
    return object->FindProperty(name, true).Get<FbxDouble3>();
}

// The scalar counterpart of Color, with the same need for a non-null object. Callers compare the
// result exactly, so a value that lost precision in either encoding would fail.
double Number(const FbxObject* object, const char* name) {
    return object->FindProperty(name, true).Get<FbxDouble>();
}

// Returns the bytes of a file, or an empty string if it cannot be opened. The one caller compares
// against non-empty content, so a file that was not written shows up as a mismatch.
std::string ReadFileText(const std::string& path) {
    std::string text;
    // Binary mode keeps the bytes as stored; text mode could translate line ends on some platforms
    // and spoil the comparison.
    if (FILE* file = FbxFileUtils::OpenFile(path.c_str(), "rb")) {
        char buffer[256];
        // Appending by count, not as a C string, keeps zero bytes inside the content. A short last
        // block is still added, and the loop ends when fread returns 0, at the end of the file or
        // on an error.
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            text.append(buffer, n);
        std::fclose(file);
    }
    return text;
}

// The material element that gives every polygon the node's first material.
Record AllSameMaterial() {
    // AllSame needs a single entry, and its 0 is an index into the node's materials in connection
    // order. Reading can expand it: the polygon texture tests below start from this one entry and
    // end with one index per polygon.
    return Record{"LayerElementMaterial",
                  {Value::I32(0)},
                  {{"Version", {Value::I32(101)}},
                   {"MappingInformationType", {Value::String("AllSame")}},
                   {"ReferenceInformationType", {Value::String("IndexToDirect")}},
                   {"Materials", {Value::I32(0)}}}};
}

// A "Layer" block's entry: an element by its type and its index among those of the type.
Record Use(const char* type, int index = 0) {
    // The index matters once a mesh has two elements of a type: the last test's second layer
    // passes 1 to reach the texture element written with number 1.
    return Record{"LayerElement", {}, {{"Type", {Value::String(type)}}, {"TypedIndex", {Value::I32(index)}}}};
}

} // namespace

// Shows the order of choice: a declared sub-type first, then the "ShadingModel" field, then Phong
// if neither is given. Names match without regard to case, "Blinn" counts as Phong, and an unknown
// name gives the plain FbxSurfaceMaterial, which keeps that name in a property.
TEST_F(Surfaces, TheShadingModelChoosesTheMaterialClass) {
    // A null storedModel skips the property check, so just the rows that end in the plain class
    // set it. An empty declared string means that the declaration names no shading model.
    struct Case {
        const char* declared;     // the declaration's sub-type
        const char* shadingModel; // the "ShadingModel" field; null for none
        const FbxClassId* expected;
        const char* storedModel; // the "ShadingModel" property of a plain material
    };
    const Case cases[] = {
        {"", "phong", &FbxSurfacePhong::ClassId, nullptr},
        {"", "Blinn", &FbxSurfacePhong::ClassId, nullptr},
        {"", "LAMBERT", &FbxSurfaceLambert::ClassId, nullptr},
        {"", nullptr, &FbxSurfacePhong::ClassId, nullptr},
        {"", "MultiLayer", &FbxSurfaceMaterial::ClassId, "MultiLayer"},
        // A shading model in the declaration wins over the field.
        {"lambert", "Phong", &FbxSurfaceLambert::ClassId, nullptr},
        {"Toon", "Phong", &FbxSurfaceMaterial::ClassId, "Toon"},
    };
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            // Built anew for each case because the shading model is appended to it. "MultiLayer"
            // is written as an integer field here and expected back as a boolean property,
            // whichever class is chosen.
            std::vector<Record> fields = {{"Version", {Value::I32(102)}}, {"MultiLayer", {Value::I32(1)}}};
            // Null leaves the field out altogether, which is a different input from a field
            // holding an empty string.
            if (c.shadingModel)
                fields.push_back({"ShadingModel", {Value::String(c.shadingModel)}});
            ASSERT_TRUE(
                ReadObjects({"Material"}, {ObjectRecord("Material", "M", c.declared, fields)}, encoding));
            const FbxObject* material = Find("Material::M");
            const std::string what = std::string(c.declared) + "/" + (c.shadingModel ? c.shadingModel : "-");
            ASSERT_NE(material, nullptr) << what;
            // Compares class ids for an exact match. A cast to FbxSurfaceMaterial would also
            // accept a Lambert or Phong material and could not tell the plain class apart.
            EXPECT_EQ(material->GetClassId(), *c.expected) << what;
            EXPECT_STREQ(material->GetName(), "M");
            EXPECT_TRUE(material->FindProperty("MultiLayer", true).Get<FbxBool>()) << what;
            if (c.storedModel) {
                EXPECT_EQ(material->FindProperty("ShadingModel", true).Get<FbxString>(), c.storedModel)
                    << what;
            }
            // The file connects the material to nothing, so the reader has to attach it to the
            // document itself.
            EXPECT_TRUE(document->IsConnectedSrcObject(material)) << what;
        }
}

// Materials below version 102, or without a version, have their older properties turned into the
// current ones; from 102 on the older names have no effect. A Phong and a Lambert material carry
// the same records, to show which conversions depend on the class.
TEST_F(Surfaces, EarlyMaterialsTakeTheirColoursFromTheOlderProperties) {
    // The two factors at the end carry current names. They are set to 0.5 and 0 so that a
    // conversion resetting them to 1.0 can be told from one that leaves them alone.
    const std::vector<Record> legacy = {Properties60({
        Property("Diffuse", "Vector3D", "", {Value::F64(0.3), Value::F64(0.4), Value::F64(0.5)}),
        Property("Ambient", "Vector3D", "", {Value::F64(0.1), Value::F64(0.1), Value::F64(0.1)}),
        Property("Emissive", "Vector3D", "", {Value::F64(0.2), Value::F64(0), Value::F64(0)}),
        Property("Opacity", "double", "", {Value::F64(0.25)}),
        Property("Specular", "Vector3D", "", {Value::F64(0.9), Value::F64(0.9), Value::F64(0.9)}),
        Property("Shininess", "double", "", {Value::F64(12)}),
        Property("Reflectivity", "double", "", {Value::F64(0.5)}),
        Property("DiffuseFactor", "double", "", {Value::F64(0.5)}),
        Property("EmissiveFactor", "double", "", {Value::F64(0)}),
    })};
    // The -1 stands for leaving the field out and is not written to the file.
    struct Case {
        int version; // -1: no "Version" field (100)
        bool converted;
    };
    for (Encoding encoding : kEncodings)
        for (const Case& c : {Case{101, true}, Case{-1, true}, Case{102, false}}) {
            // Each case works on fresh copies, since the version record is inserted at the front
            // and would otherwise pile up in the shared list from case to case.
            std::vector<Record> phong = legacy, lambert = legacy;
            if (c.version >= 0) {
                phong.insert(phong.begin(), Record{"Version", {Value::I32(c.version)}});
                lambert.insert(lambert.begin(), Record{"Version", {Value::I32(c.version)}});
            }
            ASSERT_TRUE(ReadObjects({"Material"},
                                    {ObjectRecord("Material", "P", "Phong", phong),
                                     ObjectRecord("Material", "L", "Lambert", lambert)},
                                    encoding));
            const FbxObject* p = Find("Material::P");
            const FbxObject* l = Find("Material::L");
            ASSERT_NE(p, nullptr);
            ASSERT_NE(l, nullptr);
            const std::string what = "version " + std::to_string(c.version) + " " + Name(encoding);
            if (c.converted) {
                for (const FbxObject* m : {p, l}) {
                    EXPECT_EQ(Color(m, "DiffuseColor")[2], 0.5) << what;
                    // The file says 0.5, yet 1.0 is expected: taking over the older diffuse colour
                    // also resets its factor. Emissive behaves alike, going from 0 to 1.0, so the
                    // colour is not scaled away to black.
                    EXPECT_EQ(Number(m, "DiffuseFactor"), 1.0) << what;
                    EXPECT_EQ(Color(m, "AmbientColor")[0], 0.1) << what;
                    EXPECT_EQ(Color(m, "EmissiveColor")[0], 0.2) << what;
                    EXPECT_EQ(Number(m, "EmissiveFactor"), 1.0) << what;
                    // Opacity turns into its complement: 1 - 0.25 = 0.75.
                    EXPECT_EQ(Number(m, "TransparencyFactor"), 0.75) << what;
                }
                EXPECT_EQ(Color(p, "SpecularColor")[1], 0.9) << what;
                EXPECT_EQ(Number(p, "SpecularFactor"), 1.0) << what;
                EXPECT_EQ(Number(p, "ShininessExponent"), 12.0) << what;
                // Unlike opacity, reflectivity is carried over unchanged under its new name.
                EXPECT_EQ(Number(p, "ReflectionFactor"), 0.5) << what;
                // The Lambert record lists "Specular" too, but its class has no such property and
                // the conversion must not add one.
                EXPECT_FALSE(l->FindProperty("SpecularColor", true).IsValid()) << "no Phong rows for Lambert";
            } else {
                // The file's older "Diffuse" has 0.5 in this channel, so 0.8 shows that it was
                // ignored and the material's default stands. Transparency 0.0 and exponent 20.0
                // are likewise values the file does not hold, while DiffuseFactor is read as 0.5
                // because its name is current.
                EXPECT_EQ(Color(p, "DiffuseColor")[2], 0.8) << what;
                EXPECT_EQ(Number(p, "DiffuseFactor"), 0.5) << what;
                EXPECT_EQ(Number(p, "TransparencyFactor"), 0.0) << what;
                EXPECT_EQ(Number(p, "ShininessExponent"), 20.0) << what;
            }
        }
}

// The two records share a name but differ in class and factor, so a mix of both would be noticed
// as well as a plain overwrite by the second.
TEST_F(Surfaces, TheFirstMaterialOfANameIsTheOnlyOneRead) {
    for (Encoding encoding : kEncodings) {
        ASSERT_TRUE(ReadObjects(
            {"Material"},
            {ObjectRecord("Material", "M", "Lambert",
                          {Properties60({Property("DiffuseFactor", "double", "", {Value::F64(0.25)})})}),
             ObjectRecord("Material", "M", "Phong",
                          {Properties60({Property("DiffuseFactor", "double", "", {Value::F64(0.75)})})})},
            encoding));
        const FbxObject* material = Find("Material::M");
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->GetClassId(), FbxSurfaceLambert::ClassId);
        // Neither record has a version, so both count as early materials. The factor still stays
        // at 0.25, because there is no older "Diffuse" colour here to reset it to 1.0.
        EXPECT_EQ(Number(material, "DiffuseFactor"), 0.25);
        // A lookup by name returns one object even if two were made; counting the document's
        // materials reveals a leftover duplicate.
        EXPECT_EQ(document->GetSrcObjectCount<FbxSurfaceMaterial>(), 1) << "the second is not made at all";
    }
}

// One texture carries the fields together, each with a distinct value, so that a swapped pair,
// such as translation and scaling, cannot pass.
TEST_F(Surfaces, TextureFields) {
    for (Encoding encoding : kEncodings) {
        ASSERT_TRUE(ReadObjects(
            {"Texture"},
            {ObjectRecord("Texture", "Declared", "",
                          {{"TextureName", {Value::String("Texture::Shown")}},
                           {"FileName", {Value::String("/no/such/folder/wood.png")}},
                           {"RelativeFilename", {Value::String("wood.png")}},
                           {"Media", {Value::String("Video::WoodClip")}},
                           Properties60({Property("Texture alpha", "Number", "A+", {Value::F64(0.5)})}),
                           {"ModelUVTranslation", {Value::F64(0.25), Value::F64(0.75)}},
                           {"ModelUVScaling", {Value::F64(2), Value::F64(3)}},
                           {"Texture_Alpha_Source", {Value::String("Alpha_Black")}},
                           {"Cropping", {Value::I32(1), Value::I32(2), Value::I32(3), Value::I32(4)}}})},
            encoding));
        // The lookup uses the declared name, although "TextureName" renames the object to "Shown".
        // Connections in a file refer to the declared name, so the lookup key must not follow the
        // rename.
        FbxFileTexture* texture = FbxCast<FbxFileTexture>(Find("Texture::Declared"));
        ASSERT_NE(texture, nullptr) << Name(encoding);
        EXPECT_STREQ(texture->GetName(), "Shown");
        // Absolute names are cleaned after the object section, as the system cleans paths.
        EXPECT_EQ(texture->GetFileName(), FbxPathUtils::Clean("/no/such/folder/wood.png"));
        EXPECT_STREQ(texture->GetRelativeFileName(), "wood.png");
        // The "Video::" prefix is stripped. Cameras and lights name their clips without it, so the
        // match further below depends on this form.
        EXPECT_STREQ(texture->GetMediaName(), "WoodClip");
        EXPECT_EQ(texture->Alpha.Get<FbxDouble>(), 0.5);
        EXPECT_EQ(texture->GetUVTranslation()[0], 0.25);
        EXPECT_EQ(texture->GetUVTranslation()[1], 0.75);
        EXPECT_EQ(texture->GetUVScaling()[0], 2.0);
        EXPECT_EQ(texture->GetUVScaling()[1], 3.0);
        EXPECT_EQ(texture->GetAlphaSource(), FbxTexture::eBlack);
        // The file lists 1, 2, 3, 4, so field i has to hold i + 1; any reordering on the way
        // breaks at least two of the four.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(texture->GetCropping(i), i + 1) << "cropping fields 1 to 4 as the file lists them";
    }
}

// Covers three outcomes: an absolute name replaced by a file found through the relative name, an
// absolute name kept because nothing was found, and a relative name derived where the file gives
// none.
TEST_F(Surfaces, TextureFileNamesFindTheFileBesideTheSceneAndGetARelativeForm) {
    for (Encoding encoding : kEncodings) {
        // The scene's folder holds "beside.png"; the absolute name the file
        // gives does not exist.
        const std::string beside = fbxtest::WriteTempFile("fbx6/beside.png", std::string("png"));
        // Cuts off the ten characters of "beside.png" and keeps the trailing separator, so names
        // can be appended to the folder directly.
        const std::string folder = beside.substr(0, beside.size() - std::string("beside.png").size());
        ASSERT_TRUE(ReadObjects({"Texture"},
                                {ObjectRecord("Texture", "Found", "",
                                              {{"FileName", {Value::String("/nowhere/beside.png")}},
                                               {"RelativeFilename", {Value::String("beside.png")}}}),
                                 ObjectRecord("Texture", "Missing", "",
                                              {{"FileName", {Value::String("/nowhere/gone.png")}},
                                               {"RelativeFilename", {Value::String("gone.png")}}}),
                                 ObjectRecord("Texture", "Unrelated", "",
                                              {{"FileName", {Value::String(folder + "sub/../other.png")}}})},
                                encoding));
        const FbxFileTexture* found = FbxCast<FbxFileTexture>(Find("Texture::Found"));
        const FbxFileTexture* missing = FbxCast<FbxFileTexture>(Find("Texture::Missing"));
        const FbxFileTexture* unrelated = FbxCast<FbxFileTexture>(Find("Texture::Unrelated"));
        ASSERT_TRUE(found && missing && unrelated);
        // Both sides are cleaned, so the check is about which file was found and not about how its
        // path is spelled.
        EXPECT_EQ(FbxPathUtils::Clean(found->GetFileName()), FbxPathUtils::Clean(beside));
        // With no file found, the name is still cleaned but keeps its folder; it is not replaced
        // by a guess beside the scene.
        EXPECT_EQ(missing->GetFileName(), FbxPathUtils::Clean("/nowhere/gone.png"));
        // Without a relative name, one is made from the cleaned absolute name.
        EXPECT_EQ(FbxPathUtils::Clean(unrelated->GetFileName()), FbxPathUtils::Clean(folder + "other.png"));
        // "sub/../other.png" in the scene's folder cleans to "other.png" there, and relative to
        // that folder just the file name is left. The test writes no such file, so the relative
        // form does not depend on its existence.
        EXPECT_STREQ(unrelated->GetRelativeFileName(), "other.png");
    }
}

// Input slots come from the list of blend modes: no texture is connected here, yet four modes give
// four inputs.
TEST_F(Surfaces, LayeredTexturesTakeTheirBlendModes) {
    for (Encoding encoding : kEncodings) {
        ASSERT_TRUE(ReadObjects(
            {"LayeredTexture"},
            {ObjectRecord("LayeredTexture", "Stack", "",
                          {{"Version", {Value::I32(100)}},
                           {"BlendModes", {Value::I32(1), Value::I32(31), Value::I32(-1), Value::I32(30)}}}),
             ObjectRecord("LayeredTexture", "Bare", "", {{"Version", {Value::I32(100)}}})},
            encoding));
        FbxLayeredTexture* stack = FbxCast<FbxLayeredTexture>(Find("LayeredTexture::Stack"));
        ASSERT_NE(stack, nullptr);
        ASSERT_EQ(stack->GetInputCount(), 4);
        // Modes 1 and 30 pass through. 31, just above, and -1, below, are not accepted and become
        // 5.
        const int expected[] = {1, 5, 5, 30};
        for (int i = 0; i < 4; ++i) {
            // The starting values match none of the expected ones, so a getter that returned true
            // without storing a result would fail.
            int mode = -1;
            double alpha = 0;
            EXPECT_TRUE(stack->GetTextureBlendMode(i, mode));
            EXPECT_TRUE(stack->GetTextureAlpha(i, alpha));
            EXPECT_EQ(mode, expected[i]) << i;
            // The file gives no alphas; each input starts out fully opaque at 1.0.
            EXPECT_EQ(alpha, 1.0) << i;
        }
        FbxLayeredTexture* bare = FbxCast<FbxLayeredTexture>(Find("LayeredTexture::Bare"));
        ASSERT_NE(bare, nullptr);
        EXPECT_EQ(bare->GetInputCount(), 0);
    }
}

// "Embedded" has content to write out, "Plain" has just a name. Between them they also show that
// "OriginalFilename" is taken at version 101 and ignored at 100.
TEST_F(Surfaces, VideoClipsAndTheirEmbeddedContent) {
    // The zero byte in the middle exposes any step that treats the content as a C string: it would
    // stop after "clip" and lose three of the seven bytes.
    const std::vector<uint8_t> content = {'c', 'l', 'i', 'p', 0, 1, 2};
    for (Encoding encoding : kEncodings) {
        ASSERT_TRUE(ReadObjects(
            {"Video"},
            {ObjectRecord(
                 "Video", "Embedded", "Clip",
                 {Properties60({Property("Path", "KString", "", {Value::String("C:\\art\\clip.png")})}),
                  {"UseMipMap", {Value::I32(1)}},
                  {"Version", {Value::I32(101)}},
                  {"OriginalFormat", {Value::I32(0)}},
                  {"OriginalFilename", {Value::String("first.png")}},
                  {"Filename", {Value::String("C:\\superseded.png")}},
                  {"RelativeFilename", {Value::String("art\\clip.png")}},
                  {"Content", {Value::Raw(content)}}}),
             ObjectRecord(
                 "Video", "Plain", "Clip",
                 {Properties60({Property("Path", "KString", "", {Value::String("/nowhere/plain.png")})}),
                  {"Version", {Value::I32(100)}},
                  {"OriginalFilename", {Value::String("not read before 101")}}})},
            encoding));
        FbxVideo* embedded = FbxCast<FbxVideo>(Find("Video::Embedded"));
        ASSERT_NE(embedded, nullptr) << Name(encoding);
        const std::string written = embedded->GetFileName();
        // A position of 0 means that the path starts with the media folder; finding the folder
        // later in the string would not do.
        EXPECT_EQ(written.find(MediaFolder()), 0u) << written << ": written into the media folder";
        // The last 8 characters are the length of "clip.png". That name comes from the "Path"
        // property, whose folder is dropped, and not from the "Filename" field, which would have
        // given "superseded.png".
        EXPECT_EQ(written.substr(written.size() - 8), "clip.png");
        EXPECT_EQ(ReadFileText(written), std::string(content.begin(), content.end()));
        EXPECT_STRNE(embedded->GetRelativeFileName(), "art\\clip.png")
            << "the relative name follows the file";
        EXPECT_TRUE(embedded->GetUseMipMap());
        EXPECT_FALSE(embedded->GetStoredFileNameFlag());
        EXPECT_STREQ(embedded->GetStoredFileName(), "first.png");

        FbxVideo* plain = FbxCast<FbxVideo>(Find("Video::Plain"));
        ASSERT_NE(plain, nullptr);
        // With no content there is nothing to write, so the name stays as the file gives it
        // although no such file exists.
        EXPECT_EQ(plain->GetFileName(), "/nowhere/plain.png");
        EXPECT_FALSE(plain->GetUseMipMap());
        EXPECT_STREQ(plain->GetStoredFileName(), "");
    }
}

// With the option off, the clip keeps the file's path and nothing is written to the media folder.
TEST_F(Surfaces, EmbeddedContentStaysInTheFileWhenExtractionIsOff) {
    for (Encoding encoding : kEncodings) {
        const std::string path = WriteFile(
            "surfaces",
            WithObjects({"Video"},
                        {ObjectRecord("Video", "Kept", "Clip",
                                      {Properties60({Property("Path", "KString", "",
                                                              {Value::String("/nowhere/kept.png")})}),
                                       {"Content", {Value::Raw({1, 2, 3})}}})}),
            encoding);
        // The steps of a read are spelled out here so that the option can be changed in time: it
        // has to be off before GetReadOptions picks the options up and ReadDocument meets the
        // content.
        document = FbxDocument::Create(model.manager, "document");
        reader = NewReader();
        importer->GetIOSettings()->SetBoolProp("Import|AdvOptGrp|FileFormat|Fbx|ExtractEmbeddedData", false);
        ASSERT_TRUE(reader->FileOpenWithFlags(path.c_str(), 0));
        // The folder is set even though extraction is off, so the option, and not the lack of a
        // target, is what keeps the clip from being written.
        reader->SetEmbeddingExtractionFolder(MediaFolder().c_str());
        reader->GetReadOptions(true);
        ASSERT_TRUE(reader->ReadDocument(document));
        reader->FileClose();
        FbxVideo* video = FbxCast<FbxVideo>(Find("Video::Kept"));
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->GetFileName(), "/nowhere/kept.png");
        // No other test here extracts a clip called "kept.png", so finding one would point to this
        // read.
        EXPECT_FALSE(FbxFileUtils::Exist((MediaFolder() + "/kept.png").c_str()));
    }
}

// The quad is two triangles, (0, 1, 2) and (0, 2, 3); a negative index such as -3 closes a polygon
// and stands for vertex -(-3) - 1 = 2. Texture ids 0 and 1 give the triangles different textures,
// so the single material must be split into two copies, each with its own diffuse texture.
TEST_F(Surfaces, TexturesOfLayerElementsEndOnTheNodeMaterial) {
    // An older file: the texture hangs on the model, the mesh's texture
    // elements name it by the model's texture index, per polygon.
    std::vector<Record> mesh = {
        {"Vertices",
         {Value::F64(0), Value::F64(0), Value::F64(0), Value::F64(1), Value::F64(0), Value::F64(0),
          Value::F64(1), Value::F64(1), Value::F64(0), Value::F64(0), Value::F64(1), Value::F64(0)}},
        {"PolygonVertexIndex",
         {Value::I32(0), Value::I32(1), Value::I32(-3), Value::I32(0), Value::I32(2), Value::I32(-4)}},
        AllSameMaterial(),
        Record{"LayerElementTexture",
               {Value::I32(0)},
               {{"Version", {Value::I32(101)}},
                {"MappingInformationType", {Value::String("ByPolygon")}},
                {"ReferenceInformationType", {Value::String("IndexToDirect")}},
                {"BlendMode", {Value::String("Translucent")}},
                {"TextureId", {Value::I32(0), Value::I32(1)}}}},
        Record{"Layer",
               {Value::I32(0)},
               {{"Version", {Value::I32(100)}}, Use("LayerElementMaterial"), Use("LayerElementTexture")}},
    };
    for (Encoding encoding : kEncodings) {
        // The order of the connections carries meaning: Brick is connected to the model before
        // Tile, which makes it texture 0 and Tile texture 1 in the mesh's "TextureId" list.
        std::vector<Record> top = WithObjects(
            {"Model", "Material", "Texture"},
            {ObjectRecord("Model", "Quad", "Mesh", mesh), ObjectRecord("Material", "Paint", "Phong"),
             ObjectRecord("Texture", "Brick", "", {{"FileName", {Value::String("/maps/brick.png")}}}),
             ObjectRecord("Texture", "Tile", "", {{"FileName", {Value::String("/maps/tile.png")}}})},
            {Connections({Connect({"OO", "Model::Quad", "Model::Scene"}),
                          Connect({"OO", "Material::Paint", "Model::Quad"}),
                          Connect({"OO", "Texture::Brick", "Model::Quad"}),
                          Connect({"OO", "Texture::Tile", "Model::Quad"})})});
        FbxScene* scene = FbxScene::Create(model.manager, "My Scene");
        ASSERT_TRUE(Read(WriteFile("layer_textures", top, encoding), scene));
        const FbxNode* node = FbxCast<FbxNode>(Find("Model::Quad"));
        ASSERT_NE(node, nullptr);
        // One material was connected, but each polygon needs its own texture, hence two.
        ASSERT_EQ(node->GetMaterialCount(), 2) << Name(encoding);
        const FbxMesh* quad = node->GetMesh();
        // The element started with one entry for the whole mesh and must now hold one per polygon.
        // The materials are then fetched through these indices, so the test does not depend on the
        // order in which the node lists the copies.
        const auto& indices = quad->GetLayer(0)->GetMaterials()->GetIndexArray();
        ASSERT_EQ(indices.GetCount(), 2);
        const FbxSurfaceMaterial* first = node->GetMaterial(indices.GetAt(0));
        const FbxSurfaceMaterial* second = node->GetMaterial(indices.GetAt(1));
        EXPECT_STREQ(first->GetName(), "Paint");
        // Compares object pointers, so the copy has to be connected to the very texture that was
        // read and not to a duplicate.
        EXPECT_EQ(first->FindProperty("DiffuseColor", true).GetSrcObject(0), Find("Texture::Brick"));
        EXPECT_EQ(second->FindProperty("DiffuseColor", true).GetSrcObject(0), Find("Texture::Tile"));
        // Once the textures hang on the materials, the layer must not keep them as well, or the
        // mesh would describe the same texture twice.
        EXPECT_EQ(quad->GetLayer(0)->GetTextures(FbxLayerElement::eTextureDiffuse), nullptr);
        EXPECT_EQ(Find("Material::Paint"), nullptr) << "the replaced material leaves the object map";
        // Counts over the whole scene: the two copies are there and the original is not left
        // behind unused.
        EXPECT_EQ(scene->GetMaterialCount(), 2);
    }
}

// Steel carries the asset-reference property and Paint does not, though both are Phong materials
// on the same node. Just Steel is replaced, and its property has to survive on the object that
// takes its place.
TEST_F(Surfaces, AMaterialThatNamesAnAssetLibraryEntryGivesWayToAPlainObject) {
    // The asset-reference property's name, as the files write it.
    const std::string assetReference = {0x41, 0x44, 0x53, 0x4B, 0x41, 0x73, 0x73, 0x65, 0x74, 0x52,
                                        0x65, 0x66, 0x65, 0x72, 0x65, 0x6E, 0x63, 0x65, 0x49, 0x44};
    std::vector<Record> mesh = {
        {"Vertices",
         {Value::F64(0), Value::F64(0), Value::F64(0), Value::F64(1), Value::F64(0), Value::F64(0),
          Value::F64(1), Value::F64(1), Value::F64(0)}},
        {"PolygonVertexIndex", {Value::I32(0), Value::I32(1), Value::I32(-3)}},
        AllSameMaterial(),
        Record{"Layer", {Value::I32(0)}, {{"Version", {Value::I32(100)}}, Use("LayerElementMaterial")}},
    };
    for (Encoding encoding : kEncodings) {
        // Adds the encoding to the failures reported from this pass, so the checks below need not
        // repeat it.
        SCOPED_TRACE(Name(encoding));
        std::vector<Record> top = WithObjects(
            {"Model", "Material"},
            {ObjectRecord("Model", "Tri", "Mesh", mesh),
             ObjectRecord(
                 "Material", "Steel", "Phong",
                 {Properties60({Property(assetReference, "KString", "U", {Value::String("lib/steel")})})}),
             ObjectRecord("Material", "Paint", "Phong")},
            {Connections({Connect({"OO", "Model::Tri", "Model::Scene"}),
                          Connect({"OO", "Material::Steel", "Model::Tri"}),
                          Connect({"OO", "Material::Paint", "Model::Tri"})})});
        FbxScene* scene = FbxScene::Create(model.manager, "My Scene");
        ASSERT_TRUE(Read(WriteFile("asset_reference", top, encoding), scene));
        const FbxNode* node = FbxCast<FbxNode>(Find("Model::Tri"));
        // The node is checked first because both the remaining material and the substitute object
        // are reached through it.
        ASSERT_NE(node, nullptr);
        // The plain material stays; the library entry is an object of its name.
        ASSERT_EQ(node->GetMaterialCount(), 1);
        EXPECT_STREQ(node->GetMaterial(0)->GetName(), "Paint");
        const FbxObject* entry = nullptr;
        // The substitute is no material and its old key is gone from the object map, so it is
        // searched for by name among the objects connected to the node.
        for (int i = 0; i < node->GetSrcObjectCount(); ++i)
            if (std::string(node->GetSrcObject(i)->GetName()) == "Steel")
                entry = node->GetSrcObject(i);
        ASSERT_NE(entry, nullptr);
        // A null cast proves that the object of this name is not simply the old material, which
        // would also have been found by the loop.
        EXPECT_EQ(FbxCast<FbxSurfaceMaterial>(entry), nullptr);
        EXPECT_EQ(entry->FindProperty(assetReference.c_str()).Get<FbxString>(), "lib/steel");
        EXPECT_EQ(Find("Material::Steel"), nullptr) << "the replaced material leaves the object map";
        EXPECT_NE(Find("Material::Paint"), nullptr);
    }
}

// Cameras and lights that name a clip by the media name of a texture get
// that texture's clean file name; the first texture of a media name wins.
TEST_F(Surfaces, CamerasAndLightsTakeTheFilesOfTheClipsTheyName) {
    // The "FileName" property holds a clip's name at this stage; the read swaps it for a path if a
    // texture has that media name.
    auto light = [](const std::string& name, const std::string& clip) {
        return ObjectRecord("Model", name, "Light",
                            {{"Version", {Value::I32(232)}},
                             Properties60({Property("FileName", "KString", "", {Value::String(clip)})})});
    };
    // The media name is written with its "Video::" prefix, while lights and cameras use the bare
    // name.
    auto texture = [](const std::string& name, const std::string& media, const std::string& file) {
        return ObjectRecord(
            "Texture", name, "",
            {{"FileName", {Value::String(file)}}, {"Media", {Value::String("Video::" + media)}}});
    };
    for (Encoding encoding : kEncodings) {
        FbxScene* scene = FbxScene::Create(model.manager, "scene");
        // The four lights cover a name shared by two textures (Sky), a unique one (Rain), one that
        // no texture has (Fog) and an empty one. First's path has an "a/.." step, so the result
        // also shows that it is cleaned.
        const std::string path =
            WriteFile("clips",
                      WithObjects({"Model", "Texture"},
                                  {light("Lamp", "Sky"), light("Dark", "Rain"), light("Off", "Fog"),
                                   light("Plain", ""), texture("First", "Sky", "/maps/a/../sky.png"),
                                   texture("Second", "Sky", "/maps/other.png"),
                                   texture("Wet", "Rain", "/maps/rain.png")},
                                  {Connections({Connect({"OO", "Model::Lamp", "Model::Scene"}),
                                                Connect({"OO", "Model::Dark", "Model::Scene"}),
                                                Connect({"OO", "Model::Off", "Model::Scene"}),
                                                Connect({"OO", "Model::Plain", "Model::Scene"})})}),
                      encoding);
        ASSERT_TRUE(Read(path, scene)) << Name(encoding);
        // No camera of these files names a clip; the fix-up runs again over
        // cameras that do.
        FbxCamera* camera = FbxCamera::Create(model.manager, "camera");
        // Background and foreground name different clips, so a mix-up of the two would be seen.
        camera->SetBackgroundMediaName("Rain");
        camera->SetForegroundMediaName("Sky");
        // The cameras are made after the read and must be connected to the scene before the second
        // pass, which is given just the scene.
        scene->ConnectSrcObject(camera);
        FbxCamera* unnamed = FbxCamera::Create(model.manager, "unnamed");
        scene->ConnectSrcObject(unnamed);
        // Opens the file again without reading its objects a second time; the pass below works on
        // the scene already filled by Read.
        ASSERT_TRUE(reader->FileOpenWithFlags(path.c_str(), FbxReader::eParseForStatistics));
        // The lights go through this pass twice. After the first, Lamp holds a path that is no
        // texture's media name, so the second must leave it as it is.
        EXPECT_TRUE(reader->FixTextureFileNames(scene));
        reader->FileClose();
        // Returns "?" if the node or its light is absent. An empty string would not do, since that
        // is the right answer for the light called "Plain".
        auto clipOf = [this](const char* node) {
            const FbxNode* lamp = FbxCast<FbxNode>(Find(std::string("Model::") + node));
            const FbxLight* attribute = lamp ? lamp->GetLight() : nullptr;
            return attribute ? std::string(attribute->FileName.Get<FbxString>().c_str()) : std::string("?");
        };
        EXPECT_EQ(clipOf("Lamp"), FbxPathUtils::Clean("/maps/sky.png")) << Name(encoding);
        EXPECT_EQ(clipOf("Dark"), FbxPathUtils::Clean("/maps/rain.png")) << Name(encoding);
        // A name without a matching texture stays untouched instead of being cleared.
        EXPECT_EQ(clipOf("Off"), "Fog") << Name(encoding);
        EXPECT_EQ(clipOf("Plain"), "") << Name(encoding);
        EXPECT_EQ(camera->GetBackgroundFileName(), FbxPathUtils::Clean("/maps/rain.png")) << Name(encoding);
        EXPECT_EQ(camera->GetForegroundFileName(), FbxPathUtils::Clean("/maps/sky.png")) << Name(encoding);
        EXPECT_EQ(unnamed->GetBackgroundFileName(), "") << Name(encoding);
        EXPECT_EQ(unnamed->GetForegroundFileName(), "") << Name(encoding);
    }
}

// Two texture layers by polygon whose pairs of textures differ from polygon
// to polygon give every polygon a material copy and a layered texture of
// its own: a file of a few hundred kilobytes would make objects without
// bound. The copies stop at the file's allowance, the status says so, and
// the polygons past it keep their material without the layers' textures.
TEST_F(Surfaces, MaterialCopiesForPolygonTexturesStopAtTheFilesAllowance) {
    // allCopied tells whether the file's allowance is expected to cover one material copy per
    // polygon.
    struct Case {
        int polygons;
        bool allCopied;
    };
    // 40000 is 200 * 200, the number of distinct pairs that 200 textures can form, so even the
    // large case has no pair twice and copies cannot be shared between polygons.
    const Case cases[] = {{400, true}, {40000, false}};
    for (const Case& c : cases) {
        const int textures = 200;
        std::vector<int32_t> corners, first, second;
        for (int p = 0; p < c.polygons; ++p) {
            // The polygons all use the same three vertices, since just their number matters; -3
            // closes each triangle at vertex 2.
            corners.insert(corners.end(), {0, 1, -3});
            first.push_back(p % textures);
            // Counts like a two-digit number in base 200: polygon 399 gets the pair (199, 1) and
            // polygon 39999 gets (199, 199). A change to either formula that repeats pairs would
            // let polygons share copies and weaken the test.
            second.push_back(p / textures % textures);
        }
        // The number must match the TypedIndex by which a layer refers to the element. The
        // zlib-packed ids keep the file small even with 40000 polygons.
        auto textureIds = [](std::vector<int32_t> ids, int number) {
            return Record{"LayerElementTexture",
                          {Value::I32(number)},
                          {{"Version", {Value::I32(101)}},
                           {"MappingInformationType", {Value::String("ByPolygon")}},
                           {"ReferenceInformationType", {Value::String("IndexToDirect")}},
                           {"BlendMode", {Value::String("Normal")}},
                           {"TextureId", {Value::ArrayI32(std::move(ids), fbxtest::ArrayEncoding::Zlib)}}}};
        };
        std::vector<Record> mesh = {
            {"Vertices", {Value::ArrayF64({0, 0, 0, 1, 0, 0, 0, 1, 0})}},
            {"PolygonVertexIndex", {Value::ArrayI32(std::move(corners), fbxtest::ArrayEncoding::Zlib)}},
            AllSameMaterial(),
            textureIds(std::move(first), 0),
            textureIds(std::move(second), 1),
            Record{"Layer",
                   {Value::I32(0)},
                   {{"Version", {Value::I32(100)}}, Use("LayerElementMaterial"), Use("LayerElementTexture")}},
            Record{
                "Layer", {Value::I32(1)}, {{"Version", {Value::I32(100)}}, Use("LayerElementTexture", 1)}}};
        std::vector<Record> objects = {ObjectRecord("Model", "Mesh", "Mesh", std::move(mesh)),
                                       ObjectRecord("Material", "Paint", "Phong")};
        std::vector<Record> connects = {Connect({"OO", "Model::Mesh", "Model::Scene"}),
                                        Connect({"OO", "Material::Paint", "Model::Mesh"})};
        // Textures are connected in the order of their numbers, so texture id t in the mesh means
        // "T" followed by t.
        for (int t = 0; t < textures; ++t) {
            const std::string name = "T" + std::to_string(t);
            objects.push_back(
                ObjectRecord("Texture", name, "", {{"FileName", {Value::String(name + ".png")}}}));
            connects.push_back(Connect({"OO", "Texture::" + name, "Model::Mesh"}));
        }
        FbxScene* scene = FbxScene::Create(model.manager, "My Scene");
        const std::string path = WriteFile("polygon_textures",
                                           WithObjects({"Model", "Material", "Texture"}, std::move(objects),
                                                       {Connections(std::move(connects))}),
                                           Encoding::Binary);
        // Reaching the allowance does not make the read fail; it is reported through the status
        // text alone.
        ASSERT_TRUE(Read(path, scene)) << c.polygons;
        const FbxNode* node = scene->GetRootNode()->GetChild(0);
        ASSERT_NE(node, nullptr);
        const auto& indices = node->GetMesh()->GetLayer(0)->GetMaterials()->GetIndexArray();
        // Holds in both cases: polygons beyond the allowance still need a valid material index.
        ASSERT_EQ(indices.GetCount(), c.polygons);
        const std::string error = importer->GetStatus().GetErrorString();
        if (c.allCopied) {
            // Equal counts mean that each polygon has its copy and that the original material is
            // no longer on the node.
            EXPECT_EQ(node->GetMaterialCount(), c.polygons);
            EXPECT_EQ(error.find("material copies"), std::string::npos) << error;
        } else {
            // A loose bound of 20000, which leaves the exact allowance open but proves that
            // copying stopped well short of one per polygon.
            EXPECT_LT(node->GetMaterialCount(), c.polygons / 2);
            // The last polygon is the one to look at, since copies are handed out until the
            // allowance is used up.
            const FbxSurfaceMaterial* last = node->GetMaterial(indices.GetAt(c.polygons - 1));
            ASSERT_NE(last, nullptr);
            EXPECT_STREQ(last->GetName(), "Paint");
            // The name alone proves little, because copies are also called "Paint". Having no
            // texture on the diffuse colour is what marks this as the material without the layers'
            // textures.
            EXPECT_EQ(last->FindProperty("DiffuseColor", true).GetSrcObjectCount(), 0);
            EXPECT_NE(error.find("material copies for textures by polygon left out"), std::string::npos)
                << error;
        }
    }
}
