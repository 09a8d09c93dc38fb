// The numbered settings of the running database, server and process: one entry that reads a
// setting by selector and, when asked, changes it, applies it and stores it in the database
// settings.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "app/database/CacheStatisticsLog.h"
#include "app/prefs/ZkSettingsWriter.h"
#include "platform/mosa/app/VPreferences.h"

class VWebSettings;

// What the entry needs of a database; the application's database object answers it.
class IDatabaseParameterHost {
public:
  virtual ~IDatabaseParameterHost() = default;
  // The settings to read (merged preferences), null when there are none.
  virtual const mosa::VPreferences* GetPreferencesForReading() const = 0;
  // The database the settings writer writes to.
  virtual const IZkSettingsDatabase* GetSettingsDatabase() const = 0;
  // The running web settings, null when the web server is not set up.
  virtual VWebSettings* GetWebSettings() const { return nullptr; }
  // Whether the database is a remote client of a server.
  virtual bool IsRemote() const { return false; }
  // The storage engine's manager, null without the engine component.
  virtual dbmg::CDBZkManager* GetEngineManager() const { return nullptr; }
  // The "Logs" folder next to the main structure file (empty when there is none).
  virtual std::string GetLogsFolder() const { return {}; }
  // The structure and data paths and the program version for the cache log's header.
  virtual CacheLogDatabaseInfo GetCacheLogDatabaseInfo() const { return {}; }
  // Client request to the server: the server's result of the four values.
  virtual int32_t RequestServerParameter(bool set, int16_t table, int32_t selector, int32_t value) { return 0; }
};

// The current database (null: none open).
void SetCurrentDatabaseParameterHost(IDatabaseParameterHost* host);
IDatabaseParameterHost* GetCurrentDatabaseParameterHost();

// Reads (set false) or changes the setting of the selector. `invalid` (cleared on entry) is set
// for an unknown selector or a refused value; `text` carries the text of the text selectors.
int32_t DatabaseParameter(int16_t table, int32_t selector, bool set, int32_t value, bool* invalid,
                          mosa::VString* text, IDatabaseParameterHost* database = nullptr);
// Every selector on this machine.
int32_t LocalDatabaseParameter(int16_t table, int32_t selector, bool set, int32_t value, bool* invalid,
                               mosa::VString* text, IDatabaseParameterHost* database = nullptr);

// The PHP interpreter's running settings: a field not set answers the database preference.
struct PhpRunningSettings {
  std::string ipAddress;
  int32_t portNumber = 0;
  int32_t childrenCount = 0;
  int32_t maxRequests = 0;
  int32_t dynamicInterpreter = -1;
  int32_t externalInterpreter = -1;
  bool ipSet = false;
};
PhpRunningSettings GetPhpRunningSettings();
// Forgets the running PHP values, the counter and the remote-client values (tests).
void ResetDatabaseParametersForTest();
