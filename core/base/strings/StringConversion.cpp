// Conversion helpers of the string classes.
#include "core/base/strings/StringConversion.h"

#include "core/base/memory/VMemoryMgr.h"
#include "core/text/intl/IntlServices.h"

namespace oldmosa {

StConversionBuffer::StConversionBuffer(int64_t bytes) {
  if (bytes < 0 || bytes > INT32_MAX) return;
  if (bytes <= int64_t(sizeof(fStack))) {
    fData = fStack;
    fSize = int32_t(sizeof(fStack));
    return;
  }
  fHeap = GetMemoryMgr()->NewPtr(int32_t(bytes));
  if (fHeap != nullptr) {
    fData = fHeap;
    fSize = int32_t(bytes);
  }
}

StConversionBuffer::~StConversionBuffer() {
  if (fHeap != nullptr) GetMemoryMgr()->DisposePtr(fHeap);
}

bool BytesToUnits(const uint8_t* src, int32_t count, int32_t set, VIntlMgr* mgr, StConversionBuffer& out,
                  int32_t& units) {
  units = 0;
  if (out.Data() == nullptr || src == nullptr || count < 0) return false;
  char16_t* dst = out.Units();
  const char16_t* end = dst + out.Size() / 2;
  bool ok = set == kCharSet_Mac ? IntlBytesToUnicode(mgr, src, dst, end, count)
                                : AnsiBytesToUnicode(mgr, src, dst, end, count);
  units = int32_t(dst - out.Units());
  return ok;
}

bool UnitsToBytes(const char16_t* src, int32_t count, int32_t set, VIntlMgr* mgr, StConversionBuffer& out,
                  int32_t& bytes) {
  bytes = 0;
  if (out.Data() == nullptr || src == nullptr || count < 0) return false;
  uint8_t* dst = out.Bytes();
  const uint8_t* end = dst + out.Size();
  bool ok = set == kCharSet_Mac ? IntlUnicodeToBytes(mgr, src, dst, end, count)
                                : UnicodeToAnsiBytes(mgr, src, dst, end, count);
  bytes = int32_t(dst - out.Bytes());
  return ok;
}

bool BytesToBytes(const uint8_t* src, int32_t count, int32_t fromSet, StConversionBuffer& out, int32_t& bytes) {
  bytes = 0;
  if (out.Data() == nullptr || src == nullptr || count < 0) return false;
  uint8_t* dst = out.Bytes();
  const uint8_t* end = dst + out.Size();
  bool ok = fromSet == kCharSet_Mac ? MacToAnsiBytes(src, dst, end, count) : AnsiToMacBytes(src, dst, end, count);
  bytes = int32_t(dst - out.Bytes());
  return ok;
}

std::vector<char16_t> UnitsOf(const VString& s) {
  std::vector<char16_t> units;
  int32_t len = s.GetLength();
  if (len <= 0) return units;
  StStringLocker lock(s);
  if (s.IsUnicode()) {
    units.assign(lock.Units(), lock.Units() + len);
  } else {
    StConversionBuffer out(2 * int64_t(len) + 40);
    int32_t n = 0;
    if (BytesToUnits(lock.Bytes(), len, s.GetCharSet(), nullptr, out, n)) units.assign(out.Units(), out.Units() + n);
  }
  return units;
}

}  // namespace oldmosa
