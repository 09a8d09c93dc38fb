// Finding plug-ins in their folders, reading their resources, loading bundle code, the list.
#include "plugins/host/VZkPluginList.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"
#include "platform/mosa/xml/VBundleInfo.h"
#include "plugins/host/PluginCommandTable.h"
#include "plugins/host/PluginHostServices.h"
#include "resources/localisation/VResourceChain.h"

namespace fs = std::filesystem;

namespace {

VZkPluginList* gCurrentList = nullptr;
PluginEntryProc gChartEntry = nullptr;

constexpr ResType kDescriptorType = 0x5A424E58;  // 'ZBNX'
constexpr ResType kStringListType = 0x53545223;  // 'STR#'
constexpr ResType kThemeNamesType = 0x54484D23;  // 'THM#'
constexpr ResType kThemeBytesType = 0x464F4E23;  // 'FON#'
constexpr ResType kVersionType = 0x76657273;     // 'vers'
constexpr uint32_t kMacFolderVariant = 0x4D5A6B58;  // 'MZkX'
constexpr uint32_t kWinFolderVariant = 0x575A6B58;  // 'WZkX'
constexpr int16_t kDuplicateError = -9983;

bool IsFolder(const std::string& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

bool IsFile(const std::string& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

std::string Extension(const std::string& p) {
  std::string e = fs::path(p).extension().string();
  if (!e.empty()) e.erase(0, 1);
  std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return e;
}

std::string WithExtension(const std::string& p, const char* ext) { return fs::path(p).replace_extension(ext).string(); }

int16_t OpenResourceFileAt(const std::string& path) {
  FSRef ref;
  if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr) return -1;
  ResFileRefNum refNum = -1;
  if (FSOpenResourceFile(&ref, 0, nullptr, fsRdPerm, &refNum) != noErr) return -1;
  return refNum;
}

int16_t BigEndian16(const uint8_t* p) { return int16_t(uint16_t(p[0] << 8 | p[1])); }

// The sorted entries of a folder (files and folders); links are listed as what they lead to.
std::vector<std::string> FolderEntries(const std::string& folder, bool folders) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (folders ? entry.is_directory(ec) : entry.is_regular_file(ec)) out.push_back(entry.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Code is loaded only from a plug-in folder that is not writable by others, from a bundle
// that lies inside it once links are resolved.
bool IsTrustedPluginLocation(const std::string& folder, const std::string& bundlePath) {
  std::error_code ec;
  const fs::path root = fs::canonical(folder, ec);
  if (ec) return false;
  const fs::path bundle = fs::canonical(bundlePath, ec);
  if (ec) return false;
  const auto [rootEnd, at] = std::mismatch(root.begin(), root.end(), bundle.begin(), bundle.end());
  if (rootEnd != root.end() || at == bundle.end()) return false;
  struct stat st{};
  return stat(root.c_str(), &st) == 0 && (st.st_mode & S_IWOTH) == 0;
}

}  // namespace

// --- VZkPlugin

// The chain closes the plug-in's resource file (the built-in sets share the program's chain).
VZkPlugin::~VZkPlugin() {
  if (chain != nullptr) chain->Release();
  if (bundleKind == 3 && bundle != nullptr && !IsBuiltinSet()) {
    CFBundleUnloadExecutable(bundle);
    CFRelease(bundle);
  }
}

void VZkPlugin::GetName(uint8_t* buffer, int32_t size) const {
  if (buffer == nullptr || size <= 0) return;
  std::string bytes;
  name.ToBlock(bytes, mosa::VTC_SystemCharSet);
  const size_t n = std::min<size_t>({bytes.size(), size_t(size - 1), 255});
  buffer[0] = uint8_t(n);
  std::memcpy(buffer + 1, bytes.data(), n);
}

void SetPluginApiFlags(VZkPlugin& plugin, int32_t apiVersion) {
  const uint32_t low = uint32_t(apiVersion) & 0xFFFF;
  plugin.apiVersionAbove5FF = low > 0x5FF;
  plugin.apiVersionAbove64F = low > 0x64F;
  plugin.apiVersionAbove65F = low > 0x65F;
  plugin.apiVersionAbove116F = low > 0x116F && (low >= 0x1180 || (uint32_t(apiVersion) & 0xF0000) != 0);
}

// --- The list

struct VZkPluginList::Descriptor {
  int32_t id = 0;
  int32_t commandListId = 0;
  mosa::VString name;
};

VZkPluginList::~VZkPluginList() {
  if (gCurrentList == this) gCurrentList = nullptr;
  while (!fPlugins.empty()) fPlugins.pop_back();
}

void SetCurrentPluginList(VZkPluginList* list) { gCurrentList = list; }
VZkPluginList* GetCurrentPluginList() { return gCurrentList; }
bool IsChartPluginPresent() { return gChartEntry != nullptr; }
PluginEntryProc GetChartPluginEntry() { return gChartEntry; }

mosa::VString GetPluginErrorText(const VZkPlugin& plugin) {
  if (plugin.enabled != 0 || plugin.loadStatus == kPluginLoaded) return mosa::VString();
  char key[32];
  std::snprintf(key, sizeof(key), "ERR_PLUG_%d", plugin.loadStatus);
  return mosa::VString(key);
}

VZkPlugin* VZkPluginList::GetPlugin(int32_t index) const {
  return index >= 1 && index <= CountPlugins() ? fPlugins[size_t(index - 1)].get() : nullptr;
}

VZkPlugin* VZkPluginList::FindById(int32_t id) const {
  for (const auto& p : fPlugins)
    if (p->id == id) return p.get();
  return nullptr;
}

VZkPlugin* VZkPluginList::FindByName(const mosa::VString& name) const {
  for (const auto& p : fPlugins)
    if (p->name.CompareToString(name, false) == mosa::CR_EQUAL) return p.get();
  return nullptr;
}

int32_t VZkPluginList::FindPluginIndexById(int32_t id) const {
  for (int32_t i = CountPlugins(); i >= 1; --i)
    if (fPlugins[size_t(i - 1)]->id == id) return i;
  return 0;
}

bool VZkPluginList::IsAlreadyLoaded(int32_t id, int32_t folderKind) const {
  if (id >= 15000) return false;
  const VZkPlugin* p = FindById(id);
  return p != nullptr && p->folderKind < folderKind;
}

bool VZkPluginList::IsDuplicate(int32_t id, const mosa::VString& name) const {
  std::string wanted;
  name.ToBlock(wanted, mosa::VTC_SystemCharSet);
  for (const auto& p : fPlugins) {
    if (id < 15000 && p->id == id) return true;
    if (id >= 15000) {
      std::string other;
      p->name.ToBlock(other, mosa::VTC_SystemCharSet);
      if (other == wanted) return true;
    }
  }
  return false;
}

VZkPlugin* VZkPluginList::AddPlugin(const mosa::VString& name, const std::string& path, VResourceChain* chain,
                                    int32_t id, int32_t commandListId, int16_t folderKind, CFBundleRef bundle,
                                    PluginEntryProc entry, int32_t bundleKind, int32_t apiKind) {
  auto plugin = std::make_unique<VZkPlugin>();
  plugin->name = name;
  plugin->bundleName = name;
  plugin->path = path;
  plugin->id = id;
  plugin->commandListId = commandListId;
  plugin->folderKind = folderKind;
  plugin->bundle = bundle;
  plugin->entry = entry;
  plugin->bundleKind = bundleKind;
  plugin->apiKind = apiKind;
  plugin->listIndex = CountPlugins() + 1;
  plugin->commandBase = int16_t(CountPluginCommands());
  if (bundle == VZkPlugin::kBuiltinBundleMarker)
    plugin->resFile = LMGetCurApRefNum();
  else if (chain != nullptr)
    plugin->resFile = chain->GetTopRefNum();
  if (chain != nullptr) {
    chain->Retain();
    plugin->chain = chain;
  }
  if (bundleKind == 3 && bundle != nullptr) CFRetain(bundle);
  fPlugins.push_back(std::move(plugin));
  return fPlugins.back().get();
}

bool VZkPluginList::ReadDescriptor(VResourceChain* chain, Descriptor& out) const {
  Handle descriptor = chain->GetIndResource(kDescriptorType, 1);
  if (descriptor == nullptr) return false;
  int16_t id = 0;
  ResType type = 0;
  uint8_t name[256] = {};
  chain->GetResInfo(descriptor, &id, &type, name);
  out.id = id;
  if (GetHandleSize(descriptor) < 10) return false;
  out.commandListId = BigEndian16(reinterpret_cast<const uint8_t*>(*descriptor) + 8);
  out.name = mosa::VString(reinterpret_cast<const char*>(name + 1), name[0], mosa::VTC_SystemCharSet);
  if (out.name.IsEmpty()) {
    if (Handle themes = chain->GetResource(kThemeNamesType, id)) {
      chain->GetResInfo(themes, &id, &type, name);
      out.name = mosa::VString(reinterpret_cast<const char*>(name + 1), name[0], mosa::VTC_SystemCharSet);
      const auto* bytes = reinterpret_cast<const uint8_t*>(*themes);
      const Size size = GetHandleSize(themes);
      if (out.name.IsEmpty() && size > 2 && BigEndian16(bytes) > 0 && size >= 3 + bytes[2])
        out.name = mosa::VString(reinterpret_cast<const char*>(bytes + 3), bytes[2], mosa::VTC_SystemCharSet);
    }
  }
  return chain->GetResource(kStringListType, out.commandListId) != nullptr;
}

void VZkPluginList::EnterCommands(VZkPlugin& plugin, VResourceChain* chain) {
  Handle list = chain != nullptr ? chain->GetResource(kStringListType, plugin.commandListId) : nullptr;
  if (list == nullptr || GetHandleSize(list) < 2) return;
  int16_t count;
  std::memcpy(&count, *list, 2);
  for (int16_t item = 1; item <= count; ++item) {
    uint8_t text[256];
    chain->GetIndString(text, int16_t(plugin.commandListId), item);
    AddPluginCommand(plugin, int16_t(plugin.commandListId), item, text);
  }
}

void VZkPluginList::LoadThemes(VZkPlugin& plugin, VResourceChain* chain) {
  plugin.themeCount = 0;
  plugin.themeCommands.clear();
  Handle bytes = chain != nullptr ? chain->GetResource(kThemeBytesType, plugin.id) : nullptr;
  Handle names = chain != nullptr ? chain->GetResource(kThemeNamesType, plugin.id) : nullptr;
  if (bytes == nullptr || names == nullptr || GetHandleSize(names) < 2) return;
  plugin.themeCount = std::max<int32_t>(0, BigEndian16(reinterpret_cast<const uint8_t*>(*names)));
  plugin.themeCommands.assign(size_t(plugin.themeCount), {});
  const Size size = GetHandleSize(bytes);
  for (Size k = 1; k <= size; ++k) {
    const uint8_t t = reinterpret_cast<const uint8_t*>(*bytes)[k - 1];
    if (t >= 1 && t <= plugin.themeCount) plugin.themeCommands[t - 1].push_back(int16_t(k + plugin.commandBase));
  }
}

bool VZkPluginList::LoadAllPlugins() {
  const ResFileRefNum remembered = CurResFile();
  gChartEntry = nullptr;
  SetCurrentPluginList(this);
  bool result = true;
  VResourceChain* appChain = GetApplicationResourceChain();
  std::string exe;
  if (GetPluginHostServices().executableFolder != nullptr) exe = GetPluginHostServices().executableFolder();
  // The built-in sets.
  VZkPlugin* linkrack = AddPlugin(mosa::VString("Linkrack"), exe, appChain, kBuiltinSetId, kBuiltinSetId, 0,
                                  VZkPlugin::kBuiltinBundleMarker, nullptr, 2, 0);
  linkrack->enabled = 0;
  linkrack->loadStatus = kPluginCommandsOnly;
  if (appChain == nullptr || appChain->GetResource(kStringListType, kBuiltinSetId) == nullptr) {
    result = false;
  } else {
    EnterCommands(*linkrack, appChain);
    LoadThemes(*linkrack, appChain);
    // The quick report commands; their entry comes with the quick report module (not built
    // yet), so the set has no entry and its commands are refused as not loadable.
    VZkPlugin* quick = AddPlugin(mosa::VString("Zk Quick"), exe, appChain, kQuickReportSetId, kQuickReportSetId, 0,
                                 VZkPlugin::kBuiltinBundleMarker, nullptr, 1, 1);
    EnterCommands(*quick, appChain);
    result = LoadPluginsOfFolder(kPluginFolderApplication);
    if (result) result = LoadPluginsOfFolder(kPluginFolderStructure);
  }
  // Resource-only plug-ins of "WinZkX".
  if (const std::string win = PluginFolderPath(0, kWinFolderVariant); !win.empty() && IsFolder(win)) {
    for (const std::string& f : FolderEntries(win, false))
      if (Extension(f) == "rsr" || Extension(f) == "rsrc") LoadPluginFromResourceFile(f, 0, false);
    for (const std::string& f : FolderEntries(win, true)) LoadPluginFromResourceFile(f, 0, false);
  }
  UseResFile(remembered);
  if (result && GetPluginHostServices().isRemoteClient != nullptr && GetPluginHostServices().isRemoteClient())
    result = GetPluginHostServices().sendPluginListRequest != nullptr && GetPluginHostServices().sendPluginListRequest();
  if (result) BuildPluginCommandLists();
  TrimPluginCommandTable();
  SyncCommands();
  return result;
}

bool VZkPluginList::LoadPluginsOfFolder(int32_t kind) {
  if (kind == kPluginFolderStructure && GetPluginHostServices().executableFolder != nullptr &&
      GetPluginHostServices().structureFolder != nullptr) {
    const mosa::VString exe(GetPluginHostServices().executableFolder().c_str());
    const mosa::VString structure(GetPluginHostServices().structureFolder().c_str());
    if (!exe.IsEmpty() && exe.CompareToString(structure, false) == mosa::CR_EQUAL) return true;
  }
  const std::string folder = PluginFolderPath(kind, kMacFolderVariant);
  if (folder.empty() || !IsFolder(folder)) return true;
  for (const std::string& f : FolderEntries(folder, false)) {
    const std::string ext = Extension(f);
    if ((ext == "zkx" || ext == "zcx") && !LoadPlugin(kind, f)) return false;
  }
  for (const std::string& f : FolderEntries(folder, true))
    if (!LoadPlugin(kind, f)) return false;
  return true;
}

bool VZkPluginList::LoadPlugin(int32_t kind, const std::string& path) {
  const bool folder = IsFolder(path);
  CFBundleRef bundle = nullptr;
  int16_t refNum = -1;
  if (folder) {
    bundle = CFBundleStandInCreateWithPath(path.c_str());
    const std::string stem = fs::path(CFBundleStandInGetExecutablePath(bundle)).stem().string();
    const std::string rsrc = (fs::path(path) / "Contents" / "Resources" / (stem + ".rsrc")).string();
    if (bundle != nullptr && !stem.empty() && IsFile(rsrc)) refNum = OpenResourceFileAt(rsrc);
  } else {
    std::string rsrc = WithExtension(path, ".rsr");
    if (!IsFile(rsrc)) rsrc = WithExtension(path, ".rsrc");
    if (!IsFile(rsrc)) rsrc = path;
    refNum = OpenResourceFileAt(rsrc);
  }
  if (refNum == -1) {
    if (bundle != nullptr) CFRelease(bundle);
    LoadPluginFromResourceFile(path, kind, true);
    return true;
  }
  auto* chain = new VResourceChain();
  chain->AddResFile(refNum, true);
  Descriptor d;
  VZkPlugin* plugin = nullptr;
  bool duplicate = false;
  if (ReadDescriptor(chain, d) && !IsAlreadyLoaded(d.id, kind)) {
    if (IsDuplicate(d.id, d.name)) {
      PluginHostRaiseError(kDuplicateError, 91, 1, d.name);
      duplicate = true;
    } else {
      // The signature check of the structure model is not built yet: every plug-in passes.
      PluginEntryProc entry = nullptr;
      int32_t apiKind = 0;
      int32_t status = kPluginCodeNotLoadable;
      if (folder) {
        std::string type;
        mosa::ReadBundleInfoString(path, "CFBundlePackageType", type);
        const std::string where = PluginFolderPath(kind, kMacFolderVariant);
        if (!IsTrustedPluginLocation(where, path)) {
          PluginHostLog("plug-in refused (outside its folder or writable by others): " + path);
        } else if (!CFBundleLoadExecutable(bundle)) {
          PluginHostLog("plug-in code not loaded (refused or not loadable): " + path);
        } else if (type != "ZkCB" && type != "BNDL") {
          CFBundleUnloadExecutable(bundle);
        } else {
          CFStringRef ex = CFStringCreateWithCString(nullptr, "ZephPackex", kCFStringEncodingUTF8);
          CFStringRef old = CFStringCreateWithCString(nullptr, "ZephPack", kCFStringEncodingUTF8);
          if (void* f = CFBundleGetFunctionPointerForName(bundle, ex)) {
            entry = reinterpret_cast<PluginEntryProc>(f);
            apiKind = 1;
          } else if (void* g = CFBundleGetFunctionPointerForName(bundle, old)) {
            entry = reinterpret_cast<PluginEntryProc>(g);
          } else {
            CFBundleUnloadExecutable(bundle);
          }
          CFRelease(ex);
          CFRelease(old);
          if (entry != nullptr) status = kPluginLoaded;
        }
      }
      if (entry != nullptr && d.id == kChartPluginId && gChartEntry == nullptr) gChartEntry = entry;
      plugin = AddPlugin(d.name, path, chain, d.id, d.commandListId, int16_t(kind), entry != nullptr ? bundle : nullptr,
                         entry, entry != nullptr ? 3 : 2, apiKind);
      std::string text;
      if (folder && mosa::ReadBundleInfoString(path, "CFBundleShortVersionString", text))
        plugin->version.FromUTF8(text);
      if (folder && mosa::ReadBundleInfoString(path, "CFBundleName", text)) plugin->bundleName.FromUTF8(text);
      if (folder && mosa::ReadBundleInfoString(path, "CFBundleGetInfoString", text)) plugin->information.FromUTF8(text);
      if (Handle vers = chain->GetResource(kVersionType, 1); vers != nullptr && GetHandleSize(vers) > 6) {
        const auto* b = reinterpret_cast<const uint8_t*>(*vers);
        const Size size = GetHandleSize(vers);
        if (plugin->version.IsEmpty() && 7 + b[6] <= size)
          plugin->version = mosa::VString(reinterpret_cast<const char*>(b + 7), b[6], mosa::VTC_SystemCharSet);
        const Size at = 7 + b[6];
        if (plugin->information.IsEmpty() && at < size && at + 1 + b[at] <= size)
          plugin->information = mosa::VString(reinterpret_cast<const char*>(b + at + 1), b[at], mosa::VTC_SystemCharSet);
      }
      plugin->enabled = entry != nullptr ? 1 : 0;
      plugin->loadStatus = status;
      EnterCommands(*plugin, chain);
      LoadThemes(*plugin, chain);
    }
  }
  chain->Release();  // the plug-in holds its own reference; without one the chain closes the file
  if (bundle != nullptr) CFRelease(bundle);
  if (duplicate) return false;
  if (plugin == nullptr) LoadPluginFromResourceFile(path, kind, true);
  return true;
}

bool VZkPluginList::LoadPluginFromResourceFile(const std::string& path, int32_t kind, bool bundleResources) {
  std::string rsrc;
  if (IsFolder(path)) {
    const fs::path contents = fs::path(path) / "Contents";
    if (bundleResources) {
      const std::vector<std::string> code = FolderEntries((contents / "MacOS").string(), false);
      if (!code.empty()) rsrc = (contents / "Resources" / (fs::path(code.front()).stem().string() + ".rsrc")).string();
    } else {
      std::string remembered;
      for (const char* sub : {"Windows", "Windows64"}) {
        for (const std::string& f : FolderEntries((contents / sub).string(), false)) {
          if (Extension(f) == "zkx") remembered = fs::path(f).stem().string();
          if (Extension(f) == "rsr") rsrc = f;
        }
        if (!rsrc.empty() || !remembered.empty()) break;
      }
      if (rsrc.empty() && !remembered.empty()) rsrc = (contents / "Resources" / (remembered + ".rsrc")).string();
    }
  } else {
    rsrc = WithExtension(path, ".rsr");
    if (!IsFile(rsrc)) rsrc = WithExtension(path, ".rsrc");
    if (!IsFile(rsrc)) rsrc = path;
  }
  if (rsrc.empty() || !IsFile(rsrc)) return false;
  const int16_t refNum = OpenResourceFileAt(rsrc);
  if (refNum == -1) return false;
  auto* chain = new VResourceChain();
  chain->AddResFile(refNum, true);
  Descriptor d;
  bool made = false;
  if (ReadDescriptor(chain, d) && !IsAlreadyLoaded(d.id, kind) && !IsDuplicate(d.id, d.name)) {
    VZkPlugin* plugin = AddPlugin(d.name, path, chain, d.id, d.commandListId, int16_t(kind), nullptr, nullptr, 0, 0);
    plugin->enabled = 0;
    plugin->loadStatus = kPluginCommandsOnly;
    EnterCommands(*plugin, chain);
    LoadThemes(*plugin, chain);
    made = true;
  }
  chain->Release();
  return made;
}

// --- The command table as the parser reads it

void VZkPluginList::SyncCommands() {
  fCommands.clear();
  for (int32_t n = 1; n <= CountPluginCommands(); ++n) {
    const PluginCommandEntry* e = GetPluginCommandEntry(n);
    const VZkPlugin* p = GetPlugin(e->pluginIndex);
    Command c;
    c.name = mosa::VString(reinterpret_cast<const char*>(e->name + 1), e->name[0], mosa::VTC_SystemCharSet);
    c.pluginId = p != nullptr ? p->id : 0;
    c.commandIndex = e->commandIndex;
    fCommands.push_back(std::move(c));
  }
  fLoaded = true;
}

void VZkPluginList::SetCommands(std::vector<Command> commands) {
  fCommands = std::move(commands);
  fLoaded = true;
}

int32_t VZkPluginList::CountCommands() const { return int32_t(fCommands.size()); }

const VZkPluginList::Command* VZkPluginList::GetCommand(int32_t number) const {
  if (number < 1 || number > CountCommands()) return nullptr;
  return &fCommands[size_t(number - 1)];
}

int32_t VZkPluginList::GetCommandNames(const mosa::VString& name) const {
  if (!fLoaded) return 0;
  std::call_once(fMapOnce, [this] {
    for (size_t i = 0; i < fCommands.size(); ++i)
      if (!fCommands[i].name.IsEmpty()) fByName[fCommands[i].name] = int32_t(i + 1);
  });
  const auto it = fByName.find(name);
  return it == fByName.end() ? 0 : it->second;
}
