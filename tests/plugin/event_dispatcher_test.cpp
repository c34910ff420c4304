// Host events: the import plug-in answers all of them with 0; the framework's
// dispatch rules are shown with a recording command plug-in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/event_dispatcher.h"
#include "plugin/ondrel_plugin.h"

namespace {

using ondrel::CVMouseState;
using ondrel::CVNamedParameter;
using ondrel::DispatchHostEvent;

// Ids the first test sends from this table; its second loop sends ids that are absent here, partly
// from the gaps (3, 99, 131) and just past the end (241), so an id added here must not also stand
// in that loop.
const int kListedEvents[] = {1,   2,   100, 101, 102, 103, 110, 120, 121, 122, 123, 124, 125, 126, 127, 128,
                             129, 130, 140, 141, 200, 201, 202, 210, 211, 212, 220, 221, 222, 230, 231, 240};

TEST(EventDispatcher, ImportPluginAnswersEveryEventWithZeroAndTouchesNothing) {
    // Start values other than 0 and 1, the answers the dispatcher writes or returns elsewhere, so
    // that a stray write into a parameter shows in the checks at the end.
    int result = 77, saveUid = 55, value = 9;
    CVNamedParameter params[] = {{"result", &result}, {"save_uid", &saveUid}, {nullptr, nullptr}};
    // Only a non-null number, with no document behind it: the test holds as long as nothing on the
    // way follows the handle.
    auto doc = reinterpret_cast<CVDocHandle>(0x1000);
    for (int id : kListedEvents) {
        // The option pointer is untyped, so its shape depends on the id: 100 and 102 get a bare
        // int here, the other ids a list of name and value pairs.
        void* option = (id == 100 || id == 102) ? static_cast<void*>(&value) : static_cast<void*>(params);
        EXPECT_EQ(DispatchHostEvent(ondrel::ThePlugin(), doc, id, option), 0) << id;
    }
    for (int id : {0, -1, 3, 99, 131, 139, 142, 213, 241, 1000})
        EXPECT_EQ(DispatchHostEvent(ondrel::ThePlugin(), doc, id, params), 0) << id;
    // Checked once after both loops, since a write by a single event would be enough to change
    // these.
    EXPECT_EQ(result, 77);
    EXPECT_EQ(saveUid, 55);
    EXPECT_EQ(value, 9);
}

TEST(EventDispatcher, ParameterLookups) {
    int width = 640, zero = 0;
    // The list ends at the null name, not at a count. "width" stands twice with different values
    // to show which pair is taken, and "depth" holds a real 0.
    CVNamedParameter list[] = {
        {"width", &width}, {"height", nullptr}, {"width", &zero}, {"depth", &zero}, {nullptr, nullptr}};
    // The first pair has a value but no name, which shows that the name alone ends a list; the
    // "width" after it is out of reach.
    CVNamedParameter emptyFirst[] = {{nullptr, &width}, {"width", &width}};
    struct Case {
        const void* list;
        const char* name;
        int expected;
    };
    // The default is -1, a value no pair holds, so a failed lookup cannot pass for a stored one.
    const Case cases[] = {
        {list, "width", 640},                              // the first pair with the name counts
        {list, "height", -1},                              // a null value pointer gives the default
        {list, "Width", -1},                               // names compare case-sensitively
        {list, "missing", -1},  {emptyFirst, "width", -1}, // a list whose first name is null is empty
        {nullptr, "width", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ondrel::FindIntParameter(c.list, c.name, -1), c.expected) << c.name;
    // The pointer lookup gives back the stored address itself. A missing name and a name with a
    // null value both give null, so a caller cannot tell them apart.
    EXPECT_EQ(ondrel::FindPointerParameter(list, "width"), &width);
    EXPECT_EQ(ondrel::FindPointerParameter(list, "height"), nullptr);
    EXPECT_EQ(ondrel::FindPointerParameter(emptyFirst, "width"), nullptr);
    EXPECT_EQ(ondrel::FindPointerParameter(nullptr, "width"), nullptr);
}

// Notes the handlers it overrides in call order and answers each with its own number (5, 42, 3,
// 4), so a test can tell a handler's answer from the dispatcher's fixed 1. Handlers left alone
// keep the base class's behaviour.
struct RecordingCommand : ondrel::CVCommandPlugin {
    std::vector<std::string> calls;
    CVMouseState mouse;
    // -1 means not called yet; the tests expect 1 and 65 here.
    int key = -1, width = -1, height = -1;

    void GetPlugInID(std::uint32_t*, std::uint32_t*) override {}
    const char* GetPlugInName() override { return "recorder"; }
    int GetPlugInType() override { return 4; }

    CVBOOL OnActivate() override { return Record("activate", 5); }
    // The 42 does not become the result of the dispatch but comes back through the "result"
    // parameter. The description is appended to a string, so it must not be null.
    int OnReceiveMessage(CVDocHandle, int product, int id, const char* description, void*) override {
        calls.push_back("message " + std::to_string(product) + " " + std::to_string(id) + " " + description);
        return 42;
    }
    void OnDraw(CVDocHandle, CVSceneHandle, int w, int h) override {
        width = w;
        height = h;
        calls.push_back("draw");
    }
    // The answer travels through the state record: a 1 set here ends up in the caller's
    // "save_uid".
    void OnSaveDocument(CVDocHandle, const char* fileName, ondrel::CVDocumentFileState& state) override {
        calls.push_back(std::string("save ") + fileName);
        state.saveUniqueIds = 1;
    }
    CVBOOL OnRightButtonUp(CVDocHandle, CVSceneHandle, CVMouseState& state) override {
        mouse = state;
        return Record("right up", 3);
    }
    CVBOOL OnKeyUp(CVDocHandle, CVSceneHandle, int code, CVMouseState& state) override {
        key = code;
        mouse = state;
        return Record("key up", 4);
    }

    CVBOOL Record(const char* what, CVBOOL answer) {
        calls.push_back(what);
        return answer;
    }
};

TEST(EventDispatcher, StationEventsPassParametersAndFixedResults) {
    RecordingCommand plugin;
    EXPECT_EQ(DispatchHostEvent(plugin, nullptr, 1, nullptr), 5); // the handler's answer
    EXPECT_EQ(DispatchHostEvent(plugin, nullptr, 2, nullptr), 1); // always 1

    int product = 7, id = 8, result = 0;
    char description[] = "hello";
    CVNamedParameter message[] = {{"src_product", &product},
                                  {"src_id", &id},
                                  {"description", description},
                                  {"result", &result},
                                  {nullptr, nullptr}};
    EXPECT_EQ(DispatchHostEvent(plugin, nullptr, 103, message), 1);
    EXPECT_EQ(result, 42);

    // Without a parameter list the draw size falls back to 1 by 1 rather than 0.
    EXPECT_EQ(DispatchHostEvent(plugin, nullptr, 110, nullptr), 1);
    EXPECT_EQ(plugin.width, 1);
    EXPECT_EQ(plugin.height, 1);

    int saveUid = 0;
    char fileName[] = "scene.cvd";
    CVNamedParameter save[] = {{"filename", fileName}, {"save_uid", &saveUid}, {nullptr, nullptr}};
    EXPECT_EQ(DispatchHostEvent(plugin, nullptr, 202, save), 1);
    EXPECT_EQ(saveUid, 1);

    // Event 2 was answered too but leaves no entry, since no override here records it.
    EXPECT_EQ(plugin.calls,
              (std::vector<std::string>{"activate", "message 7 8 hello", "draw", "save scene.cvd"}));
}

TEST(EventDispatcher, MouseAndKeyEventsFillTheMouseRecord) {
    RecordingCommand plugin;
    // 0x3D is 111101 in binary, so bit 1 is the only one of the lowest six that is clear.
    int buttons = 0x3D, x = 10, y = 20, wheel = -3, key = 65; // bits 0, 2, 3, 4, 5
    CVNamedParameter mouse[] = {{"button_state", &buttons}, {"mouse_pos_x", &x}, {"mouse_pos_y", &y},
                                {"mouse_wheel", &wheel},    {"key", &key},       {nullptr, nullptr}};
    EXPECT_EQ(DispatchHostEvent(plugin, nullptr, 125, mouse), 3);
    EXPECT_EQ(plugin.mouse.x, 10);
    EXPECT_EQ(plugin.mouse.y, 20);
    EXPECT_EQ(plugin.mouse.wheel, -3);
    // The flags do not follow the bit order: the clear bit 1 lands in flags[2], hence the single 0
    // there.
    const int flags[6] = {1, 1, 0, 1, 1, 1}; // bits 0, 4, 1, 2, 3, 5 in that order
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(plugin.mouse.flags[i], flags[i]) << i;

    // The same list is sent again, positions and wheel included, so the zeros below show that a
    // key event ignores them while it still reads the buttons.
    EXPECT_EQ(DispatchHostEvent(plugin, nullptr, 141, mouse), 4);
    EXPECT_EQ(plugin.key, 65);
    EXPECT_EQ(plugin.mouse.x, 0); // key events carry no position
    EXPECT_EQ(plugin.mouse.wheel, 0);
    EXPECT_EQ(plugin.mouse.flags[0], 1);
    EXPECT_EQ(DispatchHostEvent(plugin, nullptr, 120, mouse), 0); // a default handler
}

} // namespace
