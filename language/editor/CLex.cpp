// The code parser's lexer, word trimming, the number test and the bit set.
#include "language/editor/CLex.h"

#include <cstring>

#include "language/editor/VLegacyLanguage.h"

using oldmosa::VSharedUniText;

CLex::CLex(const VSharedUniText& text) : fText(text) {}

int32_t CLex::SkipRuns(int32_t index) const {
  const int32_t length = fText.GetLength();
  const char16_t* units = fText.GetUnits();
  while (index >= 0 && index < length && IsControlRunStart(units[index])) {
    // A run that claims more units than remain ends the text.
    const int32_t runLength = int32_t(units[index]) + 2;
    if (runLength > length - index) return length;
    index += runLength;
  }
  return index < 0 ? 0 : (index > length ? length : index);
}

int32_t CLex::Peek(char16_t& character, int32_t count) const {
  character = 0;
  const int32_t length = fText.GetLength();
  int32_t index = SkipRuns(fPosition);
  for (int32_t i = 0; i < count && index < length; ++i) index = SkipRuns(index + 1);
  if (index >= length) return 0;
  character = fText.GetUnits()[index];
  return index - fPosition + 1;
}

void CLex::Skip(int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    char16_t c;
    const int32_t distance = Peek(c, 0);
    if (distance == 0) {
      fPosition = fText.GetLength();
      return;
    }
    fPosition += distance;
  }
}

bool CLex::NextChar(char16_t& character) {
  character = 0;
  if (fPosition >= fText.GetLength()) return false;
  const int32_t distance = Peek(character, 0);
  if (distance == 0) {
    fPosition = fText.GetLength();
    return false;
  }
  fPosition += distance;
  return true;
}

bool CLex::ReadChar(char16_t& character) {
  if (!NextChar(character)) return false;
  character = TranslateDigraph(character);
  return true;
}

namespace {

char16_t MapTranscriptionResult(uint8_t result) {
  switch (result) {
    case 0xA0: return u'\u2020';
    case 0xA4: return u'\u00A7';
    case 0xB1: return u'\u00B1';
    case 0xB2: return u'\u2264';
    case 0xB3: return u'\u2265';
    case 0xC8: return u'\u00BB';
    case 0xD4: return u'\u2018';
    case 0xD7: return u'\u25CA';
    default: return char16_t(result);
  }
}

}  // namespace

char16_t CLex::TranslateDigraph(char16_t character) {
  char16_t first = 0, second = 0;
  const bool hasFirst = Peek(first, 0) != 0;
  if (character == u'?' && hasFirst && (first == u'?' || first == u'-' || first == u'+')) return u'?';
  const bool hasSecond = hasFirst && Peek(second, 1) != 0;
  const int32_t available = 1 + (hasFirst ? 1 : 0) + (hasSecond ? 1 : 0);
  const uint8_t* table = gLegacyLanguage.GetTranscriptionTable();
  const int32_t size = gLegacyLanguage.GetTranscriptionTableSize();
  if (table == nullptr) return character;
  const char16_t read[3] = {character, first, second};
  for (int32_t at = 0; at + 6 <= size; at += 6) {
    const uint8_t* entry = table + at;
    if (entry[0] == 0) break;
    const int32_t length = entry[2];
    if (length < 1 || length > 3 || length > available) continue;
    bool match = true;
    for (int32_t i = 0; i < length && match; ++i) match = char16_t(entry[3 + i]) == read[i];
    if (!match) continue;
    Skip(length - 1);
    return MapTranscriptionResult(entry[0]);
  }
  return character;
}

bool CLex::IsWordBreak(char16_t character, int32_t offset) const {
  switch (character) {
    case 0:
    case u'"': case u'#': case u'$': case u'%': case u'&': case u'(': case u')': case u'*': case u'+':
    case u'-': case u'/': case u';': case u'<': case u'=': case u'>': case u'?': case u'\\': case u'^':
    case u'`': case u'{': case u'|': case u'}': case u'~':
    case u'\u00A5': case u'\u00A7': case u'\u00B1': case u'\u00BB': case u'\u2018': case u'\u2020':
    case u'\u2264': case u'\u2265': case u'\u25CA':
      return true;
    case u':': case u'[': case u']': {
      char16_t after = 0;
      if (Peek(after, offset + 1) == 0) return false;
      if (character == u':') return after == u'=';
      return after == character;
    }
    default:
      return false;
  }
}

void TrimCodeText(std::u16string& text) {
  while (!text.empty() && (text.back() == 13 || text.back() == u' ' || text.back() == 160)) text.pop_back();
  size_t start = 0;
  while (start < text.size() && (text[start] < 33 || text[start] == 160)) ++start;
  text.erase(0, start);
}

void TrimCodeText(VSharedUniText& text) {
  std::u16string units(text.GetUnits(), size_t(text.GetLength()));
  TrimCodeText(units);
  text.FromUniChars(units.data(), int32_t(units.size()));
}

bool IsNumberText(const std::u16string& text, bool hexadecimalAllowed) {
  auto isDecimal = [](char16_t c) { return (c >= u'0' && c <= u'9') || c == u',' || c == u'.'; };
  if (hexadecimalAllowed && text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
    for (size_t i = 2; i < text.size(); ++i) {
      const char16_t c = text[i];
      if (!isDecimal(c) && !(c >= u'A' && c <= u'F') && !(c >= u'a' && c <= u'f')) return false;
    }
    return true;
  }
  for (char16_t c : text)
    if (!isDecimal(c)) return false;
  return true;
}

CBitMask::CBitMask(int32_t bitCount)
    : fBitCount(bitCount < 0 ? 0 : bitCount), fBytes(new uint8_t[size_t(fBitCount + 7) / 8 + 1]()) {}

void CBitMask::SetBit(int32_t bit) {
  if (bit < 0 || bit >= fBitCount) return;
  fBytes[size_t(bit) / 8] |= uint8_t(0x80u >> (bit % 8));
}

bool CBitMask::TestBit(int32_t bit) const {
  if (bit < 0 || bit >= fBitCount) return false;
  return (fBytes[size_t(bit) / 8] & (0x80u >> (bit % 8))) != 0;
}
