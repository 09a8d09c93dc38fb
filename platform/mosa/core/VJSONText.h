// JSON text pieces shared by the value bag's and the arrays' readers and writers: a strict
// scanner over UTF-16 text (RFC 8259 tokens) and the string writer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mosa {

// Appends s as a JSON string, quoted and escaped.
void AppendJSONString(std::u16string& out, std::u16string_view s);

class JSONScanner {
public:
  explicit JSONScanner(std::u16string_view text) : fText(text) {}

  void SkipSpaces();
  // Skips spaces, then takes c when it comes next.
  bool Eat(char16_t c);
  // Takes the word when it comes next (no spaces skipped).
  bool Word(std::u16string_view w);
  // A quoted string, unescaped, appended to out.
  bool ReadString(std::u16string& out);
  // The text of a number (ASCII) and whether it has neither fraction nor exponent.
  bool ScanNumber(std::string& text, bool& integer);
  // The next character after spaces, 0 at the end.
  char16_t Peek();
  bool AtEnd() const { return fPos == fText.size(); }

private:
  bool ReadHex4(uint32_t& v);

  std::u16string_view fText;
  size_t fPos = 0;
};

}  // namespace mosa
