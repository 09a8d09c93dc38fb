// Byte-swap primitives and the overrun flag shared by every swapping routine.
//
// Direction: every swapping routine takes a flag, true when the data arrives in file order
// (big-endian) and is made native, false when native data is put into file order. Counts
// and lengths inside the data are read in native order: after swapping when the flag is
// true, before swapping when it is false.
#pragma once

#include <cstdint>
#include <cstring>

// Reverse, in place, one value of 2, 4 or 8 bytes at any alignment.
void SwapBytes2(void* data);
void SwapBytes4(void* data);
void SwapBytes8(void* data);
// Reverse every whole 16-bit (32-bit) word of the first n bytes; trailing bytes stay.
void SwapWordArray(void* data, int32_t n);
void SwapLongArray(void* data, int32_t n);

// Set when data ended before its layout did. Each thread has its own flag: every swapping
// entry point clears it on entry, and callers test it after the swap on the same thread.
uint8_t& SwapOverrunFlag();

namespace swapdetail {

// Native-order reads of unaligned fields.
inline int16_t Get16(const uint8_t* p) {
  int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline int32_t Get32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Reverses the word at p and answers its native value (read after the swap when the data
// arrives in file order, before it otherwise).
inline int16_t Swap16(uint8_t* p, bool fileToNative) {
  if (fileToNative) {
    SwapBytes2(p);
    return Get16(p);
  }
  const int16_t v = Get16(p);
  SwapBytes2(p);
  return v;
}
inline int32_t Swap32(uint8_t* p, bool fileToNative) {
  if (fileToNative) {
    SwapBytes4(p);
    return Get32(p);
  }
  const int32_t v = Get32(p);
  SwapBytes4(p);
  return v;
}

}  // namespace swapdetail
