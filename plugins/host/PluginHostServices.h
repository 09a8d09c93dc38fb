// What the plug-in host needs of the layers above it (folders, processes, alerts, language
// errors, the log). The application installs its own at start-up; each hook left null gives
// the default written beside it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/mosa/core/VString.h"

struct PluginHostServices {
  // The POSIX path of a plug-in folder kind (0 with variant 'MZkX': "MacZkX" of the structure,
  // 0 otherwise "WinZkX", 3 the program's "Plugins", 5 the structure's "Plugins", ...); empty
  // when the folder does not exist. Default: none.
  std::string (*pluginFolder)(int32_t kind, uint32_t variant) = nullptr;
  // The program's executable folder and the current structure file's folder. Default: empty.
  std::string (*executableFolder)() = nullptr;
  std::string (*structureFolder)() = nullptr;
  // The running process's number. Default: 1.
  int32_t (*processNumber)() = nullptr;
  // An alert with item of message list and a text appended. Default: none.
  void (*alert)(int16_t list, int16_t item, const mosa::VString& appended) = nullptr;
  // Raises a language error (code, list, item, parameter text). Default: none.
  void (*raiseError)(int16_t code, int16_t list, int16_t item, const mosa::VString& text) = nullptr;
  // A line of the program's log. Default: standard error.
  void (*log)(const std::string& line) = nullptr;
  // The database is a remote client's; sends the plug-in list request and answers its success.
  bool (*isRemoteClient)() = nullptr;
  bool (*sendPluginListRequest)() = nullptr;
  // The host's version word handed to plug-ins at init.
  int32_t hostVersion = 0x1100;
};

// Installs the services (copied). Main task, before plug-ins are loaded.
void SetPluginHostServices(const PluginHostServices& services);
const PluginHostServices& GetPluginHostServices();

// Calls that use the defaults above.
std::string PluginFolderPath(int32_t kind, uint32_t variant);
int32_t PluginHostProcessNumber();
void PluginHostAlert(int16_t list, int16_t item, const mosa::VString& appended);
void PluginHostRaiseError(int16_t code, int16_t list, int16_t item, const mosa::VString& text);
void PluginHostLog(const std::string& line);
