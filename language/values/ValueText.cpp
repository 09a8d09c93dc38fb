// Conversions between classic text (Mac bytes, length-prefixed strings, text handles) and
// the framework's UTF-16 strings.
#include "language/values/ValueText.h"

#include <algorithm>
#include <memory>
#include <new>

#include "core/base/memory/HandleRoutines.h"
#include "core/base/system/LibraryHelpers.h"
#include "core/text/intl/CharacterByteType.h"
#include "core/text/intl/IntlConversions.h"
#include "core/text/intl/VIntlMgr.h"
#include "design/services/PStringRoutines.h"
#include "platform/mac/memory/MacMemory.h"

using oldmosa::LastToolboxError;

namespace {

constexpr int32_t kInlineUnits = 1000;

// Size of an output handle for n UTF-16 units: 4 bytes a unit plus 10, at most 32000.
int32_t OutputBytesFor(int32_t units) {
  int64_t n = 4 * int64_t(units) + 10;
  return n > 31999 ? kMaxClassicTextBytes : int32_t(n);
}

// Converts units into dst..dstEnd; answers the bytes written.
int32_t UnitsToBytes(const mosa::UniChar* units, int32_t count, uint8_t* dst, const uint8_t* dstEnd) {
  if (count <= 0 || dst >= dstEnd) return 0;
  const char16_t* src = units;
  uint8_t* out = dst;
  oldmosa::IntlUnicodeToBytes(oldmosa::GetCurrentIntlMgr(), src, out, dstEnd, count);
  return int32_t(out - dst);
}

int16_t ToPascal(const mosa::UniChar* units, int32_t count, uint8_t* out, int32_t size) {
  if (out == nullptr || size <= 0) return 0;
  int32_t n = UnitsToBytes(units, count, out + 1, out + std::min(size, 256));
  out[0] = uint8_t(n);
  return 0;
}

int16_t ToNewHandle(const mosa::UniChar* units, int32_t count, Handle* out) {
  *out = nullptr;
  if (count <= 0) return 0;
  int32_t room = OutputBytesFor(count);
  Handle h = oldmosa::NewHandleKeepError(room);
  if (h == nullptr) return kValueMemoryShort;
  int32_t n = UnitsToBytes(units, count, reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + room);
  if (n == 0) {
    oldmosa::DisposeHandleKeepError(h);
    return 0;
  }
  oldmosa::SetHandleSizeKeepError(h, n);
  *out = h;
  return 0;
}

}  // namespace

int32_t TextByteCount(int16_t length, Handle handle) {
  if (handle == nullptr) return 0;
  if (length >= 0) return std::min<int32_t>(length, int32_t(GetHandleSize(handle)));
  return int32_t(std::min<Size>(GetHandleSize(handle), 0x7FFFFFFF));
}

bool BytesToVString(const void* bytes, int32_t count, mosa::VString& target, oldmosa::VIntlMgr* mgr) {
  if (mgr == nullptr) mgr = oldmosa::GetCurrentIntlMgr();
  if (count <= 0 || bytes == nullptr) {
    target.Clear();
    return true;
  }
  if (mgr == nullptr) {
    target.FromBlock(bytes, size_t(count), mosa::VTC_SystemCharSet);
    return true;
  }
  const uint8_t* start = static_cast<const uint8_t*>(bytes);
  int32_t capacity = 0;
  mosa::UniChar* own = target.GetCPointerForWrite(&capacity);
  if (own != nullptr && capacity >= count) {
    const uint8_t* src = start;
    char16_t* dst = own;
    oldmosa::IntlBytesToUnicode(mgr, src, dst, own + capacity, count);
    if (src == start + count) {
      target.Validate(int32_t(dst - own));
      return true;
    }
  }
  // A temporary: 1000 units inline, else 3 units a byte plus 10 (or one a byte).
  char16_t inlineUnits[kInlineUnits];
  char16_t* buffer = inlineUnits;
  std::unique_ptr<char16_t[]> heap;
  int64_t size = count <= 715827871 ? 3 * int64_t(count) + 10 : count;
  if (size > kInlineUnits) {
    heap.reset(new (std::nothrow) char16_t[size_t(size)]);
    if (!heap && size != count) {
      size = count;
      heap.reset(new (std::nothrow) char16_t[size_t(size)]);
    }
    if (!heap) {
      target.Clear();
      return false;
    }
    buffer = heap.get();
  } else {
    size = kInlineUnits;
  }
  const uint8_t* src = start;
  char16_t* dst = buffer;
  oldmosa::IntlBytesToUnicode(mgr, src, dst, buffer + size - 1, count);
  target.FromUniChars(buffer, int32_t(dst - buffer));
  return src == start + count;
}

int16_t VStringToPascalString(const mosa::VString& source, uint8_t* out, int32_t size) {
  if (source.IsNull()) return ToPascal(nullptr, 0, out, size);
  return ToPascal(source.GetCPointer(), source.GetLength(), out, size);
}

int16_t UnicodeTextToPascalString(const mosa::VInlineString& source, uint8_t* out, int32_t size) {
  if (source.fString == nullptr) return ToPascal(nullptr, 0, out, size);
  return ToPascal(source.fString, std::min(source.fLength, source.fCapacity), out, size);
}

int16_t VStringToTextHandle(const mosa::VString& source, Handle* out) {
  if (source.IsNull()) return ToNewHandle(nullptr, 0, out);
  return ToNewHandle(source.GetCPointer(), source.GetLength(), out);
}

int16_t UnicodeTextToTextHandle(const mosa::VInlineString& source, Handle* out) {
  if (source.fString == nullptr) return ToNewHandle(nullptr, 0, out);
  return ToNewHandle(source.fString, std::min(source.fLength, source.fCapacity), out);
}

