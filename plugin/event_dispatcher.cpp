/*
 * Turns a numbered host event and its option pointer into a call of one virtual handler.
 * DispatchHostEvent sorts the id into the station or command group, checks by dynamic_cast that
 * the plug-in is of that kind, and passes it on. The group's dispatcher then unpacks the option,
 * in most cases a list of name and value pairs, and hands back the handler's answer or a fixed
 * CV_TRUE. Results other than the return value travel through pointers that the host put in the
 * list.
 */
#include "plugin/event_dispatcher.h"

#include <cstring>

namespace ondrel {

namespace {

// Linear search by exact, case-sensitive name. The list has no count, so it must end with a null
// name; of duplicate names the first wins.
const CVNamedParameter* FindPair(const void* list, const char* name) {
    auto* pair = static_cast<const CVNamedParameter*>(list);
    if (pair == nullptr || name == nullptr)
        return nullptr;
    for (; pair->name != nullptr; ++pair)
        if (std::strcmp(pair->name, name) == 0)
            return pair;
    return nullptr;
}

// For events whose option points directly to an int instead of a named list.
int PointedInt(const void* option) { return option != nullptr ? *static_cast<const int*>(option) : 0; }

CVMouseState ReadMouseState(const void* option, bool withPosition) {
    CVMouseState state;
    if (withPosition) {
        state.x = FindIntParameter(option, "mouse_pos_x", 0);
        state.y = FindIntParameter(option, "mouse_pos_y", 0);
        state.wheel = FindIntParameter(option, "mouse_wheel", 0);
    }
    const unsigned buttons = static_cast<unsigned>(FindIntParameter(option, "button_state", 0));
    // Flag i takes bit bits[i]: a button_state of 18 has bits 4 and 1 set, which sets flags[1] and
    // flags[2].
    const int bits[6] = {0, 4, 1, 2, 3, 5};
    for (int i = 0; i < 6; ++i)
        state.flags[i] = (buttons >> bits[i]) & 1u;
    return state;
}

CVSceneHandle SceneParameter(const void* option) {
    return static_cast<CVSceneHandle>(FindPointerParameter(option, "scene"));
}

// Handlers that return nothing are answered with CV_TRUE, which says only that the event was
// delivered; the others supply the result themselves.
CVBOOL DispatchStation(CVStationPlugin& p, CVDocHandle doc, int eventId, void* option) {
    switch (eventId) {
    case 1:
        return p.OnActivate();
    case 2:
        p.OnDeactivate();
        return CV_TRUE;
    case 100:
        return p.OnCommand(doc, PointedInt(option));
    case 101:
        return p.OnUpdate(doc);
    case 102:
        p.OnNotify(doc, PointedInt(option));
        return CV_TRUE;
    case 103: {
        int answer = p.OnReceiveMessage(doc, FindIntParameter(option, "src_product", 0),
                                        FindIntParameter(option, "src_id", 0),
                                        static_cast<const char*>(FindPointerParameter(option, "description")),
                                        FindPointerParameter(option, "message"));
        // The handler's answer goes back through the host's "result" pointer, if given; the return
        // value is CV_TRUE whatever the answer.
        if (int* result = static_cast<int*>(FindPointerParameter(option, "result")))
            *result = answer;
        return CV_TRUE;
    }
    case 110: {
        // A missing size becomes 1, not 0. The handler takes width before height.
        int height = FindIntParameter(option, "height", 1);
        int width = FindIntParameter(option, "width", 1);
        p.OnDraw(doc, SceneParameter(option), width, height);
        return CV_TRUE;
    }
    case 200: {
        CVDocumentFileState state;
        state.xmlElem = static_cast<CVXmlElemHandle>(FindPointerParameter(option, "xml_elem"));
        p.OnLoadDocument(doc, static_cast<const char*>(FindPointerParameter(option, "filename")), state);
        return CV_TRUE;
    }
    case 201:
        p.OnNewDocument(doc);
        return CV_TRUE;
    case 202: {
        // The handler gets this local state by reference, and only saveUniqueIds is read back
        // after it returns.
        CVDocumentFileState state;
        state.xmlElem = static_cast<CVXmlElemHandle>(FindPointerParameter(option, "xml_elem"));
        int* saveUid = static_cast<int*>(FindPointerParameter(option, "save_uid"));
        p.OnSaveDocument(doc, static_cast<const char*>(FindPointerParameter(option, "filename")), state);
        // Written only on request, so otherwise the host's own value in save_uid stays as it was.
        if (state.saveUniqueIds != 0 && saveUid != nullptr)
            *saveUid = 1;
        return CV_TRUE;
    }
    case 210:
        return p.OnObjectState(doc, FindIntParameter(option, "state", 0));
    case 211:
        return p.OnMaterialState(doc, FindIntParameter(option, "state", 0));
    case 212: {
        int size = FindIntParameter(option, "size", 0);
        p.OnSelectionState(doc, FindIntParameter(option, "state", 0), size);
        return CV_TRUE;
    }
    case 221:
        p.OnObjectListChanged(doc);
        return CV_TRUE;
    case 222:
        p.OnMaterialListChanged(doc);
        return CV_TRUE;
    case 220:
        p.OnSceneChanged(doc);
        return CV_TRUE;
    case 231:
        p.OnUndo(doc);
        return CV_TRUE;
    case 230:
        p.OnRedo(doc);
        return CV_TRUE;
    case 240:
        p.OnDrawOverlay(doc, SceneParameter(option));
        return CV_TRUE;
    }
    return CV_FALSE;
}

using MouseHandler = CVBOOL (CVCommandPlugin::*)(CVDocHandle, CVSceneHandle, CVMouseState&);

// Expects an id that IsCommandEvent accepts. The mouse state is a local copy, so changes a handler
// makes to it do not reach the host.
CVBOOL DispatchCommand(CVCommandPlugin& p, CVDocHandle doc, int eventId, void* option) {
    // Indexed by eventId - 120, so the order must follow the ids: 129 picks entry 9, OnMouseMove.
    // The calls are still virtual, so overrides in the plug-in run.
    static const MouseHandler kMouse[11] = {
        &CVCommandPlugin::OnLeftButtonDown,   &CVCommandPlugin::OnLeftButtonMove,
        &CVCommandPlugin::OnLeftButtonUp,     &CVCommandPlugin::OnRightButtonDown,
        &CVCommandPlugin::OnRightButtonMove,  &CVCommandPlugin::OnRightButtonUp,
        &CVCommandPlugin::OnMiddleButtonDown, &CVCommandPlugin::OnMiddleButtonMove,
        &CVCommandPlugin::OnMiddleButtonUp,   &CVCommandPlugin::OnMouseMove,
        &CVCommandPlugin::OnMouseWheel,
    };
    CVSceneHandle scene = SceneParameter(option);
    if (eventId >= 120 && eventId <= 130) {
        CVMouseState state = ReadMouseState(option, true);
        return (p.*kMouse[eventId - 120])(doc, scene, state);
    }
    int key = FindIntParameter(option, "key", 0);
    // Key events carry the button flags only; position and wheel stay 0.
    CVMouseState state = ReadMouseState(option, false);
    // Any id other than 140 counts as key up, which holds because the caller lets only 141 through
    // besides.
    return eventId == 140 ? p.OnKeyDown(doc, scene, key, state) : p.OnKeyUp(doc, scene, key, state);
}

// Must list the same ids as the switch in DispatchStation: an id handled there but absent here
// would never arrive.
bool IsStationEvent(int id) {
    switch (id) {
    case 1:
    case 2:
    case 100:
    case 101:
    case 102:
    case 103:
    case 110:
    case 200:
    case 201:
    case 202:
    case 210:
    case 211:
    case 212:
    case 220:
    case 221:
    case 222:
    case 230:
    case 231:
    case 240:
        return true;
    }
    return false;
}

bool IsCommandEvent(int id) { return (id >= 120 && id <= 130) || id == 140 || id == 141; }

} // namespace

// Null can mean either that the name is absent or that its value is null; callers cannot tell
// these apart.
void* FindPointerParameter(const void* list, const char* name) {
    const CVNamedParameter* pair = FindPair(list, name);
    return pair != nullptr ? pair->value : nullptr;
}

// The value is a pointer to an int, not the number itself, so it must point to a readable int
// during the call.
int FindIntParameter(const void* list, const char* name, int fallback) {
    const CVNamedParameter* pair = FindPair(list, name);
    if (pair == nullptr || pair->value == nullptr)
        return fallback;
    return *static_cast<const int*>(pair->value);
}

CVBOOL DispatchHostEvent(CVBasePlugin& plugin, CVDocHandle doc, int eventId, void* option) {
    if (IsStationEvent(eventId)) {
        // A command plug-in is also a station plug-in, so it passes this cast and receives both
        // groups of events. A plug-in of another kind gives null and is answered CV_FALSE.
        auto* station = dynamic_cast<CVStationPlugin*>(&plugin);
        return station != nullptr ? DispatchStation(*station, doc, eventId, option) : CV_FALSE;
    }
    if (IsCommandEvent(eventId)) {
        auto* command = dynamic_cast<CVCommandPlugin*>(&plugin);
        return command != nullptr ? DispatchCommand(*command, doc, eventId, option) : CV_FALSE;
    }
    return CV_FALSE;
}

} // namespace ondrel
