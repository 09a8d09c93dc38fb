// Plain and TLS transports and the buffered non-blocking sockets.
#include "server/clientserver/connection/Sock.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "server/clientserver/connection/SecureTransport.h"

namespace {

sockaddr_in SocketAddress(uint32_t address, uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(address);
  return sa;
}

bool IsSecureProtocol(int32_t protocol) { return protocol == kProtocolSecure || protocol == kProtocolSecureMode5; }

// Reads what still arrives after shutting down writing, then closes (retrying on EINTR).
void CloseDescriptor(int fd) {
  if (fd < 0) return;
  shutdown(fd, SHUT_WR);
  char scratch[512];
  for (int i = 0; i < 64; ++i) {
    ssize_t n = recv(fd, scratch, sizeof scratch, MSG_DONTWAIT);
    if (n <= 0) break;
  }
  while (close(fd) != 0 && errno == EINTR) {
  }
}

}  // namespace

Transport::~Transport() { Close(); }

void Transport::Close() {
  if (secure_ != nullptr) {
    security_->DeleteSSLSocket(secure_);
    secure_ = nullptr;
  } else {
    CloseDescriptor(fd_);
  }
  fd_ = -1;
  ready_ = false;
}

std::unique_ptr<Transport> Transport::Create(int32_t type, int32_t protocol, ISecurityComponent* security) {
  std::unique_ptr<Transport> t(new Transport());
  t->protocol_ = protocol;
  t->type_ = type;
  if (IsSecureProtocol(protocol) && security != nullptr) {
    t->security_ = security;
    t->secure_ = security->CreateSSLSocket();
    if (t->secure_ == nullptr) return nullptr;
    if (protocol == kProtocolSecureMode5) t->secure_->SetOption(5);
    if (type != 3) t->secure_->Finalize();
    return t;
  }
  int fd = socket(AF_INET, (type == 2 ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  t->fd_ = fd;
  return t;
}

std::unique_ptr<Transport> Transport::Adopt(int descriptor, int32_t type, int32_t protocol) {
  std::unique_ptr<Transport> t(new Transport());
  t->fd_ = descriptor;
  t->type_ = type == 3 ? 1 : type;
  t->protocol_ = protocol;
  return t;
}

std::unique_ptr<Transport> Transport::AdoptSecure(int descriptor, int32_t protocol, ISecurityComponent* security) {
  if (security == nullptr) return nullptr;
  ISecureSocket* s = security->CreateSSLSocketFromSocket(descriptor);
  if (s == nullptr) return nullptr;
  std::unique_ptr<Transport> t(new Transport());
  t->secure_ = s;
  t->security_ = security;
  t->protocol_ = protocol;
  t->type_ = 3;
  return t;
}

int Transport::Descriptor() const { return secure_ != nullptr ? secure_->Descriptor() : fd_; }

int32_t Transport::Listen(ISecurityComponent* security) {
  if (secure_ != nullptr) {
    std::string key, cert;
    if (security == nullptr || !security->GetServerKeyPair(protocol_, key, cert)) {
      lastError_ = EACCES;
      return -1;
    }
    return Note(secure_->Listen(key, cert, 5));
  }
  return Note(listen(fd_, 128));
}

int32_t Transport::Note(int32_t result) {
  lastError_ = result == 0 ? 0 : secure_ != nullptr ? secure_->LastError() : errno;
  return result;
}

int32_t Transport::Bind(uint16_t port, uint32_t address) {
  if (secure_ != nullptr) {
    return Note(secure_->Bind(port, address));
  }
  int one = 1;
  setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in sa = SocketAddress(address, port);
  return Note(bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa));
}

int32_t Transport::Connect(uint16_t port, uint32_t address) {
  if (secure_ != nullptr) {
    int32_t r = Note(secure_->Connect(port, address));
    if (r == 0 || lastError_ == EISCONN) ready_ = true;
    return r;
  }
  sockaddr_in sa = SocketAddress(address, port);
  return Note(connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa));
}

