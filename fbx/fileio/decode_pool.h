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
    // Returns when every piece of the group's work has run, or with
    // `finished`, when that piece has.
    void Wait(Group& group, const bool* finished = nullptr);

private:
    struct Task {
        Group* group;
        std::function<void()> work;
        bool* finished;
    };
    void StartWorkers();
    void WorkerLoop();
    void Run(Task& task);

    unsigned wanted_;
    bool started_ = false;
    std::mutex mutex_;
    std::condition_variable wake_; // work queued, or the pool ends
    std::condition_variable done_; // a piece of work ended
    std::deque<Task> queue_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

} // namespace fbx
