// A file of the older library: one fork opened with a permission, created, closed, deleted,
// renamed, sized, positioned, read and written; it carries the file type and creator.
#pragma once

#include <cstdint>

#include "core/base/files/VFileError.h"
#include "core/base/files/VFileObject_Mac.h"
#include "core/base/files/VPath.h"

namespace oldmosa {

class VFileStream;

// Finishes a save after the written file is closed (the save dialog attaches one).
class VFileTranslator : public VObject {
 public:
  virtual uint32_t GetKind() const = 0;
  virtual void NoOperation() = 0;
  // Pointers that callers may keep with the translator; not read by the library.
  virtual VFileTranslator* SetFirstPointer(void* p) = 0;
  virtual VFileTranslator* SetSecondPointer(void* p) = 0;
  virtual bool CompleteSave() = 0;
  virtual VFileTranslator* SetTranslateCopy(bool flag) = 0;
};

class VFile : public VPath {
 public:
  VFile(const FSRef& ref, uint32_t type, uint32_t creator);
  VFile(const FSSpec& spec, uint32_t type, uint32_t creator);
  VFile(const VFolder& parent, const VString& name, uint32_t type, uint32_t creator);
  VFile(const char* path, int32_t charSet, uint32_t type, uint32_t creator);
  VFile(const char16_t* path, uint32_t type, uint32_t creator);
  VFile(const VString& path, uint32_t type, uint32_t creator);
  ~VFile() override;

  bool Exists() override;
  void GetPath(VString& out) override { CopyPathText(out); }
  VFolder* GetParentFolder() override { return fPlatform.GetParentFolder(); }
  bool IsFolder() override { return false; }
  VError GetFSSpec(FSSpec& out) override { return fPlatform.GetFSSpec(out); }
  bool GetPOSIXPath(VString& out) override { return fPlatform.GetPOSIXPath(out); }
  VError MakeWritable() override { return fPlatform.SetMode(0x92, true); }
  bool IsWritable() override;
  virtual VError Read(void* buffer, int32_t& inOutLength);
  virtual VError Write(const void* buffer, int32_t length);
  virtual VError ReadAt(void* buffer, int32_t& inOutLength, uint32_t position);
  virtual VError WriteAt(const void* buffer, int32_t length, uint32_t position);

  VError Open(int32_t permission, bool resourceFork);
  VError Create(bool replace);
  VError Close(bool reportNotOpen);
  VError Delete();
  VError Rename(const VString& newName);
  uint32_t GetSize(int32_t which);
  VError SetSize(uint32_t size);
  VError SetPos(uint32_t position);
  int32_t GetPos();
  int64_t GetModificationDate(VDayMonthYear* date, int32_t* time) { return fPlatform.GetModificationDate(date, time); }
  int64_t GetCreationDate(VDayMonthYear* date, int32_t* time) { return fPlatform.GetCreationDate(date, time); }
  bool IsStationery();
  void AttachTranslator(VFileTranslator* translator, bool owns);
  VFileTranslator* GetTranslator() const { return fTranslator; }
  VError AttachStream(VFileStream* stream);
  VFileStream* GetStream() const { return fStream; }
  void DetachFork();
  VFileErrorStack& GetErrors() { return fErrors; }
  VFile_Mac& GetPlatform() { return fPlatform; }
  uint32_t GetType() const { return fType; }
  uint32_t GetCreator() const { return fCreator; }

 private:
  void Init(uint32_t type);

  uint32_t fType = 0;
  uint32_t fCreator = 0;
  VFileTranslator* fTranslator = nullptr;
  VFileStream* fStream = nullptr;
  bool fOwnsTranslator = false;
  VFileErrorStack fErrors;
  VFile_Mac fPlatform;
};

}  // namespace oldmosa
