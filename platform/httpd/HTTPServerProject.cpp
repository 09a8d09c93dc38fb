// Projects of the HTTP server: the listener, the capped pool of connection threads, the
// connection loop (time limits, keep-alive, pipelining), dispatch to the program's handlers
// or the static pages, and the replies (compression, error pages, cookies).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstring>

#include "platform/httpd/HTTPServerImpl.h"
#include "platform/mosa/core/VTextConverters.h"

namespace httpd {

namespace {

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int64_t WallMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// 1 when readable before the deadline, 0 at the deadline, -1 on error or hang-up.
int WaitReadable(int fd, int64_t deadlineMs) {
  for (;;) {
    int64_t left = deadlineMs - NowMs();
    if (left <= 0) return 0;
    struct pollfd p = {fd, POLLIN, 0};
    int r = ::poll(&p, 1, int(std::min<int64_t>(left, 1000)));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) continue;
    return (p.revents & (POLLIN | POLLHUP | POLLERR)) ? 1 : -1;
  }
}

bool WaitWritable(int fd, int timeoutMs) {
  struct pollfd p = {fd, POLLOUT, 0};
  int r;
  do {
    r = ::poll(&p, 1, timeoutMs);
  } while (r < 0 && errno == EINTR);
  return r > 0 && (p.revents & POLLOUT);
}

// Sends every byte; a client that reads nothing for timeoutMs loses the connection. A client
// gone raises no SIGPIPE. moreFollows holds the bytes back until the next send (a file body).
bool SendAll(int fd, const struct iovec* parts, int count, int timeoutMs, bool moreFollows = false) {
  std::vector<struct iovec> v(parts, parts + count);
  size_t first = 0;
  while (first < v.size()) {
    struct msghdr msg = {};
    msg.msg_iov = v.data() + first;
    msg.msg_iovlen = v.size() - first;
    ssize_t n = ::sendmsg(fd, &msg, MSG_NOSIGNAL | (moreFollows ? MSG_MORE : 0));
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (!WaitWritable(fd, timeoutMs)) return false;
        continue;
      }
      return false;
    }
    size_t left = size_t(n);
    while (first < v.size() && left >= v[first].iov_len) {
      left -= v[first].iov_len;
      ++first;
    }
    if (first < v.size()) {
      v[first].iov_base = static_cast<char*>(v[first].iov_base) + left;
      v[first].iov_len -= left;
    }
  }
  return true;
}

bool SendText(int fd, std::string_view text, int timeoutMs, bool moreFollows = false) {
  struct iovec v = {const_cast<char*>(text.data()), text.size()};
  return SendAll(fd, &v, 1, timeoutMs, moreFollows);
}

// sendfile has no flag against SIGPIPE: the threads of the component keep it blocked, so a
// client gone only makes the call fail.
void BlockSIGPIPE() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

bool SendFileBody(int fd, int fileFd, int64_t size, int timeoutMs) {
  off_t offset = 0;
  while (offset < size) {
    ssize_t n = ::sendfile(fd, fileFd, &offset, size_t(std::min<int64_t>(size - offset, 1 << 30)));
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        if (!WaitWritable(fd, timeoutMs)) return false;
        continue;
      }
      return false;
    }
    if (n == 0) return false;  // the file shrank
  }
  return true;
}

bool IsCompressibleType(std::string_view type) {
  return StartsWithNoCase(type, "text/") || StartsWithNoCase(type, "application/json") ||
         StartsWithNoCase(type, "application/javascript") || StartsWithNoCase(type, "application/xml") ||
         StartsWithNoCase(type, "application/xhtml+xml") || StartsWithNoCase(type, "image/svg+xml");
}

