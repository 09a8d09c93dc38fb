// Raw streams of the connection layer: opening, accepting, transfers and their poll.
#include "server/clientserver/connection/RawStream.h"

#include <algorithm>
#include <cstdlib>

#include "server/clientserver/ConnectionLayer.h"
#include "server/clientserver/connection/SecureTransport.h"

int32_t RawStream::Continue() {
  CommPB* pb = pending;
  if (pb == nullptr || !sock) return -1;
  if (state == kSending) return sock->Write(pb->buffer, size_t(std::max(pb->length, 0)));
  if (pb->length == 0) {
    size_t got = 0;
    int32_t r = sock->ReceiveLine(pb->buffer, Sock::kReceiveBufferSize, got);
    if (r == 0) pb->length = int32_t(got);
    return r;
  }
  if (pb->length < 0) {
    size_t got = 0;
    if (sock->ReceiveSome(pb->buffer, size_t(-int64_t(pb->length)), got) != 0) return -1;
    if (got == 0) return 1;
    pb->length = int32_t(got);
    return 0;
  }
  return sock->Receive(pb->buffer, size_t(pb->length));
}

RawStream* ConnectionLayer::FindStream(void* stream) const {
  for (auto* list : {&plainStreams_, &secureStreams_})
    for (const auto& s : *list)
      if (s.get() == stream) return s.get();
  return nullptr;
}

void ConnectionLayer::RemoveStream(RawStream* stream) {
  for (auto* list : {&plainStreams_, &secureStreams_})
    for (auto it = list->begin(); it != list->end(); ++it)
      if (it->get() == stream) {
        list->erase(it);
        return;
      }
}

void ConnectionLayer::OpenStream(CommPB* pb) {
  auto* address = static_cast<const NetAddress*>(pb->address);
  if (address == nullptr) {
    pb->result = kCommStreamFailed;
    return;
  }
  bool secure = pb->secure != 0 && security_ != nullptr;
  auto s = std::make_unique<RawStream>();
  s->sock = std::make_unique<SockGen>();
  if (!s->sock->Open(1, secure ? kProtocolSecure : address->Protocol(), secure ? security_ : nullptr)) {
    pb->result = kCommStreamFailed;
    return;
  }
  s->sock->SetTarget(*address);
  if (pb->value > 0) s->sock->SetConnectTimeout(uint32_t(pb->value));
  s->state = RawStream::kConnecting;
  s->secure = secure;
  s->pending = pb;
  s->peer = *address;
  s->outgoing = true;
  s->lastProgress = Now();
  pb->process = pb->connection = s.get();
  pb->result = kCommInProgress;
  (secure ? secureStreams_ : plainStreams_).push_back(std::move(s));
  CommPB scratch;
  PollStreams(&scratch, secure);
}

bool ConnectionLayer::PollStream(RawStream* s, CommPB* pb) {
  // True when the stream is new and just became idle.
  uint32_t now = Now();
  switch (s->state) {
    case RawStream::kNewIncoming:
      s->state = RawStream::kIdle;
      return true;
    case RawStream::kConnecting: {
      int32_t r = s->sock->PollConnect(now);
      if (r == 1) return false;
      CommPB* waiting = s->pending;
      s->pending = nullptr;
      if (r == 0) {
        s->state = RawStream::kIdle;
        s->lastProgress = now;
        if (waiting != nullptr) waiting->result = kCommDone;
        pb->activity = 1;
      } else {
        if (waiting != nullptr) waiting->result = kCommStreamFailed;
        RemoveStream(s);
      }
      return false;
    }
    case RawStream::kReceiving:
    case RawStream::kSending: {
      uint64_t before = s->sock->Stats().bytesRead + s->sock->Stats().bytesWritten;
      int32_t r = s->Continue();
      if (s->sock->Stats().bytesRead + s->sock->Stats().bytesWritten != before) s->lastProgress = now;
      if (r == 0) {
        s->state = RawStream::kIdle;
        CommPB* done = s->pending;
        s->pending = nullptr;
        if (done != nullptr) done->result = kCommDone;
        pb->activity = 1;
      } else if (r < 0) {
        s->state = RawStream::kIdle;
        CommPB* failed = s->pending;
        s->pending = nullptr;
        if (failed != nullptr) failed->result = kCommStreamFailed;
      } else if (s->sock->WouldBlock() && now - s->lastProgress > s->timeout) {
        CommPB* late = s->pending;
        s->pending = nullptr;
        if (late != nullptr) late->result = kCommStreamFailed;
        RemoveStream(s);
      }
      return false;
    }
    default:
      return false;
  }
}

