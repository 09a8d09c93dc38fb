// The application's side of the client-server: the open database served to client processes
// (registry, session tasks, publishing on the network) when the program runs as a server, and
// the connection check a client run makes with a server.
#pragma once

#include <cstdint>
#include <string>

#include "server/clientserver/session/ClientRegistry.h"

class VZkDatabase_application;
class VSecurityManager;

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
