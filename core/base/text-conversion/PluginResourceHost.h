// What the theme names need of the database bridge and the plug-in host: the plug-in record
// of the current database and the host's resource file. The higher layers install theirs at
// start-up; until then there is no plug-in and the host's file is the application's.
#pragma once

#include <cstdint>

namespace oldmosa {

// The part of a plug-in record that the theme names read.
struct VPluginResourceRecord {
  int16_t resFile = -1;     // the plug-in's resource file, -1 when it has none
  int16_t themeListId = 0;  // id of its 'THM#' resource
};

// Plug-in n (from 1) of the current database; false when there is no database or n is out of range.
using PluginRecordProvider = bool (*)(int32_t pluginNumber, VPluginResourceRecord* record);
void SetPluginRecordProvider(PluginRecordProvider provider);
bool GetCurrentDatabasePlugin(int32_t pluginNumber, VPluginResourceRecord* record);

// Makes the resource file of the current database (or of the application) current again.
using PluginHostResFileUser = void (*)();
void SetPluginHostResFileUser(PluginHostResFileUser user);
// Default: the application's own resource file, when it is set.
void UsePluginHostResFile();

}  // namespace oldmosa
