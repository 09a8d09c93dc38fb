// Platform objects of files and folders: a File Manager reference when the item exists,
// a parent folder and a name when it does not exist yet; paths, catalogue data and forks.
#pragma once

#include <cstdint>

#include "core/base/files/VFileError.h"
#include "core/base/memory/VObject.h"
#include "core/base/strings/VUniString.h"
#include "core/base/values/VValue.h"
#include "platform/mac/files/FileManager.h"

namespace oldmosa {

class VPath;
class VFile;
class VFolder;

class VFileObject_Mac : public VObject {
 public:
  VFileObject_Mac() = default;
  VFileObject_Mac(const VFileObject_Mac&) = delete;
  VFileObject_Mac& operator=(const VFileObject_Mac&) = delete;
  ~VFileObject_Mac() override;

  virtual VError SetFromPath(const VString& text);
  virtual VError SetFromFolderAndName(const VFolder& folder, const VString& name);
  virtual VError SetFromFSSpec(const FSSpec& spec);
  virtual VError SetFromFSRef(const FSRef& ref);
  virtual VError SetMode(uint16_t mode, bool addBits);
  virtual VError GetMode(uint16_t& out);
  virtual VError Create() { return kErrNotImplemented; }
  virtual VError Delete();
  virtual VError Rename(const VString& newName);
  virtual VPath* GetOwner() { return nullptr; }

  void SetOwner(VPath* owner) { fOwner = owner; }
  bool Resolve(bool* outIsFolder);
  bool GetRefIfResolved(FSRef& out) const;
  bool IsResolved() const { return fResolved; }
  void CopyFrom(const VFileObject_Mac& other);
  VFolder* GetParentFolder();
  VError GetName(VString& out);
  int16_t GetVolume();
  bool GetHFSPath(VString& out);
  bool GetPOSIXPath(VString& out);
  VError GetFSSpec(FSSpec& out);
  // Seconds since 1 January 1904 (0 when unavailable); date and time (either may be null)
  // get the UTC date and the seconds since midnight.
  int64_t GetModificationDate(VDayMonthYear* date, int32_t* time);
  int64_t GetCreationDate(VDayMonthYear* date, int32_t* time);
  static int64_t ConvertDateTime(const UTCDateTime& utc, VDayMonthYear* date, int32_t* time);
  static VError GetVolumeSizes(int16_t volume, uint64_t& outTotal, uint64_t& outFree);

  // Path functions. style 1: colon path; 2: slash path.
  static bool RefToPath(const FSRef& ref, VString& out, int32_t style);
  static bool HFSPathToRef(const VString& text, FSRef& outRef);

 protected:
  void DropNameAndParent();
  // Records system failures on this stack (a file's fork operations, creation).
  virtual VFileErrorStack* ErrorStack() { return nullptr; }

  VText* fName = nullptr;
  VFolder* fParent = nullptr;
  FSRef fRef{};
  bool fResolved = false;
  VPath* fOwner = nullptr;
};

class VFile_Mac : public VFileObject_Mac {
 public:
  ~VFile_Mac() override;
  VError SetFromPath(const VString& text) override;
  VError SetFromFolderAndName(const VFolder& folder, const VString& name) override;
  VError SetFromFSSpec(const FSSpec& spec) override;
  VError SetFromFSRef(const FSRef& ref) override;
  VError Create() override;
  VPath* GetOwner() override { return fOwner; }

  void SetErrorStack(VFileErrorStack* errors) { fErrors = errors; }
  VError ReadTypeAndCreator(uint32_t* outType, uint32_t* outCreator);
  VError OpenFork(int32_t permission, bool resourceFork);
  VError CloseFork();
  VError FlushFork();
  void ForgetFork() { fFork = 0; }
  bool IsForkOpen() const { return fFork != 0; }
  // -1 when no fork is open, the call fails, or the mark lies beyond 32 bits.
  int64_t GetForkPos();
  VError SetForkPos(int64_t position, bool fromStart);
  VError SetForkSize(uint32_t size);
  VError ReadFork(void* buffer, int32_t& inOutLength);
  VError WriteFork(const void* buffer, int32_t length);
  // Low 32 bits of the size; 0xFFFFFFFF when unknown or when the size needs more than 32
  // bits (a record with paramErr then says why).
  uint32_t GetSize(int32_t which);
  VError CreateAndOpen(bool open);
  VError RenameAndGetPath(const VString& newName, VString* outPath);

 protected:
  VFileErrorStack* ErrorStack() override { return fErrors; }

 private:
  int16_t fFork = 0;
  VFileErrorStack* fErrors = nullptr;
};

class VFolder_Mac : public VFileObject_Mac {
 public:
  VError Create() override;
  VPath* GetOwner() override { return fOwner; }
  // 0: the user's Documents folder; 1: the program's data folder, created when missing.
  VError SetKnownFolder(int32_t kind);
  VError SetFromVolumeDirName(int16_t volume, int32_t dirID, const uint8_t* name);
};

}  // namespace oldmosa
