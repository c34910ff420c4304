// The ASCII loader. A block's own records are gathered as text, with every
// nested block cut out by brace counting and replaced by a marker that holds
// the file offset of its first byte; the text is then cut into names (ended
// by ':'), values (ended by ',' or a blank) and markers. Values stay in the
// gathered text, terminated in place; every step is one pass over the text.
#include <cstring>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "fbx/core/number_text.h"
#include "fbx/fileio/ascii_array.h"
#include "fbx/fileio/ascii_source.h"
#include "fbx/fileio/field_list.h"
#include "fbx/fileio/stream_filter.h"

namespace fbx {

struct FbxIOFieldList::Token {
    size_t start = 0; // of the value in the text
    size_t length = 0;
    size_t consumed = 0; // characters up to and including the separator
    char separator = ' ';
    bool quoted = false;
    bool marker = false;
    bool reachedEnd = false; // the scan ran into the end of the text gathered so far
    bool ampersand = false;  // the value may hold escape sequences
    uint64_t childPosition = 0;
};

namespace {

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// How the tokeniser sees a character.
enum CharClass : uint8_t { kWord, kStop, kSeparator, kQuote, kLineBreak, kBlank, kAmpersand };

struct CharClasses {
    uint8_t table[256];
    CharClasses() {
        for (int c = 0; c < 256; ++c)
            table[c] = c >= 0x80 ? kStop : kWord;
        table[0] = kStop;
        table[static_cast<unsigned char>(':')] = table[static_cast<unsigned char>(',')] = kSeparator;
        table[static_cast<unsigned char>('"')] = kQuote;
        table[static_cast<unsigned char>('\n')] = table[static_cast<unsigned char>('\r')] = kLineBreak;
        table[static_cast<unsigned char>(' ')] = kBlank;
        table[static_cast<unsigned char>('&')] = kAmpersand; // a word character that may start an escape
        for (char c = '\t'; c <= '\r'; ++c)
            if (c != '\n' && c != '\r')
                table[static_cast<unsigned char>(c)] = kBlank;
    }
};
const CharClasses kClasses;

inline uint8_t ClassOf(char c) { return kClasses.table[static_cast<unsigned char>(c)]; }

// A mask with bit i set when text[i] may end a word: blanks, line breaks and
// every other control or high byte, and the four separators. Every byte that
// is no word character is among them; the class table has the last word.
constexpr size_t kWordEndWindow = 64;
inline uint64_t WordEndCandidates(const char* text) {
#if defined(__SSE2__)
    const __m128i low = _mm_set1_epi8(0x21), comma = _mm_set1_epi8(','), colon = _mm_set1_epi8(':'),
                  quote = _mm_set1_epi8('"'), ampersand = _mm_set1_epi8('&');
    uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16 * i));
        const __m128i hits = _mm_or_si128(
            _mm_or_si128(_mm_cmplt_epi8(chunk, low), _mm_cmpeq_epi8(chunk, comma)),
            _mm_or_si128(_mm_cmpeq_epi8(chunk, colon),
                         _mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, ampersand))));
        mask |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits))) << (16 * i);
    }
    return mask;
#else
    uint64_t mask = 0;
    for (size_t i = 0; i < kWordEndWindow; ++i)
        if (ClassOf(text[i]) != kWord)
            mask |= uint64_t(1) << i;
    return mask;
#endif
}

// The first index from k on, up to limit, whose character is no word
// character. `size` bytes of `text` are readable.
inline size_t WordEnd(const char* text, size_t k, size_t limit, size_t size) {
#if defined(__SSE2__)
    // Bytes that may end a word: blanks, line breaks and every other control
    // or high byte, and the four separators; the class table has the last word.
    const __m128i low = _mm_set1_epi8(0x21), comma = _mm_set1_epi8(','), colon = _mm_set1_epi8(':'),
                  quote = _mm_set1_epi8('"'), ampersand = _mm_set1_epi8('&');
    while (k < limit && k + 16 <= size) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + k));
        const __m128i hits = _mm_or_si128(
            _mm_or_si128(_mm_cmplt_epi8(chunk, low), _mm_cmpeq_epi8(chunk, comma)),
            _mm_or_si128(_mm_cmpeq_epi8(chunk, colon),
                         _mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, ampersand))));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        if (mask == 0) {
            k += 16;
            continue;
        }
        k += static_cast<size_t>(__builtin_ctz(mask));
        if (k >= limit || ClassOf(text[k]) != kWord)
            return k < limit ? k : limit;
        ++k; // a control character inside a word
    }
