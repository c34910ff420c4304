/*
 * Groups the records of a block under names that ignore ASCII case, and manages the nested lists
 * and buffers that go with them. GetOrAddInstance files a record under its field and marks the
 * order stale when the name is new; SortNames rebuilds the order and the current-field pointer
 * when they are next needed. FindField looks names up in a hash of folded names instead of
 * searching the sorted order. BeginChild opens one child at a time and passes on the budget, the
 * pool, the shared state and, for binary, the unused tail of this list's buffer.
 */
#include "fbx/fileio/field_list.h"

#include "fbx/core/input_limits.h"
#include "fbx/core/status.h"
#include "fbx/fileio/ascii_source.h"

#include <algorithm>
#include <limits>

namespace fbx {

namespace {

unsigned char FoldAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

std::string Folded(const char* name, size_t length) {
    std::string key(name, length);
    for (char& c : key)
        c = static_cast<char>(FoldAscii(static_cast<unsigned char>(c)));
    return key;
}

// Bytes compare as unsigned, so those above 0x7F sort after ASCII whatever the sign of char. If
// the common part matches, the shorter name comes first: "Model" and "model2" agree over 5
// characters, then 5 < 6 puts "Model" ahead.
bool LessNoCase(const std::string& a, const std::string& b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = FoldAscii(static_cast<unsigned char>(a[i]));
        const unsigned char y = FoldAscii(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

} // namespace

int FbxIOField::AddInstance() {
    // Instances are referred to by 32-bit store indices, so a full store is refused before
    // anything changes.
    if (store_->size() >= std::numeric_limits<uint32_t>::max())
        return -1;
    store_->emplace_back();
    instances_.push_back(static_cast<uint32_t>(store_->size() - 1));
    fillIndex_ = static_cast<int>(instances_.size()) - 1;
    // A null read pointer means the read index lies past the end. The instance just added may be
    // the one it waits for, as the first one is for read index 0.
    if (readInstance_ == nullptr)
        readInstance_ = GetInstance(readIndex_);
    return fillIndex_;
}

FbxIOFieldList::FbxIOFieldList(FbxIOStreamFilter* stream, uint64_t position, uint64_t end,
                               FbxIOEncoding encoding, uint8_t* sharedBuffer, uint64_t sharedSize)
    : stream_(stream), position_(position), end_(end), encoding_(encoding) {
    if (encoding.binary && sharedBuffer != nullptr) {
        buffer_ = sharedBuffer;
        bufferSize_ = sharedSize;
    }
}

namespace {

// Buffers at least this large are kept for the next list that needs as much.
constexpr size_t kSpareWorthKeeping = 1u << 20;

// Clearing first keeps the spare empty. The swap leaves the smaller old spare in the dying list,
// which frees it.
template <typename Buffer> void OfferSpare(Buffer& buffer, Buffer& spare) {
    if (buffer.capacity() >= kSpareWorthKeeping && buffer.capacity() > spare.capacity()) {
        buffer.clear();
        spare.swap(buffer);
    }
}

} // namespace

FbxIOFieldList::~FbxIOFieldList() {
    child_.reset();
    if (!encoding_.binary && shared_ != nullptr) {
        OfferSpare(store_.text, shared_->spareText);
        OfferSpare(store_.offsets, shared_->spareOffsets);
    }
}

// Taking the spare discards the text held so far, so this belongs before the text is filled. It is
// taken only when the present buffer is too small and the spare is large enough.
void FbxIOFieldList::TakeSpareText(size_t size) {
    if (shared_ != nullptr && size >= kSpareWorthKeeping && store_.text.capacity() < size &&
        shared_->spareText.capacity() >= size) {
        store_.text.clear();
        store_.text.swap(shared_->spareText);
    }
}

void FbxIOFieldList::TakeSpareOffsets(size_t count) {
    if (shared_ != nullptr && count * sizeof(uint32_t) >= kSpareWorthKeeping &&
        store_.offsets.capacity() < count && shared_->spareOffsets.capacity() >= count) {
        store_.offsets.clear();
        store_.offsets.swap(shared_->spareOffsets);
    }
}

// Names are sorted after a failed read too, so the fields that did get in have valid indices.
bool FbxIOFieldList::ReadBlock() {
    const bool ok = encoding_.binary ? ReadBinaryBlock() : ReadAsciiBlock();
    SortNames();
    return ok;
}

bool FbxIOFieldList::FindBlock(const char* name, uint64_t* positionAfter) {
    if (name == nullptr)
        return false;
    return encoding_.binary ? FindBinaryBlock(name, positionAfter) : FindAsciiBlock(name);
}

// The current position is kept as an index, so after a new name sorts in front of it the same
// index denotes another field; currentFieldAt_ is therefore looked up again.
void FbxIOFieldList::SortNames() {
    if (sortedValid_)
        return;
    std::stable_sort(sorted_.begin(), sorted_.end(),
                     [](const FbxIOField* a, const FbxIOField* b) { return LessNoCase(a->name_, b->name_); });
    for (size_t i = 0; i < sorted_.size(); ++i)
        sorted_[i]->sortedIndex_ = static_cast<int>(i);
    sortedValid_ = true;
    currentFieldAt_ = SortedAt(currentField_);
}

FbxIOField* FbxIOFieldList::FindField(const char* name, int* index) {
    if (index != nullptr)
        *index = -1;
    if (name == nullptr)
        return nullptr;
    SortNames();
    // The folded form is built in a buffer of the list's own: no allocation per lookup.
    foldedQuery_.assign(name);
    for (char& c : foldedQuery_)
        c = static_cast<char>(FoldAscii(static_cast<unsigned char>(c)));
    auto found = byFoldedName_.find(foldedQuery_);
    if (found == byFoldedName_.end())
        return nullptr;
    if (index != nullptr)
        *index = found->second->sortedIndex_;
    return found->second;
}

FbxIOField* FbxIOFieldList::GetOrAddInstance(const char* name, size_t length) {
    FbxIOField* field = nullptr;
    // An exact repeat of the last name skips building a key. Another spelling goes through the map
    // to the same field: "VERTICES" after "Vertices" adds a second instance, and the field keeps
    // its first spelling.
    if (lastField_ != nullptr && lastField_->name_.size() == length &&
        lastField_->name_.compare(0, length, name, length) == 0) {
        field = lastField_;
    } else {
        std::string key = Folded(name, length);
        auto found = byFoldedName_.find(key);
        if (found != byFoldedName_.end()) {
            field = found->second;
        } else {
            // The deque does not move its elements when it grows at the end, so the pointers in
            // the map, sorted_ and lastField_ stay valid.
            fields_.emplace_back(std::string(name, length), instances_);
            field = &fields_.back();
            byFoldedName_.emplace(std::move(key), field);
            sorted_.push_back(field);
            sortedValid_ = false;
        }
        lastField_ = field;
    }
    if (field->AddInstance() < 0)
        return nullptr;
    return field;
}

FbxIOFieldList* FbxIOFieldList::BeginChild(uint64_t position, uint64_t end) {
    // Tested before EndChild, so a refusal leaves the entered child in place. Depth starts at 0:
    // were the limit 4, a list at depth 3 would get null.
    if (depth_ + 1 >= kFbxMaxFieldListDepth)
        return nullptr;
    // Has to come before the free tail is computed, because ending a pinned child raises used_.
    EndChild();
    uint8_t* shared = nullptr;
    uint64_t sharedSize = 0;
    if (encoding_.binary && buffer_ != nullptr && used_ < bufferSize_) {
        shared = buffer_ + used_;
        sharedSize = bufferSize_ - used_;
    }
    child_.reset(new FbxIOFieldList(stream_, position, end, encoding_, shared, sharedSize));
    child_->store_.budget = store_.budget;
    child_->store_.checks = store_.checks;
    child_->owner_ = GetCurrentField();
    child_->pool_ = pool_;
    child_->shared_ = shared_;
    child_->parent_ = this;
    child_->endIsRecordEnd_ = true;
    child_->depth_ = depth_ + 1;
    return child_.get();
}

bool FbxIOFieldList::Refuse(const char* check, uint64_t offset) const {
    FbxIONoteFailedCheck(store_.checks, check, offset, owner_);
    return false;
}

bool FbxIOFieldList::Refuse(const char* check, uint64_t offset, const char* name, size_t length) const {
    if (store_.checks != nullptr)
        store_.checks->SetFailedCheck(check, offset, name, length);
    return false;
}

void FbxIOFieldList::EndChild() {
    // With used_ at 400 of 1000 bytes, a child borrows the 600 from offset 400. If it is pinned
    // and has used 150, used_ becomes 550 and the next child gets the 450 bytes behind it.
    if (child_ && child_->pinned_) {
        // Later children borrow the buffer after the kept child's lists.
        if (child_->ownedBuffer_ == nullptr && child_->buffer_ == buffer_ + used_ && buffer_ != nullptr)
            used_ += child_->used_;
        keptChildren_.push_back(std::move(child_));
    }
    child_.reset();
}

// Pending decodes into the kept lists must be finished by now, as their buffers go with them.
void FbxIOFieldList::DropKeptChildren() {
    for (FbxIOFieldList* list = this; list != nullptr; list = list->child_.get())
        list->keptChildren_.clear();
}

// Rewinds the cursors only; position_ stays and the loaded records are kept.
void FbxIOFieldList::ResetPosition() {
    EndChild();
    SetCurrentFieldIndex(0);
    for (FbxIOField& field : fields_)
        field.ResetIndices();
}

} // namespace fbx
