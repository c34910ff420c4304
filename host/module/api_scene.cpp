// The view scene of a document. There is no view: the scene keeps its size,
// its matrices are the identity and it answers nothing else.
#include <algorithm>

#include "cvapi/cv_api.h"
#include "host/module/registry.h"

using namespace cvhost;

void CVScene_InitSize(CVSceneHandle scene, int width, int height) {
    if (Scene* s = AsScene(scene)) {
        s->width = width;
        s->height = height;
    }
}

namespace {

void WriteIdentity(CVSceneHandle scene, float* matrix) {
    if (AsScene(scene) != nullptr && matrix != nullptr) {
        Matrix4 identity = IdentityMatrix();
        std::copy(identity.begin(), identity.end(), matrix);
    }
}

} // namespace

void CVScene_GetProjMatrix(CVSceneHandle scene, float* matrix) { WriteIdentity(scene, matrix); }

void CVScene_GetViewMatrix(CVSceneHandle scene, float* matrix) { WriteIdentity(scene, matrix); }

int CVScene_FloatValue(CVSceneHandle, int, float*) { return 0; }

CVBOOL CVScene_GetVisibleFace(CVSceneHandle, CVObjHandle, int) { return CV_FALSE; }

int CVScene_IntValue(CVSceneHandle, int, int*) { return 0; }