#endif
    (void)size;
    while (k < limit && ClassOf(text[k]) == kWord)
        ++k;
    return k < limit ? k : limit;
}

// The characters that the colon look-ahead stops at.
struct LookStops {
    bool table[256] = {};
    LookStops() {
        for (char c : {':', '\0', '\n', '\r', '"', ','})
            table[static_cast<unsigned char>(c)] = true;
    }
};
const LookStops kLookStops;

// The first quote, brace or semicolon in [from, end), or end.
size_t FindLineSpecial(const char* text, size_t from, size_t end) {
    size_t i = from;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"'), open = _mm_set1_epi8('{'), close = _mm_set1_epi8('}'),
                  semicolon = _mm_set1_epi8(';');
    for (; i + 16 <= end; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, open)),
                         _mm_or_si128(_mm_cmpeq_epi8(chunk, close), _mm_cmpeq_epi8(chunk, semicolon)));
        const int mask = _mm_movemask_epi8(hits);
        if (mask != 0)
            return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    for (; i < end; ++i) {
        const char c = text[i];
        if (c == '"' || c == '{' || c == '}' || c == ';')
            return i;
    }
    return end;
}

struct Escape {
    const char* sequence;
    size_t length;
    char replacement;
};
const Escape kEscapes[] = {{"&quot;", 6, '"'}, {"&lf;", 4, '\n'}, {"&cr;", 4, '\r'}};

// Replaces the escape sequences of [text, text + length) in place and answers
// the new length. No sequence can overlap another or be formed by a
// replacement, so one pass from the left gives what replacing each sequence
// in turn gives.
size_t ReplaceEscapes(char* text, size_t length) {
    size_t out = 0;
    for (size_t i = 0; i < length;) {
        if (text[i] == '&') {
            const Escape* found = nullptr;
            for (const Escape& escape : kEscapes)
                if (length - i >= escape.length && std::memcmp(text + i, escape.sequence, escape.length) == 0)
                    found = &escape;
            if (found != nullptr) {
                text[out++] = found->replacement;
                i += found->length;
                continue;
            }
        }
        text[out++] = text[i++];
    }
    return out;
}

} // namespace

bool FbxIOFieldList::AtMarker(size_t index) const {
    return nextMarker_ < markers_.size() && markers_[nextMarker_].textIndex == index;
}

size_t FbxIOFieldList::NextMarkerIndex() const {
    return nextMarker_ < markers_.size() ? markers_[nextMarker_].textIndex : store_.text.size();
}

void FbxIOFieldList::SkipPassedMarkers() {
    while (nextMarker_ < markers_.size() && markers_[nextMarker_].textIndex < readIndex_)
        ++nextMarker_;
}

namespace {

// Nested blocks at least this long are remembered where they end.
constexpr uint64_t kExtentWorthKeeping = 4096;
constexpr size_t kMostOpenBlocksKept = 1024;

} // namespace

