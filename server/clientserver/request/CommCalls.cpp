// One function per layer operation, the network turn and call timing.
#include "server/clientserver/request/CommCalls.h"

#include <arpa/inet.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <map>

#include "platform/task/TickClock.h"

namespace {

std::map<ConnectionLayer*, CommCalls*>& Owners() {
  static std::map<ConnectionLayer*, CommCalls*> owners;
  return owners;
}
CommCalls* gTraceOwner = nullptr;

void EventCallback(CZkConn* conn, CZkProc*, uint8_t event, int32_t socketError, uint32_t peer) {
  ConnectionLayer* layer = conn != nullptr ? conn->Layer() : &ConnectionLayer::Default();
  auto it = Owners().find(layer);
  // The layer gives the peer in network byte order.
  if (it != Owners().end()) it->second->PushEvent({event, socketError, ntohl(peer)});
}

void TraceCallback(const char* condition, const char* source, int32_t line) {
  if (gTraceOwner != nullptr) gTraceOwner->PushTrace(condition ? condition : "", source ? source : "", line);
}

std::string Dotted(uint32_t a) {
  char b[20];
  std::snprintf(b, sizeof b, "%u.%u.%u.%u", a >> 24 & 255, a >> 16 & 255, a >> 8 & 255, a & 255);
  return b;
}

// A block still in progress when its caller's stack unwinds (a task ended while it waited)
// is let go of, so the layer keeps no pointer to it.
struct StPendingBlock {
  ConnectionLayer& layer;
  CommPB& pb;
  ~StPendingBlock() {
    if (pb.result <= 0 || pb.process == nullptr) return;
    CommPB d;
    d.selector = 38;
    d.process = pb.process;
    d.buffer = &pb;
    layer.Process(&d);
  }
};

}  // namespace

CommCalls& CommCalls::Default() {
  static CommCalls calls(ConnectionLayer::Default());
  return calls;
}

void CommCalls::SendCommPB(CommPB* pb) {
  uint64_t start = 0;
  if (profiling_) start = micros_ ? micros_() : uint64_t(zk::task::TickClock::NowMicroseconds());
  ++reentrancy_;
  layer_.Process(pb);
  --reentrancy_;
  if (!profiling_ || pb->selector < 0 || pb->selector >= 40) return;
  uint64_t end = micros_ ? micros_() : uint64_t(zk::task::TickClock::NowMicroseconds());
  uint32_t now = ticks_ ? ticks_() : zk::task::TickClock::GetTicks();
  if (windowStart_ == 0) {
    current_ = last_ = Window{};
    windowStart_ = now == 0 ? 1 : now;
  }
  current_.calls[pb->selector] += 1;
  current_.micros[pb->selector] += uint32_t(end - start);
  int32_t diff = int32_t(now - windowStart_);
  if (diff > 180 || diff < -180) {
    last_ = current_;
    current_ = Window{};
    windowStart_ = now == 0 ? 1 : now;
  }
}

void CommCalls::CommWaitForCompletion(CommPB* pb) {
  // Without a yield the calling thread owns the layer: it polls it itself.
  while (pb->result > 0) {
    if (blockWait_) {
      blockWait_(pb);
    } else if (yield_) {
      yield_();
    } else {
      CommPB poll;
      poll.selector = 1;
      SendCommPB(&poll);
      if (pb->result > 0) ::poll(nullptr, 0, 1);
    }
  }
}

void CommCalls::Detach(CommPB* pb, int32_t selector) {
  CommPB d;
  d.selector = selector;
  d.process = pb->process;
  d.buffer = pb;
  SendCommPB(&d);
}

int32_t CommCalls::Option(int32_t selector, const char (&code)[5], intptr_t value, void* process) {
  CommPB pb;
  pb.selector = selector;
  pb.option = FourCC(code);
  pb.value = value;
  pb.process = process;
  SendCommPB(&pb);
  return pb.result;
}

int32_t CommCalls::CommInitialize(ISecurityComponent* security) {
  if (initialised_) return 1;
  CommPB pb;
  pb.selector = 0;
  pb.security = security;
  SendCommPB(&pb);
  if (pb.result != 0) {
    if (sink_) sink_("The network layer could not be initialised.\n");
    return 0;
  }
  initialised_ = true;
  CommInstallEventCallback(true);
  CommInstallTraceCallback(true);
  return 1;
}

int32_t CommCalls::CommShutdown() {
  CommPB pb;
  pb.selector = 2;
  SendCommPB(&pb);
  Owners().erase(&layer_);
  if (gTraceOwner == this) gTraceOwner = nullptr;
  initialised_ = false;
  return pb.result;
}

