// The bottom of the connection layer: a transport that hides whether a BSD socket is plain or
// TLS, and the buffered non-blocking socket objects `Sock` and `SockGen` that connections and raw
// streams run on. Errors are the platform's errno values (EAGAIN where the layer says "would
// block"); the buffered socket reports 0 done, 1 not yet, -1 failed (2: connect timed out).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "server/clientserver/connection/NetAddress.h"

class ISecureSocket;
class ISecurityComponent;

// A plain or TLS socket.
class Transport {
 public:
  ~Transport();
  // A new socket: TLS for protocols 25 and 26 when a security object is given (option 5 for 26),
  // else a plain socket of the type (1 stream, 2 datagram, 3 listening stream). None on failure.
  static std::unique_ptr<Transport> Create(int32_t type, int32_t protocol, ISecurityComponent* security);
  // A plain socket over an existing descriptor, which it now owns.
  static std::unique_ptr<Transport> Adopt(int descriptor, int32_t type, int32_t protocol);
  // A TLS socket over an existing descriptor (a bound listener handed in).
  static std::unique_ptr<Transport> AdoptSecure(int descriptor, int32_t protocol, ISecurityComponent* security);

  bool Secure() const { return secure_ != nullptr; }
  bool Ready() const { return ready_; }
  int32_t Protocol() const { return protocol_; }
  int32_t Type() const { return type_; }
  int Descriptor() const;

  int32_t Listen(ISecurityComponent* security);
  int32_t Bind(uint16_t port, uint32_t address);
  // 0 connected, -1 with Error() telling why (EINPROGRESS while it goes on).
  int32_t Connect(uint16_t port, uint32_t address);
  // Tests a pending connect: 1 connected, 0 not yet, -1 failed.
  int32_t ConnectDone();
  // A new transport for a waiting client (a TLS one from a TLS listener), none otherwise.
  std::unique_ptr<Transport> Accept(uint32_t* peerAddress);
  ssize_t Send(const void* data, size_t length);
  ssize_t Recv(void* data, size_t length);
  ssize_t SendTo(const void* data, size_t length, uint32_t address, uint16_t port);
  ssize_t RecvFrom(void* data, size_t length, uint32_t* address, uint16_t* port);
  // The errno of the last call (TLS: would-block and reset folded as the layer reads them).
  int32_t Error() const;
  // Turns a plain stream secure over the same descriptor (client side).
  bool MakeSecure(ISecurityComponent* security);
  // Whether the socket is still usable (not shut down or failed).
  bool Valid() const;
  int32_t SetNoDelay();
  int32_t SetBroadcast();
  void SetNonBlocking();
  void Close();

 private:
  Transport() = default;
  // Keeps the error of a call that gave `result` (0 success); the result.
  int32_t Note(int32_t result);
  int fd_ = -1;
  int32_t protocol_ = 0;
  int32_t type_ = 1;
  int32_t lastError_ = 0;
  ISecureSocket* secure_ = nullptr;
  ISecurityComponent* security_ = nullptr;
  bool ready_ = false;
};

// Byte counts of the transport reads, kept for the layer's statistics and tests.
struct SockStats {
  uint64_t receives = 0;
  size_t largestReceive = 0;
  uint64_t bytesRead = 0;
  uint64_t writes = 0;
  uint64_t bytesWritten = 0;
};

class Sock {
 public:
  static constexpr size_t kReceiveBufferSize = 30000;
  static constexpr uint32_t kDefaultConnectTimeout = 20;

  virtual ~Sock();

  // Exactly n bytes into buffer (dropped when buffer is null). Resumes where the last call
  // stopped: 0 complete, 1 not yet, -1 failed or closed by the peer.
  int32_t Receive(void* buffer, size_t n);
  // One line up to and including CR LF, at most 30000 bytes: 0 with its length, 1, -1.
  int32_t ReceiveLine(void* buffer, size_t capacity, size_t& length);
  // What has arrived, at most n bytes: 0 with the count (may be 0), -1.
  int32_t ReceiveSome(void* buffer, size_t n, size_t& got);
  // Writes the part of n bytes not written yet: 0 all written, 1 not yet, -1 failed.
  int32_t Write(const void* data, size_t n);
  // Forgets a partial write (the next Write starts at its first byte).
  void ResetWritePosition() { written_ = 0; }
  // The address the next PollConnect connects to.
  void SetTarget(const NetAddress& address) { target_ = address; }
  // Polls a connect: 0 connected, 1 in progress, -1 failed, 2 timed out (the transport closed).
  int32_t PollConnect(uint32_t nowSeconds);
  // A new socket for a waiting client; none with 0 when nobody waits (or the client was
  // refused), none with -10001 on a failure of the listener.
  std::unique_ptr<class SockGen> Accept(int32_t& result, uint32_t* peerAddress = nullptr);
  ssize_t SendTo(const void* data, size_t length, uint32_t address, uint16_t port);
  ssize_t RecvFrom(void* data, size_t length, uint32_t* address, uint16_t* port);

  Transport* GetTransport() const { return transport_.get(); }
  void CloseTransport() { transport_.reset(); }
  int32_t LastError() const { return lastError_; }
  bool WouldBlock() const { return wouldBlock_; }
  void SetRefuse(bool refuse) { refuse_ = refuse; }
  void SetConnectTimeout(uint32_t seconds) { connectTimeout_ = seconds; }
  // Whether delivered bytes of the receive buffer remain (a partial frame).
  bool HasBufferedBytes() const { return bufferPos_ < bufferLength_; }
  const SockStats& Stats() const { return stats_; }

 protected:
  uint16_t peerPort_ = 0;
  std::unique_ptr<Transport> transport_;
  uint8_t family_ = 2;
  NetAddress target_;

 private:
  int32_t Fill();
  bool Fail(int32_t error);

  std::vector<uint8_t> buffer_;
  size_t bufferLength_ = 0;
  size_t bufferPos_ = 0;
  size_t delivered_ = 0;
  size_t written_ = 0;
  int32_t connectAttempts_ = 0;
  uint32_t connectStart_ = 0;
  uint32_t connectTimeout_ = kDefaultConnectTimeout;
  bool refuse_ = false;
  bool wouldBlock_ = false;
  int32_t lastError_ = 0;
  SockStats stats_;
};

// The IPv4 buffered socket.
class SockGen : public Sock {
 public:
  // Opens a transport (type 1 stream, 2 datagram, 3 listener) or takes the given one; switched
  // to non-blocking with its options. False when no socket could be made.
  bool Open(int32_t type, int32_t protocol, ISecurityComponent* security, std::unique_ptr<Transport> existing = nullptr);
  // Binds (when bind is set) to the port and address (0 = any), then listens: 0 or -10002.
  virtual int32_t Listen(uint16_t port, uint8_t family, uint32_t bindAddress, bool bind, ISecurityComponent* security);
  virtual int32_t Nothing() { return 0; }
  virtual int32_t BindPort(uint16_t port);
  virtual uint16_t GetLocalPort();
  virtual int32_t SetOptions(int32_t type);
};