// Appends the block's own text of one line. A continuation is the rest of a
// line after the closing brace of a nested block that was stepped over.
FbxIOFieldList::LineEnd FbxIOFieldList::TakeLine(const char* p, size_t n, uint64_t start, bool continuation,
                                                 bool leadingBlanks) {
    std::string& text = store_.text;
    size_t first = 0;
    if (!continuation) {
        while (first < n && IsBlank(p[first]))
            ++first;
        if (first == n || p[first] == ';')
            return LineEnd::Open;
        leadingBlanks = first > 0;
    }
    auto append = [&](size_t from, size_t to) {
        if (leadingBlanks)
            text += ' ';
        text.append(p + from, to - from);
    };

    // Braces count only outside quoted texts; an unclosed quote runs to the
    // line's end. A ';' outside quotes starts a comment that runs to the line's end.
    size_t cursor = first;
    size_t end = n;
    bool comment = false;
    bool inQuote = false;
    for (size_t i = first;; ++i) {
        i = FindLineSpecial(p, i, n);
        if (i == n)
            break;
        const char c = p[i];
        if (c == '"') {
            inQuote = !inQuote;
            continue;
        }
        if (inQuote)
            continue;
        if (c == ';') {
            comment = true;
            end = i;
            break;
        }
        if (c == '{') {
            const uint64_t inner = start + i + 1;
            if (textDepth_ == 0) {
                append(cursor, i);
                text += ' ';
                markers_.push_back({text.size(), inner});
                text += '@';
            }
            if (shared_ != nullptr) {
                auto known = shared_->byStart.find(inner);
                if (known != shared_->byStart.end() && known->second.closingBrace >= inner) {
                    // Its braces were counted before: go on after its closing brace.
                    jumpTo_ = known->second.closingBrace + 1;
                    jumpBlanks_ = known->second.closingLineBlanks;
                    return LineEnd::Jump;
                }
                if (openBlocks_.size() < kMostOpenBlocksKept)
                    openBlocks_.push_back(inner);
                else
                    ++untrackedBlocks_;
            }
            ++textDepth_;
        } else {
            if (textDepth_ == 0) {
                // The block's closing brace; text before it on its line is the block's own.
                append(cursor, i);
                return LineEnd::Closed;
            }
            --textDepth_;
            if (shared_ != nullptr) {
                if (untrackedBlocks_ > 0) {
                    --untrackedBlocks_;
                } else if (!openBlocks_.empty()) {
                    const uint64_t inner = openBlocks_.back();
                    openBlocks_.pop_back();
                    const uint64_t brace = start + i;
                    if (brace - inner >= kExtentWorthKeeping)
                        shared_->byStart.emplace(inner, FbxIOAsciiShared::End{brace, leadingBlanks});
                }
            }
        }
        cursor = i + 1;
    }
    if (textDepth_ == 0) {
        append(cursor, end);
        if (comment)
            text += '\n';
    }
    return LineEnd::Open;
}

void FbxIOFieldList::GatherAll() {
    while (GatherMore()) {
    }
}

namespace {

// Blocks at least this long are tried as plain text.
constexpr uint64_t kPlainWorthTrying = 65536;

} // namespace

// A block whose end is known and whose bytes hold no quote, brace or
// semicolon is taken whole as its text. Its lines then keep their leading
// blanks, which the tokeniser passes over as it passes over the one blank
// that a line's leading blanks become, and its blank lines: the block reads
// the same. False, with nothing gathered, for any other block.
bool FbxIOFieldList::GatherPlain() {
    if (!source_->HasRawBytes() || shared_ == nullptr)
        return false;
    auto known = shared_->byStart.find(position_);
    if (known == shared_->byStart.end() || known->second.closingBrace < position_)
        return false;
    const uint64_t size = known->second.closingBrace - position_;
    if (size < kPlainWorthTrying || size >= std::numeric_limits<uint32_t>::max())
        return false;
    std::string& text = store_.text;
    uint64_t left = size;
    bool plain = true;
    while (plain && left > 0) {
        if (source_->Cursor() == source_->End() && !source_->Refill()) {
            plain = false;
            break;
        }
        const char* from = source_->Cursor();
        const size_t available = static_cast<size_t>(source_->End() - from);
        const size_t n = available < left ? available : static_cast<size_t>(left);
        if (FindLineSpecial(from, 0, n) != n) {
            plain = false;
            break;
        }
        text.append(from, n);
        source_->SetCursor(from + n);
        left -= n;
    }
    if (plain && source_->Cursor() == source_->End())
        (void)source_->Refill(); // at the file's end the test below finds no closing brace
    if (!plain || source_->Cursor() == source_->End() || *source_->Cursor() != '}') {
        text.clear();
        source_->Start(position_);
        return false;
    }
    blockEnded_ = textEnded_ = true;
    return true;
}

