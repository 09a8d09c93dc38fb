// Small services shared by commands: the windows the language lists, date-time records, the
// byte-order mark of text read from documents, and the value kind a variable needs to hold a
// field's value.
#pragma once

#include <cstddef>
#include <cstdint>

#include "language/runtime/CommandCalls.h"
#include "platform/mac/MacTypes.h"
#include "platform/mac/windows/MacWindows.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VTime.h"

namespace oldmosa {
class VDBZkTableProxy;
class VZkDatabase;
}

// ---- Windows: the native windows in window-list order, classes 9 and 21 left out.
bool IsListedWindow(WindowRef window);
WindowRef GetFirstListedWindow(WindowRef& cursor);
WindowRef GetNextListedWindow(WindowRef& cursor);
// The language's window references: the window server's 32-bit ids, never pointers.
int32_t WindowRefFromWindow(WindowRef window);
WindowRef WindowFromWindowRef(int32_t reference);

// ---- Clipboard window
// The program's dialog database, where the "CLIPBOARD" form lives (set with the database
// bridge's dialog database).
void SetProgramDialogDatabase(oldmosa::VZkDatabase* database);
oldmosa::VZkDatabase* GetProgramDialogDatabase();
// Brings the open clipboard dialog to the front, or opens it (modeless, no parent).
void ShowClipboardWindow();

// ---- Dates and times
// The current time with its local second, minute, hour, day, month and year from the record.
void DateTimeRecordToVTime(const DateTimeRecord& record, mosa::VTime& time);
void VTimeToDateTimeRecord(const mosa::VTime& time, DateTimeRecord& record);
// Parameter n as seconds into hour, minute and second; the other fields stay.
void TimeParameterToRecord(const CommandCallBlock& call, int32_t n, DateTimeRecord& record);
// Parameter n as a date into year, month and day; the other fields stay.
void DateParameterToRecord(const CommandCallBlock& call, int32_t n, DateTimeRecord& record);

// ---- Text
// For the Unicode sets (1, 2, 3, 4, 7) a byte-order mark at the start selects the set it
// designates; answers the mark's length (0 when none or for other sets).
size_t ParseTextBOM(mosa::CharSet& charSet, const void* bytes, size_t length);

// ---- Fields
// The value kind for a field's language type and alpha length, in or outside Unicode mode.
uint8_t ValueKindOfFieldType(uint8_t type, int32_t alphaLength, bool unicode, int32_t& width);
// The value kind a variable of the context needs for the field's value, with its width.
uint8_t GetFieldValueKind(VDBLanguageContext* context, const oldmosa::VDBZkTableProxy* proxy, int16_t field,
                          int32_t& width);
