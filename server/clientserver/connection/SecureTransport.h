// What the connection layer asks of the program's security object: TLS sockets and the server's
// key and certificate. The web layer's `Security` implements it and is handed to the layer when
// it is initialised; without one only plain sockets exist.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

// A TLS socket. Every call is non-blocking; reads and writes drive the handshake, and
// LastError() answers 0 or -1 while it would block.
class ISecureSocket {
 public:
  virtual ~ISecureSocket() = default;
  // Makes the socket usable (after its options are set).
  virtual int32_t Finalize() = 0;
  // Starts TLS on a wrapped descriptor: role 0 connects, 1 accepts.
  virtual int32_t Start(int32_t role, int32_t flags) = 0;
  // Option 5: TLS 1.2 or later (the only mode built).
  virtual void SetOption(int32_t value) = 0;
  // Listens with the server's key and certificate (PEM).
  virtual int32_t Listen(const std::string& keyPEM, const std::string& certificatePEM, int32_t mode) = 0;
  // Binds to a port and an IPv4 address (host byte order, 0 = any); 0 or -1.
  virtual int32_t Bind(uint16_t port, uint32_t address) = 0;
  // Starts connecting; 0 connected, -1 with LastError() 36 while in progress.
  virtual int32_t Connect(uint16_t port, uint32_t address) = 0;
  // A new socket for a waiting client, none when there is none (LastError() tells why).
  virtual ISecureSocket* Accept() = 0;
  virtual ssize_t Read(void* buffer, size_t length) = 0;
  virtual ssize_t Write(const void* buffer, size_t length) = 0;
  // Whether the TCP connection is up (writable without a pending error).
  virtual bool IsReady() = 0;
  virtual int32_t LastError() = 0;
  virtual int Descriptor() const = 0;
};

class ISecurityComponent {
 public:
  virtual ~ISecurityComponent() = default;
  virtual ISecureSocket* CreateSSLSocket() = 0;
  virtual ISecureSocket* CreateSSLSocketFromSocket(int descriptor) = 0;
  virtual void DeleteSSLSocket(ISecureSocket* socket) = 0;
  // The server's key and certificate for a protocol (25 or 26); false when there are none.
  virtual bool GetServerKeyPair(int32_t protocol, std::string& keyPEM, std::string& certificatePEM) = 0;
};
