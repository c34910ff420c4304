#pragma once
// Pieces of JSON text. Floats are written in the shortest form that reads
// back to the same single-precision value; strings are escaped, and bytes
// that are not valid UTF-8 become \u00XX (the byte as a Latin-1 character),
// so the text is always valid JSON.
#include <string>
#include <string_view>

namespace cvhost {

// The shortest round-trip form of the value; "nan", "inf" or "-inf" when it
// is not finite.
std::string FormatFloat(float value);

// As FormatFloat, but "null" for values that are not finite.
void AppendJsonNumber(std::string& out, float value);
void AppendJsonString(std::string& out, std::string_view text);

} // namespace cvhost
