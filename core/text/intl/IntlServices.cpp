// The international services as the core classes call them.
#include "core/text/intl/IntlServices.h"

namespace oldmosa {

namespace {

// The current manager, or one without converter and tables before the layer is set up.
VIntlMgr& Use(VIntlMgr* mgr) {
  static VIntlMgr bare;
  if (mgr) return *mgr;
  VIntlMgr* current = GetCurrentIntlMgr();
  return current ? *current : bare;
}

}  // namespace

bool UnicodeToAnsiCString(VIntlMgr* mgr, const char16_t*& src, uint8_t*& dst, const uint8_t* dstEnd) {
  return IntlUnicodeToWinBytesUntilNull(mgr, src, dst, dstEnd);
}

bool MacToAnsiBytes(const uint8_t*& src, uint8_t*& dst, const uint8_t* dstEnd, int32_t length) {
  return IntlMacToWinBytes(src, dst, dstEnd, length);
}

bool AnsiToMacBytes(const uint8_t*& src, uint8_t*& dst, const uint8_t* dstEnd, int32_t length) {
  return IntlWinToMacBytes(src, dst, dstEnd, length);
}

bool Utf8ToUnicode(VIntlMgr*, const uint8_t* src, int32_t srcLength, int32_t* consumed, char16_t* dst,
                   int32_t dstCapacity, int32_t* produced) {
  return IntlUtf8ToUtf16(src, srcLength, consumed, dst, dstCapacity, produced);
}

bool UnicodeToUtf8(VIntlMgr*, const char16_t* src, int32_t count, int32_t* consumed, uint8_t* dst,
                   int32_t dstCapacity, int32_t* produced) {
  return IntlUtf16ToUtf8(src, count, consumed, dst, dstCapacity, produced);
}

int32_t IntlCompareUniStrings(VIntlMgr* mgr, const char16_t* s1, int32_t len1, const char16_t* s2, int32_t len2,
                              bool exact) {
  return Use(mgr).CompareUniStrings(s1, len1, s2, len2, exact);
}

int32_t IntlCompareStrings(VIntlMgr* mgr, const void* s1, int32_t len1, int32_t charSet1, const void* s2,
                           int32_t len2, int32_t charSet2, bool exact) {
  return Use(mgr).CompareStrings(s1, len1, charSet1, s2, len2, charSet2, exact);
}

int32_t IntlCompareChars(VIntlMgr* mgr, char16_t a, char16_t b, bool exact) {
  return Use(mgr).CompareChars(a, b, exact);
}

bool ToUpperUnits(VIntlMgr* mgr, char16_t* units, int32_t count, bool variant) {
  Use(mgr).ToUpper(units, count, variant);
  return true;
}

bool ToLowerUnits(VIntlMgr* mgr, char16_t* units, int32_t count, bool variant) {
  Use(mgr).ToLower(units, count, variant);
  return true;
}

int32_t SetCurrentIntlManager(int32_t code) {
  VIntlManagerRoot* root = GetIntlManagerRoot();
  if (!root) return 0;
  auto it = root->fManagers.find(code);
  if (it == root->fManagers.end()) return 0;
  VIntlMgr* mgr = it->second;
  mgr->Retain();
  SetCurrentIntlMgr(mgr);
  return 1;
}

bool IsCodePageDoubleByte(int32_t code) {
  VIntlManagerRoot* root = GetIntlManagerRoot();
  if (!root) return false;
  if (code == -2) {
    VIntlMgr* def = root->GetDefaultMgr();
    return def && def->fConverterData && def->fConverterData->IsDoubleByte();
  }
  return IsDoubleByteLanguage(code);
}

}  // namespace oldmosa