// 1 gzip, 2 deflate, 0 none, from an Accept-Encoding value.
int ChooseEncoding(const std::string* accept) {
  if (accept == nullptr) return 0;
  bool gzip = false, deflate = false;
  std::string_view rest(*accept);
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    std::string_view item = rest.substr(0, comma);
    rest.remove_prefix(comma == std::string_view::npos ? rest.size() : comma + 1);
    size_t semi = item.find(';');
    std::string_view name = item.substr(0, semi);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    bool refused = false;
    if (semi != std::string_view::npos) {
      std::string_view q = item.substr(semi + 1);
      size_t eq = q.find('=');
      if (eq != std::string_view::npos) {
        std::string_view val = q.substr(eq + 1);
        while (!val.empty() && val.front() == ' ') val.remove_prefix(1);
        refused = val.substr(0, 1) == "0" && val.find_first_of("123456789") == std::string_view::npos;
      }
    }
    if (refused) continue;
    if (EqualsNoCase(name, "gzip") || EqualsNoCase(name, "x-gzip")) gzip = true;
    if (EqualsNoCase(name, "deflate")) deflate = true;
  }
  return gzip ? 1 : deflate ? 2 : 0;
}

bool Compress(std::string_view in, int encoding, int level, std::string& out) {
  z_stream z = {};
  int windowBits = encoding == 1 ? 15 + 16 : 15;
  if (deflateInit2(&z, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  out.resize(deflateBound(&z, uLong(in.size())) + 32);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = uInt(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  int r = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return r == Z_STREAM_END;
}

std::string ErrorPage(int32_t status) {
  std::string title = std::to_string(status) + " " + ReasonPhrase(status);
  return "<html><head><title>" + title + "</title></head><body><h1>" + title + "</h1></body></html>";
}

std::string SimpleReply(int32_t status) {
  std::string page = ErrorPage(status);
  return "HTTP/1.1 " + std::to_string(status) + " " + ReasonPhrase(status) + "\r\nDate: " + CurrentHTTPDate() +
         "\r\nContent-Type: text/html; charset=UTF-8\r\nContent-Length: " + std::to_string(page.size()) +
         "\r\nConnection: close\r\n\r\n" + page;
}

// Ends a connection whose request was refused: the unread rest is discarded for a short
// while so that the reply is not lost to a reset.
void CloseAfterRefusal(int fd) {
  ::shutdown(fd, SHUT_WR);
  char buf[4096];
  int64_t deadline = NowMs() + 500;
  size_t drained = 0;
  while (drained < 256 * 1024 && WaitReadable(fd, deadline) == 1) {
    ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR))) break;
    if (n > 0) drained += size_t(n);
  }
}

// A listening socket on the address and port; -1 on failure.
int ListenOn(uint32_t address, int32_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  struct sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(address);
  if (port < 0 || port > 65535 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(fd, SOMAXCONN) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

uint32_t LocalAddress(int fd) {
  struct sockaddr_in a = {};
  socklen_t len = sizeof a;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0 || a.sin_family != AF_INET) return 0;
  return ntohl(a.sin_addr.s_addr);
}

}  // namespace

// ---- settings ----

#define HTTPD_SET(expr) fProject->EditConfig([&](ProjectConfig& c) { expr; })

