// Byte-order reversal in place and conversion between 8-byte reals and 10-byte extended reals.
#pragma once

#include <cstdint>

namespace oldmosa {

void SwapWordInPlace(void* address);
void SwapLongInPlace(void* address);
void SwapLong8InPlace(void* address);
// Reverses each of `count` values of 2, 4 or 8 bytes, last first.
void SwapWords(void* address, int32_t count);
void SwapLongs(void* address, int32_t count);
void SwapLong8s(void* address, int32_t count);

// The 10-byte extended real: big-endian sign and 15-bit exponent (bias 16383), then a
// 64-bit mantissa with an explicit integer bit. 1.0 is 3F FF 80 00 00 00 00 00 00 00.
constexpr int kX80Size = 10;

// Extended (10 bytes at `x80`) to double, rounded to nearest even; too large gives
// infinity, too small a denormal or zero; NaN payloads keep their top 52 bits.
double X80ToDouble(const void* x80);
// Double to extended, exactly (denormals become normalised extended values).
void DoubleToX80(double value, void* x80);
void DoublesToX80s(const double* source, void* destination, int32_t count);
void X80sToDoubles(const void* source, double* destination, int32_t count);

}  // namespace oldmosa
