// Copying token items by kind.
//
// Payload by kind (offsets from the start of the item; numbers in host order):
//   above 36, 8, 10   the whole item
//   0                 a byte at 2
//   1, 13             a 16-bit value at 2
//   2                 a language value cell at 2 (copied by the language's value layer)
//   3                 16-bit values at 2, 4 and 6, then n 16-bit values at 8 (n: the value at 6)
//   9, 26, 35         a string of up to 31 characters at 2, 32-bit at 34, byte at 38, 32-bit at 40
//   11, 22, 36        a string of up to 31 characters at 2
//   23, 27            bytes at 2 and 3, a string of up to 255 characters at 4
//   other kinds       nothing more
#include "core/base/system/TokenItems.h"

#include <cstring>

#include "core/base/system/ToolboxHost.h"

namespace oldmosa {

namespace {

void CopyBytes(const uint8_t* source, uint8_t* destination, int32_t offset, int32_t count) {
  if (count <= 0 || offset < 0 || offset + count > kTokenItemSize) return;
  std::memmove(destination + offset, source + offset, size_t(count));
}

// A length-prefixed string of at most maxChars characters at offset (the length is clamped).
void CopyPString(const uint8_t* source, uint8_t* destination, int32_t offset, int32_t maxChars) {
  int32_t length = source[offset];
  if (length > maxChars) length = maxChars;
  if (offset + 1 + length > kTokenItemSize) length = kTokenItemSize - offset - 1;
  destination[offset] = uint8_t(length);
  CopyBytes(source, destination, offset + 1, length);
}

}  // namespace

void CopyTokenItem(const uint8_t* source, uint8_t* destination) {
  if (source == nullptr || destination == nullptr || source == destination) return;
  uint8_t kind = source[0];
  destination[0] = kind;
  destination[1] = source[1];
  if (kind > 36 || kind == 8 || kind == 10) {
    CopyBytes(source, destination, 0, kTokenItemSize);
    return;
  }
  switch (kind) {
    case 0:
      CopyBytes(source, destination, 2, 1);
      break;
    case 1:
    case 13:
      CopyBytes(source, destination, 2, 2);
      break;
    case 2:
      GetToolboxHost().CopyValueCellFields(source + 2, destination + 2, kTokenItemSize - 2);
      break;
    case 3: {
      CopyBytes(source, destination, 2, 6);
      int16_t n;
      std::memcpy(&n, source + 6, 2);
      constexpr int32_t kMaxValues = (kTokenItemSize - 8) / 2;
      int32_t count = n < 0 ? 0 : (n > kMaxValues ? kMaxValues : n);
      CopyBytes(source, destination, 8, 2 * count);
      break;
    }
    case 9:
    case 26:
    case 35:
      CopyPString(source, destination, 2, 31);
      CopyBytes(source, destination, 34, 4);
      CopyBytes(source, destination, 38, 1);
      CopyBytes(source, destination, 40, 4);
      break;
    case 11:
    case 22:
    case 36:
      CopyPString(source, destination, 2, 31);
      break;
    case 23:
    case 27:
      CopyBytes(source, destination, 2, 2);
      CopyPString(source, destination, 4, 255);
      break;
    default:
      break;
  }
}

}  // namespace oldmosa
