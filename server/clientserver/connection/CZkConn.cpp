// Connections and processes of the connection layer.
#include "server/clientserver/connection/CZkConn.h"

#include <poll.h>

#include <algorithm>
#include <cstring>

#include "server/clientserver/ConnectionLayer.h"
#include "server/clientserver/connection/SecureTransport.h"

namespace {
constexpr int kPollRounds = 64;          // frames handled per connection and poll at most
constexpr int kReconnectWaits = 200;     // 100 ms waits while reconnecting (20 s)
constexpr uint32_t kGreetingSeconds = 9; // the greeting must arrive within 10 whole seconds
constexpr size_t kMaxToken = 256;
}  // namespace

// CZkProc

void CZkProc::Finish(int32_t result) {
  if (pending_ == nullptr) return;
  CommPB* pb = pending_;
  pending_ = nullptr;
  pb->result = result;
}

void CZkProc::LetGoOfCaller() {
  if (rest_ != nullptr && restLength_ > 0 && rest_ != ownRest_.data()) {
    ownRest_.assign(rest_, rest_ + restLength_);
    rest_ = ownRest_.data();
  }
  for (auto& m : queue_) {
    if (m.into != nullptr) {
      m.own.assign(m.into, m.into + m.length);
      m.into = nullptr;
    }
  }
}

// CZkConn

CZkConn::~CZkConn() {
  for (auto* list : {&active_, &pendingList_})
    for (CZkProc* p : *list) {
      if (p->state_ == kProcAbandoned || p->state_ == kProcClosedByPeer) {
        p->conn_ = nullptr;  // its owner closes it
        p->state_ = kProcAbandoned;
        p->Finish(kCommStreamFailed);
      } else {
        p->Finish(kCommStreamFailed);
        layer_->ForgetProc(p);
        delete p;
      }
    }
}

uint32_t CZkConn::Now() const { return layer_->Now(); }

void CZkConn::SetKeepAlive(int32_t seconds) {
  keepAlive_ = seconds;
  lastActivity_ = Now();
  probeState_ = 0;
}

bool CZkConn::StartConnect(const NetAddress& address, bool secure) {
  connectingSide_ = true;
  peer_ = address;
  peerIPv4_ = address.Address();
  ISecurityComponent* security = layer_->Security();
  secure_ = secure && security != nullptr;
  int32_t protocol = secure_ ? kProtocolSecureMode5 : address.Protocol();
  sock_ = std::make_unique<SockGen>();
  if (!sock_->Open(1, protocol, secure_ ? security : nullptr)) {
    sock_.reset();
    return false;
  }
  sock_->SetTarget(address);
  sendState_ = kSendConnecting;
  recvState_ = kRecvConnecting;
  return true;
}

void CZkConn::TakeAccepted(std::unique_ptr<SockGen> socket, uint32_t peerAddress, const std::string& serverName) {
  sock_ = std::move(socket);
  secure_ = sock_->GetTransport() != nullptr && sock_->GetTransport()->Secure();
  peerIPv4_ = peerAddress;
  peer_ = NetAddress::Make(peerAddress, 0);
  greeting_ = wire::EncodeGreeting(serverName);
  sendState_ = kSendAccepted;
  recvState_ = kRecvConnecting;
}

bool CZkConn::Owns(const CZkProc* proc) const {
  return std::find(active_.begin(), active_.end(), proc) != active_.end() ||
         std::find(pendingList_.begin(), pendingList_.end(), proc) != pendingList_.end();
}

CZkProc* CZkConn::Find(uint16_t id) const {
  for (auto* list : {&active_, &pendingList_})
    for (CZkProc* p : *list)
      if (p->id_ == id) return p;
  return nullptr;
}

uint16_t CZkConn::NextId() const {
  uint32_t candidate = 1;
  for (bool again = true; again && candidate <= 0xFFFF;) {
    again = false;
    if (Find(uint16_t(candidate)) != nullptr) {
      ++candidate;
      again = true;
    }
  }
  return candidate > 0xFFFF ? 0 : uint16_t(candidate);
}

