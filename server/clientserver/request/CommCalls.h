// The client-side calls of the connection layer: one small function per operation builds a
// parameter block, runs it, waits (yielding) while it is in progress and detaches it. Also the
// periodic network turn (CommIdle) with its event and trace queues, and per-selector timing.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>

#include "server/clientserver/ConnectionLayer.h"

class CommCalls {
 public:
  explicit CommCalls(ConnectionLayer& layer) : layer_(layer) {}
  // The calls on the default layer (the program's own).
  static CommCalls& Default();
  ConnectionLayer& Layer() const { return layer_; }

  // How a waiting call gives the processor away (the scheduler's yield in the program).
  void SetYield(std::function<void()> yield) { yield_ = std::move(yield); }
  // How a waiting call waits for its block (the program's scheduler: an I/O wait of the process
  // that the layer's completion or a short delay ends). It may return before the block is done.
  // Without one the waiting call yields.
  void SetBlockWait(std::function<void(CommPB*)> wait) { blockWait_ = std::move(wait); }
  // Where CommIdle writes its disconnection messages (standard error by default).
  void SetMessageSink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }
  // The receive time-out of the calling process (0: none).
  void SetReceiveTimeoutSource(std::function<int32_t()> source) { receiveTimeout_ = std::move(source); }

  void SendCommPB(CommPB* pb);
  void CommWaitForCompletion(CommPB* pb);
  static int32_t CommGetActivity(const CommPB* pb) { return pb->activity == 1 ? 2 : 1; }

  int32_t CommInitialize(ISecurityComponent* security);
  int32_t CommIdle(bool* incoming);
  int32_t CommShutdown();
  int32_t CommStartServer(const std::string& name, bool secure);
  int32_t CommStopServer();
  int32_t CommResolveAddress(const std::string& text, NetAddress& out);
  int32_t CommOpenProcess(const NetAddress& address, CZkProc*& process, CZkConn*& connection, bool secure, bool reconnect);
  int32_t CommCloseProcess(CZkProc* process);
  // Starts the close and lets the layer finish it (never waits: safe in destructors).
  void CommCloseProcessLater(CZkProc* process);
  int32_t CommReceiveMessage(CZkProc* process, void* buffer, int32_t length);
  // Receive while running the caller's pending work; a negative time-out waits without end.
  int32_t CommReceiveMessagePumping(CZkProc* process, void* buffer, int32_t length, int32_t timeoutMs,
                                    const std::function<void()>& pump = nullptr);
  int32_t CommSendMessage(CZkProc* process, const void* buffer, int32_t length);
  int32_t CommPlaceShortMessage(CZkProc* process, const void* buffer, int32_t length);
  void CommSetKeepAliveTimeout(int32_t seconds);
  int32_t CommSetStreamTimeout(void* stream, int32_t seconds);
  int32_t CommSetSecurePort(int32_t port);
  int32_t CommSetServerPort(int32_t port);
  // Whether a started server answers discovery queries.
  int32_t CommSetBroadcast(bool on);
  int32_t CommGetPeerAddress(CZkProc* process, uint32_t& address);
  int32_t CommAbortProcess(CZkProc* process);
  int32_t CommInstallEventCallback(bool on);
  int32_t CommInstallTraceCallback(bool on);
  bool EventCallbackInstalled() const;
  // Detaches a block the caller started without waiting (after its result is no longer positive).
  void DetachBlock(CommPB* pb) { Detach(pb, 38); }

  // Queued by the layer's call-backs.
  struct Event {
    uint8_t code;
    int32_t socketError;
    uint32_t peer;
  };
  void PushEvent(const Event& e) { events_.push_back(e); }
  void PushTrace(const std::string& text, const std::string& source, int32_t line) { traces_.push_back({text, source, line}); }
  // The message CommIdle writes for an event ("" for codes without one).
  static std::string EventMessage(const Event& e);

  // A process whose wait for a reply was cut by a reconnection: its next reply is the old one.
  void MarkStaleReply(CZkProc* process) { stale_.insert(process); }
  bool TakeStaleReply(CZkProc* process) { return stale_.erase(process) != 0; }

  bool Initialised() const { return initialised_; }
  int32_t Reentrancy() const { return reentrancy_; }
  uint32_t BytesReceived() const { return bytesReceived_; }
  uint32_t BytesSent() const { return bytesSent_; }

  // Per-selector timing while profiling is on (windows of 3 seconds).
  void SetProfiling(bool on) { profiling_ = on; }
  void SetClocks(std::function<uint64_t()> microseconds, std::function<uint32_t()> ticks) {
    micros_ = std::move(microseconds);
    ticks_ = std::move(ticks);
  }
  struct Window {
    uint32_t calls[40] = {};
    uint32_t micros[40] = {};
  };
  const Window& LastWindow() const { return last_; }

 private:
  void Detach(CommPB* pb, int32_t selector);
  // A message operation (receive 9, send 10, short message 20); on success length adds to total.
  int32_t Transfer(int32_t selector, CZkProc* process, const void* buffer, int32_t length, bool wait, uint32_t& total);
  int32_t Option(int32_t selector, const char (&code)[5], intptr_t value, void* process = nullptr);

  ConnectionLayer& layer_;
  std::function<void()> yield_;
  std::function<void(CommPB*)> blockWait_;
  std::function<void(const std::string&)> sink_;
  std::function<int32_t()> receiveTimeout_;
  std::function<uint64_t()> micros_;
  std::function<uint32_t()> ticks_;
  int32_t reentrancy_ = 0;
  bool initialised_ = false;
  bool profiling_ = false;
  uint32_t windowStart_ = 0;
  Window current_, last_;
  struct Trace {
    std::string text, source;
    int32_t line;
  };
  std::deque<Event> events_;
  std::deque<Trace> traces_;
  uint32_t bytesReceived_ = 0, bytesSent_ = 0;
  std::set<CZkProc*> stale_;
};
