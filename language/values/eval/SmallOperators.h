// The operators on long integers, reals and booleans held apart from cells: the one table
// ApplyOperator uses for them, inline for the line interpreter's compact lines.
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "core/base/values/RealConversion.h"
#include "language/values/eval/EvaluatorHost.h"
#include "language/values/eval/Operators.h"

namespace small_operators {

// Wrapping 32 and 64-bit arithmetic without signed overflow.
inline int32_t Wrap32(uint32_t v) { return static_cast<int32_t>(v); }
inline int64_t Wrap64(uint64_t v) { return static_cast<int64_t>(v); }
inline int32_t Add32(int32_t a, int32_t b) { return Wrap32(uint32_t(a) + uint32_t(b)); }
inline int32_t Sub32(int32_t a, int32_t b) { return Wrap32(uint32_t(a) - uint32_t(b)); }
inline int32_t Mul32(int32_t a, int32_t b) { return Wrap32(uint32_t(a) * uint32_t(b)); }
inline int64_t Add64(int64_t a, int64_t b) { return Wrap64(uint64_t(a) + uint64_t(b)); }
inline int64_t Sub64(int64_t a, int64_t b) { return Wrap64(uint64_t(a) - uint64_t(b)); }
inline int64_t Mul64(int64_t a, int64_t b) { return Wrap64(uint64_t(a) * uint64_t(b)); }
// Quotient and remainder truncated toward zero; 0 for a zero divisor; the smallest value by -1
// wraps to itself with remainder 0.
template <typename T>
inline T Quotient(T a, T b) {
  if (b == 0) return 0;
  if (b == -1) return static_cast<T>(std::make_unsigned_t<T>(0) - std::make_unsigned_t<T>(a));
  return a / b;
}
template <typename T>
inline T Remainder(T a, T b) {
  if (b == 0 || b == -1) return 0;
  return a % b;
}

inline int32_t RealRemainder(double l, double r) {
  int32_t a = oldmosa::RoundRealToLong(l), b = oldmosa::RoundRealToLong(r);
  return Remainder<int32_t>(a, b);
}

inline void SmallReal(SmallValue& c, double v) { c.kind = kValueReal; c.realValue = v; }
inline void SmallLong(SmallValue& c, int32_t v) { c.kind = kValueLong; c.longValue = v; }
inline void SmallBool(SmallValue& c, bool v) { c.kind = kValueBoolean; c.boolean = v ? 1 : 0; }

// precision() gives the real comparison precision; it is asked only by comparisons.
template <typename Precision>
inline int16_t RealWithRealAt(double l, double r, uint8_t code, SmallValue& result, Precision precision) {
  switch (code) {
    case kOpAdd: SmallReal(result, l + r); return 0;
    case kOpSubtract: SmallReal(result, l - r); return 0;
    case kOpDivide: SmallReal(result, l / r); return 0;
    case kOpMultiply: SmallReal(result, l * r); return 0;
    case kOpLess: SmallBool(result, precision() < r - l); return 0;
    case kOpGreater: SmallBool(result, precision() < l - r); return 0;
    case kOpEqual: SmallBool(result, precision() >= std::fabs(l - r)); return 0;
    case kOpNotEqual: SmallBool(result, !(precision() >= std::fabs(l - r))); return 0;
    case kOpPower: SmallReal(result, oldmosa::PowerReal(l, r)); return 0;
    case kOpLessOrEqual: SmallBool(result, precision() >= std::fabs(l - r) || precision() < r - l); return 0;
    case kOpGreaterOrEqual: SmallBool(result, precision() >= std::fabs(l - r) || precision() < l - r); return 0;
    case kOpIntegerDivide: SmallReal(result, std::floor(l / r)); return 0;
    case kOpModulo: SmallReal(result, RealRemainder(l, r)); return 0;
    default: return kErrNumberOperator;
  }
}
inline int16_t RealWithReal(double l, double r, uint8_t code, SmallValue& result, VDBLanguageContext* cx) {
  return RealWithRealAt(l, r, code, result, [cx] { return GetEvaluatorHost().GetRealComparisonPrecision(cx); });
}
inline int16_t LongWithLong(int32_t l, int32_t r, uint8_t code, SmallValue& result) {
  uint32_t s = uint32_t(r) & 31;
  switch (code) {
    case kOpAdd: SmallLong(result, Add32(l, r)); return 0;
    case kOpSubtract: SmallLong(result, Sub32(l, r)); return 0;
    case kOpMultiply: SmallLong(result, Mul32(l, r)); return 0;
    case kOpDivide: SmallReal(result, double(l) / double(r)); return 0;
    case kOpLess: SmallBool(result, l < r); return 0;
    case kOpGreater: SmallBool(result, l > r); return 0;
    case kOpEqual: SmallBool(result, l == r); return 0;
    case kOpNotEqual: SmallBool(result, l != r); return 0;
    case kOpLessOrEqual: SmallBool(result, l <= r); return 0;
    case kOpGreaterOrEqual: SmallBool(result, l >= r); return 0;
    case kOpAnd: SmallLong(result, l & r); return 0;
    case kOpOr: SmallLong(result, l | r); return 0;
    case kOpXor: SmallLong(result, l ^ r); return 0;
    case kOpPower: SmallReal(result, oldmosa::PowerReal(l, r)); return 0;
    case kOpIntegerDivide: SmallLong(result, Quotient<int32_t>(l, r)); return 0;
    case kOpModulo: SmallLong(result, Remainder<int32_t>(l, r)); return 0;
    case kOpShiftRight: SmallLong(result, r > 31 ? 0 : Wrap32(uint32_t(l) >> s)); return 0;
    case kOpShiftLeft: SmallLong(result, r > 31 ? 0 : Wrap32(uint32_t(l) << s)); return 0;
    case kOpSetBit: SmallLong(result, r > 31 ? l : Wrap32(uint32_t(l) | (1u << s))); return 0;
    case kOpClearBit: SmallLong(result, r > 31 ? l : Wrap32(uint32_t(l) & ~(1u << s))); return 0;
    case kOpTestBit: SmallBool(result, r > 31 ? false : ((l >> s) & 1) != 0); return 0;
    default: return kErrNumberOperator;
  }
}
inline bool IsBitCode(uint8_t code) {
  return code == kOpAnd || code == kOpOr || code == kOpXor || (code >= kOpShiftRight && code <= kOpTestBit);
}

}  // namespace small_operators

