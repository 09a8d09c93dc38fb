// Abstract file-system item of the older library: a colon path and a cached state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/memory/VObject.h"
#include "core/base/strings/VUniString.h"

struct FSSpec;

namespace oldmosa {

class VFolder;

// Cached states shared by files and folders.
enum : int32_t {
  kPathUnchecked = 0,
  kPathMissing = 1,
  kPathOtherKind = 2,
  kPathClosed = 3,
  kPathOpenRead = 4,
  kPathOpenWrite = 5,
  kPathOpenReadWrite = 6,
  kPathOpenShared = 7,
};

class VPath : public VObject {
 public:
  VPath() = default;
  explicit VPath(const VString& path);
  VPath(const char* path, int32_t charSet);
  VPath(const uint8_t* pascalPath, int32_t charSet);
  explicit VPath(const char16_t* path);
  VPath(const VPath& other);
  VPath(const VPath& parent, const VString& name);
  ~VPath() override;
  VPath& operator=(const VPath&) = delete;

  virtual bool Exists() { return false; }
  virtual bool IsOtherKind();
  virtual void GetName(VString& out);
  virtual void GetPath(VString& out) = 0;
  // New folder of the containing folder, owned by the caller; null when unknown.
  virtual VFolder* GetParentFolder() { return nullptr; }
  virtual bool IsFolder() = 0;
  virtual bool ReservedQuery() { return false; }
  virtual VError GetFSSpec(FSSpec& out) = 0;
  virtual bool GetPOSIXPath(VString& out) = 0;
  virtual VError MakeWritable() { return 0; }
  virtual bool IsWritable();

  int32_t GetState();
  void ResetState() { fState = kPathUnchecked; }
  void CopyPathText(VString& out) const;
  const VText& PathText() const { return fPath; }
  void GetFullName(VString& out) { GetName(out); }
  // "." and what follows the last '.' or ':'; empty for a folder.
  void GetExtension(VString& out);

  // Path text functions (see the .cpp).
  static void ExtractName(const VString& text, VString& out, bool ignoreTrailingColon);
  static void ParentPathOf(const VString& text, VString& out, int32_t style);
  static void FolderPathOf(const VString& text, VString& out);

 protected:
  int32_t fState = kPathUnchecked;
  VText fPath;
};

// Text helpers of the file classes: UTF-16 units of a string, and the host's UTF-8.
std::u16string PathUnits(const VString& s);
void SetPathUnits(VString& s, std::u16string_view units);
std::string PathUnitsToUTF8(std::u16string_view units);
std::u16string PathUTF8ToUnits(std::string_view bytes);

}  // namespace oldmosa
