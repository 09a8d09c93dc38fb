// The application's plug-in host: the folders, processes, errors and log the host uses, the
// interpreter's command host, and the plug-in list of the database being opened.
#pragma once

#include <cstdint>
#include <vector>

#include "server/clientserver/session/ProcessRequests.h"

class VZkPluginList;

// The server's side of the plug-in requests (list for a client, data exchange) over the list
// of the served database.
class VZkServedPlugins : public IServerPlugins {
 public:
  // Every enabled plug-in (access groups admit everybody until the group store serves them)
  // gets -201; their indexes.
  std::vector<int32_t> ClientPlugins(mosa::IRefCountable* token) override;
  int32_t FindLoaded(int16_t pluginId) override;
  // The event goes through the command call: the record as params, the data pointer as result.
  void Call(int32_t plugin, int32_t event, PluginEventRecord& record) override;
};

// Installs the host's services (once, at start-up; again is harmless).
void InstallApplicationPluginHost();
// Makes the list of the database being opened, loads the plug-ins into it and makes it current;
// answers the load result.
bool LoadDatabasePlugins();
// Sends init to every plug-in (after the database's services are started).
void InitDatabasePlugins();
// Sends deinit and releases the list.
void UnloadDatabasePlugins();
// The current database's list, null when none was loaded.
VZkPluginList* GetDatabasePluginList();
