// The program's TLS and key object: the TLS sockets the connection layer asks for and the server
// key pair it listens with (over OpenSSL); RSA keys, BLOB encryption, certificate requests, the
// NTLM response and the cipher list through the SSL library "ZkSLI.bundle".
//
// Protocols 25 and 26 are both TLS 1.2 or later. A server listens with the credentials its
// provider gives (the database's server key, never a built-in one). A client verifies the
// server: the system's store, or a certificate pinned in the per-user trusted-servers file
// (mode 0600); a certificate from the system store must name the address connected to.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <vector>

#include "server/clientserver/connection/SecureTransport.h"
#include "server/web/SecurityLibrary.h"

struct CommandCallBlock;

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

  // Commands 688 to 691 (key pair, BLOB encryption and decryption, certificate request): the
  // command's result, errors raised on the call's block; error 113 (code 1) without the SSL library.
  bool GenerateKeyPair(CommandCallBlock& call);
  bool EncryptBlob(CommandCallBlock& call);
  bool DecryptBlob(CommandCallBlock& call);
  bool GenerateCertificateRequest(CommandCallBlock& call);
  // Bytes needed to encrypt length bytes with a key of keyBytes bytes; -1 beyond a BLOB's size.
  static int64_t GetEncryptedSize(int32_t keyBytes, int64_t length);

  // The 24-byte NTLM version 1 response of a password (UTF-16 little-endian bytes) to an 8-byte
  // server challenge, from the SSL library (loaded when it is not yet); false without it or when
  // the digest or cipher is not available.
  bool ComputeNTLMResponse(const uint8_t* password, size_t length, const uint8_t challenge[8], uint8_t out[24]);

  // The web server's TLS: a function making an accepted socket into the descriptor served in
  // clear (a relay runs TLS on the socket); none when the server has no usable key pair.
  std::function<int(int)> MakeServerRelay();

  // The cipher list of TLS servers (OpenSSL's notation), kept by the SSL library; none restores
  // the default. Without the library it reads as empty and setting it does nothing.
  std::string GetSSLCipherList() const;
  void SetSSLCipherList(const char* list);
  // The web server may answer HTTPS ("allow_ssl").
  bool IsSSLAllowed() const { return sslAllowed_; }
  void SetSSLAllowed(bool allowed) { sslAllowed_ = allowed; }

  // Client/server encryption flag (the database preference "use_encryption").
  bool IsConnectionEncryptionOn() const { return encryption_; }
  void SetConnectionEncryption(bool on) { encryption_ = on; }

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  bool encryption_ = false;
  bool sslAllowed_ = false;
};

// The program's one `Security` object. Its TLS sockets and server key pair use OpenSSL directly,
// so it is always there; the key commands, the NTLM response and the cipher list need the SSL
// library.
Security* GetSecurity();

// The SSL library "ZkSLI.bundle", found in the native components folder, else in the extensions
// folder, and bound by its seventeen entry names: every entry or none. False when already
// loaded, missing, or lacking an entry.
bool LoadSecurityBundle();
void UnloadSecurityBundle();
bool IsSecurityLoaded();
// The bound entries; null while the library is not loaded.
const zksli::Entries* GetSecurityEntries();
// The folders searched for the library, in order; empty restores the process's two folders.
void SetSecurityBundleFolders(std::vector<std::string> folders);
