#pragma once
// Whole arrays read straight into the storage that keeps them, and batches
// that decode such arrays beside each other.
//
// FbxIO::FieldReadArrayInto reads the array at the cursor into storage that
// the reader gives once the element count is known and checked (against the
// file and the decode allowance). Without a batch the array is decoded at
// once and its completion runs before the call returns. With a batch the
// large compressed arrays are decoded on the file's pool of threads while
// the reader goes on; Finish waits for them and then runs every completion,
// in the order of the reads, on the calling thread. The blocks those arrays
// lie in stay loaded until then, even when the reader leaves them.
//
// The reader keeps its storage untouched between the read and the
// completion, and finishes the batch before it leaves the block it made
// the batch in.
#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

#include "fbx/fileio/decode_pool.h"

namespace fbx {

class FbxIO;
class FbxIOFieldList;

// Room for exactly `count` elements, or null to refuse the array.
template <typename T> using FbxIOArrayRoom = std::function<T*(int count)>;
// Runs once the array is in its room: the count written, or 0 when the
// array turned out unreadable (the room then holds no meaning).
using FbxIOArrayDone = std::function<void(int count)>;
// Runs right after a successful decode, on the thread that decoded, before
// `done`: work on the room's elements alone, such as spreading them out.
template <typename T> using FbxIOArrayShape = std::function<void(T* elements, int count)>;

class FbxIOArrayBatch {
public:
    explicit FbxIOArrayBatch(FbxIO& io);
    // Waits for the decodes; runs no completion that Finish did not run.
    ~FbxIOArrayBatch();
    FbxIOArrayBatch(const FbxIOArrayBatch&) = delete;
    FbxIOArrayBatch& operator=(const FbxIOArrayBatch&) = delete;

    void Finish();
    // A step that must follow the completions of the arrays read so far.
    void Then(std::function<void()> step) {
        Add(nullptr, 0, [step = std::move(step)](int) { step(); });
    }

    // For the field parser: an array of `count` elements whose decode (none:
    // nothing left to do) runs now, or on the pool when `list`, the block it
    // lies in, is given: that block and those around it up to the batch's
    // own stay loaded until the decodes are done.
    void Add(std::function<bool()> decode, int count, FbxIOArrayDone done, FbxIOFieldList* list = nullptr);
    // The storage of an array about to be decoded has its pages given memory
    // beside the decodes, or with Now at once on all threads
    // (FbxIODecodePool::PrepareForWrite).
    void PrepareForWrite(void* block, std::size_t bytes);
    void PrepareForWriteNow(void* block, std::size_t bytes);
    // Returns once every decode is done; the blocks kept for them may go.
    void WaitForDecodes();
    FbxIOFieldList* GetBaseList() const { return base_; }
    // The reader leaves the batch's list for `list` (none: the section
    // closes): the decodes end first.
    void LeaveBase(FbxIOFieldList* list) {
        WaitForDecodes();
        base_ = list;
    }

private:
    struct Entry {
        int count;
        bool ok = false;
        bool pooled = false;
        bool finished = false; // a pooled decode ran; guarded by the pool's lock
        FbxIOArrayDone done;
    };
    FbxIO& io_;
    FbxIOFieldList* base_;                // the list the batch was made in
    FbxIOArrayBatch* previous_ = nullptr; // the io's batch before this one
    std::deque<Entry> entries_;           // stable: the pool writes `ok` in place
    std::vector<FbxIOFieldList*> pinned_;
    FbxIODecodePool::Group group_;
    bool decodesPending_ = false;
};

} // namespace fbx
