// Buffer conversions between the Mac and Windows sets and UTF-16, UTF-8, composition, stepping.
#include "core/text/intl/IntlConversions.h"

#include <unicode/unorm2.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "core/text/intl/VIntlConverterData.h"
#include "core/text/intl/VIntlMgr.h"

namespace oldmosa {

namespace {

using Table = VIntlConverterData::Table;

VIntlMgr* Resolve(VIntlMgr* mgr) { return mgr ? mgr : GetCurrentIntlMgr(); }

const uint8_t* TableOf(VIntlMgr* mgr, Table t) {
  return mgr && mgr->fConverterData ? mgr->fConverterData->GetTable(t) : nullptr;
}

// Without a table: ASCII passes, other bytes become U+FFFD and other units "?".
void FallbackToUni(const uint8_t*& src, char16_t*& dst) {
  uint8_t b = *src++;
  *dst++ = b < 0x80 ? char16_t(b) : char16_t(0xFFFD);
}
void FallbackToBytes(const char16_t*& src, uint8_t*& dst) {
  char16_t u = *src++;
  *dst++ = u < 0x80 ? uint8_t(u) : uint8_t('?');
}

bool IsLineSeparator(char16_t u) { return u == 0x2028 || u == 0x2029; }

bool BytesToUni(VIntlMgr* mgr, Table t, const uint8_t*& src, char16_t*& dst, const char16_t* dstEnd,
                int32_t length) {
  mgr = Resolve(mgr);
  const uint8_t* table = TableOf(mgr, t);
  IntlBytesToUniProc proc = mgr ? mgr->fBytesToUni : nullptr;
  const uint8_t* end = src + std::max<int32_t>(length, 0);
  VIntlConverterData* cd = table && proc ? mgr->fConverterData : nullptr;
  if (const char16_t* map = cd && proc == cd->GetBytesToUniProc() ? cd->GetSingleByteMap(t) : nullptr) {
    // One unit per byte: a lookup per byte, as far as both buffers go.
    const ptrdiff_t n = std::max<ptrdiff_t>(std::min<ptrdiff_t>(end - src, dstEnd - dst), 0);
    ptrdiff_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
      // Eight bytes a step: one load, eight lookups, two stores.
      for (; i + 8 <= n; i += 8) {
        uint64_t b;
        std::memcpy(&b, src + i, 8);
        const uint64_t lo = uint64_t(map[b & 0xFF]) | uint64_t(map[(b >> 8) & 0xFF]) << 16 |
                            uint64_t(map[(b >> 16) & 0xFF]) << 32 | uint64_t(map[(b >> 24) & 0xFF]) << 48;
        const uint64_t hi = uint64_t(map[(b >> 32) & 0xFF]) | uint64_t(map[(b >> 40) & 0xFF]) << 16 |
                            uint64_t(map[(b >> 48) & 0xFF]) << 32 | uint64_t(map[b >> 56]) << 48;
        std::memcpy(dst + i, &lo, 8);
        std::memcpy(dst + i + 4, &hi, 8);
      }
    }
    for (; i < n; ++i) dst[i] = map[src[i]];
    src += n;
    dst += n;
    return src >= end;
  }
  while (src < end) {
    if (dst >= dstEnd) return false;
    if (table && proc) proc(table, src, end, dst);
    else FallbackToUni(src, dst);
  }
  return true;
}

struct UnitConverter {
  const uint8_t* table = nullptr;
  IntlUniToBytesProc proc = nullptr;
  bool windows = false;
  int32_t maxOut = 1;  // longest output of one unit other than a line separator
  const uint8_t* unitBytes = nullptr;  // single-byte file: the byte of each unit, 0 where none