void CZkConn::Enqueue(CZkProc* proc) { sendQueue_.push_back(proc); }

void CZkConn::MarkActivity() {
  lastActivity_ = Now();
  probeState_ = 0;
}

CZkProc* CZkConn::OpenProcess(CommPB* pb) {
  uint16_t id = NextId();
  if (id == 0) return nullptr;
  auto* p = new CZkProc(this, id);
  layer_->AddProc(p);
  active_.push_back(p);
  p->state_ = kProcOpening;
  p->writeState_ = kWriteOpenQueued;
  p->pending_ = pb;
  pb->result = kCommInProgress;
  wire::EncodeHeader(p->staging_.data(), wire::kOpen, id, 0);
  p->staged_ = wire::kHeaderSize;
  Enqueue(p);
  return p;
}

CZkProc* CZkConn::TakePending() {
  if (pendingList_.empty()) return nullptr;
  CZkProc* p = pendingList_.front();
  pendingList_.erase(pendingList_.begin());
  active_.push_back(p);
  return p;
}

bool CZkConn::ReconnectionProof(std::vector<uint8_t>& out) const {
  for (CZkProc* p : pendingList_)
    if (p->id_ == 1 && !p->queue_.empty() && p->queue_.front().complete) {
      auto& m = const_cast<CZkProc::Message&>(p->queue_.front());
      out.assign(m.Data(), m.Data() + m.length);
      return true;
    }
  return false;
}

int32_t CZkConn::Send(CZkProc* p, CommPB* pb, bool shortMessage) {
  size_t length = pb->length < 0 ? 0 : size_t(pb->length);
  if (pb->length < 0 || (length > 0 && pb->buffer == nullptr)) return kCommNoProcess;
  const auto* data = static_cast<const uint8_t*>(pb->buffer);
  if (shortMessage) {
    if (p->state_ != kProcIdle || p->pending_ != nullptr || length >= 128 ||
        p->staged_ + wire::kHeaderSize + length > CZkProc::kStagingSize)
      return kCommNoProcess;
    wire::EncodeHeader(p->staging_.data() + p->staged_, wire::kData, p->id_, uint32_t(length));
    if (length > 0) std::memcpy(p->staging_.data() + p->staged_ + wire::kHeaderSize, data, length);
    p->staged_ += wire::kHeaderSize + length;
    p->shortPlaced_ = true;
    p->writeState_ = kWriteShortPlaced;
    return kCommDone;
  }
  // A write still under way (one whose caller let go of it) keeps its staging buffer.
  bool writing = p == sender_ || std::find(sendQueue_.begin(), sendQueue_.end(), p) != sendQueue_.end();
  if ((p->state_ != kProcIdle && p->state_ != kProcSending) || p->pending_ != nullptr || writing || length > 0xFFFFFFFFu)
    return kCommNoProcess;
  uint8_t* at = p->staging_.data() + p->staged_;
  wire::EncodeHeader(at, wire::kData, p->id_, uint32_t(length));
  size_t room = CZkProc::kStagingSize - p->staged_ - wire::kHeaderSize;
  size_t copy = std::min(room, length);
  if (copy > 0) std::memcpy(at + wire::kHeaderSize, data, copy);
  p->staged_ += wire::kHeaderSize + copy;
  p->copied_ = copy == length ? 0 : copy;
  p->ownRest_.clear();
  p->rest_ = copy == length ? nullptr : data + copy;
  p->restLength_ = length - copy;
  p->shortPlaced_ = false;
  p->state_ = kProcSending;
  p->writeState_ = kWriteDataQueued;
  p->pending_ = pb;
  Enqueue(p);
  return kCommInProgress;
}

