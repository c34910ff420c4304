// The ASCII loader. A block's own records are gathered as text, with every
// nested block cut out by brace counting and replaced by a marker that holds
// the file offset of its first byte; the text is then cut into names (ended
// by ':'), values (ended by ',' or a blank) and markers.
#include <cstring>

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
    uint64_t childPosition = 0;
};

namespace {

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The characters that the gathering of a line looks at: quotes, braces and comments.
struct LineSpecials {
    bool table[256] = {};
    LineSpecials() { table['"'] = table['{'] = table['}'] = table[';'] = true; }
};
const LineSpecials kLineSpecials;

bool IsLineSpecial(char c) { return kLineSpecials.table[static_cast<unsigned char>(c)]; }

struct Escape {
    const char* sequence;
    char replacement;
};
const Escape kEscapes[] = {{"&quot;", '"'}, {"&lf;", '\n'}, {"&cr;", '\r'}};

void ReplaceEscapes(std::string& text, const Escape& entry) {
    const size_t length = std::strlen(entry.sequence);
    size_t at = 0;
    while ((at = text.find(entry.sequence, at)) != std::string::npos) {
        text.replace(at, length, 1, entry.replacement);
        ++at;
    }
}

} // namespace

bool FbxIOFieldList::AtMarker(size_t index) const {
    return nextMarker_ < markers_.size() && markers_[nextMarker_].textIndex == index;
}

void FbxIOFieldList::SkipPassedMarkers() {
    while (nextMarker_ < markers_.size() && markers_[nextMarker_].textIndex < readIndex_)
        ++nextMarker_;
}

void FbxIOFieldList::ReadAsciiLines() {
    if (blockEnded_)
        return;
    while (readIndex_ < text_.size() && IsBlank(text_[readIndex_]))
        ++readIndex_;
    if (readIndex_ < text_.size())
        return;
    text_.clear();
    readIndex_ = 0;
    markers_.clear();
    nextMarker_ = 0;

    int64_t depth = 0;
    std::string line;
    uint64_t lineStart = static_cast<uint64_t>(stream_->Tell());
    std::vector<size_t> braces;
    while (stream_->ReadWholeLine(line)) {
        const uint64_t start = lineStart;
        lineStart += line.size();
        size_t first = 0;
        while (first < line.size() && IsBlank(line[first]))
            ++first;
        if (first == line.size() || line[first] == ';')
            continue;
        const bool leadingBlanks = first > 0;

        // Braces count only outside quoted texts; an unclosed quote runs to the line's end.
        // A ';' outside quotes starts a comment that runs to the line's end.
        braces.clear();
        bool inQuote = false;
        for (size_t i = first; i < line.size(); ++i) {
            const char c = line[i];
            if (!IsLineSpecial(c))
                continue;
            if (c == '"') {
                inQuote = !inQuote;
            } else if (!inQuote && (c == '{' || c == '}')) {
                braces.push_back(i);
            } else if (!inQuote && c == ';') {
                line.replace(i, std::string::npos, 1, '\n');
                break;
            }
        }

        auto append = [&](size_t from, size_t to) {
            if (leadingBlanks)
                text_ += ' ';
            text_.append(line, from, to - from);
        };
        size_t cursor = first;
        for (size_t brace : braces) {
            if (line[brace] == '{') {
                if (depth == 0) {
                    append(cursor, brace);
                    text_ += ' ';
                    markers_.push_back({text_.size(), start + brace + 1});
                    text_ += '@';
                }
                ++depth;
            } else {
                if (depth == 0) {
                    // The block's closing brace; text before it on its line is the block's own.
                    append(cursor, brace);
                    blockEnded_ = true;
                    return;
                }
                --depth;
            }
            cursor = brace + 1;
        }
        if (depth == 0)
            append(cursor, line.size());
    }
    blockEnded_ = false; // the end of the file ends the block
}

int64_t FbxIOFieldList::FindColonAhead(size_t index) const {
    for (size_t i = index + 1; i < text_.size(); ++i) {
        if (AtMarker(i))
            return -1;
        switch (text_[i]) {
        case ':':
            return static_cast<int64_t>(i);
        case '\0':
        case '\n':
        case '\r':
        case '"':
        case ',':
            return -1;
        default:
            break;
        }
    }
    return -1;
}

