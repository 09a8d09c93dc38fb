// Text Utilities stand-in: comparison of Mac Roman strings and items of string lists.
#include "platform/mac/script/TextUtilities.h"

#include <algorithm>
#include <cstring>

#include "platform/mac/MacTrace.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"
#include "platform/mac/script/ScriptManager.h"

namespace {

// Base letters of the Mac Roman bytes 0x80-0xFF (0: not a letter with a diacritical mark).
const char kBase[128] = {
    'A', 'A', 'C', 'E', 'N', 'O', 'U', 'a', 'a', 'a', 'a', 'a', 'a', 'c', 'e', 'e',  // 80
    'e', 'e', 'i', 'i', 'i', 'i', 'n', 'o', 'o', 'o', 'o', 'o', 'u', 'u', 'u', 'u',  // 90
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   'O',  // A0
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   'o',  // B0
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   'A', 'A', 'O', 0,   0,    // C0
    0,   0,   0,   0,   0,   0,   0,   0,   'y', 'Y', 0,   0,   0,   0,   0,   0,    // D0
    0,   0,   0,   0,   0,   'A', 'E', 'A', 'E', 'E', 'I', 'I', 'I', 'I', 'O', 'O',  // E0
    0,   'O', 'U', 'U', 'U', 'i', 0,   0,   0,   0,   0,   0,   0,   0,   0,   0,    // F0
};

struct Key {
  int primary;  // letter without case or mark, or the byte
  int mark;     // 0 plain letter, else the byte carrying the mark
  int upper;    // 1 for capitals
};

Key KeyOf(uint8_t b) {
  char base = b < 0x80 ? char(b) : kBase[b - 0x80];
  if (base == 0) return {b + 256, 0, 0};  // non-letters after ASCII, by value
  bool letter = (base >= 'A' && base <= 'Z') || (base >= 'a' && base <= 'z');
  if (!letter) return {b, 0, 0};
  bool upper = base >= 'A' && base <= 'Z';
  return {upper ? base : base - 32, b < 0x80 ? 0 : b, upper ? 1 : 0};
}

}  // namespace

int16_t RelString(const uint8_t* s1, const uint8_t* s2, bool caseSensitive, bool diacSensitive) {
  uint8_t n1 = s1 ? s1[0] : 0, n2 = s2 ? s2[0] : 0;
  int n = std::min(n1, n2);
  auto cmp = [](int a, int b) { return a < b ? -1 : a > b ? 1 : 0; };
  for (int i = 1; i <= n; ++i)
    if (int c = cmp(KeyOf(s1[i]).primary, KeyOf(s2[i]).primary)) return int16_t(c);
  if (n1 != n2) return n1 < n2 ? -1 : 1;
  if (diacSensitive)
    for (int i = 1; i <= n; ++i)
      if (int c = cmp(KeyOf(s1[i]).mark, KeyOf(s2[i]).mark)) return int16_t(c);
  if (caseSensitive)
    for (int i = 1; i <= n; ++i)
      if (int c = cmp(KeyOf(s1[i]).upper, KeyOf(s2[i]).upper)) return int16_t(-c);
  return 0;
}

void GetIndString(uint8_t* theString, int16_t strListID, int16_t index) {
  if (theString == nullptr) return;
  theString[0] = 0;
  if (MacTraceOn()) MacTrace("GetIndString(%d, %d)", strListID, index);
  Handle list = GetResource(0x53545223 /* 'STR#' */, strListID);
  if (list == nullptr || *list == nullptr || index < 1) return;
  const uint8_t* data = reinterpret_cast<const uint8_t*>(*list);
  long size = long(GetHandleSize(list));
  int16_t count = 0;
  if (size >= 2) std::memcpy(&count, data, 2);  // native: flipped when the list was loaded
  if (size < 2 || index > count) return;
  long offset = 2;
  for (int16_t i = 1; i < index; ++i) {
    if (offset >= size) return;
    offset += data[offset] + 1;
  }
  if (offset >= size || offset + 1 + data[offset] > size) return;
  std::memcpy(theString, data + offset, size_t(data[offset]) + 1);
}

namespace {

bool IsFirstByteOf(int16_t script, uint8_t byte) {
  switch (script) {
    case smJapanese: return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case smTradChinese:
    case smKorean:
    case smSimpChinese: return byte >= 0x81 && byte <= 0xFE;
    default: return false;
  }
}

}  // namespace

int16_t CharacterByteType(const char* textBuf, int16_t textOffset, int16_t script) {
  if (textBuf == nullptr || textOffset < 0) return smSingleByte;
  if (script == smSystemScript) script = int16_t(GetScriptManagerVariable(smSysScript));
  int16_t i = 0;
  while (i < textOffset) {
    // A first byte takes the byte after it.
    i += IsFirstByteOf(script, uint8_t(textBuf[i])) ? 2 : 1;
  }
  if (i > textOffset) return smLastByte;
  return IsFirstByteOf(script, uint8_t(textBuf[textOffset])) ? smFirstByte : smSingleByte;
}
