// The camera attribute: the focal length of an angle of view from its film
// back, and a reset back to the class defaults.
#include "fbx/scene/camera.h"

#include <gtest/gtest.h>

#include "fbx/core/manager.h"

using namespace fbx;

namespace {

struct Cameras : ::testing::Test {
    void SetUp() override {
        manager = FbxManager::Create();
        camera = FbxCamera::Create(manager, "camera");
        ASSERT_NE(camera, nullptr);
    }
    void TearDown() override { manager->Destroy(); }

    FbxManager* manager = nullptr;
    FbxCamera* camera = nullptr;
};

} // namespace

TEST_F(Cameras, FocalLengthFromTheFilmBack) {
    // Film sizes are inches; the focal length is half the film span in
    // millimetres over the tangent of half the angle.
    struct Case {
        int apertureMode;
        double filmWidth, filmHeight, aspectRatio, angle, focalLength;
    };
    const Case cases[] = {
        {2, 3.0, 0.5, 9.0, 90.0, 6.35},    // mode 2: the film height, 12.7 mm, alone
        {0, 0.5, 3.0, 2.0, 90.0, 12.7},    // any other mode: width × aspect ratio, 25.4 mm
        {1, 1.0, 3.0, 1.0, 60.0, 21.9970}, // 25.4 mm over 2 tan 30°
        {2, 1.0, 1.0, 1.0, 0.0, 0.0},      // an angle of exactly 0
    };
    for (const Case& c : cases) {
        camera->ApertureMode.Set<FbxInt>(c.apertureMode);
        camera->FilmWidth.Set<FbxDouble>(c.filmWidth);
        camera->FilmHeight.Set<FbxDouble>(c.filmHeight);
        camera->FilmAspectRatio.Set<FbxDouble>(c.aspectRatio);
        EXPECT_NEAR(camera->ComputeFocalLength(c.angle), c.focalLength, 1e-4)
            << "mode " << c.apertureMode << ", angle " << c.angle;
    }
}

TEST_F(Cameras, ResetBringsThePropertiesBackToTheirDefaults) {
    const FbxCamera* fresh = FbxCamera::Create(manager, "fresh");
    camera->Position.Set<FbxDouble3>(FbxDouble3(1, 2, 3));
    camera->NearPlane.Set<FbxDouble>(7.0);
    camera->CameraProjectionType.Set<FbxInt>(FbxCamera::eOrthogonal);
    camera->Reset();
    EXPECT_EQ(camera->Position.Get<FbxDouble3>(), fresh->Position.Get<FbxDouble3>());
    EXPECT_EQ(camera->NearPlane.Get<FbxDouble>(), fresh->NearPlane.Get<FbxDouble>());
    EXPECT_EQ(camera->CameraProjectionType.Get<FbxInt>(), FbxCamera::ePerspective);
}
