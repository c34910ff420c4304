/*
 * Checks a surface material's defaults, cloning and creation inside a container. The fixture
 * supplies a manager, the materials are created on it, and their properties are read back through
 * typed getters. A value set on one material reaches its instance clone, while a material created
 * later still reads the defaults.
 */
#include "fbx/core/surface_material.h"

#include <gtest/gtest.h>

#include "fbx/core/manager.h"

using namespace fbx;

namespace {

// A new manager per test keeps a material or property value from one test out of the next; the
// tests destroy nothing but the manager.
struct Materials : ::testing::Test {
    void SetUp() override { manager = FbxManager::Create(); }
    void TearDown() override { manager->Destroy(); }
    FbxManager* manager = nullptr;
};

} // namespace

TEST_F(Materials, FreshMaterialHasTheDefaults) {
    FbxSurfaceMaterial* material = FbxSurfaceMaterial::Create(manager, "Red");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetRuntimeClassId(), FbxSurfaceMaterial::ClassId);
    EXPECT_EQ(material->ShadingModel.Get<FbxString>(), "Unknown");
    EXPECT_FALSE(material->MultiLayer.Get<FbxBool>());
    EXPECT_EQ(material->ShadingModel.GetPropertyDataType(), FbxKStringDT);
    EXPECT_EQ(material->MultiLayer.GetPropertyDataType(), FbxBoolDT);
    // The flags differ by design: the shading model is marked as class defined, the multi-layer
    // property carries no flag.
    EXPECT_EQ(material->ShadingModel.GetFlags(), FbxPropertyFlags::eClassDefined);
    EXPECT_EQ(material->MultiLayer.GetFlags(), 0u);
    EXPECT_EQ(material->FindProperty(FbxSurfaceMaterial::sShadingModel), material->ShadingModel);
    EXPECT_EQ(material->GetNameWithNameSpacePrefix(), "Material::Red");
    EXPECT_STREQ(material->GetRuntimeClassId().GetFbxFileTypeName(), "Material");
}

TEST_F(Materials, LaterMaterialsShareTheTemplateAndClonesInheritFromTheirSource) {
    FbxSurfaceMaterial* first = FbxSurfaceMaterial::Create(manager, "first");
    first->ShadingModel.Set<FbxString>("Phong");
    first->MultiLayer.Set<FbxBool>(true);

    auto* clone = FbxCast<FbxSurfaceMaterial>(first->Clone(FbxObject::eInstanceClone));
    FbxSurfaceMaterial* independent = FbxSurfaceMaterial::Create(manager, "independent");
    ASSERT_TRUE(clone && independent);
    EXPECT_EQ(clone->ShadingModel.Get<FbxString>(), "Phong");
    EXPECT_TRUE(clone->MultiLayer.Get<FbxBool>());
    EXPECT_EQ(independent->ShadingModel.Get<FbxString>(), "Unknown");
    // Reading "Unknown" alone would not tell an inherited default from a local copy. No override
    // and zero entries in the page of its own show that it is inherited.
    EXPECT_FALSE(independent->ShadingModel.IsValueOverridden());
    EXPECT_EQ(independent->RootProperty().GetHandle().GetPage()->GetOwnEntryCount(), 0);

    FbxObject* container = FbxObject::Create(manager, "container");
    FbxSurfaceMaterial* inside = FbxSurfaceMaterial::CreateInObject(container, "inside");
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(container->GetSrcObject<FbxSurfaceMaterial>(), inside);
    // With no container or no manager there is nothing to create in, so callers get null.
    EXPECT_EQ(FbxSurfaceMaterial::CreateInObject(nullptr, "none"), nullptr);
    EXPECT_EQ(FbxSurfaceMaterial::Create(nullptr, "none"), nullptr);
}