int32_t Transport::ConnectDone() {
  int fd = Descriptor();
  if (fd < 0) return -1;
  pollfd p{fd, POLLOUT, 0};
  int n = poll(&p, 1, 0);
  if (n < 0) {
    lastError_ = errno;
    return -1;
  }
  int err = 0;
  socklen_t len = sizeof err;
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
  if (err != 0) {
    lastError_ = err;
    return -1;
  }
  if (n == 0 || (p.revents & POLLOUT) == 0) return 0;
  lastError_ = 0;
  ready_ = true;
  return 1;
}

std::unique_ptr<Transport> Transport::Accept(uint32_t* peerAddress) {
  if (secure_ != nullptr) {
    ISecureSocket* s = secure_->Accept();
    if (s == nullptr) {
      lastError_ = secure_->LastError();
      return nullptr;
    }
    lastError_ = 0;
    std::unique_ptr<Transport> t(new Transport());
    t->secure_ = s;
    t->security_ = security_;
    t->protocol_ = protocol_;
    t->ready_ = true;
    if (peerAddress != nullptr) {
      sockaddr_in sa{};
      socklen_t len = sizeof sa;
      *peerAddress = getpeername(s->Descriptor(), reinterpret_cast<sockaddr*>(&sa), &len) == 0 ? ntohl(sa.sin_addr.s_addr) : 0;
    }
    return t;
  }
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  int fd = accept4(fd_, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_CLOEXEC);
  if (fd < 0) {
    lastError_ = errno;
    return nullptr;
  }
  lastError_ = 0;
  if (peerAddress != nullptr) *peerAddress = ntohl(sa.sin_addr.s_addr);
  return Adopt(fd, type_, protocol_);
}

ssize_t Transport::Send(const void* data, size_t length) {
  if (secure_ != nullptr) {
    if (!ready_) {
      lastError_ = ENOTCONN;
      return -1;
    }
    ssize_t n = secure_->Write(data, length);
    lastError_ = n > 0 ? 0 : secure_->LastError();
    return n;
  }
  ssize_t n = send(fd_, data, length, MSG_NOSIGNAL);
  lastError_ = n >= 0 ? 0 : errno;
  return n;
}

ssize_t Transport::Recv(void* data, size_t length) {
  if (secure_ != nullptr) {
    if (!ready_) {
      lastError_ = EAGAIN;
      return -1;
    }
    ssize_t n = secure_->Read(data, length);
    lastError_ = n > 0 ? 0 : secure_->LastError();
    if (n <= 0 && (lastError_ == 0 || lastError_ == -1)) lastError_ = EAGAIN;
    if (lastError_ == ECONNREFUSED) lastError_ = ECONNRESET;
    return n > 0 ? n : -1;
  }
  ssize_t n = recv(fd_, data, length, 0);
  lastError_ = n >= 0 ? 0 : errno;
  return n;
}

ssize_t Transport::SendTo(const void* data, size_t length, uint32_t address, uint16_t port) {
  if (secure_ != nullptr) return -1;
  sockaddr_in sa = SocketAddress(address, port);
  ssize_t n = sendto(fd_, data, length, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  lastError_ = n >= 0 ? 0 : errno;
  return n;
}

ssize_t Transport::RecvFrom(void* data, size_t length, uint32_t* address, uint16_t* port) {
  if (secure_ != nullptr) return -1;
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  ssize_t n = recvfrom(fd_, data, length, 0, reinterpret_cast<sockaddr*>(&sa), &len);
  lastError_ = n >= 0 ? 0 : errno;
  if (n >= 0) {
    if (address != nullptr) *address = ntohl(sa.sin_addr.s_addr);
    if (port != nullptr) *port = ntohs(sa.sin_port);
  }
  return n;
}

int32_t Transport::Error() const {
  if (secure_ == nullptr) return lastError_;
  int32_t e = lastError_;
  if (e == 0 || e == -1) return EAGAIN;
  if (e == ECONNREFUSED) return ECONNRESET;
  return e;
}

bool Transport::MakeSecure(ISecurityComponent* security) {
  if (secure_ != nullptr || security == nullptr || fd_ < 0) return false;
  ISecureSocket* s = security->CreateSSLSocketFromSocket(fd_);
  if (s == nullptr) return false;
  s->Finalize();
  s->Start(0, 0);
  fd_ = -1;  // the TLS socket owns the descriptor now
  secure_ = s;
  security_ = security;
  ready_ = true;
  protocol_ = kProtocolSecure;
  return true;
}

bool Transport::Valid() const {
  int fd = Descriptor();
  if (fd < 0) return false;
  pollfd p{fd, 0, 0};
  if (poll(&p, 1, 0) < 0) return false;
  return (p.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
}

int32_t Transport::SetNoDelay() {
  int one = 1;
  int fd = Descriptor();
  return fd >= 0 && setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) == 0 ? 0 : -1;
}

int32_t Transport::SetBroadcast() {
  int one = 1;
  return fd_ >= 0 && setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) == 0 ? 0 : -1;
}

