#pragma once
// A few threads that decode the arrays of one open file beside the reader.
// The threads start with the first piece of work and end with the pool (when
// the file closes); each piece belongs to a group, and whoever gave a group
// its work waits for all of it before going on, running waiting pieces of
// the group itself meanwhile. Work must not throw.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace fbx {

class FbxIODecodePool {
public:
    // The work of one reader step, waited for as a whole.
    class Group {
    public:
        Group() = default;
        Group(const Group&) = delete;
        Group& operator=(const Group&) = delete;

    private:
        friend class FbxIODecodePool;
        std::size_t pending_ = 0; // guarded by the pool's mutex
    };

    // Workers beside the calling thread: none on a machine of one core.
    static unsigned WorkersForThisMachine();

    explicit FbxIODecodePool(unsigned workers = WorkersForThisMachine());
    // The workers the pool starts with its first work.
    unsigned GetWorkerCount() const { return wanted_; }
    ~FbxIODecodePool();
    FbxIODecodePool(const FbxIODecodePool&) = delete;
    FbxIODecodePool& operator=(const FbxIODecodePool&) = delete;

    // Queues the work; without workers (none could be started) it runs at
    // once. With `finished`, that flag is set (under the pool's lock) when
    // the work has run.
    void Post(Group& group, std::function<void()> work, bool* finished = nullptr);
    // Work that only makes later work faster and changes nothing anyone
    // reads: a worker takes it when no other work waits, and waiting for the
    // whole group drops what has not started, as does the pool's end.
    // Without workers it is dropped at once.
    void PostSpare(Group& group, std::function<void()> work);
    // Returns when every piece of the group's work has run, or with
    // `finished`, when that piece has; meanwhile the calling thread runs
    // waiting pieces of the group, spare ones too.
    void Wait(Group& group, const bool* finished = nullptr);

    // A large block about to be written has its pages given memory in pieces
    // (platform::PrepareLargeWrite) beside the writer: as spare work of the
    // group, or, with Now, by the workers and the calling thread at once
    // before the call returns. Small blocks and systems without the step are
    // left to the writes.
    void PrepareForWrite(Group& group, void* block, std::size_t bytes);
    void PrepareForWriteNow(void* block, std::size_t bytes);

private:
    struct Task {
        Group* group;
        std::function<void()> work;
        bool* finished;
    };
    void StartWorkers();
    void WorkerLoop();
    void Run(Task& task);
    // Takes a waiting piece of the group's work, spare ones with `spare`;
    // false when there is none. Called with the lock held.
    bool TakeOfGroup(const Group& group, bool spare, Task& task);
    template <class Each> void ForEachPiece(void* block, std::size_t bytes, Each each);

    unsigned wanted_;
    bool started_ = false;
    std::mutex mutex_;
    std::condition_variable wake_; // work queued, or the pool ends
    std::condition_variable done_; // a piece of work ended
    std::deque<Task> queue_;
    std::deque<Task> spare_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

} // namespace fbx