  UnitConverter(VIntlMgr* mgr, bool win) : windows(win) {
    mgr = Resolve(mgr);
    const Table t = win ? VIntlConverterData::kUniToWin : VIntlConverterData::kUniToMac;
    table = TableOf(mgr, t);
    proc = mgr ? mgr->fUniToBytes : nullptr;
    VIntlConverterData* cd = mgr ? mgr->fConverterData : nullptr;
    if (cd && table && !cd->IsSingleByte()) maxOut = cd->MaxBytesPerUnit();
    if (cd && table && proc && proc == cd->GetUniToBytesProc()) unitBytes = cd->GetUnitByteMap(t);
  }

  int32_t MaxOut(char16_t u) const { return IsLineSeparator(u) ? (windows ? 2 : 1) : maxOut; }

  void Convert(const char16_t*& src, uint8_t*& dst) const {
    if (IsLineSeparator(*src)) {
      ++src;
      *dst++ = 0x0D;
      if (windows) *dst++ = 0x0A;
    } else if (table && proc) {
      proc(table, src, dst);
    } else {
      FallbackToBytes(src, dst);
    }
  }

  // One unit into the room left: when its bytes do not fit nothing is written, the cursor stays
  // on the unit and the result is false.
  bool ConvertInto(const char16_t*& src, uint8_t*& dst, const uint8_t* dstEnd) const {
    size_t room = size_t(dstEnd - dst);
    if (room >= size_t(MaxOut(*src))) {
      Convert(src, dst);
      return true;
    }
    uint8_t scratch[kIntlMaxTableBytes + 2];
    const char16_t* s = src;
    uint8_t* d = scratch;
    Convert(s, d);
    size_t n = size_t(d - scratch);
    if (n > room) return false;
    std::memcpy(dst, scratch, n);
    dst += n;
    src = s;
    return true;
  }
};

bool UniToBytes(VIntlMgr* mgr, bool win, const char16_t*& src, uint8_t*& dst, const uint8_t* dstEnd,
                int32_t count, bool untilNull) {
  UnitConverter conv(mgr, win);
  const char16_t* end = untilNull ? nullptr : src + std::max<int32_t>(count, 0);
  if (conv.unitBytes && !untilNull) {
    // A lookup per unit as far as both buffers go; line separators take the general way.
    const uint8_t* map = conv.unitBytes;
    while (src < end) {
      if (dst >= dstEnd) return false;
      const ptrdiff_t n = std::min<ptrdiff_t>(end - src, dstEnd - dst);
      ptrdiff_t i = 0;
      for (; i < n; ++i) {
        const char16_t u = src[i];
        if (IsLineSeparator(u)) break;
        const uint8_t b = map[u];
        dst[i] = (b == 0 && u != 0) ? uint8_t('?') : b;
      }
      src += i;
      dst += i;
      if (i < n && !conv.ConvertInto(src, dst, dstEnd)) return false;
    }
    return true;
  }
  for (;;) {
    if (untilNull ? *src == 0 : src >= end) return true;
    if (dst >= dstEnd) return false;
    if (!conv.ConvertInto(src, dst, dstEnd)) return false;
  }
}

}  // namespace

bool IntlBytesToUnicode(VIntlMgr* mgr, const uint8_t*& src, char16_t*& dst, const char16_t* dstEnd, int32_t length) {
  return BytesToUni(mgr, VIntlConverterData::kMacToUni, src, dst, dstEnd, length);
}
bool IntlWinBytesToUnicode(VIntlMgr* mgr, const uint8_t*& src, char16_t*& dst, const char16_t* dstEnd,
                           int32_t length) {
  return BytesToUni(mgr, VIntlConverterData::kWinToUni, src, dst, dstEnd, length);
}
bool IntlUnicodeToBytes(VIntlMgr* mgr, const char16_t*& src, uint8_t*& dst, const uint8_t* dstEnd, int32_t count) {
  return UniToBytes(mgr, false, src, dst, dstEnd, count, false);
}
bool IntlUnicodeToWinBytes(VIntlMgr* mgr, const char16_t*& src, uint8_t*& dst, const uint8_t* dstEnd,
                           int32_t count) {
  return UniToBytes(mgr, true, src, dst, dstEnd, count, false);
}
bool IntlUnicodeToBytesUntilNull(VIntlMgr* mgr, const char16_t*& src, uint8_t*& dst, const uint8_t* dstEnd) {
  return UniToBytes(mgr, false, src, dst, dstEnd, 0, true);
}
bool IntlUnicodeToWinBytesUntilNull(VIntlMgr* mgr, const char16_t*& src, uint8_t*& dst, const uint8_t* dstEnd) {
  return UniToBytes(mgr, true, src, dst, dstEnd, 0, true);
}

