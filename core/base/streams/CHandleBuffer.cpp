// Handle buffer: growth by 4 KB blocks, typed values with optional swap, XML escaping.
#include "core/base/streams/CHandleBuffer.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/base/memory/ByteOrder.h"
#include "core/base/memory/HandleRoutines.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VString.h"

namespace oldmosa {

namespace {

constexpr int16_t kEndOfData = -1;

SwapDataByRuleProc gSwapDataByRule = nullptr;

// Classes of single bytes for XML: 0 kept, 1 escaped, 2 dropped.
uint8_t ByteClass(uint8_t b) {
  switch (b) {
    case 9: case '"': case '&': case '\'': case '<': case '>': return 1;
    case 10: case 13: return 0;
    default: return b < 32 ? 2 : 0;
  }
}

const char* EntityOf(char16_t c) {
  switch (c) {
    case u'"': return "&quot;";
    case u'&': return "&amp;";
    case u'\'': return "&apos;";
    case u'<': return "&lt;";
    case u'>': return "&gt;";
    default: return nullptr;
  }
}

template <class T>
T Reversed(T v) {
  unsigned char b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));
  std::reverse(b, b + sizeof(T));
  std::memcpy(&v, b, sizeof(T));
  return v;
}

}  // namespace

void SetSwapDataByRuleProc(SwapDataByRuleProc proc) { gSwapDataByRule = proc; }

void CHandleBuffer::InitWrite(bool swapValues, bool allocator) {
  swap = swapValues ? 1 : 0;
  allocatorFlag = allocator ? 1 : 0;
  handle = allocator ? NewHandleKeepError(kHandleBufferBlock) : NewHandleKeepError2(kHandleBufferBlock);
  allocated = handle != nullptr ? kHandleBufferBlock : 0;
  length = position = 0;
  error = LastToolboxError;
}

void CHandleBuffer::InitRead(bool swapValues, Handle data) {
  swap = swapValues ? 1 : 0;
  allocatorFlag = 1;
  handle = data;
  allocated = length = data != nullptr ? int32_t(::GetHandleSize(data)) : 0;
  position = 0;
  error = 0;
}

void CHandleBuffer::InitRead(bool swapValues, Handle data, int32_t start) {
  InitRead(swapValues, data);
  if (start < 0 || start > length) {
    error = kEndOfData;
    return;
  }
  position = start;
}

void CHandleBuffer::Dispose() {
  if (handle == nullptr) return;
  DisposeHandleKeepError(handle);
  handle = nullptr;
  allocated = length = position = 0;
}

Handle CHandleBuffer::TrimToLength() {
  if (handle == nullptr) return nullptr;
  SetHandleSizeKeepError(handle, length);
  if (LastToolboxError == 0) allocated = length;
  return handle;
}

Handle CHandleBuffer::DetachHandle() {
  Handle h = TrimToLength();
  handle = nullptr;
  return h;
}

int16_t CHandleBuffer::Grow(int32_t n) {
  // The smallest multiple of 4,096 that holds allocated + n bytes.
  int64_t newSize = (int64_t(allocated) + n + kHandleBufferBlock - 1) / kHandleBufferBlock * kHandleBufferBlock;
  if (newSize > INT32_MAX) {
    LastToolboxError = memFullErr;
  } else if (allocatorFlag) {
    SetHandleSizeKeepError(handle, int32_t(newSize));
  } else {
    ResizeHandleKeepError(handle, int32_t(newSize));
  }
  if (LastToolboxError != 0) {
    error = LastToolboxError;
    return error;
  }
  allocated = int32_t(newSize);
  return 0;
}

bool CHandleBuffer::EnsureFree(int32_t n) {
  if (error != 0) return false;
  if (handle == nullptr || n <= 0 || int64_t(allocated) >= int64_t(length) + n) return true;
  return Grow(n) == 0;
}

void CHandleBuffer::Advance(int32_t n) {
  if (error != 0) return;
  // Only bytes inside the block can have been written.
  if (n < 0 || int64_t(length) + n > allocated) {
    error = paramErr;
    return;
  }
  length += n;
}

