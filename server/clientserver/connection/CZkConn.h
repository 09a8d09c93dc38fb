// Connections and processes: many message channels (processes, 16-bit ids) over one TCP or TLS
// connection per client machine, with the greeting, framing, keep-alive and reconnection.
// Nothing blocks: operations answer 1 (in progress) and the connection poll completes them by
// writing the result word of their parameter block.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "server/clientserver/connection/NetAddress.h"
#include "server/clientserver/connection/Sock.h"
#include "server/clientserver/connection/Wire.h"

struct CommPB;
class ConnectionLayer;
class CZkConn;

enum ProcState : int16_t {
  kProcIdle = 0,
  kProcReceiving = 1,
  kProcOpening = 2,
  kProcClosing = 3,
  kProcClosed = 4,
  kProcSending = 6,
  kProcClosedByPeer = 7,
  kProcFailed = 8,
  kProcAbandoned = 9
};

enum ProcWriteState : int16_t {
  kWriteOpenQueued = 2,
  kWriteCloseQueued = 3,
  kWriteDone = 4,
  kWriteShortPlaced = 5,
  kWriteDataQueued = 6,
  kWriteFailed = 8
};

class CZkProc {
 public:
  static constexpr size_t kStagingSize = 3000;

  explicit CZkProc(CZkConn* conn, uint16_t id) : conn_(conn), id_(id) {}

  CZkConn* Connection() const { return conn_; }
  uint16_t Id() const { return id_; }
  int16_t State() const { return state_; }
  int16_t WriteState() const { return writeState_; }
  int16_t ReadState() const { return readState_; }
  CommPB* Pending() const { return pending_; }
  // Bytes of the staging buffer waiting to be written, and of the current message copied there
  // (0 when the whole message fit).
  size_t StagedBytes() const { return staged_; }
  size_t CopiedBytes() const { return copied_; }
  size_t QueuedMessages() const { return queue_.size(); }

 private:
  friend class CZkConn;
  friend class ConnectionLayer;

  struct Message {
    std::vector<uint8_t> own;
    uint8_t* into = nullptr;  // the caller's buffer when read straight into it
    uint32_t length = 0;
    bool complete = false;
    uint8_t* Data() { return into != nullptr ? into : own.data(); }
  };

  void Finish(int32_t result);
  // The caller's buffers are no longer ours: keep copies of what is still to move.
  void LetGoOfCaller();

  CZkConn* conn_;
  int16_t readState_ = 0;
  int16_t writeState_ = kWriteDone;
  int16_t state_ = kProcIdle;
  std::array<uint8_t, kStagingSize> staging_{};
  size_t staged_ = 0;
  size_t copied_ = 0;
  const uint8_t* rest_ = nullptr;  // the caller's buffer past what was copied
  size_t restLength_ = 0;
  bool shortPlaced_ = false;
  std::vector<uint8_t> ownRest_;  // the unsent rest, kept when the caller let go of its block
  std::deque<Message> queue_;
  CommPB* pending_ = nullptr;
  int32_t savedTimeout_ = -1;
  uint16_t id_;
};

enum ConnSendState : int16_t { kSendAccepted = 0, kSendConnecting = 1, kSendAwaitGreeting = 2, kSendReady = 3, kSendSending = 7 };
enum ConnRecvState : int16_t {
  kRecvConnecting = 1,
  kRecvGreeting = 2,
  kRecvHeader = 3,
  kRecvDiscarding = 4,
  kRecvClosed = 5,
  kRecvPayload = 6
};

class CZkConn {
 public:
  explicit CZkConn(ConnectionLayer* layer) : layer_(layer) {}
  ConnectionLayer* Layer() const { return layer_; }
  ~CZkConn();

  // Connecting side: a socket connecting to the address (secure with the security object).
  bool StartConnect(const NetAddress& address, bool secure);
  // Accepting side: takes an accepted socket, to send the greeting on the next poll.
  void TakeAccepted(std::unique_ptr<SockGen> socket, uint32_t peerAddress, const std::string& serverName);

