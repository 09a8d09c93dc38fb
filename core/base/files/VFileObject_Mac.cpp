// Platform objects of files and folders over the File Manager.
#include "core/base/files/VFileObject_Mac.h"

#include <cstring>
#include <string>

#include "core/base/files/VFile.h"
#include "core/base/files/VFileTypeRegistry.h"
#include "core/base/files/VFolder.h"
#include "platform/mac/files/ColonPath.h"

namespace oldmosa {

namespace {

VFileTypeRegistry* gRegistry = nullptr;

// Name units for the File Manager calls: at most 255.
bool NameUnits(const VString& name, std::u16string& units) {
  units = PathUnits(name);
  return units.size() <= 255;
}

VError Report(OSErr err, VFileErrorStack* stack) { return ReportSystemError(err, stack); }

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
}

}  // namespace

VFileTypeRegistry* GetFileTypeRegistry() { return gRegistry; }
void SetFileTypeRegistry(VFileTypeRegistry* registry) { gRegistry = registry; }

VFileObject_Mac::~VFileObject_Mac() { DropNameAndParent(); }

void VFileObject_Mac::DropNameAndParent() {
  delete fName;
  fName = nullptr;
  delete fParent;
  fParent = nullptr;
}

bool VFileObject_Mac::Resolve(bool* outIsFolder) {
  FSCatalogInfo info{};
  if (fResolved) {
    fResolved = FSGetCatalogInfo(&fRef, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr) == noErr;
    if (fResolved && outIsFolder != nullptr) *outIsFolder = (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
    return fResolved;
  }
  FSRef parentRef;
  if (fName != nullptr && fParent != nullptr && fParent->GetPlatform().GetRefIfResolved(parentRef)) {
    std::u16string units;
    FSRef ref;
    if (NameUnits(*fName, units) &&
        FSMakeFSRefUnicode(&parentRef, units.size(), reinterpret_cast<const UniChar*>(units.data()), 0, &ref) ==
            noErr &&
        FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr) == noErr) {
      fRef = ref;
      if (outIsFolder != nullptr) *outIsFolder = (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
      DropNameAndParent();
      fResolved = true;
    }
  }
  return fResolved;
}

bool VFileObject_Mac::GetRefIfResolved(FSRef& out) const {
  out = fRef;
  return fResolved;
}

void VFileObject_Mac::CopyFrom(const VFileObject_Mac& other) {
  DropNameAndParent();
  fResolved = other.fResolved;
  fRef = other.fRef;
  if (other.fParent != nullptr) fParent = new VFolder(*other.fParent);
  if (other.fName != nullptr) fName = new VText(*other.fName);
}

bool VFileObject_Mac::HFSPathToRef(const VString& text, FSRef& outRef) {
  std::u16string units = PathUnits(text);
  if (units.empty() || units.size() > 2048) return false;
  std::string posix;
  if (MacColonToPOSIXPath(PathUnitsToUTF8(units), &posix) != noErr) return false;
  return FSPathMakeRef(reinterpret_cast<const UInt8*>(posix.c_str()), &outRef, nullptr) == noErr;
}

bool VFileObject_Mac::RefToPath(const FSRef& ref, VString& out, int32_t style) {
  SetPathUnits(out, u"");
  std::string path;
  OSErr err = style == 1 ? MacRefToColonPath(&ref, &path) : MacRefToPOSIXPath(&ref, &path);
  if (err != noErr) return false;
  out.FromUniChars(nullptr, 0, 0, nullptr);
  SetPathUnits(out, PathUTF8ToUnits(path));
  return true;
}

VError VFileObject_Mac::SetFromPath(const VString& text) {
  FSRef ref;
  if (HFSPathToRef(text, ref)) {
    DropNameAndParent();
    fRef = ref;
    fResolved = true;
    return 0;
  }
  DropNameAndParent();
  fResolved = false;
  VText parentPath;
  VPath::ParentPathOf(text, parentPath, 1);
  if (PathUnits(parentPath) != PathUnits(text) && HFSPathToRef(parentPath, ref)) {
    fParent = new VFolder(ref);
    fName = new VText;
    VPath::ExtractName(text, *fName, true);
    return 0;
  }
  return -3;
}

VError VFileObject_Mac::SetFromFolderAndName(const VFolder& folder, const VString& name) {
  DropNameAndParent();
  fResolved = false;
  FSRef parentRef;
  if (!folder.GetPlatform().GetRefIfResolved(parentRef)) return kErrNothing;
  std::u16string units;
  if (!NameUnits(name, units)) return Report(bdNamErr, nullptr);
  OSErr err = FSMakeFSRefUnicode(&parentRef, units.size(), reinterpret_cast<const UniChar*>(units.data()), 0, &fRef);
  if (err == noErr) {
    fResolved = true;
  } else if (err == fnfErr) {
    fParent = new VFolder(folder);
    fName = new VText;
    fName->DoFromString(name);
  }
  return Report(err, nullptr);
}

VError VFileObject_Mac::SetFromFSSpec(const FSSpec& spec) {
  DropNameAndParent();
  fResolved = false;
  OSErr err = FSpMakeFSRef(&spec, &fRef);
  if (err == noErr) {
    fResolved = true;
  } else if (err == fnfErr) {
    fParent = new VFolder(spec.vRefNum, spec.parID, nullptr);
    fName = new VText;
    fName->FromPString(spec.name, kCharSet_Mac);
  }
  return 0;
}

VError VFileObject_Mac::SetFromFSRef(const FSRef& ref) {
  DropNameAndParent();
  fRef = ref;
  fResolved = true;
  return 0;
}

VError VFileObject_Mac::SetMode(uint16_t mode, bool addBits) {
  if (!fResolved) return kErrNothing;
  FSCatalogInfo info{};
  OSErr err = FSGetCatalogInfo(&fRef, kFSCatInfoPermissions, &info, nullptr, nullptr, nullptr);
  if (err == noErr) {
    info.permissions.mode = addBits ? uint16_t(info.permissions.mode | mode) : mode;
    err = FSSetCatalogInfo(&fRef, kFSCatInfoPermissions, &info);
  }
  return Report(err, nullptr);
}

VError VFileObject_Mac::GetMode(uint16_t& out) {
  out = 0;
  if (!fResolved) return kErrNothing;
  FSCatalogInfo info{};
  OSErr err = FSGetCatalogInfo(&fRef, kFSCatInfoPermissions, &info, nullptr, nullptr, nullptr);
  if (err == noErr) out = info.permissions.mode;
  return Report(err, nullptr);
}

VError VFileObject_Mac::Delete() {
  if (!fResolved) return kErrNothing;
  HFSUniStr255 name{};
  FSRef parentRef;
  OSErr err = FSGetCatalogInfo(&fRef, kFSCatInfoNone, nullptr, &name, nullptr, &parentRef);
  if (err == noErr) err = FSDeleteObject(&fRef);
  if (err == noErr) {
    DropNameAndParent();
    fResolved = false;
    fParent = new VFolder(parentRef);
    fName = new VText;
    SetPathUnits(*fName, std::u16string_view(reinterpret_cast<const char16_t*>(name.unicode), name.length));
  }
  return Report(err, nullptr);
}

VError VFileObject_Mac::Rename(const VString& newName) {
  if (!fResolved) return kErrNothing;
  std::u16string units;
  if (!NameUnits(newName, units)) return Report(bdNamErr, nullptr);
  FSRef renamed;
  OSErr err = FSRenameUnicode(&fRef, units.size(), reinterpret_cast<const UniChar*>(units.data()), 0, &renamed);
  if (err == noErr) fRef = renamed;
  return Report(err, nullptr);
}

VFolder* VFileObject_Mac::GetParentFolder() {
  if (fResolved) {
    FSRef parentRef{};
    if (FSGetCatalogInfo(&fRef, kFSCatInfoNone, nullptr, nullptr, nullptr, &parentRef) != noErr) return nullptr;
    static const FSRef kNone{};
    if (std::memcmp(&parentRef, &kNone, sizeof(FSRef)) == 0) return nullptr;  // the root
    return new VFolder(parentRef);
  }
  return fParent != nullptr ? new VFolder(*fParent) : nullptr;
}

// The name is kept in UTF-16: no character is lost to an 8-bit system encoding.
VError VFileObject_Mac::GetName(VString& out) {
  if (fResolved) {
    HFSUniStr255 name{};
    OSErr err = FSGetCatalogInfo(&fRef, kFSCatInfoNone, nullptr, &name, nullptr, nullptr);
    if (err != noErr) return Report(err, nullptr);
    SetPathUnits(out, std::u16string_view(reinterpret_cast<const char16_t*>(name.unicode), name.length));
    return 0;
  }
  if (fName == nullptr) return kErrNothing;
  out.DoFromString(*fName);
  return 0;
}

int16_t VFileObject_Mac::GetVolume() {
  FSCatalogInfo info{};
  if (fResolved)
    return FSGetCatalogInfo(&fRef, kFSCatInfoVolume, &info, nullptr, nullptr, nullptr) == noErr ? info.volume : 0;
  if (fParent != nullptr) return fParent->GetPlatform().GetVolume();
  return 0;
}

bool VFileObject_Mac::GetHFSPath(VString& out) {
  if (fResolved) return RefToPath(fRef, out, 1);
  SetPathUnits(out, u"");
  if (fParent == nullptr || fName == nullptr) return false;
  VText parentPath;
  if (!fParent->GetPlatform().GetHFSPath(parentPath)) return false;
  std::u16string p = PathUnits(parentPath);
  if (p.empty() || p.back() != u':') p += u':';
  p += PathUnits(*fName);
  SetPathUnits(out, p);
  return true;
}

bool VFileObject_Mac::GetPOSIXPath(VString& out) {
  if (fResolved) return RefToPath(fRef, out, 2);
  SetPathUnits(out, u"");
  if (fParent == nullptr || fName == nullptr) return false;
  VText parentPath;
  if (!fParent->GetPlatform().GetPOSIXPath(parentPath)) return false;
  std::u16string p = PathUnits(parentPath);
  if (p.empty() || p.back() != u'/') p += u'/';
  // A '/' inside a name is ':' on the host.
  for (char16_t c : PathUnits(*fName)) p += c == u'/' ? u':' : c;
  SetPathUnits(out, p);
  return true;
}

VError VFileObject_Mac::GetFSSpec(FSSpec& out) {
  std::memset(&out, 0, sizeof(out));
  if (fResolved) return Report(FSGetCatalogInfo(&fRef, kFSCatInfoNone, nullptr, nullptr, &out, nullptr), nullptr);
  FSRef parentRef;
  if (fParent == nullptr || fName == nullptr || !fParent->GetPlatform().GetRefIfResolved(parentRef)) return 0;
  FSCatalogInfo info{};
  if (FSGetCatalogInfo(&parentRef, kFSCatInfoNodeID | kFSCatInfoVolume, &info, nullptr, nullptr, nullptr) != noErr)
    return 0;
  out.vRefNum = info.volume;
  out.parID = SInt32(info.nodeID);
  fName->ToPString(out.name, 63, kCharSet_Mac);
  return 0;
}

int64_t VFileObject_Mac::ConvertDateTime(const UTCDateTime& utc, VDayMonthYear* date, int32_t* time) {
  int64_t seconds = (int64_t(utc.highSeconds) << 32) | utc.lowSeconds;
  if (date != nullptr || time != nullptr) {
    int64_t days = seconds / 86400;
    int64_t y, m, d;
    CivilFromDays(days - 24107, y, m, d);  // 1904-01-01 is 24107 days before 1970-01-01
    if (date != nullptr) {
      date->year = int16_t(y);
      date->month = int16_t(m);
      date->day = int16_t(d);
    }
    if (time != nullptr) *time = int32_t(seconds % 86400);
  }
  return seconds;
}

int64_t VFileObject_Mac::GetModificationDate(VDayMonthYear* date, int32_t* time) {
  if (date != nullptr) *date = VDayMonthYear{};
  if (time != nullptr) *time = 0;
  FSCatalogInfo info{};
  if (!fResolved || FSGetCatalogInfo(&fRef, kFSCatInfoContentMod, &info, nullptr, nullptr, nullptr) != noErr) return 0;
  return ConvertDateTime(info.contentModDate, date, time);
}

int64_t VFileObject_Mac::GetCreationDate(VDayMonthYear* date, int32_t* time) {
  if (date != nullptr) *date = VDayMonthYear{};
  if (time != nullptr) *time = 0;
  FSCatalogInfo info{};
  if (!fResolved || FSGetCatalogInfo(&fRef, kFSCatInfoCreateDate, &info, nullptr, nullptr, nullptr) != noErr) return 0;
  return ConvertDateTime(info.createDate, date, time);
}

VError VFileObject_Mac::GetVolumeSizes(int16_t volume, uint64_t& outTotal, uint64_t& outFree) {
  outTotal = outFree = 0;
  if (volume == 0) return kErrNothing;
  FSVolumeInfo info{};
  OSErr err = FSGetVolumeInfo(volume, 0, nullptr, kFSVolInfoSizes, &info, nullptr, nullptr);
  if (err == noErr) {
    outTotal = info.totalBytes;
    outFree = info.freeBytes;
  }
  return Report(err, nullptr);
}

// ---- VFile_Mac

VFile_Mac::~VFile_Mac() {
  if (fFork != 0) FSCloseFork(fFork);
}

VError VFile_Mac::SetFromPath(const VString& text) {
  fFork = 0;
  return VFileObject_Mac::SetFromPath(text);
}
VError VFile_Mac::SetFromFolderAndName(const VFolder& folder, const VString& name) {
  fFork = 0;
  return VFileObject_Mac::SetFromFolderAndName(folder, name);
}
VError VFile_Mac::SetFromFSSpec(const FSSpec& spec) {
  fFork = 0;
  return VFileObject_Mac::SetFromFSSpec(spec);
}
VError VFile_Mac::SetFromFSRef(const FSRef& ref) {
  fFork = 0;
  return VFileObject_Mac::SetFromFSRef(ref);
}

VError VFile_Mac::Create() {
  if (fResolved) return 0;
  FSRef parentRef;
  VFile* owner = static_cast<VFile*>(fOwner);
  std::u16string units;
  if (fParent == nullptr || fName == nullptr || owner == nullptr || !fParent->GetPlatform().GetRefIfResolved(parentRef))
    return Report(fnfErr, fErrors);
  if (!NameUnits(*fName, units)) return Report(bdNamErr, fErrors);
  uint32_t type = owner->GetType();
  uint32_t macType = type;
  bool stationery = false;
  if (gRegistry != nullptr) {
    if (uint32_t m = gRegistry->GetMacType(type); m != 0) macType = m;
    stationery = gRegistry->IsStationery(type);
  }
  FSCatalogInfo info{};
  FileInfo finder{};
  finder.fileType = macType;
  finder.fileCreator = owner->GetCreator();
  finder.finderFlags = stationery ? kIsStationery : 0;
  std::memcpy(info.finderInfo, &finder, sizeof(finder));
  FSRef ref;
  OSErr err = FSCreateFileUnicode(&parentRef, units.size(), reinterpret_cast<const UniChar*>(units.data()),
                                  kFSCatInfoFinderInfo, &info, &ref, nullptr);
  if (err == noErr) {
    DropNameAndParent();
    fRef = ref;
    fResolved = true;
    fFork = 0;
  }
  return Report(err, fErrors);
}

VError VFile_Mac::ReadTypeAndCreator(uint32_t* outType, uint32_t* outCreator) {
  if (outType != nullptr) *outType = 0;
  if (outCreator != nullptr) *outCreator = 0;
  if (!fResolved) return kErrNothing;
  FSCatalogInfo info{};
  HFSUniStr255 name{};
  OSErr err = FSGetCatalogInfo(&fRef, kFSCatInfoFinderInfo, &info, &name, nullptr, nullptr);
  if (err != noErr) return Report(err, fErrors);
  FileInfo finder;
  std::memcpy(&finder, info.finderInfo, sizeof(finder));
  if (outType != nullptr && gRegistry == nullptr) *outType = finder.fileType;
  if (outType != nullptr && gRegistry != nullptr) {
    VText text;
    SetPathUnits(text, std::u16string_view(reinterpret_cast<const char16_t*>(name.unicode), name.length));
    *outType = gRegistry->GetCodeOfMacType(finder.fileType, (finder.finderFlags & kIsStationery) != 0, &text);
  }
  if (outCreator != nullptr) *outCreator = finder.fileCreator;
  return 0;
}

VError VFile_Mac::OpenFork(int32_t permission, bool resourceFork) {
  if (!fResolved) return kErrNothing;
  if (fFork != 0) return kErrAlreadyOpen;
  if (permission < 1 || permission > 4) return kErrNotImplemented;
  HFSUniStr255 forkName{};
  if (resourceFork)
    FSGetResourceForkName(&forkName);
  else
    FSGetDataForkName(&forkName);
  SInt16 fork = 0;
  OSErr err = FSOpenFork(&fRef, forkName.length, forkName.unicode, SInt8(permission), &fork);
  fFork = err == noErr ? fork : 0;
  return Report(err, fErrors);
}

VError VFile_Mac::CloseFork() {
  if (fFork == 0) return 0;
  OSErr err = FSCloseFork(fFork);
  fFork = 0;
  return Report(err, fErrors);
}

VError VFile_Mac::FlushFork() {
  if (fFork == 0) return 0;
  return Report(FSFlushFork(fFork), fErrors);
}

int64_t VFile_Mac::GetForkPos() {
  SInt64 position = 0;
  if (fFork == 0 || FSGetForkPosition(fFork, &position) != noErr) return -1;
  return position;
}

VError VFile_Mac::SetForkPos(int64_t position, bool fromStart) {
  if (fFork == 0) return kErrNotOpen;
  return Report(FSSetForkPosition(fFork, fromStart ? fsFromStart : fsFromMark, position), fErrors);
}

VError VFile_Mac::SetForkSize(uint32_t size) {
  if (fFork == 0) return kErrNotOpen;
  return Report(FSSetForkSize(fFork, fsFromStart, SInt64(size)), fErrors);
}

VError VFile_Mac::ReadFork(void* buffer, int32_t& inOutLength) {
  if (fFork == 0) return kErrNotOpen;
  if (inOutLength < 0) inOutLength = 0;
  ByteCount got = 0;
  OSErr err = FSReadFork(fFork, fsAtMark, 0, ByteCount(inOutLength), buffer, &got);
  if (err == noErr && got < ByteCount(inOutLength)) err = eofErr;
  inOutLength = int32_t(got);
  return Report(err, fErrors);
}

VError VFile_Mac::WriteFork(const void* buffer, int32_t length) {
  if (fFork == 0) return kErrNotOpen;
  if (length < 0) return Report(paramErr, fErrors);
  ByteCount done = 0;
  return Report(FSWriteFork(fFork, fsAtMark, 0, ByteCount(length), buffer, &done), fErrors);
}

uint32_t VFile_Mac::GetSize(int32_t which) {
  uint64_t size = 0;
  if (fFork != 0) {
    SInt64 forkSize = 0;
    if (FSGetForkSize(fFork, &forkSize) != noErr) return 0xFFFFFFFF;
    size = uint64_t(forkSize);
  } else {
    FSCatalogInfo info{};
    if (!fResolved ||
        FSGetCatalogInfo(&fRef, kFSCatInfoDataSizes | kFSCatInfoRsrcSizes, &info, nullptr, nullptr, nullptr) != noErr)
      return 0xFFFFFFFF;
    if (which == 0)
      size = info.dataLogicalSize;
    else if (which == 1)
      size = info.rsrcLogicalSize;
    else if (which == 2)
      size = info.dataLogicalSize + info.rsrcLogicalSize;
  }
  if (size >= 0xFFFFFFFFull) {
    Report(paramErr, fErrors);  // no 32-bit count holds it: say so rather than cut it
    return 0xFFFFFFFF;
  }
  return uint32_t(size);
}

VError VFile_Mac::CreateAndOpen(bool open) {
  VError err = Create();
  if (err == 0 && open) err = OpenFork(3, false);
  return err;
}

VError VFile_Mac::RenameAndGetPath(const VString& newName, VString* outPath) {
  if (outPath == nullptr) return Rename(newName);
  SetPathUnits(*outPath, u"");
  VError err = Rename(newName);
  if (err == 0) GetHFSPath(*outPath);
  return err;
}

// ---- VFolder_Mac

VError VFolder_Mac::Create() {
  if (fResolved) return 0;
  FSRef parentRef;
  std::u16string units;
  if (fParent == nullptr || fName == nullptr || fOwner == nullptr || !fParent->GetPlatform().GetRefIfResolved(parentRef))
    return Report(fnfErr, nullptr);
  if (!NameUnits(*fName, units)) return Report(bdNamErr, nullptr);
  FSRef ref;
  OSErr err = FSCreateDirectoryUnicode(&parentRef, units.size(), reinterpret_cast<const UniChar*>(units.data()),
                                       kFSCatInfoNone, nullptr, &ref, nullptr, nullptr);
  if (err == noErr) {
    DropNameAndParent();
    fRef = ref;
    fResolved = true;
  }
  return Report(err, nullptr);
}

VError VFolder_Mac::SetKnownFolder(int32_t kind) {
  DropNameAndParent();
  fResolved = false;
  OSErr err = noErr;
  if (kind == 0)
    err = FSFindFolder(kUserDomain, 'docs', false, &fRef);
  else if (kind == 1)
    err = FSFindFolder(kLocalDomain, 'empz', true, &fRef);
  else
    return 0;
  fResolved = err == noErr;
  return Report(err, nullptr);
}

VError VFolder_Mac::SetFromVolumeDirName(int16_t volume, int32_t dirID, const uint8_t* name) {
  FSSpec spec{};
  spec.vRefNum = volume;
  spec.parID = dirID;
  // The length byte is kept within the 63 bytes an FSSpec's name holds.
  if (name != nullptr) {
    uint8_t length = name[0] > 63 ? 63 : name[0];
    spec.name[0] = length;
    std::memcpy(spec.name + 1, name + 1, length);
  }
  return SetFromFSSpec(spec);
}

}  // namespace oldmosa
