// The code parser's lexer: a line of text read character by character with its control runs
// (style markers and other embedded runs) skipped and the operator transcription applied; the
// word breaks, word trimming and number test of code text; a bit set over UTF-16 codes.
#pragma once

#include <cstdint>
#include <memory>

#include "core/base/strings/VSharedUniText.h"
#include "platform/mosa/core/VObject.h"

// A control run: a unit 0 to 4 starts a run covering it and the code + 1 units after it.
inline bool IsControlRunStart(char16_t c) { return c <= 4; }

class CLex : public mosa::VObject {
 public:
  explicit CLex(const oldmosa::VSharedUniText& text);

  int32_t GetPosition() const { return fPosition; }
  void SetPosition(int32_t position) { fPosition = position; }
  const oldmosa::VSharedUniText& GetText() const { return fText; }

  // The (count + 1)-th non-control character at or after the position; answers how far the
  // position must move to consume it (0, and character 0, at the end).
  int32_t Peek(char16_t& character, int32_t count) const;
  // Moves past count non-control characters (stops at the end).
  void Skip(int32_t count);
  // The next character, consumed; false at the end.
  bool NextChar(char16_t& character);
  // NextChar, then the transcription of the character.
  bool ReadChar(char16_t& character);
  // The transcription table applied to a character just read (its look-ahead consumed on a
  // match); the character itself when nothing matches.
  char16_t TranslateDigraph(char16_t character);
  // Whether the character ends a word; offset: where it stands (0 = the next character), for
  // the breaks that depend on the character after it.
  bool IsWordBreak(char16_t character, int32_t offset) const;

 private:
  // Index of the first non-control unit at or after index (the length when none).
  int32_t SkipRuns(int32_t index) const;

  oldmosa::VSharedUniText fText;
  int32_t fPosition = 0;
};

// Trailing carriage returns, spaces and no-break spaces removed, then the leading characters
// below 33 and no-break spaces.
void TrimCodeText(oldmosa::VSharedUniText& text);
void TrimCodeText(std::u16string& text);
// Digits, "," and "." only (hexadecimal digits after "0x" when allowed); empty text is a number.
bool IsNumberText(const std::u16string& text, bool hexadecimalAllowed);

// A set of bits; bit b lives in byte b / 8 under the mask 0x80 >> (b % 8).
class CBitMask : public mosa::VObject {
 public:
  explicit CBitMask(int32_t bitCount);
  int32_t GetBitCount() const { return fBitCount; }
  uint8_t* GetBytes() { return fBytes.get(); }
  // Out-of-range bits read false and are not set.
  void SetBit(int32_t bit);
  bool TestBit(int32_t bit) const;

 private:
  int32_t fBitCount;
  std::unique_ptr<uint8_t[]> fBytes;
};