int32_t CZkConn::Receive(CZkProc* p, CommPB* pb) {
  if (pb->receiveTimeout > 0) {
    if (p->savedTimeout_ < 0) p->savedTimeout_ = keepAlive_;
    keepAlive_ = pb->receiveTimeout;
  } else if (p->savedTimeout_ >= 0) {
    keepAlive_ = p->savedTimeout_;
    p->savedTimeout_ = -1;
  }
  if (p->state_ != kProcIdle || p->pending_ != nullptr) return kCommNotIdle;
  if (pb->length < 0 || (pb->length > 0 && pb->buffer == nullptr)) return kCommLengthMismatch;
  if (!p->queue_.empty() && p->queue_.front().complete) {
    CZkProc::Message& m = p->queue_.front();
    int32_t r = kCommLengthMismatch;
    if (m.length == uint32_t(pb->length)) {
      if (m.length > 0 && m.Data() != pb->buffer) std::memcpy(pb->buffer, m.Data(), m.length);
      r = kCommDone;
    }
    p->queue_.pop_front();
    return r;
  }
  if (p->queue_.empty() && pb->length == 0) return kCommDone;
  p->state_ = kProcReceiving;
  p->pending_ = pb;
  return kCommInProgress;
}

void CZkConn::FreeProc(CZkProc* p) {
  if (sender_ == p) sender_ = nullptr;
  if (receiver_ == p) receiver_ = nullptr;
  sendQueue_.erase(std::remove(sendQueue_.begin(), sendQueue_.end(), p), sendQueue_.end());
  active_.erase(std::remove(active_.begin(), active_.end(), p), active_.end());
  pendingList_.erase(std::remove(pendingList_.begin(), pendingList_.end(), p), pendingList_.end());
  layer_->ForgetProc(p);
  delete p;
}

int32_t CZkConn::Close(CZkProc* p, CommPB* pb) {
  if (p->state_ == kProcClosedByPeer || p->state_ == kProcFailed) {
    p->state_ = kProcClosed;
    cleanUp_ = true;
    return kCommDone;
  }
  if (p->state_ == kProcAbandoned) {
    FreeProc(p);
    return kCommDone;
  }
  if (p->state_ != kProcIdle || p->pending_ != nullptr) return kCommNoProcess;
  if (!sock_) {
    p->state_ = kProcClosed;
    cleanUp_ = true;
    return kCommDone;
  }
  if (p->staged_ + wire::kHeaderSize > CZkProc::kStagingSize) p->staged_ = 0;
  wire::EncodeHeader(p->staging_.data() + p->staged_, wire::kClose, p->id_, 0);
  p->staged_ += wire::kHeaderSize;
  p->rest_ = nullptr;
  p->restLength_ = 0;
  p->state_ = kProcClosing;
  p->writeState_ = kWriteCloseQueued;
  p->pending_ = pb;
  Enqueue(p);
  return kCommInProgress;
}

int32_t CZkConn::Abort(CZkProc* p) {
  if (p->pending_ == nullptr) return kCommDone;
  p->LetGoOfCaller();
  p->Finish(kCommAborted);
  if (p->state_ == kProcReceiving) p->state_ = kProcIdle;
  return kCommDone;
}

void CZkConn::Detach(CZkProc* p, CommPB* pb) {
  if (p->pending_ != pb || pb == nullptr) return;
  p->LetGoOfCaller();
  p->pending_ = nullptr;
  if (p->state_ == kProcReceiving) p->state_ = kProcIdle;
}

void CZkConn::Event(uint8_t code, CZkProc* proc) {
  if (proc == nullptr && !active_.empty()) proc = active_.front();
  layer_->RaiseEvent(this, proc, code, sock_ ? sock_->LastError() : 0);
}