void ConnectionLayer::PollStreams(CommPB* pb, bool secureOnly) {
  for (bool secure : {false, true}) {
    if ((secureOnly && !secure) || (secure && security_ == nullptr)) continue;
    auto& list = secure ? secureStreams_ : plainStreams_;
    std::vector<RawStream*> streams;
    for (const auto& s : list) streams.push_back(s.get());
    for (RawStream* s : streams) {
      if (FindStream(s) == nullptr) continue;
      bool fresh = PollStream(s, pb);
      if (fresh && !s->outgoing && pb->process == nullptr) {
        pb->process = pb->connection = s;
        pb->address = &s->peer;
        pb->text = reinterpret_cast<const void*>(intptr_t(s->localPort));
      }
    }
  }
}

void ConnectionLayer::AcceptStream(CommPB* pb) {
  pb->process = pb->connection = nullptr;
  for (bool secure : {false, true}) {
    SockGen* listener = secure ? secureListener_.get() : altListener_.get();
    if (listener == nullptr || (secure && security_ == nullptr)) continue;
    int32_t r = 0;
    uint32_t peer = 0;
    std::unique_ptr<SockGen> sock = listener->Accept(r, &peer);
    if (!sock) continue;
    auto s = std::make_unique<RawStream>();
    s->sock = std::move(sock);
    s->state = RawStream::kNewIncoming;
    s->secure = secure;
    s->peer = NetAddress::Make(peer, 0);
    s->localPort = listener->GetLocalPort();
    s->lastProgress = Now();
    (secure ? secureStreams_ : plainStreams_).push_back(std::move(s));
    PollStreams(pb, secure);
    if (pb->process != nullptr) return;
  }
  pb->result = kCommInProgress;
}

void ConnectionLayer::CloseStream(CommPB* pb) {
  RawStream* s = FindStream(pb->process);
  if (s == nullptr) {
    pb->result = kCommStreamFailed;
    return;
  }
  RemoveStream(s);
}

void ConnectionLayer::ReceiveStream(CommPB* pb) {
  RawStream* s = FindStream(pb->process);
  if (s == nullptr) {
    pb->result = kCommStreamFailed;
    return;
  }
  if (s->state != RawStream::kIdle) {
    pb->result = kCommNotIdle;
    return;
  }
  if (pb->length != 0 && pb->buffer == nullptr) {
    pb->result = kCommStreamFailed;
    return;
  }
  s->pending = pb;
  s->state = RawStream::kReceiving;
  pb->result = kCommInProgress;
  if (pb->value == intptr_t(FourCC("sync"))) {
    int32_t r = s->Continue();
    if (r == 1) return;
    s->pending = nullptr;
    s->state = RawStream::kIdle;
    s->lastProgress = Now();
    pb->result = r == 0 ? kCommDone : kCommStreamFailed;
  }
}

void ConnectionLayer::SendStream(CommPB* pb) {
  RawStream* s = FindStream(pb->process);
  if (s == nullptr) {
    pb->result = kCommStreamFailed;
    return;
  }
  if (s->state != RawStream::kIdle) {
    pb->result = kCommSendPending;
    return;
  }
  s->pending = pb;
  s->state = RawStream::kSending;
  pb->result = kCommInProgress;
}

void ConnectionLayer::OpenListeners(CommPB* pb) {
  if (!altListener_) {
    auto l = std::make_unique<SockGen>();
    bool given = pb->altListenerSocket >= 0;
    bool ok = given ? l->Open(3, kProtocolTCP, nullptr, Transport::Adopt(pb->altListenerSocket, 3, kProtocolTCP))
                    : l->Open(3, kProtocolTCP, nullptr);
    int32_t r = ok ? l->Listen(altPort_, 2, altBind_, !given, nullptr) : kCommStreamFailed;
    if (r == 0)
      altListener_ = std::move(l);
    else
      pb->result = r;
  }
  if (pb->secure != 0 && security_ != nullptr && !secureListener_) {
    auto l = std::make_unique<SockGen>();
    bool given = pb->secureListenerSocket >= 0;
    bool ok = given ? l->Open(3, kProtocolSecure, security_, Transport::AdoptSecure(pb->secureListenerSocket, kProtocolSecure, security_))
                    : l->Open(3, kProtocolSecure, security_);
    int32_t r = ok ? l->Listen(securePort_, 2, secureBind_, !given, security_) : kCommStreamFailed;
    if (r == 0)
      secureListener_ = std::move(l);
    else
      pb->secondResult = r;
  }
}

void ConnectionLayer::CloseListeners() {
  altListener_.reset();
  if (security_ != nullptr) secureListener_.reset();
}

void ConnectionLayer::MakeSecure(CommPB* pb) {
  RawStream* s = FindStream(pb->process);
  if (s == nullptr || s->secure) return;
  s->secure = true;
  if (security_ == nullptr || !s->sock->GetTransport() || !s->sock->GetTransport()->MakeSecure(security_)) return;
  for (auto it = plainStreams_.begin(); it != plainStreams_.end(); ++it)
    if (it->get() == s) {
      secureStreams_.push_back(std::move(*it));
      plainStreams_.erase(it);
      return;
    }
}
