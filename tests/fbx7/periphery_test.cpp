// Thumbnails, containers and constraints: a thumbnail's image, a
// container's template file, the constraint option and the offsets of older
// parent constraints.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fbx/core/path_utils.h"
#include "fbx/fileio/field_instance.h"
#include "fbx/scene/constraint.h"
#include "fbx/scene/container.h"
#include "fbx/scene/thumbnail.h"
#include "tests/fbx7/fbx7_helpers.h"

using namespace fbx;
using namespace fbx7test;

// Size 64 gives 64 * 64 * 4 = 16384 bytes. The sizes 32 and 0 give no image at all, even though
// the record carries data.
TEST(Fbx7Periphery, ThumbnailsFillTheImageTheirSizeGives) {
    struct Case {
        int size;
        int64_t bytes;
    };
    const Case cases[] = {{64, 16384}, {32, 0}, {0, 0}};
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            // Far fewer bytes than the image takes, and not zero, so that copied bytes can be told
            // from filled ones.
            const std::vector<uint8_t> data(100, 7);
            const ReadRecords read(
                {Objects(
                    {Object("Thumbnail", 3, "thumb", "",
                            {R("Version", {Value::I32(100)}), R("Format", {Value::I32(1)}),
                             R("Size", {Value::I32(c.size)}), R("ImageData", {Value::ArrayByte(data)})})})},
                encoding);
            ASSERT_TRUE(read.ok);
            const FbxThumbnail* thumbnail = FbxCast<FbxThumbnail>(read->Object(3));
            ASSERT_NE(thumbnail, nullptr);
            ASSERT_EQ(thumbnail->GetSizeInBytes(), c.bytes) << c.size << " " << Name(encoding);
            if (c.bytes > 0) {
                // Index 99 is the last byte the file supplies and index 100 the first it does not;
                // from there to the end the image must be zero.
                EXPECT_EQ(thumbnail->GetThumbnailImage()[99], 7);
                EXPECT_EQ(thumbnail->GetThumbnailImage()[100], 0);
                EXPECT_EQ(thumbnail->GetThumbnailImage()[c.bytes - 1], 0);
            }
        }
}

// Every thumbnail of a custom size as large as the whole file, from the
// class template: each alone could be in the file, together they may not
// take more than the file may decode.
TEST(Fbx7Periphery, TheThumbnailsOfAFileTogetherStayWithinWhatItMayDecode) {
    const int count = 1000;
    // A size of -1 makes a thumbnail use its custom width and height. The objects do not give
    // these themselves, so all 1000 take them from the one template and cost the file very little
    // each.
    auto records = [&](int32_t height) {
        std::vector<Record> thumbnails;
        for (int i = 1; i <= count; ++i)
            thumbnails.push_back(Object("Thumbnail", i, "thumb", "", {R("Size", {Value::I32(-1)})}));
        return std::vector<Record>{
            Definitions({ObjectType(
                "Thumbnail", count,
                {PropertyTemplate("FbxThumbnail",
                                  {P("CustomWidth", "int", "Integer", "", {Value::I32(1)}),
                                   P("CustomHeight", "int", "Integer", "", {Value::I32(height)})})})}),
            Objects(std::move(thumbnails))};
    };
    // Binary integers are of fixed width: the height does not change the size.
    const uint64_t fileBytes = Contents(WriteFile(records(1), Encoding::Binary)).size();
    // Width is 1, so an image takes height * 3 bytes: a file of 60000 bytes would give a height of
    // 20000 and 60000 bytes a thumbnail. The division rounds down, which keeps a single image from
    // exceeding the file size.
    const int32_t height = static_cast<int32_t>(fileBytes / 3); // three bytes a pixel
    Harness h;
    // The import succeeds even though some of the images are refused.
    ASSERT_TRUE(h.Import(WriteFile(records(height), Encoding::Binary)));
    uint64_t total = 0;
    int made = 0;
    for (int i = 1; i <= count; ++i) {
        const FbxThumbnail* thumbnail = FbxCast<FbxThumbnail>(h.Object(i));
        // A thumbnail whose image was refused still exists as an object; it merely has a size of
        // 0.
        ASSERT_NE(thumbnail, nullptr) << i;
        total += static_cast<uint64_t>(thumbnail->GetSizeInBytes());
        // The comparison adds 1 for each thumbnail that got an image.
        made += thumbnail->GetSizeInBytes() > 0;
    }
    // Both bounds are needed: refusing every image or allowing every image would each break the
    // rule, and the total alone would not notice the first.
    EXPECT_GT(made, 0);
    EXPECT_LT(made, count);
    EXPECT_LE(total, FbxIODecodeBudget::LimitForFileSize(fileBytes));
}

