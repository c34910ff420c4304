/*
 * Parses JSON by recursive descent into a tree of values that tests then query by key or index.
 * One cursor, pos_, moves forward over the text: Value looks at the next character and hands over
 * to the reader for that kind, and the object and array readers call Value again for their
 * contents. Each reader starts on the first character of its item and, on success, stops just past
 * the last. On failure nothing is rewound, so the output may be partly filled and should be
 * ignored.
 */
#pragma once
// A strict JSON reader for checking the host's output: the whole text must be
// one JSON value. Numbers keep their text so that tests can read them back
// at the precision they choose.
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cvhost_test {

// Only the field that belongs to `kind` carries data; the others keep their defaults.
struct JsonValue {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool boolean = false;
    std::string text;                                       // a number's text or a string's decoded UTF-8
    std::vector<JsonValue> items;                           // array elements
    // Duplicate keys are all kept here, while lookup by key finds the first.
    std::vector<std::pair<std::string, JsonValue>> members; // object members in order

    // An absent key, or a value that is not an object, yields a shared Null value. Chained lookups
    // such as v["a"]["b"] therefore need no check at each step, but a misspelt key reads as empty
    // text and as 0.
    const JsonValue& operator[](const std::string& key) const {
        for (const auto& member : members)
            if (member.first == key)
                return member.second;
        static const JsonValue missing;
        return missing;
    }
    // Unlike a lookup by key, an index out of range throws std::out_of_range.
    const JsonValue& operator[](size_t index) const { return items.at(index); }
    float AsFloat() const { return std::strtof(text.c_str(), nullptr); }
    // Conversion stops at the first character that is not part of an integer, so "1.5e3" gives 1.
    long AsInt() const { return std::strtol(text.c_str(), nullptr, 10); }
    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        for (const auto& member : members)
            keys.push_back(member.first);
        return keys;
    }
};

class JsonReader {
public:
    // False when `text` is not exactly one valid JSON value (white space around allowed).
    static bool Parse(const std::string& text, JsonValue& out) {
        // Array items, members and string text are appended to `out`, so pass a fresh value for
        // each parse.
        JsonReader reader(text);
        reader.SkipSpace();
        if (!reader.Value(out, 0))
            return false;
        reader.SkipSpace();
        // Text left over after the value makes the parse fail, which is how "truex" and "01" are
        // refused.
        return reader.pos_ == text.size();
    }

private:
    explicit JsonReader(const std::string& text) : s_(text) {}

    bool Value(JsonValue& out, int depth) {
        // The outermost value has depth 0, so 65 nested arrays pass and a value inside the
        // innermost one is refused. This bounds the recursion. The end check also protects the
        // read of s_[pos_] below.
        if (depth > 64 || pos_ >= s_.size())
            return false;
        char c = s_[pos_];
        if (c == '{')
            return ObjectValue(out, depth);
        if (c == '[')
            return ArrayValue(out, depth);
        if (c == '"') {
            out.kind = JsonValue::String;
            return StringValue(out.text);
        }
        if (Literal("true")) {
            out.kind = JsonValue::Bool;
            out.boolean = true;
            return true;
        }
        if (Literal("false")) {
            out.kind = JsonValue::Bool;
            return true;
        }
        if (Literal("null")) {
            out.kind = JsonValue::Null;
            return true;
        }
        // Whatever matched nothing above must be a number; a stray character fails there for want
        // of digits.
        return NumberValue(out);
    }

    bool ObjectValue(JsonValue& out, int depth) {
        out.kind = JsonValue::Object;
        ++pos_;
        SkipSpace();
        // An empty object is accepted only here. After a comma the loop insists on a key, so
        // {"a":1,} is refused.
        if (Take('}'))
            return true;
        for (;;) {
            SkipSpace();
            std::string key;
            // StringValue skips its first character without looking at it, so the quote must be
            // checked beforehand.
            if (pos_ >= s_.size() || s_[pos_] != '"' || !StringValue(key))
                return false;
            SkipSpace();
            if (!Take(':'))
                return false;
            SkipSpace();
            JsonValue value;
            if (!Value(value, depth + 1))
                return false;
            out.members.emplace_back(key, std::move(value));
            SkipSpace();
            if (Take('}'))
                return true;
            if (!Take(','))
                return false;
        }
    }

    bool ArrayValue(JsonValue& out, int depth) {
        out.kind = JsonValue::Array;
        ++pos_;
        SkipSpace();
        if (Take(']'))
            return true;
        for (;;) {
            SkipSpace();
            JsonValue value;
            // In [1,] this call meets the closing bracket, which starts no value, so a trailing
            // comma fails.
            if (!Value(value, depth + 1))
                return false;
            out.items.push_back(std::move(value));
            SkipSpace();
            if (Take(']'))
                return true;
            if (!Take(','))
                return false;
        }
    }

    bool NumberValue(JsonValue& out) {
        size_t start = pos_;
        Take('-');
        // A leading 0 stands alone: of "01" only the 0 is taken, and the 1 is left for the caller
        // to stumble on.
        if (Take('0')) {
        } else if (!Digits()) {
            return false;
        }
        if (Take('.') && !Digits())
            return false;
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            ++pos_;
            // At most one sign is taken, so "1e+-5" fails at the digits.
            if (!Take('+'))
                Take('-');
            if (!Digits())
                return false;
        }
        out.kind = JsonValue::Number;
        out.text = s_.substr(start, pos_ - start);
        return true;
    }

    bool StringValue(std::string& out) {
        ++pos_;
        while (pos_ < s_.size()) {
            // As unsigned, the bytes of multi-byte UTF-8 characters stay above 0x20 and are not
            // mistaken for control characters.
            unsigned char c = static_cast<unsigned char>(s_[pos_++]);
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (pos_ >= s_.size())
                return false;
            char e = s_[pos_++];
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned code = 0;
                if (!Hex4(code))
                    return false;
                if (code >= 0xD800 && code <= 0xDBFF) {
                    unsigned low = 0;
                    if (!Take('\\') || !Take('u') || !Hex4(low) || low < 0xDC00 || low > 0xDFFF)
                        return false;
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                AppendUtf8(out, code);
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }

    // Digits are shifted into `code` from the right, so the caller must start it at 0. The length
    // is checked once for all four.
    bool Hex4(unsigned& code) {
        if (pos_ + 4 > s_.size())
            return false;
        for (int i = 0; i < 4; ++i) {
            char h = s_[pos_++];
            code <<= 4;
            if (h >= '0' && h <= '9')
                code |= static_cast<unsigned>(h - '0');
            else if (h >= 'a' && h <= 'f')
                code |= static_cast<unsigned>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                code |= static_cast<unsigned>(h - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // The lead byte tells the length and each following byte carries six bits: 0xE9 becomes C3 A9,
    // and 0x1F600 becomes F0 9F 98 80.
    static void AppendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    bool Digits() {
        size_t start = pos_;
        while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9')
            ++pos_;
        return pos_ > start;
    }
    bool Take(char c) {
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool Literal(const char* word) {
        std::string w(word);
        // Near the end of the text compare sees a shorter piece, which is unequal, so no length
        // check is needed.
        if (s_.compare(pos_, w.size(), w) != 0)
            return false;
        pos_ += w.size();
        return true;
    }
    void SkipSpace() {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }

    // Held by reference, so the text must outlive the reader; Parse keeps the reader local to the
    // call.
    const std::string& s_;
    size_t pos_ = 0;
};

} // namespace cvhost_test
