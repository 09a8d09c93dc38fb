// The base of the application object: what any application of the program needs before it can
// open a database (framework, resource chain, ICU check, localisation, run-time components,
// the older class library and its globals, resource folders, preferences, international
// settings), the quit flags, and the cache-size computation.
//
// Not built yet (their subsystems come later; each step answers true meanwhile): the
// span-text parser and type identifiers, the mouse-wheel handler, the bridge component 'brdg' (never registered, every use checks), the
// network framework, the task data keys, the engine's progress indicators, the event
// dispatcher, the theme's font numbers and the font metrics, the drawing-handler manager, the
// pseudo-resource manager, the process scheduler, the dialog database, the legacy language and
// the byte-swapping rules check.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/mac/MacTypes.h"
#include "platform/mac/menus/MacMenus.h"
#include "platform/mosa/app/VProcess.h"
#include "platform/mosa/core/VString.h"

class VResourceChain;
class VZkLocalizationManager;
namespace mosa {
class IRefCountable;
class VPreferences;
}
namespace dbmg {
class CDBZkManager;
}
namespace oldmosa {
class IntlResourceFile;
class VZkDatabase;
class VZkUser;
}
class VKeyboardMappingStore;

// The program's version word.
constexpr uint32_t kZkVersionWord = 0xF0011340;

// Program-wide flags of the quit request (bytes, main thread and its fibers).
extern uint8_t gQuitFlag;
extern uint8_t gStartupDoneFlag;
extern uint8_t gLanguageInterruptFlag;
// The right-to-left flag of the interface.
extern uint8_t gRightToLeft;
// The current resource file noted at start-up.
extern int16_t gApplicationResFile;

// The run-time components, retained in this order, all with the group 'BBBB'.
enum EZkComponent {
  kComponent_cecm,
  kComponent_lscm,
  kComponent_dbmg,
  kComponent_SQLS,
  kComponent_SCZk,
  kComponent_brdg,
  kComponent_webv,
  kComponent_webk,
  kComponent_svg1,
  kComponent_Zip,
  kComponent_HTTP,
  kComponentCount
};
extern const mosa::OsType kComponentTypes[kComponentCount];

// Fonts and sizes of the older library, from 'INT4' 0 repaired (17 16-bit words).
struct VZkFontDefaults {
  int16_t words[17] = {};
};
// The older library's globals made at start-up.
struct VZkOldLibraryGlobals {
  VZkFontDefaults fonts;
  uint32_t rightMasks[33] = {};  // 0xFFFFFFFF >> n
  uint32_t leftMasks[32] = {};   // the n highest bits set
  uint8_t extendedNaN[8] = {};   // 7F F8 02 80 00 00 00 00
  uint8_t cursors[2][68] = {};   // 'CURS' 1 and 2 (zero when missing)
  bool hasPalette = false;       // 'pltt' 2000 was found
  int32_t patternCount = 0;      // patterns read from the system pattern list
};
const VZkOldLibraryGlobals& GetOldLibraryGlobals();
// 'INT4' 0 as loaded, in native order (null: missing), into the 17 repaired words.
VZkFontDefaults RepairFontDefaults(const uint8_t* data, size_t size);

class VZkCoreApplication : public mosa::VApplication {
public:
  VZkCoreApplication();
  ~VZkCoreApplication() override;

  // The application object (null outside its lifetime).
  static VZkCoreApplication* Get();

  // The core start-up chain; stops at the first failing step.
  bool Init(uint32_t options) override;

  // Flushes the engine's cache, then sets the start-up-done, quit and language interrupt flags.
  // The message is not used. Any task.
  virtual void QuitAsynchronously(const void* message);
  bool IsQuitting() const { return gQuitFlag != 0; }
  // QuitAsynchronously without a message.
  void RequestQuit() { QuitAsynchronously(nullptr); }

  // 'ZkEX': the extensions folder beside the package's Contents ("Zk Extensions", or item 5 of
  // list 10135); other kinds from the framework.
  mosa::VFolder* RetainFolder(mosa::OsType kind) const override;

  // ---- Commands (app/commands): four-character command codes and menu codes (menu id << 16 |
  // item). True when the command was handled (run here or posted to its process).
  virtual bool DoApplicationCommand(uint32_t command, int16_t value, intptr_t target);
  // A named command of the framework ("CMD_QUIT", "CMD_MENU_SELECT"...) with its context value.
  virtual void DoCommandTriggered(const mosa::VString& name, int32_t contextValue);
  virtual uint32_t GetMenuCodeForCommand(uint32_t command);
  // The command of a menu code (0: none), with its value and target.
  virtual uint32_t GetCommandForMenuCode(uint32_t menuCode, int16_t* value, intptr_t* target);
  // The menu and item of a menu code; null (item 0) when there is none.
  virtual MenuRef GetMenuHandleForCode(uint32_t menuCode, MenuItemIndex* item);
  // Enables or disables the command's menu item; answers the previous state.
  virtual bool EnableCommand(uint32_t command, bool enable, bool* changed);

