// The framework's process and application objects, as little as the program's start-up needs:
// the package folders by kind, the product folders of the user, the application's resource
// file, and Run, which hands over to the application's DoRun.
// Stand-in: no event loop, menus, commands, focus or fiber scheduler of the framework; the
// application's own run loop does the work. Folders come from the executable's path (taken
// from /proc/self/exe unless the program or a test gives one).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VFile.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

namespace mosa {

class ILocalizer;

// Folder kinds of the package (answered by VProcess::RetainFolder).
constexpr OsType kFolderExecutable = FourCC("EXEC");  // Contents/MacOS
constexpr OsType kFolderResources = FourCC("RSRC");   // Contents/Resources
constexpr OsType kFolderComponents = FourCC("NCMP");  // Contents/Components
// Product folders of the user (VProcess::RetainProductSystemFolder).
constexpr int32_t kProductFolderPreferences = 4;  // ~/.config/zk
constexpr int32_t kProductFolderUserData = 3;     // ~/.local/share/zk
constexpr int32_t kProductFolderCache = 8;        // ~/.cache/zk

class VProcess : public VObject {
public:
  VProcess();
  ~VProcess() override;
  VProcess(const VProcess&) = delete;
  VProcess& operator=(const VProcess&) = delete;

  // The one process object (null outside its lifetime).
  static VProcess* Get();

  // Opens the application's resource file ("zkapp.rsrc" of the resources folder) and makes it
  // current; true also without one (a package without resources). Options are not read here.
  virtual bool Init(uint32_t options);
  // Opens the application's resource file once and makes it current (Init calls it).
  void OpenApplicationResFile();
  // Runs the application: DoRun, then DoQuit.
  void Run();
  virtual void DoRun() {}
  virtual void DoQuit() {}

  // A package folder by kind, retained; null for an unknown kind or without an executable path.
  virtual VFolder* RetainFolder(OsType kind) const;
  // The first existing file of that name in the folders of the two kinds, retained, or null.
  VFile* RetainFile(const VString& name, OsType firstKind, OsType secondKind) const;
  // A product folder of the user, retained, made when asked and missing; null when unknown or
  // when it cannot be made.
  VFolder* RetainProductSystemFolder(int32_t kind, bool create) const;

  // The localiser of the process (not owned; null when none).
  void SetLocalizer(ILocalizer* localizer) { fLocalizer = localizer; }
  ILocalizer* GetLocalizer() const { return fLocalizer; }

  // The application's resource file opened by Init (-1 when none); closed by the destructor.
  int16_t GetApplicationResFile() const { return fAppResFile; }

  // ---- Where the package and the product folders are (the program's entry and tests)
  // POSIX path of the executable (".../zkapp.app/Contents/MacOS/zkapp"); empty: /proc/self/exe.
  static void SetExecutablePath(const std::string& path);
  static std::string GetExecutablePath();
  // The folder of a product kind; an empty path restores the default.
  static void SetProductSystemFolderPath(int32_t kind, const std::string& path);

private:
  ILocalizer* fLocalizer = nullptr;
  int16_t fAppResFile = -1;
  int16_t fSavedCurrentFile = -1;
  int16_t fSavedApplicationFile = -1;
};

class VApplication : public VProcess {
public:
  VApplication() = default;
  void SetName(const VString& name) { fName = name; }
  const VString& GetName() const { return fName; }

private:
  VString fName;
};

}  // namespace mosa
