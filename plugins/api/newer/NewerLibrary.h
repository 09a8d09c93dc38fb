// Inside the newer plug-in library: its state (one set per plug-in), the host call and the
// copies of UTF-16 texts into and out of the block's text areas.
#pragma once

#include <cstdint>

#include "plugins/api/newer/NewerPluginAPI.h"

namespace newerlib {

extern PluginCallProcEx gCallZk;  // the host's newer call-back, from the init block
extern int16_t sErrorCode;        // the last error

// Sends the negated selector with the block. Without a call-back (before init) nothing is
// called and the block's error word says -1.
void CallHost(int16_t selector, PluginCallBlockEx& block);

// Byte budgets of a text area: a whole area (255 units) and the short form (127 units).
constexpr int32_t kTextBudget = 512;
constexpr int32_t kShortTextBudget = 256;

// Copies a zero-terminated text into a text area, unit by unit while more than 2 bytes of
// the budget remain, and terminates it; a null text gives the empty text.
void TextToBlock(const PA_Unichar* text, PA_Unichar* area, int32_t budget);
// Widens each byte with its sign into one unit, at most 255, and terminates.
void BytesToBlock(const char* text, PA_Unichar* area);
// Copies a text area into the caller's buffer (which holds 256 units); nothing for null.
void TextFromBlock(const PA_Unichar* area, PA_Unichar* buffer);

}  // namespace newerlib
