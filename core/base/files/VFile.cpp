// File operations over the platform object, with the cached state of the path.
#include "core/base/files/VFile.h"

#include "core/base/files/VFileStream.h"
#include "core/base/files/VFileTypeRegistry.h"
#include "core/base/files/VFolder.h"

namespace oldmosa {

void VFile::Init(uint32_t type) {
  fPlatform.SetOwner(this);
  fPlatform.SetErrorStack(&fErrors);
  if (type == 0) fPlatform.ReadTypeAndCreator(&fType, &fCreator);
}

VFile::VFile(const FSRef& ref, uint32_t type, uint32_t creator) : fType(type), fCreator(creator) {
  fPlatform.SetFromFSRef(ref);
  fPlatform.GetHFSPath(fPath);
  Init(type);
}

VFile::VFile(const FSSpec& spec, uint32_t type, uint32_t creator) : fType(type), fCreator(creator) {
  fPlatform.SetFromFSSpec(spec);
  fPlatform.GetHFSPath(fPath);
  Init(type);
}

VFile::VFile(const VFolder& parent, const VString& name, uint32_t type, uint32_t creator)
    : VPath(parent, name), fType(type), fCreator(creator) {
  fPlatform.SetFromFolderAndName(parent, name);
  Init(type);
}

VFile::VFile(const char* path, int32_t charSet, uint32_t type, uint32_t creator)
    : VPath(path, charSet), fType(type), fCreator(creator) {
  fPlatform.SetFromPath(fPath);
  Init(type);
}

VFile::VFile(const char16_t* path, uint32_t type, uint32_t creator) : VPath(path), fType(type), fCreator(creator) {
  fPlatform.SetFromPath(fPath);
  Init(type);
}

VFile::VFile(const VString& path, uint32_t type, uint32_t creator) : VPath(path), fType(type), fCreator(creator) {
  fPlatform.SetFromPath(fPath);
  Init(type);
}

VFile::~VFile() {
  if (fStream != nullptr) fStream->ForgetFile(this);
  if (fOwnsTranslator) delete fTranslator;
}

bool VFile::Exists() {
  if (fState == kPathUnchecked) {
    bool isFolder = false;
    if (fPlatform.Resolve(&isFolder))
      fState = isFolder ? kPathOtherKind : kPathClosed;
    else
      fState = kPathMissing;
  }
  return fState > kPathOtherKind;
}

bool VFile::IsWritable() {
  uint16_t mode = 0;
  fPlatform.GetMode(mode);
  return (mode & 0x92) != 0;
}

VError VFile::Open(int32_t permission, bool resourceFork) {
  if (fState > kPathClosed) return kErrAlreadyOpen;
  if (!Exists()) return kErrNothing;
  if (permission != 0) {
    VError err = fPlatform.OpenFork(permission, resourceFork);
    if (err == 0) fState = kPathClosed + permission;
    return err;
  }
  for (int32_t p = 4; p >= 1; --p) {
    if (fPlatform.OpenFork(p, resourceFork) == 0) {
      fState = kPathClosed + p;
      return 0;
    }
  }
  return kErrOpenFailed;
}

VError VFile::Create(bool replace) {
  if (fState > kPathClosed) return kErrCreateRefused;
  if (Exists()) {
    if (!replace) return kErrCreateRefused;
    fState = kPathUnchecked;
    if (fPlatform.Delete() != 0) return kErrRemoveFailed;
  }
  fState = kPathUnchecked;
  VError err = fPlatform.CreateAndOpen(true);
  if (err == 0) fState = kPathOpenReadWrite;
  return err;
}

VError VFile::Close(bool reportNotOpen) {
  if (fState < kPathOpenRead) return reportNotOpen ? kErrNotOpen : 0;
  bool flushed = false;
  if (fState != kPathOpenRead) {
    fPlatform.FlushFork();
    flushed = true;
  }
  VError err = fPlatform.CloseFork() != 0 ? kErrCloseFailed : 0;
  fState = kPathClosed;
  if (err == 0 && flushed && fTranslator != nullptr && !fTranslator->CompleteSave()) err = kErrFinalStep;
  return err;
}

VError VFile::Delete() {
  if (fState > kPathClosed) return kErrAlreadyOpen;
  if (!Exists()) return kErrNothing;
  fState = kPathUnchecked;
  return fPlatform.Delete();
}

VError VFile::Rename(const VString& newName) {
  if (fState > kPathClosed) return kErrAlreadyOpen;
  if (!Exists()) return kErrNothing;
  fState = kPathUnchecked;
  if (PathUnits(newName).find(u':') != std::u16string::npos) return kErrColonInName;
  SetPathUnits(fPath, u"");
  return fPlatform.RenameAndGetPath(newName, &fPath);
}

uint32_t VFile::GetSize(int32_t which) {
  if (fState <= kPathClosed && !Exists()) return 0xFFFFFFFF;
  if (fStream != nullptr) return uint32_t(fStream->GetSize());
  return fPlatform.GetSize(which);
}

VError VFile::SetSize(uint32_t size) {
  if (fState <= kPathOpenRead) return kErrNotWritable;
  return fPlatform.SetForkSize(size);
}

VError VFile::SetPos(uint32_t position) {
  if (fState < kPathOpenRead) return kErrNotOpen;
  return fPlatform.SetForkPos(int64_t(position), true);
}

int32_t VFile::GetPos() {
  if (fState <= kPathClosed) return -1;
  int64_t position = fPlatform.GetForkPos();
  return position < 0 || position > INT32_MAX ? -1 : int32_t(position);
}

VError VFile::Read(void* buffer, int32_t& inOutLength) {
  if (fState < kPathOpenRead) return kErrNotOpen;
  if (fStream != nullptr) fStream->Flush();
  return fPlatform.ReadFork(buffer, inOutLength);
}

VError VFile::Write(const void* buffer, int32_t length) {
  if (fState < kPathOpenWrite) return kErrNotWritable;
  return fPlatform.WriteFork(buffer, length);
}

VError VFile::ReadAt(void* buffer, int32_t& inOutLength, uint32_t position) {
  if (fState < kPathOpenRead) {
    inOutLength = 0;
    return kErrNotOpen;
  }
  VError err = SetPos(position);
  if (err != 0) {
    inOutLength = 0;
    return err;
  }
  return Read(buffer, inOutLength);
}

VError VFile::WriteAt(const void* buffer, int32_t length, uint32_t position) {
  if (fState < kPathOpenRead) return kErrNotOpen;
  VError err = SetPos(position);
  if (err != 0) return err;
  return Write(buffer, length);
}

bool VFile::IsStationery() {
  VFileTypeRegistry* registry = GetFileTypeRegistry();
  return fType != kAnyFileType && registry != nullptr && registry->IsStationery(fType);
}

void VFile::AttachTranslator(VFileTranslator* translator, bool owns) {
  if (fOwnsTranslator && fTranslator != translator) delete fTranslator;
  fTranslator = translator;
  fOwnsTranslator = owns;
}

VError VFile::AttachStream(VFileStream* stream) {
  if (stream != nullptr && fStream != nullptr && fStream != stream) return kErrAlreadyOpen;
  fStream = stream;
  return 0;
}

void VFile::DetachFork() {
  fState = kPathClosed;
  fPlatform.ForgetFork();
}

}  // namespace oldmosa