void CZkConn::Fail(uint8_t event) {
  if (event != 0) Event(event);
  sock_.reset();
  recvState_ = kRecvClosed;
  sendState_ = kSendReady;
  sendQueue_.clear();
  sender_ = receiver_ = nullptr;
  std::vector<CZkProc*> procs = active_;
  procs.insert(procs.end(), pendingList_.begin(), pendingList_.end());
  for (CZkProc* p : procs) {
    switch (p->state_) {
      case kProcIdle:
      case kProcClosedByPeer:
      case kProcAbandoned:
        p->state_ = kProcAbandoned;
        break;
      case kProcClosing:
        p->Finish(kCommDone);
        FreeProc(p);
        continue;
      case kProcClosed:
        FreeProc(p);
        continue;
      default:
        p->state_ = kProcAbandoned;
        p->LetGoOfCaller();
        p->Finish(kCommStreamFailed);
        break;
    }
  }
  // Incoming processes nobody took yet belong to nobody.
  for (CZkProc* p : std::vector<CZkProc*>(pendingList_)) FreeProc(p);
  cleanUp_ = true;
}

bool CZkConn::TryReconnect(int16_t, int16_t) {
  if (!layer_->Reconnection() || !connectingSide_) return false;
  layer_->Trace("!IsCandidateForReconnection()", "ZkConn", 938);
  return Reconnect();
}

bool CZkConn::Reconnect() {
  layer_->Trace("AUTOMATIC_RECONNECT", "ZkConn", 367);
  sock_.reset();
  recvState_ = kRecvClosed;
  sendState_ = kSendReady;
  ISecurityComponent* security = secure_ ? layer_->Security() : nullptr;
  auto s = std::make_unique<SockGen>();
  if (!s->Open(1, secure_ ? kProtocolSecureMode5 : peer_.Protocol(), security)) return false;
  s->SetTarget(peer_);
  int32_t r = 1;
  for (int i = 0; i < kReconnectWaits && r == 1; ++i) {
    r = s->PollConnect(Now());
    if (r == 1) {
      pollfd p{s->GetTransport()->Descriptor(), POLLOUT, 0};
      poll(&p, 1, 100);
    }
  }
  if (r != 0) return false;
  // The reconnection frame, then the session token as the first message of process 1.
  std::vector<uint8_t> frame(wire::kHeaderSize);
  wire::EncodeReconnect(frame.data());
  if (!token_.empty() && token_.size() <= kMaxToken) {
    frame.resize(2 * wire::kHeaderSize + token_.size());
    wire::EncodeHeader(frame.data() + wire::kHeaderSize, wire::kData, 1, uint32_t(token_.size()));
    std::memcpy(frame.data() + 2 * wire::kHeaderSize, token_.data(), token_.size());
  }
  int32_t w = s->Write(frame.data(), frame.size());
  // A TLS socket first runs its handshake: give it a bounded time.
  for (int i = 0; i < kReconnectWaits && w == 1 && s->GetTransport()->Secure(); ++i) {
    pollfd p{s->GetTransport()->Descriptor(), POLLIN | POLLOUT, 0};
    poll(&p, 1, 100);
    w = s->Write(frame.data(), frame.size());
  }
  if (w != 0) return false;
  sock_ = std::move(s);
  sentReconnect_ = true;
  MarkActivity();
  layer_->NoteReconnected();
  for (CZkProc* p : active_) {
    if (p->pending_ != nullptr) {
      p->LetGoOfCaller();
      p->Finish(kCommReconnected);
    }
    if (p->state_ == kProcReceiving || p->state_ == kProcSending || p->state_ == kProcOpening) p->state_ = kProcIdle;
    p->staged_ = 0;
    p->restLength_ = 0;
    p->rest_ = nullptr;
    p->queue_.clear();
  }
  // Frames cut by the failure are gone: both directions start at a frame boundary.
  sendQueue_.clear();
  sender_ = receiver_ = nullptr;
  sendState_ = kSendReady;
  recvState_ = kRecvHeader;
  return true;
}