void ProjectSettings::SetListeningAddress(uint32_t address) { HTTPD_SET(c.address = address); }
void ProjectSettings::SetListeningPort(int32_t port) { HTTPD_SET(c.port = (port >= 0 && port <= 65535) ? port : c.port); }
int32_t ProjectSettings::GetListeningPort() const {
  int32_t bound = fProject->BoundPort();
  return bound != 0 ? bound : fProject->Config().port;
}
void ProjectSettings::SetAllowSSL(bool allow) { HTTPD_SET(c.allowSSL = allow); }
void ProjectSettings::SetSSLListeningPort(int32_t port) { HTTPD_SET(c.sslPort = port); }
void ProjectSettings::SetBaseFolder(const mosa::VFilePath& folder) {
  std::string p = folder.GetPosixPath();
  if (!p.empty() && p.back() != '/') p += '/';
  HTTPD_SET(c.baseFolder = p);
}
void ProjectSettings::SetWebFolder(const mosa::VFilePath& folder) {
  std::string p = folder.GetPosixPath();
  if (!p.empty() && p.back() != '/') p += '/';
  HTTPD_SET(c.webFolder = p);
}
mosa::VFilePath ProjectSettings::GetWebFolderPath() const {
  return mosa::VFilePath(fProject->Config().WebFolder(), true);
}
void ProjectSettings::SetIndexPageName(const mosa::VString& name) {
  std::string n = ToUTF8(name);
  if (n.empty() || n.find("..") != std::string::npos || n.find('\0') != std::string::npos || n.front() == '/')
    return;
  HTTPD_SET(c.indexPage = n);
}
mosa::VString ProjectSettings::GetIndexPageName() const { return FromUTF8(fProject->Config().indexPage); }
void ProjectSettings::SetDefaultCharSet(mosa::CharSet charSet) { HTTPD_SET(c.defaultCharSet = charSet); }
void ProjectSettings::SetStartMode(int32_t mode) { HTTPD_SET(c.startMode = mode); }
void ProjectSettings::SetKeepAlive(bool keepAlive) { HTTPD_SET(c.keepAlive = keepAlive); }
void ProjectSettings::SetKeepAliveTimeout(int32_t seconds) { HTTPD_SET(c.keepAliveTimeout = std::max(seconds, 1)); }
void ProjectSettings::SetKeepAliveMaxRequests(int32_t count) { HTTPD_SET(c.keepAliveMaxRequests = std::max(count, 1)); }
void ProjectSettings::SetCompressionEnabled(bool enabled) { HTTPD_SET(c.compression = enabled); }
void ProjectSettings::SetCompressionLevel(int32_t level) {
  HTTPD_SET(c.compressionLevel = (level == -1 || (level >= 1 && level <= 9)) ? level : 1);
}
void ProjectSettings::SetCompressionThreshold(int64_t bytes) { HTTPD_SET(c.compressionThreshold = std::max<int64_t>(bytes, 0)); }
void ProjectSettings::SetCompressionMaxSize(int64_t bytes) { HTTPD_SET(c.compressionMaxSize = std::max<int64_t>(bytes, 0)); }
void ProjectSettings::SetMaxRequestSize(int64_t bytes) { HTTPD_SET(c.maxRequestSize = std::max<int64_t>(bytes, 0)); }
void ProjectSettings::SetLogFolder(const mosa::VFilePath& folder) { HTTPD_SET(c.logFolder = folder.GetPosixPath()); }
void ProjectSettings::SetLogFileName(const mosa::VString& name) { HTTPD_SET(c.logFileName = ToUTF8(name)); }
void ProjectSettings::SetLogFormat(int32_t format, const std::vector<int32_t>& tokens) {
  std::vector<int32_t> kept;
  for (int32_t t : tokens)
    if (t >= 0 && t <= 26) kept.push_back(t);
  HTTPD_SET(c.logFormat = (format >= 0 && format <= 4) ? format : 0; c.logTokens = kept);
}
void ProjectSettings::SetLogBackupFolderName(const mosa::VString& name) { HTTPD_SET(c.logBackupFolderName = ToUTF8(name)); }
void ProjectSettings::SetLogBackupMode(int32_t mode) { HTTPD_SET(c.logBackupMode = mode); }
void ProjectSettings::SetLogBackupSize(int32_t kilobytes) { HTTPD_SET(c.logBackupSizeKB = kilobytes); }
void ProjectSettings::SetLogBackupPeriod(int32_t every) { HTTPD_SET(c.logBackupPeriod = every); }
void ProjectSettings::SetLogBackupHour(int32_t hour) { HTTPD_SET(c.logBackupHour = hour); }
void ProjectSettings::SetLogBackupDays(const std::vector<std::pair<int32_t, int32_t>>& days) { HTTPD_SET(c.logBackupDays = days); }
void ProjectSettings::SetProjectName(const mosa::VString& name) { HTTPD_SET(c.projectName = ToUTF8(name)); }
void ProjectSettings::SetPasswordKind(int32_t kind) { HTTPD_SET(c.passwordKind = kind); }
void ProjectSettings::SetHeaderTimeout(int32_t ms) { HTTPD_SET(c.headerTimeoutMs = std::max(ms, 1)); }
void ProjectSettings::SetBodyIdleTimeout(int32_t ms) { HTTPD_SET(c.bodyIdleTimeoutMs = std::max(ms, 1)); }
void ProjectSettings::SetMaxConnectionThreads(int32_t count) { HTTPD_SET(c.maxConnectionThreads = std::max(count, 1)); }

