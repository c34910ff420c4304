#pragma once
// The records of one block, grouped by name: all records of a name form a
// field, each record is an instance of it. Names are matched without regard
// to ASCII case; field indices follow the sorted order of the names. A list
// loads its own block only; a child block is a child list, entered on demand.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "fbx/fileio/ascii_source.h"
#include "fbx/fileio/field_instance.h"

namespace fbx {

class FbxIODecodePool;
class FbxIOStreamFilter;
class FbxStatus;

// All records of one name in a block, in file order.
class FbxIOField {
public:
    FbxIOField(std::string name, std::deque<FbxIOFieldInstance>& store)
        : name_(std::move(name)), store_(&store) {}

    const std::string& GetName() const { return name_; }
    int GetInstanceCount() const { return static_cast<int>(instances_.size()); }
    // Appends an empty instance, which becomes the fill instance; its index.
    int AddInstance();
    FbxIOFieldInstance* GetFillInstance() { return GetInstance(fillIndex_); }
    // Null when the read index is out of range.
    FbxIOFieldInstance* GetReadInstance() const { return readInstance_; }
    FbxIOFieldInstance* GetInstance(int index) {
        if (index < 0 || static_cast<size_t>(index) >= instances_.size())
            return nullptr;
        return &(*store_)[instances_[static_cast<size_t>(index)]];
    }
    int GetReadIndex() const { return readIndex_; }
    void SetReadIndex(int index) {
        readIndex_ = index;
        readInstance_ = GetInstance(readIndex_);
    }
    void NextInstance() { SetReadIndex(readIndex_ + 1); }
    void ResetIndices() {
        fillIndex_ = 0;
        SetReadIndex(0);
    }

private:
    friend class FbxIOFieldList;
    std::string name_;
    std::deque<FbxIOFieldInstance>* store_; // the list's instances, in file order
    std::vector<uint32_t> instances_;       // indices into the store
    int fillIndex_ = -1;
    int readIndex_ = 0;
    FbxIOFieldInstance* readInstance_ = nullptr; // at readIndex_; instances never move
    int sortedIndex_ = -1;
};

// How the bytes of a block are laid out.
struct FbxIOEncoding {
    bool binary = false;
    bool byteSwap = false;
    // Record headers of 64-bit end offset, property count and list length
    // (25 bytes with the name length) instead of 32-bit ones (13 bytes).
    bool largeRecordHeaders = false;
};

// What the lists of one ASCII file share. Where the large nested blocks
// end, learnt by the first gather that crossed each: later gathers of
// enclosing blocks step over them instead of counting their braces again.
// And the text and value buffers of the last large list that went, for the
// next large one: fresh memory costs the system a clearing per page.
struct FbxIOAsciiShared {
    struct End {
        uint64_t closingBrace;  // file position of the block's closing brace
        bool closingLineBlanks; // the line holding it began with blanks
    };
    std::unordered_map<uint64_t, End> byStart; // by the position after the opening brace
    std::string spareText;                     // empty, with its capacity
    std::vector<uint32_t> spareOffsets;        // empty, with its capacity
    FbxIOAsciiChunk spareChunk;                // for the file's byte sources
    void DropSpares() {
        std::string().swap(spareText);
        std::vector<uint32_t>().swap(spareOffsets);
        spareChunk = FbxIOAsciiChunk();
    }
    void Clear() {
        byStart.clear();
        DropSpares();
    }
};

class FbxIOFieldList {
public:
    // Binary blocks above this extent give each property list its own buffer.
    static constexpr uint64_t kMaxBlockBuffer = 262144000;

    // A binary block runs from `position` and must end by `end` (its record's
    // end offset, or the file's size). A shared buffer is a parent's free tail.
    FbxIOFieldList(FbxIOStreamFilter* stream, uint64_t position, uint64_t end, FbxIOEncoding encoding,
                   uint8_t* sharedBuffer = nullptr, uint64_t sharedSize = 0);
    ~FbxIOFieldList();
    FbxIOFieldList(const FbxIOFieldList&) = delete;
    FbxIOFieldList& operator=(const FbxIOFieldList&) = delete;

    [[nodiscard]] bool ReadBlock();
    // Moves the position to the children of the first record when it is named
    // exactly `name` and has children; positionAfter is where the next record
    // starts (past a null record that directly follows it).
    [[nodiscard]] bool FindBlock(const char* name, uint64_t* positionAfter = nullptr);

