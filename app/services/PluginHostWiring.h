// The application's plug-in host: the folders, processes, errors and log the host uses, the
// interpreter's command host, and the plug-in list of the database being opened.
#pragma once

class VZkPluginList;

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