char16_t IntlByteToUniChar(VIntlMgr* mgr, uint8_t byte) {
  const uint8_t* src = &byte;
  char16_t out = 0;
  char16_t* dst = &out;
  BytesToUni(mgr, VIntlConverterData::kMacToUni, src, dst, dst + 1, 1);
  return out;
}

void IntlUniCharToBytes(VIntlMgr* mgr, const char16_t*& src, uint8_t*& dst) {
  UnitConverter(mgr, false).Convert(src, dst);
}

// ---- UTF-8 ----

bool IntlUtf8ToUtf16(const uint8_t* src, int32_t srcLength, int32_t* consumed, char16_t* dst, int32_t dstCapacity,
                     int32_t* produced) {
  static const uint32_t kOffsets[6] = {0x00000000, 0x00003080, 0x000E2080, 0x03C82080, 0xFA082080, 0x82082080};
  static const uint32_t kMinimum[6] = {0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};
  int32_t in = 0, out = 0;
  bool ok = true;
  while (in < srcLength && out < dstCapacity) {
    uint8_t b = src[in];
    if (b < 0x80) {
      dst[out++] = b;
      ++in;
      continue;
    }
    int32_t t = b < 0xC0 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : b < 0xF8 ? 3 : b < 0xFC ? 4 : 5;
    if (srcLength - in - 1 < t) break;  // incomplete sequence at the end
    uint32_t value = 0;
    for (int32_t i = 0; i <= t; ++i) value = (value << 6) + src[in + i];
    value -= kOffsets[t];
    bool overlong = t > 0 && value < kMinimum[t];
    bool surrogate = t > 0 && value >= 0xD800 && value <= 0xDFFF;
    if (value > 0x10FFFF || overlong || surrogate) {
      in += t + 1;
      ok = false;
      break;
    }
    if (value <= 0xFFFF) {
      dst[out++] = char16_t(value);
    } else {
      if (dstCapacity - out < 2) break;
      dst[out++] = char16_t(0xD800 + ((value - 0x10000) >> 10));
      dst[out++] = char16_t(0xDC00 + (value & 0x3FF));
    }
    in += t + 1;
  }
  if (consumed) *consumed = in;
  if (produced) *produced = out;
  return ok;
}

bool IntlUtf16ToUtf8(const char16_t* src, int32_t count, int32_t* consumed, uint8_t* dst, int32_t dstCapacity,
                     int32_t* produced) {
  int32_t in = 0, out = 0;
  while (in < count) {
    uint32_t value = src[in];
    int32_t units = 1;
    if (value >= 0xD800 && value <= 0xDBFF) {
      if (in + 1 >= count) break;
      value = ((value - 0xD800) << 10) + src[in + 1] + 0x2400;
      units = 2;
    }
    int32_t n = value <= 0x7F ? 1 : value <= 0x7FF ? 2 : value <= 0xFFFF ? 3 : 4;
    if (dstCapacity - out < n) break;
    static const uint8_t kMarks[5] = {0, 0x00, 0xC0, 0xE0, 0xF0};
    for (int32_t i = n - 1; i > 0; --i) {
      dst[out + i] = uint8_t(0x80 | (value & 0x3F));
      value >>= 6;
    }
    dst[out] = uint8_t(kMarks[n] | value);
    out += n;
    in += units;
  }
  if (consumed) *consumed = in;
  if (produced) *produced = out;
  return true;
}

