// Files, folders, values, arrays, dates and colours between the two libraries; resource forks.
#include "resources/glue/LibraryConversions.h"

#include <memory>
#include <string>

#include "core/base/files/VFile.h"
#include "core/base/files/VFolder.h"
#include "core/base/strings/ClassicTextBridge.h"
#include "core/base/strings/VUniString.h"
#include "core/base/system/ToolboxHost.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/base/text-conversion/PStringText.h"
#include "core/base/values/VArrayNumeric.h"
#include "core/base/values/VArrayString.h"
#include "core/base/values/VBigLong.h"
#include "core/base/values/VScalarValues.h"
#include "core/graphics/VZkPictureContainer.h"
#include "platform/mac/files/ColonPath.h"
#include "platform/mac/resources/ResourceManager.h"
#include "platform/mosa/core/VBoolean.h"
#include "platform/mosa/core/VEmpty.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VReal.h"
#include "platform/mosa/graphics/VPictureData.h"
#include "resources/glue/VBlobWithMacHandle.h"

namespace {

constexpr OSErr kFileNotFound = -43;
constexpr OSErr kMapReadError = -199;

bool RefOf(const mosa::VFile* file, FSRef* ref) {
  if (file == nullptr || file->GetPath().IsEmpty()) return false;
  Boolean isFolder = false;
  return FSPathMakeRef(reinterpret_cast<const UInt8*>(file->GetPath().GetPosixPath().c_str()), ref, &isFolder) ==
             noErr &&
         !isFolder;
}

mosa::VString Utf8(const std::string& utf8) {
  mosa::VString s;
  s.FromUTF8(utf8);
  return s;
}

std::u16string Units(const std::string& utf8) { return std::u16string(Utf8(utf8).View()); }

// The POSIX path of an older file or folder: from its reference, else from its colon path.
bool OldPosixPath(oldmosa::VPath& path, std::string& out) {
  oldmosa::VText text;
  if (path.GetPOSIXPath(text)) {
    mosa::VString units;
    oldmosa::VStringFromClassicText(text, units);
    out = units.ToUTF8();
    return !out.empty();
  }
  path.GetPath(text);
  mosa::VString units;
  oldmosa::VStringFromClassicText(text, units);
  return !units.IsEmpty() && MacColonToPOSIXPath(units.ToUTF8(), &out) == noErr;
}

}  // namespace

// ---- Resource forks

OSErr CreateResourceFork(const mosa::VFile* file, bool dataFork) {
  if (file == nullptr) return noErr;
  FSRef ref;
  if (!RefOf(file, &ref)) return kFileNotFound;
  HFSUniStr255 fork{};
  if (dataFork)
    FSGetDataForkName(&fork);
  else
    FSGetResourceForkName(&fork);
  return FSCreateResourceFork(&ref, fork.length, fork.unicode, 0);
}

OSErr OpenResourceFork(const mosa::VFile* file, int8_t permission, int16_t* outRefNum, bool* outAlreadyOpen) {
  if (outRefNum != nullptr) *outRefNum = -1;
  if (outAlreadyOpen != nullptr) *outAlreadyOpen = false;
  if (file == nullptr) return kMapReadError;
  FSRef ref;
  if (!RefOf(file, &ref)) return kFileNotFound;
  Boolean open = false;
  ResFileRefNum refNum = -1;
  FSResourceFileAlreadyOpen(&ref, &open, &refNum);
  if (outAlreadyOpen != nullptr) *outAlreadyOpen = open != 0;
  OSErr err = noErr;
  if (!open || permission != 0) {
    HFSUniStr255 fork{};
    FSGetResourceForkName(&fork);
    refNum = -1;
    err = FSOpenResourceFile(&ref, fork.length, fork.unicode, permission, &refNum);
    if (refNum == -1) {
      // The resources may live in the data fork.
      err = FSOpenResourceFile(&ref, 0, nullptr, permission, &refNum);
      if (refNum == -1 && err == noErr) err = kMapReadError;
    }
  }
  if (outRefNum != nullptr) *outRefNum = refNum;
  return err;
}

bool GetFileFSSpec(const mosa::VFile* file, FSSpec* outSpec) {
  FSRef ref;
  if (outSpec == nullptr || !RefOf(file, &ref)) return false;
  return FSGetCatalogInfo(&ref, 0, nullptr, nullptr, outSpec, nullptr) == noErr;
}

// ---- Files and folders

