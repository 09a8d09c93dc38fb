// Zero-terminated strings.
#include "core/base/memory/CStringRoutines.h"

namespace oldmosa {

int32_t CStringLength(const char* string) {
  int32_t n = 0;
  if (string != nullptr)
    while (string[n] != 0) ++n;
  return n;
}

int32_t WideStringLength(const char16_t* string) {
  int32_t n = 0;
  if (string != nullptr)
    while (string[n] != 0) ++n;
  return n;
}

void CopyCString(const char* source, char* destination) {
  if (source == nullptr || destination == nullptr) return;
  while ((*destination++ = *source++) != 0) {
  }
}

void CopyCStringToPString(const char* source, unsigned char* destination, int32_t capacity) {
  if (destination == nullptr || capacity < 1) return;
  int32_t limit = capacity - 1 > 255 ? 255 : capacity - 1;
  int32_t n = 0;
  if (source != nullptr)
    while (n < limit && source[n] != 0) {
      destination[1 + n] = static_cast<unsigned char>(source[n]);
      ++n;
    }
  destination[0] = static_cast<unsigned char>(n);
}

}  // namespace oldmosa
