#pragma once
// A name record: the initial name, the current name and the name space of
// an object's name, as the name codecs read and rewrite it. A copy takes the
// initial and the current name only.
#include "fbx/core/fbx_types.h"

namespace fbx {

class FbxName {
public:
    FbxName() = default;
    explicit FbxName(const char* name) : initialName_(name ? name : ""), currentName_(initialName_) {}
    FbxName(const FbxName& other) : initialName_(other.initialName_), currentName_(other.currentName_) {}
    FbxName& operator=(const FbxName& other) {
        initialName_ = other.initialName_;
        currentName_ = other.currentName_;
        return *this;
    }

    const char* GetInitialName() const { return initialName_.c_str(); }
    const char* GetCurrentName() const { return currentName_.c_str(); }
    void SetCurrentName(const char* name) { currentName_ = name ? name : ""; }
    const char* GetNameSpace() const { return nameSpace_.c_str(); }
    void SetNameSpace(const char* nameSpace) { nameSpace_ = nameSpace ? nameSpace : ""; }

private:
    FbxString initialName_;
    FbxString currentName_;
    FbxString nameSpace_;
};

} // namespace fbx
