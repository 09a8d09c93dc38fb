// Term slots of the language, filled from the application's string lists.
#include "language/values/text/LanguageTerms.h"

#include <cstring>

#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/base/text-conversion/PStringText.h"

namespace {

constexpr int32_t kTermBytes = 3;
constexpr int16_t kTermList = 104;
constexpr int16_t kOperatorWordList = 404;
constexpr int16_t kKeywordList = 34;

uint8_t gTerms[kLanguageTermCount + 1][kTermBytes + 1];
uint8_t gOperatorWords[kOperatorWordCount + 1][kTermBytes + 1];
const uint8_t kEmpty[1] = {0};
const uint8_t kSeparator[2] = {1, ' '};
mosa::VString gInterprocessPrefix;

void SetSlot(uint8_t* slot, const uint8_t* pstring) {
  int32_t length = pstring == nullptr ? 0 : pstring[0];
  if (length > kTermBytes) length = kTermBytes;
  slot[0] = uint8_t(length);
  if (length > 0) std::memcpy(slot + 1, pstring + 1, size_t(length));
}

}  // namespace

void ClearLanguageTerms() {
  std::memset(gTerms, 0, sizeof gTerms);
  std::memset(gOperatorWords, 0, sizeof gOperatorWords);
  gInterprocessPrefix.Clear();
}

void LoadLanguageTerms() {
  ClearLanguageTerms();
  uint8_t item[256];
  for (int32_t n = 1; n <= kLanguageTermCount; ++n) {
    if (n == 32) continue;
    oldmosa::GetIndexedPString(item, kTermList, int16_t(n));
    SetLanguageTerm(n, item);
  }
  for (int32_t n = 1; n <= kOperatorWordCount; ++n) {
    oldmosa::GetIndexedPString(item, kOperatorWordList, int16_t(n));
    SetOperatorWord(n, item);
  }
}

const uint8_t* LanguageTerm(int32_t n) {
  return n >= 1 && n <= kLanguageTermCount ? gTerms[n] : kEmpty;
}

const uint8_t* OperatorWord(int32_t n) {
  return n >= 1 && n <= kOperatorWordCount ? gOperatorWords[n] : kEmpty;
}

const uint8_t* TermSeparator() { return kSeparator; }

void SetLanguageTerm(int32_t n, const uint8_t* pstring) {
  if (n < 1 || n > kLanguageTermCount) return;
  SetSlot(gTerms[n], pstring);
  if (n == kLanguageTermCount) gInterprocessPrefix = oldmosa::PStringToVString(gTerms[n]);
}

void SetOperatorWord(int32_t n, const uint8_t* pstring) {
  if (n < 1 || n > kOperatorWordCount) return;
  SetSlot(gOperatorWords[n], pstring);
}

const mosa::VString& InterprocessPrefix() { return gInterprocessPrefix; }

void GetLanguageKeyword(int32_t n, uint8_t* out) {
  out[0] = 0;
  if (n < 1 || n > 12) return;
  oldmosa::GetIndexedPString(out, kKeywordList, int16_t(n));
}