int16_t CHandleBuffer::PutData(const void* bytes, int32_t n) {
  if (error != 0) return error;
  if (handle == nullptr || n <= 0 || bytes == nullptr) return 0;
  if (int64_t(length) + n > allocated && Grow(n) != 0) return error;
  if (int64_t(length) + n > allocated) {  // growth by allocated + n always covers length + n
    error = memFullErr;
    return error;
  }
  std::memcpy(*handle + length, bytes, size_t(n));
  length += n;
  return 0;
}

int16_t CHandleBuffer::BufferWriteByte(uint8_t value) { return PutData(&value, 1); }

int16_t CHandleBuffer::BufferWriteWord(int16_t value) {
  if (swap) value = Reversed(value);
  return PutData(&value, 2);
}

int16_t CHandleBuffer::BufferWriteLong(int32_t value) {
  if (swap) value = Reversed(value);
  return PutData(&value, 4);
}

int16_t CHandleBuffer::BufferWriteLong8(int64_t value) {
  if (swap) value = Reversed(value);
  return PutData(&value, 8);
}

int16_t CHandleBuffer::BufferWriteCString(const char* string) {
  if (string == nullptr) return error;
  size_t n = std::strlen(string);
  if (n == 0) return error;
  if (n > size_t(INT32_MAX)) return error = memFullErr;
  return PutData(string, int32_t(n));
}

int16_t CHandleBuffer::BufferWritePString(const unsigned char* string) {
  if (string == nullptr) return error;
  return PutData(string, int32_t(string[0]) + 1);
}

int16_t CHandleBuffer::BufferWriteUniText(int32_t count, const char16_t* units) {
  if (error != 0) return error;
  if (count > 0 && int64_t(count) * 2 > INT32_MAX) return error = memFullErr;
  if (BufferWriteLong(count) != 0 || count <= 0 || units == nullptr) return error;
  int32_t start = length;
  if (PutData(units, count * 2) != 0) return error;
  if (swap) SwapWords(*handle + start, count);
  return 0;
}

int16_t CHandleBuffer::BufferWriteEscapedBytes(const void* bytes, int32_t n) {
  if (bytes == nullptr || n <= 0) return error;
  // Every byte is single-byte text here: the current script is a one-byte script.
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  int16_t result = error;
  int32_t runStart = 0;
  for (int32_t i = 0; i < n; ++i) {
    uint8_t cls = ByteClass(p[i]);
    if (cls == 0) continue;
    if (i > runStart) result = PutData(p + runStart, i - runStart);
    runStart = i + 1;
    if (cls == 2) continue;
    const char* entity = EntityOf(char16_t(p[i]));
    char numeric[16];
    if (entity == nullptr) {
      std::snprintf(numeric, sizeof numeric, p[i] <= 99 ? "&#%03d;" : "&#%d;", int(p[i]));
      entity = numeric;
    }
    result = PutData(entity, int32_t(std::strlen(entity)));
  }
  if (n > runStart) result = PutData(p + runStart, n - runStart);
  return result;
}

int16_t CHandleBuffer::WriteUTF8(const char16_t* units, int32_t count) {
  if (int64_t(count) * 3 > INT32_MAX) return error = memFullErr;
  // A growth that failed is answered, not passed off as success.
  if (!EnsureFree(count * 3)) return error;
  if (handle == nullptr) return 0;
  // At most 3 bytes per unit: a surrogate pair makes 4 bytes from 2 units; a lone
  // surrogate becomes U+FFFD.
  unsigned char* out = reinterpret_cast<unsigned char*>(*handle + length);
  int32_t produced = 0;
  for (int32_t i = 0; i < count; ++i) {
    uint32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(units[i + 1]) - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out[produced++] = uint8_t(c);
    } else if (c < 0x800) {
      out[produced++] = uint8_t(0xC0 | (c >> 6));
      out[produced++] = uint8_t(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out[produced++] = uint8_t(0xE0 | (c >> 12));
      out[produced++] = uint8_t(0x80 | ((c >> 6) & 0x3F));
      out[produced++] = uint8_t(0x80 | (c & 0x3F));
    } else {
      out[produced++] = uint8_t(0xF0 | (c >> 18));
      out[produced++] = uint8_t(0x80 | ((c >> 12) & 0x3F));
      out[produced++] = uint8_t(0x80 | ((c >> 6) & 0x3F));
      out[produced++] = uint8_t(0x80 | (c & 0x3F));
    }
  }
  if (error == 0) length += produced;
  return 0;
}

