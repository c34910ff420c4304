#pragma once
// ASCII letter-case folding for the few names the object model compares
// without regard to case (data-type names, property lookups with the case
// flag off). Bytes outside A-Z are compared as they are.
#include <cstddef>
#include <string_view>

namespace fbx {

inline char FbxAsciiToLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool FbxEqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FbxAsciiToLower(a[i]) != FbxAsciiToLower(b[i]))
            return false;
    return true;
}

// Three-way comparison of the folded texts, bytes compared as unsigned.
inline int FbxCompareNoCase(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(FbxAsciiToLower(a[i]));
        const auto cb = static_cast<unsigned char>(FbxAsciiToLower(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace fbx
