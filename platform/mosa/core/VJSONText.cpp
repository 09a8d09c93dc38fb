// JSON text pieces shared by the bag and array readers and writers.
#include "platform/mosa/core/VJSONText.h"

#include <cstdint>

namespace mosa {

void AppendJSONString(std::u16string& out, std::u16string_view s) {
  out += u'"';
  for (char16_t c : s) {
    switch (c) {
      case u'"': out += u"\\\""; break;
      case u'\\': out += u"\\\\"; break;
      case u'\n': out += u"\\n"; break;
      case u'\r': out += u"\\r"; break;
      case u'\t': out += u"\\t"; break;
      case u'\b': out += u"\\b"; break;
      case u'\f': out += u"\\f"; break;
      default:
        if (c < 0x20) {
          static const char16_t kHex[] = u"0123456789abcdef";
          out += u"\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += c;
        }
    }
  }
  out += u'"';
}

void JSONScanner::SkipSpaces() {
  while (fPos < fText.size() &&
         (fText[fPos] == u' ' || fText[fPos] == u'\t' || fText[fPos] == u'\n' || fText[fPos] == u'\r'))
    ++fPos;
}

bool JSONScanner::Eat(char16_t c) {
  SkipSpaces();
  if (fPos < fText.size() && fText[fPos] == c) {
    ++fPos;
    return true;
  }
  return false;
}

bool JSONScanner::Word(std::u16string_view w) {
  if (fText.substr(fPos, w.size()) != w) return false;
  fPos += w.size();
  return true;
}

char16_t JSONScanner::Peek() {
  SkipSpaces();
  return fPos < fText.size() ? fText[fPos] : char16_t(0);
}

bool JSONScanner::ReadHex4(uint32_t& v) {
  if (fPos + 4 > fText.size()) return false;
  v = 0;
  for (int i = 0; i < 4; ++i) {
    char16_t c = fText[fPos++];
    int d = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10
            : c >= u'A' && c <= u'F' ? c - u'A' + 10 : -1;
    if (d < 0) return false;
    v = v * 16 + uint32_t(d);
  }
  return true;
}

bool JSONScanner::ReadString(std::u16string& out) {
  SkipSpaces();
  if (fPos >= fText.size() || fText[fPos] != u'"') return false;
  ++fPos;
  while (fPos < fText.size()) {
    char16_t c = fText[fPos++];
    if (c == u'"') return true;
    if (c < 0x20) return false;
    if (c != u'\\') {
      out += c;
      continue;
    }
    if (fPos >= fText.size()) return false;
    char16_t e = fText[fPos++];
    switch (e) {
      case u'"': out += u'"'; break;
      case u'\\': out += u'\\'; break;
      case u'/': out += u'/'; break;
      case u'b': out += u'\b'; break;
      case u'f': out += u'\f'; break;
      case u'n': out += u'\n'; break;
      case u'r': out += u'\r'; break;
      case u't': out += u'\t'; break;
      case u'u': {
        uint32_t v = 0;
        if (!ReadHex4(v)) return false;
        out += char16_t(v);
        break;
      }
      default:
        return false;
    }
  }
  return false;
}

bool JSONScanner::ScanNumber(std::string& text, bool& integer) {
  SkipSpaces();
  size_t start = fPos;
  if (fPos < fText.size() && fText[fPos] == u'-') ++fPos;
  size_t digits = fPos;
  while (fPos < fText.size() && fText[fPos] >= u'0' && fText[fPos] <= u'9') ++fPos;
  if (fPos == digits || (fText[digits] == u'0' && fPos - digits > 1)) return false;
  integer = true;
  if (fPos < fText.size() && fText[fPos] == u'.') {
    integer = false;
    size_t f = ++fPos;
    while (fPos < fText.size() && fText[fPos] >= u'0' && fText[fPos] <= u'9') ++fPos;
    if (fPos == f) return false;
  }
  if (fPos < fText.size() && (fText[fPos] == u'e' || fText[fPos] == u'E')) {
    integer = false;
    ++fPos;
    if (fPos < fText.size() && (fText[fPos] == u'+' || fText[fPos] == u'-')) ++fPos;
    size_t x = fPos;
    while (fPos < fText.size() && fText[fPos] >= u'0' && fText[fPos] <= u'9') ++fPos;
    if (fPos == x) return false;
  }
  text.assign(fText.begin() + long(start), fText.begin() + long(fPos));  // ASCII only here
  return true;
}

}  // namespace mosa
