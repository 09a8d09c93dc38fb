// The application's side of the client-server: the open database served to client processes
// (registry, session tasks, publishing on the network) when the program runs as a server, and
// the connection check a client run makes with a server.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "server/clientserver/session/ClientRegistry.h"
#include "server/clientserver/session/FileRequests.h"
#include "server/clientserver/session/ProcessRequests.h"
#include "server/clientserver/session/Shutdown.h"

namespace dbmg {
class DBZkRemoteContexts;
}

class VZkDatabase_application;
class VSecurityManager;

// The database's folders served to clients (file and folder requests): the structure's and the
// data's folders and the folders inside them. Those holding code or the database's own files
// are written by administrators only.
class VZkServedFolders : public IServedFolders {
 public:
  explicit VZkServedFolders(VZkDatabase_application* database) : fDatabase(database) {}
  std::string FolderPath(int32_t kind, bool create) override;
  bool HoldsCode(int32_t kind) override;
  bool IsAdministrator(mosa::IRefCountable* token) override;

 private:
  VZkDatabase_application* fDatabase;
};

// The database's start-up parameters for a shutdown that reopens it.
class VZkShutdownHost : public IShutdownHost {
 public:
  explicit VZkShutdownHost(VZkDatabase_application* database) : fDatabase(database) {}
  VShutdownParameters* CopyStartupParameters() override;
  bool IsAdministrator(mosa::IRefCountable* token) override;

 private:
  VZkDatabase_application* fDatabase;
};

// The served database over the application's database object.
class VZkServedDatabase : public IServedDatabase {
 public:
  explicit VZkServedDatabase(VZkDatabase_application* database) : fDatabase(database) {}
  bool HasMethod(int32_t number) override;
  int32_t RunMethod(int32_t number, int32_t a, int32_t b, int32_t c) override;
  Description Describe() override;
  bool ListFolder(int32_t kind, mosa::VStream& out, mosa::VError& error) override;
  bool StructureFileExists(const std::string& name) override;
  int32_t Parameter(bool set, int16_t table, int32_t selector, int32_t value) override;
  void FlushBuffers() override {}

 private:
  VZkDatabase_application* fDatabase;
};

// The storage engine's requests (10000-19999) on the served database, each session in an engine
// context of its own.
class VZkServedEngine : public IEngineRequests {
 public:
  explicit VZkServedEngine(VZkDatabase_application* database);
  ~VZkServedEngine() override;
  bool IsReadOnlyCatalogueCall(int16_t code) override;
  void Handle(int16_t code, VZkRequestReply& reply, const mosa::VUUID& context) override;
  void ForgetContext(const mosa::VUUID& context) override;

 private:
  VZkDatabase_application* fDatabase;
  std::unique_ptr<dbmg::DBZkRemoteContexts> fContexts;
};

// The server's language processes for clients' requests: finding a process by name and running
// a method in a new process (it inherits the session's login token, so it runs as that user).
// Variables of processes and progress aborts are not built yet (-50).
class VZkServerProcesses : public IServerProcesses {
 public:
  explicit VZkServerProcesses(VZkDatabase_application* database) : fDatabase(database) {}
  int32_t FindProcessByName(const std::string& name) override;
  bool MethodExists(const std::string& method) override;
  int32_t StartMethod(const ServerMethodStart& start, int16_t& status) override;
  int16_t WriteVariables(const std::string&, const uint8_t*, int32_t, mosa::IRefCountable*) override { return kNoHandler; }
  int16_t ReadVariables(const std::string&, const uint8_t*, int32_t, std::vector<uint8_t>&, mosa::IRefCountable*) override {
    return kNoHandler;
  }
  int32_t CurrentProcessNumber() override;
  bool IsAdministrator(mosa::IRefCountable* token) override;
  bool AbortProgress(const mosa::VUUID&) override { return false; }

 private:
  VZkDatabase_application* fDatabase;
};

// Installs the program's server connector (remote opens connect with request 13 and the
// version checks) and the address records of start-up parameters. Called once at start-up.
void InstallServerConnector();

// Whether the program serves its database to client processes (the command line's "-s").
void SetClientServerRequested(bool on);
bool IsClientServerRequested();
// Starts serving the database when asked for: the registry, the server published under the
// database's publication name on its publication port, secure when the database's settings ask
// for encryption, and a process that takes the accepted connections. Called when a database has
// opened.
void StartClientServerForDatabase(VZkDatabase_application* database);
// Stops publishing; the registry stays until its session tasks have ended. Called when the
// database closes.
void StopClientServerForDatabase();
// The registry of the running server, or null.
ClientRegistry* GetClientRegistry();

// A client run's connection check ("--connect <address>"): opens a connection over TLS, sends
// the connection request, registers a second process as the user with the password, asks the
// process count, the server's time and a request that does nothing, closes, and logs each
// answer as a milestone. The password is wiped. 0 when every request was answered 0.
int32_t RunClientConnectionCheck(const std::string& address, const std::string& user, std::string& password);
