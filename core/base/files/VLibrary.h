// A loaded code library: a shared object, or a bundle folder holding
// Contents/MacOS/<name>, opened from a file reference and asked for its symbols. Libraries are
// loaded only from the program's own folders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/memory/VObject.h"

namespace oldmosa {

class VFile;
class VPath;
class VString;

class VLibrary : public VObject {
 public:
  enum : int32_t { kLoadedAsBundle = 0, kLoadedAsFragment = 1, kNotLoaded = 2 };
  static constexpr VError kUnloadFailed = 800;

  // Loads the library of the file or bundle folder; stays unloaded when it cannot.
  explicit VLibrary(VPath* file);
  ~VLibrary() override;
  VLibrary(const VLibrary&) = delete;
  VLibrary& operator=(const VLibrary&) = delete;

  bool IsLoaded() const;
  // The address of a code symbol of this library itself (not of the libraries it uses), or
  // null. The name is taken as Mac Roman text of at most 255 characters. A shared object
  // answers functions only, a bundle any symbol.
  void* GetSymbol(const char* name);
  void* GetSymbol(const VString& name);
  // Closes the library and forgets its file; last error 800 when closing failed.
  void Unload();

  int32_t GetState() const { return fState; }
  VError GetLastError() const { return fLastError; }
  // The library's copy of its file reference (null when not loaded or nameless).
  VFile* GetFile() const { return fFile; }

  // Folders (POSIX paths) that libraries may come from. The default (and an empty list): the
  // application package's Contents folder when the program runs from one, else its own folder.
  static void SetAllowedFolders(std::vector<std::string> folders);
  static std::vector<std::string> GetAllowedFolders();
  // The real path of `path` (links resolved) when it lies inside an allowed folder; empty otherwise.
  static std::string ResolveAllowedPath(const std::string& path);

 private:
  void Load(VPath* file);
  void* FindSymbol(const std::string& utf8Name);

  VFile* fFile = nullptr;
  VError fLastError = 0;
  void* fConnection = nullptr;  // the shared object's handle (state 1)
  void* fBundle = nullptr;      // the bundle executable's handle (state 0)
  int32_t fState = kNotLoaded;
};

}  // namespace oldmosa
