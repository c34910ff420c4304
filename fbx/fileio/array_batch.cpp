#include "fbx/fileio/array_batch.h"

#include "fbx/fileio/fbx_io.h"
#include "fbx/fileio/fbx_io_impl.h"

namespace fbx {

FbxIOArrayBatch::FbxIOArrayBatch(FbxIO& io) : io_(io), base_(io.impl_->currentList) {
    previous_ = io.impl_->batch;
    io.impl_->batch = this;
}

FbxIOArrayBatch::~FbxIOArrayBatch() {
    WaitForDecodes();
    io_.impl_->batch = previous_;
}

void FbxIOArrayBatch::Add(std::function<bool()> decode, int count, FbxIOArrayDone done,
                          FbxIOFieldList* list) {
    entries_.push_back({count, decode == nullptr, false, false, std::move(done)});
    Entry& entry = entries_.back();
    if (decode == nullptr)
        return;
    if (list == nullptr) {
        entry.ok = decode();
        return;
    }
    for (FbxIOFieldList* l = list; l != nullptr && l != base_; l = l->GetParent()) {
        l->Pin();
        pinned_.push_back(l);
    }
    decodesPending_ = true;
    entry.pooled = true;
    io_.DecodePool().Post(
        group_, [&entry, decode = std::move(decode)] { entry.ok = decode(); }, &entry.finished);
}

void FbxIOArrayBatch::PrepareForWrite(void* block, std::size_t bytes) {
    io_.DecodePool().PrepareForWrite(group_, block, bytes);
    decodesPending_ = true; // the pieces belong to the group, which must be waited for
}

void FbxIOArrayBatch::PrepareForWriteNow(void* block, std::size_t bytes) {
    io_.DecodePool().PrepareForWriteNow(block, bytes);
}

void FbxIOArrayBatch::WaitForDecodes() {
    if (decodesPending_) {
        io_.DecodePool().Wait(group_);
        decodesPending_ = false;
    }
    if (pinned_.empty())
        return;
    for (FbxIOFieldList* list : pinned_)
        list->Unpin();
    pinned_.clear();
    if (base_ != nullptr)
        base_->DropKeptChildren();
}

void FbxIOArrayBatch::Finish() {
    // Each completion runs as soon as its own decode and those before it
    // are done, while later decodes still run.
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = entries_[i]; // stays in place should a completion add entries
        if (entry.pooled)
            io_.DecodePool().Wait(group_, &entry.finished);
        entry.done(entry.ok ? entry.count : 0);
    }
    entries_.clear();
    WaitForDecodes();
}

} // namespace fbx