int32_t CommCalls::CommInstallEventCallback(bool on) {
  CommPB pb;
  pb.selector = 33;
  pb.buffer = on ? reinterpret_cast<void*>(&EventCallback) : nullptr;
  if (on)
    Owners()[&layer_] = this;
  else
    Owners().erase(&layer_);
  SendCommPB(&pb);
  return pb.result;
}

bool CommCalls::EventCallbackInstalled() const {
  auto it = Owners().find(&layer_);
  return it != Owners().end() && it->second == this;
}

int32_t CommCalls::CommInstallTraceCallback(bool on) {
  CommPB pb;
  pb.selector = 36;
  pb.buffer = on ? reinterpret_cast<void*>(&TraceCallback) : nullptr;
  gTraceOwner = on ? this : (gTraceOwner == this ? nullptr : gTraceOwner);
  SendCommPB(&pb);
  return pb.result;
}

std::string CommCalls::EventMessage(const Event& e) {
  const std::string peer = Dotted(e.peer);
  const std::string err = std::to_string(e.socketError);
  switch (e.code) {
    case 1: return "Disconnecting because peer " + peer + " is not responding.";
    case 2: return "Disconnecting because peer " + peer + " has disconnected.";
    case 3: return "Disconnecting because got error " + err + " while accepting a new connection.";
    case 4: return "Disconnecting because got error " + err + " while initiating a connection.";
    case 5: return "Disconnecting because got error " + err + " while initiating a connecting (step 2).";
    case 6:
      if (e.socketError != 0) return "Disconnecting because got error " + err + " while reading from the network from " + peer + ".";
      return "Disconnecting because the connection has been detected as closed by peer while reading from " + peer + ".";
    case 7: return "Disconnecting because got error " + err + " while initiating a connecting (step 3)";
    case 8: return "Disconnecting because got error " + err + " while writing to the network to " + peer + ".";
    case 9: return "Disconnecting because got error " + err + " while writing to check if peer " + peer + " is responding.";
    default: return std::string();
  }
}

int32_t CommCalls::CommIdle(bool* incoming) {
  if (!initialised_) return 1;
  if (reentrancy_ != 0) return 2;
  while (!events_.empty()) {
    std::string m = EventMessage(events_.front());
    events_.pop_front();
    if (m.size() > 511) m.resize(511);
    if (m.empty()) continue;
    if (sink_) {
      sink_(m);
    } else {
      std::fputs(m.c_str(), stderr);
      std::fputc('\n', stderr);
    }
  }
  while (!traces_.empty()) {
    const Trace& t = traces_.front();
    if (!t.text.empty() && !t.source.empty())
      std::fprintf(stderr, "Assertion failed: %s (%s:%d)\n", t.text.c_str(), t.source.c_str(), t.line);
    traces_.pop_front();
  }
  CommPB pb;
  pb.selector = 1;
  SendCommPB(&pb);
  if (incoming != nullptr) *incoming = pb.incoming != 0;
  if (pb.length == 33) {
    if (sink_)
      sink_("The connection to the server was re-established.\n");
    else
      std::fputs("The connection to the server was re-established.\n", stderr);
  }
  return CommGetActivity(&pb);
}

int32_t CommCalls::CommStartServer(const std::string& name, bool secure) {
  std::string n = secure ? "^" + name : name;
  if (n.size() > 255) n.resize(255);
  uint8_t p[256];
  p[0] = uint8_t(n.size());
  std::copy(n.begin(), n.end(), p + 1);
  CommPB pb;
  pb.selector = 3;
  pb.name = p;
  pb.secure = secure ? 1 : 0;
  SendCommPB(&pb);
  return pb.result;
}

int32_t CommCalls::CommStopServer() {
  CommPB pb;
  pb.selector = 4;
  SendCommPB(&pb);
  return pb.result;
}

int32_t CommCalls::CommResolveAddress(const std::string& text, NetAddress& out) {
  std::string t = !text.empty() && text[0] == '^' ? text.substr(1) : text;
  if (t.empty()) return kCommAddressNotFound;
  CommPB pb;
  pb.selector = 6;
  pb.text = t.c_str();
  SendCommPB(&pb);
  CommWaitForCompletion(&pb);
  if (pb.address == nullptr) return pb.result != 0 ? pb.result : kCommAddressNotFound;
  out = *static_cast<NetAddress*>(pb.address);
  CommPB del;
  del.selector = 6;
  del.option = FourCC("dele");
  del.address = pb.address;
  SendCommPB(&del);
  return pb.result;
}

