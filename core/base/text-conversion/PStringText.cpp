// Length-prefixed strings and their passage to and from framework strings.
#include "core/base/text-conversion/PStringText.h"

#include <cstring>
#include <vector>

#include "core/text/intl/IntlConversions.h"
#include "core/text/intl/VIntlMgr.h"

namespace oldmosa {

void SetPString(uint8_t* dest, const uint8_t* bytes, int32_t length, int32_t maxChars) {
  if (maxChars > 255) maxChars = 255;
  if (length > maxChars) length = maxChars;
  if (length < 0) length = 0;
  if (length > 0) std::memmove(dest + 1, bytes, size_t(length));
  dest[0] = uint8_t(length);
}

void SetPString(uint8_t* dest, const std::string& bytes, int32_t maxChars) {
  SetPString(dest, reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()), maxChars);
}

mosa::VString MacBytesToVString(const uint8_t* bytes, int32_t length) {
  if (length <= 0) return mosa::VString();
  std::u16string out(size_t(length), u'\0');
  VIntlMgr* mgr = GetCurrentIntlMgr();
  if (mgr == nullptr) {
    for (int32_t i = 0; i < length; ++i) out[size_t(i)] = char16_t(bytes[i]);
    return mosa::VString(std::u16string_view(out));
  }
  const uint8_t* src = bytes;
  char16_t* dst = out.data();
  IntlBytesToUnicode(mgr, src, dst, out.data() + out.size(), length);
  out.resize(size_t(dst - out.data()));
  return mosa::VString(std::u16string_view(out));
}

std::string VStringToMacBytes(const mosa::VString& s, int32_t maxBytes) {
  std::string out;
  VIntlMgr* mgr = GetCurrentIntlMgr();
  for (int32_t i = 0; i < s.GetLength(); ++i) {
    char16_t c = s[i];
    uint8_t buf[8] = {};
    int32_t n = 0;
    if (mgr == nullptr) {
      buf[0] = c < 0x100 ? uint8_t(c) : uint8_t('?');
      n = 1;
    } else {
      const char16_t* src = &c;
      uint8_t* dst = buf;
      IntlUniCharToBytes(mgr, src, dst);
      n = int32_t(dst - buf);
    }
    if (int32_t(out.size()) + n > maxBytes) break;
    out.append(reinterpret_cast<const char*>(buf), size_t(n));
  }
  return out;
}

void VStringToPString(const mosa::VString& s, uint8_t* dest, int32_t maxChars) {
  SetPString(dest, VStringToMacBytes(s, maxChars > 255 ? 255 : maxChars), maxChars);
}

}  // namespace oldmosa