  // A new process on this (connecting-side) connection, its open frame queued.
  CZkProc* OpenProcess(CommPB* pb);
  // Hands out the first pending incoming process (moved to the active list), or none.
  CZkProc* TakePending();
  bool HasPending() const { return !pendingList_.empty(); }
  bool HasProcesses() const { return !active_.empty() || !pendingList_.empty(); }
  bool Owns(const CZkProc* proc) const;

  int32_t Send(CZkProc* proc, CommPB* pb, bool shortMessage);
  int32_t Receive(CZkProc* proc, CommPB* pb);
  int32_t Close(CZkProc* proc, CommPB* pb);
  int32_t Abort(CZkProc* proc);
  void Detach(CZkProc* proc, CommPB* pb);

  // One poll: 44 when anything moved, 1 when nothing happened, 0 when the connection is done.
  int32_t Poll();
  // Runs the reconnection on this connecting-side connection; true when the frame went out.
  bool Reconnect();
  // Takes over the socket and stream position of a newer connection (the merge of a
  // reconnection); the newer one is left without a socket.
  void TakeOver(CZkConn& newer);

  const NetAddress& Peer() const { return peer_; }
  uint32_t PeerIPv4() const { return peerIPv4_; }
  const std::string& ServerName() const { return serverName_; }
  const uint8_t* ServerNamePString() const { return serverNamePString_.data(); }
  bool Reconnected() const { return reconnected_; }
  bool ConnectingSide() const { return connectingSide_; }
  bool Secure() const { return secure_; }
  int32_t KeepAlive() const { return keepAlive_; }
  void SetKeepAlive(int32_t seconds);
  int32_t ProbeState() const { return probeState_; }
  int16_t SendState() const { return sendState_; }
  int16_t RecvState() const { return recvState_; }
  SockGen* Socket() const { return sock_.get(); }
  const std::vector<CZkProc*>& Active() const { return active_; }
  // The session token: what a reconnection must prove (server), what it sends (client).
  void SetToken(std::vector<uint8_t> token) { token_ = std::move(token); }
  const std::vector<uint8_t>& Token() const { return token_; }
  // The first complete message queued on pending process 1 (the token a reconnection sent).
  bool ReconnectionProof(std::vector<uint8_t>& out) const;
  // Closes after a failure: event, pending operations -10002, processes abandoned.
  void Fail(uint8_t event);

 private:
  uint32_t Now() const;
  CZkProc* Find(uint16_t id) const;
  uint16_t NextId() const;
  void Enqueue(CZkProc* proc);
  void MarkActivity();
  bool PollSend();
  bool PollReceive();
  bool DispatchHeader();
  void FinishMessage(CZkProc* proc);
  bool PollKeepAlive();
  void CleanUp();
  void Event(uint8_t code, CZkProc* proc = nullptr);
  bool TryReconnect(int16_t sendState, int16_t recvState);
  void FreeProc(CZkProc* proc);

  ConnectionLayer* layer_;
  std::vector<CZkProc*> active_;
  std::vector<CZkProc*> pendingList_;
  CZkProc* sender_ = nullptr;
  CZkProc* receiver_ = nullptr;
  std::string serverName_;
  std::array<uint8_t, 64> serverNamePString_{};
  std::array<uint8_t, wire::kGreetingSize> greeting_{};
  NetAddress peer_;
  uint32_t peerIPv4_ = 0;
  bool reconnected_ = false;
  std::unique_ptr<SockGen> sock_;
  std::array<uint8_t, wire::kHeaderSize> header_{};
  uint32_t discard_ = 0;
  std::deque<CZkProc*> sendQueue_;
  bool cleanUp_ = false;
  int16_t recvState_ = kRecvConnecting;
  int16_t sendState_ = kSendConnecting;
  uint16_t nextId_ = 0;
  int32_t keepAlive_ = 0;
  uint32_t lastActivity_ = 0;
  int32_t probeState_ = 0;
  bool secure_ = false;
  std::array<uint8_t, wire::kHeaderSize> control_{};
  bool connectingSide_ = false;
  uint32_t greetingStart_ = 0;
  int32_t probeStart_ = 0;
  bool sentReconnect_ = false;
  bool answerProbe_ = false;
  std::vector<uint8_t> token_;
  std::vector<CZkProc*> abandoned_;
};
