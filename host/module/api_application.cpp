// Application services. Only object and material creation do anything here:
// the stand-in host has no window, dialogs, images, view or other plug-ins.
#include "cvapi/cv_api.h"
#include "host/module/registry.h"

using namespace cvhost;

#if !defined(CVHOST_OMIT_FIRST)
void* CV_GetWindowHandle(void) { return nullptr; }
#endif

CVObjHandle CV_CreateObject(void) { return ToHandle(Registry::Get().CreateObject()); }

CVMatHandle CV_CreateMaterial(void) { return ToHandle(Registry::Get().CreateMaterial()); }

CVBOOL CV_ShowFileDialog(CVBOOL, const char*, char*, int) { return CV_FALSE; }

// The host's axes are the plug-in's: points pass unchanged both ways.
void CV_ImportAxis(float*) {}
void CV_ExportAxis(float*) {}

void* CV_LoadImage(const char*) { return nullptr; }

const char* CV_GetSystemPath(int) { return ""; }

void CV_RefreshView(CVDocHandle) {}

int CV_StationCallback(unsigned, unsigned, int, void*) { return 0; }

int CV_SendMessage(unsigned, unsigned, const char*, const char*) { return 0; }
