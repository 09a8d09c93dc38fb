// Stream base: byte orders, first-error discipline, typed transfers and real conversions.
#include "core/base/streams/VStream.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/base/memory/ByteOrder.h"
#include "core/base/memory/VMemoryMgr.h"

namespace oldmosa {

namespace {

// A typed real travels between two sides: the caller's 8-byte variable and the stream.
// The variable holds its real little-endian for code 2 and big-endian for codes 1 and 0
// (a variable cannot hold a 10-byte real); the stream side is 8 or 10 bytes by its code.
int16_t MemorySideCode(int16_t code) { return code == 0 ? 1 : code; }

double RealFromMemory(double value, int16_t code) {
  if (MemorySideCode(code) != 2) SwapLong8InPlace(&value);
  return value;
}

double RealToMemory(double value, int16_t code) {
  if (MemorySideCode(code) != 2) SwapLong8InPlace(&value);
  return value;
}

int RealWidth(int16_t streamCode) { return streamCode == 0 ? kX80Size : 8; }

void RealToStream(double value, int16_t streamCode, unsigned char* out) {
  if (streamCode == 0) {
    DoubleToX80(value, out);
    return;
  }
  std::memcpy(out, &value, 8);
  if (streamCode != 2) SwapLong8InPlace(out);
}

double RealFromStream(const unsigned char* in, int16_t streamCode) {
  if (streamCode == 0) return X80ToDouble(in);
  unsigned char bytes[8];
  std::memcpy(bytes, in, 8);
  if (streamCode != 2) SwapLong8InPlace(bytes);
  double value;
  std::memcpy(&value, bytes, 8);
  return value;
}

// Byte total of `count` values of `width` bytes, or -1 when it does not fit 32 bits.
int32_t ByteTotal(int32_t count, int width) {
  int64_t total = int64_t(count) * width;
  return total > INT32_MAX ? -1 : int32_t(total);
}

}  // namespace

VTransferChecker::~VTransferChecker() = default;

VStream::~VStream() = default;

void VStream::SetByteOrders(int32_t source, int32_t target) {
  auto apply = [](int32_t value, int16_t& field) {
    if (value == -1) field = 2;
    else if (value == -2) field = 1;
    else if (value != -3) field = int16_t(value);
  };
  apply(source, fSourceOrder);
  apply(target, fTargetOrder);
}

void VStream::GetByteOrders(int32_t& source, int32_t& target) const {
  source = fSourceOrder;
  target = fTargetOrder;
}

bool VStream::Refused(int64_t byteCount) {
  if (fChecker != nullptr && fChecker->RefuseTransfer(byteCount)) {
    fError = kErrRefused;
    return true;
  }
  return false;
}

VError VStream::PutData(const void* address, int32_t count) {
  if (fError != 0) return fError;
  if (Refused(count)) return fError;
  fError = int16_t(DoPutData(address, count));
  return fError;
}

VError VStream::GetData(void* address, int32_t& count) {
  if (fError != 0) {
    count = 0;
    return fError;
  }
  if (Refused(count)) {
    count = 0;
    return fError;
  }
  fError = int16_t(DoGetData(address, count));
  return fError;
}

VError VStream::ReadData(void* address, int32_t& count) { return GetData(address, count); }

VStream& VStream::WriteByte(uint8_t value) {
  if (fError == 0 && !Refused(1)) fError = int16_t(DoPutData(&value, 1));
  return *this;
}

VError VStream::PutByte(uint8_t value) {
  if (fError == 0) WriteByte(value);
  return fError;
}

int8_t VStream::ReadByte() {
  if (fError > 0) return 0;
  if (Refused(1)) return 0;
  uint8_t value = 0;
  int32_t count = 1;
  VError result = DoGetData(&value, count);
  fError = int16_t(result);
  return result > 0 || count != 1 ? 0 : int8_t(value);
}

VError VStream::GetByte(uint8_t& value) {
  if (fError != 0) return fError;
  if (Refused(1)) return fError;
  int32_t count = 1;
  uint8_t byte = 0;
  fError = int16_t(DoGetData(&byte, count));
  if (count == 1) value = byte;
  return fError;
}

VError VStream::GetChar(char& value) {
  uint8_t byte = uint8_t(value);
  VError result = GetByte(byte);
  value = char(byte);
  return result;
}

VError VStream::PutValue(const void* value, int width) {
  if (fError != 0) return fError;
  if (Refused(width)) return fError;
  unsigned char bytes[8];
  std::memcpy(bytes, value, size_t(width));
  if (NeedsSwap()) std::reverse(bytes, bytes + width);
  fError = int16_t(DoPutData(bytes, width));
  return fError;
}

VError VStream::GetValue(void* value, int width) {
  std::memset(value, 0, size_t(width));
  if (fError > 0) return fError;
  if (Refused(width)) return fError;
  unsigned char bytes[8] = {};
  int32_t count = width;
  VError result = DoGetData(bytes, count);
  fError = int16_t(result);
  if (result > 0 || count != width) return fError;
  if (NeedsSwap()) std::reverse(bytes, bytes + width);
  std::memcpy(value, bytes, size_t(width));
  return fError;
}

VError VStream::PutWord(int16_t value) { return PutValue(&value, 2); }

int16_t VStream::ReadWord() {
  int16_t value;
  GetValue(&value, 2);
  return value;
}

VError VStream::GetWord(int16_t& value) { return GetValue(&value, 2); }
VError VStream::GetWord(uint16_t& value) { return GetValue(&value, 2); }
VError VStream::PutLong(int32_t value) { return PutValue(&value, 4); }

int32_t VStream::ReadLong() {
  int32_t value;
  GetValue(&value, 4);
  return value;
}

VError VStream::GetLong(int32_t& value) { return GetValue(&value, 4); }
VError VStream::GetLong(uint32_t& value) { return GetValue(&value, 4); }
VError VStream::PutLong8(int64_t value) { return PutValue(&value, 8); }

int64_t VStream::ReadLong8() {
  int64_t value;
  GetValue(&value, 8);
  return value;
}

VError VStream::PutReal(double value) {
  if (fError != 0) return fError;
  int width = RealWidth(fTargetOrder);
  if (Refused(width)) return fError;
  unsigned char bytes[kX80Size];
  RealToStream(RealFromMemory(value, fSourceOrder), fTargetOrder, bytes);
  fError = int16_t(DoPutData(bytes, width));
  return fError;
}

double VStream::ReadReal() {
  if (fError > 0) return 0;
  int width = RealWidth(fSourceOrder);
  if (Refused(width)) return 0;
  unsigned char bytes[kX80Size] = {};
  int32_t count = width;
  VError result = DoGetData(bytes, count);
  fError = int16_t(result);
  if (result > 0 || count != width) return 0;
  return RealToMemory(RealFromStream(bytes, fSourceOrder), fTargetOrder);
}

VError VStream::PutIntegers(const void* values, int32_t count, int32_t width, void (*swap)(void*, int32_t)) {
  if (fError != 0 || count <= 0) return fError;
  int32_t bytes = ByteTotal(count, width);
  if (bytes < 0) return fError = kErrMemory;
  if (Refused(bytes)) return fError;
  if (!NeedsSwap()) return fError = int16_t(DoPutData(values, bytes));
  Ptr copy = GetMemoryMgr()->NewPtr(bytes);
  if (copy == nullptr) return fError = kErrMemory;
  std::memcpy(copy, values, size_t(bytes));
  swap(copy, count);
  fError = int16_t(DoPutData(copy, bytes));
  GetMemoryMgr()->DisposePtr(copy);
  return fError;
}

VError VStream::PutWords(const int16_t* values, int32_t count) { return PutIntegers(values, count, 2, SwapWords); }

VError VStream::PutLongs(const int32_t* values, int32_t count) { return PutIntegers(values, count, 4, SwapLongs); }

VError VStream::PutReals(const double* values, int32_t count) {
  if (fError != 0 || count <= 0) return fError;
  int width = RealWidth(fTargetOrder);
  int32_t bytes = ByteTotal(count, width);
  if (bytes < 0) return fError = kErrMemory;
  if (Refused(bytes)) return fError;
  bool convert = width != 8 || MemorySideCode(fSourceOrder) != fTargetOrder;
  if (!convert) return fError = int16_t(DoPutData(values, bytes));
  Ptr copy = GetMemoryMgr()->NewPtr(bytes);
  if (copy == nullptr) return fError = kErrMemory;
  for (int32_t i = 0; i < count; ++i)
    RealToStream(RealFromMemory(values[i], fSourceOrder), fTargetOrder,
                 reinterpret_cast<unsigned char*>(copy) + size_t(i) * width);
  fError = int16_t(DoPutData(copy, bytes));
  GetMemoryMgr()->DisposePtr(copy);
  return fError;
}

int32_t VStream::GetWords(int16_t* values, int32_t& count) {
  int32_t bytes = count > 0 ? ByteTotal(count, 2) : 0;
  if (fError > 0 || bytes <= 0 || Refused(bytes)) {
    count = 0;
    return 0;
  }
  fError = int16_t(DoGetData(values, bytes));
  count = bytes > 0 ? bytes / 2 : 0;
  if (fError <= kErrEndOfData && NeedsSwap()) SwapWords(values, count);
  return count;
}

int32_t VStream::GetLongs(int32_t* values, int32_t& count) {
  int32_t bytes = count > 0 ? ByteTotal(count, 4) : 0;
  if (fError > 0 || bytes <= 0 || Refused(bytes)) {
    count = 0;
    return 0;
  }
  fError = int16_t(DoGetData(values, bytes));
  count = bytes > 0 ? bytes / 4 : 0;
  if (fError <= kErrEndOfData && NeedsSwap()) SwapLongs(values, count);
  return count;
}

int32_t VStream::GetReals(double* values, int32_t& count) {
  int width = RealWidth(fSourceOrder);
  int32_t bytes = count > 0 ? ByteTotal(count, width) : 0;
  if (fError > 0 || bytes <= 0 || Refused(bytes)) {
    count = 0;
    return 0;
  }
  if (width == 8) {
    fError = int16_t(DoGetData(values, bytes));
    count = bytes > 0 ? bytes / 8 : 0;
    if (fError == 0 && NeedsSwap()) SwapLong8s(values, count);
    return count;
  }
  // Extended reals are read into a block of their own and converted one by one, so the
  // caller's array of doubles is never overrun.
  Ptr block = GetMemoryMgr()->NewPtr(bytes);
  if (block == nullptr) {
    fError = kErrMemory;
    count = 0;
    return 0;
  }
  fError = int16_t(DoGetData(block, bytes));
  count = bytes > 0 ? bytes / kX80Size : 0;
  for (int32_t i = 0; i < count; ++i)
    values[i] = RealToMemory(
        RealFromStream(reinterpret_cast<unsigned char*>(block) + size_t(i) * kX80Size, 0), fTargetOrder);
  GetMemoryMgr()->DisposePtr(block);
  return count;
}

int32_t VStream::ClampedOffset(int32_t position, int32_t offset) {
  int64_t p = int64_t(position) + offset;
  return p > INT32_MAX ? INT32_MAX : p < INT32_MIN ? INT32_MIN : int32_t(p);
}

int32_t VStream::FindInBlock(const char* data, int32_t from, int32_t end, const void* value, int width) {
  if (data == nullptr || from < 0) return 0;
  for (int64_t i = from; i + width <= end; ++i)
    if (std::memcmp(data + i, value, size_t(width)) == 0) return int32_t(i + 1);
  return 0;
}

VError VStream::PutHex(const void* address, int32_t count) {
  static const char kDigits[] = "0123456789ABCDEF";
  if (Refused(2 * int64_t(count))) return fError;
  const unsigned char* bytes = static_cast<const unsigned char*>(address);
  if (bytes == nullptr) count = 0;
  for (int32_t i = 0; i < count && fError == 0; ++i) {
    char high = kDigits[bytes[i] >> 4];
    fError = int16_t(DoPutData(&high, 1));
    if (fError != 0) break;
    char low = kDigits[bytes[i] & 0x0F];
    fError = int16_t(DoPutData(&low, 1));
  }
  return fError;
}

}  // namespace oldmosa