int16_t CopyVStringIntoHandle(const mosa::VString& source, Handle handle) {
  if (handle == nullptr) return kValueMemoryShort;
  int32_t count = source.IsNull() ? 0 : source.GetLength();
  if (count == 0) {
    oldmosa::SetHandleSizeKeepError(handle, 0);
    return 0;
  }
  int32_t room = OutputBytesFor(count);
  if (oldmosa::SetHandleSizeKeepError(handle, room) != 0) return kValueMemoryShort;
  uint8_t* b = reinterpret_cast<uint8_t*>(*handle);
  int32_t n = UnitsToBytes(source.GetCPointer(), count, b, b + room - 1);
  oldmosa::SetHandleSizeKeepError(handle, n);
  return 0;
}

void SetTextFromHandle(Handle handle, TextRef text) {
  if (handle == nullptr) {
    text.length = 0;
    text.handle = nullptr;
    return;
  }
  Size size = GetHandleSize(handle);
  if (size > kMaxClassicTextBytes) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(*handle);
    size = oldmosa::CharacterByteType(b, kMaxClassicTextBytes - 1, -2) == oldmosa::smFirstByte
               ? kMaxClassicTextBytes - 1
               : kMaxClassicTextBytes;
    oldmosa::SetHandleSizeKeepError(handle, int32_t(size));
  }
  text.length = int16_t(size);
  text.handle = handle;
}

namespace {
void CutBlocks(int32_t& a, int32_t& b) {
  a = std::max(a, 0);
  b = std::max(b, 0);
  if (int64_t(a) + b > kMaxClassicTextBytes) {
    if (a > kMaxClassicTextBytes) {
      a = kMaxClassicTextBytes;
      b = 0;
    } else {
      b = kMaxClassicTextBytes - a;
    }
  }
}
}  // namespace

bool SetTextFromBlocks(const void* first, const void* second, int32_t a, int32_t b, TextRef text) {
  CutBlocks(a, b);
  if (first == nullptr) a = 0;
  if (second == nullptr) b = 0;
  int32_t total = a + b;
  text.length = 0;
  text.handle = nullptr;
  if (total <= 0) return true;
  Handle h = oldmosa::NewHandleKeepError(total);
  if (h == nullptr) return false;
  if (a > 0) std::memcpy(*h, first, size_t(a));
  if (b > 0) std::memcpy(*h + a, second, size_t(b));
  SetTextFromHandle(h, text);
  return true;
}

void SetTextFromPascalString(const uint8_t* pstring, ValueCell& cell) {
  static const uint8_t kEmpty[1] = {0};
  if (pstring == nullptr) pstring = kEmpty;
  if (cell.Kind() == kValueFixedString) {
    int32_t m = std::clamp<int32_t>(cell.fixed.maxLength, 0, 255);
    oldmosa::CopyPString(pstring, cell.fixed.chars, m + 1);
    if (cell.fixed.chars[0] >= m) TruncatePStringSafe(cell.fixed.chars, m);
    return;
  }
  cell.SetKind(kValueText);
  SetTextFromBlocks(pstring + 1, nullptr, pstring[0], 0, TextOf(cell));
}

bool ResizeTextValue(TextRef text, int32_t count) {
  if (count <= 0) {
    if (text.handle != nullptr) oldmosa::DisposeHandleKeepError(text.handle);
    text.length = 0;
    text.handle = nullptr;
    return true;
  }
  if (text.handle != nullptr) {
    oldmosa::SetHandleSizeKeepError(text.handle, count);
  } else {
    Handle h = oldmosa::NewHandleKeepError(count);
    if (h != nullptr) text.handle = h;
  }
  if (LastToolboxError != 0) return false;
  text.length = count < kMaxClassicTextBytes + 1 ? int16_t(count) : int16_t(-1);
  return true;
}

bool ReplaceTextWithBlocks(TextRef text, const void* first, const void* second, int32_t a, int32_t b) {
  CutBlocks(a, b);
  if (first == nullptr) a = 0;
  if (second == nullptr) b = 0;
  if (!ResizeTextValue(text, a + b)) return false;
  if (text.handle != nullptr) {
    if (a > 0) std::memmove(*text.handle, first, size_t(a));
    if (b > 0) std::memmove(*text.handle + a, second, size_t(b));
  }
  return true;
}

bool ReplaceTextWithBlock(TextRef text, const void* bytes, int32_t count) {
  if (bytes == nullptr) count = 0;
  if (!ResizeTextValue(text, count)) return false;
  if (text.handle != nullptr && count > 0) std::memmove(*text.handle, bytes, size_t(count));
  return true;
}

bool BytesToPascalString(const void* bytes, int32_t count, uint8_t* out, int32_t size, bool cut) {
  if (out == nullptr || size <= 0) return false;
  if (count < 0 || bytes == nullptr) count = 0;
  size = std::min(size, 256);
  if (count < size) {
    std::memmove(out + 1, bytes, size_t(count));
    out[0] = uint8_t(count);
    return true;
  }
  if (!cut) return false;
  std::memmove(out + 1, bytes, size_t(size - 1));
  out[0] = uint8_t(size - 1);
  TruncatePStringSafe(out, size - 1);
  return true;
}

int16_t SetUnicodeTextValue(const mosa::VString& source, ValueCell& cell) {
  cell.SetKind(kValueUnicode);
  int32_t length = 0, capacity = 0;
  mosa::UniChar* units = source.RetainBuffer(&length, &capacity);
  cell.uni.value = mosa::VInlineString{length, units, capacity, NextInlineStringTag()};
  return 0;
}
