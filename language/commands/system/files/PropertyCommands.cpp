// Locked and invisible flags and the creation and modification dates of a document. The
// creation date and the locked flag live in the file's sidecar.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "language/commands/system/files/DocumentCommands.h"
#include "language/commands/system/files/FileHelpers.h"
#include "language/runtime/DocumentParameters.h"
#include "language/values/LanguageErrors.h"
#include "platform/mac/files/AppleDouble.h"
#include "platform/mac/files/FileManager.h"

namespace {

// Seconds from 1970-01-01 to 2000-01-01, the sidecar's origin.
constexpr int64_t kSidecarEpoch = 946684800;

void SplitLocalTime(int64_t seconds, DateValue& date, int32_t& time) {
  const time_t t = time_t(seconds);
  tm local{};
  localtime_r(&t, &local);
  date = DateValue{int16_t(local.tm_mday), int16_t(local.tm_mon + 1), int16_t(local.tm_year + 1900)};
  time = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

int64_t JoinLocalTime(const DateValue& date, int32_t time) {
  tm local{};
  local.tm_year = date.year - 1900;
  local.tm_mon = date.month - 1;
  local.tm_mday = date.day;
  local.tm_sec = time;
  local.tm_isdst = -1;
  return int64_t(mktime(&local));
}

bool IsInvisible(const MacAppleDouble& sidecar, const std::string& name) {
  if (!name.empty() && name[0] == '.') return true;
  return sidecar.hasFinderInfo && ((sidecar.finderInfo[8] << 8 | sidecar.finderInfo[9]) & kIsInvisible) != 0;
}

void GetDocumentProperties(CommandCallBlock& call, int32_t) {
  HeldItem<mosa::VFile> held;
  bool locked = false, invisible = false;
  DateValue created{0, 0, 0}, modified{0, 0, 0};
  int32_t createdAt = 0, modifiedAt = 0;
  bool ok = GetFileParameter(call, 1, true, held.item);
  if (ok) {
    const std::string posix = held.item->GetPath().GetPosixPath();
    MacAppleDouble sidecar;
    struct stat st;
    OSErr code = MacReadSidecar(posix, &sidecar);
    if (code == noErr && ::stat(posix.c_str(), &st) != 0) code = MacErrnoToOSErr(errno);
    if (code == noErr) {
      locked = sidecar.hasAttributes && (sidecar.attributes & kAppleDoubleLockedBit) != 0;
      invisible = IsInvisible(sidecar, held.item->GetName().ToUTF8());
      const int64_t creation = sidecar.hasDates && sidecar.dates[0] != kAppleDoubleUnknownDate
                                   ? int64_t(sidecar.dates[0]) + kSidecarEpoch
                                   : int64_t(st.st_mtime);
      SplitLocalTime(creation, created, createdAt);
      SplitLocalTime(int64_t(st.st_mtime), modified, modifiedAt);
    } else {
      ThrowErrorWithFile(call.block, 75, code, LanguagePathOf(held.item->GetPath()));
      ok = false;
    }
  }
  call.SetBooleanParameter(2, locked);
  call.SetBooleanParameter(3, invisible);
  call.SetDateParameter(4, created);
  call.SetTimeParameter(5, createdAt);
  call.SetDateParameter(6, modified);
  call.SetTimeParameter(7, modifiedAt);
  call.SetOKVariable(ok);
}

OSErr WriteTimes(const std::string& posix, int64_t creation, int64_t modification) {
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;  // the last access is never set
  times[1].tv_sec = time_t(modification);
  times[1].tv_nsec = 0;
  if (::utimensat(AT_FDCWD, posix.c_str(), times, 0) != 0) return MacErrnoToOSErr(errno);
  MacAppleDouble sidecar;
  if (OSErr code = MacReadSidecar(posix, &sidecar); code != noErr) return code;
  if (!sidecar.hasDates)
    for (SInt32& date : sidecar.dates) date = kAppleDoubleUnknownDate;
  sidecar.hasDates = true;
  sidecar.dates[0] = SInt32(creation - kSidecarEpoch);
  sidecar.dates[1] = SInt32(modification - kSidecarEpoch);
  return MacWriteSidecar(posix, sidecar);
}

OSErr WriteAttributes(const std::string& posix, bool locked, bool invisible) {
  MacAppleDouble sidecar;
  if (OSErr code = MacReadSidecar(posix, &sidecar); code != noErr) return code;
  sidecar.hasAttributes = true;
  sidecar.attributes = locked ? (sidecar.attributes | kAppleDoubleLockedBit) : (sidecar.attributes & ~UInt32(kAppleDoubleLockedBit));
  sidecar.hasFinderInfo = true;
  uint16_t flags = uint16_t(sidecar.finderInfo[8] << 8 | sidecar.finderInfo[9]);
  flags = invisible ? uint16_t(flags | kIsInvisible) : uint16_t(flags & ~kIsInvisible);
  sidecar.finderInfo[8] = UInt8(flags >> 8);
  sidecar.finderInfo[9] = UInt8(flags);
  return MacWriteSidecar(posix, sidecar);
}

void SetDocumentProperties(CommandCallBlock& call, int32_t) {
  HeldItem<mosa::VFile> held;
  if (!GetFileParameter(call, 1, true, held.item)) {
    call.SetOKVariable(false);
    return;
  }
  const bool locked = call.GetBooleanParameter(2), invisible = call.GetBooleanParameter(3);
  DateValue createdOn{}, modifiedOn{};
  call.GetDateParameter(4, createdOn);
  const int32_t createdAt = call.GetTimeParameter(5);
  call.GetDateParameter(6, modifiedOn);
  const int32_t modifiedAt = call.GetTimeParameter(7);
  const std::string posix = held.item->GetPath().GetPosixPath();
  const int64_t creation = JoinLocalTime(createdOn, createdAt), modification = JoinLocalTime(modifiedOn, modifiedAt);
  // A locked file's times cannot change: unlock first, or lock last.
  OSErr code = noErr;
  if (!locked) {
    code = WriteAttributes(posix, locked, invisible);
    if (code == noErr) code = WriteTimes(posix, creation, modification);
  } else {
    code = WriteTimes(posix, creation, modification);
    if (code == noErr) code = WriteAttributes(posix, locked, invisible);
  }
  if (code != noErr) ThrowErrorWithFile(call.block, 75, code, LanguagePathOf(held.item->GetPath()));
  call.SetOKVariable(code == noErr);
}

}  // namespace

const DocumentCommandEntry* PropertyCommandTable() {
  static const DocumentCommandEntry table[] = {
      {477, &GetDocumentProperties}, {478, &SetDocumentProperties}, {0, nullptr}};
  return table;
}
