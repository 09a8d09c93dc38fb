// Event and command calls, the init block and the context stack.
#include "plugins/host/PluginInvocation.h"

#include "core/base/text-conversion/PluginResourceHost.h"
#include "platform/mac/resources/ResourceManager.h"
#include "plugins/api/PluginCallBlock.h"
#include "plugins/host/PluginCallbacks.h"
#include "plugins/host/PluginCommandTable.h"
#include "plugins/host/PluginHostServices.h"
#include "plugins/host/VZkPluginList.h"
#include "resources/localisation/VResourceChain.h"

namespace {

// Each language process runs on its own thread of control; its stack of running calls.
thread_local VZkPluginContext* tTopContext = nullptr;
int16_t gCurrentPluginId = 0;
int32_t gEventProcessNumber = 0;
intptr_t gChartData = 0;

class StSavedPluginId {
 public:
  explicit StSavedPluginId(int32_t id) : fSaved(gCurrentPluginId) { gCurrentPluginId = int16_t(id); }
  ~StSavedPluginId() { gCurrentPluginId = fSaved; }

 private:
  int16_t fSaved;
};

class StSavedResourceFile {
 public:
  StSavedResourceFile() : fSaved(CurResFile()) {}
  ~StSavedResourceFile() { UseResFile(fSaved); }

 private:
  ResFileRefNum fSaved;
};

void UsePluginFile(const VZkPlugin& plugin) {
  if (plugin.resFile > 0 && !plugin.IsBuiltinSet())
    UseResFile(ResFileRefNum(plugin.resFile));
  else
    oldmosa::UsePluginHostResFile();
}

}  // namespace

VZkPluginContext::VZkPluginContext(int32_t index, void* context)
    : pluginIndex(index), languageContext(context), next(tTopContext) {
  tTopContext = this;
}

VZkPluginContext::~VZkPluginContext() { tTopContext = next; }

VZkPluginContext* GetTopPluginContext() { return tTopContext; }

void VMessage_RunInMainProcess::DoExecute() {
  if (fProcedure != nullptr) fResult = fProcedure(fArgument);
  AnswerIt();
}

void VTaskParams_Ext_newprocess::Run(void* languageContext) const {
  VZkPluginContext context(fPluginIndex, languageContext);
  if (fCodeFormat == kNativeCode && fProcedure != nullptr) fProcedure();
}
int16_t GetCurrentPluginId() { return gCurrentPluginId; }
void SetPluginEventProcessNumber(int32_t number) { gEventProcessNumber = number; }

int32_t CallPluginEvent(int32_t selector, int32_t pluginIndex) {
  StSavedResourceFile savedFile;
  VZkPluginList* list = GetCurrentPluginList();
  VZkPlugin* plugin = list != nullptr ? list->GetPlugin(pluginIndex) : nullptr;
  if (plugin == nullptr) return -1;
  bool deliverable = selector == kPluginEventInit || plugin->initialised != 0;
  if (selector == kPluginEventProcessStart || selector == kPluginEventProcessEnd)
    deliverable = deliverable && plugin->apiVersionAbove64F;
  bool call = (plugin->enabled != 0 && deliverable) ||
              ((selector == kPluginEventInit || selector == kPluginEventDeinit) && plugin->entry != nullptr);
  if (plugin->entry == nullptr) call = false;
  int32_t result = -1;
  if (call) {
    VZkPluginContext context(pluginIndex, nullptr);
    StSavedPluginId savedId(plugin->id);
    plugin->initialised = 1;
    PluginInitParams init;
    init.hostVersion = GetPluginHostServices().hostVersion;
    init.callZk = &PluginCallZk;
    init.callZkEx = &PluginCallZkEx;
    init.pluginIndex = pluginIndex;
    void* params = nullptr;
    if (selector == kPluginEventInit) params = &init;
    if (selector == kPluginEventProcessStart || selector == kPluginEventProcessEnd)
      params = reinterpret_cast<void*>(intptr_t(gEventProcessNumber));
    if (plugin->resFile > 0 && !plugin->IsBuiltinSet()) UseResFile(ResFileRefNum(plugin->resFile));
    plugin->entry(selector, params, &plugin->data, &result);
    if (selector == kPluginEventInit) SetPluginApiFlags(*plugin, init.apiVersion);
  }
  if (plugin->id == kChartPluginId) gChartData = plugin->data;
  return call ? result : -1;
}

int32_t BroadcastPluginEvent(int32_t selector, int32_t pluginIndex) {
  VZkPluginList* list = GetCurrentPluginList();
  if (list == nullptr) return pluginIndex == 0 ? 0 : -1;
  StSavedResourceFile savedFile;
  int32_t last = -1;
  auto visit = [&](int32_t i) {
    const int32_t answer = CallPluginEvent(selector, i);
    if (answer != -1) last = answer;
  };
  if (pluginIndex != 0)
    visit(pluginIndex);
  else if (selector == kPluginEventDeinit)
    for (int32_t i = list->CountPlugins(); i >= 1; --i) visit(i);
  else
    for (int32_t i = 1; i <= list->CountPlugins(); ++i) visit(i);
  return last;
}