int16_t CHandleBuffer::BufferWriteXMLString(const mosa::VString& string) {
  std::u16string_view source = string.View();
  std::u16string escaped;
  size_t runStart = 0;
  for (size_t i = 0; i < source.size(); ++i) {
    const char* entity = EntityOf(source[i]);
    if (entity == nullptr) continue;
    escaped.append(source.substr(runStart, i - runStart));
    for (const char* e = entity; *e != 0; ++e) escaped.push_back(char16_t(*e));
    runStart = i + 1;
  }
  escaped.append(source.substr(runStart));
  if (escaped.size() > size_t(INT32_MAX)) return error = memFullErr;
  return WriteUTF8(escaped.data(), int32_t(escaped.size()));
}

int16_t CHandleBuffer::BufferWriteUTF8String(const mosa::VString& string) {
  return WriteUTF8(string.GetCPointer(), string.GetLength());
}

int16_t CHandleBuffer::BufferReadData(void* out, int32_t n) {
  if (error != 0) return error;
  if (n < 0 || (handle == nullptr && n > 0) || int64_t(position) + n > length) return error = kEndOfData;
  if (n > 0) {
    std::memcpy(out, *handle + position, size_t(n));
    position += n;
  }
  return 0;
}

int16_t CHandleBuffer::BufferReadWord(int16_t& value) {
  value = 0;
  int16_t v;
  if (BufferReadData(&v, 2) != 0) return error;
  value = swap ? Reversed(v) : v;
  return 0;
}

int16_t CHandleBuffer::BufferReadLong(int32_t& value) {
  value = 0;
  int32_t v;
  if (BufferReadData(&v, 4) != 0) return error;
  value = swap ? Reversed(v) : v;
  return 0;
}

int16_t CHandleBuffer::BufferReadLong8(int64_t& value) {
  value = 0;
  int64_t v;
  if (BufferReadData(&v, 8) != 0) return error;
  value = swap ? Reversed(v) : v;
  return 0;
}

int16_t CHandleBuffer::BufferReadPString(unsigned char* out) {
  unsigned char count = 0;
  out[0] = 0;
  if (BufferReadData(&count, 1) != 0) return error;
  if (count > 0 && BufferReadData(out + 1, count) != 0) return error;
  out[0] = count;
  return 0;
}

int16_t CHandleBuffer::BufferReadUniString(mosa::VString& string) {
  int32_t count = 0;
  if (BufferReadLong(count) != 0) {
    string.Clear();
    return error;
  }
  // The count comes from the data: it must fit in what remains before anything is sized.
  if (count < 0 || int64_t(count) * 2 > int64_t(length) - position) {
    error = kEndOfData;
    string.Clear();
    return error;
  }
  std::u16string units(size_t(count), u'\0');
  if (BufferReadData(units.data(), count * 2) != 0) {
    string.Clear();
    return error;
  }
  if (swap) SwapWords(units.data(), count);
  if (!string.EnsureSize(count)) {
    error = memFullErr;
    string.Clear();
    return error;
  }
  string.FromUniChars(units.data(), count);
  return 0;
}

int16_t CHandleBuffer::BufferReadDataByRule(void* out, int32_t n, int32_t rule) {
  if (BufferReadData(out, n) != 0 || !swap) return error;
  if (gSwapDataByRule == nullptr) return error = paramErr;  // cannot swap: do not pass raw data on
  int16_t result = gSwapDataByRule(out, n, rule);
  if (result != 0) error = result;
  return error;
}

void ByteToHexPString(uint8_t value, unsigned char* out) {
  static const char kDigits[] = "0123456789ABCDEF";
  out[0] = 2;
  out[1] = static_cast<unsigned char>(kDigits[value >> 4]);
  out[2] = static_cast<unsigned char>(kDigits[value & 15]);
}

}  // namespace oldmosa