#undef HTTPD_SET

// ---- project ----

Project::Project(Server* server, const std::string& baseFolder)
    : fServer(server),
      fSettings(this),
      fStaticPages(this, server->Cache()),
      fVirtualHost(this, &fStaticPages) {
  fConfig.baseFolder = baseFolder;
  if (!fConfig.baseFolder.empty() && fConfig.baseFolder.back() != '/') fConfig.baseFolder += '/';
}

Project::~Project() {
  StopProcessing();
  for (auto& h : fHandlers) h.handler->Release();
  if (fErrorHandler) fErrorHandler->Release();
  if (fAuthManager) fAuthManager->Release();
  for (int fd : fHandedSockets) ::close(fd);
  if (fHandedSSLSocket >= 0) ::close(fHandedSSLSocket);
}

CacheManager* Project::GetCache() const { return fServer->Cache(); }

mosa::VError Project::AddHTTPRequestHandler(IHTTPRequestHandler* handler) {
  if (handler == nullptr) return VE_HTTP_NULL_ARGUMENT;
  std::vector<mosa::VString> patterns;
  mosa::VError err = handler->GetPatterns(&patterns);
  if (err != mosa::VE_OK) return err;
  Handler h{handler, {}};
  for (const auto& p : patterns) {
    mosa::VError perr = mosa::VE_OK;
    if (mosa::VRegexMatcher* m = mosa::VRegexMatcher::Create(p, &perr)) h.patterns.emplace_back(m);
  }
  handler->Retain();
  std::lock_guard<std::mutex> lock(fHandlersMutex);
  fHandlers.push_back(std::move(h));
  return mosa::VE_OK;
}

mosa::VError Project::RemoveHTTPRequestHandler(IHTTPRequestHandler* handler) {
  std::lock_guard<std::mutex> lock(fHandlersMutex);
  for (auto it = fHandlers.begin(); it != fHandlers.end(); ++it) {
    if (it->handler == handler) {
      handler->Release();
      fHandlers.erase(it);
      return mosa::VE_OK;
    }
  }
  return VE_HTTP_NULL_ARGUMENT;
}

void Project::SetErrorProcessingHandler(IErrorProcessingHandler* handler) {
  std::lock_guard<std::mutex> lock(fHandlersMutex);
  mosa::CopyRefCountable(&fErrorHandler, handler);
}

void Project::SetAuthenticationManager(IAuthenticationManager* manager) {
  std::lock_guard<std::mutex> lock(fHandlersMutex);
  mosa::CopyRefCountable(&fAuthManager, manager);
}

void Project::SetListeningSocket(int descriptor) {
  if (descriptor >= 0) fHandedSockets.push_back(descriptor);
}

void Project::SetSSLListeningSocket(int descriptor) {
  if (fHandedSSLSocket >= 0) ::close(fHandedSSLSocket);
  fHandedSSLSocket = descriptor;
}

void Project::SetSSLConnectionHook(SSLConnectionHook hook) {
  std::lock_guard<std::mutex> lock(fStartMutex);
  fSSLHook = std::move(hook);
}

mosa::VTime Project::GetStartingTime() const {
  mosa::VTime t;
  if (fStartingMs != 0) t.FromStamp(fStartingMs);
  return t;
}