oldmosa::VFolder* FolderToOldFolder(const mosa::VFolder& folder) {
  const std::string& posix = folder.GetPath().GetPosixPath();
  if (posix.empty()) return nullptr;
  FSRef ref;
  Boolean isFolder = false;
  if (FSPathMakeRef(reinterpret_cast<const UInt8*>(posix.c_str()), &ref, &isFolder) == noErr && isFolder)
    return new oldmosa::VFolder(ref);
  std::string colon;
  if (MacPOSIXToColonPath(posix, true, &colon) != noErr) return nullptr;
  std::u16string units = Units(colon);
  oldmosa::VText text;
  text.FromUniChars(units.data(), 0, int32_t(units.size()), nullptr);
  return new oldmosa::VFolder(text);
}

oldmosa::VFile* FileToOldFile(const mosa::VFile& file) {
  FSRef ref;
  if (RefOf(&file, &ref)) return new oldmosa::VFile(ref, 0, 0);
  const std::string& posix = file.GetPath().GetPosixPath();
  std::string colon;
  if (posix.empty() || MacPOSIXToColonPath(posix, false, &colon) != noErr) return nullptr;
  std::u16string units = Units(colon);
  return new oldmosa::VFile(units.c_str(), 0, 0);
}

mosa::VFolder* OldFolderToFolder(oldmosa::VFolder& folder) {
  std::string posix;
  if (!OldPosixPath(folder, posix)) return nullptr;
  return new mosa::VFolder(mosa::VFilePath(posix, true));
}

mosa::VFile* OldFileToFile(oldmosa::VFile& file) {
  std::string posix;
  if (!OldPosixPath(file, posix)) return nullptr;
  return new mosa::VFile(mosa::VFilePath(posix));
}

// ---- Values

mosa::VValue* OldValueToValue(const oldmosa::VValue& value) {
  switch (value.GetValueKind()) {
    case oldmosa::kValueKind_Empty: return new mosa::VEmpty();
    case oldmosa::kValueKind_Boolean: return new mosa::VBoolean(value.GetBoolean(-1));
    case oldmosa::kValueKind_Word:  // the framework has no 16-bit value: a long
    case oldmosa::kValueKind_Long: return new mosa::VLong(value.GetLong(-1));
    case oldmosa::kValueKind_Real: return new mosa::VReal(value.GetReal(-1));
    case oldmosa::kValueKind_Hour: return new mosa::VDuration(int64_t(value.GetHour(-1)) * 1000);
    case oldmosa::kValueKind_Date: {
      oldmosa::VDayMonthYear date;
      value.GetDate(date, -1);
      auto* time = new mosa::VTime();
      if (date.day != 0 || date.month != 0 || date.year != 0) time->FromUTCTime(date.year, date.month, date.day);
      return time;
    }
    case oldmosa::kValueKind_String: {
      auto* text = new mosa::VString();
      oldmosa::VStringFromClassicText(static_cast<const oldmosa::VString&>(value), *text);
      return text;
    }
    case oldmosa::kValueKind_Blob: {
      auto& blob = const_cast<oldmosa::VBlob&>(static_cast<const oldmosa::VBlob&>(value));
      auto* result = new VBlobWithMacHandle();
      const void* bytes = blob.LockData();
      if (bytes != nullptr && blob.GetLength() > 0) result->PutData(bytes, blob.GetLength(), 0);
      if (bytes != nullptr) blob.UnlockData();
      result->SetNull(false);
      return result;
    }
    default: return nullptr;
  }
}

