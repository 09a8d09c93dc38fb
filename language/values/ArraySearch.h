// Whole-array questions: finding a value, the statistics of numeric, date, text and boolean
// arrays as framework values, the display text of one element for export, and the JSON forms
// of arrays.
#pragma once

#include <cstdint>

#include "language/values/LanguageContext.h"
#include "language/values/ValueCell.h"

namespace mosa {
class VJSONArrayWriter;
class VValueSingle;
}  // namespace mosa

// Statistic codes.
enum : int32_t {
  kStatisticSum = 1,
  kStatisticAverage = 2,
  kStatisticMaximum = 3,
  kStatisticMinimum = 4,
  kStatisticSumOfSquares = 5,
  kStatisticStandardDeviation = 6,
  kStatisticVariance = 7,
  kStatisticCount = 8,
};

// Elements from start to n that match value (reals within 1e-6, texts with the wildcard):
// 0, -2 (value does not convert to the elements' kind), -7 (start below 0). Without count the
// first match is given; with count every match is counted and the last one given. No match:
// element -1.
int16_t FindValueInArray(const ValueCell& array, const ValueCell& value, int32_t start, int32_t* element,
                         int32_t* count, ILanguageValueContext* context);
// Text, string and Unicode text arrays from max(start, 1): the element number or -1.
int32_t FindVStringInTextArray(const ValueCell& array, const mosa::VString& text, int32_t start,
                               ILanguageValueContext* context);
int32_t FindPStringInTextArray(const ValueCell& array, const uint8_t* pstring, int32_t start,
                               ILanguageValueContext* context);
// Integer, long integer and real arrays from max(start, 1), exact equality: element or -1.
int32_t FindIntegerInArray(const ValueCell& array, int16_t value, int32_t start);
int32_t FindLongInArray(const ValueCell& array, int32_t value, int32_t start);
int32_t FindRealInArray(const ValueCell& array, double value, int32_t start);

// The statistic of n elements of a block (element 1 first), in double precision.
double LongArrayStatistic(const int32_t* elements, int32_t n, int32_t code);
double IntegerArrayStatistic(const int16_t* elements, int32_t n, int32_t code);
double RealArrayStatistic(const double* elements, int32_t n, int32_t code);
// The statistic of elements 1 to n as a new framework value (the caller deletes it; none on
// some failures): 0 or -2.
int16_t ComputeArrayStatistic(const ValueCell& array, int32_t code, mosa::VValueSingle** out);

// The text of element i for export (empty for a number out of range); dateFormat is the date or
// time display format, format a display format (length-prefixed) or null.
void GetArrayElementDisplayText(const ValueCell& array, int32_t i, mosa::VString& out, int16_t dateFormat,
                                const uint8_t* format);

// JSON text into the array (elements 1 to n exactly): 0, -2 (kind not filled), -3, -4 (the
// text was refused: the reader's error is pushed). Any failure leaves the array unchanged.
int16_t FillArrayFromJSON(const mosa::VString& json, ValueCell& array);
// Elements 1 to n into the writer (not an array: "[]" and 0): 0 or -2.
int16_t ArrayToJSON(const ValueCell& array, mosa::VJSONArrayWriter& writer);