void CZkConn::TakeOver(CZkConn& newer) {
  sock_ = std::move(newer.sock_);
  secure_ = newer.secure_;
  recvState_ = newer.recvState_ == kRecvPayload ? int16_t(kRecvHeader) : newer.recvState_;
  discard_ = newer.discard_;
  sendState_ = kSendReady;
  if (sender_ != nullptr) {
    sender_->staged_ = 0;
    sender_->restLength_ = 0;
    sender_->rest_ = nullptr;
    sender_->state_ = kProcIdle;
    sender_->Finish(kCommReconnected);
    sender_ = nullptr;
  }
  if (receiver_ != nullptr && !receiver_->queue_.empty() && !receiver_->queue_.back().complete) {
    receiver_->queue_.pop_back();
    if (receiver_->state_ == kProcReceiving) {
      receiver_->state_ = kProcIdle;
      receiver_->Finish(kCommReconnected);
    }
  }
  receiver_ = nullptr;
  MarkActivity();
  newer.recvState_ = kRecvClosed;
}

void CZkConn::FinishMessage(CZkProc* p) {
  CZkProc::Message& m = p->queue_.back();
  m.complete = true;
  p->readState_ = 0;
  if (p->state_ != kProcReceiving || p->pending_ == nullptr || &p->queue_.front() != &m) return;
  CommPB* pb = p->pending_;
  int32_t r = kCommLengthMismatch;
  if (m.length == uint32_t(pb->length)) {
    if (m.into == nullptr && m.length > 0) std::memcpy(pb->buffer, m.own.data(), m.length);
    r = kCommDone;
  }
  p->queue_.pop_front();
  p->state_ = kProcIdle;
  p->Finish(r);
}

bool CZkConn::DispatchHeader() {
  wire::FrameHeader h = wire::DecodeHeader(header_.data(), header_.size());
  if (!h.markerOk) {
    // Out of frame: nothing after this can be trusted.
    Fail(active_.empty() ? 0 : kEventReadFailed);
    return false;
  }
  if (h.kind == wire::kReconnect) {
    reconnected_ = true;
    if (Find(h.process) == nullptr) {
      auto* p = new CZkProc(this, h.process);
      layer_->AddProc(p);
      pendingList_.push_back(p);
    }
    return true;
  }
  if (h.kind == wire::kKeepAlive) {
    int32_t peer = int32_t(std::min<uint32_t>(h.value, 0x7FFFFFFF));
    if (peer > 0 && (keepAlive_ == 0 || keepAlive_ > peer)) {
      keepAlive_ = peer;
      answerProbe_ = true;
    }
    return true;
  }
  CZkProc* p = Find(h.process);
  bool live = p != nullptr && p->state_ != kProcAbandoned && p->state_ != kProcClosed && p->state_ != kProcClosedByPeer;
  if (!live) {
    if (p == nullptr && h.kind == wire::kOpen) {
      p = new CZkProc(this, h.process);
      layer_->AddProc(p);
      pendingList_.push_back(p);
      if (h.process > nextId_) nextId_ = h.process;
    } else if (h.kind == wire::kData && h.value > 0) {
      discard_ = h.value;
      recvState_ = kRecvDiscarding;
    }
    return true;
  }
  if (h.kind == wire::kClose) {
    p->state_ = kProcClosedByPeer;
    p->LetGoOfCaller();
    p->Finish(kCommNoProcess);
    cleanUp_ = true;
    return true;
  }
  if (h.kind != wire::kData) return true;
  if (h.value > uint32_t(layer_->MaxMessageSize())) {
    if (p->state_ == kProcReceiving) {
      p->state_ = kProcIdle;
      p->Finish(kCommLengthMismatch);
    }
    discard_ = h.value;
    recvState_ = h.value > 0 ? kRecvDiscarding : kRecvHeader;
    return true;
  }
  CZkProc::Message m;
  m.length = h.value;
  if (p->state_ == kProcReceiving && p->pending_ != nullptr && p->queue_.empty() && uint32_t(p->pending_->length) == h.value)
    m.into = static_cast<uint8_t*>(p->pending_->buffer);
  else
    m.own.resize(h.value);
  p->queue_.push_back(std::move(m));
  p->readState_ = 1;
  receiver_ = p;
  if (h.value == 0) {
    FinishMessage(p);
    receiver_ = nullptr;
  } else {
    recvState_ = kRecvPayload;
  }
  return true;
}