// Reads lines until one adds text or the block's text ends; false when no
// text was added.
bool FbxIOFieldList::GatherMore() {
    const size_t before = store_.text.size();
    while (!textEnded_ && store_.text.size() == before) {
        // Inside a nested block only quotes, braces and semicolons count:
        // the lines without any are passed over whole.
        if (textDepth_ > 0 && !pendingContinuation_)
            lineStart_ += source_->SkipPlainLines();
        const char* line = nullptr;
        size_t size = 0;
        if (!source_->NextLine(line, size)) {
            textEnded_ = true; // the end of the file ends the block
            break;
        }
        const uint64_t start = lineStart_;
        lineStart_ += size;
        const bool continuation = pendingContinuation_;
        pendingContinuation_ = false;
        const LineEnd end = TakeLine(line, size, start, continuation, jumpBlanks_);
        if (end == LineEnd::Closed) {
            blockEnded_ = true;
            textEnded_ = true;
        } else if (end == LineEnd::Jump) {
            source_->Start(jumpTo_);
            lineStart_ = jumpTo_;
            pendingContinuation_ = true;
        }
    }
    return store_.text.size() != before;
}

int64_t FbxIOFieldList::FindColonAhead(size_t index) {
    // The scan from any index before the stop of the last one meets the same stop.
    if (index >= lookFrom_ && index < lookStop_)
        return lookResult_;
    const std::string& text = store_.text;
    const size_t limit = NextMarkerIndex();
    size_t i = index + 1;
    while (i < limit && !kLookStops.table[static_cast<unsigned char>(text[i])])
        ++i;
    lookFrom_ = index;
    lookStop_ = i;
    lookResult_ = (i < limit && text[i] == ':') ? static_cast<int64_t>(i) : -1;
    if (i >= text.size() && lazyText_ && !textEnded_)
        lookStop_ = 0; // ran into the end: more text may change the answer
    return lookResult_;
}

bool FbxIOFieldList::CutToken(Token& token) {
    token = Token();
    const std::string& text = store_.text;
    const size_t r = readIndex_;
    if (AtMarker(r)) {
        token.marker = true;
        token.childPosition = markers_[nextMarker_].childPosition;
        token.consumed = 1;
        ++nextMarker_;
        previousSeparator_ = ' ';
        return true;
    }
    // The end of the text, or a marker, separates the last token.
    const size_t limit = NextMarkerIndex();
    const char* p = text.data();
    size_t k = r;
    bool word = false;
    size_t quoteStart = 0, quoteEnd = 0;
    size_t end = r; // the token's last character + 1
    size_t consumed = 0;
    char separator = ' ';
    for (;;) {
        const size_t wordStart = k;
        for (;;) {
            while (k < limit && ClassOf(p[k]) == kWord)
                ++k;
            if (k < limit && ClassOf(p[k]) == kAmpersand) {
                token.ampersand = true;
                ++k;
                continue;
            }
            break;
        }
        if (k > wordStart)
            word = true;
        if (k >= limit) {
            end = k;
            consumed = k - r;
            separator = ' ';
            token.reachedEnd = k >= text.size();
            break;
        }
        const char c = p[k];
        const uint8_t cls = ClassOf(c);
        if (cls == kStop) {
            end = k;
            consumed = k - r + 1;
            separator = previousSeparator_;
            break;
        }
        if (cls == kSeparator) {
            end = k;
            consumed = k - r + 1;
            separator = c;
            break;
        }
        if (cls == kQuote) {
            size_t j = k + 1;
            while (j < limit && p[j] != '"' && p[j] != '\0') {
                if (p[j] == '&')
                    token.ampersand = true;
                ++j;
            }
            if (j >= text.size())
                token.reachedEnd = true;
            token.quoted = true;
            quoteStart = k + 1;
            quoteEnd = j;
            word = false;
            k = (j < limit && p[j] == '"') ? j + 1 : j;
            continue;
        }
        if (cls == kLineBreak) {
            end = k;
            consumed = k - r + 1;
            separator = ' ';
            break;
        }
        // Another blank: a word followed by a ':' on the same line is a name
        // with blanks inside.
        const int64_t colon = word ? FindColonAhead(k) : -1;
        if (word && lookStop_ == 0 && lazyText_)
            token.reachedEnd = true;
        if (colon >= 0) {
            end = static_cast<size_t>(colon);
            consumed = end - r + 1;
            separator = ':';
        } else {
            end = k;
            consumed = k - r + 1;
            separator = ' ';
        }
        break;
    }
    previousSeparator_ = separator;
    token.separator = separator;
    if (end == r) {
        token.consumed = 1; // an empty token: one character is passed over
        token.length = 0;
        token.quoted = false;
        return false;
    }
    token.consumed = consumed;
    if (token.quoted) {
        token.start = quoteStart;
        token.length = quoteEnd - quoteStart;
    } else {
        token.start = r;
        token.length = end - r;
    }
    return true;
}

