#pragma once
// Values by type code: size, fresh value, release, equality and conversion
// between every pair of the 23 codes. Every text form is locale-independent.
#include <cstddef>

#include "fbx/core/fbx_types.h"

namespace fbx {

// Bytes of a value of the code; 0 for code 0 and codes above 23.
std::size_t FbxTypeSizeof(EFbxType type);

// A new value object holding the code's fresh value; null for code 0 and
// codes above 23.
void* FbxTypeAllocate(EFbxType type);

// Releases a value made by FbxTypeAllocate with the same code; false for
// code 0 and codes above 23, true otherwise (also for a null value).
bool FbxTypeDeallocate(EFbxType type, void* value);

// Equality of two values of one code; never equal for references and codes
// outside 1..23.
bool FbxTypeCompare(const void* a, const void* b, EFbxType type);

// Converts the source value into the destination. False, with the
// destination untouched, when the pair does not convert or a code lies
// outside 1..23. The two values may be the same object.
bool FbxTypeCopy(void* destination, EFbxType destinationType, const void* source, EFbxType sourceType);

// The name of the built-in data type of a code ("Number" for 12); null for
// code 0 and codes above 23.
const char* FbxTypeDataTypeName(EFbxType type);

} // namespace fbx
