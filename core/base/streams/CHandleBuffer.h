// Growable block in a memory handle with a write end, a read cursor, an optional byte
// swap and a sticky error; typed writes and reads, XML escaping writers.
#pragma once

#include <cstdint>

#include "platform/mac/MacTypes.h"

namespace mosa {
class VString;
}

namespace oldmosa {

// Handles grow in whole multiples of this many bytes.
constexpr int32_t kHandleBufferBlock = 4096;

// Plain record. Invariants while error is 0: 0 <= position <= length <= allocated.
struct CHandleBuffer {
  Handle handle = nullptr;
  int32_t allocated = 0;   // the handle's size as far as the buffer knows
  int32_t length = 0;      // bytes written; for a read buffer the size of the data
  int32_t position = 0;    // read cursor
  uint8_t swap = 0;        // reverse 16-, 32-, 64-bit values and UTF-16 units
  uint8_t allocatorFlag = 0;  // set: NewHandleKeepError / SetHandleSizeKeepError;
                              // clear: NewHandleKeepError2 / ResizeHandleKeepError
  int16_t error = 0;       // first error met; later writes and reads answer it

  // Write buffer: a new 4,096-byte handle; error is LastToolboxError after the allocation.
  void InitWrite(bool swapValues, bool allocator);
  // Read buffer over a handle (null: size 0); the handle stays its owner's.
  void InitRead(bool swapValues, Handle data);
  // As above, starting at `start` (outside 0..size: end of data, error -1).
  void InitRead(bool swapValues, Handle data, int32_t start);

  // Frees the handle and zeroes handle, allocated, length and position.
  void Dispose();
  // Resizes the handle to the length; the buffer keeps it. Null without a handle.
  Handle TrimToLength();
  // Trims and gives the handle away (the buffer's handle becomes null).
  Handle DetachHandle();
  char* LockData() { return handle != nullptr ? *handle : nullptr; }
  void UnlockData() {}
  int32_t GetLength() const { return length; }
  int32_t GetPosition() const { return position; }
  void SetSwap(bool value) { swap = value ? 1 : 0; }

  // Room for n more bytes at the end; false when an error is set or growth failed.
  bool EnsureFree(int32_t n);
  // Counts n bytes written directly at the end through LockData (within the room).
  void Advance(int32_t n);

  int16_t PutData(const void* bytes, int32_t n);
  int16_t BufferWriteByte(uint8_t value);
  int16_t BufferWriteWord(int16_t value);
  int16_t BufferWriteLong(int32_t value);
  int16_t BufferWriteLong8(int64_t value);
  // The characters without the terminator.
  int16_t BufferWriteCString(const char* string);
  // Count byte and characters.
  int16_t BufferWritePString(const unsigned char* string);
  // 32-bit count, then the UTF-16 units (nothing after the count when count <= 0).
  int16_t BufferWriteUniText(int32_t count, const char16_t* units);
  // 8-bit text escaped for XML (tab as "&#009;", controls dropped).
  int16_t BufferWriteEscapedBytes(const void* bytes, int32_t n);
  // Framework string escaped for XML, as UTF-8.
  int16_t BufferWriteXMLString(const mosa::VString& string);
  // Framework string as UTF-8.
  int16_t BufferWriteUTF8String(const mosa::VString& string);

  // Reads: -1 past the end of the data; values are 0 on failure.
  int16_t BufferReadData(void* out, int32_t n);
  int16_t BufferReadWord(int16_t& value);
  int16_t BufferReadLong(int32_t& value);
  int16_t BufferReadLong8(int64_t& value);
  // Into a 256-byte buffer; empty on failure.
  int16_t BufferReadPString(unsigned char* out);
  // 32-bit count and units; the string is emptied on failure (-108 when it cannot be sized).
  int16_t BufferReadUniString(mosa::VString& string);
  // Reads n bytes, swapped by the numbered rule of the installed swapper when swap is set.
  int16_t BufferReadDataByRule(void* out, int32_t n, int32_t rule);

 private:
  int16_t Grow(int32_t n);
  int16_t WriteUTF8(const char16_t* units, int32_t count);
};

// Swapper of records by numbered rule (installed by the resources layer): swaps the n bytes
// at `data` by rule `rule`; answers 0 or an error.
using SwapDataByRuleProc = int16_t (*)(void* data, int32_t n, int32_t rule);
void SetSwapDataByRuleProc(SwapDataByRuleProc proc);

// The byte as a 2-character length-prefixed string of upper-case hexadecimal digits.
void ByteToHexPString(uint8_t value, unsigned char* out);

}  // namespace oldmosa