// Cuts the gathered text into tokens and hands each to the sink: Name (a
// record name), Value (a value, not yet terminated) or Marker (a child
// block). A sink answers false to stop.
template <typename Sink> bool FbxIOFieldList::Tokenise(Sink& sink) {
    const std::string& text = store_.text;
    Token token;
    for (;;) {
        while (readIndex_ < text.size() && IsBlank(text[readIndex_]) && !AtMarker(readIndex_))
            ++readIndex_;
        SkipPassedMarkers();
        if (readIndex_ >= text.size()) {
            if (lazyText_ && GatherMore())
                continue;
            return true;
        }
        if (!AtMarker(readIndex_)) {
            // The common token, a plain word ended by a comma or a line break,
            // cut as CutToken cuts it.
            const size_t r = readIndex_;
            const size_t limit = NextMarkerIndex();
            if constexpr (Sink::kTakesRuns) {
                // A run of such tokens in one go.
                const size_t after = sink.TakeRun(r, limit, previousSeparator_);
                if (after != r) {
                    readIndex_ = after;
                    continue;
                }
            }
            const char* p = text.data();
            const size_t k = WordEnd(p, r, limit, text.size());
            if (k > r && k < limit && (p[k] == ',' || ClassOf(p[k]) == kLineBreak)) {
                const bool comma = p[k] == ',';
                previousSeparator_ = comma ? ',' : ' ';
                readIndex_ = k + 1;
                if (!sink.Value(r, k - r, false))
                    return false;
                continue;
            }
        }
        const char separatorBefore = previousSeparator_;
        const size_t markerBefore = nextMarker_;
        const bool cut = CutToken(token);
        if (lazyText_ && token.reachedEnd && !textEnded_ && GatherMore()) {
            // The token may go on in text not yet gathered: cut it again.
            previousSeparator_ = separatorBefore;
            nextMarker_ = markerBefore;
            lookStop_ = 0;
            continue;
        }
        readIndex_ += token.consumed;
        if (token.marker) {
            if (!sink.Marker(token.childPosition))
                return false;
            continue;
        }
        if (!cut)
            continue;
        if (token.separator == ':') {
            if (!sink.Name(token.start, token.length))
                return false;
            continue;
        }
        if (token.length == 0 && !token.quoted)
            continue;
        if (!sink.Value(token.start, token.length, token.ampersand))
            return false;
    }
}

// Starts a scan of the block's text from its first byte; false when there is
// no open stream to read it from.
bool FbxIOFieldList::BeginAsciiScan() {
    if (stream_ == nullptr || !stream_->IsOpen())
        return false;
    source_.reset(new FbxIOAsciiSource(*stream_, shared_ != nullptr ? &shared_->spareChunk : nullptr));
    source_->Start(position_);
    lineStart_ = position_;
    blockEnded_ = textEnded_ = false;
    textDepth_ = 0;
    openBlocks_.clear();
    untrackedBlocks_ = 0;
    pendingContinuation_ = false;
    store_.text.clear();
    if (shared_ != nullptr) {
        // A block whose end is known needs no more text than its extent.
        auto known = shared_->byStart.find(position_);
        if (known != shared_->byStart.end() && known->second.closingBrace >= position_) {
            const size_t size = static_cast<size_t>(known->second.closingBrace - position_ + 1);
            TakeSpareText(size);
            store_.text.reserve(size);
        }
    }
    readIndex_ = 0;
    markers_.clear();
    nextMarker_ = 0;
    previousSeparator_ = ' ';
    lookFrom_ = lookStop_ = 0;
    lookResult_ = -1;
    return true;
}

// Fills the list: names make instances, values stand in the text.
struct FbxIOFieldList::BlockSink {
    static constexpr bool kTakesRuns = true;
    FbxIOFieldList& list;
    FbxIOField* current = nullptr;

