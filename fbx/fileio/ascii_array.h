#pragma once
// ASCII array values: the conversion of one value text, and the conversion
// of a whole array body straight from the file's bytes, for T among bool,
// int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t, int64_t, uint64_t,
// float and double.
#include <cstdint>

namespace fbx {

class FbxIOAsciiSource;
class FbxIODecodePool;

// One value text, NUL-terminated, as the element getters convert it.
template <typename T> T FbxIOConvertAsciiValue(const char* text);

// The body of an array whose child block starts at the source's position,
// when it is plain: one record of values, with no comment, quote, escape,
// nested block or other text that the block loader would treat apart, and
// its closing brace in the file. Such a body holds what the block loader
// reads from it; `out` receives exactly `declared` values. False for any
// other body, which is then left to the block loader; `out` may have been
// written. With a pool, long runs of values each ended by a comma are read
// in large windows whose pieces convert on the pool's threads beside each
// other, to the same values. `closingBrace`, when not 0, is the file
// position of the body's closing brace as the brace count found it, so that
// the windows need not look for it.
template <typename T>
[[nodiscard]] bool FbxIOConvertPlainAsciiArray(FbxIOAsciiSource& source, int32_t declared, T* out,
                                               FbxIODecodePool* pool = nullptr, uint64_t closingBrace = 0);

} // namespace fbx
