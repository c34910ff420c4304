/*
 * Gives records their edit stamps and sets the two rotation-space matrices. One process-wide
 * counter hands each edit a new revision; a second counts only edits made while the calling thread
 * has no EvaluationScope open. The scope depth is kept per thread and nests, so an evaluation on
 * one thread leaves the edits of another counted.
 */
#include "fbx/scene/node_transform_data.h"

#include <atomic>

namespace fbx {

namespace {

std::atomic<std::uint64_t> gTransformEdits{0};
std::atomic<std::uint64_t> gRecordRevisions{0};
thread_local int tEvaluationScopes = 0;

// Element by element by value, so that -0 equals 0.
bool SameMatrix(const FbxAMatrix& a, const FbxAMatrix& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (a[r][c] != b[r][c])
                return false;
    return true;
}

} // namespace

void FbxTransformEditStamp::Touch() {
    value_ = gRecordRevisions.fetch_add(1, std::memory_order_relaxed) + 1;
    if (tEvaluationScopes == 0)
        gTransformEdits.fetch_add(1, std::memory_order_relaxed);
}

FbxTransformEditStamp::EvaluationScope::EvaluationScope() { ++tEvaluationScopes; }

FbxTransformEditStamp::EvaluationScope::~EvaluationScope() { --tEvaluationScopes; }

std::uint64_t FbxTransformEditStamp::GetEditCount() {
    return gTransformEdits.load(std::memory_order_relaxed);
}

void FbxNodeTransformData::SetPreRotation(const FbxVector4& angles) {
    // The flag setter stamps the record itself when the bit changes. The matrix comparison below
    // covers the rest, such as 10 degrees becoming 20, where the bit stays set.
    SetRotationSpaceFlags(SetFlagOf(rotationSpaceFlags_, kPreRotation, !IsZero(angles)));
    const FbxAMatrix before = preRotation_;
    preRotation_.SetR(angles);
    if (!SameMatrix(preRotation_, before))
        stamp_.Touch();
}

void FbxNodeTransformData::SetPostRotation(const FbxVector4& angles) {
    SetRotationSpaceFlags(SetFlagOf(rotationSpaceFlags_, kPostRotation, !IsZero(angles)));
    const FbxAMatrix before = postRotation_;
    postRotation_.SetR(angles);
    if (!SameMatrix(postRotation_, before))
        stamp_.Touch();
}

} // namespace fbx