// ---- Windows <-> Mac bytes ----

const uint8_t kWinToMacBytes[256] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,
    0xDB, 0xB0, 0xE2, 0xC4, 0xE3, 0xC9, 0xA0, 0xE0, 0xF6, 0xE4, 0xDE, 0xDC, 0xCE, 0xB2, 0xB3, 0xB6,
    0xB7, 0xD4, 0xD5, 0xD2, 0xD3, 0xA5, 0xD0, 0xD1, 0xF7, 0xAA, 0xDF, 0xDD, 0xCF, 0xBA, 0xFD, 0xD9,
    0xCA, 0xC1, 0xA2, 0xA3, 0xDB, 0xB4, 0xBD, 0xA4, 0xAC, 0xA9, 0xBB, 0xC7, 0xC2, 0xF0, 0xA8, 0xF8,
    0xA1, 0xB1, 0xC3, 0xC5, 0xAB, 0xB5, 0xA6, 0xE1, 0xFC, 0xC6, 0xBC, 0xC8, 0xF9, 0xDA, 0xD7, 0xC0,
    0xCB, 0xE7, 0xE5, 0xCC, 0x80, 0x81, 0xAE, 0x82, 0xE9, 0x83, 0xE6, 0xE8, 0xED, 0xEA, 0xEB, 0xEC,
    0xF5, 0x84, 0xF1, 0xEE, 0xEF, 0xCD, 0x85, 0xFB, 0xAF, 0xF4, 0xF2, 0xF3, 0x86, 0xFA, 0xB8, 0xA7,
    0x88, 0x87, 0x89, 0x8B, 0x8A, 0x8C, 0xBE, 0x8D, 0x8F, 0x8E, 0x90, 0x91, 0x93, 0x92, 0x94, 0x95,
    0xFE, 0x96, 0x98, 0x97, 0x99, 0x9B, 0x9A, 0xD6, 0xBF, 0x9D, 0x9C, 0x9E, 0x9F, 0xFF, 0xB9, 0xD8,
};

const uint8_t kMacToWinBytes[256] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,
    0xC4, 0xC5, 0xC7, 0xC9, 0xD1, 0xD6, 0xDC, 0xE1, 0xE0, 0xE2, 0xE4, 0xE3, 0xE5, 0xE7, 0xE9, 0xE8,
    0xEA, 0xEB, 0xED, 0xEC, 0xEE, 0xEF, 0xF1, 0xF3, 0xF2, 0xF4, 0xF6, 0xF5, 0xFA, 0xF9, 0xFB, 0xFC,
    0x86, 0xB0, 0xA2, 0xA3, 0xA7, 0x95, 0xB6, 0xDF, 0xAE, 0xA9, 0x99, 0xB4, 0xA8, 0x80, 0xC6, 0xD8,
    0x81, 0xB1, 0x8D, 0x8E, 0xA5, 0xB5, 0x8F, 0x90, 0xDE, 0xFE, 0x9D, 0xAA, 0xBA, 0xA6, 0xE6, 0xF8,
    0xBF, 0xA1, 0xAC, 0xB2, 0x83, 0xB3, 0xB9, 0xAB, 0xBB, 0x85, 0xA0, 0xC0, 0xC3, 0xD5, 0x8C, 0x9C,
    0x96, 0x97, 0x93, 0x94, 0x91, 0x92, 0xF7, 0xBE, 0xFF, 0x9F, 0xBD, 0x80, 0x8B, 0x9B, 0x8A, 0x9A,
    0x87, 0xB7, 0x82, 0x84, 0x89, 0xC2, 0xCA, 0xC1, 0xCB, 0xC8, 0xCD, 0xCE, 0xCF, 0xCC, 0xD3, 0xD4,
    0xAD, 0xD2, 0xDA, 0xDB, 0xD9, 0xD0, 0x88, 0x98, 0xAF, 0xBC, 0xDD, 0xD7, 0xB8, 0x9E, 0xF0, 0xFD,
};

