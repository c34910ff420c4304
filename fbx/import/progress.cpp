/*
 * Keeps the progress of a read and the object counts per type. Update and Complete move the
 * position and pass it to the callback as a percentage, while the getters let another thread poll
 * it when no callback is set. The Guard at the top of the public methods decides for each call
 * whether to lock. A false answer from the callback during Update makes further updates do nothing
 * until Reset. The count lists are plain parallel arrays without a lock.
 */
#include "fbx/import/progress.h"

#include "platform/thread_yield.h"

namespace fbx {

// Takes the spin lock for its lifetime, but only while no callback is set.
class FbxProgress::Guard {
public:
    // The lock is not recursive: a callback that asks for GetProgress during Update would spin
    // forever if Update held it.
    explicit Guard(const FbxProgress& progress)
        : lock_(progress.callback_ == nullptr ? &progress.lock_ : nullptr) {
        if (lock_ != nullptr)
            while (lock_->exchange(1, std::memory_order_acquire) != 0)
                platform::YieldThread();
    }
    ~Guard() {
        if (lock_ != nullptr)
            lock_->store(0, std::memory_order_release);
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    // Remembers what was taken, so the release matches even when SetProgressCallback changes
    // callback_ while the guard lives.
    std::atomic<int>* lock_;
};

void FbxProgress::SetTotal(float total) {
    Guard guard(*this);
    total_ = total > 0.0f ? total : 0.0f;
}

float FbxProgress::GetTotal() const {
    Guard guard(*this);
    return total_;
}

void FbxProgress::SetThreshold(float threshold) {
    Guard guard(*this);
    threshold_ = threshold;
}

void FbxProgress::Reset() {
    Guard guard(*this);
    // Total, threshold and callback stay as set; only the state of the run starts over.
    current_ = 0.0f;
    lastReported_ = 0.0f;
    status_.clear();
    canceled_ = false;
}

void FbxProgress::Update(float step, const char* status) {
    Guard guard(*this);
    if (canceled_)
        return;
    current_ += step;
    if (current_ > total_)
        current_ = total_;
    if (current_ < 0.0f)
        current_ = 0.0f;
    status_ = status != nullptr ? status : "";
    // The threshold is a fraction of the total. With 100 and 0.01, steps of 0.4 reach 0.4, 0.8 and
    // 1.2, and only the third exceeds 1 and is reported.
    if (callback_ != nullptr && current_ - lastReported_ > threshold_ * total_) {
        lastReported_ = current_;
        if (!Report())
            canceled_ = true;
    }
}

void FbxProgress::Complete(const char* status) {
    {
        Guard guard(*this);
        current_ = total_;
        lastReported_ = total_;
        status_ = status != nullptr ? status : "";
    }
    // Reports regardless of the threshold or an earlier cancel, and ignores the answer, as there
    // is nothing left to cancel.
    Report();
}

void FbxProgress::SetProgressCallback(FbxProgressCallback callback, void* userData) {
    Guard guard(*this);
    callback_ = callback;
    userData_ = userData;
}

float FbxProgress::GetProgress(std::string* status) const {
    Guard guard(*this);
    if (status != nullptr)
        *status = status_;
    // A total of 0 counts as finished, which also avoids dividing by zero.
    if (total_ == 0.0f)
        return 100.0f;
    float percentage = current_ / total_ * 100.0f;
    return percentage > 100.0f ? 100.0f : (percentage < 0.0f ? 0.0f : percentage);
}

bool FbxProgress::IsCanceled() const {
    Guard guard(*this);
    return canceled_;
}

// Takes no guard itself, because Update calls it while holding its own.
bool FbxProgress::Report() {
    if (callback_ == nullptr)
        return true;
    float percentage = 100.0f;
    if (total_ != 0.0f) {
        percentage = current_ / total_ * 100.0f;
        if (percentage > 100.0f)
            percentage = 100.0f;
        if (percentage < 0.0f)
            percentage = 0.0f;
    }
    return callback_(userData_, percentage, status_.c_str());
}

bool FbxIOObjectTypeCounts::Add(const char*, int) { return false; }

bool FbxIOObjectTypeCounts::GetAt(int index, std::string& name, int& count) const {
    if (index < 0 || index >= GetCount())
        return false;
    name = names_[static_cast<size_t>(index)];
    count = counts_[static_cast<size_t>(index)];
    return true;
}

void FbxIOObjectTypeCounts::Clear() {
    names_.clear();
    counts_.clear();
    names_.shrink_to_fit();
    counts_.shrink_to_fit();
}

void FbxIOObjectTypeCounts::Assign(const FbxIOObjectTypeCounts& other) {
    // Clear would otherwise empty the very list that is to be copied.
    if (&other == this)
        return;
    Clear();
    for (size_t i = 0; i < other.names_.size(); ++i)
        Append(other.names_[i].c_str(), other.counts_[i]);
}

void FbxIOObjectTypeCounts::Append(const char* name, int count) {
    // Both arrays grow together, so one index serves both. A repeated name gets a second entry;
    // counts are not summed.
    names_.emplace_back(name != nullptr ? name : "");
    counts_.push_back(count);
}

bool FbxIOReaderObjectTypeCounts::Add(const char* name, int count) {
    Append(name, count);
    return true;
}

} // namespace fbx
