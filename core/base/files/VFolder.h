// A folder of the older library, its iterator and the folder utilities built on it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/containers/VListOf.h"
#include "core/base/files/VFileObject_Mac.h"
#include "core/base/files/VPath.h"

namespace oldmosa {

class VFile;
class VFileFilter;

class VFolder : public VPath {
 public:
  VFolder();
  VFolder(int16_t volume, int32_t dirID, const uint8_t* name);
  explicit VFolder(const FSRef& ref);
  VFolder(const VFolder& parent, const VString& name);
  VFolder(const VFolder& other);
  explicit VFolder(const VString& path);
  VFolder(const char* path, int32_t charSet);
  VFolder(const uint8_t* pascalPath, int32_t charSet);
  ~VFolder() override;

  bool Exists() override;
  void GetName(VString& out) override;
  void GetPath(VString& out) override;
  VFolder* GetParentFolder() override { return fPlatform.GetParentFolder(); }
  bool IsFolder() override { return true; }
  VError GetFSSpec(FSSpec& out) override { return fPlatform.GetFSSpec(out); }
  bool GetPOSIXPath(VString& out) override { return fPlatform.GetPOSIXPath(out); }
  VError MakeWritable() override { return fPlatform.SetMode(0x92, true); }
  bool IsWritable() override;

  VError Create(bool replace);
  VFolder_Mac& GetPlatform() { return fPlatform; }
  const VFolder_Mac& GetPlatform() const { return fPlatform; }

 private:
  void EnsureTrailingColon();
  void PathFromPlatform();

  VFolder_Mac fPlatform;
};

// Option bits of the folder iterator.
enum : int32_t {
  kIterateFolders = 0x02,
  kIterateFiles = 0x04,
  kIterateInvisible = 0x08,
  kIterateResolveAliases = 0x10,
  kIterateNoDeleteMode = 0x20,
};

class VFileIterator_Root : public VIteratorOf<VPath*> {
 public:
  explicit VFileIterator_Root(int32_t options);
  ~VFileIterator_Root() override;
  void SetList(VListOf<VPath*>*) override {}
  VPath* Current() override { return nullptr; }
  VPath* Previous() override { return nullptr; }
  VPath* Last() override { return nullptr; }
  VPath* SetTo(VPath* const&) override { return nullptr; }
  VPath* SetPosition(int32_t) override { return nullptr; }
  // Destroys the previous filter and takes this one.
  virtual VFileFilter* SetFilter(VFileFilter* filter);
  virtual bool IsDone() = 0;

 protected:
  VFileFilter* fFilter = nullptr;
  bool fResolveAliases;
  bool fIncludeInvisible;
  bool fIncludeFolders;
  bool fIncludeFiles;
  bool fNoDeleteMode;
};

// Items of one folder as new VFile and VFolder objects owned by the caller.
class VFileIterator_Mac : public VFileIterator_Root {
 public:
  VFileIterator_Mac(VFolder& folder, int32_t options, uint32_t fileType);
  ~VFileIterator_Mac() override;
  VPath* First() override;
  VPath* Next() override;
  int32_t GetPosition() const override { return fIndex; }
  bool IsDone() override { return fDone; }

 private:
  VPath* NextItem();
  void CloseIterator();

  FSIterator fIterator = nullptr;
  FSRef fFolderRef{};
  int32_t fIndex = 0;
  bool fFolderValid = false;
  bool fDone = false;
};

// Folder utilities.
VFolder* NewFolderObject(const VFolder& parent, const VString& name);
VFolder* MakeFolderPath(const VString& path);
VError DeleteContents(VFolder& folder, bool recursive);
// Colon paths of the files of a folder (of the folder at path when given).
std::vector<VText>* ListFilePaths(VFolder& folder, bool recursive, const VString* path);
void ListFiles(VFolder& folder, int32_t options, bool recursive, std::vector<VText>& outPaths,
               std::vector<VText>& outNames);

// Called once per item by the long folder walks, so the program can stay responsive.
void SetFolderBusyHook(void (*hook)());

}  // namespace oldmosa
