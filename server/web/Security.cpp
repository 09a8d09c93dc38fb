// TLS sockets over OpenSSL for the connection layer.
#include "server/web/Security.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/mac/files/FileManager.h"
#include "server/web/TLSRelay.h"

namespace {

constexpr size_t kMaxTrustFile = 1024 * 1024;

template <class T, void (*F)(T*)>
struct Deleter {
  void operator()(T* p) const { F(p); }
};
using Ctx = std::unique_ptr<SSL_CTX, Deleter<SSL_CTX, SSL_CTX_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using PKey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;

std::string DefaultTrustFile() {
  return MacHomeFolder() + "/.config/zk/trusted_servers.pem";
}

// The certificates of the trusted-servers file; none when it is missing, too large or may be
// read or changed by others.
std::vector<X509Ptr> ReadTrustedServers(const std::string& path) {
  std::vector<X509Ptr> out;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return out;
  struct stat st {};
  std::string text;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) == 0 && st.st_size > 0 &&
      size_t(st.st_size) <= kMaxTrustFile) {
    text.resize(size_t(st.st_size));
    if (read(fd, text.data(), text.size()) != ssize_t(text.size())) text.clear();
  }
  close(fd);
  if (text.empty()) return out;
  Bio bio(BIO_new_mem_buf(text.data(), int(text.size())));
  while (bio) {
    X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr);
    if (cert == nullptr) break;
    out.emplace_back(cert);
  }
  ERR_clear_error();
  return out;
}

// No compression, no client-started renegotiation, the configured ciphers (TLS 1.2's list).
bool ConfigureServerContext(SSL_CTX* ctx, const std::string& cipherList) {
  SSL_CTX_set_options(ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
  if (!cipherList.empty() && SSL_CTX_set_cipher_list(ctx, cipherList.c_str()) != 1) {
    ERR_clear_error();
    return false;
  }
  return true;
}

// A TLS server context (TLS 1.2 or later) over the key and certificate; none with the failure.
Ctx MakeServerContext(const std::string& keyPEM, const std::string& certificatePEM, const std::string& cipherList,
                      int32_t& failure) {
  Ctx ctx(SSL_CTX_new(TLS_server_method()));
  if (!ctx || SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION) != 1) {
    failure = EPROTO;
    return nullptr;
  }
  Bio kb(BIO_new_mem_buf(keyPEM.data(), int(keyPEM.size())));
  Bio cb(BIO_new_mem_buf(certificatePEM.data(), int(certificatePEM.size())));
  PKey key(kb ? PEM_read_bio_PrivateKey(kb.get(), nullptr, nullptr, nullptr) : nullptr);
  X509Ptr cert(cb ? PEM_read_bio_X509(cb.get(), nullptr, nullptr, nullptr) : nullptr);
  if (!key || !cert || SSL_CTX_use_certificate(ctx.get(), cert.get()) != 1 ||
      SSL_CTX_use_PrivateKey(ctx.get(), key.get()) != 1 || SSL_CTX_check_private_key(ctx.get()) != 1) {
    ERR_clear_error();
    failure = EACCES;
    return nullptr;
  }
  SSL_CTX_set_mode(ctx.get(), SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  if (!ConfigureServerContext(ctx.get(), cipherList)) {
    failure = EPROTO;
    return nullptr;
  }
  return ctx;
}

sockaddr_in SocketAddress(uint16_t port, uint32_t address) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(address);
  return sa;
}

void SetNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

}  // namespace

struct Security::Impl {
  CredentialsProvider credentials;
  std::string trustFile = DefaultTrustFile();
  bool systemStore = true;
  LogFunction log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
};

