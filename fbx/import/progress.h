#pragma once
// Progress of a read, and the per-type object counts a reader collects at open.
#include <atomic>
#include <string>
#include <vector>

namespace fbx {

// Told of progress as (user data, percentage 0..100, status text); false cancels.
using FbxProgressCallback = bool (*)(void* userData, float percentage, const char* status);

// How far a read has come. The fields are guarded by a spin lock while no
// callback is set; with a callback the record is used on the updating thread.
class FbxProgress {
public:
    FbxProgress() = default;
    FbxProgress(const FbxProgress&) = delete;
    FbxProgress& operator=(const FbxProgress&) = delete;

    void SetTotal(float total); // negative totals become 0
    float GetTotal() const;
    void SetThreshold(float threshold);
    void Reset();
    void Update(float step, const char* status);
    void Complete(const char* status);
    void SetProgressCallback(FbxProgressCallback callback, void* userData);

    float GetProgress(std::string* status = nullptr) const; // percentage 0..100
    bool IsCanceled() const;

private:
    class Guard;
    bool Report(); // calls the callback; true when there is none

    mutable std::atomic<int> lock_{0};
    float current_ = 0.0f;
    float lastReported_ = 0.0f;
    float total_ = 100.0f;
    float threshold_ = 0.01f;
    std::string status_;
    FbxProgressCallback callback_ = nullptr;
    void* userData_ = nullptr;
    bool canceled_ = false;
};

// (object type name, count) pairs. The base record refuses additions; the
// readers fill a FbxIOReaderObjectTypeCounts.
class FbxIOObjectTypeCounts {
public:
    FbxIOObjectTypeCounts() = default;
    virtual ~FbxIOObjectTypeCounts() = default;

    virtual bool Add(const char* name, int count);

    int GetCount() const { return static_cast<int>(names_.size()); }
    // False for an index out of range, leaving the outputs untouched.
    bool GetAt(int index, std::string& name, int& count) const;
    void Clear();
    void Assign(const FbxIOObjectTypeCounts& other);

protected:
    void Append(const char* name, int count);

private:
    std::vector<std::string> names_;
    std::vector<int> counts_;
};

// The counts list the readers fill while opening a file.
class FbxIOReaderObjectTypeCounts : public FbxIOObjectTypeCounts {
public:
    bool Add(const char* name, int count) override;
};

} // namespace fbx
