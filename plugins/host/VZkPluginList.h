// The plug-ins of a database: found in the plug-in folders, their resources read, their code
// loaded from bundles, kept in load order (the 1-based position is the plug-in index), and
// their commands entered in the program-wide plug-in command table.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/mac/MacTypes.h"
#include "platform/mac/corefoundation/CoreFoundation.h"
#include "platform/mosa/core/VString.h"

class VResourceChain;

// The plug-in's exported entry: selector, params, address of its data word, result.
using PluginEntryProc = void (*)(int32_t selector, void* params, void* data, void* result);

// Load statuses.
enum : int32_t { kPluginLoaded = 0, kPluginCodeNotLoadable = 1, kPluginIncompatible = 3, kPluginCommandsOnly = 6 };

// Plug-in folder kinds read by the loader.
enum : int32_t { kPluginFolderStructure = 0, kPluginFolderApplication = 3, kPluginFolderStructurePlugins = 5 };

// The built-in command sets entered before the plug-ins.
constexpr int32_t kBuiltinSetId = 14950;
constexpr int32_t kQuickReportSetId = 14900;
constexpr int32_t kChartPluginId = 14500;

class VZkPlugin {
 public:
  VZkPlugin() = default;
  VZkPlugin(const VZkPlugin&) = delete;
  VZkPlugin& operator=(const VZkPlugin&) = delete;
  ~VZkPlugin();

  bool IsBuiltinSet() const { return bundle == kBuiltinBundleMarker; }
  // The name as a length-prefixed Mac string of at most size-1 characters.
  void GetName(uint8_t* buffer, int32_t size) const;

  static inline const CFBundleRef kBuiltinBundleMarker = reinterpret_cast<CFBundleRef>(intptr_t(-1));

  int32_t id = 0;
  int32_t commandListId = 0;
  int16_t commandBase = 0;
  int32_t accessGroup = 0;
  uint8_t enabled = 1;
  uint8_t initialised = 0;
  int32_t themeCount = 0;
  std::vector<std::vector<int16_t>> themeCommands;  // global command numbers by theme
  PluginEntryProc entry = nullptr;
  intptr_t data = 0;  // the plug-in's own word; its address goes with every call
  int32_t resFile = -1;
  int16_t folderKind = 0;
  bool apiVersionAbove5FF = false;
  bool apiVersionAbove64F = false;
  bool apiVersionAbove65F = false;
  bool apiVersionAbove116F = false;
  mosa::VString name;
  std::string path;
  int32_t listIndex = 0;
  mosa::VString version;
  mosa::VString bundleName;
  mosa::VString information;
  int32_t apiKind = 0;  // 1: "ZephPackex"
  int32_t loadStatus = kPluginLoaded;
  VResourceChain* chain = nullptr;  // retained
  int32_t bundleKind = 0;           // 3: code loaded from the bundle
  CFBundleRef bundle = nullptr;     // retained for bundle kind 3; the marker for the built-in sets
};

// The API flags that an init answer (word 4) sets.
void SetPluginApiFlags(VZkPlugin& plugin, int32_t apiVersion);

class VZkPluginList {
 public:
  // One command as the code parser reads it.
  struct Command {
    mosa::VString name;
    int32_t pluginId = 0;      // the id of its plug-in
    int16_t commandIndex = 0;  // from 1 within its plug-in
  };

  VZkPluginList() = default;
  VZkPluginList(const VZkPluginList&) = delete;
  VZkPluginList& operator=(const VZkPluginList&) = delete;
  // Releases every plug-in, last first.
  ~VZkPluginList();

  // --- Loading
  // Builds the list from the built-in sets and the plug-in folders; the load result.
  bool LoadAllPlugins();
  bool LoadPluginsOfFolder(int32_t kind);
  bool LoadPlugin(int32_t kind, const std::string& path);
  bool LoadPluginFromResourceFile(const std::string& path, int32_t kind, bool bundleResources);
  VZkPlugin* AddPlugin(const mosa::VString& name, const std::string& path, VResourceChain* chain, int32_t id,
                       int32_t commandListId, int16_t folderKind, CFBundleRef bundle, PluginEntryProc entry,
                       int32_t bundleKind, int32_t apiKind);
  bool IsAlreadyLoaded(int32_t id, int32_t folderKind) const;
  void SetLoaded(bool loaded) { fLoaded = loaded; }
  bool IsLoaded() const { return fLoaded; }

  // --- The plug-ins
  int32_t CountPlugins() const { return int32_t(fPlugins.size()); }
  // Plug-in index from 1; null out of range.
  VZkPlugin* GetPlugin(int32_t index) const;
  VZkPlugin* FindById(int32_t id) const;
  VZkPlugin* FindByName(const mosa::VString& name) const;
  // The index of the last plug-in with that id, 0 when none.
  int32_t FindPluginIndexById(int32_t id) const;

  // --- The command table as the parser reads it: the program-wide table once loaded, or the
  // commands set by SetCommands (a list made without loading, as the tests make it).
  void SetCommands(std::vector<Command> commands);
  bool IsReady() const { return fLoaded; }
  int32_t CountCommands() const;
  const Command* GetCommand(int32_t number) const;
  // The global number of the command of that name, 0 when unknown or not loaded. The map is
  // built once, on the first call; a name entered twice keeps the later number.
  int32_t GetCommandNames(const mosa::VString& name) const;

 private:
  // Reads 'ZBNX', the name and the command list of an open chain; false when one is missing.
  struct Descriptor;
  bool ReadDescriptor(VResourceChain* chain, Descriptor& out) const;
  bool IsDuplicate(int32_t id, const mosa::VString& name) const;
  void EnterCommands(VZkPlugin& plugin, VResourceChain* chain);
  void LoadThemes(VZkPlugin& plugin, VResourceChain* chain);
  void SyncCommands();

  std::vector<std::unique_ptr<VZkPlugin>> fPlugins;
  bool fLoaded = false;
  std::vector<Command> fCommands;
  mutable std::once_flag fMapOnce;
  mutable std::map<mosa::VString, int32_t, bool (*)(const mosa::VString&, const mosa::VString&)> fByName{
      &VZkPluginList::NameLess};
  static bool NameLess(const mosa::VString& a, const mosa::VString& b) {
    return a.CompareToString(b, false) == mosa::CR_SMALLER;
  }
};

// The list of the current database (not owned; null when none), which the command table
// look-ups, the calls and the call-backs use.
void SetCurrentPluginList(VZkPluginList* list);
VZkPluginList* GetCurrentPluginList();

// The chart plug-in's entry, null when it is not loaded.
bool IsChartPluginPresent();
PluginEntryProc GetChartPluginEntry();

// The text of a plug-in's load status ("ERR_PLUG_%d" filled), empty when it is enabled or loaded.
mosa::VString GetPluginErrorText(const VZkPlugin& plugin);