namespace {

// Verification data of one client connection, reached from the verify call-back.
struct PeerCheck {
  std::vector<X509Ptr> pinned;
  std::string address;
  bool refusedLogged = false;
};

int gPeerCheckIndex = -1;

// The SSL library's cipher list; empty (OpenSSL's default) without the library.
std::string ServerCipherList() {
  const zksli::Entries* entries = GetSecurityEntries();
  const char* list = entries != nullptr ? entries->SLGetCipherList() : nullptr;
  return list != nullptr ? list : "";
}

int VerifyServer(int preverified, X509_STORE_CTX* store) {
  if (X509_STORE_CTX_get_error_depth(store) != 0) return 1;  // judged at the leaf
  SSL* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
  auto* check = ssl != nullptr ? static_cast<PeerCheck*>(SSL_get_ex_data(ssl, gPeerCheckIndex)) : nullptr;
  X509* leaf = X509_STORE_CTX_get_current_cert(store);
  if (check == nullptr || leaf == nullptr) return 0;
  for (const auto& pin : check->pinned)
    if (X509_cmp(pin.get(), leaf) == 0) return 1;
  if (preverified == 1 && X509_check_ip_asc(leaf, check->address.c_str(), 0) == 1) return 1;
  if (X509_STORE_CTX_get_error(store) == X509_V_OK) X509_STORE_CTX_set_error(store, X509_V_ERR_CERT_UNTRUSTED);
  return 0;
}

class TlsSocket : public ISecureSocket {
 public:
  TlsSocket(Security::Impl* owner, int fd, int role) : owner_(owner), fd_(fd), role_(role) {}
  ~TlsSocket() override {
    if (ssl_ != nullptr) {
      if (established_) SSL_shutdown(ssl_);
      SSL_free(ssl_);
    }
    if (fd_ >= 0) close(fd_);
  }

  int32_t Finalize() override { return 0; }
  void SetOption(int32_t) override {}

  int32_t Start(int32_t role, int32_t) override {
    role_ = role == 1 ? 1 : 0;
    if (role_ == 1) return -1;  // a wrapped descriptor only connects here
    return BeginClient() ? 0 : -1;
  }

  int32_t Listen(const std::string& keyPEM, const std::string& certificatePEM, int32_t) override {
    int32_t failure = 0;
    Ctx ctx = MakeServerContext(keyPEM, certificatePEM, ServerCipherList(), failure);
    if (!ctx) return Error(failure);
    if (listen(fd_, 128) != 0) return Error(errno);
    SetNonBlocking(fd_);
    serverCtx_ = std::move(ctx);
    role_ = -1;
    return Error(0);
  }

  int32_t Bind(uint16_t port, uint32_t address) override {
    int one = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa = SocketAddress(port, address);
    return bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 ? Error(0) : Error(errno);
  }

  int32_t Connect(uint16_t port, uint32_t address) override {
    peer_ = address;
    SetNonBlocking(fd_);
    sockaddr_in sa = SocketAddress(port, address);
    int r = connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    int32_t e = r == 0 ? 0 : errno;
    if (r != 0 && e != EINPROGRESS && e != EISCONN) return Error(e);
    if (!BeginClient()) return Error(EPROTO);
    return r == 0 ? Error(0) : (Error(e), -1);
  }

  ISecureSocket* Accept() override {
    if (!serverCtx_) {
      Error(EINVAL);
      return nullptr;
    }
    int fd = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      Error(errno);
      return nullptr;
    }
    auto* s = new TlsSocket(owner_, fd, 1);
    s->ssl_ = SSL_new(serverCtx_.get());
    if (s->ssl_ == nullptr || SSL_set_fd(s->ssl_, fd) != 1) {
      delete s;
      Error(ENOMEM);
      return nullptr;
    }
    SSL_set_accept_state(s->ssl_);
    Error(0);
    return s;
  }

  ssize_t Read(void* buffer, size_t length) override {
    if (ssl_ == nullptr) return Error(ENOTCONN), -1;
    size_t got = 0;
    int r = SSL_read_ex(ssl_, buffer, length, &got);
    if (r == 1) {
      established_ = true;
      Error(0);
      return ssize_t(got);
    }
    return Failed(r);
  }

  ssize_t Write(const void* buffer, size_t length) override {
    if (ssl_ == nullptr) return Error(ENOTCONN), -1;
    size_t put = 0;
    int r = SSL_write_ex(ssl_, buffer, length, &put);
    if (r == 1) {
      established_ = true;
      Error(0);
      return ssize_t(put);
    }
    return Failed(r);
  }

  bool IsReady() override {
    pollfd p{fd_, POLLOUT, 0};
    if (poll(&p, 1, 0) != 1 || (p.revents & POLLOUT) == 0) return false;
    int err = 0;
    socklen_t len = sizeof err;
    return getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
  }

  int32_t LastError() override { return lastError_; }
  int Descriptor() const override { return fd_; }

 private:
  int32_t Error(int32_t e) {
    lastError_ = e;
    return e == 0 ? 0 : -1;
  }

