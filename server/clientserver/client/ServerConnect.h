// Connecting a remote client to a server: the first process and request 13 with version and
// maintenance checks (ConnectToServer), the engine's network manager (VZkNetworkManager) and
// the service connection that receives the server's message boxes in their order.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/mosa/core/VValueBag.h"
#include "server/clientserver/request/RequestLayer.h"

// Results of the connection.
enum : int16_t {
  kConnectIncompatible = -9956,
  kConnectMaintenance = -10516,
  kConnectUpdating = -30000,
  kConnectNoMemory = -108
};

// Versions are 32-bit: low 16 bits first, then the high ones. <0, 0, >0.
int32_t CompareVersions(uint32_t a, uint32_t b);

// What this build reports of itself (the application's build information).
struct ClientBuildInfo {
  uint32_t version = 0;              // the program's version number
  uint32_t oldestClient = 0;         // the range of client versions the build accepts
  uint32_t newestClient = 0;
  uint32_t baseVersion = 0;          // own database version
  std::string engineSignature;
};

// The server a database is opened on (fields of the start-up parameters).
struct ServerStartup {
  std::string serverName;       // "^" in front: secure
  std::string addressText;      // "host" or "host:port"
  const NetAddress* address = nullptr;  // resolved already, or none
};

class IConnectProgress {
 public:
  virtual ~IConnectProgress() = default;
  virtual void BeginUndetermined(const std::string& text) = 0;
  virtual void End() = 0;
};

struct ConnectHooks {
  std::function<uint32_t()> ticks;           // 60 per second
  std::function<void(int32_t)> waitMs;       // gives the processor away for about that long
  std::function<bool()> askToUpgrade;        // the "UpgradeClient" question; none: no
  std::function<void(CZkProc*)> runUpdate;   // the automatic client update
  std::function<void(int32_t)> setLastError; // the program's last-error global
  std::function<void()> clearSecurityValue;  // the security object's per-connection value
  std::string hostName, userName, taskName;
};

// Opens the connection and its first process and sends request 13. On success the address,
// the process and (when asked) the server's reply bag (retained) are handed out; on failure
// they are cleared and the result is also thrown as a 'ZkRT' error.
int16_t ConnectToServer(CommCalls& comm, const ServerStartup& startup, const ClientBuildInfo& own,
                        NetAddress& outAddress, const mosa::VValueBag* bag, mosa::VValueBag** outReply,
                        CZkProc*& outProcess, IConnectProgress* progress, const ConnectHooks& hooks);

// The storage engine's way to the server.
class VZkNetworkManager : public mosa::VObject, public mosa::IRefCountable {
 public:
  VZkNetworkManager(VZkRemoteConnection* conn, std::string serverName, std::string addressText)
      : conn_(conn), serverName_(std::move(serverName)), address_(std::move(addressText)) {}
  // A request on the connection's main process (null while another one holds it).
  VZkRequest* CreateRequest(int16_t code);
  void GetServerAddress(std::string& host, int32_t& port, int32_t& secondPort, bool& secure) const;
  uint32_t GetServerVersion() const;
  int32_t Query() const { return 1; }

 private:
  VZkRemoteConnection* conn_;
  std::string serverName_, address_;
};

// Receives the server message boxes pushed on a second process and hands them on in order.
class VZkServiceConnectionHandler : public mosa::VObject {
 public:
  using Deliver = std::function<void(uint32_t sequence, const std::vector<uint8_t>& box)>;
  using Observer = std::function<void(uint32_t lastDelivered)>;
  VZkServiceConnectionHandler(VZkRemoteConnection* conn, CZkProc* process, Deliver deliver, Observer observer);
  ~VZkServiceConnectionHandler() override;

  // Sends request 15 on the process; false when it failed.
  bool Start();
  // The timer turn: ends a finished receive (reading a box) and starts the next one.
  void Poll();
  // A box with its number: delivered now with the ones queued behind it, or queued.
  void Receive(uint32_t sequence, std::vector<uint8_t> box);
  uint32_t LastDelivered() const { return last_; }
  size_t Queued() const { return queue_.size(); }
  // Reads one box of that length from the process and hands it to Receive.
  int32_t ReadServerMessage(int32_t length);

 private:
  VZkRemoteConnection* conn_;
  CZkProc* process_;
  CommPB pb_;
  uint8_t header_[6] = {};
  bool swap_;
  bool pending_ = false;
  bool started_ = false;
  uint32_t last_ = 0;
  std::map<uint32_t, std::vector<uint8_t>> queue_;
  Deliver deliver_;
  Observer observer_;
};

// Opens the second process and starts its handler; null when refused or failed.
VZkServiceConnectionHandler* CreateServiceConnection(VZkRemoteConnection* conn, const NetAddress& address, bool secure,
                                                     VZkServiceConnectionHandler::Deliver deliver,
                                                     VZkServiceConnectionHandler::Observer observer);
