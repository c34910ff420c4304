#include "fbx/core/emitter.h"

#include <map>
#include <string>

namespace fbx {

uint32_t FbxEventBase::GetStaticTypeId(const char* name) {
    // Kept for the life of the process; ids start at 2.
    static std::map<std::string, uint32_t> ids;
    static uint32_t next = 2;
    auto [it, inserted] = ids.emplace(name ? name : "", next);
    if (inserted)
        ++next;
    return it->second;
}

// The list head is a handler that listens to nothing; an empty list links
// the head to itself.
struct FbxEmitter::Head final : FbxEventHandler {
    uint32_t GetHandlerEventType() const override { return 0; }
    void FunctionCall(const FbxEventBase&) override {}
};

void FbxEventHandler::Unlink() {
    prev_->next_ = next_;
    next_->prev_ = prev_;
    prev_ = next_ = this;
}

void FbxEmitter::AddListenerHandle(FbxEventHandler* handler) {
    if (!handler)
        return;
    if (!head_)
        head_ = new Head;
    handler->Unlink();
    handler->prev_ = head_->prev_;
    handler->next_ = head_;
    head_->prev_->next_ = handler;
    head_->prev_ = handler;
}

void FbxEmitter::RemoveListenerHandle(FbxEventHandler* handler) {
    if (!head_ || !handler || handler == head_)
        return;
    for (FbxEventHandler* h = head_->next_; h != head_; h = h->next_)
        if (h == handler) {
            delete handler;
            return;
        }
}

void FbxEmitter::UnregisterAll() {
    if (!head_)
        return;
    while (head_->next_ != head_)
        delete head_->next_;
    delete head_;
    head_ = nullptr;
}

bool FbxEmitter::HasListeners() const { return head_ && head_->next_ != head_; }

void FbxEmitter::Emit(const FbxEventBase& event) const {
    if (!head_)
        return;
    const uint32_t type = event.GetTypeId();
    // The next link is read before the call, so a handler may remove itself.
    for (FbxEventHandler* h = head_->next_; h != head_;) {
        FbxEventHandler* next = h->next_;
        if (h->GetHandlerEventType() == type)
            h->FunctionCall(event);
        h = next;
    }
}

} // namespace fbx
