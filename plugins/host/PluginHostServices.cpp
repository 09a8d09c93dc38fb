// The host's installed services and their defaults.
#include "plugins/host/PluginHostServices.h"

#include <cstdio>

namespace {
PluginHostServices gServices;
}

void SetPluginHostServices(const PluginHostServices& services) { gServices = services; }
const PluginHostServices& GetPluginHostServices() { return gServices; }

std::string PluginFolderPath(int32_t kind, uint32_t variant) {
  return gServices.pluginFolder != nullptr ? gServices.pluginFolder(kind, variant) : std::string();
}

int32_t PluginHostProcessNumber() { return gServices.processNumber != nullptr ? gServices.processNumber() : 1; }

void PluginHostAlert(int16_t list, int16_t item, const mosa::VString& appended) {
  if (gServices.alert != nullptr) gServices.alert(list, item, appended);
}

void PluginHostRaiseError(int16_t code, int16_t list, int16_t item, const mosa::VString& text) {
  if (gServices.raiseError != nullptr) gServices.raiseError(code, list, item, text);
}

void PluginHostLog(const std::string& line) {
  if (gServices.log != nullptr)
    gServices.log(line);
  else
    std::fprintf(stderr, "%s\n", line.c_str());
}