    // Plain words ended by a comma or a line break, each with the blanks
    // after it, as far as they go from r: each a value, as Value takes it.
    // Answers where the run ends (r when there is none).
    size_t TakeRun(size_t r, size_t limit, char& previousSeparator) {
        FbxIOFieldInstance* fill = Fill();
        if (fill == nullptr)
            return r;
        std::string& text = list.store_.text;
        std::vector<uint32_t>& offsets = list.store_.offsets;
        char* p = &text[0];
        const size_t size = text.size();
        uint32_t count = 0;
        size_t token = r; // where the next token or blank starts
        char separator = previousSeparator;
        for (size_t window = r; window < limit && window + kWordEndWindow <= size; window = token) {
            // Every byte that is not a word character is among the candidates.
            uint64_t candidates = WordEndCandidates(p + window);
            if (candidates == 0)
                break; // a long word: left to the general cut
            bool stop = false;
            while (candidates != 0) {
                const size_t j = window + static_cast<size_t>(__builtin_ctzll(candidates));
                candidates &= candidates - 1;
                const char c = p[j];
                if (j >= limit || (j == token && !IsBlank(c)) ||
                    (j != token && ((c != ',' && c != '\n' && c != '\r') || p[token] == '*'))) {
                    stop = true;
                    break;
                }
                if (j != token) {
                    p[j] = '\0';
                    offsets.push_back(static_cast<uint32_t>(token));
                    ++count;
                    separator = c == ',' ? ',' : ' ';
                }
                token = j + 1;
            }
            if (stop)
                break;
            // The next window starts at the word that runs past this one.
        }
        fill->CountAsciiValues(count);
        previousSeparator = separator;
        return token;
    }

    FbxIOFieldInstance* Fill() { return current != nullptr ? current->GetFillInstance() : nullptr; }
    bool Begin(size_t start, size_t length) {
        current = list.GetOrAddInstance(list.store_.text.data() + start, length);
        if (current == nullptr)
            return false;
        current->GetFillInstance()->BeginAsciiValues(list.store_);
        return true;
    }
    bool Name(size_t start, size_t length) { return Begin(start, length) || TooManyRecords(start, length); }
    bool Value(size_t start, size_t length, bool ampersand) {
        // Values before any name go to the field named "".
        if (current == nullptr && !Begin(0, 0))
            return TooManyRecords(0, 0);
        std::string& text = list.store_.text;
        char* value = &text[0] + start;
        if (ampersand)
            length = ReplaceEscapes(value, length);
        if (start + length < text.size())
            value[length] = '\0';
        list.store_.offsets.push_back(static_cast<uint32_t>(start));
        current->GetFillInstance()->CountAsciiValue(value[0]);
        return true;
    }
    bool Marker(uint64_t position) {
        if (current == nullptr && !Begin(0, 0))
            return true;
        current->GetFillInstance()->SetChildPosition(position);
        return true;
    }
    bool TooManyRecords(size_t start, size_t length) const {
        return list.Refuse("more records than a block holds", list.position_, list.store_.text.data() + start,
                           length);
    }
};

namespace {

// Texts at least this long have the offsets of their values reserved.
constexpr size_t kLongText = 65536;

// About the number of values a text holds: one for each comma and line
// break, and never more than there can be (each takes two characters, but
// the last).
size_t EstimateValues(const std::string& text) {
    const char* p = text.data();
    const size_t n = text.size();
    size_t count = 1, i = 0;
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(','), feed = _mm_set1_epi8('\n'), carriage = _mm_set1_epi8('\r'),
                  one = _mm_set1_epi8(1), zero = _mm_setzero_si128();
    __m128i sums = zero; // two 64-bit counts
    for (; i + 16 <= n; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i hits =
            _mm_or_si128(_mm_cmpeq_epi8(chunk, comma),
                         _mm_or_si128(_mm_cmpeq_epi8(chunk, feed), _mm_cmpeq_epi8(chunk, carriage)));
        sums = _mm_add_epi64(sums, _mm_sad_epu8(_mm_and_si128(hits, one), zero));
    }
    uint64_t halves[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(halves), sums);
    count += static_cast<size_t>(halves[0] + halves[1]);
#endif
    for (; i < n; ++i)
        count += p[i] == ',' || p[i] == '\n' || p[i] == '\r';
    return count < n / 2 + 1 ? count : n / 2 + 1;
}

} // namespace

