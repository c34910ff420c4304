// Matrix decomposition, and the XML elements and widgets that only document
// files and station plug-ins have; the stand-in host has neither.
#include <algorithm>

#include "cvapi/cv_api.h"
#include "host/module/transform.h"

using namespace cvhost;

// Writes the scaling, rotation or translation of a row-major matrix;
// CV_TRUE when the selector is known and both pointers are set.
int CVMatrix_FloatValue(const float* matrix, int selector, float* values) {
    if (matrix == nullptr || values == nullptr)
        return CV_FALSE;
    Vector3 result;
    switch (selector) {
    case CV_MATRIX_SCALE:
        result = MatrixScale(matrix);
        break;
    case CV_MATRIX_ROTATION:
        result = MatrixRotation(matrix);
        break;
    case CV_MATRIX_TRANSLATION:
        result = MatrixTranslation(matrix);
        break;
    default:
        return CV_FALSE;
    }
    std::copy(result.begin(), result.end(), values);
    return CV_TRUE;
}

int CVXmlElem_Value(CVXmlElemHandle, int, void*) { return 0; }

#if !defined(CVHOST_OMIT_LAST)
int CVWidget_Value(CVWidgetHandle, int, void*) { return 0; }
#endif