namespace {

enum class WinMacMode { kTable, kCopy, kThroughUnicode };

WinMacMode ModeOfCurrent() {
  VIntlMgr* mgr = GetCurrentIntlMgr();
  if (!mgr) return WinMacMode::kTable;
  switch (mgr->GetLcid()) {
    case 1030: case 1031: case 1033: case 1036: case 1040: case 1044: case 1053: case 2070: case 3082:
      return WinMacMode::kTable;
    case 1028: case 1041: case 1042: case 2052:
      return WinMacMode::kCopy;
    default:
      return WinMacMode::kThroughUnicode;
  }
}

bool WinMac(bool toMac, const uint8_t*& src, uint8_t*& dst, const uint8_t* dstEnd, int32_t length) {
  const uint8_t* end = src + std::max<int32_t>(length, 0);
  switch (ModeOfCurrent()) {
    case WinMacMode::kTable: {
      const uint8_t* table = toMac ? kWinToMacBytes : kMacToWinBytes;
      while (src < end && dst < dstEnd) *dst++ = table[*src++];
      break;
    }
    case WinMacMode::kCopy:
      while (src < end && dst < dstEnd) *dst++ = *src++;
      break;
    case WinMacMode::kThroughUnicode: {
      int32_t n = int32_t(std::min<ptrdiff_t>(dstEnd - dst, end - src));
      if (n <= 0) break;
      std::vector<char16_t> text(static_cast<size_t>(n));
      const uint8_t* s = src;
      char16_t* t = text.data();
      VIntlMgr* mgr = GetCurrentIntlMgr();
      if (toMac) IntlWinBytesToUnicode(mgr, s, t, text.data() + n, n);
      else IntlBytesToUnicode(mgr, s, t, text.data() + n, n);
      const char16_t* u = text.data();
      // The destination advances by what was written; the source by the n bytes taken.
      if (toMac) IntlUnicodeToBytes(mgr, u, dst, dstEnd, int32_t(t - text.data()));
      else IntlUnicodeToWinBytes(mgr, u, dst, dstEnd, int32_t(t - text.data()));
      src += n;
      break;
    }
  }
  return src >= end;
}

}  // namespace

bool IntlWinToMacBytes(const uint8_t*& src, uint8_t*& dst, const uint8_t* dstEnd, int32_t length) {
  return WinMac(true, src, dst, dstEnd, length);
}
bool IntlMacToWinBytes(const uint8_t*& src, uint8_t*& dst, const uint8_t* dstEnd, int32_t length) {
  return WinMac(false, src, dst, dstEnd, length);
}

// ---- composition ----

int32_t IntlComposeUnicode(VIntlManagerRoot*, char16_t* text, int32_t byteLength) {
  int32_t units = byteLength / 2;
  if (!text || units <= 0) return byteLength;
  UErrorCode err = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&err);
  if (U_FAILURE(err)) return byteLength;
  std::vector<UChar> scratch(static_cast<size_t>(units));
  int32_t n = unorm2_normalize(nfc, reinterpret_cast<const UChar*>(text), units, scratch.data(), units, &err);
  if (U_FAILURE(err) || n == units) return byteLength;
  std::memcpy(text, scratch.data(), size_t(n) * 2);
  return n * 2;
}

// ---- converter tables for plug-ins ----

bool IntlGetConverterTables(VIntlManagerRoot* root, int32_t index, IntlConverterTableBlock* block) {
  if (!root || !block) return false;
  VIntlConverterData* cd = root->GetConverterData(index);
  if (!cd) return false;
  block->fromFile = cd->fFromFile ? 1 : 0;
  block->macToUni = cd->GetTable(VIntlConverterData::kMacToUni);
  block->uniToMac = cd->GetTable(VIntlConverterData::kUniToMac);
  block->uniToWin = cd->GetTable(VIntlConverterData::kUniToWin);
  block->winToUni = cd->GetTable(VIntlConverterData::kWinToUni);
  return true;
}

