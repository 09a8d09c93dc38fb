// The application's services for the plug-in host.
#include "app/services/PluginHostWiring.h"

#include <memory>

#include "app/folders/FolderLocator.h"
#include "core/base/text-conversion/PluginResourceHost.h"
#include "language/editor/CParser.h"
#include "language/runtime/PluginCalls.h"
#include "language/runtime/ProcessScheduler.h"
#include "language/values/eval/Evaluator.h"
#include "platform/mac/resources/ResourceManager.h"
#include "platform/mosa/core/VFile.h"
#include "plugins/host/PluginHostServices.h"
#include "plugins/host/PluginInvocation.h"
#include "plugins/host/VZkPluginList.h"
#include "plugins/host/services/PluginServices.h"
#include "resources/localisation/VResourceChain.h"

namespace {

std::unique_ptr<VZkPluginList> gList;
VZkPluginCommandHost gCommandHost;

std::string KnownFolderPath(uint32_t kind) {
  mosa::VFolder* folder = RetainKnownFolder(kind, false, GetCurrentKnownFolderDatabase());
  if (folder == nullptr) return {};
  std::string path = folder->GetPath().GetPosixPath();
  folder->Release();
  return path;
}

// Plug-in folder kinds to the locator's kinds.
std::string PluginFolder(int32_t kind, uint32_t variant) {
  switch (kind) {
    case 0: return KnownFolderPath(variant == 0x4D5A6B58 /* 'MZkX' */ ? 19 : 18);
    case 3: return KnownFolderPath(22);
    case 4: return KnownFolderPath(16);
    case 5: return KnownFolderPath(20);
    case 6: return KnownFolderPath(21);
    case 7: return KnownFolderPath(23);
    case 8: return KnownFolderPath(24);
    case 9: return KnownFolderPath(25);
    default: return {};
  }
}

std::string ExecutableFolder() { return KnownFolderPath(0); }
std::string StructureFolder() { return GetCurrentKnownFolderDatabase() != nullptr ? KnownFolderPath(3) : std::string(); }
int32_t ProcessNumber() { return GetCurrentProcessNumber(); }

void RaiseError(int16_t code, int16_t, int16_t, const mosa::VString& text) {
  LanguageErrorNumber = code;
  PluginHostLog("plug-in error " + std::to_string(code) + ": " + text.ToUTF8());
}

// The plug-in record that the theme names read.
bool PluginRecord(int32_t number, oldmosa::VPluginResourceRecord* record) {
  const VZkPlugin* plugin = gList != nullptr ? gList->GetPlugin(number) : nullptr;
  if (plugin == nullptr || record == nullptr) return false;
  record->resFile = int16_t(plugin->resFile);
  record->themeListId = int16_t(plugin->id);
  return true;
}

// The host side's file: the application chain's top file, else the program's own.
void UseHostResourceFile() {
  if (gList == nullptr) return;
  const VResourceChain* chain = GetApplicationResourceChain();
  const int16_t top = chain != nullptr ? chain->GetTopRefNum() : 0;
  UseResFile(top != 0 ? top : LMGetCurApRefNum());
}

// The parser finds plug-in commands in the current list.
class PluginParserServices : public IParserDatabaseServices {
 public:
  VZkPluginList* GetPluginList(oldmosa::VZkDatabase*) override { return gList.get(); }
};
PluginParserServices gParserServices;

}  // namespace

void InstallApplicationPluginHost() {
  PluginHostServices services;
  services.pluginFolder = &PluginFolder;
  services.executableFolder = &ExecutableFolder;
  services.structureFolder = &StructureFolder;
  services.processNumber = &ProcessNumber;
  services.raiseError = &RaiseError;
  SetPluginHostServices(services);
  SetPluginCommandHost(&gCommandHost);
  oldmosa::SetPluginRecordProvider(&PluginRecord);
  oldmosa::SetPluginHostResFileUser(&UseHostResourceFile);
  SetParserDatabaseServices(&gParserServices);
  InstallPluginServices();
}

bool LoadDatabasePlugins() {
  UnloadDatabasePlugins();
  InstallApplicationPluginHost();
  gList = std::make_unique<VZkPluginList>();
  const bool ok = gList->LoadAllPlugins();
  gList->SetLoaded(true);
  SetCurrentPluginList(gList.get());
  return ok;
}

void InitDatabasePlugins() {
  if (gList != nullptr) BroadcastPluginEvent(kPluginEventInit, 0);
}

void UnloadDatabasePlugins() {
  if (gList == nullptr) return;
  SetCurrentPluginList(gList.get());
  UnloadAllPlugins();
  gList.reset();
}

VZkPluginList* GetDatabasePluginList() { return gList.get(); }

std::vector<int32_t> VZkServedPlugins::ClientPlugins(mosa::IRefCountable*) {
  std::vector<int32_t> out;
  if (gList == nullptr) return out;
  for (int32_t i = 1; i <= gList->CountPlugins(); ++i) {
    if (gList->GetPlugin(i)->enabled == 0) continue;
    CallPluginEvent(kPluginEventClientPlugins, i);
    out.push_back(i);
  }
  return out;
}

int32_t VZkServedPlugins::FindLoaded(int16_t pluginId) {
  const int32_t index = gList != nullptr ? gList->FindPluginIndexById(pluginId) : 0;
  return index > 0 ? index : -1;
}

void VZkServedPlugins::Call(int32_t plugin, int32_t event, PluginEventRecord& record) {
  VZkPlugin* p = gList != nullptr ? gList->GetPlugin(plugin) : nullptr;
  if (p != nullptr) CallPluginCommand(nullptr, plugin, event, &record, &p->data, &record.data, true);
}