bool CZkConn::PollSend() {
  for (int round = 0; round < kPollRounds && sock_; ++round) {
    if (sendState_ == kSendReady) {
      if (probeState_ > 0 || sendQueue_.empty()) return true;
      sender_ = sendQueue_.front();
      sendQueue_.pop_front();
      sendState_ = kSendSending;
    }
    if (sendState_ != kSendSending) return true;
    CZkProc* p = sender_;
    if (p == nullptr) {
      sendState_ = kSendReady;
      continue;
    }
    int32_t r = 0;
    if (p->staged_ > 0) {
      r = sock_->Write(p->staging_.data(), p->staged_);
      if (r == 0) p->staged_ = 0;
    }
    if (r == 0 && p->restLength_ > 0) {
      r = sock_->Write(p->rest_, p->restLength_);
      if (r == 0) {
        p->restLength_ = 0;
        p->rest_ = nullptr;
        p->ownRest_.clear();
      }
    }
    if (r == 1) return true;
    if (r < 0) {
      int16_t ss = sendState_, rs = recvState_;
      if (TryReconnect(ss, rs)) return true;
      Fail(kEventWriteFailed);
      return false;
    }
    sender_ = nullptr;
    sendState_ = kSendReady;
    p->copied_ = 0;
    p->shortPlaced_ = false;
    switch (p->writeState_) {
      case kWriteOpenQueued:
        p->state_ = kProcIdle;
        p->pending_ != nullptr ? p->Finish(kCommDone) : void();
        break;
      case kWriteCloseQueued:
        p->state_ = kProcClosed;
        p->Finish(kCommDone);
        cleanUp_ = true;
        break;
      default:
        if (p->state_ == kProcSending) p->state_ = kProcIdle;
        p->Finish(kCommDone);
        break;
    }
    p->writeState_ = kWriteDone;
  }
  return true;
}

bool CZkConn::PollReceive() {
  for (int round = 0; round < kPollRounds && sock_; ++round) {
    int32_t r = 1;
    switch (recvState_) {
      case kRecvGreeting: {
        r = sock_->Receive(greeting_.data(), greeting_.size());
        if (r == 1) {
          if (Now() - greetingStart_ > kGreetingSeconds) {
            Fail(kEventGreetingFailed);
            return false;
          }
          return true;
        }
        if (r < 0) {
          Fail(kEventGreetingFailed);
          return false;
        }
        if (!wire::DecodeGreeting(greeting_.data(), greeting_.size(), serverName_)) {
          Fail(kEventGreetingWrong);
          return false;
        }
        serverNamePString_.fill(0);
        serverNamePString_[0] = uint8_t(serverName_.size());
        std::memcpy(&serverNamePString_[1], serverName_.data(), serverName_.size());
        sendState_ = kSendReady;
        recvState_ = kRecvHeader;
        continue;
      }
      case kRecvHeader:
        r = sock_->Receive(header_.data(), header_.size());
        if (r == 0) {
          if (!DispatchHeader()) return false;
          continue;
        }
        break;
      case kRecvPayload: {
        CZkProc* p = receiver_;
        if (p == nullptr || p->queue_.empty()) {
          recvState_ = kRecvHeader;
          continue;
        }
        CZkProc::Message& m = p->queue_.back();
        r = sock_->Receive(m.Data(), m.length);
        if (r == 0) {
          FinishMessage(p);
          receiver_ = nullptr;
          recvState_ = kRecvHeader;
          continue;
        }
        if (r < 0) {
          p->readState_ = 8;
          if (p->state_ == kProcReceiving) {
            p->state_ = kProcFailed;
            p->Finish(kCommStreamFailed);
          }
        }
        break;
      }
      case kRecvDiscarding:
        r = sock_->Receive(nullptr, discard_);
        if (r == 0) {
          discard_ = 0;
          recvState_ = kRecvHeader;
          continue;
        }
        break;
      default:
        return true;
    }
    if (r == 1) return true;
    int16_t ss = sendState_, rs = recvState_;
    if (TryReconnect(ss, rs)) return true;
    Fail(kEventReadFailed);
    return false;
  }
  return true;
}