void IntlReleaseConverterData(VIntlManagerRoot* root, int32_t index) {
  if (!root || index < 0 || index >= kIntlConverterCount) return;
  VIntlConverterData* cd = root->fConverters[index];
  // The root's own reference is never given away.
  if (cd && cd->GetRefCount() > 1) cd->Release();
}

// ---- character stepping ----

VTextStepper::~VTextStepper() { mosa::ReleaseRefCountable(&fConverterData); }

bool VTextStepper::ResetIterator(const uint8_t*, int32_t, bool, VIntlMgr*) { return true; }

namespace {

void EndStepping(VTextStepper& it) {
  it.fPosition = nullptr;
  it.fByteIndex = -1;
  it.fCharIndex = -1;
  it.fKind = 0;
}

void Classify(VTextStepper& it) {
  VIntlConverterData* cd = it.fConverterData;
  const uint8_t* flags = cd ? (it.fWindowsSet ? cd->fWinLeadBytes : cd->fMacLeadBytes) : nullptr;
  // Converters without lead-byte flags (resource tables) step byte by byte.
  it.fKind = (cd && cd->fFormat != 1 && flags && it.fPosition && flags[*it.fPosition] == 1) ? -1 : 0;
}

}  // namespace

bool InitTextStepping(VTextStepper& it, const uint8_t* start, int32_t length, bool windowsSet, VIntlMgr* mgr) {
  mgr = Resolve(mgr);
  mosa::ReleaseRefCountable(&it.fConverterData);
  it.fStart = start;
  it.fPosition = length > 0 ? start : nullptr;
  it.fLength = std::max<int32_t>(length, 0);
  it.fByteIndex = 0;
  it.fCharIndex = 0;
  it.fKind = 0;
  it.fWindowsSet = windowsSet;
  VIntlConverterData* cd = mgr ? mgr->fConverterData : nullptr;
  if (cd && cd->IsDoubleByte()) {
    cd->Retain();
    it.fConverterData = cd;
    it.fStep = StepDoubleByteChar;
    Classify(it);
  } else {
    it.fStep = StepSingleByteChar;
  }
  return it.ResetIterator(start, length, windowsSet, mgr);
}

bool StepSingleByteChar(VTextStepper& it) {
  if (!it.fPosition) return false;
  if (++it.fByteIndex >= it.fLength) {
    EndStepping(it);
    return false;
  }
  ++it.fCharIndex;
  ++it.fPosition;
  return true;
}

bool StepDoubleByteChar(VTextStepper& it) {
  if (!it.fPosition) return false;
  if (++it.fByteIndex >= it.fLength) {
    EndStepping(it);
    return false;
  }
  if (it.fKind == -1) {
    it.fPosition += 2;
    if (++it.fByteIndex >= it.fLength) {
      EndStepping(it);
      return false;
    }
  } else {
    it.fPosition += 1;
  }
  ++it.fCharIndex;
  Classify(it);
  return true;
}

bool ByteOffsetToCharIndex(VTextStepper& it, int32_t offset, int32_t* charIndex) {
  if (offset < 0 || offset > it.fLength) return false;
  if (!it.fConverterData) {
    if (charIndex) *charIndex = offset;
    return true;
  }
  // Back to the start with the same converter.
  it.fPosition = it.fLength > 0 ? it.fStart : nullptr;
  it.fByteIndex = 0;
  it.fCharIndex = 0;
  Classify(it);
  it.ResetIterator(it.fStart, it.fLength, it.fWindowsSet, nullptr);
  int32_t count = 0;
  while (it.fPosition) {
    if (it.fByteIndex == offset) {
      if (charIndex) *charIndex = it.fCharIndex;
      return true;
    }
    count = it.fCharIndex + 1;
    it.fStep(it);
  }
  if (offset == it.fLength) {
    if (charIndex) *charIndex = count;
    return true;
  }
  return false;
}

}  // namespace oldmosa
