// Mac Roman conversions through ICU.
#include "platform/mac/menus/PascalText.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <cstring>

namespace mac {
namespace {

UConverter* Converter() {
  static UConverter* conv = [] {
    UErrorCode st = U_ZERO_ERROR;
    UConverter* c = ucnv_open("macintosh", &st);
    if (U_FAILURE(st)) return static_cast<UConverter*>(nullptr);
    st = U_ZERO_ERROR;
    ucnv_setSubstChars(c, "?", 1, &st);
    return c;
  }();
  return conv;
}

}  // namespace

std::u16string FromPascal(ConstStr255Param s) {
  if (!s || s[0] == 0) return {};
  UConverter* c = Converter();
  std::u16string out(s[0] * 2 + 2, u'\0');
  if (!c) {
    out.assign(s + 1, s + 1 + s[0]);
    return out;
  }
  UErrorCode st = U_ZERO_ERROR;
  int32_t n = ucnv_toUChars(c, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                            reinterpret_cast<const char*>(s + 1), s[0], &st);
  out.resize(U_SUCCESS(st) ? size_t(n) : 0);
  return out;
}

void ToPascal(const std::u16string& text, Str255 out) {
  out[0] = 0;
  UConverter* c = Converter();
  char buffer[1024];
  int32_t n = 0;
  if (c) {
    UErrorCode st = U_ZERO_ERROR;
    n = ucnv_fromUChars(c, buffer, sizeof buffer, reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()), &st);
    if (U_FAILURE(st) && st != U_STRING_NOT_TERMINATED_WARNING) n = st == U_BUFFER_OVERFLOW_ERROR ? int32_t(sizeof buffer) : 0;
  } else {
    for (char16_t ch : text)
      if (n < int32_t(sizeof buffer)) buffer[n++] = ch < 0x80 ? char(ch) : '?';
  }
  n = std::min<int32_t>(n, 255);
  std::memcpy(out + 1, buffer, size_t(n));
  out[0] = uint8_t(n);
}

}  // namespace mac
