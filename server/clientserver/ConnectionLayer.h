// The older connection layer between clients and servers: one entry, ProcessCommPB, takes a
// parameter block whose selector (0 to 39) names the operation. The layer state is an object
// with a default instance (so one program can run a server and a client layer side by side);
// its clock, resolver, broadcast address and log are injectable.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "server/clientserver/connection/CZkConn.h"
#include "platform/mosa/core/VErrorCode.h"
#include "server/clientserver/connection/NetAddress.h"

class ISecurityComponent;
class RawStream;
class ServerBrowser;

// Option and selector codes are the framework's four-character codes.
using mosa::FourCC;

// Results of the layer.
enum : int32_t {
  kCommDone = 0,
  kCommInProgress = 1,
  kCommBrowseFailed = -1,
  kCommNoProcess = -10001,
  kCommStreamFailed = -10002,
  kCommAddressNotFound = -10021,
  kCommNotIdle = -10030,
  kCommSendPending = -10031,
  kCommLengthMismatch = -10033,
  kCommUnknownOption = -10050,
  kCommAborted = -10052,
  kCommReconnected = -10066
};

// Event codes of the event call-back.
enum : uint8_t {
  kEventNotResponding = 1,
  kEventPeerGone = 2,
  kEventAcceptFailed = 3,
  kEventConnectFailed = 4,
  kEventGreetingFailed = 5,
  kEventReadFailed = 6,
  kEventGreetingWrong = 7,
  kEventWriteFailed = 8,
  kEventProbeFailed = 9
};

using CommEventProc = void (*)(CZkConn* conn, CZkProc* proc, uint8_t event, int32_t socketError, uint32_t peerIPv4);
using CommTraceProc = void (*)(const char* condition, const char* source, int32_t line);

// The parameter block (in memory; pointer-sized where it holds a reference).
struct CommPB {
  virtual ~CommPB() = default;
  int32_t selector = 0;
  int32_t result = 0;
  void* process = nullptr;       // process or raw stream
  void* connection = nullptr;    // its connection, or the stream again
  void* address = nullptr;       // address record, or a browser
  const void* text = nullptr;    // address text in; the server name (length-prefixed) out
  const uint8_t* name = nullptr; // length-prefixed server name
  void* buffer = nullptr;
  int32_t length = 0;
  uint32_t option = 0;
  intptr_t value = 0;            // option value, or a pointer for 'tfin', 'tpub', 'tsel'
  int32_t secondResult = 0;
  int32_t altListenerSocket = -1;
  int32_t secureListenerSocket = -1;
  uint8_t incoming = 0;
  ISecurityComponent* security = nullptr;
  int32_t secure = 0;
  int32_t activity = 0;
  int32_t receiveTimeout = 0;
};

class ConnectionLayer {
 public:
  static constexpr uint16_t kDefaultServerPort = 19813;
  static constexpr int32_t kDefaultMaxMessage = 64 * 1024 * 1024;

  ConnectionLayer();
  ~ConnectionLayer();
  static ConnectionLayer& Default();

  void Process(CommPB* pb);

  bool Initialised() const { return initialised_; }

  // Injectable surroundings (tests use a virtual clock and loopback only).
  void SetClock(std::function<uint32_t()> secondsClock) { clock_ = std::move(secondsClock); }
  uint32_t Now() const { return clock_(); }
  void SetHostLookup(HostLookup lookup) { lookup_ = std::move(lookup); }
  // Where discovery queries go (255.255.255.255 by default; loopback in tests).
  void SetBroadcastAddress(uint32_t hostAddress) { broadcast_ = hostAddress; }
  // Called while a wait (the search by name) gives the processor away.
  void SetYield(std::function<void()> yield) { yield_ = std::move(yield); }
  // Largest data frame kept (longer ones are dropped, a waiting receive gets -10033).
  void SetMaxMessageSize(int32_t bytes) { maxMessage_ = bytes; }
  int32_t MaxMessageSize() const { return maxMessage_; }

