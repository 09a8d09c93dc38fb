// Reading numbers, dates and times from length-prefixed text of the current Mac code page.
#pragma once

#include <cstdint>

#include "core/base/text-conversion/VDayMonthYear.h"

namespace oldmosa {

// The character is a digit of one of the three digit sets.
bool IsDigitCharacter(uint8_t c);

int32_t TextToLong(const uint8_t* text);
int64_t TextToLong64(const uint8_t* text, int64_t* result);
int32_t HexPStringToLong(const uint8_t* text);
// useDot: '.' is the decimal separator, else the first character of the system's one.
double TextToReal(const uint8_t* text, double* result, bool useDot);
bool TextToDate(const uint8_t* text, VDayMonthYear* date);
bool TextToTime(const uint8_t* text, int32_t* seconds);
// "YYYY-MM-DDTHH:MM:SS" exactly.
bool ParseISODateTime(const uint8_t* text, VDayMonthYear* date, int32_t* seconds);

// Century base and pivot of two-digit years (from the default century when set).
void GetCenturyWindow(int32_t* base, int32_t* pivot);

}  // namespace oldmosa
