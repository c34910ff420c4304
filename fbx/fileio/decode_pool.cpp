#include "fbx/fileio/decode_pool.h"

#include <algorithm>
#include <system_error>

namespace fbx {

namespace {

// Decoding is bound by memory as much as by the processor: a few threads
// take most of what there is to gain.
constexpr unsigned kMostWorkers = 3;

} // namespace

unsigned FbxIODecodePool::WorkersForThisMachine() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 1 ? std::min(kMostWorkers, cores - 1) : 0;
}

FbxIODecodePool::FbxIODecodePool(unsigned workers) : wanted_(workers) {}

FbxIODecodePool::~FbxIODecodePool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

void FbxIODecodePool::StartWorkers() {
    started_ = true;
    for (unsigned i = 0; i < wanted_; ++i) {
        try {
            workers_.emplace_back([this] { WorkerLoop(); });
        } catch (const std::system_error&) {
            break; // the threads that started serve; the caller runs the rest
        } catch (const std::bad_alloc&) {
            break;
        }
    }
}

void FbxIODecodePool::Run(Task& task) {
    task.work();
    std::lock_guard<std::mutex> lock(mutex_);
    --task.group->pending_;
    if (task.finished != nullptr)
        *task.finished = true;
    done_.notify_all();
}

void FbxIODecodePool::Post(Group& group, std::function<void()> work, bool* finished) {
    if (!started_)
        StartWorkers();
    if (workers_.empty()) {
        work();
        if (finished != nullptr)
            *finished = true;
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back({&group, std::move(work), finished});
        ++group.pending_;
    }
    wake_.notify_one();
}

void FbxIODecodePool::Wait(Group& group, const bool* finished) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (finished != nullptr ? *finished : group.pending_ == 0)
            return;
        auto mine =
            std::find_if(queue_.begin(), queue_.end(), [&](const Task& t) { return t.group == &group; });
        if (mine != queue_.end()) {
            Task task = std::move(*mine);
            queue_.erase(mine);
            lock.unlock();
            Run(task);
            lock.lock();
            continue;
        }
        done_.wait(lock);
    }
}

void FbxIODecodePool::WorkerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty())
            return; // stopping, with nothing left
        Task task = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        Run(task);
        lock.lock();
    }
}

} // namespace fbx
