// Text conversions of the class library: Mac and Windows bytes <-> UTF-16, UTF-8, composition,
// character stepping over 8-bit text, and converter tables for plug-ins.
#pragma once

#include <cstdint>

namespace oldmosa {

class VIntlMgr;
class VIntlManagerRoot;
class VIntlConverterData;

// All cursors are in/out and advance past what was read and written, also when a call stops early.
// A null manager means the current one.
bool IntlBytesToUnicode(VIntlMgr* mgr, const uint8_t*& src, char16_t*& dst, const char16_t* dstEnd, int32_t length);
bool IntlWinBytesToUnicode(VIntlMgr* mgr, const uint8_t*& src, char16_t*& dst, const char16_t* dstEnd,
                           int32_t length);
bool IntlUnicodeToBytes(VIntlMgr* mgr, const char16_t*& src, uint8_t*& dst, const uint8_t* dstEnd, int32_t count);
bool IntlUnicodeToWinBytes(VIntlMgr* mgr, const char16_t*& src, uint8_t*& dst, const uint8_t* dstEnd,
                           int32_t count);
// The names the core classes use for the Windows (ANSI) set.
inline bool AnsiBytesToUnicode(VIntlMgr* mgr, const uint8_t*& src, char16_t*& dst, const char16_t* dstEnd,
                               int32_t length) {
  return IntlWinBytesToUnicode(mgr, src, dst, dstEnd, length);
}
inline bool UnicodeToAnsiBytes(VIntlMgr* mgr, const char16_t*& src, uint8_t*& dst, const uint8_t* dstEnd,
                               int32_t count) {
  return IntlUnicodeToWinBytes(mgr, src, dst, dstEnd, count);
}
bool IntlUnicodeToBytesUntilNull(VIntlMgr* mgr, const char16_t*& src, uint8_t*& dst, const uint8_t* dstEnd);
bool IntlUnicodeToWinBytesUntilNull(VIntlMgr* mgr, const char16_t*& src, uint8_t*& dst, const uint8_t* dstEnd);
char16_t IntlByteToUniChar(VIntlMgr* mgr, uint8_t byte);
// Converts one unit to Mac bytes; dst must have room for the converter's longest sequence (8 bytes).
void IntlUniCharToBytes(VIntlMgr* mgr, const char16_t*& src, uint8_t*& dst);

// UTF-8 -> UTF-16: false for a value above U+10FFFF, an overlong form or an encoded surrogate
// (the counts then include that sequence); an incomplete sequence or a full output ends with true.
bool IntlUtf8ToUtf16(const uint8_t* src, int32_t srcLength, int32_t* consumed, char16_t* dst, int32_t dstCapacity,
                     int32_t* produced);
bool IntlUtf16ToUtf8(const char16_t* src, int32_t count, int32_t* consumed, uint8_t* dst, int32_t dstCapacity,
                     int32_t* produced);

bool IntlWinToMacBytes(const uint8_t*& src, uint8_t*& dst, const uint8_t* dstEnd, int32_t length);
bool IntlMacToWinBytes(const uint8_t*& src, uint8_t*& dst, const uint8_t* dstEnd, int32_t length);
// The fixed Windows-1252 <-> Mac Roman byte tables.
extern const uint8_t kWinToMacBytes[256];
extern const uint8_t kMacToWinBytes[256];

// Canonical composition in place; returns the new length in bytes.
int32_t IntlComposeUnicode(VIntlManagerRoot* root, char16_t* text, int32_t byteLength);

// Converter tables lent to a plug-in (64-bit form of the block: table addresses are pointer-sized).
struct IntlConverterTableBlock {
  uint8_t fromFile;
  uint8_t reserved;
  const void* macToUni;
  const void* uniToMac;
  const void* uniToWin;
  const void* winToUni;
};
bool IntlGetConverterTables(VIntlManagerRoot* root, int32_t index, IntlConverterTableBlock* block);
void IntlReleaseConverterData(VIntlManagerRoot* root, int32_t index);

// Stepping state of the text buffer iterator of the core classes over 8-bit text.
class VTextStepper {
public:
  virtual ~VTextStepper();
  // The iterator's own reset operation, called by InitTextStepping with the same arguments.
  virtual bool ResetIterator(const uint8_t* start, int32_t length, bool windowsSet, VIntlMgr* mgr);

  VIntlConverterData* fConverterData = nullptr;  // two-byte converters only, one reference
  const uint8_t* fPosition = nullptr;            // null at the end
  int32_t fKind = 0;                             // -1 two-byte character, 0 single-byte
  int32_t fByteIndex = 0;
  int32_t fCharIndex = 0;
  int32_t fLength = 0;
  const uint8_t* fStart = nullptr;
  bool fWindowsSet = false;
  bool (*fStep)(VTextStepper&) = nullptr;
};

bool InitTextStepping(VTextStepper& it, const uint8_t* start, int32_t length, bool windowsSet, VIntlMgr* mgr);
bool StepSingleByteChar(VTextStepper& it);
bool StepDoubleByteChar(VTextStepper& it);
bool ByteOffsetToCharIndex(VTextStepper& it, int32_t offset, int32_t* charIndex);

}  // namespace oldmosa
