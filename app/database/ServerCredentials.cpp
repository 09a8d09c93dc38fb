// Default server credentials made at first start (see the header).
#include "app/database/ServerCredentials.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <mutex>

namespace {

std::mutex gLock;
std::string gFolder;
ServerCredentials gDefault;

constexpr size_t kMaxPEM = 64 * 1024;

template <class T, void (*F)(T*)>
struct Deleter {
  void operator()(T* p) const { F(p); }
};
using PKey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

std::string BioText(BIO* bio) {
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  return n > 0 ? std::string(data, size_t(n)) : std::string();
}

// Writes a new file with the mode; never over an existing file or through a link.
bool WriteNewFile(const std::string& path, const std::string& text, mode_t mode) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) return false;
  bool ok = fchmod(fd, mode) == 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
  ok = close(fd) == 0 && ok;
  if (!ok) unlink(path.c_str());
  return ok;
}

// Reads at most kMaxPEM bytes; a key file must not be readable by others.
bool ReadFile(const std::string& path, bool secret, std::string& out) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && size_t(st.st_size) <= kMaxPEM &&
            (!secret || (st.st_mode & 077) == 0);
  if (ok) {
    out.resize(size_t(st.st_size));
    ok = read(fd, out.data(), out.size()) == ssize_t(out.size());
  }
  close(fd);
  return ok;
}

bool MakeCredentials(ServerCredentials& out) {
  PKey key(EVP_EC_gen("P-256"));
  if (!key) return false;
  Cert cert(X509_new());
  if (!cert) return false;
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), long(time(nullptr)));
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 10L * 365 * 24 * 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
  X509_set_issuer_name(cert.get(), name);
  // Clients on this machine check the name they connect to: both loopback names.
  X509_EXTENSION* names = X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
  const bool named = names != nullptr && X509_add_ext(cert.get(), names, -1) == 1;
  X509_EXTENSION_free(names);
  if (!named) return false;
  if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) return false;
  Bio k(BIO_new(BIO_s_mem())), c(BIO_new(BIO_s_mem()));
  if (!k || !c) return false;
  if (PEM_write_bio_PrivateKey(k.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) return false;
  if (PEM_write_bio_X509(c.get(), cert.get()) != 1) return false;
  out.keyPEM = BioText(k.get());
  out.certificatePEM = BioText(c.get());
  return !out.keyPEM.empty() && !out.certificatePEM.empty();
}

}  // namespace

bool EnsureServerCredentials(const std::string& folder, ServerCredentials& out) {
  out = ServerCredentials();
  if (folder.empty()) return false;
  std::string base = folder.back() == '/' ? folder : folder + "/";
  const std::string keyPath = base + kServerKeyFileName;
  const std::string certPath = base + kServerCertificateFileName;
  struct stat st {};
  if (lstat(keyPath.c_str(), &st) != 0) {
    ServerCredentials made;
    if (!MakeCredentials(made)) return false;
    unlink(certPath.c_str());  // a certificate without its key is useless
    if (!WriteNewFile(keyPath, made.keyPEM, 0600)) return false;
    if (!WriteNewFile(certPath, made.certificatePEM, 0644)) {
      unlink(keyPath.c_str());
      return false;
    }
  }
  ServerCredentials read;
  if (!ReadFile(keyPath, true, read.keyPEM) || !ReadFile(certPath, false, read.certificatePEM)) return false;
  out = std::move(read);
  return true;
}

bool ReadServerCredentialFiles(const std::string& keyPath, const std::string& certificatePath,
                               ServerCredentials& out) {
  out = ServerCredentials();
  ServerCredentials read;
  if (!ReadFile(keyPath, true, read.keyPEM) || !ReadFile(certificatePath, false, read.certificatePEM)) return false;
  out = std::move(read);
  return true;
}

void SetServerCredentialsFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(gLock);
  if (folder != gFolder) gDefault = ServerCredentials();
  gFolder = folder;
}

bool GetDefaultServerCredentials(ServerCredentials& out) {
  std::lock_guard<std::mutex> lock(gLock);
  if (gDefault.keyPEM.empty() && !EnsureServerCredentials(gFolder, gDefault)) {
    out = ServerCredentials();
    return false;
  }
  out = gDefault;
  return true;
}
