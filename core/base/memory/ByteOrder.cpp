// Byte reversal and the 10-byte extended format, written out bit by bit.
#include "core/base/memory/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace oldmosa {

namespace {

void Reverse(unsigned char* p, int n) { std::reverse(p, p + n); }

void SwapEach(void* address, int32_t count, int width) {
  if (address == nullptr) return;
  unsigned char* p = static_cast<unsigned char*>(address);
  for (int32_t i = count - 1; i >= 0; --i) Reverse(p + size_t(i) * width, width);
}

// m shifted right by `shift` bits, rounded to nearest, ties to even.
uint64_t ShiftRightRounded(uint64_t m, int shift) {
  if (shift <= 0) return m;
  if (shift > 64) return 0;
  uint64_t kept = shift == 64 ? 0 : m >> shift;
  uint64_t half = uint64_t(1) << (shift - 1);
  uint64_t rest = shift == 64 ? m : m & ((uint64_t(1) << shift) - 1);
  if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
  return kept;
}

}  // namespace

void SwapWordInPlace(void* address) { Reverse(static_cast<unsigned char*>(address), 2); }
void SwapLongInPlace(void* address) { Reverse(static_cast<unsigned char*>(address), 4); }
void SwapLong8InPlace(void* address) { Reverse(static_cast<unsigned char*>(address), 8); }
void SwapWords(void* address, int32_t count) { SwapEach(address, count, 2); }
void SwapLongs(void* address, int32_t count) { SwapEach(address, count, 4); }
void SwapLong8s(void* address, int32_t count) { SwapEach(address, count, 8); }

double X80ToDouble(const void* x80) {
  const unsigned char* b = static_cast<const unsigned char*>(x80);
  uint64_t sign = uint64_t(b[0] >> 7) << 63;
  int exponent = ((b[0] & 0x7F) << 8) | b[1];
  uint64_t mantissa = 0;
  for (int i = 2; i < 10; ++i) mantissa = (mantissa << 8) | b[i];

  uint64_t bits;
  if (exponent == 0x7FFF) {
    uint64_t fraction = mantissa & 0x7FFFFFFFFFFFFFFFull;
    if (fraction == 0) {
      bits = 0x7FF0000000000000ull;  // infinity
    } else {
      uint64_t f = (fraction >> 11) & 0x000FFFFFFFFFFFFFull;
      if (f == 0) f = 0x0008000000000000ull;  // payload only in the dropped bits: quiet NaN
      bits = 0x7FF0000000000000ull | f;
    }
  } else if (mantissa == 0) {
    bits = 0;
  } else {
    // Value = mantissa * 2^(exponent - 16383 - 63); e is the exponent of the leading bit.
    int e = exponent - 16383;
    if (exponent == 0) e = -16382;  // extended denormal
    while ((mantissa & 0x8000000000000000ull) == 0) {
      mantissa <<= 1;
      --e;
    }
    if (e > 1023) {
      bits = 0x7FF0000000000000ull;
    } else if (e >= -1022) {
      // 53 significant bits; a carry out of the rounding bumps the exponent field.
      uint64_t q = ShiftRightRounded(mantissa, 11);
      bits = (uint64_t(e + 1022) << 52) + q;
      if (bits >= 0x7FF0000000000000ull) bits = 0x7FF0000000000000ull;
    } else {
      // Denormal double: the leading bit sits (-1022 - e) places below the minimum.
      int shift = 11 + (-1022 - e);
      bits = ShiftRightRounded(mantissa, shift);
    }
  }
  bits |= sign;
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

void DoubleToX80(double value, void* x80) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  unsigned sign = unsigned(bits >> 63);
  int exponent = int((bits >> 52) & 0x7FF);
  uint64_t fraction = bits & 0x000FFFFFFFFFFFFFull;

  int outExponent;
  uint64_t mantissa;
  if (exponent == 0x7FF) {
    outExponent = 0x7FFF;
    mantissa = 0x8000000000000000ull | (fraction << 11);
  } else if (exponent == 0) {
    if (fraction == 0) {
      outExponent = 0;
      mantissa = 0;
    } else {
      int e = -1022;
      mantissa = fraction << 11;
      while ((mantissa & 0x8000000000000000ull) == 0) {
        mantissa <<= 1;
        --e;
      }
      outExponent = e + 16383;
    }
  } else {
    outExponent = exponent - 1023 + 16383;
    mantissa = 0x8000000000000000ull | (fraction << 11);
  }
  unsigned char* b = static_cast<unsigned char*>(x80);
  b[0] = static_cast<unsigned char>((sign << 7) | ((outExponent >> 8) & 0x7F));
  b[1] = static_cast<unsigned char>(outExponent & 0xFF);
  for (int i = 9; i >= 2; --i) {
    b[i] = static_cast<unsigned char>(mantissa & 0xFF);
    mantissa >>= 8;
  }
}

void DoublesToX80s(const double* source, void* destination, int32_t count) {
  unsigned char* out = static_cast<unsigned char*>(destination);
  for (int32_t i = 0; i < count; ++i) DoubleToX80(source[i], out + size_t(i) * kX80Size);
}

void X80sToDoubles(const void* source, double* destination, int32_t count) {
  const unsigned char* in = static_cast<const unsigned char*>(source);
  for (int32_t i = 0; i < count; ++i) destination[i] = X80ToDouble(in + size_t(i) * kX80Size);
}

}  // namespace oldmosa