bool CZkConn::PollKeepAlive() {
  if (keepAlive_ <= 0 || !sock_ || sendState_ < kSendReady) return true;
  uint32_t now = Now();
  uint32_t t = uint32_t(keepAlive_);
  if (probeState_ > 0) {
    int32_t r = sock_->Write(control_.data(), control_.size());
    if (r == 0) {
      probeState_ = -1;
      lastActivity_ = now;
    } else if (r < 0 || now - uint32_t(probeStart_) >= t) {
      Fail(kEventProbeFailed);
      return false;
    }
    return true;
  }
  if (now - lastActivity_ <= t) return true;
  if (probeState_ == 0) {
    if (sendState_ != kSendReady) return true;  // never inside a frame
    probeStart_ = int32_t(now);
    probeState_ = int32_t(std::max<uint32_t>(now, 1));
    wire::EncodeHeader(control_.data(), wire::kKeepAlive, sentReconnect_ ? 1 : 0, t);
    int32_t r = sock_->Write(control_.data(), control_.size());
    if (r < 0) {
      Fail(kEventProbeFailed);
      return false;
    }
    if (r == 0) {
      probeState_ = -1;
      lastActivity_ = now;
    }
  } else if (probeState_ == -1) {
    probeState_ = -2;
    lastActivity_ = now;
  } else {
    Fail(kEventNotResponding);
    return false;
  }
  return true;
}

void CZkConn::CleanUp() {
  cleanUp_ = false;
  for (CZkProc* p : std::vector<CZkProc*>(active_)) {
    if (p->state_ == kProcClosed) {
      FreeProc(p);
    } else if (p->state_ == kProcClosedByPeer || p->state_ == kProcAbandoned) {
      // Stays allocated, without its connection, until its owner closes it.
      p->state_ = kProcAbandoned;
      if (sender_ == p) sender_ = nullptr;
      if (receiver_ == p) receiver_ = nullptr;
      sendQueue_.erase(std::remove(sendQueue_.begin(), sendQueue_.end(), p), sendQueue_.end());
      active_.erase(std::remove(active_.begin(), active_.end(), p), active_.end());
      p->conn_ = nullptr;
    }
  }
}

int32_t CZkConn::Poll() {
  uint64_t before = sock_ ? sock_->Stats().bytesRead + sock_->Stats().bytesWritten : 0;
  bool alive = true;
  if (sock_) {
    if (sendState_ == kSendAccepted) {
      if (!sock_->GetTransport() || !sock_->GetTransport()->Valid()) {
        Fail(kEventPeerGone);
        alive = false;
      } else {
        int32_t r = sock_->Write(greeting_.data(), greeting_.size());
        if (r == 0) {
          sendState_ = kSendReady;
          recvState_ = kRecvHeader;
          MarkActivity();
        } else if (r < 0) {
          Fail(kEventAcceptFailed);
          alive = false;
        }
      }
    } else if (sendState_ == kSendConnecting) {
      int32_t r = sock_->PollConnect(Now());
      if (r == 0) {
        sendState_ = kSendAwaitGreeting;
        recvState_ = kRecvGreeting;
        greetingStart_ = Now();
      } else if (r != 1) {
        Fail(kEventConnectFailed);
        alive = false;
      }
    }
    if (alive) alive = PollSend();
    if (alive) alive = PollReceive();
  }
  uint64_t after = sock_ ? sock_->Stats().bytesRead + sock_->Stats().bytesWritten : before;
  bool moved = after != before;
  if (moved) MarkActivity();
  if (answerProbe_) {
    // A peer's shorter time-out is answered by a probe on the next poll.
    answerProbe_ = false;
    lastActivity_ = Now() - uint32_t(keepAlive_) - 1;
  }
  if (alive && sock_) PollKeepAlive();
  if (cleanUp_) {
    CleanUp();
    if (!HasProcesses()) {
      sock_.reset();
      return 0;
    }
  }
  return moved ? 44 : 1;
}