bool FbxIOFieldList::ReadAsciiBlock() {
    if (!BeginAsciiScan())
        return true;
    if (!GatherPlain())
        GatherAll();
    // Values are kept as 32-bit offsets into the text.
    if (store_.text.size() >= std::numeric_limits<uint32_t>::max())
        return Refuse("block text beyond 32-bit offsets", position_);
    if (store_.text.size() >= kLongText) {
        const size_t values = EstimateValues(store_.text);
        TakeSpareOffsets(values);
        store_.offsets.reserve(values);
    }
    BlockSink sink{*this};
    const bool ok = Tokenise(sink);
    source_.reset();
    markers_.clear();
    markers_.shrink_to_fit();
    return ok;
}

bool FbxIOFieldList::LoadAsciiText() {
    if (!BeginAsciiScan())
        return false;
    GatherAll();
    source_.reset();
    return true;
}

// Counts the records and values of an array body and converts its values.
template <typename T> struct FbxIOFieldList::ArraySink {
    static constexpr bool kTakesRuns = false;
    FbxIOFieldList& list;
    int32_t declared;
    T* out;
    int instances = 0;
    int64_t values = 0;
    bool named = false;

    bool Name(size_t, size_t) {
        named = true;
        return ++instances == 1;
    }
    bool Value(size_t start, size_t length, bool ampersand) {
        if (!named) {
            named = true;
            if (++instances != 1)
                return false;
        }
        if (values < declared) {
            std::string& text = list.store_.text;
            char* value = &text[0] + start;
            if (ampersand)
                length = ReplaceEscapes(value, length);
            if (start + length < text.size())
                value[length] = '\0';
            out[values] = FbxIOConvertAsciiValue<T>(value);
        }
        ++values;
        return true;
    }
    bool Marker(uint64_t) {
        if (!named) {
            named = true;
            return ++instances == 1;
        }
        return true;
    }
};

template <typename T> bool FbxIOFieldList::ConvertAsciiArray(int32_t declared, T* out) {
    ArraySink<T> sink{*this, declared, out};
    return Tokenise(sink) && sink.instances == 1 && sink.values == declared;
}

#define FBX_IO_ASCII_ARRAY_TYPE(T) template bool FbxIOFieldList::ConvertAsciiArray<T>(int32_t, T*);
FBX_IO_ASCII_ARRAY_TYPE(bool)
FBX_IO_ASCII_ARRAY_TYPE(int8_t)
FBX_IO_ASCII_ARRAY_TYPE(uint8_t)
FBX_IO_ASCII_ARRAY_TYPE(int16_t)
FBX_IO_ASCII_ARRAY_TYPE(uint16_t)
FBX_IO_ASCII_ARRAY_TYPE(int32_t)
FBX_IO_ASCII_ARRAY_TYPE(uint32_t)
FBX_IO_ASCII_ARRAY_TYPE(int64_t)
FBX_IO_ASCII_ARRAY_TYPE(uint64_t)
FBX_IO_ASCII_ARRAY_TYPE(float)
FBX_IO_ASCII_ARRAY_TYPE(double)
#undef FBX_IO_ASCII_ARRAY_TYPE

// Stops at the first record's child block or at the second record's name.
struct FbxIOFieldList::FindSink {
    static constexpr bool kTakesRuns = false;
    FbxIOFieldList& list;
    const char* name;
    int names = 0;
    bool found = false;
    std::string firstName;

    bool Name(size_t start, size_t length) {
        if (++names > 1)
            return false;
        firstName.assign(list.store_.text, start, length);
        return true;
    }
    bool Value(size_t, size_t, bool) { return true; }
    bool Marker(uint64_t position) {
        if (names == 1 && firstName == name) {
            list.position_ = position;
            found = true;
        }
        return false;
    }
};

bool FbxIOFieldList::FindAsciiBlock(const char* name) {
    if (!BeginAsciiScan())
        return false;
    // Only as much text as the first record needs is read.
    lazyText_ = true;
    FindSink sink{*this, name, 0, false, std::string()};
    (void)Tokenise(sink); // the sink stops the scan; what it found is the answer
    lazyText_ = false;
    source_.reset();
    // ReadBlock starts afresh from the new position.
    store_.text.clear();
    readIndex_ = 0;
    markers_.clear();
    nextMarker_ = 0;
    blockEnded_ = false;
    return sink.found;
}

} // namespace fbx
