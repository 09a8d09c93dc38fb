#include "language/runtime/CommandServices.h"

#include "core/base/system/StructureServices.h"
#include "language/runtime/LanguageContexts.h"
#include "language/runtime/dialogs/ZkDialogs.h"
#include "language/values/ValueCell.h"
#include "platform/mac/windows/MacWindows.h"
#include "platform/mosa/core/VTextConverters.h"

namespace {

constexpr WindowClass kUnlistedClassA = 9;
constexpr WindowClass kUnlistedClassB = 21;
constexpr WindowClass kUnreadableClass = 13;
constexpr int32_t kClipboardWindowOptions = 72;

oldmosa::VZkDatabase* gProgramDialogDatabase = nullptr;

WindowRef FirstListedFrom(WindowRef window) {
  // The window list is finite; a bound keeps a damaged list from looping.
  for (int32_t guard = 0; window != nullptr && guard < 100000; ++guard, window = GetNextWindow(window)) {
    if (IsListedWindow(window)) return window;
  }
  return nullptr;
}

}  // namespace

bool IsListedWindow(WindowRef window) {
  if (window == nullptr) return false;
  WindowClass windowClass = 0;
  if (GetWindowClass(window, &windowClass) != noErr) windowClass = kUnreadableClass;
  if (windowClass == kUnlistedClassA || windowClass == kUnlistedClassB) return false;
  for (WindowRef w = GetWindowList(); w != nullptr; w = GetNextWindow(w)) {
    if (w == window) return true;
  }
  return false;
}

WindowRef GetFirstListedWindow(WindowRef& cursor) {
  cursor = FirstListedFrom(GetWindowList());
  return cursor;
}

WindowRef GetNextListedWindow(WindowRef& cursor) {
  cursor = cursor != nullptr ? FirstListedFrom(GetNextWindow(cursor)) : nullptr;
  return cursor;
}

int32_t WindowRefFromWindow(WindowRef window) {
  return window != nullptr ? int32_t(WindowRefToID(window)) : 0;
}

WindowRef WindowFromWindowRef(int32_t reference) {
  return reference != 0 ? WindowRefFromID(UInt32(reference)) : nullptr;
}

void SetProgramDialogDatabase(oldmosa::VZkDatabase* database) { gProgramDialogDatabase = database; }

oldmosa::VZkDatabase* GetProgramDialogDatabase() { return gProgramDialogDatabase; }

void ShowClipboardWindow() {
  const mosa::VString name("CLIPBOARD");
  if (VZkFormDialog* open = VZkFormDialog::FindByName(name)) {
    open->Select();
    open->Release();
    return;
  }
  oldmosa::VZkDialog* dialog = oldmosa::VZkDialog::CreateInDatabase(gProgramDialogDatabase, name, nullptr);
  if (dialog == nullptr) return;
  dialog->SetName(name);
  dialog->OpenWithStyle(0, nullptr, kClipboardWindowOptions, 0);
  dialog->Release();
}

void DateTimeRecordToVTime(const DateTimeRecord& record, mosa::VTime& time) {
  time.FromSystemTime();
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
  time.GetLocalTime(year, month, day, hour, minute, second, millisecond);
  time.FromLocalTime(record.year, record.month, record.day, record.hour, record.minute, record.second, millisecond);
}

void VTimeToDateTimeRecord(const mosa::VTime& time, DateTimeRecord& record) {
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
  time.GetLocalTime(year, month, day, hour, minute, second, millisecond);
  record.year = int16_t(year);
  record.month = int16_t(month);
  record.day = int16_t(day);
  record.hour = int16_t(hour);
  record.minute = int16_t(minute);
  record.second = int16_t(second);
  // Day of the week from 1 (Sunday), from the days since 1970-01-01 (a Thursday).
  const int64_t localSeconds = time.GetStamp() / 1000 + time.GetLocalOffsetSeconds();
  int64_t days = localSeconds >= 0 ? localSeconds / 86400 : (localSeconds - 86399) / 86400;
  record.dayOfWeek = int16_t(((days + 4) % 7 + 7) % 7 + 1);
}

void TimeParameterToRecord(const CommandCallBlock& call, int32_t n, DateTimeRecord& record) {
  const int32_t seconds = call.GetTimeParameter(n);
  record.hour = int16_t(seconds / 3600);
  record.minute = int16_t((seconds % 3600) / 60);
  record.second = int16_t(seconds % 60);
}

void DateParameterToRecord(const CommandCallBlock& call, int32_t n, DateTimeRecord& record) {
  DateValue date{};
  call.GetDateParameter(n, date);
  record.year = date.year;
  record.month = date.month;
  record.day = date.day;
}

size_t ParseTextBOM(mosa::CharSet& charSet, const void* bytes, size_t length) {
  switch (charSet) {
    case mosa::VTC_UTF_16_BIGENDIAN:
    case mosa::VTC_UTF_16_SMALLENDIAN:
    case mosa::VTC_UTF_32_BIGENDIAN:
    case mosa::VTC_UTF_32_SMALLENDIAN:
    case mosa::VTC_UTF_8:
      break;
    default:
      return 0;
  }
  mosa::CharSet found = charSet;
  size_t size = 0;
  if (bytes == nullptr || !mosa::VTextConverters::ParseBOM(bytes, length, found, size)) return 0;
  charSet = found;
  return size;
}

uint8_t ValueKindOfFieldType(uint8_t type, int32_t alphaLength, bool unicode, int32_t& width) {
  width = alphaLength;
  switch (type) {
    case kValueString:
    case kValueText:
    case kValueFixedString:
    case kValueUnicode:
      if (unicode) {
        width = 0;
        return kValueUnicode;
      }
      if (type != kValueString) return type;
      width = alphaLength != 0 ? alphaLength : 32;
      return kValueFixedString;
    case 1:
    case 35:
      width = 0;
      return kValueReal;
    default:
      return type;
  }
}

uint8_t GetFieldValueKind(VDBLanguageContext* context, const oldmosa::VDBZkTableProxy* proxy, int16_t field,
                          int32_t& width) {
  int32_t alphaLength = 0;
  const uint8_t type = proxy != nullptr ? proxy->GetFieldType(field, &alphaLength) : uint8_t(kValueUndefined);
  const bool unicode = context != nullptr && context->GetRoot() != nullptr && context->GetRoot()->IsUnicodeMode();
  return ValueKindOfFieldType(type, alphaLength, unicode, width);
}