inline void NegateSmallValue(SmallValue& c) {
  using small_operators::Sub32;
  if (c.kind == kValueReal) c.realValue = -c.realValue;
  else if (c.kind == kValueLong) c.longValue = Sub32(0, c.longValue);
}

inline bool ApplySmallOperator(SmallValue& left, SmallValue right, uint8_t code, bool negate, VDBLanguageContext* cx) {
  using namespace small_operators;
  if (negate) NegateSmallValue(right);
  SmallValue l = left;
  if (IsBitCode(code)) {
    if (l.kind == kValueReal) SmallLong(l, oldmosa::RoundRealToLong(l.realValue));
    if (right.kind == kValueReal) SmallLong(right, oldmosa::RoundRealToLong(right.realValue));
  }
  if (l.kind == kValueLong && right.kind != kValueLong) SmallReal(l, double(l.longValue));
  SmallValue out;
  switch (l.kind) {
    case kValueReal:
      if (right.kind == kValueLong) SmallReal(right, double(right.longValue));
      if (right.kind != kValueReal || RealWithReal(l.realValue, right.realValue, code, out, cx) != 0) return false;
      break;
    case kValueLong:
      if (LongWithLong(l.longValue, right.longValue, code, out) != 0) return false;
      break;
    case kValueBoolean:
      if (right.kind != kValueBoolean) return false;
      switch (code) {
        case kOpEqual: SmallBool(out, l.boolean == right.boolean); break;
        case kOpNotEqual: SmallBool(out, l.boolean != right.boolean); break;
        case kOpAnd: SmallBool(out, l.boolean && right.boolean); break;
        case kOpOr: SmallBool(out, l.boolean || right.boolean); break;
        default: return false;
      }
      break;
    default:
      return false;
  }
  left = out;
  return true;
}

