#pragma once
// Pooled texts for property names and labels. Equal texts share one pool
// entry, so two symbols of equal text compare equal by pointer. The pool is
// process-wide and lives from CreatePool to DestroyPool; symbols made while
// it does not exist are null, and symbols kept past DestroyPool dangle.
#include <cstddef>
#include <string_view>

namespace fbx {

class FbxSymbol {
public:
    FbxSymbol() = default;
    explicit FbxSymbol(const char* text); // null text gives the null symbol
    explicit FbxSymbol(std::string_view text);

    // The pooled symbol of a text without adding it: null when the text was
    // never pooled, so a lookup of an unknown name costs no pool growth.
    static FbxSymbol Find(std::string_view text);

    static void CreatePool();
    static void DestroyPool();
    static bool PoolExists();

    bool IsNull() const { return text_ == nullptr; }
    const char* Text() const; // "" for the null symbol
    std::string_view View() const;
    void Reset() { text_ = nullptr; }

    friend bool operator==(FbxSymbol a, FbxSymbol b) { return a.text_ == b.text_; }
    friend bool operator!=(FbxSymbol a, FbxSymbol b) { return a.text_ != b.text_; }

    // Identity of the pool entry, for hashing.
    const void* Key() const { return text_; }

private:
    explicit FbxSymbol(const struct FbxSymbolText* text) : text_(text) {}
    const struct FbxSymbolText* text_ = nullptr;
};

} // namespace fbx