oldmosa::VValue* ValueToOldValue(const mosa::VValue& value, bool forPrinting) {
  const auto* single = dynamic_cast<const mosa::VValueSingle*>(&value);
  switch (value.GetValueKind()) {
    case mosa::VK_EMPTY: return new oldmosa::VEmpty();
    case mosa::VK_BOOLEAN: return single ? new oldmosa::VBoolean(single->GetBoolean()) : nullptr;
    case mosa::VK_BYTE:
    case mosa::VK_WORD: return single ? new oldmosa::VWord(single->GetWord()) : nullptr;
    case mosa::VK_LONG: return single ? new oldmosa::VLong(single->GetLong()) : nullptr;
    case mosa::VK_LONG8: return single ? new oldmosa::VLong8(single->GetLong8()) : nullptr;
    case mosa::VK_REAL:
    case mosa::VK_FLOAT: return single ? new oldmosa::VReal(single->GetReal()) : nullptr;
    case mosa::VK_TIME: {
      const auto& time = static_cast<const mosa::VTime&>(value);
      oldmosa::VDayMonthYear date;
      if (!time.IsNull()) {
        int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
        time.GetUTCTime(year, month, day, hour, minute, second, ms);
        date = {int16_t(day), int16_t(month), int16_t(year)};
      }
      return new oldmosa::VDate(date);
    }
    case mosa::VK_DURATION:
      return new oldmosa::VHour(int32_t(static_cast<const mosa::VDuration&>(value).ConvertToMilliseconds() / 1000));
    case mosa::VK_STRING: {
      auto* text = new oldmosa::VText();
      oldmosa::SetClassicValueFromVString(*text, static_cast<const mosa::VString&>(value));
      return text;
    }
    case mosa::VK_IMAGE: {
      auto* picture = new VZkPictureContainer(static_cast<const mosa::VPicture&>(value));
      picture->SetPrintingFlag(forPrinting ? 1 : 0);
      return picture;
    }
    default: return nullptr;
  }
}

// ---- Arrays

int32_t CopyLongsToOldArray(const std::vector<int32_t>& values, oldmosa::VArrayLong& target, bool append) {
  if (!append) target.Clear();
  for (int32_t v : values) target.AppendLong(v, false);
  return target.GetCount();
}

int32_t CopyStringsToOldArray(const std::vector<mosa::VString>& values, oldmosa::VArrayString& target, bool append) {
  if (!append) target.Clear();
  for (const mosa::VString& v : values) {
    oldmosa::VText text;
    text.FromUniChars(v.View().data(), 0, v.GetLength(), nullptr);
    target.AppendString(text, false);
  }
  return target.GetCount();
}

int32_t CopyOldArrayToStrings(const oldmosa::VArrayString& source, std::vector<mosa::VString>& target, bool append) {
  if (!append) target.clear();
  for (int32_t i = 1; i <= source.GetCount(); ++i) {
    oldmosa::VText text;
    source.GetString(text, nullptr, i);
    mosa::VString units;
    oldmosa::VStringFromClassicText(text, units);
    target.push_back(units);
  }
  return int32_t(target.size());
}

void DateAndTimeToTime(const oldmosa::VDayMonthYear& date, int32_t secondsOfDay, mosa::VTime& out) {
  out.FromLocalTime(date.year, date.month, date.day, secondsOfDay / 3600, secondsOfDay / 60 % 60, secondsOfDay % 60, 0);
}

// ---- Colours

mosa::VColor RGBColorToVColor(const RGBColor& color) {
  mosa::VColor c;
  c.red = uint8_t(color.red & 0xFF);
  c.green = uint8_t(color.green & 0xFF);
  c.blue = uint8_t(color.blue & 0xFF);
  c.alpha = 255;
  return c;
}

RGBColor VColorToRGBColor(const mosa::VColor& color) {
  return RGBColor{uint16_t(color.red * 257), uint16_t(color.green * 257), uint16_t(color.blue * 257)};
}

// ---- Texts and codes

void GetIndexedStringOrDefault(int16_t listId, int16_t item, mosa::VString& out, const char* defaultText) {
  uint8_t text[256];
  oldmosa::GetIndexedPString(text, listId, item);
  if (text[0] != 0 || defaultText == nullptr)
    out = oldmosa::PStringToVString(text);
  else
    out = Utf8(defaultText);
}

int32_t OldAlignmentToFramework(int32_t code, bool useDefault) {
  switch (code) {
    case 8:
    case 10: return 0;
    case 9: return 2;
    case 11: return 1;
    default: break;
  }
  if (!useDefault) return 4;
  oldmosa::IToolboxHost& host = oldmosa::GetToolboxHost();
  return host.IsRightToLeftInterface() && !host.IgnoreRightToLeft() ? 2 : 0;
}

mosa::VPicture* BlobToPicture(const mosa::VBlob& blob) {
  int64_t size = blob.GetSize();
  if (size <= 0) return nullptr;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (blob.GetData(bytes.data(), size, 0) != mosa::VE_OK) return nullptr;
  mosa::VPictureData* data = mosa::VPictureData::NewFromPICT(bytes.data(), bytes.size());
  if (data == nullptr) return nullptr;
  auto* picture = new mosa::VPicture(data);
  mosa::ReleaseRefCountable(&data);
  return picture;
}
