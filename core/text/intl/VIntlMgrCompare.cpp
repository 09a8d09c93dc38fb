// Language-aware comparison, case mapping and line-break characters of a manager.
#include <cstring>
#include <vector>

#include "core/text/intl/IntlConversions.h"
#include "core/text/intl/VIntlMgr.h"
#include "platform/mac/script/TextUtilities.h"

namespace oldmosa {

namespace {

inline uint16_t Host16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// Weights of the units 0..191: the unit itself, small letters weigh as capitals.
inline int32_t Weight(char16_t u) { return (u >= 'a' && u <= 'z') ? u - 32 : u; }

inline int32_t Sign(int32_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

inline bool Direct(char16_t a, char16_t b, bool strict) { return strict ? (a <= 192 && b <= 192) : (a < 192 && b < 192); }

inline int32_t DirectCompare(char16_t a, char16_t b, bool strict) {
  return strict ? Sign(int32_t(a) - int32_t(b)) : Sign(Weight(a) - Weight(b));
}

std::vector<char16_t> ToUtf16(VIntlMgr* mgr, const void* s, int32_t len, int32_t charSet) {
  std::vector<char16_t> out;
  if (len <= 0) return out;
  if (charSet == 2) {
    const auto* u = static_cast<const char16_t*>(s);
    return std::vector<char16_t>(u, u + len);
  }
  const auto* b = static_cast<const uint8_t*>(s);
  out.resize(size_t(len));
  char16_t* dst = out.data();
  if (charSet == 3) {
    int32_t consumed = 0, produced = 0;
    IntlUtf8ToUtf16(b, len, &consumed, dst, len, &produced);
    out.resize(size_t(produced));
    return out;
  }
  if (charSet == 1) IntlWinBytesToUnicode(mgr, b, dst, dst + len, len);
  else IntlBytesToUnicode(mgr, b, dst, dst + len, len);
  out.resize(size_t(dst - out.data()));
  return out;
}

}  // namespace

int32_t VIntlMgr::CompareChars(char16_t a, char16_t b, bool strict) {
  if (strict && a <= 192 && b <= 192) return Sign(int32_t(a) - int32_t(b));
  if (!strict && a < 192 && b < 192) return Sign(Weight(a) - Weight(b));
  if (a == b) return 0;
  uint8_t s1[8] = {}, s2[8] = {};
  for (auto [u, s] : {std::pair{a, s1}, std::pair{b, s2}}) {
    const char16_t* src = &u;
    uint8_t* dst = s + 1;
    IntlUnicodeToBytes(this, src, dst, s + 6, 1);
    s[0] = uint8_t(dst - (s + 1));
  }
  return RelString(s1, s2, strict, strict);
}

int32_t VIntlMgr::CompareUniStrings(const char16_t* s1, int32_t len1, const char16_t* s2, int32_t len2,
                                    bool strict) {
  if (!s1 || !s2) return (!s1 && !s2) ? 0 : (!s1 ? -1 : 1);
  if (len1 < 0) len1 = int32_t(std::char_traits<char16_t>::length(s1));
  if (len2 < 0) len2 = int32_t(std::char_traits<char16_t>::length(s2));
  if (fWildcardEnabled && len2 >= 1 && len1 >= len2 - 1 && s2[len2 - 1] == fWildcardChar) {
    if (len2 == 1) return CompareChars(len1 > 0 ? s1[0] : 0, fWildcardChar, strict);
    for (int32_t i = 0; i < len2 - 1; ++i)
      if (int32_t r = CompareChars(s1[i], s2[i], strict)) return r;
    return 0;
  }
  for (int32_t i = 0;; ++i) {
    char16_t u1 = i < len1 ? s1[i] : 0, u2 = i < len2 ? s2[i] : 0;
    if (Direct(u1, u2, strict)) {
      if (int32_t r = DirectCompare(u1, u2, strict)) return r;
      if (u1 == 0) return 0;
      continue;
    }
    if (u1 != 0 && u2 != 0) {
      if (int32_t r = CompareChars(u1, u2, strict)) return r;
      continue;
    }
    return u2 == 0 ? 1 : -1;
  }
}

int32_t VIntlMgr::CompareStrings(const void* s1, int32_t len1, int32_t charSet1, const void* s2, int32_t len2,
                                 int32_t charSet2, bool strict) {
  if (!s1 || !s2) return (!s1 && !s2) ? 0 : (!s1 ? -1 : 1);
  if (charSet1 == 2 && charSet2 == 2)
    return CompareUniStrings(static_cast<const char16_t*>(s1), len1, static_cast<const char16_t*>(s2), len2, strict);
  std::vector<char16_t> u1 = ToUtf16(this, s1, len1, charSet1), u2 = ToUtf16(this, s2, len2, charSet2);
  static const char16_t kEmpty = 0;
  return CompareUniStrings(u1.empty() ? &kEmpty : u1.data(), int32_t(u1.size()), u2.empty() ? &kEmpty : u2.data(),
                           int32_t(u2.size()), strict);
}

void VIntlMgr::MapCase(const IntlTable& table, char16_t* text, int32_t count) {
  if (!table.loaded || !text) return;
  const uint8_t* base = table.data.data();
  uint16_t ranges = Host16(base);
  for (int32_t i = 0; i < count; ++i) {
    char16_t u = text[i];
    const uint8_t* p = base + 2;
    for (uint16_t r = 0; r < ranges; ++r) {
      uint16_t first = Host16(p), last = Host16(p + 2);
      if (u < first) break;
      if (u <= last) {
        text[i] = char16_t(Host16(p + 4 + 2 * size_t(u - first)));
        break;
      }
      p += 4 + 2 * size_t(last - first + 1);
    }
  }
}

void VIntlMgr::ToUpper(char16_t* text, int32_t count, bool variant) {
  MapCase(variant ? fUpperCaseVariant : fUpperCase, text, count);
}

void VIntlMgr::ToLower(char16_t* text, int32_t count, bool variant) {
  MapCase(variant ? fLowerCaseVariant : fLowerCase, text, count);
}

bool VIntlMgr::IsLineBreakChar(char16_t u) {
  const IntlTable& set = fCharSets[2];
  if (!set.loaded) return false;
  const uint8_t* p = set.data.data();
  uint16_t ranges = Host16(p);
  for (uint16_t r = 0; r < ranges; ++r) {
    uint16_t first = Host16(p + 2 + 4 * size_t(r)), last = Host16(p + 4 + 4 * size_t(r));
    if (u < first) return false;
    if (u <= last) return true;
  }
  return false;
}

}  // namespace oldmosa