    FbxIOField* FindField(const char* name, int* index = nullptr);
    int GetFieldCount() const { return static_cast<int>(sorted_.size()); }
    FbxIOField* GetFieldAt(int index) {
        if (!sortedValid_)
            SortNames();
        return SortedAt(index);
    }
    void SetCurrentFieldIndex(int index) {
        currentField_ = index;
        currentFieldAt_ = SortedAt(index);
    }
    int GetCurrentFieldIndex() const { return currentField_; }
    FbxIOField* GetCurrentField() {
        if (!sortedValid_)
            SortNames();
        return currentFieldAt_;
    }
    // The current field as the last positioning left it, without sorting.
    const FbxIOField* PeekCurrentField() const { return currentFieldAt_; }
    // Finds or creates the field and appends an instance to it; null on failure.
    FbxIOField* GetOrAddInstance(const char* name, size_t length);
    // The decoded bytes of every list of a file count against one budget;
    // child lists share their parent's.
    void SetDecodeBudget(FbxIODecodeBudget* budget) { store_.budget = budget; }
    // The threads that may convert the file's large ASCII arrays; child
    // lists share their parent's.
    void SetDecodePool(FbxIODecodePool* pool) { pool_ = pool; }
    FbxIODecodePool* GetDecodePool() const { return pool_; }
    void SetAsciiShared(FbxIOAsciiShared* shared) { shared_ = shared; }
    FbxIOAsciiShared* GetAsciiShared() const { return shared_; }
    FbxIODecodeBudget* GetDecodeBudget() const { return store_.budget; }
    // Where the lists note the checks that refuse the file's bytes (see
    // FbxStatus::SetFailedCheck); child lists share their parent's.
    void SetFailedChecks(FbxStatus* status) { store_.checks = status; }
    FbxStatus* GetFailedChecks() const { return store_.checks; }
    // ASCII array bodies: LoadAsciiText gathers the block's own text (false
    // without an open stream); ConvertAsciiArray then reads it as exactly one
    // record of `declared` values, converted straight into `out` without
    // keeping their texts, and answers whether it was that.
    [[nodiscard]] bool LoadAsciiText();
    size_t GetAsciiTextSize() const { return store_.text.size(); }
    template <typename T> [[nodiscard]] bool ConvertAsciiArray(int32_t declared, T* out);

    // The new child list on the same stream, for the children of the current
    // field's record; null beyond kFbxMaxFieldListDepth.
    FbxIOFieldList* BeginChild(uint64_t position, uint64_t end);
    // A child pinned by pending decodes is not destroyed but kept, with its
    // share of this list's buffer, until DropKeptChildren.
    void EndChild();
    void Pin() { pinned_ = true; }
    void Unpin() { pinned_ = false; }
    // Destroys the kept children, and those of the entered children below.
    void DropKeptChildren();
    FbxIOFieldList* GetChild() const { return child_.get(); }
    FbxIOFieldList* GetParent() const { return parent_; }
    void ResetPosition();

    FbxIOStreamFilter* GetStream() const { return stream_; }
    uint64_t GetPosition() const { return position_; }
    const FbxIOEncoding& GetEncoding() const { return encoding_; }
    bool IsBinary() const { return encoding_.binary; }
    // Binary: the file position right after the block's null record.
    uint64_t GetBlockEnd() const { return blockEnd_; }
    int GetDepth() const { return depth_; }

private:
    // Binary loader.
    [[nodiscard]] bool ReadBinaryBlock();
    [[nodiscard]] bool FindBinaryBlock(const char* name, uint64_t* positionAfter);
    struct RecordHeader;
    [[nodiscard]] bool ReadRecordHeader(uint64_t at, RecordHeader& header);
    // The record's one value, a large compressed array, with its payload
    // left in the file at `payloadAt` (FbxIODeferredArray).
    [[nodiscard]] bool ReadDeferredArray(FbxIOFieldInstance& instance, const uint8_t* header,
                                         uint64_t payloadAt, bool perListMode);
    // ASCII loader.
    [[nodiscard]] bool BeginAsciiScan();
    [[nodiscard]] bool ReadAsciiBlock();
    [[nodiscard]] bool FindAsciiBlock(const char* name);
    void GatherAll();
    [[nodiscard]] bool GatherPlain();
    [[nodiscard]] bool GatherMore();
    enum class LineEnd { Open, Closed, Jump };
    LineEnd TakeLine(const char* line, size_t size, uint64_t start, bool continuation, bool leadingBlanks);
    struct Token;
    bool CutToken(Token& token);
    int64_t FindColonAhead(size_t index);
    bool AtMarker(size_t index) const;
    size_t NextMarkerIndex() const;
    void SkipPassedMarkers();
    template <typename Sink> [[nodiscard]] bool Tokenise(Sink& sink);
    struct BlockSink;
    template <typename T> struct ArraySink;
    struct FindSink;

