// Split-file stream: writes and reads a set of numbered part files with a 'VFSC' header each.
#include "core/base/streams/VFileStreamCutter.h"

#include <climits>
#include <cstdio>

#include "core/base/files/VFile.h"
#include "core/base/files/VFileDialogFilter.h"
#include "core/base/files/VFileTypeRegistry.h"
#include "core/base/files/VNavDialogs.h"
#include "core/base/files/VFileStream.h"
#include "core/base/files/VFolder.h"
#include "core/base/system/VSystem.h"

namespace oldmosa {

namespace {

constexpr uint32_t kSwappedCutterMagic = 0x43534656;
constexpr uint32_t kDefaultMaxPartSize = 0x80000000u;

VText TextOf(const std::u16string& units) {
  VText t;
  SetPathUnits(t, units);
  return t;
}

std::u16string PathOf(VFile* file) { return file != nullptr ? PathUnits(file->PathText()) : std::u16string(); }

std::u16string AsciiLower(std::u16string s) {
  for (auto& c : s)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  return s;
}

// Removes the last ".part001" (in any case) from the text.
void DropFirstPartMark(std::u16string& text) {
  static const std::u16string kMark = u".part001";
  size_t at = AsciiLower(text).rfind(kMark);
  if (at != std::u16string::npos) text.erase(at, kMark.size());
}

void PushLastRecord(VFileErrorStack& from, VFileErrorStack& to) {
  if (VFileError* last = from.Get(from.Count())) to.PushCopy(*last);
}

}  // namespace

VFile* LocateMissingPart(const VString& proposedName) {
  VFileDialogFilter filter;
  filter.AddFilter(new VFileFilter(proposedName, kAnyFileType, kAnyFileType));
  filter.SetNameText(proposedName);
  filter.fAllTypes = 1;
  filter.fPreferenceKey = 'VSCT';
  return gSystem != nullptr ? gSystem->GetFile(&filter) : VNavDialogs::GetFile(&filter, nullptr);
}

VFileStreamCutter::VFileStreamCutter(VFile* firstFile, uint32_t maxPartSize)
    : fFile(firstFile), fMaxPartSize(maxPartSize == 0 ? kDefaultMaxPartSize : maxPartSize) {
  fFullPath = PathOf(firstFile);
  // The extension is cut from the end of the path: a '.' in a folder name is not one.
  size_t colon = fFullPath.rfind(u':');
  std::u16string name = colon == std::u16string::npos ? fFullPath : fFullPath.substr(colon + 1);
  size_t dot = name.rfind(u'.');
  if (dot != std::u16string::npos && dot > 0) fExtension = name.substr(dot);
  fBaseName = name.substr(0, name.size() - fExtension.size());
  fBasePath = fFullPath.substr(0, fFullPath.size() - fExtension.size());
  fSetId = VSystem::RandomInRange(INT32_MIN, INT32_MAX);
}

VFileStreamCutter::~VFileStreamCutter() {
  delete fInner;
  if (fOwnsFile) delete fFile;
}

void VFileStreamCutter::GetFullPath(VString& out) const { SetPathUnits(out, fFullPath); }

std::u16string VFileStreamCutter::PartName(bool firstPartForm) {
  if (fNameBuilder != nullptr) {
    VText out;
    fNameBuilder(TextOf(fBasePath), TextOf(fBaseName), TextOf(fExtension), out, fPart, firstPartForm);
    return PathUnits(out);
  }
  if (fPart == 1) return firstPartForm ? fBaseName + u".part001" + fExtension : fBasePath + fExtension;
  char digits[16];
  std::snprintf(digits, sizeof digits, ".part%03d", fPart);
  std::u16string mark;
  for (const char* c = digits; *c != 0; ++c) mark += char16_t(*c);
  return fBasePath + mark + fExtension;
}

VError VFileStreamCutter::MakePartName(VString& out, bool firstPartForm) {
  SetPathUnits(out, PartName(firstPartForm));
  return 0;
}

void VFileStreamCutter::ReleasePart() {
  delete fInner;
  fInner = nullptr;
  if (fOwnsFile) delete fFile;
  fFile = nullptr;
  fOwnsFile = false;
}

void VFileStreamCutter::CopyInnerError() {
  if (fInner != nullptr) PushLastRecord(fInner->GetErrorStack(), GetErrorStack());
}

// ---- Opening and closing

VError VFileStreamCutter::OpenReading() {
  if (fState != kClosed) return kErrAlreadyOpen;
  if (fBasePath.empty()) return kErrNothing;
  if (fFile == nullptr) return kErrMemory;
  if (!fFile->Exists()) return kErrNothing;
  fInner = new VFileStream(fFile, false);
  if (fInner == nullptr) return kErrMemory;
  VError err = fInner->OpenReading();
  if (err != 0) {
    PushLastRecord(fInner->GetErrorStack(), GetErrorStack());
    delete fInner;
    fInner = nullptr;
    return err;
  }
  if (PathOf(fFile) == fLastClosedPath && fLastCloseDirection == kReading)
    fInner->SetPos(fSavedPosition);
  else
    fBytesInPart = 0;
  fState = kReading;
  fError = 0;
  if (fNameBuilder == nullptr) {
    // A first part without an extension of its own: ".part001" was taken for one.
    if (AsciiLower(fExtension) == u".part001") fExtension.clear();
    DropFirstPartMark(fBasePath);
    DropFirstPartMark(fBaseName);
  } else {
    VText out = TextOf(PathOf(fFile));
    fNameBuilder(TextOf(fBasePath), TextOf(fBaseName), TextOf(fExtension), out, 0, false);
  }
  return 0;
}

VError VFileStreamCutter::OpenWriting() {
  if (fState != kClosed) return kErrAlreadyOpen;
  if (fBasePath.empty()) return kErrNothing;
  if (fFile == nullptr) return kErrMemory;
  // A part must hold its header and at least one byte, or writing never ends.
  if (fMaxPartSize <= uint32_t(kFileCutterHeaderSize)) return kErrNoRoom;
  bool append = PathOf(fFile) == fLastClosedPath && fLastCloseDirection == kWriting;
  if (!append) {
    VError err = fFile->Create(true);
    if (err != 0) {
      PushLastRecord(fFile->GetErrors(), GetErrorStack());
      return err;
    }
    fFile->Close(false);
    fBytesInPart = 0;
  }
  fInner = new VFileStream(fFile, false);
  if (fInner == nullptr) return kErrMemory;
  VError err = fInner->OpenWriting();
  if (err == 0 && append) err = fInner->SetPos(fInner->GetSize());
  if (err != 0) {
    CopyInnerError();
    delete fInner;
    fInner = nullptr;
    return err;
  }
  fState = kWriting;
  fError = 0;
  return 0;
}

VError VFileStreamCutter::CloseReading() {
  if (fState == kWriting) return kErrOpenForWriting;
  if (fState == kClosed) return kErrNotOpen;
  VError err = 0;
  fLastClosedPath = PathOf(fFile);
  fLastCloseDirection = kReading;
  if (fInner != nullptr) {
    fSavedPosition = fInner->GetPos();
    err = fInner->CloseReading();
    delete fInner;
    fInner = nullptr;
  }
  fState = kClosed;
  fError = kErrNotOpen;
  return err;
}

VError VFileStreamCutter::CloseWriting(bool) {
  if (fState == kReading) return kErrOpenForReading;
  if (fState == kClosed) return kErrNotOpen;
  VError err = 0;
  fLastClosedPath = PathOf(fFile);
  fLastCloseDirection = kWriting;
  if (fInner != nullptr) {
    err = fInner->CloseWriting(true);
    if (err != 0) CopyInnerError();
    delete fInner;
    fInner = nullptr;
  }
  fState = kClosed;
  fError = kErrNotOpen;
  return err;
}

// ---- Writing

VError VFileStreamCutter::RenameFirstFile() {
  VText bare;
  MakePartName(bare, true);
  VFolder* parent = fFile->GetParentFolder();
  if (parent == nullptr) return kErrMemory;
  VText folderPath;
  parent->GetPath(folderPath);
  delete parent;
  std::u16string target = PathUnits(folderPath);
  if (target.empty() || target.back() != u':') target += u':';
  target += PathUnits(bare);
  {
    VFile existing(TextOf(target), 0, 0);
    if (existing.Exists()) existing.Delete();
  }
  VError err = fFile->Rename(bare);
  if (err != 0) {
    PushLastRecord(fFile->GetErrors(), GetErrorStack());
    return err;
  }
  fFullPath = PathOf(fFile);
  return 0;
}

VError VFileStreamCutter::StartNextWritePart() {
  VError err = fInner->CloseWriting(true);
  if (err != 0) CopyInnerError();
  delete fInner;
  fInner = nullptr;
  if (err == 0 && fPart == 1) err = RenameFirstFile();
  if (err != 0) {
    fState = kClosed;
    return err;
  }
  ReleasePart();
  ++fPart;
  VText name;
  MakePartName(name, false);
  VFile* next = new VFile(name, fType, fCreator);
  if (next == nullptr) {
    --fPart;
    fState = kClosed;
    return kErrMemory;
  }
  fFile = next;
  fOwnsFile = true;
  err = next->Create(true);
  if (err != 0) {
    PushLastRecord(next->GetErrors(), GetErrorStack());
    --fPart;
    fState = kClosed;
    return err;
  }
  next->Close(false);
  fInner = new VFileStream(next, false);
  if (fInner == nullptr) {
    fState = kClosed;
    return kErrMemory;
  }
  err = fInner->OpenWriting();
  if (err != 0) {
    CopyInnerError();
    delete fInner;
    fInner = nullptr;
    fState = kClosed;
    return err;
  }
  fState = kWriting;
  fBytesInPart = 0;
  return 0;
}

VError VFileStreamCutter::DoPutData(const void* address, int32_t count) {
  if (fState != kWriting) return 0;
  if (fInner == nullptr) return kErrNotOpen;
  if (fMaxPartSize <= uint32_t(kFileCutterHeaderSize)) return kErrNoRoom;
  const uint8_t* source = static_cast<const uint8_t*>(address);
  uint32_t remaining = count > 0 ? uint32_t(count) : 0;
  VError err = 0;
  while (remaining > 0 && err == 0) {
    if (fBytesInPart == 0) {
      fInner->PutLong(int32_t(kFileCutterMagic));
      fInner->PutLong(fSetId);
      fInner->PutLong(fPart);
      fBytesInPart = kFileCutterHeaderSize;
      err = fInner->GetError();
      if (err != 0) break;
    }
    if (uint64_t(remaining) + fBytesInPart < fMaxPartSize) {
      err = fInner->PutData(source, int32_t(remaining));
      fBytesInPart += remaining;
      break;
    }
    uint32_t n = fMaxPartSize - fBytesInPart;
    err = fInner->PutData(source, int32_t(n));
    if (err != 0) break;
    source += n;
    remaining -= n;
    fBytesInPart += n;
    err = StartNextWritePart();
  }
  if (err != 0) CopyInnerError();
  return err;
}

// ---- Reading

VError VFileStreamCutter::ReadHeader() {
  uint32_t magic = uint32_t(fInner->ReadLong());
  if (fInner->GetError() != 0) return fInner->GetError();
  if (magic == kSwappedCutterMagic)
    fInner->SetByteOrders(-2, -3);
  else if (magic != kFileCutterMagic)
    return kErrBadData;
  int32_t id = fInner->ReadLong();
  int32_t part = fInner->ReadLong();
  if (fInner->GetError() != 0) return fInner->GetError();
  if (fPart == 1)
    fSetId = id;
  else if (id != fSetId)
    return kErrBadData;
  if (part != fPart) return kErrBadData;
  fBytesInPart = kFileCutterHeaderSize;
  return 0;
}

VError VFileStreamCutter::StartNextReadPart() {
  fInner->CloseReading();
  ReleasePart();
  ++fPart;
  VText name;
  MakePartName(name, false);
  VFile* next = new VFile(name, fType, fCreator);
  if (next == nullptr) return kErrMemory;
  if (!next->Exists()) {
    delete next;
    next = nullptr;
    if (!fNoDialog) {
      VText bare;
      VPath::ExtractName(name, bare, false);
      next = LocateMissingPart(bare);
    }
    if (next == nullptr) return kErrNothing;
  }
  fFile = next;
  fOwnsFile = true;
  fInner = new VFileStream(next, false);
  if (fInner == nullptr) return kErrMemory;
  VError err = fInner->OpenReading();
  if (err != 0) {
    CopyInnerError();
    delete fInner;
    fInner = nullptr;
    return err;
  }
  fBytesInPart = 0;
  return 0;
}

VError VFileStreamCutter::DoGetData(void* address, int32_t& count) {
  if (fState != kReading) return 0;
  uint8_t* target = static_cast<uint8_t*>(address);
  int32_t wanted = count > 0 ? count : 0;
  int32_t got = 0;
  VError err = 0;
  while (wanted > 0 && err == 0) {
    if (fInner == nullptr) {
      err = kErrNothing;
      break;
    }
    if (fBytesInPart == 0) {
      err = ReadHeader();
      if (err != 0) break;
    }
    // Sizes up to 4 GB: a part of 2 GB is not a negative size.
    int64_t available = int64_t(uint32_t(fInner->GetSize())) - int64_t(fBytesInPart);
    if (available < 0) available = 0;
    if (available >= wanted) {
      int32_t n = wanted;
      err = fInner->GetData(target + got, n);
      got += n;
      fBytesInPart += uint32_t(n);
      break;
    }
    if (available > 0) {
      int32_t n = int32_t(available);
      err = fInner->GetData(target + got, n);
      got += n;
      wanted -= n;
      fBytesInPart += uint32_t(n);
      if (err != 0) break;
    }
    err = StartNextReadPart();
  }
  count = got;
  return err;
}

}  // namespace oldmosa
