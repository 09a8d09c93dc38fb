// The one application object: the core start-up, then the program's own steps (platform
// options, the package's Info.plist, printing, network and services, menus, tool bar), the
// user preferences, the build information, and the run loop (app/startup/RunLoop.h).
//
// The database choice and opening of each cycle are the run host's (app/startup/StartupDatabase.h).
//
// Not built yet (later subsystems): the system proxy and web server defaults, the help list, the open-URL event handler and the compiler bundle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/startup/VZkCoreApplication.h"

class VZkFavoritesManager;

// Build keys of the package's Info.plist.
struct VZkBuildInfo {
  int32_t currentVersion = 0;  // "BuildCurrentVers"
  int32_t rangeMin = 0;        // "BuildRangeVersMin"
  int32_t rangeMax = 0;        // "BuildRangeVersMax"
  std::string hardLink;        // "BuildHardLink"
  std::string buildName;       // "BuildName"
  std::string publishName;     // "PublishName"
};

class VZkApplication : public VZkCoreApplication {
public:
  VZkApplication();
  ~VZkApplication() override;

  static VZkApplication* Get();

  // The start-up chain; `options` goes to the framework (main passes 5).
  bool Init(uint32_t options) override;
  uint32_t GetVersion() const { return kZkVersionWord; }

  // The run loop's cycles.
  void DoRun() override;
  // Waits a bounded time for the tasks still running; when some do not end, they are logged
  // and the program exits with status 1.
  void DoQuit() override;
  // The command dispatcher and the link between commands and menu items (app/commands).
  bool DoApplicationCommand(uint32_t command, int16_t value, intptr_t target) override;
  void DoCommandTriggered(const mosa::VString& name, int32_t contextValue) override;
  uint32_t GetMenuCodeForCommand(uint32_t command) override;
  uint32_t GetCommandForMenuCode(uint32_t menuCode, int16_t* value, intptr_t* target) override;
  MenuRef GetMenuHandleForCode(uint32_t menuCode, MenuItemIndex* item) override;
  bool EnableCommand(uint32_t command, bool enable, bool* changed) override;

  bool InitPreferences() override;
  // The user preferences file: item 1 of list 2 or "Zk Preferences.ZkPreferences", in the
  // user preferences folder (made when missing); null without that folder.
  mosa::VFile* RetainUserPreferencesFile() const;

  // Reads the build keys of Info.plist (absent keys leave the fields); true.
  bool ReadBuildInfoFromInfoPlist();
  // With "DatabaseOutsidePackage": the start-up link "startup.zklink" in the application's
  // folder ("CFBundleName") of the per-user application data folder gives the structure and
  // data paths; at the first start of a version (no folder named by the short version yet) the
  // package's "Database" folder is copied into that version folder and "UserData" into the
  // application's folder, and the link is written with the first structure and data files
  // found there. True.
  bool ReadStartupLink();
  // With "DatabaseOutsidePackage": the file becomes the start-up link's structure (or data) file
  // and the paths kept by the application follow.
  void UpdateStartupLink(const mosa::VFilePath& file, bool isStructure);
  const std::string& GetStartupLinkPath() const { return fStartupLinkPath; }
  const std::string& GetStartupStructurePath() const { return fStartupStructurePath; }
  const std::string& GetStartupDataPath() const { return fStartupDataPath; }
  // Tests: "DatabaseOutsidePackage" and the short version without an Info.plist.
  void SetDatabaseOutsidePackage(bool outside, const std::string& shortVersion) {
    fDatabaseOutsidePackage = outside ? 1 : 0;
    fShortVersion = shortVersion;
  }
  const VZkBuildInfo& GetBuildInfo() const { return fBuildInfo; }
  bool IsBuiltClient() const { return fBuiltClient != 0; }
  bool IsDatabaseOutsidePackage() const { return fDatabaseOutsidePackage != 0; }
  const std::string& GetShortVersion() const { return fShortVersion; }
  // Whether window and toolbox calls of other tasks are marshalled to the main task.
  static bool GetMarshalsToMainTask();

  // ---- Application queries (app/queries): answers from the current process, the process
  // table and the open database.
  void NoteUserActivity() override;
  mosa::IRefCountable* GetDragContext() override;
  void SetDragContext(mosa::IRefCountable* context) override;
  oldmosa::VZkDatabase* GetDatabaseByName(const mosa::VString& name) override;
  int32_t GetCurrentUserNumber() override;
  void GetCurrentUserName(mosa::VString& name) override;
  const oldmosa::VZkUser* GetCurrentUser() override;
  bool IsCurrentUserDesigner() override;
  bool IsCurrentUserDesignerOrAdministrator() override;
  bool IsUserInGroup(int16_t group, const oldmosa::VZkUser* token) override;
  using VZkCoreApplication::IsUserInGroup;
  bool IsUserInDesignGroup(int32_t process) override;
  int32_t GetBuildNumber() const { return 0; }
  // Called when the application goes to the background or comes to the front.
  void DoInBackgroundChanged(bool background);

  // The program's own steps.
  bool InitApplicationName();
  bool InitPlatformOptions();
  bool ReadDatabaseOutsidePackage();
  // Makes the current print record and the preview manager; installs the stored form's swapper.
  bool InitPrinting();
  bool InitNetworkAndServices();
  bool InitMenus();
  bool InitToolbar();

private:
  std::unique_ptr<VZkFavoritesManager> fFavorites;
  uint8_t fBuiltClient = 0;
  uint8_t fDatabaseOutsidePackage = 0;
  std::string fShortVersion;
  VZkBuildInfo fBuildInfo;
  std::string fStartupLinkPath;
  std::string fStartupStructurePath;
  std::string fStartupDataPath;
};

// The open-file limit wanted at start-up.
constexpr uint64_t kWantedOpenFiles = 4096;
// Raises the soft limit of open files to min(4096, hard limit); never lowers it nor touches
// the hard limit. Answers the soft limit in force afterwards.
uint64_t RaiseOpenFileLimit();