    // Notes the refused check (see FbxIONoteFailedCheck) for the record whose
    // children this block holds, or for the named record; answers false.
    bool Refuse(const char* check, uint64_t offset) const;
    bool Refuse(const char* check, uint64_t offset, const char* name, size_t length) const;

    void SortNames();
    // Takes the file's spare buffers when they hold what this list needs.
    void TakeSpareText(size_t size);
    void TakeSpareOffsets(size_t count);
    FbxIOField* SortedAt(int index) const {
        if (index < 0 || static_cast<size_t>(index) >= sorted_.size())
            return nullptr;
        return sorted_[static_cast<size_t>(index)];
    }

    FbxIOStreamFilter* stream_;
    uint64_t position_;
    uint64_t end_;
    bool endIsRecordEnd_ = false; // a child block may fill its record without a null record
    FbxIOEncoding encoding_;
    int currentField_ = 0;
    FbxIOField* currentFieldAt_ = nullptr; // sorted_[currentField_] while the order is valid
    int depth_ = 0;

    std::deque<FbxIOFieldInstance> instances_; // in file order
    FbxIOValueStore store_;                    // their values
    std::deque<FbxIOField> fields_;            // in order of creation
    std::vector<FbxIOField*> sorted_;          // by case-insensitive name
    std::unordered_map<std::string, FbxIOField*> byFoldedName_;
    std::string foldedQuery_;         // FindField's buffer
    FbxIOField* lastField_ = nullptr; // loaders often repeat a name
    bool sortedValid_ = true;

    // Binary block buffer, owned or borrowed from the parent.
    std::unique_ptr<uint8_t[]> ownedBuffer_;
    uint8_t* buffer_ = nullptr;
    uint64_t bufferSize_ = 0;
    uint64_t used_ = 0;
    uint64_t blockEnd_ = 0;

    // ASCII text of the block's own records, with the nested blocks cut out.
    // Child positions are kept beside the text, so text cannot forge them.
    struct Marker {
        size_t textIndex;
        uint64_t childPosition;
    };
    // The text lives in store_.text: ASCII values stand in it.
    std::unique_ptr<FbxIOAsciiSource> source_; // the file's bytes while the text is gathered
    size_t readIndex_ = 0;
    std::vector<Marker> markers_;
    size_t nextMarker_ = 0;
    bool blockEnded_ = false;
    bool textEnded_ = false; // the block's closing brace or the end of the file was met
    int64_t textDepth_ = 0;  // nesting of the line being gathered
    uint64_t lineStart_ = 0; // file position of the next line
    bool lazyText_ = false;  // text is gathered line by line, as tokens need it
    char previousSeparator_ = ' ';
    FbxIOAsciiShared* shared_ = nullptr;
    FbxIODecodePool* pool_ = nullptr;
    std::vector<uint64_t> openBlocks_; // starts of the nested blocks being crossed
    uint64_t untrackedBlocks_ = 0;     // nested deeper than the starts kept
    uint64_t jumpTo_ = 0;              // where a known nested block ends
    bool jumpBlanks_ = false;
    bool pendingContinuation_ = false; // the next line read goes on after such a block
    // The last colon look-ahead: from lookFrom_ up to lookStop_ it answers lookResult_.
    size_t lookFrom_ = 0, lookStop_ = 0;
    int64_t lookResult_ = -1;

    FbxIOFieldList* parent_ = nullptr;
    const FbxIOField* owner_ = nullptr; // the parent's field whose record holds this block
    bool pinned_ = false;
    // Last: destroyed before the buffer they borrow.
    std::vector<std::unique_ptr<FbxIOFieldList>> keptChildren_;
    std::unique_ptr<FbxIOFieldList> child_;
};

} // namespace fbx