mosa::VError Project::StartProcessing() {
  std::lock_guard<std::mutex> lock(fStartMutex);
  if (fProcessing) return mosa::VE_OK;
  ProjectConfig config = Config();
  fStopping = false;
  if (!fHandedSockets.empty()) {
    fListeners = fHandedSockets;
    fHandedSockets.clear();
  } else {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return VE_HTTP_CANNOT_LISTEN;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    struct sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(config.port));
    a.sin_addr.s_addr = htonl(config.address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, SOMAXCONN) != 0) {
      ::close(fd);
      return VE_HTTP_CANNOT_LISTEN;
    }
    fListeners.push_back(fd);
  }
  // The SSL port: a handed socket, else bound here; a socket for it is never served in clear.
  int sslFd = std::exchange(fHandedSSLSocket, -1);
  if (config.allowSSL && fSSLHook) {
    if (sslFd < 0) sslFd = ListenOn(config.address, config.sslPort);
    if (sslFd < 0) {
      CloseListeners();
      return VE_HTTP_CANNOT_LISTEN;
    }
    fListeners.push_back(sslFd);
    fSSLListener = sslFd;
    struct sockaddr_in sslBound = {};
    socklen_t sslLen = sizeof sslBound;
    if (::getsockname(sslFd, reinterpret_cast<sockaddr*>(&sslBound), &sslLen) == 0)
      fSSLBoundPort = ntohs(sslBound.sin_port);
  } else if (sslFd >= 0) {
    ::close(sslFd);
  }
  for (int fd : fListeners) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  struct sockaddr_in bound = {};
  socklen_t len = sizeof bound;
  if (::getsockname(fListeners.front(), reinterpret_cast<sockaddr*>(&bound), &len) == 0)
    fBoundPort = ntohs(bound.sin_port);
  if (::pipe2(fWakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    CloseListeners();
    return VE_HTTP_CANNOT_LISTEN;
  }
  fStartingMs = WallMs();
  fProcessing = true;
  fListener = std::thread([this] { ListenLoop(); });
  fStartedSignal.Trigger();
  return mosa::VE_OK;
}

void Project::CloseListeners() {
  for (int fd : fListeners) ::close(fd);
  fListeners.clear();
  fSSLListener = -1;
  fSSLBoundPort = 0;
}

mosa::VError Project::StopProcessing() {
  std::lock_guard<std::mutex> lock(fStartMutex);
  if (!fProcessing) return mosa::VE_OK;
  fStopping = true;
  char c = 1;
  if (::write(fWakePipe[1], &c, 1) < 0) { /* the listener also polls the flag */ }
  if (fListener.joinable()) fListener.join();
  CloseListeners();
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> pool(fPoolMutex);
    for (int fd : fActive) ::shutdown(fd, SHUT_RDWR);
    for (const auto& c2 : fPending) ::close(c2.fd);
    fPending.clear();
    workers.swap(fWorkers);
  }
  fPoolCv.notify_all();
  for (auto& t : workers) t.join();
  fIdleWorkers = 0;
  ::close(fWakePipe[0]);
  ::close(fWakePipe[1]);
  fWakePipe[0] = fWakePipe[1] = -1;
  fLog.Close();
  fBoundPort = 0;
  fProcessing = false;
  fStoppedSignal.Trigger();
  return mosa::VE_OK;
}

void Project::ListenLoop() {
  BlockSIGPIPE();
  std::vector<struct pollfd> fds;
  for (int fd : fListeners) fds.push_back({fd, POLLIN, 0});
  fds.push_back({fWakePipe[0], POLLIN, 0});
  while (!fStopping) {
    int r = ::poll(fds.data(), fds.size(), 1000);
    if (r <= 0) continue;
    if (fds.back().revents != 0) break;
    for (size_t i = 0; i + 1 < fds.size(); ++i) {
      if (!(fds[i].revents & POLLIN)) continue;
      for (;;) {
        struct sockaddr_in a = {};
        socklen_t len = sizeof a;
        int fd = ::accept4(fds[i].fd, reinterpret_cast<sockaddr*>(&a), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) break;
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (fds[i].fd == fSSLListener && (fd = fSSLHook(fd)) < 0) continue;
        uint32_t client = a.sin_family == AF_INET ? ntohl(a.sin_addr.s_addr) : 0;
        int32_t maxThreads = Config().maxConnectionThreads;
        bool refused = false;
        {
          std::lock_guard<std::mutex> pool(fPoolMutex);
          if (fIdleWorkers > int32_t(fPending.size())) {
            fPending.push_back({fd, client});
            fPoolCv.notify_one();
          } else if (int32_t(fWorkers.size()) < maxThreads) {
            fPending.push_back({fd, client});
            fWorkers.emplace_back([this] { WorkerLoop(); });
          } else {
            refused = true;
          }
        }
        if (refused) {
          SendText(fd, SimpleReply(503), 1000);
          ::close(fd);
        }
      }
    }
  }
}