  // The core's answer is false (only an application that makes preferences gets further).
  virtual bool InitPreferences() { return false; }
  void SetPreferences(mosa::VPreferences* preferences);
  mosa::VPreferences* GetPreferences() const { return fPreferences; }
  virtual void PreferencesChanged(mosa::VPreferences*) {}

  bool IgnoreRightToLeft() const { return false; }
  bool IsRightToLeftInterface() const;
  int32_t GetInterfaceDialect() const;

  // True (the engine's progress indicators are not built yet).
  bool InstallEngineProgressIndicators() { return true; }

  // The cache size for the engine: see ComputeCacheSizeFor, with the physical memory and the
  // engine's minimum (0 without the engine).
  uint32_t ComputeCacheSize(uint64_t maximum, uint64_t minimum, uint64_t reserved, uint64_t percentage) const;
  static uint32_t ComputeCacheSizeFor(uint64_t physical, uint64_t engineMinimum, uint64_t maximum, uint64_t minimum,
                                      uint64_t reserved, uint64_t percentage);

  // A retained component (not retained again), null when the manager had none.
  mosa::IRefCountable* GetComponent(EZkComponent which) const { return fComponents[which]; }
  dbmg::CDBZkManager* GetEngine() const;
  VResourceChain* GetResourceChain() const { return fChain; }
  VZkLocalizationManager* GetLocalizationManager() const { return fLocalization; }

  // The types RegisterInternalComponents registers from the program itself ('dbmg' and 'SQLS').
  static void SetInternalComponentTypes(const std::vector<mosa::OsType>& types);

  // ---- Application queries: the core's neutral answers (VZkApplication's own are in
  // app/queries). A token is a process's security token as the toolbox sees it.
  virtual void NoteUserActivity() {}
  // The application's drag context (retained; null: none).
  virtual mosa::IRefCountable* GetDragContext() { return fDragContext.Get(); }
  virtual void SetDragContext(mosa::IRefCountable* context) { fDragContext = mosa::VRefPtr<mosa::IRefCountable>::Retained(context); }
  // The dialog database for "/dialZk", else null.
  virtual oldmosa::VZkDatabase* GetDatabaseByName(const mosa::VString& name);
  virtual int32_t GetCurrentUserNumber() { return 1; }
  virtual void GetCurrentUserName(mosa::VString& name);
  virtual const oldmosa::VZkUser* GetCurrentUser() { return nullptr; }
  virtual bool IsCurrentUserDesigner() { return true; }
  virtual bool IsCurrentUserDesignerOrAdministrator() { return true; }
  virtual bool IsUserInGroup(int16_t group, const oldmosa::VZkUser* token) { return true; }
  bool IsUserInGroup(int16_t group) { return IsUserInGroup(group, nullptr); }
  virtual bool IsUserInDesignGroup(int32_t process) { return false; }
  // Whether process 1 may leave application mode for the design environment.
  virtual bool MayReturnToDesignEnvironment() { return false; }

  // Steps of the chain (public for the application's own chain and tests).
  bool InitLocalization();
  bool RegisterErrorLocalizers();
  bool RegisterInternalComponents();
  bool RetainComponents();
  bool InitOldClassLibrary();
  bool OpenResourceFolders();
  bool InitInternationalSettings();
  bool InitOldLibraryGlobals();
  // Reads the byte-swap rules of the package once (a later start-up keeps the result).
  bool LoadSwapRules();
  // The language's spellings, its code swappers and the pseudo-resource manager.
  bool InitLanguageServices();
  // Opens the "zxr" and "rsrc" files of the folder (not "Localized.rsrc" nor
  // "Compatibility.rsrc") in name order and appends each opened one to the chain as a
  // localisation file. Answers the opened files' names.
  std::vector<std::string> OpenResourceFilesOfFolder(const mosa::VFolder* folder);

private:
  void ReleaseComponents();
  void UnregisterErrorLocalizers();

  VResourceChain* fChain = nullptr;
  VZkLocalizationManager* fLocalization = nullptr;
  mosa::VPreferences* fPreferences = nullptr;
  mosa::IRefCountable* fComponents[kComponentCount] = {};
  std::vector<mosa::OsType> fRegisteredTypes;
  std::vector<int16_t> fOpenedFiles;
  std::unique_ptr<oldmosa::IntlResourceFile> fClassLibraryTables;
  std::unique_ptr<VKeyboardMappingStore> fKeyboardStore;
  bool fLibraryStarted = false;
  bool fLocalizersRegistered = false;
  mosa::VRefPtr<mosa::IRefCountable> fDragContext;
};
