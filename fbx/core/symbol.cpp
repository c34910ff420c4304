#include "fbx/core/symbol.h"

#include <deque>
#include <string>
#include <unordered_map>

namespace fbx {

struct FbxSymbolText {
    std::string text;
};

namespace {

// Entries live in a deque, which never moves them, so symbols and the
// views the map is keyed by stay valid until the pool is destroyed.
struct SymbolPool {
    std::deque<FbxSymbolText> texts;
    std::unordered_map<std::string_view, const FbxSymbolText*> index;
};

SymbolPool* gPool = nullptr;

} // namespace

FbxSymbol::FbxSymbol(const char* text) {
    if (text)
        *this = FbxSymbol(std::string_view(text));
}

FbxSymbol::FbxSymbol(std::string_view text) {
    if (!gPool)
        return;
    auto found = gPool->index.find(text);
    if (found != gPool->index.end()) {
        text_ = found->second;
        return;
    }
    FbxSymbolText& entry = gPool->texts.emplace_back(FbxSymbolText{std::string(text)});
    gPool->index.emplace(std::string_view(entry.text), &entry);
    text_ = &entry;
}

FbxSymbol FbxSymbol::Find(std::string_view text) {
    if (!gPool)
        return FbxSymbol();
    auto found = gPool->index.find(text);
    return found == gPool->index.end() ? FbxSymbol() : FbxSymbol(found->second);
}

void FbxSymbol::CreatePool() {
    if (!gPool)
        gPool = new SymbolPool;
}

void FbxSymbol::DestroyPool() {
    delete gPool;
    gPool = nullptr;
}

bool FbxSymbol::PoolExists() { return gPool != nullptr; }

const char* FbxSymbol::Text() const { return text_ ? text_->text.c_str() : ""; }

std::string_view FbxSymbol::View() const {
    return text_ ? std::string_view(text_->text) : std::string_view();
}

} // namespace fbx