// Imports the same two constraints with the option on and off. When it is off the import still
// succeeds, but the objects are missing both from the scene and from the reader's lookup by id.
TEST(Fbx7Periphery, TheConstraintOptionOffKeepsNoConstraint) {
    for (bool option : {true, false}) {
        Harness h;
        h.Settings().SetBoolProp("Import|AdvOptGrp|FileFormat|Fbx|Constraint", option);
        const std::string path = WriteFile({Objects({Object("Constraint", 6, "aim", "Aim"),
                                                     Object("Constraint", 7, "odd", "SomethingElse")})},
                                           Encoding::Binary);
        ASSERT_TRUE(h.Import(path));
        // With the option on the count is 2, so a constraint of the unknown kind "SomethingElse"
        // is kept as well.
        EXPECT_EQ(h.scene->GetSrcObjectCount<FbxConstraint>(), option ? 2 : 0) << option;
        EXPECT_EQ(h.Object(6) != nullptr, option);
    }
}

// The "Offset" record holds six numbers, rotation first: 1, 2, 3 go to "First.Offset R" and 4, 5,
// 6 to "First.Offset T". The two constraints differ only in version, and the one of version 100
// must ignore the record.
TEST(Fbx7Periphery, ParentConstraintsOfVersion101TakeTheFirstOffsets) {
    auto constraint = [](int64_t id, int version) {
        return Object(
            "Constraint", id, "parent", "Parent-Child",
            {R("Version", {Value::I32(version)}),
             Properties70(
                 {P("First.Offset T", "Vector", "", "A", {Value::F64(0), Value::F64(0), Value::F64(0)}),
                  P("First.Offset R", "Vector", "", "A", {Value::F64(0), Value::F64(0), Value::F64(0)}),
                  P("Second.Offset R", "Vector", "", "A", {Value::F64(0), Value::F64(0), Value::F64(0)})}),
             R("Offset",
               {Value::F64(1), Value::F64(2), Value::F64(3), Value::F64(4), Value::F64(5), Value::F64(6)})});
    };
    for (Encoding encoding : kEncodings) {
        const ReadRecords read({Objects({constraint(1, 101), constraint(2, 100)})}, encoding);
        ASSERT_TRUE(read.ok);
        const FbxObject* current = read->Object(1);
        // Checked first, because the offsets are only of interest if "Parent-Child" really made a
        // parent constraint.
        ASSERT_EQ(FbxCast<FbxConstraint>(current)->GetConstraintType(), FbxConstraint::eParent);
        EXPECT_EQ(current->FindProperty("First.Offset R").Get<FbxDouble3>()[0], 1.0) << Name(encoding);
        // Index 2 of the translation is the sixth number, which shows that the second half of the
        // record went there.
        EXPECT_EQ(current->FindProperty("First.Offset T").Get<FbxDouble3>()[2], 6.0);
        // Only the first source takes the numbers; the second keeps its own zeros.
        EXPECT_EQ(current->FindProperty("Second.Offset R").Get<FbxDouble3>()[0], 0.0);
        EXPECT_EQ(read->Object(2)->FindProperty("First.Offset R").Get<FbxDouble3>()[0], 0.0);
    }
}

// Gives a container a template name that climbs two folders and checks where its three content
// bytes end up, then that the template object is destroyed together with the container.
TEST(Fbx7Periphery, AContainersTemplateIsWrittenUnderTheMediaFolder) {
    Harness h;
    const std::string path = WriteFile(
        {Objects({Object(
            "Container", 8, "box", "",
            {Properties70({P("templateName", "KString", "", "", {Value::String("../../studio.rig")})}),
             R("Content", {Value::Raw({'t', 'p', 'l'})})})})},
        Encoding::Binary);
    ASSERT_TRUE(h.Import(path));
    const FbxContainer* container = FbxCast<FbxContainer>(h.Object(8));
    ASSERT_NE(container, nullptr);
    // The path is the template object's, not the container's own.
    ASSERT_NE(container->GetContainerTemplate(), nullptr);
    EXPECT_EQ(container->FindProperty("containerTemplatePath").IsValid(), false);
    const std::string written = container->GetContainerTemplate()->ContainerTemplatePath.Get<FbxString>();
    // Inside "templates" of the media folder, however the name climbs.
    const std::string templates =
        FbxPathUtils::Clean(FbxPathUtils::ChangeExtension(path, ".fbm") + "/templates");
    // A search backwards from position 0 can only match at the start, so this asks whether the
    // path begins with the folder. Both sides are cleaned so that they compare in the same form.
    EXPECT_EQ(FbxPathUtils::Clean(written).rfind(templates, 0), 0u) << written;
    EXPECT_EQ(FbxPathUtils::Clean(written).find(".."), std::string::npos) << written;
    // For "studio.rig" the file is named after the extension, "rig", and not after "studio".
    EXPECT_EQ(FbxPathUtils::GetFileName(written), "rig.template");
    // Opened as binary so that the bytes are compared without any newline translation.
    std::ifstream file(written, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), "tpl");
    // The template object goes with its container.
    EXPECT_EQ(h.scene->GetSrcObjectCount<FbxContainerTemplate>(), 1);
    // From here on the container pointer above must not be used.
    h.Object(8)->Destroy();
    EXPECT_EQ(h.scene->GetSrcObjectCount<FbxContainerTemplate>(), 0);
}
