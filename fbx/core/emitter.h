#pragma once
// Typed events and the emitter every object carries. Event classes are told
// apart at run time by a type id handed out per event name, from 2 upward.
#include <cstdint>

namespace fbx {

class FbxEventBase {
public:
    virtual ~FbxEventBase() = default;
    virtual uint32_t GetTypeId() const = 0;
    virtual const char* GetEventName() const = 0;

    // The process-wide id of an event name: the first request for a name
    // hands out the next id, later requests answer the same one.
    static uint32_t GetStaticTypeId(const char* name);
};

// An event class whose id is fetched once, by its name, on first use.
// Derived: class MyEvent : public FbxEvent<MyEvent> { static const char* EventName(); };
template <typename Derived> class FbxEvent : public FbxEventBase {
public:
    static uint32_t GetStaticTypeId() {
        static const uint32_t id = FbxEventBase::GetStaticTypeId(Derived::EventName());
        return id;
    }
    uint32_t GetTypeId() const override { return GetStaticTypeId(); }
    const char* GetEventName() const override { return Derived::EventName(); }
};

// A handler listens to one event type. It is linked into one emitter's
// list, which owns it; destroying a handler unlinks it.
class FbxEventHandler {
public:
    FbxEventHandler() = default;
    FbxEventHandler(const FbxEventHandler&) = delete;
    FbxEventHandler& operator=(const FbxEventHandler&) = delete;
    virtual ~FbxEventHandler() { Unlink(); }

    virtual uint32_t GetHandlerEventType() const = 0;
    virtual void FunctionCall(const FbxEventBase& event) = 0;

private:
    friend class FbxEmitter;
    void Unlink();
    FbxEventHandler* prev_ = this;
    FbxEventHandler* next_ = this;
};

class FbxEmitter {
public:
    FbxEmitter() = default;
    FbxEmitter(const FbxEmitter&) = delete;
    FbxEmitter& operator=(const FbxEmitter&) = delete;
    ~FbxEmitter() { UnregisterAll(); }

    void AddListenerHandle(FbxEventHandler* handler);    // takes ownership
    void RemoveListenerHandle(FbxEventHandler* handler); // destroys it when listed here
    void UnregisterAll();
    void Emit(const FbxEventBase& event) const;
    bool HasListeners() const;

private:
    struct Head;
    Head* head_ = nullptr; // allocated with the first handler
};

} // namespace fbx