int32_t CommCalls::CommOpenProcess(const NetAddress& address, CZkProc*& process, CZkConn*& connection, bool secure,
                                   bool reconnect) {
  NetAddress a = address;
  CommPB pb;
  pb.selector = 7;
  pb.address = &a;
  pb.secure = secure ? 1 : 0;
  if (reconnect) pb.length = 666;
  SendCommPB(&pb);
  CommWaitForCompletion(&pb);
  if (pb.result == 0) Detach(&pb, 38);
  process = static_cast<CZkProc*>(pb.process);
  connection = static_cast<CZkConn*>(pb.connection);
  return pb.result;
}

int32_t CommCalls::CommCloseProcess(CZkProc* process) {
  if (process == nullptr) return 0;
  CommPB pb;
  pb.selector = 8;
  pb.process = process;
  StPendingBlock guard{layer_, pb};
  SendCommPB(&pb);
  CommWaitForCompletion(&pb);
  return pb.result;
}

void CommCalls::CommCloseProcessLater(CZkProc* process) {
  if (process == nullptr) return;
  CommPB pb;
  pb.selector = 8;
  pb.process = process;
  StPendingBlock guard{layer_, pb};
  SendCommPB(&pb);
}

int32_t CommCalls::CommReceiveMessage(CZkProc* process, void* buffer, int32_t length) {
  return Transfer(9, process, buffer, length, true, bytesReceived_);
}

int32_t CommCalls::CommReceiveMessagePumping(CZkProc* process, void* buffer, int32_t length, int32_t timeoutMs,
                                             const std::function<void()>& pump) {
  CommPB pb;
  pb.selector = 9;
  pb.process = process;
  pb.buffer = buffer;
  pb.length = length;
  StPendingBlock guard{layer_, pb};
  SendCommPB(&pb);
  const auto start = std::chrono::steady_clock::now();
  while (pb.result > 0) {
    if (pump) pump();
    if (pb.result <= 0) break;
    if (timeoutMs >= 0) {
      auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      if (spent.count() >= timeoutMs) break;
    }
    if (blockWait_) {
      blockWait_(&pb);
    } else if (yield_) {
      yield_();
    } else {
      CommPB poll;
      poll.selector = 1;
      SendCommPB(&poll);
      if (pb.result > 0) ::poll(nullptr, 0, 1);
    }
  }
  Detach(&pb, 38);
  if (pb.result > 0) {
    CommAbortProcess(process);
    return kCommAborted;
  }
  if (pb.result == 0) bytesReceived_ += uint32_t(length);
  return pb.result;
}

int32_t CommCalls::Transfer(int32_t selector, CZkProc* process, const void* buffer, int32_t length, bool wait,
                            uint32_t& total) {
  CommPB pb;
  pb.selector = selector;
  pb.process = process;
  pb.buffer = const_cast<void*>(buffer);
  pb.length = length;
  if (selector == 9 && receiveTimeout_) pb.receiveTimeout = receiveTimeout_();
  StPendingBlock guard{layer_, pb};
  SendCommPB(&pb);
  if (wait) CommWaitForCompletion(&pb);
  Detach(&pb, 38);
  if (pb.result == 0) total += uint32_t(length);
  return pb.result;
}

int32_t CommCalls::CommSendMessage(CZkProc* process, const void* buffer, int32_t length) {
  return Transfer(10, process, buffer, length, true, bytesSent_);
}

int32_t CommCalls::CommPlaceShortMessage(CZkProc* process, const void* buffer, int32_t length) {
  return Transfer(20, process, buffer, length, false, bytesSent_);
}

void CommCalls::CommSetKeepAliveTimeout(int32_t seconds) { Option(11, "time", seconds); }
int32_t CommCalls::CommSetStreamTimeout(void* stream, int32_t seconds) {
  return Option(11, "altT", seconds == 0 ? 5 : seconds, stream);
}
int32_t CommCalls::CommSetSecurePort(int32_t port) { return Option(11, "sslp", port == 0 ? 443 : port); }
int32_t CommCalls::CommSetServerPort(int32_t port) { return Option(11, "port", port); }

int32_t CommCalls::CommSetBroadcast(bool on) { return Option(11, "brst", on ? 1 : 0); }

int32_t CommCalls::CommGetPeerAddress(CZkProc* process, uint32_t& address) {
  CommPB pb;
  pb.selector = 12;
  pb.option = FourCC("ipcl");
  pb.process = process;
  pb.value = 0;
  SendCommPB(&pb);
  uint32_t v = uint32_t(pb.value);
  address = __builtin_bswap32(v);
  return pb.result;
}

int32_t CommCalls::CommAbortProcess(CZkProc* process) {
  CommPB pb;
  pb.selector = 32;
  pb.process = process;
  SendCommPB(&pb);
  Detach(&pb, 38);
  return pb.result;
}
