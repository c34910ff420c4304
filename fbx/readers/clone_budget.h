#pragma once
// Objects that name a reference each get a copy of the object referred to.
// A small file could so make copies of one large array without end; the
// copies of one read together stay within the decoded bytes the file may
// hold at once.
#include <cstdint>

namespace fbx {

class FbxObject;

class FbxCloneBudget {
public:
    void Reset() { used_ = 0; }
    // True when a copy of `object` still fits within `limit` bytes of
    // copied arrays, which it then takes from the budget.
    bool Take(const FbxObject& object, uint64_t limit);

private:
    uint64_t used_ = 0;
};

} // namespace fbx