  bool BeginClient() {
    if (ssl_ != nullptr) return true;
    Ctx ctx(SSL_CTX_new(TLS_client_method()));
    if (!ctx || SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION) != 1) return false;
    if (owner_->systemStore) SSL_CTX_set_default_verify_paths(ctx.get());
    check_.pinned = ReadTrustedServers(owner_->trustFile);
    for (const auto& pin : check_.pinned) X509_STORE_add_cert(SSL_CTX_get_cert_store(ctx.get()), pin.get());
    X509_STORE_set_flags(SSL_CTX_get_cert_store(ctx.get()), X509_V_FLAG_PARTIAL_CHAIN);
    ERR_clear_error();
    SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, VerifyServer);
    SSL_CTX_set_mode(ctx.get(), SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    ssl_ = SSL_new(ctx.get());
    if (ssl_ == nullptr || SSL_set_fd(ssl_, fd_) != 1) return false;
    if (peer_ == 0) {
      sockaddr_in sa{};
      socklen_t len = sizeof sa;
      if (getpeername(fd_, reinterpret_cast<sockaddr*>(&sa), &len) == 0) peer_ = ntohl(sa.sin_addr.s_addr);
    }
    char dotted[INET_ADDRSTRLEN] = {};
    in_addr a{htonl(peer_)};
    inet_ntop(AF_INET, &a, dotted, sizeof dotted);
    check_.address = dotted;
    SSL_set_ex_data(ssl_, gPeerCheckIndex, &check_);
    SSL_set_connect_state(ssl_);
    return true;
  }

  ssize_t Failed(int r) {
    int e = SSL_get_error(ssl_, r);
    if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
      Error(-1);
      return -1;
    }
    if (e == SSL_ERROR_ZERO_RETURN || (e == SSL_ERROR_SYSCALL && errno == 0)) {
      Error(ECONNRESET);
      return 0;
    }
    if (role_ == 0 && SSL_get_verify_result(ssl_) != X509_V_OK && !check_.refusedLogged) {
      check_.refusedLogged = true;
      owner_->log("TLS: the certificate of the server at " + check_.address + " is not trusted; connection refused");
    }
    ERR_clear_error();
    Error(e == SSL_ERROR_SYSCALL && errno != 0 ? errno : EPROTO);
    return -1;
  }

  Security::Impl* owner_;
  int fd_;
  int role_;  // 0 client, 1 accepted, -1 listener
  SSL* ssl_ = nullptr;
  Ctx serverCtx_;
  PeerCheck check_;
  uint32_t peer_ = 0;
  bool established_ = false;
  int32_t lastError_ = 0;
};

}  // namespace

Security::Security() : impl_(std::make_unique<Impl>()) {
  if (gPeerCheckIndex < 0) gPeerCheckIndex = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
}

Security::~Security() = default;

ISecureSocket* Security::CreateSSLSocket() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  return fd < 0 ? nullptr : new TlsSocket(impl_.get(), fd, 0);
}

ISecureSocket* Security::CreateSSLSocketFromSocket(int descriptor) {
  return descriptor < 0 ? nullptr : new TlsSocket(impl_.get(), descriptor, 0);
}

void Security::DeleteSSLSocket(ISecureSocket* socket) { delete socket; }

bool Security::GetServerKeyPair(int32_t, std::string& keyPEM, std::string& certificatePEM) {
  keyPEM.clear();
  certificatePEM.clear();
  return impl_->credentials && impl_->credentials(keyPEM, certificatePEM) && !keyPEM.empty() && !certificatePEM.empty();
}

void Security::SetCredentialsProvider(CredentialsProvider provider) { impl_->credentials = std::move(provider); }
void Security::SetTrustedServersFile(const std::string& path) { impl_->trustFile = path; }
const std::string& Security::GetTrustedServersFile() const { return impl_->trustFile; }
void Security::SetUseSystemStore(bool use) { impl_->systemStore = use; }
void Security::SetLog(LogFunction log) { impl_->log = std::move(log); }

std::function<int(int)> Security::MakeServerRelay() {
  std::string key, certificate;
  int32_t failure = 0;
  Ctx ctx = GetServerKeyPair(26, key, certificate) ? MakeServerContext(key, certificate, GetSSLCipherList(), failure)
                                                   : nullptr;
  OPENSSL_cleanse(key.data(), key.size());
  if (!ctx) return nullptr;
  std::shared_ptr<SSL_CTX> shared(ctx.release(), SSL_CTX_free);
  return [shared](int descriptor) { return StartTLSRelay(shared, descriptor); };
}

std::string Security::GetSSLCipherList() const { return ServerCipherList(); }

void Security::SetSSLCipherList(const char* list) {
  if (const zksli::Entries* entries = GetSecurityEntries()) entries->SLSetCipherList(list);
}

Security* GetSecurity() {
  static Security security;
  return &security;
}
