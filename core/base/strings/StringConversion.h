// Conversion helpers shared by the string classes: temporary output buffers and the
// routes between the Mac, ANSI and UTF-16 sets through the international services.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/base/strings/VString.h"

namespace oldmosa {

// Output area of one conversion: a 1024-byte stack buffer when the expected output fits,
// else a pointer block of the memory manager. Data() is null when no block could be had.
class StConversionBuffer {
 public:
  explicit StConversionBuffer(int64_t bytes);
  ~StConversionBuffer();
  StConversionBuffer(const StConversionBuffer&) = delete;
  StConversionBuffer& operator=(const StConversionBuffer&) = delete;
  void* Data() const { return fData; }
  int32_t Size() const { return fSize; }
  uint8_t* Bytes() const { return static_cast<uint8_t*>(fData); }
  char16_t* Units() const { return static_cast<char16_t*>(fData); }

 private:
  alignas(8) uint8_t fStack[1024];
  char* fHeap = nullptr;
  void* fData = nullptr;
  int32_t fSize = 0;
};

// The 8-bit source set of an append argument: own set for -1, Mac for 0, ANSI otherwise.
inline int32_t ByteSourceSet(int32_t charSet, int32_t ownSet) {
  if (charSet == kCharSet_Own) return ownSet;
  return charSet == kCharSet_Mac ? kCharSet_Mac : kCharSet_Ansi;
}

// Bytes of the set (0 Mac, else ANSI) to UTF-16 into out; false when it did not fit or
// no buffer could be had. `units` receives the count written.
bool BytesToUnits(const uint8_t* src, int32_t count, int32_t set, VIntlMgr* mgr, StConversionBuffer& out,
                  int32_t& units);
// UTF-16 to bytes of the set (0 Mac, else ANSI).
bool UnitsToBytes(const char16_t* src, int32_t count, int32_t set, VIntlMgr* mgr, StConversionBuffer& out,
                  int32_t& bytes);
// Between the two 8-bit sets.
bool BytesToBytes(const uint8_t* src, int32_t count, int32_t fromSet, StConversionBuffer& out, int32_t& bytes);

// A copy of a string's characters as UTF-16 units (8-bit strings converted with the current
// manager); the copy stops at nothing: it holds the whole length.
std::vector<char16_t> UnitsOf(const VString& s);

// Replaces n units at the 0-based position p by k units, keeping the string within its
// capacity (the tail is cut first, then the inserted units). Complete or no change.
template <class T>
void ReplaceUnits(VString& s, int32_t p, int32_t n, const T* src, int32_t k) {
  int32_t len = s.GetLength();
  int32_t cap = s.GetCapacity();
  if (p < 0 || p > len) return;
  n = std::clamp(n, 0, len - p);
  if (k > cap - p) k = std::max(0, cap - p);
  int32_t remaining = len - p - n;
  if (int64_t(p) + k + remaining > cap) remaining = std::max(0, cap - p - k);
  int32_t newLen = p + k + remaining;
  std::vector<T> copy(src, src + k);  // the source may live in this string's buffer
  if (newLen >= len && !s.SetLength(newLen)) return;
  {
    T* u = static_cast<T*>(s.LockBuffer());
    std::memmove(u + p + k, u + p + n, size_t(remaining) * sizeof(T));
    if (k == 1)
      u[p] = copy[0];
    else if (k > 0)
      std::memcpy(u + p, copy.data(), size_t(k) * sizeof(T));
    u[newLen] = 0;
    s.UnlockBuffer();
  }
  if (newLen < len) s.SetLength(newLen);
}

template <class T>
void SubStringUnits(VString& s, int32_t position, int32_t count) {
  int32_t len = s.GetLength();
  if (position >= 1 && position <= len && count > 0) {
    int32_t n = std::min(count, len - position + 1);
    if (position > 1) {
      T* u = static_cast<T*>(s.LockBuffer());
      std::memmove(u, u + position - 1, size_t(n) * sizeof(T));
      s.UnlockBuffer();
    }
    s.SetLength(n);
  } else {
    s.Clear();
  }
}

template <class T>
void RemoveUnits(VString& s, int32_t position, int32_t count) {
  int32_t len = s.GetLength();
  if (position < 1 || position > len || count <= 0) return;
  int32_t n = std::min(count, len - position + 1);
  T* u = static_cast<T*>(s.LockBuffer());
  std::memmove(u + position - 1, u + position - 1 + n, size_t(len - (position - 1) - n + 1) * sizeof(T));
  s.UnlockBuffer();
  s.SetLength(len - n);
}

}  // namespace oldmosa