void UnloadAllPlugins() {
  if (GetCurrentPluginList() != nullptr) BroadcastPluginEvent(kPluginEventDeinit, 0);
  SetCurrentPluginList(nullptr);
  ClearPluginCommandTable();
}

void CallPluginCommand(calcblock* block, int32_t pluginIndex, int32_t selector, void* params, void* data,
                       void* result, bool quiet) {
  VZkPluginList* list = GetCurrentPluginList();
  VZkPlugin* plugin = list != nullptr ? list->GetPlugin(pluginIndex) : nullptr;
  if (plugin == nullptr) return;
  // Plug-in access groups are not read yet (every plug-in keeps group 0): every user may call.
  if (plugin->enabled == 0 || plugin->entry == nullptr) {
    if (!quiet) {
      mosa::VString text = GetPluginErrorText(*plugin);
      if (!text.IsEmpty()) text.AppendString(mosa::VString(" "));
      text.AppendString(plugin->name);
      if (!plugin->version.IsEmpty()) {
        text.AppendString(mosa::VString(" ("));
        text.AppendString(plugin->version);
        text.AppendString(mosa::VString(")"));
      }
      PluginHostRaiseError(kErrPluginNotCallable, 91, 100, text);
    }
    return;
  }
  StSavedResourceFile savedFile;
  StSavedPluginId savedId(plugin->commandListId);
  VZkPluginContext context(pluginIndex, block);
  UsePluginFile(*plugin);
  plugin->entry(selector, params, data, result);
}

void CallPluginCommandByNumber(calcblock* block, int32_t commandNumber, void* params, void*, void* result,
                               bool quiet) {
  const PluginCommandEntry* e = GetPluginCommandEntry(commandNumber);
  VZkPluginList* list = GetCurrentPluginList();
  VZkPlugin* plugin = e != nullptr && list != nullptr ? list->GetPlugin(e->pluginIndex) : nullptr;
  if (plugin == nullptr) return;
  CallPluginCommand(block, e->pluginIndex, e->commandIndex, params, &plugin->data, result, quiet);
}

// --- The interpreter's host

int32_t VZkPluginCommandHost::FindPluginCommand(const TokenItem& item) {
  const uint8_t* name = item.Name();
  int32_t number = ::FindPluginCommand(name, false);
  if (number == 0 && !item.IsNumbered()) {
    // Names the parser took from the list's map (converted from the Mac set).
    if (const VZkPluginList* list = GetCurrentPluginList())
      number = list->GetCommandNames(
          mosa::VString(reinterpret_cast<const char*>(name + 1), name[0], mosa::VTC_SystemCharSet));
  }
  return number;
}

int32_t VZkPluginCommandHost::CountCommandParameters(int32_t command) {
  const PluginCommandEntry* e = GetPluginCommandEntry(command);
  return e != nullptr ? e->paramCount : 0;
}

uint8_t VZkPluginCommandHost::GetCommandParamKind(int32_t command, int32_t index) {
  return GetPluginCommandParamKind(command, index);
}

uint8_t VZkPluginCommandHost::GetCommandResultKind(int32_t command) { return GetPluginCommandResultKind(command); }

bool VZkPluginCommandHost::UsesNewerApi(int32_t command) {
  const PluginCommandEntry* e = GetPluginCommandEntry(command);
  const VZkPluginList* list = GetCurrentPluginList();
  const VZkPlugin* plugin = e != nullptr && list != nullptr ? list->GetPlugin(e->pluginIndex) : nullptr;
  return plugin != nullptr && plugin->apiKind == 1;
}

int32_t VZkPluginCommandHost::GetCommandPlugin(int32_t command) {
  const PluginCommandEntry* e = GetPluginCommandEntry(command);
  return e != nullptr ? e->pluginIndex : 0;
}

int32_t VZkPluginCommandHost::GetCommandSelector(int32_t command) {
  const PluginCommandEntry* e = GetPluginCommandEntry(command);
  return e != nullptr ? e->commandIndex : 0;
}

std::string VZkPluginCommandHost::GetCommandName(int32_t command) {
  const PluginCommandEntry* e = GetPluginCommandEntry(command);
  if (e == nullptr) return {};
  return mosa::VString(reinterpret_cast<const char*>(e->name + 1), e->name[0], mosa::VTC_SystemCharSet).ToUTF8();
}

std::string VZkPluginCommandHost::GetPluginName(int32_t plugin) {
  const VZkPluginList* list = GetCurrentPluginList();
  const VZkPlugin* p = list != nullptr ? list->GetPlugin(plugin) : nullptr;
  return p != nullptr ? p->name.ToUTF8() : std::string();
}

int32_t VZkPluginCommandHost::GetFirstCommand(int32_t plugin) {
  for (int32_t n = 1; n <= CountPluginCommands(); ++n)
    if (GetPluginCommandEntry(n)->pluginIndex == plugin) return n;
  return 0;
}

void VZkPluginCommandHost::CallPluginCommandByNumber(calcblock* block, int32_t command, PluginArgument** arguments,
                                                     int32_t, PluginArgument* result) {
  ::CallPluginCommandByNumber(block, command, arguments, nullptr, result, false);
}
