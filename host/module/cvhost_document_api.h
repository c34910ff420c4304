#pragma once
// What the stand-in host module exports beyond the Corvane host functions:
// the documents' lifetime, for the host program, and the document as text.
// Objects and materials belong to the module until they are deleted or
// their document is destroyed; whatever remains is freed at unload.
#include "cvapi/cv_api.h"

#ifdef __cplusplus
extern "C" {
#endif

// Read-only value ids of CVObj_GetIntValue and CVMat_GetIntValue: the unique
// id that CVDoc_GetObjectFromUniqueID and CVDoc_GetMaterialFromUniqueID take.
#define CVHOST_OBJ_UNIQUE_ID 0x102
#define CVHOST_MAT_UNIQUE_ID 0x102

CV_HOST_API CVDocHandle cvhost_CreateDocument(void);
CV_HOST_API void cvhost_DestroyDocument(CVDocHandle doc);

// The document as one JSON object, and as a readable summary. The text stays
// valid until the next of these calls for the same document or until it is
// destroyed; an unknown document gives "".
CV_HOST_API const char* cvhost_DocumentJson(CVDocHandle doc);
CV_HOST_API const char* cvhost_DocumentSummary(CVDocHandle doc);

#ifdef __cplusplus
}
#endif