void Transport::SetNonBlocking() {
  int fd = Descriptor();
  if (fd < 0) return;
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// Sock

Sock::~Sock() = default;

bool Sock::Fail(int32_t error) {
  lastError_ = error;
  return false;
}

int32_t Sock::Fill() {
  if (!transport_) return -1;
  if (buffer_.empty()) buffer_.resize(kReceiveBufferSize);
  bufferPos_ = bufferLength_ = 0;
  ssize_t n = transport_->Recv(buffer_.data(), kReceiveBufferSize);
  ++stats_.receives;
  if (n > 0) {
    stats_.largestReceive = std::max(stats_.largestReceive, size_t(n));
    stats_.bytesRead += uint64_t(n);
    bufferLength_ = size_t(n);
    wouldBlock_ = false;
    return 0;
  }
  int32_t e = transport_->Error();
  if (n < 0 && (e == EAGAIN || e == EWOULDBLOCK || e == EINTR)) {
    wouldBlock_ = true;
    return 1;
  }
  Fail(n == 0 ? 0 : e);
  return -1;
}

int32_t Sock::Receive(void* buffer, size_t n) {
  auto* out = static_cast<uint8_t*>(buffer);
  while (delivered_ < n) {
    if (bufferPos_ == bufferLength_) {
      int32_t r = Fill();
      if (r != 0) {
        if (r < 0) delivered_ = 0;
        return r;
      }
    }
    size_t take = std::min(n - delivered_, bufferLength_ - bufferPos_);
    if (out != nullptr) std::memcpy(out + delivered_, buffer_.data() + bufferPos_, take);
    bufferPos_ += take;
    delivered_ += take;
  }
  delivered_ = 0;
  return 0;
}

int32_t Sock::ReceiveLine(void* buffer, size_t capacity, size_t& length) {
  auto* out = static_cast<uint8_t*>(buffer);
  size_t limit = std::min(capacity, kReceiveBufferSize);
  for (;;) {
    if (bufferPos_ == bufferLength_) {
      int32_t r = Fill();
      if (r != 0) {
        if (r < 0) delivered_ = 0;
        return r;
      }
    }
    while (bufferPos_ < bufferLength_) {
      if (delivered_ >= limit) {
        delivered_ = 0;
        Fail(EMSGSIZE);
        return -1;
      }
      uint8_t c = buffer_[bufferPos_++];
      out[delivered_++] = c;
      if (c == '\n' && delivered_ >= 2 && out[delivered_ - 2] == '\r') {
        length = delivered_;
        delivered_ = 0;
        return 0;
      }
    }
  }
}

int32_t Sock::ReceiveSome(void* buffer, size_t n, size_t& got) {
  got = 0;
  if (bufferPos_ == bufferLength_) {
    int32_t r = Fill();
    if (r < 0) return -1;
    if (r > 0) return 0;
  }
  got = std::min(n, bufferLength_ - bufferPos_);
  std::memcpy(buffer, buffer_.data() + bufferPos_, got);
  bufferPos_ += got;
  return 0;
}

int32_t Sock::Write(const void* data, size_t n) {
  if (!transport_) return -1;
  const auto* in = static_cast<const uint8_t*>(data);
  while (written_ < n) {
    ssize_t w = transport_->Send(in + written_, n - written_);
    ++stats_.writes;
    if (w > 0) {
      written_ += size_t(w);
      stats_.bytesWritten += uint64_t(w);
      wouldBlock_ = false;
      continue;
    }
    int32_t e = transport_->Error();
    if (e == EAGAIN || e == EWOULDBLOCK || e == EINTR || e == ENOBUFS) {
      wouldBlock_ = true;
      return 1;
    }
    written_ = 0;
    Fail(e);
    return -1;
  }
  written_ = 0;
  return 0;
}

int32_t Sock::PollConnect(uint32_t now) {
  if (!transport_) return -1;
  if (connectAttempts_ == 0) {
    connectStart_ = now;
    ++connectAttempts_;
    if (transport_->Connect(target_.Port(), target_.Address()) == 0 || transport_->Error() == EISCONN) {
      connectAttempts_ = 0;
      if (transport_->Secure()) transport_->ConnectDone();
      return 0;
    }
    int32_t e = transport_->Error();
    if (e == EAGAIN || e == EINPROGRESS || e == EALREADY) return 1;
    Fail(e);
    return -1;
  }
  if (now - connectStart_ > connectTimeout_) {
    Fail(ETIMEDOUT);
    transport_.reset();
    return 2;
  }
  ++connectAttempts_;
  int32_t r = transport_->ConnectDone();
  if (r == 0) return 1;
  if (r < 0) {
    Fail(transport_->Error());
    return -1;
  }
  connectAttempts_ = 0;
  return 0;
}

std::unique_ptr<SockGen> Sock::Accept(int32_t& result, uint32_t* peerAddress) {
  result = 0;
  if (!transport_) {
    result = -10001;
    return nullptr;
  }
  std::unique_ptr<Transport> t = transport_->Accept(peerAddress);
  if (!t) {
    int32_t e = transport_->Error();
    // Nobody waiting, or a failure of that one client: the listener stays up.
    if (e == 0 || e == EAGAIN || e == EWOULDBLOCK || e == ENOBUFS || e == ECONNABORTED || e == EINTR || e == EMFILE ||
        e == ENFILE || e == EPROTO || e == EPERM)
      return nullptr;
    Fail(e);
    result = -10001;
    return nullptr;
  }
  if (refuse_) return nullptr;  // closed at once
  auto s = std::make_unique<SockGen>();
  s->family_ = family_;
  int32_t protocol = t->Protocol();
  s->Open(1, protocol, nullptr, std::move(t));
  return s;
}

ssize_t Sock::SendTo(const void* data, size_t length, uint32_t address, uint16_t port) {
  if (!transport_) return -1;
  if (refuse_) return 0;
  return transport_->SendTo(data, length, address, port);
}

ssize_t Sock::RecvFrom(void* data, size_t length, uint32_t* address, uint16_t* port) {
  if (!transport_) return -1;
  return transport_->RecvFrom(data, length, address, port);
}

// SockGen

bool SockGen::Open(int32_t type, int32_t protocol, ISecurityComponent* security, std::unique_ptr<Transport> existing) {
  transport_ = existing ? std::move(existing) : Transport::Create(type, protocol, security);
  if (!transport_) return false;
  transport_->SetNonBlocking();
  SetOptions(type);
  SetConnectTimeout(kDefaultConnectTimeout);
  return true;
}

int32_t SockGen::Listen(uint16_t port, uint8_t family, uint32_t bindAddress, bool bind, ISecurityComponent* security) {
  if (!transport_) return -10002;
  family_ = family;
  if (bind && transport_->Bind(port, bindAddress) != 0) return -10002;
  if (transport_->Listen(security) != 0) return -10002;
  transport_->SetNonBlocking();
  peerPort_ = port;
  return 0;
}

int32_t SockGen::BindPort(uint16_t port) { return transport_ ? transport_->Bind(port, 0) : -1; }

uint16_t SockGen::GetLocalPort() {
  int fd = transport_ ? transport_->Descriptor() : -1;
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (fd < 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
  return ntohs(sa.sin_port);
}

int32_t SockGen::SetOptions(int32_t type) {
  if (!transport_) return -1;
  if (type == 2) return transport_->SetBroadcast();
  return type == 1 ? transport_->SetNoDelay() : 0;
}
