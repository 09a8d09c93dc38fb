// The framework's byte stream: open/close per direction, sticky error, byte order, typed values.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

namespace mosa {

class VValue;

// Data is written in the host's order (little-endian on our hosts) unless the stream is
// marked to swap; then 16-, 32- and 64-bit values and UTF-16 units are byte-reversed.
// The first failure sticks: later transfers do nothing and answer it. It is pushed on the
// running task's error context once, when it happens.
class VStream : public VObject {
public:
  VStream();
  ~VStream() override;
  VStream(const VStream&) = delete;
  VStream& operator=(const VStream&) = delete;

  VError OpenReading();
  VError OpenWriting();
  // Closing answers the stream's error and clears it.
  VError CloseReading();
  // setSize: the data ends where writing stopped (subclasses cut their storage).
  VError CloseWriting(bool setSize = true);
  bool IsReading() const { return fIsReading; }
  bool IsWriting() const { return fIsWriting; }

  // Raw transfers at the position.
  VError PutData(const void* data, int64_t count);
  // Reads up to *ioCount bytes; *ioCount becomes the number read (memory streams answer
  // VE_MOSA_STREAM_EOF when short).
  VError GetData(void* data, int64_t* ioCount);
  VError GetData(void* data, int64_t count, int64_t* outRead = nullptr);
  // Gives back bytes just read: the next read delivers them again.
  VError UngetData(const void* data, int64_t count);
  VError Flush();

  int64_t GetSize();
  VError SetSize(int64_t size);
  int64_t GetPos() const { return fPos; }
  VError SetPos(int64_t pos);
  VError SetPosByOffset(int64_t offset) { return SetPos(fPos + offset); }

  VError GetLastError() const { return fLastError; }
  void ResetLastError() { fLastError = VE_OK; }
  // Records err as the stream's error when none is set yet (and pushes it); answers the error.
  VError SetError(VError err);

  // Byte order of the data.
  void SetNeedSwap(bool swap) { fNeedSwap = swap; }
  bool NeedSwap() const { return fNeedSwap; }
  void SetLittleEndian() { fNeedSwap = std::endian::native != std::endian::little; }
  void SetBigEndian() { fNeedSwap = std::endian::native != std::endian::big; }
  bool IsLittleEndian() const { return (std::endian::native == std::endian::little) != fNeedSwap; }

  // Character set of the stream's texts (kept for its users).
  void SetCharSet(CharSet cs) { fCharSet = cs; }
  CharSet GetCharSet() const { return fCharSet; }

  // Typed values in the stream's byte order (bool as one byte 0 or 1).
  template <class T>
    requires std::is_arithmetic_v<T>
  VError Put(T v) {
    if constexpr (std::is_same_v<T, bool>) {
      uint8_t b = v ? 1 : 0;
      return PutData(&b, 1);
    } else {
      if (fNeedSwap) v = Swapped(v);
      return PutData(&v, sizeof v);
    }
  }
  // Reads a value; on failure (a short read included) v becomes 0.
  template <class T>
    requires std::is_arithmetic_v<T>
  VError Get(T& v) {
    if constexpr (std::is_same_v<T, bool>) {
      uint8_t b = 0;
      VError e = GetExactly(&b, 1);
      v = e == VE_OK && b != 0;
      return e;
    } else {
      T t{};
      VError e = GetExactly(&t, sizeof t);
      v = e == VE_OK ? (fNeedSwap ? Swapped(t) : t) : T{};
      return e;
    }
  }
  // Reads count bytes; fewer is the error VE_MOSA_STREAM_EOF.
  VError GetExactly(void* data, int64_t count);

  VError PutByte(uint8_t v) { return Put(v); }
  VError PutWord(int16_t v) { return Put(v); }
  VError PutLong(int32_t v) { return Put(v); }
  VError PutLong8(int64_t v) { return Put(v); }
  VError PutReal(double v) { return Put(v); }
  VError GetByte(uint8_t& v) { return Get(v); }
  VError GetWord(int16_t& v) { return Get(v); }
  VError GetLong(int32_t& v) { return Get(v); }
  VError GetLong8(int64_t& v) { return Get(v); }
  VError GetReal(double& v) { return Get(v); }
  // Value-returning reads (0 on failure; the error stays in the stream).
  uint8_t GetByte() { uint8_t v; Get(v); return v; }
  int16_t GetWord() { int16_t v; Get(v); return v; }
  int32_t GetLong() { int32_t v; Get(v); return v; }
  int64_t GetLong8() { int64_t v; Get(v); return v; }
  double GetReal() { double v; Get(v); return v; }

  // Arrays of 16-bit units (UTF-16 text) in the stream's byte order.
  VError PutWords(const uint16_t* words, int64_t count);
  VError GetWords(uint16_t* words, int64_t count);

  // A value's stream form, preceded by its kind (16-bit) when withKind.
  VError PutValue(const VValue& value, bool withKind = true);
  // Reads a kind and a value of it; null (and the stream's error) when the kind is unknown
  // or the value cannot be read. The caller deletes the value.
  VValue* GetValue();

  template <class T>
  static T Swapped(T v) {
    if constexpr (sizeof(T) == 1) {
      return v;
    } else {
      unsigned char b[sizeof(T)];
      std::memcpy(b, &v, sizeof(T));
      for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(b[i], b[sizeof(T) - 1 - i]);
      std::memcpy(&v, b, sizeof(T));
      return v;
    }
  }

protected:
  // Steps of the subclasses, in this order. Transfers work at GetPos(); the base moves the
  // position by what was transferred and keeps the error.
  virtual VError DoOpenReading() { return VE_OK; }
  virtual VError DoOpenWriting() { return VE_OK; }
  virtual VError DoCloseReading() { return VE_OK; }
  virtual VError DoCloseWriting(bool setSize) { return VE_OK; }
  virtual VError DoPutData(const void* data, int64_t count) = 0;
  // Reads up to *ioCount bytes at the position; *ioCount becomes the number read. A subclass
  // answers VE_MOSA_STREAM_EOF when it delivers fewer bytes than asked and that is a failure.
  virtual VError DoGetData(void* data, int64_t* ioCount) = 0;
  // The base steps back over the bytes (they are still in random-access storage).
  virtual VError DoUngetData(const void* data, int64_t count);
  virtual int64_t DoGetSize() = 0;
  virtual VError DoSetSize(int64_t size) { return VE_MOSA_UNIMPLEMENTED; }
  virtual VError DoFlush() { return VE_OK; }
  // Called with the position already moved to pos; may call AdjustPos. Base: 0 to the size.
  virtual VError DoSetPos(int64_t pos);

  // For subclasses: set the position without a transfer (e.g. to clamp a requested one).
  void AdjustPos(int64_t pos) { fPos = pos; }
  // Marks the stream open for writing without the opening step (writers handed a ready target).
  void MarkAsWriting() { fIsWriting = true; fIsReading = false; }

private:
  int64_t fPos = 0;
  VError fLastError = VE_OK;
  bool fIsReading = false;
  bool fIsWriting = false;
  bool fNeedSwap = false;
  CharSet fCharSet = VTC_UTF_16;
};

}  // namespace mosa
