// Real-to-integer conversions of the values: truncation toward zero, and the most negative
// value of the target width for a real outside its range (or no number).
#pragma once

#include <cmath>
#include <cstdint>

namespace oldmosa {

inline int32_t TruncRealToLong(double d) {
  if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(d);
}

inline int64_t TruncRealToLong8(double d) {
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return INT64_MIN;
  return static_cast<int64_t>(d);
}

// Rounds to the nearest integer, halves to the even neighbour (2.5 gives 2, -3.5 gives -4); a
// real outside the 32-bit range, or no number, gives INT32_MIN as truncation does.
inline int32_t RoundRealToLong(double d) {
  double r = std::nearbyint(d);  // default rounding direction: to nearest, ties to even
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return INT32_MIN;
  return static_cast<int32_t>(r);
}

// x to the power y as the processor's floating point computes it.
inline double PowerReal(double x, double y) { return std::pow(x, y); }

// Low 16 bits of a 32-bit value, as signed.
inline int16_t LowWord(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v))); }

// Rounded as RoundRealToLong, then its low 16 bits as signed (40000.0 gives -25536).
inline int16_t RoundRealToShort(const double* d) { return LowWord(RoundRealToLong(*d)); }

// A 64-bit value from its halves, without overflow.
inline int64_t JoinLong8(uint32_t low, int32_t high) {
  return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | low);
}

}  // namespace oldmosa