  ISecurityComponent* Security() const { return security_; }
  uint16_t ServerPort() const { return serverPort_; }
  int32_t KeepAlive() const { return keepAlive_; }
  bool Reconnection() const { return reconnect_; }
  const std::vector<std::unique_ptr<CZkConn>>& Connections() const { return connections_; }
  SockGen* MainListener() const { return listener_.get(); }
  SockGen* DiscoverySocket() const { return discovery_.get(); }
  SockGen* AlternateListener() const { return altListener_.get(); }
  SockGen* SecureListener() const { return secureListener_.get(); }
  const std::string& PublishedName() const { return published_; }
  const std::string& SelectionName() const { return selection_; }
  const std::string& FindName() const { return find_; }
  const std::string& ServerName() const { return serverName_; }
  // Whether the address filter lets a peer in ("a.b.c.d").
  bool FilterAllows(const std::string& dotted) const;

  // Called by connections.
  void RaiseEvent(CZkConn* conn, CZkProc* proc, uint8_t event, int32_t error);
  void Trace(const char* condition, const char* source, int32_t line);
  void NoteReconnected() { reconnectedFlag_ = true; }
  void AddProc(CZkProc* proc);
  void ForgetProc(CZkProc* proc);
  // A descriptor that turns readable when a connection's socket has bytes to read, or can take
  // bytes that wait to be written (an epoll set kept in step with the connections by each poll);
  // -1 when it cannot be made. The layer still has to be polled for its time-outs.
  int WakeDescriptor();
  // The port the main listener got (the server port, or the one the system chose for 0).
  uint16_t ListeningPort() const;

 private:
  void Initialise(CommPB* pb);
  void Shutdown();
  void StartServer(CommPB* pb);
  void StopServer();
  void Accept(CommPB* pb);
  void AnswerQueries();
  void Resolve(CommPB* pb);
  void Open(CommPB* pb);
  void Poll(CommPB* pb);
  void SetOption(CommPB* pb);
  void GetOption(CommPB* pb);
  CZkProc* CheckProcess(CommPB* pb);
  CZkConn* FindConnection(const NetAddress& address) const;
  bool Merge(CZkConn* newer);
  void DeleteConnection(CZkConn* conn);
  // Raw streams
  RawStream* FindStream(void* stream) const;
  void OpenStream(CommPB* pb);
  void AcceptStream(CommPB* pb);
  void PollStreams(CommPB* pb, bool secureOnly);
  bool PollStream(RawStream* stream, CommPB* pb);
  void CloseStream(CommPB* pb);
  void ReceiveStream(CommPB* pb);
  void SendStream(CommPB* pb);
  void OpenListeners(CommPB* pb);
  void CloseListeners();
  void MakeSecure(CommPB* pb);
  void RemoveStream(RawStream* stream);
  bool SearchByName(const std::string& text, NetAddress& out);

  std::function<uint32_t()> clock_;
  HostLookup lookup_;
  std::function<void()> yield_;
  uint32_t broadcast_ = 0xFFFFFFFFu;
  int32_t maxMessage_ = kDefaultMaxMessage;

  bool initialised_ = false;
  uint16_t altPort_ = 80;
  uint16_t securePort_ = 443;
  uint32_t altBind_ = 0;
  uint32_t secureBind_ = 0;
  std::vector<std::unique_ptr<RawStream>> plainStreams_;
  std::vector<std::unique_ptr<RawStream>> secureStreams_;
  std::string serverName_;
  std::string published_, selection_, find_;
  bool broadcastFlag_ = true;
  uint16_t serverPort_ = kDefaultServerPort;
  int32_t keepAlive_ = 0;
  std::unique_ptr<SockGen> listener_, discovery_, altListener_, secureListener_;
  std::array<uint8_t, 96> announcement_{};
  std::vector<std::unique_ptr<CZkConn>> connections_;
  std::vector<std::string> filter_;
  bool reconnect_ = false;
  bool reconnectedFlag_ = false;
  bool refuse_ = false;
  CommEventProc event_ = nullptr;
  CommTraceProc trace_ = nullptr;
  ISecurityComponent* security_ = nullptr;
  std::vector<std::unique_ptr<ServerBrowser>> browsers_;
  std::unordered_set<CZkProc*> procs_;
  void SyncWakeSet();
  int wake_ = -1;
  std::unordered_map<int, uint32_t> watched_;
};

// The selector entry on the default layer.
void ProcessCommPB(CommPB* pb);
