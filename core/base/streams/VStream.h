// Byte stream of the older library: life cycle, sticky error, byte orders, typed transfers.
//
// Byte-order codes: 0 big-endian with 10-byte extended reals, 1 big-endian with 8-byte
// reals, 2 little-endian with 8-byte reals (native here). Integers are reversed when
// exactly one of the two codes is 2. The first error stays; later transfers are no-ops.
#pragma once

#include <cstdint>

#include "core/base/files/VFileError.h"
#include "core/base/memory/VObject.h"

namespace oldmosa {

// Asked before each transfer with the number of bytes about to move; true refuses it (218).
class VTransferChecker {
 public:
  virtual ~VTransferChecker();
  virtual bool RefuseTransfer(int64_t byteCount) = 0;
};

class VStream : public VObject {
 public:
  VStream() = default;
  VStream(const VStream&) = delete;
  VStream& operator=(const VStream&) = delete;
  ~VStream() override;

  // Virtual operations after those of VObject, in the library's slot order.
  virtual VError OpenReading() = 0;
  virtual VError OpenWriting() = 0;
  virtual VError CloseReading() = 0;
  virtual VError CloseWriting(bool trim) = 0;
  virtual VError DoPutData(const void* address, int32_t count) = 0;
  // `count`: in, bytes wanted; out, bytes got.
  virtual VError DoGetData(void* address, int32_t& count) = 0;
  virtual int32_t GetSize() = 0;
  virtual int32_t GetPos() = 0;
  virtual VError SetSize(int32_t size) = 0;
  virtual VError SetPos(int32_t position) = 0;
  virtual VError SetPosByOffset(int32_t offset) = 0;
  // 1-based position of the first match at or after the position; 0 when none.
  virtual int32_t FindByte(uint8_t value) = 0;
  virtual int32_t FindWord(uint16_t value) = 0;
  virtual int32_t FindLong(uint32_t value) = 0;

  // Byte orders: -1 stores 2, -2 stores 1, -3 keeps the current code, other values as given.
  void SetByteOrders(int32_t source, int32_t target);
  void GetByteOrders(int32_t& source, int32_t& target) const;

  VError GetError() const { return fError; }
  VFileErrorStack& GetErrorStack() { return fErrorStack; }
  // The checker is the owner's; the stream only asks it.
  void SetTransferChecker(VTransferChecker* checker) { fChecker = checker; }
  VTransferChecker* GetTransferChecker() const { return fChecker; }

  // Raw transfers; each answers the stream's error afterwards.
  VError PutData(const void* address, int32_t count);
  VError PutBytes(const void* address, int32_t count) { return PutData(address, count); }
  // A pending error or a refusal leaves `count` at 0.
  VError GetData(void* address, int32_t& count);
  VError ReadData(void* address, int32_t& count);

  // Single bytes.
  VStream& WriteByte(uint8_t value);
  VError PutByte(uint8_t value);
  int8_t ReadByte();
  VError GetByte(uint8_t& value);
  VError GetChar(char& value);

  // Typed values; readers answer 0 on failure.
  VError PutWord(int16_t value);
  int16_t ReadWord();
  VError GetWord(int16_t& value);
  VError GetWord(uint16_t& value);
  VError PutLong(int32_t value);
  int32_t ReadLong();
  VError GetLong(int32_t& value);
  VError GetLong(uint32_t& value);
  VError PutLong8(int64_t value);
  int64_t ReadLong8();
  // 10 bytes when the target code is 0, else 8.
  VError PutReal(double value);
  // 10 bytes when the source code is 0, else 8.
  double ReadReal();

  // Arrays: the caller's array is never changed by a writer. Readers take the count of
  // values wanted, set it to the whole values read and answer it.
  VError PutWords(const int16_t* values, int32_t count);
  int32_t GetWords(int16_t* values, int32_t& count);
  VError PutLongs(const int32_t* values, int32_t count);
  int32_t GetLongs(int32_t* values, int32_t& count);
  VError PutReals(const double* values, int32_t count);
  int32_t GetReals(double* values, int32_t& count);

  // Each byte as two upper-case hexadecimal characters, high half first.
  VError PutHex(const void* address, int32_t count);

 protected:
  bool NeedsSwap() const { return (fSourceOrder == 2) != (fTargetOrder == 2); }
  bool Refused(int64_t byteCount);
  // Writes count integers of width bytes, through a swapped copy when the orders differ.
  VError PutIntegers(const void* values, int32_t count, int32_t width, void (*swap)(void*, int32_t));
  VError PutValue(const void* value, int width);
  VError GetValue(void* value, int width);
  // First position (1-based) at or after `from` where the `width` bytes of `value` start
  // within data[0, end); 0 when none.
  // position + offset, held within 32 bits.
  static int32_t ClampedOffset(int32_t position, int32_t offset);
  static int32_t FindInBlock(const char* data, int32_t from, int32_t end, const void* value, int width);

  int16_t fSourceOrder = 2;
  int16_t fTargetOrder = 2;
  int16_t fReserved1 = 0;
  int16_t fReserved2 = 0;
  int16_t fError = kErrNotOpen;
  VFileErrorStack fErrorStack;
  VTransferChecker* fChecker = nullptr;
};

}  // namespace oldmosa
