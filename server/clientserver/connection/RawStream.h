// A raw stream: a plain or TLS TCP connection without framing (the web client and the
// alternate and secure listening ports).
#pragma once

#include <cstdint>
#include <memory>

#include "server/clientserver/connection/NetAddress.h"
#include "server/clientserver/connection/Sock.h"

struct CommPB;

class RawStream {
 public:
  enum State : int16_t { kNewIncoming = 0, kIdle = 1, kReceiving = 2, kSending = 3, kConnecting = 5 };
  static constexpr uint32_t kDefaultTimeout = 15;

  int16_t kind = 1;
  int16_t state = kIdle;
  std::unique_ptr<SockGen> sock;
  bool secure = false;
  CommPB* pending = nullptr;
  uint32_t lastProgress = 0;
  NetAddress peer;
  bool outgoing = false;
  uint32_t timeout = kDefaultTimeout;
  uint16_t localPort = 0;

  // The transfer under way: 0 done, 1 not yet, -1 failed.
  int32_t Continue();
};
