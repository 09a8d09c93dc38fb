// The operator table of the language: two values, an operator code and the negation flag give
// a result cell or a syntax error number.
#pragma once

#include <cstdint>

#include "language/values/ValueCell.h"
#include "platform/mosa/core/VString.h"

class VDBLanguageContext;
class calculLink;

// Operator codes.
enum : uint8_t {
  kOpAdd = 0, kOpSubtract = 1, kOpDivide = 2, kOpMultiply = 3, kOpLess = 4, kOpGreater = 5,
  kOpEqual = 6, kOpNotEqual = 7, kOpAnd = 8, kOpOr = 9, kOpPower = 10, kOpLessOrEqual = 11,
  kOpGreaterOrEqual = 12, kOpHorizontalScale = 14, kOpVerticalScale = 15, kOpIntegerDivide = 16,
  kOpModulo = 17, kOpXor = 18, kOpShiftRight = 20, kOpShiftLeft = 21, kOpSetBit = 22, kOpClearBit = 23,
  kOpTestBit = 24,
};

// Syntax error numbers answered by the operators.
constexpr int16_t kErrBooleanOperator = 11;
constexpr int16_t kErrNumberOperator = 12;
constexpr int16_t kErrTextOperator = 13;
constexpr int16_t kErrDateOperator = 14;
constexpr int16_t kErrKindsMismatch = 15;
constexpr int16_t kErrPictureOperator = 70;

// result is cleared to kind 5 first (it must not own storage). left and right may be converted
// in place; they keep their ownership. 0 on success. leftText and rightText, when given, are the
// Unicode texts of a classic left or right operand, already converted.
int16_t ApplyOperator(ValueCell& left, ValueCell& right, uint8_t code, ValueCell& result, bool negate,
                      VDBLanguageContext* context, const mosa::VString* leftText = nullptr,
                      const mosa::VString* rightText = nullptr);

// A long integer, a real or a boolean held apart from a cell.
struct SmallValue {
  uint8_t kind = kValueUndefined;
  uint8_t boolean = 0;
  int32_t longValue = 0;
  double realValue = 0;
};

// ApplySmallOperator and NegateSmallValue: see SmallOperators.h.

// Both classic strings (text or fixed string) compared with the wildcard: 0, 1 or 2.
int16_t CompareClassicStrings(const ValueCell& first, const ValueCell& second);

// The picture pairs (a picture on either side and a real, two pictures, a picture and a text).
int16_t PictureWithNumber(ValueCell& picture, double n, uint8_t code, ValueCell& result);
int16_t PictureWithPicture(ValueCell& left, ValueCell& right, uint8_t code, ValueCell& result);
int16_t PictureWithText(ValueCell& picture, ValueCell& text, uint8_t code, ValueCell& result);
