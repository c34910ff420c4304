#pragma once
// Host events (CVOnEvent) for plug-ins of the station kind and its command
// sub-kind. The ids' meanings are the host's; the handler names follow the
// framework's slots. An import plug-in answers every event with 0.
#include "plugin/cv_plugin.h"

namespace ondrel {

// What mouse and key handlers receive; the six flags are 0 or 1.
struct CVMouseState {
    int x = 0;
    int y = 0;
    int wheel = 0;
    int flags[6] = {}; // bits 0, 4, 1, 2, 3 and 5 of "button_state", in that order
};

// What the document-file handlers receive.
struct CVDocumentFileState {
    CVXmlElemHandle xmlElem = nullptr;
    int saveUniqueIds = 0; // set by the handler of 202 to ask for unique ids
};

class CVStationPlugin : public CVBasePlugin {
public:
    virtual CVBOOL OnActivate() { return CV_FALSE; }                          // 1
    virtual void OnDeactivate() {}                                            // 2
    virtual CVBOOL OnCommand(CVDocHandle, int /*value*/) { return CV_FALSE; } // 100
    virtual CVBOOL OnUpdate(CVDocHandle) { return CV_FALSE; }                 // 101
    virtual void OnNotify(CVDocHandle, int /*value*/) {}                      // 102
    virtual int OnReceiveMessage(CVDocHandle, int /*srcProduct*/, int /*srcId*/, const char* /*description*/,
                                 void* /*message*/) {
        return 0;
    }                                                                                           // 103
    virtual void OnDraw(CVDocHandle, CVSceneHandle, int /*width*/, int /*height*/) {}           // 110
    virtual void OnLoadDocument(CVDocHandle, const char* /*fileName*/, CVDocumentFileState&) {} // 200
    virtual void OnNewDocument(CVDocHandle) {}                                                  // 201
    virtual void OnSaveDocument(CVDocHandle, const char* /*fileName*/, CVDocumentFileState&) {} // 202
    virtual CVBOOL OnObjectState(CVDocHandle, int /*state*/) { return CV_FALSE; }               // 210
    virtual CVBOOL OnMaterialState(CVDocHandle, int /*state*/) { return CV_FALSE; }             // 211
    virtual void OnSelectionState(CVDocHandle, int /*state*/, int /*size*/) {}                  // 212
    virtual void OnObjectListChanged(CVDocHandle) {}                                            // 221
    virtual void OnMaterialListChanged(CVDocHandle) {}                                          // 222
    virtual void OnSceneChanged(CVDocHandle) {}                                                 // 220
    virtual void OnUndo(CVDocHandle) {}                                                         // 231
    virtual void OnRedo(CVDocHandle) {}                                                         // 230
    virtual void OnDrawOverlay(CVDocHandle, CVSceneHandle) {}                                   // 240
};

class CVCommandPlugin : public CVStationPlugin {
public:
    // Mouse events 120 to 130, in id order.
    virtual CVBOOL OnLeftButtonDown(CVDocHandle, CVSceneHandle, CVMouseState&) { return CV_FALSE; }
    virtual CVBOOL OnLeftButtonMove(CVDocHandle, CVSceneHandle, CVMouseState&) { return CV_FALSE; }
    virtual CVBOOL OnLeftButtonUp(CVDocHandle, CVSceneHandle, CVMouseState&) { return CV_FALSE; }
    virtual CVBOOL OnRightButtonDown(CVDocHandle, CVSceneHandle, CVMouseState&) { return CV_FALSE; }
    virtual CVBOOL OnRightButtonMove(CVDocHandle, CVSceneHandle, CVMouseState&) { return CV_FALSE; }
    virtual CVBOOL OnRightButtonUp(CVDocHandle, CVSceneHandle, CVMouseState&) { return CV_FALSE; }
    virtual CVBOOL OnMiddleButtonDown(CVDocHandle, CVSceneHandle, CVMouseState&) { return CV_FALSE; }
    virtual CVBOOL OnMiddleButtonMove(CVDocHandle, CVSceneHandle, CVMouseState&) { return CV_FALSE; }
    virtual CVBOOL OnMiddleButtonUp(CVDocHandle, CVSceneHandle, CVMouseState&) { return CV_FALSE; }
    virtual CVBOOL OnMouseMove(CVDocHandle, CVSceneHandle, CVMouseState&) { return CV_FALSE; }
    virtual CVBOOL OnMouseWheel(CVDocHandle, CVSceneHandle, CVMouseState&) { return CV_FALSE; }
    // Key events 140 and 141.
    virtual CVBOOL OnKeyDown(CVDocHandle, CVSceneHandle, int /*key*/, CVMouseState&) { return CV_FALSE; }
    virtual CVBOOL OnKeyUp(CVDocHandle, CVSceneHandle, int /*key*/, CVMouseState&) { return CV_FALSE; }
};

// One entry of a named parameter list; the list ends with a null name.
struct CVNamedParameter {
    const char* name;
    void* value;
};

// The value pointer of the first pair named `name`; null when there is none.
void* FindPointerParameter(const void* list, const char* name);
// The integer the named pair points to; `fallback` when absent or null.
int FindIntParameter(const void* list, const char* name, int fallback);

// Runs one host event against a plug-in object and answers the export's result.
CVBOOL DispatchHostEvent(CVBasePlugin& plugin, CVDocHandle doc, int eventId, void* option);

} // namespace ondrel
