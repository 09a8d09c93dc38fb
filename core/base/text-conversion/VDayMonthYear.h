// Dates as day, month and year; their validity, comparisons and day counts from 1904.
#pragma once

#include <cstdint>

namespace oldmosa {

// All three 0 is the null date.
struct VDayMonthYear {
  int16_t day = 0;
  int16_t month = 0;
  int16_t year = 0;
};

bool IsValidDate(const VDayMonthYear& d);
bool IsDateFilled(const VDayMonthYear& d);
bool EqualDates(const VDayMonthYear& a, const VDayMonthYear& b);
// Compare key(b) with key(a), the key being year x 10000 + month x 100 + day.
bool IsDateOnOrAfter(const VDayMonthYear& a, const VDayMonthYear& b);
bool IsDateOnOrBefore(const VDayMonthYear& a, const VDayMonthYear& b);
bool IsDateAfter(const VDayMonthYear& a, const VDayMonthYear& b);
bool IsDateBefore(const VDayMonthYear& a, const VDayMonthYear& b);

// Day 0 is 1 January 1904. A count that is no number or lies beyond the years -32768 to 32767
// gives the null date.
void DaysToDate(const double* days, VDayMonthYear* date);
void DaysToReal(const VDayMonthYear& date, double* days);

// Seconds of the wall clock from 1904-01-01 00:00:00 for a date (out-of-range months and days
// carry into the neighbouring ones), and back; computed in 64 bits.
int64_t DateToMacSeconds(const VDayMonthYear& date);
void MacSecondsToDate(int64_t seconds, VDayMonthYear* date);

bool IsNaNReal(const double* x);
bool IsFiniteReal(const double* x);
double MinReal(const double* a, const double* b);
double MaxReal(const double* a, const double* b);

}  // namespace oldmosa
