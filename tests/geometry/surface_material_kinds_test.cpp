/*
 * Checks which properties the Phong and Lambert materials construct, how their classes are
 * registered and what the material cast accepts. One table of expected rows drives the property
 * tests: the names are compared as an ordered list, then each row is looked up by name for its
 * type, flags and default. Phong extends Lambert, so the Lambert test uses the leading part of the
 * same table. The fixture gives each test its own manager, from which the test creates its
 * materials.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/core/manager.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/surface_materials.h"

using namespace fbx;

namespace {

struct MaterialKinds : ::testing::Test {
    void SetUp() override { manager = FbxManager::Create(); }
    void TearDown() override { manager->Destroy(); }
    FbxManager* manager = nullptr;
};

// Walks the properties until the handle turns invalid and keeps their order, so comparing the
// result with a list catches a missing, an extra or a misplaced property.
std::vector<std::string> PropertyNames(const FbxObject& object) {
    std::vector<std::string> names;
    for (FbxProperty p = object.GetFirstProperty(); p.IsValid(); p = object.GetNextProperty(p))
        names.push_back(p.GetName());
    return names;
}

// The type is held by pointer because it names a global type object; ExpectRows compares the
// objects themselves, not their addresses. For FbxNumberDT rows y and z are never read.
struct Row {
    const char* name;
    const FbxDataType* type;
    double x, y, z; // a factor's value in x
    bool animatable;
};

// Every property a Phong material constructs beyond the base, in creation order.
std::vector<Row> PhongRows() {
    // The first 15 rows, up to VectorDisplacementFactor, are the Lambert ones, and the Lambert
    // test cuts the list there. A row added to that part also changes the count used in that test.
    return {
        {"EmissiveColor", &FbxColorDT, 0, 0, 0, true},
        {"EmissiveFactor", &FbxNumberDT, 1, 0, 0, true},
        {"AmbientColor", &FbxColorDT, 0.2, 0.2, 0.2, true},
        {"AmbientFactor", &FbxNumberDT, 1, 0, 0, true},
        {"DiffuseColor", &FbxColorDT, 0.8, 0.8, 0.8, true},
        {"DiffuseFactor", &FbxNumberDT, 1, 0, 0, true},
        {"Bump", &FbxVectorDT, 0, 0, 0, false},
        {"NormalMap", &FbxVectorDT, 0, 0, 0, false},
        {"BumpFactor", &FbxNumberDT, 1, 0, 0, false},
        {"TransparentColor", &FbxColorDT, 0, 0, 0, true},
        {"TransparencyFactor", &FbxNumberDT, 0, 0, 0, true},
        {"DisplacementColor", &FbxColorDT, 0, 0, 0, false},
        {"DisplacementFactor", &FbxNumberDT, 1, 0, 0, false},
        {"VectorDisplacementColor", &FbxColorDT, 0, 0, 0, false},
        {"VectorDisplacementFactor", &FbxNumberDT, 1, 0, 0, false},
        {"SpecularColor", &FbxColorDT, 0.2, 0.2, 0.2, true},
        {"SpecularFactor", &FbxNumberDT, 1, 0, 0, true},
        {"ShininessExponent", &FbxNumberDT, 20, 0, 0, true},
        {"ReflectionColor", &FbxColorDT, 0, 0, 0, true},
        {"ReflectionFactor", &FbxNumberDT, 1, 0, 0, true},
    };
}

// Finds each row by name, so it notices neither a wrong order nor an extra property; comparing the
// result of PropertyNames covers those.
void ExpectRows(const FbxObject& material, const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const FbxProperty p = material.FindProperty(row.name);
        // A failed ASSERT returns from this helper only: the remaining rows go unchecked while the
        // calling test runs on.
        ASSERT_TRUE(p.IsValid());
        EXPECT_EQ(p.GetPropertyDataType(), *row.type);
        // The flags are compared as a whole, so a property with one flag too many fails as well as
        // one with a flag missing.
        const uint32_t expectedFlags =
            FbxPropertyFlags::eClassDefined | (row.animatable ? FbxPropertyFlags::eAnimatable : 0u);
        EXPECT_EQ(p.GetFlags(), expectedFlags);
        EXPECT_EQ(p.GetEnumCount(), 0);
        EXPECT_FALSE(p.HasMinLimit() || p.HasMaxLimit());
        // Number properties hold one double; colour and vector rows are both read as three. Exact
        // comparison works because the expected values are plain literals, such as 0.2, that go
        // through no arithmetic.
        if (*row.type == FbxNumberDT) {
            EXPECT_EQ(p.Get<FbxDouble>(), row.x);
        } else {
            const FbxDouble3 v = p.Get<FbxDouble3>();
            EXPECT_EQ(v[0], row.x);
            EXPECT_EQ(v[1], row.y);
            EXPECT_EQ(v[2], row.z);
        }
    }
}

} // namespace

TEST_F(MaterialKinds, PhongHasEveryPropertyInCreationOrderWithTypesDefaultsAndFlags) {
    FbxSurfacePhong* phong = FbxSurfacePhong::Create(manager, "shiny");
    ASSERT_NE(phong, nullptr);
    // These two belong to the base material and come before the properties of the derived classes.
    std::vector<std::string> expected = {"ShadingModel", "MultiLayer"};
    for (const Row& row : PhongRows())
        expected.push_back(row.name);
    EXPECT_EQ(PropertyNames(*phong), expected);
    EXPECT_EQ(phong->ShadingModel.Get<FbxString>(), "Phong");
    ExpectRows(*phong, PhongRows());
    // The handles name the properties of those names.
    EXPECT_EQ(phong->NormalMap, phong->FindProperty("NormalMap"));
    // Bump and NormalMap have the same type, flags and default, so handles swapped between them
    // would show only in these identity checks.
    EXPECT_EQ(phong->Bump, phong->FindProperty("Bump"));
    EXPECT_EQ(phong->ShininessExponent, phong->FindProperty("ShininessExponent"));
    EXPECT_EQ(phong->TransparencyFactor, phong->FindProperty("TransparencyFactor"));
}

TEST_F(MaterialKinds, LambertHasTheLambertPropertiesOnly) {
    FbxSurfaceLambert* lambert = FbxSurfaceLambert::Create(manager, "matte");
    ASSERT_NE(lambert, nullptr);
    std::vector<Row> rows = PhongRows();
    // Drops the last five of the 20 rows, SpecularColor to ReflectionFactor, which Phong adds to
    // Lambert.
    rows.resize(15);
    std::vector<std::string> expected = {"ShadingModel", "MultiLayer"};
    for (const Row& row : rows)
        expected.push_back(row.name);
    EXPECT_EQ(PropertyNames(*lambert), expected);
    EXPECT_EQ(lambert->ShadingModel.Get<FbxString>(), "Lambert");
    ExpectRows(*lambert, rows);
    EXPECT_FALSE(lambert->FindProperty("SpecularColor").IsValid());
}

TEST_F(MaterialKinds, LaterMaterialsInheritTheTemplateAndKeepTheirOwnWrites) {
    FbxSurfacePhong* first = FbxSurfacePhong::Create(manager, "first");
    FbxSurfaceLambert* lambert = FbxSurfaceLambert::Create(manager, "lambert");
    // The Lambert is created between the two Phongs, so a template shared by parent and child
    // class would show up as a wrong shading model on this one.
    FbxSurfacePhong* second = FbxSurfacePhong::Create(manager, "second");
    ASSERT_TRUE(first && lambert && second);
    // Both writes come after the second Phong exists, and it must still show 0.8 and 20 below: a
    // write stays with its own object.
    first->DiffuseColor.Set(FbxDouble3(1.0, 0.0, 0.0));
    first->ShininessExponent.Set<FbxDouble>(64.0);

    // The second Phong reads the class defaults from the template, with no
    // value of its own, and its model is still "Phong", not "Lambert".
    EXPECT_EQ(second->ShadingModel.Get<FbxString>(), "Phong");
    EXPECT_FALSE(second->ShadingModel.IsValueOverridden());
    // This has to be checked before Copy. An entry count of zero shows that the values read from
    // this object come from the template rather than from copies of its own.
    EXPECT_EQ(second->RootProperty().GetHandle().GetPage()->GetOwnEntryCount(), 0);
    ExpectRows(*second, PhongRows());
    EXPECT_EQ(lambert->ShadingModel.Get<FbxString>(), "Lambert");

    // The object model's copy takes every value.
    second->Copy(*first);
    EXPECT_EQ(second->DiffuseColor.Get<FbxDouble3>(), FbxDouble3(1.0, 0.0, 0.0));
    EXPECT_EQ(second->ShininessExponent.Get<FbxDouble>(), 64.0);
    EXPECT_EQ(second->GetNameAsString(), "first");
}

TEST_F(MaterialKinds, ClassesAreRegisteredUnderMaterialWithTheirParents) {
    const FbxClassId lambert = manager->FindClass("FbxSurfaceLambert");
    const FbxClassId phong = manager->FindClass("FbxSurfacePhong");
    ASSERT_TRUE(lambert.IsValid() && phong.IsValid());
    EXPECT_EQ(lambert, FbxSurfaceLambert::ClassId);
    EXPECT_EQ(phong.GetParent(), lambert);
    EXPECT_EQ(lambert.GetParent(), FbxSurfaceMaterial::ClassId);
    // Both derived classes share the file type of their base, so that name alone does not tell a
    // Phong from a Lambert.
    EXPECT_STREQ(phong.GetFbxFileTypeName(), "Material");
    // The file type "Material" stays with the base class, registered first.
    EXPECT_EQ(manager->FindFbxFileClass("Material", ""), FbxSurfaceMaterial::ClassId);
    FbxSurfacePhong* phongObject = FbxSurfacePhong::Create(manager, "p");
    // The prefix is the file type, not the class name.
    EXPECT_EQ(phongObject->GetNameWithNameSpacePrefix(), "Material::p");
    EXPECT_EQ(FbxSurfacePhong::Create(nullptr, "none"), nullptr);
}

TEST_F(MaterialKinds, CastToSurfaceMaterialAcceptsEveryMaterialAndNothingElse) {
    FbxObject* phong = FbxSurfacePhong::Create(manager, "phong");
    FbxObject* lambert = FbxSurfaceLambert::Create(manager, "lambert");
    FbxObject* plain = FbxSurfaceMaterial::Create(manager, "plain");
    FbxObject* texture = FbxFileTexture::Create(manager, "texture");
    FbxObject* object = FbxObject::Create(manager, "object");
    EXPECT_EQ(FbxCastToSurfaceMaterial(phong), phong);
    EXPECT_EQ(FbxCastToSurfaceMaterial(lambert), lambert);
    EXPECT_EQ(FbxCastToSurfaceMaterial(plain), plain);
    EXPECT_EQ(FbxCastToSurfaceMaterial(texture), nullptr);
    EXPECT_EQ(FbxCastToSurfaceMaterial(object), nullptr);
    EXPECT_EQ(FbxCastToSurfaceMaterial(nullptr), nullptr);
    // The general cast follows the parent chain: a Phong counts as a Lambert, but a Lambert is no
    // Phong.
    EXPECT_NE(FbxCast<FbxSurfaceLambert>(phong), nullptr);
    EXPECT_EQ(FbxCast<FbxSurfacePhong>(lambert), nullptr);
}