bool FbxIOFieldList::CutToken(Token& token) {
    token = Token();
    const size_t r = readIndex_;
    if (AtMarker(r)) {
        token.marker = true;
        token.childPosition = markers_[nextMarker_].childPosition;
        token.consumed = 1;
        ++nextMarker_;
        previousSeparator_ = ' ';
        return true;
    }
    size_t k = r;
    bool word = false;
    size_t quoteStart = 0, quoteEnd = 0;
    size_t end = r; // the token's last character + 1
    size_t consumed = 0;
    char separator = ' ';
    for (;;) {
        if (k >= text_.size() || (k > r && AtMarker(k))) {
            // The end of the text, or a marker, separates the last token.
            end = k;
            consumed = k - r;
            separator = ' ';
            break;
        }
        const char c = text_[k];
        if (c == '\0' || (static_cast<unsigned char>(c) & 0x80) != 0) {
            end = k;
            consumed = k - r + 1;
            separator = previousSeparator_;
            break;
        }
        if (c == ':' || c == ',') {
            end = k;
            consumed = k - r + 1;
            separator = c;
            break;
        }
        if (c == '"') {
            size_t j = k + 1;
            while (j < text_.size() && text_[j] != '"' && text_[j] != '\0' && !AtMarker(j))
                ++j;
            token.quoted = true;
            quoteStart = k + 1;
            quoteEnd = j;
            word = false;
            k = (j < text_.size() && text_[j] == '"') ? j + 1 : j;
            continue;
        }
        if (c == '\n' || c == '\r') {
            end = k;
            consumed = k - r + 1;
            separator = ' ';
            break;
        }
        if (IsBlank(c)) {
            const int64_t colon = word ? FindColonAhead(k) : -1;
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
        word = true;
        ++k;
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

// Starts a scan of the block's text from its first byte; false when there is
// no open stream to read it from.
bool FbxIOFieldList::BeginAsciiScan() {
    if (stream_ == nullptr || !stream_->IsOpen())
        return false;
    stream_->Seek(static_cast<int64_t>(position_), 0);
    blockEnded_ = false;
    text_.clear();
    readIndex_ = 0;
    markers_.clear();
    nextMarker_ = 0;
    previousSeparator_ = ' ';
    return true;
}

bool FbxIOFieldList::ReadAsciiBlock() {
    if (!BeginAsciiScan())
        return true;

    std::string currentName;
    FbxIOField* current = nullptr;
    std::string value;
    Token token;
    for (;;) {
        ReadAsciiLines();
        while (readIndex_ < text_.size() && IsBlank(text_[readIndex_]) && !AtMarker(readIndex_))
            ++readIndex_;
        SkipPassedMarkers();
        if (readIndex_ >= text_.size())
            break;
        const bool cut = CutToken(token);
        readIndex_ += token.consumed;
        if (token.marker) {
            if (current == nullptr)
                current = GetOrAddInstance(currentName.data(), currentName.size());
            if (current != nullptr)
                current->GetFillInstance()->SetChildPosition(token.childPosition);
            continue;
        }
        if (!cut)
            continue;
        if (token.separator == ':') {
            currentName.assign(text_, token.start, token.length);
            current = GetOrAddInstance(currentName.data(), currentName.size());
            if (current == nullptr)
                return false;
            continue;
        }
        if (token.length == 0 && !token.quoted)
            continue;
        if (current == nullptr &&
            (current = GetOrAddInstance(currentName.data(), currentName.size())) == nullptr)
            return false;
        value.assign(text_, token.start, token.length);
        if (value.find('&') != std::string::npos)
            for (const Escape& escape : kEscapes)
                ReplaceEscapes(value, escape);
        if (!current->GetFillInstance()->AddAsciiValue(value.data(), value.size()))
            return false;
    }
    text_.clear();
    text_.shrink_to_fit();
    markers_.clear();
    return true;
}

bool FbxIOFieldList::FindAsciiBlock(const char* name) {
    if (!BeginAsciiScan())
        return false;

    std::string firstName;
    int names = 0;
    bool found = false;
    Token token;
    for (;;) {
        ReadAsciiLines();
        while (readIndex_ < text_.size() && IsBlank(text_[readIndex_]) && !AtMarker(readIndex_))
            ++readIndex_;
        SkipPassedMarkers();
        if (readIndex_ >= text_.size())
            break;
        const bool cut = CutToken(token);
        readIndex_ += token.consumed;
        if (token.marker) {
            if (names == 1 && firstName == name) {
                position_ = token.childPosition;
                found = true;
            }
            break;
        }
        if (cut && token.separator == ':') {
            if (++names > 1)
                break;
            firstName.assign(text_, token.start, token.length);
        }
    }
    // ReadBlock starts afresh from the new position.
    text_.clear();
    readIndex_ = 0;
    markers_.clear();
    nextMarker_ = 0;
    blockEnded_ = false;
    return found;
}

} // namespace fbx
