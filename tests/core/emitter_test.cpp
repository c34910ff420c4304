/*
 * Tests how events reach their handlers. An event type's name is turned into a numeric ID, each
 * handler states the ID it wants, and the emitter calls the handlers whose ID matches, in the
 * order they were added. The emitter owns what it is given, so removing a handler or clearing the
 * list destroys it.
 */
#include "fbx/core/emitter.h"

#include <gtest/gtest.h>

#include <vector>

using namespace fbx;

namespace {

struct PingEvent : FbxEvent<PingEvent> {
    static const char* EventName() { return "EmitterTestPing"; }
    int payload = 0;
};
struct PongEvent : FbxEvent<PongEvent> {
    static const char* EventName() { return "EmitterTestPong"; }
};

// Writes its tag to a shared log when called, so the log shows both which handlers ran and in what
// order. The optional counter has to outlive the handler, since the destructor writes to it.
struct Recorder : FbxEventHandler {
    Recorder(uint32_t type, std::vector<int>* log, int tag, int* destroyed = nullptr)
        : type(type), log(log), tag(tag), destroyed(destroyed) {}
    ~Recorder() override {
        if (destroyed)
            ++*destroyed;
    }
    uint32_t GetHandlerEventType() const override { return type; }
    void FunctionCall(const FbxEventBase&) override { log->push_back(tag); }
    uint32_t type;
    std::vector<int>* log;
    int tag;
    int* destroyed;
};

} // namespace

TEST(EventTypeId, HandedOutByNameFromTwo) {
    // This test program asks for no other event names before this test.
    const uint32_t first = FbxEventBase::GetStaticTypeId("EventTypeIdFirst");
    // Nothing may ask for a new name between this call and the one before, or the IDs would not be
    // neighbours.
    const uint32_t second = FbxEventBase::GetStaticTypeId("EventTypeIdSecond");
    EXPECT_EQ(second, first + 1);
    EXPECT_GE(first, 2u);
    EXPECT_EQ(FbxEventBase::GetStaticTypeId("EventTypeIdFirst"), first);
    EXPECT_EQ(PingEvent::GetStaticTypeId(), FbxEventBase::GetStaticTypeId("EmitterTestPing"));
    EXPECT_NE(PingEvent::GetStaticTypeId(), PongEvent::GetStaticTypeId());
    EXPECT_STREQ(PingEvent().GetEventName(), "EmitterTestPing");
}

TEST(Emitter, CallsMatchingHandlersInOrder) {
    std::vector<int> log;
    FbxEmitter emitter;
    emitter.AddListenerHandle(new Recorder(PingEvent::GetStaticTypeId(), &log, 1));
    emitter.AddListenerHandle(new Recorder(PongEvent::GetStaticTypeId(), &log, 2));
    emitter.AddListenerHandle(new Recorder(PingEvent::GetStaticTypeId(), &log, 3));
    emitter.Emit(PingEvent());
    EXPECT_EQ(log, (std::vector<int>{1, 3}));
    log.clear();
    emitter.Emit(PongEvent());
    EXPECT_EQ(log, (std::vector<int>{2}));
}

TEST(Emitter, EmptyEmitterDoesNothing) {
    FbxEmitter emitter;
    emitter.Emit(PingEvent());
    EXPECT_FALSE(emitter.HasListeners());
}

TEST(Emitter, RemoveAndUnregisterDestroyHandlers) {
    std::vector<int> log;
    int destroyed = 0;
    FbxEmitter emitter;
    auto* a = new Recorder(PingEvent::GetStaticTypeId(), &log, 1, &destroyed);
    auto* b = new Recorder(PingEvent::GetStaticTypeId(), &log, 2, &destroyed);
    emitter.AddListenerHandle(a);
    emitter.AddListenerHandle(b);

    // Lives on the stack, so an emitter that destroyed handlers it does not list would delete
    // memory that did not come from new.
    Recorder stranger(PingEvent::GetStaticTypeId(), &log, 9);
    emitter.RemoveListenerHandle(&stranger); // not listed: nothing happens
    emitter.Emit(PingEvent());
    EXPECT_EQ(log, (std::vector<int>{1, 2}));

    emitter.RemoveListenerHandle(a);
    // Counts the destructor runs: one after the removal of a, two once UnregisterAll has dropped
    // b.
    EXPECT_EQ(destroyed, 1);
    log.clear();
    emitter.Emit(PingEvent());
    EXPECT_EQ(log, (std::vector<int>{2}));

    emitter.UnregisterAll();
    EXPECT_EQ(destroyed, 2);
    EXPECT_FALSE(emitter.HasListeners());
}
