// Built-in commands on text, numbers, conversions and dates, installed into the dispatcher.
#pragma once

#include <cstdint>

#include "language/values/ValueCell.h"
#include "platform/mosa/core/VString.h"

struct CommandCallBlock;

// Installs every command of this library (called at start-up beside the runtime's services);
// false when a number has no implementation slot in the dispatcher's table.
bool InstallDataCommands();

// Whether parameter n is a star mark (an operator cell carrying code 3).
bool IsStarParameter(const CommandCallBlock& call, int32_t n);

// The text-to-number scan: the text with surrounding white space removed and the given
// separator (empty: the system's) turned into a number; 0 when no digit is found.
double ScanTextToNumber(const char16_t* text, int32_t length, const char16_t* separator, int32_t separatorLength);

// y + years, m + months and d + days as the language adds to a date (16-bit arithmetic).
DateValue AddToDate(const DateValue& date, int32_t years, int32_t months, int32_t days);

// The character set that parameter n designates (a MIB number, a charset code or an IANA name);
// VTC_UNKNOWN when none.
mosa::CharSet GetCharSetParameter(const CommandCallBlock& call, int32_t n);
// The encoding and pattern commands; false for another number.
bool RunEncodingCommand(CommandCallBlock& call);
// Patterns compiled so far on this thread.
int64_t CountPatternCompilations();
