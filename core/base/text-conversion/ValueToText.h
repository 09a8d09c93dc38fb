// Writing numbers, dates, times and durations as text.
#pragma once

#include <cstdint>

#include "core/base/text-conversion/DecimalRecord.h"
#include "core/base/text-conversion/VDayMonthYear.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VTime.h"

namespace oldmosa {

// RealToPString writes up to 80 characters and then the 8 bytes of the real behind them.
constexpr int32_t kRealPStringSize = 81 + 8;

// Destinations are 81-byte length-prefixed buffers unless said otherwise.
void LongToPString(int32_t value, uint8_t* dest);
void LongToPString2(uint8_t* dest, int32_t value);
void LongPtrToPString(const int32_t* value, uint8_t* dest);
// Destination of 32 bytes. With the flag: "0x" and 4 or 8 digits.
void LongToHexPString(uint32_t value, uint8_t* dest, bool prefixed);
void ByteToHexCString(uint8_t value, char* dest);      // 3 bytes
void WordToHexCString(uint16_t value, char* dest);     // 5 bytes
void LongToHexHalves(uint32_t value, char* dest);      // 9 bytes

void RealToDecimalPString(const decform& form, const double* value, uint8_t* dest);
// Destination of kRealPStringSize bytes. useDot: '.' as the separator, else the system's.
// noiseDigits of 0 or less means 5.
void RealToPString(const double* value, uint8_t* dest, bool useDot, int32_t noiseDigits);
// With the noise digits of the current database's structure description (5 without one).
void RealToPStringForDatabase(const double* value, uint8_t* dest, bool useDot);
// noiseDigits: word 39 of the database's structure description, 0 without a database.
void RealToStringForDatabase(int32_t noiseDigits, double value, mosa::VString& out, bool useDot);

void DateTimeToISOPString(const VDayMonthYear& date, uint8_t* dest, int32_t seconds);
void TimeToPString(int32_t seconds, uint8_t* dest, int16_t format);
void DateToStringByFormat(const mosa::VTime& time, int16_t format, mosa::VString& out, bool localTime);
void DateToPString(const VDayMonthYear& date, uint8_t* dest, int16_t format);
void DateTimeToString(const VDayMonthYear& date, int32_t seconds, int16_t format, mosa::VString& out);
void DurationToString(const mosa::VDuration& duration, int16_t format, mosa::VString& out);
void DurationToColumnString(const mosa::VDuration& duration, int16_t format, mosa::VString& out);

// Date and time texts of the system's own formats (styles 0 short, 1 medium, 2 long) for the
// current locale (3: the full date); an empty text for a null moment.
void FormatDateByOS(const mosa::VTime& time, int32_t style, mosa::VString& out);
void FormatTimeByOS(const mosa::VTime& time, int32_t style, mosa::VString& out);
// The system's form of a duration: the hours (not wrapped at a day), the minutes and, unless
// the style is 0, the seconds, joined by the separator of the system's time form.
void FormatDurationByOS(const mosa::VDuration& duration, int32_t style, mosa::VString& out);

}  // namespace oldmosa
