#pragma once
// The base of the animation curve filters: a time range the filter works
// on, a status for the forms that take none, and the loop that applies the
// filter to an array of curves one curve after the other.
#include "fbx/core/fbx_time.h"
#include "fbx/core/status.h"

namespace fbx {

class FbxAnimCurve;

class FbxAnimCurveFilter {
public:
    static constexpr FbxLongLong kOpenStart = -0x7FFFFFFFFFFFFFFFLL;
    static constexpr FbxLongLong kOpenStop = 0x7FFFFFFFFFFFFFFFLL;

    // The range starts open at both ends.
    FbxAnimCurveFilter() = default;
    virtual ~FbxAnimCurveFilter() = default;
    FbxAnimCurveFilter(const FbxAnimCurveFilter&) = delete;
    FbxAnimCurveFilter& operator=(const FbxAnimCurveFilter&) = delete;

    virtual const char* GetName() const = 0;

    FbxTime GetStartTime() const { return start_; }
    void SetStartTime(FbxTime start) { start_ = start; }
    FbxTime GetStopTime() const { return stop_; }
    void SetStopTime(FbxTime stop) { stop_ = stop; }

    virtual bool NeedApply(FbxAnimCurve& curve, FbxStatus* status = nullptr) = 0;
    // True when one of the curves needs the filter.
    virtual bool NeedApply(FbxAnimCurve** curves, int count, FbxStatus* status = nullptr);
    virtual bool Apply(FbxAnimCurve& curve, FbxStatus* status = nullptr) = 0;
    // Applies the filter to each curve in order; false when one of them
    // failed, the others still run. A count below 1 applies nothing.
    virtual bool Apply(FbxAnimCurve** curves, int count, FbxStatus* status = nullptr);

    // The range back to open at both ends, the status cleared.
    virtual void Reset();

    // Where the forms without a status argument report.
    const FbxStatus& GetStatus() const { return status_; }

protected:
    FbxStatus& Status() { return status_; }

private:
    FbxTime start_ = FbxTime(kOpenStart);
    FbxTime stop_ = FbxTime(kOpenStop);
    FbxStatus status_;
};

} // namespace fbx
