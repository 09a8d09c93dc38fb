// Cutting length-prefixed strings without splitting a two-byte character.
#include "design/services/PStringRoutines.h"

#include "core/text/intl/CharacterByteType.h"
#include "core/text/intl/VIntlMgr.h"

bool DoubleByteScriptFlag = false;

void TruncatePStringSafe(uint8_t* s, int32_t n) {
  if (s == nullptr) return;
  if (n < 0) n = 0;
  if (n > 255) n = 255;
  if (DoubleByteScriptFlag && n > 0 && oldmosa::CharacterByteType(s + 1, n - 1, -2) == oldmosa::smFirstByte)
    --n;
  s[0] = uint8_t(n);
}

namespace {

uint8_t FoldCase(uint8_t c) { return (c >= 'a' && c <= 'z') ? uint8_t(c - 'a' + 'A') : c; }

bool MatchWildcard(const uint8_t* s, int32_t n, const uint8_t* p, int32_t m) {
  // Iterative match with backtracking to the last '@'.
  int32_t i = 0, j = 0, star = -1, mark = 0;
  while (i < n) {
    if (j < m && p[j] == '@') {
      star = j++;
      mark = i;
    } else if (j < m && FoldCase(p[j]) == FoldCase(s[i])) {
      ++i;
      ++j;
    } else if (star >= 0) {
      j = star + 1;
      i = ++mark;
    } else {
      return false;
    }
  }
  while (j < m && p[j] == '@') ++j;
  return j == m;
}

}  // namespace

int16_t CompareTextBlocks(const uint8_t* first, const uint8_t* second, int32_t firstLength, int32_t secondLength,
                          bool wildcard) {
  if (firstLength < 0) firstLength = 0;
  if (secondLength < 0) secondLength = 0;
  if (oldmosa::VIntlMgr* intl = oldmosa::GetCurrentIntlMgr()) {
    // The current collator, its wildcard as asked.
    bool saved = intl->fWildcardEnabled;
    intl->fWildcardEnabled = wildcard;
    int32_t r = intl->CompareStrings(first, firstLength, 0, second, secondLength, 0, false);
    intl->fWildcardEnabled = saved;
    return r == 0 ? 0 : r > 0 ? 1 : 2;
  }
  bool hasWildcard = false;
  if (wildcard)
    for (int32_t j = 0; j < secondLength; ++j) hasWildcard = hasWildcard || second[j] == '@';
  if (hasWildcard && MatchWildcard(first, firstLength, second, secondLength)) return 0;
  int32_t n = firstLength < secondLength ? firstLength : secondLength;
  for (int32_t i = 0; i < n; ++i) {
    uint8_t a = FoldCase(first[i]), b = FoldCase(second[i]);
    if (a != b) return a > b ? 1 : 2;
  }
  if (firstLength == secondLength) return 0;
  return firstLength > secondLength ? 1 : 2;
}
