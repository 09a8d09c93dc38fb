// Byte-order conversion of the library's own resource types (numbers stored big-endian).
#pragma once

#include <cstdint>

namespace oldmosa {

// Converts, in place, the numeric fields of a resource of one of the library's types:
// from big-endian to native order when dataIsBigEndian, else from native to big-endian.
// Only fields lying wholly inside the `size` bytes at `data` are touched. Answers 1 for a
// known type ('XMBR' answers 0), 0 for any other type, which is left unchanged.
int32_t FlipLibraryResourceData(bool dataIsBigEndian, uint32_t type, int32_t size, void* data);

}  // namespace oldmosa
