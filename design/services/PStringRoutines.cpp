// Cutting length-prefixed strings without splitting a two-byte character.
#include "design/services/PStringRoutines.h"

#include "core/text/intl/CharacterByteType.h"

bool DoubleByteScriptFlag = false;

void TruncatePStringSafe(uint8_t* s, int32_t n) {
  if (s == nullptr) return;
  if (n < 0) n = 0;
  if (n > 255) n = 255;
  if (DoubleByteScriptFlag && n > 0 && oldmosa::CharacterByteType(s + 1, n - 1, -2) == oldmosa::smFirstByte)
    --n;
  s[0] = uint8_t(n);
}
