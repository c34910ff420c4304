/*
 * Formats floats and strings for JSON and for readable text. Strings are read byte by byte: valid
 * UTF-8 sequences are copied whole, while control characters and stray bytes become escapes, so
 * the output is valid UTF-8 whatever the input holds.
 */
#include "host/module/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace cvhost {

namespace {

// Length of the valid UTF-8 sequence at text[i], or 0 when there is none.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t length;
    std::uint32_t code;
    if (lead < 0x80)
        return 1;
    // C0 and C1 are left out because they could start nothing but overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        unsigned char c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0u) != 0x80u)
            return 0;
        // Each following byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
        code = (code << 6) | (c & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not valid.
    static const std::uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    // The bytes E0 80 80, for example, decode to 0, below the 0x800 that three bytes must reach.
    if (code < kSmallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return length;
}

void AppendUnicodeEscape(std::string& out, unsigned value) {
    static const char kHex[] = "0123456789abcdef";
    out += "\\u00";
    out += kHex[(value >> 4) & 0xF];
    out += kHex[value & 0xF];
}

} // namespace

std::string FormatFloat(float value) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buffer[32];
    // Gives the shortest text that reads back as the same float, such as 0.1, independent of the
    // locale. No terminator is written, so the end comes from result.ptr.
    std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

void AppendJsonNumber(std::string& out, float value) {
    // JSON has no notation for NaN or infinity.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    out += FormatFloat(value);
}

void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                AppendUnicodeEscape(out, c);
            } else if (size_t length = Utf8SequenceLength(text, i); length > 0) {
                out.append(text.substr(i, length));
                i += length;
                // The index has already moved past the whole sequence, so the increment below must
                // be skipped.
                continue;
            } else {
                AppendUnicodeEscape(out, c);
            }
        }
        ++i;
    }
    out += '"';
}

} // namespace cvhost
