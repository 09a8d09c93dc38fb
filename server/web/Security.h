// The program's TLS object over OpenSSL. Built so far: the TLS sockets the connection layer asks
// for and the server key pair it listens with; the key, certificate-request, BLOB and NTLM
// services are not built yet.
//
// Protocols 25 and 26 are both TLS 1.2 or later. A server listens with the credentials its
// provider gives (the database's server key, never a built-in one). A client verifies the
// server: the system's store, or a certificate pinned in the per-user trusted-servers file
// (mode 0600); a certificate from the system store must name the address connected to.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "server/clientserver/connection/SecureTransport.h"

class Security : public ISecurityComponent {
 public:
  using CredentialsProvider = std::function<bool(std::string& keyPEM, std::string& certificatePEM)>;
  using LogFunction = std::function<void(const std::string& line)>;

  Security();
  ~Security() override;

  ISecureSocket* CreateSSLSocket() override;
  ISecureSocket* CreateSSLSocketFromSocket(int descriptor) override;
  void DeleteSSLSocket(ISecureSocket* socket) override;
  bool GetServerKeyPair(int32_t protocol, std::string& keyPEM, std::string& certificatePEM) override;

  // Where the server's key and certificate come from.
  void SetCredentialsProvider(CredentialsProvider provider);
  // The trusted-servers file (PEM certificates); default "~/.config/zk/trusted_servers.pem".
  void SetTrustedServersFile(const std::string& path);
  const std::string& GetTrustedServersFile() const;
  // Whether the system's certificate store is trusted too (on by default).
  void SetUseSystemStore(bool use);
  // Where refusals are logged (standard error by default).
  void SetLog(LogFunction log);

  // Client/server encryption flag (the database preference "use_encryption").
  bool IsConnectionEncryptionOn() const { return encryption_; }
  void SetConnectionEncryption(bool on) { encryption_ = on; }

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  bool encryption_ = false;
};

// The program's one `Security` object (OpenSSL is linked in, so it is always there).
Security* GetSecurity();
