// The TLS relay of the web server's SSL port.
#include "server/web/TLSRelay.h"

#include <fcntl.h>
#include <openssl/err.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace tlsrelay {

constexpr int kHandshakeMs = 10000;
constexpr int kIdleMs = 10 * 60 * 1000;  // the HTTP server's own time-outs end a connection first
constexpr size_t kBufferCap = 64 * 1024;
constexpr int kMaxRelays = 512;

std::atomic<int> gRelays{0};

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void MakeNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

bool Handshake(SSL* ssl, int fd) {
  const int64_t deadline = NowMs() + kHandshakeMs;
  for (;;) {
    const int r = SSL_do_handshake(ssl);
    if (r == 1) return true;
    const int e = SSL_get_error(ssl, r);
    if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) return false;
    const int64_t left = deadline - NowMs();
    pollfd p{fd, short(e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT), 0};
    if (left <= 0 || poll(&p, 1, int(left)) != 1) return false;
  }
}

void Relay(SSL* ssl, int fd, int inner) {
  std::string toInner, toClient;
  bool clientOpen = true, innerOpen = true, clientWantsWrite = false;
  char buffer[16384];
  for (;;) {
    clientWantsWrite = false;
    // Client to server.
    while (clientOpen && toInner.size() < kBufferCap) {
      size_t n = 0;
      const int r = SSL_read_ex(ssl, buffer, sizeof buffer, &n);
      if (r == 1) {
        toInner.append(buffer, n);
        continue;
      }
      const int e = SSL_get_error(ssl, r);
      if (e == SSL_ERROR_WANT_WRITE) clientWantsWrite = true;
      else if (e != SSL_ERROR_WANT_READ) clientOpen = false;
      break;
    }
    while (innerOpen && !toInner.empty()) {
      const ssize_t n = send(inner, toInner.data(), toInner.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        toInner.erase(0, size_t(n));
      } else {
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
        innerOpen = false;
      }
    }
    if (!innerOpen) toInner.clear();
    // Server to client.
    if (innerOpen && toClient.empty()) {
      const ssize_t n = recv(inner, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) toClient.assign(buffer, size_t(n));
      else if (n == 0 || (errno != EAGAIN && errno != EINTR)) innerOpen = false;
    }
    while (clientOpen && !toClient.empty()) {
      size_t n = 0;
      const int r = SSL_write_ex(ssl, toClient.data(), toClient.size(), &n);
      if (r == 1) {
        toClient.erase(0, n);
        continue;
      }
      const int e = SSL_get_error(ssl, r);
      if (e == SSL_ERROR_WANT_WRITE) clientWantsWrite = true;
      else if (e != SSL_ERROR_WANT_READ) clientOpen = false;
      break;
    }
    if (!clientOpen) toClient.clear();
    if (!innerOpen && toClient.empty()) {
      if (clientOpen) SSL_shutdown(ssl);
      return;
    }
    if (!clientOpen && toInner.empty()) return;
    pollfd p[2] = {{fd, 0, 0}, {inner, 0, 0}};
    if (clientOpen && toInner.size() < kBufferCap) p[0].events |= POLLIN;
    if (clientWantsWrite || !toClient.empty()) p[0].events |= POLLOUT;
    if (innerOpen && toClient.empty()) p[1].events |= POLLIN;
    if (!toInner.empty()) p[1].events |= POLLOUT;
    const int r = poll(p, 2, kIdleMs);
    if (r == 0 || (r < 0 && errno != EINTR)) return;
  }
}

}  // namespace tlsrelay

int StartTLSRelay(std::shared_ptr<SSL_CTX> context, int descriptor) {
  using namespace tlsrelay;
  int pair[2] = {-1, -1};
  if (!context || gRelays.load() >= kMaxRelays || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    close(descriptor);
    return -1;
  }
  MakeNonBlocking(descriptor);
  MakeNonBlocking(pair[0]);
  MakeNonBlocking(pair[1]);
  ++gRelays;
  std::thread([context, fd = descriptor, inner = pair[1]] {
    SSL* ssl = SSL_new(context.get());
    if (ssl != nullptr && SSL_set_fd(ssl, fd) == 1) {
      SSL_set_accept_state(ssl);
      if (Handshake(ssl, fd)) Relay(ssl, fd, inner);
    }
    SSL_free(ssl);
    ERR_clear_error();
    close(inner);
    close(fd);
    --gRelays;
  }).detach();
  return pair[0];
}
