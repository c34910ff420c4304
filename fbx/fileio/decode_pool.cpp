#include "fbx/fileio/decode_pool.h"

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <utility>

#include "platform/large_blocks.h"

namespace fbx {

namespace {

// Decoding is bound by memory as much as by the processor: a few threads
// take most of what there is to gain.
constexpr unsigned kMostWorkers = 3;

// Blocks are prepared in pieces of a large page, each on a large-page
// boundary; blocks smaller than a few pieces are left to their writer.
constexpr std::uintptr_t kPiece = std::uintptr_t(1) << 21;
constexpr std::size_t kSmallestPrepared = std::size_t(4) << 20;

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

void FbxIODecodePool::PostSpare(Group& group, std::function<void()> work) {
    if (!started_)
        StartWorkers();
    if (workers_.empty())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        spare_.push_back({&group, std::move(work), nullptr});
        ++group.pending_;
    }
    wake_.notify_one();
}

bool FbxIODecodePool::TakeOfGroup(const Group& group, bool spare, Task& task) {
    std::deque<Task>& tasks = spare ? spare_ : queue_;
    auto mine = std::find_if(tasks.begin(), tasks.end(), [&](const Task& t) { return t.group == &group; });
    if (mine == tasks.end())
        return false;
    task = std::move(*mine);
    tasks.erase(mine);
    return true;
}

void FbxIODecodePool::Wait(Group& group, const bool* finished) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (finished == nullptr) {
        // Spare work that has not started is not worth waiting for.
        const auto before = spare_.size();
        spare_.erase(
            std::remove_if(spare_.begin(), spare_.end(), [&](const Task& t) { return t.group == &group; }),
            spare_.end());
        group.pending_ -= before - spare_.size();
    }
    for (;;) {
        if (finished != nullptr ? *finished : group.pending_ == 0)
            return;
        Task task;
        if (TakeOfGroup(group, false, task) || TakeOfGroup(group, true, task)) {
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
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty() || !spare_.empty(); });
        if (queue_.empty() && stopping_)
            return; // stopping, with nothing needed left
        std::deque<Task>& tasks = !queue_.empty() ? queue_ : spare_;
        Task task = std::move(tasks.front());
        tasks.pop_front();
        lock.unlock();
        Run(task);
        lock.lock();
    }
}

template <class Each> void FbxIODecodePool::ForEachPiece(void* block, std::size_t bytes, Each each) {
    if (block == nullptr || bytes < kSmallestPrepared || !platform::CanPrepareLargeWrite() || wanted_ == 0)
        return;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t end = start + bytes;
    for (std::uintptr_t at = start; at < end;) {
        const std::uintptr_t next = std::min(end, (at + kPiece) & ~(kPiece - 1));
        each(reinterpret_cast<void*>(at), static_cast<std::size_t>(next - at));
        at = next;
    }
}

void FbxIODecodePool::PrepareForWrite(Group& group, void* block, std::size_t bytes) {
    // The writer starts at the front: the pieces are taken from the back,
    // so that the two meet once and do not contend for the same pages.
    std::vector<std::pair<void*, std::size_t>> pieces;
    ForEachPiece(block, bytes, [&](void* piece, std::size_t size) { pieces.emplace_back(piece, size); });
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece)
        PostSpare(group,
                  [at = piece->first, size = piece->second] { platform::PrepareLargeWrite(at, size); });
}

void FbxIODecodePool::PrepareForWriteNow(void* block, std::size_t bytes) {
    Group group;
    ForEachPiece(block, bytes, [&](void* piece, std::size_t size) {
        Post(group, [piece, size] { platform::PrepareLargeWrite(piece, size); });
    });
    Wait(group);
}

} // namespace fbx
