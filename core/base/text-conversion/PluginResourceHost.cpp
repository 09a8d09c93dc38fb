// Plug-in records and the host's resource file, through what the higher layers install.
#include "core/base/text-conversion/PluginResourceHost.h"

#include "platform/mac/resources/ResourceManager.h"

namespace oldmosa {

namespace {
PluginRecordProvider gRecords = nullptr;
PluginHostResFileUser gHostResFile = nullptr;
}  // namespace

void SetPluginRecordProvider(PluginRecordProvider provider) { gRecords = provider; }

bool GetCurrentDatabasePlugin(int32_t pluginNumber, VPluginResourceRecord* record) {
  if (record == nullptr || pluginNumber < 1 || gRecords == nullptr) return false;
  *record = VPluginResourceRecord();
  return gRecords(pluginNumber, record);
}

void SetPluginHostResFileUser(PluginHostResFileUser user) { gHostResFile = user; }

void UsePluginHostResFile() {
  if (gHostResFile != nullptr) {
    gHostResFile();
    return;
  }
  if (LMGetCurApRefNum() != -1) UseResFile(LMGetCurApRefNum());
}

}  // namespace oldmosa