void Project::WorkerLoop() {
  BlockSIGPIPE();
  for (;;) {
    Connection c;
    {
      std::unique_lock<std::mutex> pool(fPoolMutex);
      ++fIdleWorkers;
      fPoolCv.wait(pool, [this] { return fStopping || !fPending.empty(); });
      --fIdleWorkers;
      if (fStopping) return;
      c = fPending.front();
      fPending.erase(fPending.begin());
      fActive.insert(c.fd);
    }
    ServeConnection(c.fd, c.client, ++fConnectionIds);
    {
      std::lock_guard<std::mutex> pool(fPoolMutex);
      fActive.erase(c.fd);
      ::close(c.fd);
    }
  }
}

void Project::ServeConnection(int fd, uint32_t client, uint64_t connectionId) {
  ProjectConfig config = Config();
  HTTPReaderLimits limits;
  limits.maxBody = uint64_t(config.maxRequestSize);
  HTTPRequestReader reader(limits);
  char buf[16384];
  int32_t requests = 0;
  int64_t connectionStart = NowMs();
  auto receive = [&](int64_t& counter) -> int {
    ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
      reader.Append(buf, size_t(n));
      counter += n;
      return 1;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
    return -1;
  };
  while (!fStopping) {
    int64_t received = 0;
    int64_t start = NowMs();
    if (reader.Buffered() == 0) {
      int64_t idle = requests == 0 ? connectionStart + config.headerTimeoutMs
                                   : start + int64_t(config.keepAliveTimeout) * 1000;
      if (WaitReadable(fd, idle) != 1) return;
      if (receive(received) < 0) return;
      start = NowMs();
    }
    int64_t headerDeadline = (requests == 0 ? connectionStart : start) + config.headerTimeoutMs;
    // Parses while bytes come before the deadline; false when the connection is done.
    auto parseUntil = [&](auto deadline) {
      HTTPRequestReader::State st;
      while ((st = reader.Parse()) == HTTPRequestReader::State::NeedMore) {
        int w = WaitReadable(fd, deadline());
        if (w == 0) {
          SendText(fd, SimpleReply(408), 1000);
          return false;
        }
        if (w < 0 || receive(received) < 0) return false;
      }
      if (st == HTTPRequestReader::State::Failed) {
        SendText(fd, SimpleReply(reader.GetFailStatus()), 1000);
        CloseAfterRefusal(fd);
        return false;
      }
      return true;
    };
    if (!parseUntil([&] { return headerDeadline; })) return;
    if (reader.GetRequest().expectContinue && !SendText(fd, "HTTP/1.1 100 Continue\r\n\r\n", config.bodyIdleTimeoutMs))
      return;
    if (!parseUntil([&] { return NowMs() + config.bodyIdleTimeoutMs; })) return;
    ++requests;
    bool last = !config.keepAlive || requests >= config.keepAliveMaxRequests;
    if (!RunRequest(fd, client, connectionId, reader.TakeRequest(), config, WallMs(), received) || last) return;
    config = Config();
    reader.SetMaxBody(uint64_t(config.maxRequestSize));
  }
}

mosa::VError Project::Dispatch(Response& response, const ProjectConfig& config) {
  IAuthenticationManager* auth = nullptr;
  std::vector<Handler> handlers;
  {
    std::lock_guard<std::mutex> lock(fHandlersMutex);
    auth = fAuthManager;
    if (auth) auth->Retain();
    handlers = fHandlers;
    for (auto& h : handlers) h.handler->Retain();
  }
  struct Releaser {
    IAuthenticationManager* a;
    std::vector<Handler>& h;
    ~Releaser() {
      if (a) a->Release();
      for (auto& x : h) x.handler->Release();
    }
  } releaser{auth, handlers};

  if (auth != nullptr) {
    mosa::VError err = auth->CheckAuthentication(&response);
    if (err != mosa::VE_OK) return err;
  }
  const mosa::VString& path = response.fRequest->GetPath();
  // A folder's URL also matches as its index page.
  std::string folderPage = path.ToUTF8();
  const bool folder = !folderPage.empty() && folderPage.back() == '/';
  if (folder) folderPage += config.indexPage;
  const mosa::VString indexPath(folderPage.c_str());
  for (auto& h : handlers) {
    if (!h.handler->GetEnable()) continue;
    for (auto& m : h.patterns) {
      if (m->Find(path, 1, true) || (folder && m->Find(indexPath, 1, true))) return h.handler->HandleRequest(&response);
    }
  }
  int32_t method = response.fRequest->GetRequestMethod();
  if (method != HTTP_GET && method != HTTP_HEAD) {
    response.fHeaders.Set("Allow", "GET, HEAD", true);
    return MakeHTTPError(405);
  }
  return fStaticPages.ServeRequest(&response);
}

