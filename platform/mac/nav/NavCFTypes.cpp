// Counted strings and arrays of the CoreFoundation stand-in.
#include "platform/mac/nav/NavCFTypes.h"

#include <string>
#include <vector>

struct CFObjectBase {
  virtual ~CFObjectBase() = default;
  int32_t refs = 1;
};
struct __CFString : CFObjectBase {
  std::u16string units;
};
struct __CFArray : CFObjectBase {
  std::vector<CFTypeRef> values;
  ~__CFArray() override {
    for (CFTypeRef v : values) CFRelease(v);
  }
};

namespace {
CFIndex gLive = 0;

CFObjectBase* Base(CFTypeRef cf) { return const_cast<CFObjectBase*>(static_cast<const CFObjectBase*>(cf)); }

// Mac Roman 0x80..0xFF.
constexpr char16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};
}  // namespace

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex numChars) {
  if (numChars < 0 || (chars == nullptr && numChars > 0)) return nullptr;
  auto* s = new __CFString;
  if (numChars > 0) s->units.assign(chars, size_t(numChars));
  ++gLive;
  return s;
}

CFStringRef CFStringCreateWithPascalString(CFAllocatorRef, ConstStr255Param pStr, UInt32 encoding) {
  if (pStr == nullptr || encoding != 0) return nullptr;
  auto* s = new __CFString;
  for (int i = 1; i <= pStr[0]; ++i) s->units.push_back(pStr[i] < 0x80 ? char16_t(pStr[i]) : kMacRomanHigh[pStr[i] - 0x80]);
  ++gLive;
  return s;
}

CFIndex CFStringGetLength(CFStringRef theString) {
  return theString == nullptr ? 0 : CFIndex(theString->units.size());
}

void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer) {
  if (theString == nullptr || buffer == nullptr || range.location < 0 || range.length < 0 ||
      range.location + range.length > CFIndex(theString->units.size()))
    return;
  theString->units.copy(buffer, size_t(range.length), size_t(range.location));
}

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex, const void*) {
  ++gLive;
  return new __CFArray;
}

void CFArrayAppendValue(CFMutableArrayRef theArray, const void* value) {
  if (theArray == nullptr || value == nullptr) return;
  theArray->values.push_back(CFRetain(value));
}

CFIndex CFArrayGetCount(CFArrayRef theArray) { return theArray == nullptr ? 0 : CFIndex(theArray->values.size()); }

const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx) {
  if (theArray == nullptr || idx < 0 || idx >= CFIndex(theArray->values.size())) return nullptr;
  return theArray->values[size_t(idx)];
}

CFTypeRef CFRetain(CFTypeRef cf) {
  if (cf != nullptr) ++Base(cf)->refs;
  return cf;
}

void CFRelease(CFTypeRef cf) {
  if (cf == nullptr) return;
  CFObjectBase* b = Base(cf);
  if (--b->refs == 0) {
    delete b;
    --gLive;
  }
}

CFIndex CFLiveObjectCount() { return gLive; }
