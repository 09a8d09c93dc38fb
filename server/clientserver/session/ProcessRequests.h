// Requests that use the server's own facilities for a client: its plug-ins (16, 44, 45), the
// backup and its settings (47-50), the journal (46, 51), language processes on the server
// (65, 67, 68, 69), the user count (40) and aborting a progress (93). The program installs
// the facilities; a request whose facility is missing answers -50.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/clientserver/session/ClientRegistry.h"

enum : int16_t {
  kReqClientPlugins = 16,
  kReqUserCount = 40,
  kReqPluginData = 44,
  kReqPluginSendData = 45,
  kReqJournalPath = 46,
  kReqBackupNow = 47,
  kReqBackupSettings = 48,
  kReqSetBackupSettings = 49,
  kReqLastBackup = 50,
  kReqCurrentJournal = 51,
  kReqRunMethod = 65,
  kReqFindProcess = 67,
  kReqWriteVariables = 68,
  kReqReadVariables = 69,
  kReqAbortProgress = 93
};

constexpr int16_t kStatusBackupUnavailable = -9962;
// The server's state word while it cannot back up.
constexpr int16_t kServerStateNoBackup = 5;

// Plug-in events of the data requests.
enum : int32_t { kPluginEventClientPlugins = -201, kPluginEventGetData = -205, kPluginEventTakeData = -206, kPluginEventFreeData = -207 };

// The record a plug-in gets with the events -205, -206 and -207 (pointer-sized data field).
struct PluginEventRecord {
  uint32_t first = 0;
  int16_t second = 0;
  int32_t length = 0;
  int32_t clientId = 0;
  int32_t process = 0;
  void* data = nullptr;
};

class IServerPlugins {
 public:
  virtual ~IServerPlugins() = default;
  // Request 16: the loaded plug-ins the user may use get -201; their indexes.
  virtual std::vector<int32_t> ClientPlugins(mosa::IRefCountable* token) = 0;
  // The index of the loaded plug-in with that id, -1 when none.
  virtual int32_t FindLoaded(int16_t pluginId) = 0;
  virtual void Call(int32_t plugin, int32_t event, PluginEventRecord& record) = 0;
};

class IServerBackup {
 public:
  virtual ~IServerBackup() = default;
  virtual int16_t ServerState() = 0;
  virtual void ClearResult() = 0;
  virtual void StartBackupNow() = 0;
  virtual bool IsRunning() = 0;
  virtual int16_t TakeResult() = 0;
  virtual std::string SettingsText() = 0;
  virtual int64_t TakeSettingsText(const std::string& text) = 0;
  virtual std::vector<uint8_t> SettingsRecord() = 0;
  // Reads the record into the preferences and saves them; false when it could not be read.
  virtual bool TakeSettingsRecord(const uint8_t* data, int32_t length) = 0;
  virtual std::vector<uint8_t> LastBackupStamp() = 0;
  // The journal: the current file ("" when none), stopping it, the next file.
  virtual std::string CurrentJournalFile() = 0;
  virtual int64_t StopJournal() = 0;
  virtual int64_t SetNextJournalFile(const std::string& path) = 0;
  // The folder a journal path must lie in (the database's folder).
  virtual std::string DatabaseFolder() = 0;
};

// A method to run in a new server process.
struct ServerMethodStart {
  std::string method, processName;
  int32_t stackSize = -1;
  int16_t parameterCount = 0;
  std::vector<uint8_t> parameters;  // the parameter records with their values
  int32_t clientId = 0;
  mosa::IRefCountable* token = nullptr;  // the requesting user's (the new process runs as that user)
  VZkServerUser* user = nullptr;
};

class IServerProcesses {
 public:
  virtual ~IServerProcesses() = default;
  // The number of the first live process whose name matches (wildcards), 0 when none.
  virtual int32_t FindProcessByName(const std::string& name) = 0;
  virtual bool MethodExists(const std::string& method) = 0;
  // Starts the process; its number, or 0 with status set (a parameter read error).
  virtual int32_t StartMethod(const ServerMethodStart& start, int16_t& status) = 0;
  // Writes the values of a variables block (68) and reads a block's values (69) in the named
  // database or component, as the token's user; the reply status.
  virtual int16_t WriteVariables(const std::string& component, const uint8_t* block, int32_t length,
                                 mosa::IRefCountable* token) = 0;
  virtual int16_t ReadVariables(const std::string& component, const uint8_t* block, int32_t length,
                                std::vector<uint8_t>& out, mosa::IRefCountable* token) = 0;
  virtual int32_t CurrentProcessNumber() = 0;
  virtual bool IsAdministrator(mosa::IRefCountable* token) = 0;
  // Request 93: sets the abort flag of the progress with that id; false when none.
  virtual bool AbortProgress(const mosa::VUUID& id) = 0;
};

// Registers the handlers of these requests on the registry (facilities may be null).
void InstallProcessRequests(ClientRegistry& registry, IServerProcesses* processes, IServerPlugins* plugins,
                            IServerBackup* backup);

// Whether a journal path from a client names a file inside the folder (no "..", the file's
// folder exists and resolves inside it). 0, or the error: 614 no file name, 607 no folder,
// access denied outside.
mosa::VError CheckJournalPath(const std::string& path, const std::string& folder);