mosa::VError Project::ReportError(mosa::VError error, Response& response) {
  IErrorProcessingHandler* handler = nullptr;
  {
    std::lock_guard<std::mutex> lock(fHandlersMutex);
    handler = fErrorHandler;
    if (handler) handler->Retain();
  }
  if (handler == nullptr || !IsHTTPError(error) || mosa::NumberFromVError(error) < 400) {
    if (handler) handler->Release();
    return error;
  }
  mosa::VError result = handler->ProcessError(error, response.fRequest, &response);
  handler->Release();
  return result;
}

bool Project::RunRequest(int fd, uint32_t client, uint64_t connectionId, HTTPParsedRequest parsed,
                         const ProjectConfig& config, int64_t startMs, int64_t bytesReceived) {
  ++fHits;
  Request request(std::move(parsed), LocalAddress(fd));
  Response response(&request, client, &fVirtualHost);
  mosa::VError err = request.IsValid() ? Dispatch(response, config) : MakeHTTPError(400);
  if (err != mosa::VE_OK && request.IsValid()) err = ReportError(err, response);
  if (fStopping) response.SetServerStoppedFlag(true);

  int32_t status = response.fStatus != 0 ? response.fStatus : 200;
  bool errorPage = false;
  if (err != mosa::VE_OK) {
    status = IsHTTPError(err) ? mosa::NumberFromVError(err) : 500;
    if (status < 100 || status > 599) status = 500;
    if (status >= 300 && status < 400) {
      response.SetBody(nullptr, 0);
    } else {
      errorPage = true;
    }
  }
  if (status == 401) {
    IAuthenticationManager* auth = nullptr;
    {
      std::lock_guard<std::mutex> lock(fHandlersMutex);
      auth = fAuthManager;
      if (auth) auth->Retain();
    }
    if (auth) {
      auth->AddAuthenticationChallenge(&response);
      auth->Release();
    }
  }
  if (errorPage) {
    std::string page = ErrorPage(status);
    response.SetBody(page.data(), int64_t(page.size()));
    response.fHeaders.Set("Content-Type", "text/html; charset=UTF-8", true);
  }

  const HTTPParsedRequest& req = request.Parsed();
  bool headOnly = request.GetRequestMethod() == HTTP_HEAD;
  bool noBody = status < 200 || status == 204 || status == 304;
  bool keepAlive = config.keepAlive && req.keepAlive && !fStopping;

  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + ReasonPhrase(status) + "\r\nDate: " +
                     CurrentHTTPDate() + "\r\nServer: " + fServer->ServerString() + "\r\n";
  std::string compressed;
  std::string_view body;
  int sendFd = -1;
  int64_t bodySize = 0;
  if (!noBody) {
    const std::string* typeValue = response.fHeaders.Find("Content-Type");
    std::string type = typeValue ? *typeValue : std::string();
    int64_t minSize = response.fCompressionMin >= 0 ? response.fCompressionMin : config.compressionThreshold;
    int64_t maxSize = response.fCompressionMax >= 0 ? response.fCompressionMax : config.compressionMaxSize;
    int64_t size = response.fSendFd >= 0 ? response.fFileSize : int64_t(response.BodyView().size());
    if (response.fSendFd < 0 && response.fFile) {  // a file set by a handler is opened now
      std::string path = response.fFile->GetPath().GetPosixPath();
      int fileFd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      struct stat st;
      if (fileFd >= 0 && ::fstat(fileFd, &st) == 0 && S_ISREG(st.st_mode)) {
        response.SetFileDescriptorToSend(fileFd, path, int64_t(st.st_size));
      } else {
        if (fileFd >= 0) ::close(fileFd);
        response.SetBody(nullptr, 0);
      }
      size = response.fSendFd >= 0 ? response.fFileSize : 0;
    }
    int encoding = 0;
    if (config.compression && response.fCompressionAllowed && status == 200 && !response.fHeaders.Find("Content-Encoding") &&
        IsCompressibleType(type) && size >= minSize && size <= maxSize)
      encoding = ChooseEncoding(req.Find("Accept-Encoding"));
    if (encoding != 0) {
      if (response.fSendFd >= 0) response.GetBody();
      if (Compress(response.BodyView(), encoding, config.compressionLevel, compressed)) {
        body = compressed;
        response.fHeaders.Set("Content-Encoding", encoding == 1 ? "gzip" : "deflate", true);
        response.fHeaders.Set("Vary", "Accept-Encoding", true);
      } else {
        body = response.BodyView();
      }
      bodySize = int64_t(body.size());
    } else if (response.fSendFd >= 0) {
      sendFd = response.fSendFd;
      bodySize = response.fFileSize;
    } else {
      body = response.BodyView();
      bodySize = int64_t(body.size());
    }
    if (typeValue == nullptr && bodySize > 0) {
      mosa::VString csName;
      std::string charset = mosa::VTextConverters::GetNameFromCharSet(config.defaultCharSet, csName)
                                ? ToUTF8(csName) : std::string("UTF-8");
      response.fHeaders.Set("Content-Type", "text/html; charset=" + charset, true);
    }
  }
  for (const auto& f : response.fHeaders.fFields) {
    if (EqualsNoCase(f.name, "Content-Length") || EqualsNoCase(f.name, "Connection") ||
        EqualsNoCase(f.name, "Transfer-Encoding") || EqualsNoCase(f.name, "Date") || EqualsNoCase(f.name, "Server"))
      continue;
    head += f.name + ": " + f.value + "\r\n";
  }
  for (const auto& c : response.fCookies) head += "Set-Cookie: " + c + "\r\n";
  if (!noBody) head += "Content-Length: " + std::to_string(bodySize) + "\r\n";
  head += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";

  bool sent;
  bool withBody = !noBody && !headOnly;
  if (withBody && sendFd >= 0) {
    sent = SendText(fd, head, config.bodyIdleTimeoutMs, true) && SendFileBody(fd, sendFd, bodySize, config.bodyIdleTimeoutMs);
  } else {
    struct iovec parts[2] = {{head.data(), head.size()}, {const_cast<char*>(body.data()), withBody ? body.size() : 0}};
    sent = SendAll(fd, parts, 2, config.bodyIdleTimeoutMs);
  }

  if (config.logFormat != 0) {
    RequestLog::Record rec;
    rec.unixMs = startMs;
    rec.clientAddress = client;
    rec.serverAddress = LocalAddress(fd);
    rec.method = req.method;
    rec.target = req.target;
    rec.path = request.DecodedPath();
    rec.query = request.RawQuery();
    rec.requestLine = req.requestLine;
    rec.userName = request.Auth().UserName();
    if (const std::string* v = req.Find("Host")) rec.host = *v;
    if (const std::string* v = req.Find("Referer")) rec.referer = *v;
    if (const std::string* v = req.Find("User-Agent")) rec.agent = *v;
    for (const auto& f : req.fields)
      if (EqualsNoCase(f.name, "Cookie")) rec.cookie += (rec.cookie.empty() ? "" : "; ") + f.value;
    rec.status = status;
    rec.bytesSent = int64_t(head.size()) + (withBody ? bodySize : 0);
    rec.bytesReceived = bytesReceived;
    rec.timeTakenMs = WallMs() - startMs;
    rec.connectionId = connectionId;
    fLog.Write(config, rec);
  }
  return sent && keepAlive;
}

}  // namespace httpd
