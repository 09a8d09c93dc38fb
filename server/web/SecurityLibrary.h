// The SSL library "ZkSLI.bundle": its seventeen entries (plain C names, bound by name at run
// time) and the interfaces of the objects they make. Shared by the library and the program; the
// program never links the library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zksli {

// Objects of the library. This program's TLS sockets and server key pair use OpenSSL directly
// for now; keys, certificate requests, the NTLM engine and the cipher list are used through the
// library.

// Called between blocks of the RSA operations with its context; returns 0.
using Progress = int (*)(void* context);

class RSAKey {
 public:
  virtual ~RSAKey() = default;
  virtual bool Check() = 0;
  virtual int32_t Size() = 0;  // bytes
  // PEM into buffer; *length in: its size, out: the bytes written (0 on failure).
  virtual bool WritePublicPEM(char* buffer, size_t* length) = 0;
  virtual bool WritePrivatePEM(char* buffer, size_t* length) = 0;
  // A private key (key pair), or a public key in either PEM form.
  virtual bool ReadPrivate(const void* bytes, size_t length) = 0;
  virtual bool ReadPublic(const void* bytes, size_t length) = 0;
  // PKCS#1 v1.5 in blocks (k - 11 bytes in and k out when encrypting, k in when decrypting);
  // *outLength in: the output's size, out: the bytes written, 0 on failure.
  virtual void PrivateEncrypt(Progress progress, void* context, const uint8_t* in, size_t inLength, uint8_t* out,
                              size_t* outLength) = 0;
  virtual void PublicEncrypt(Progress progress, void* context, const uint8_t* in, size_t inLength, uint8_t* out,
                             size_t* outLength) = 0;
  virtual void PrivateDecrypt(Progress progress, void* context, const uint8_t* in, size_t inLength, uint8_t* out,
                              size_t* outLength) = 0;
  virtual void PublicDecrypt(Progress progress, void* context, const uint8_t* in, size_t inLength, uint8_t* out,
                             size_t* outLength) = 0;
};

class CertificateRequest {
 public:
  virtual ~CertificateRequest() = default;
  // A subject entry: an OpenSSL NID and UTF-8 text of that length.
  virtual bool AddSubjectEntry(int32_t code, const char* text, size_t length) = 0;
  // Sets the key's public half and signs with SHA-256.
  virtual bool Sign(RSAKey* key) = 0;
  virtual bool WritePEM(char* buffer, size_t* length) = 0;
};

class Certificate {
 public:
  virtual ~Certificate() = default;
};

class NTLM {
 public:
  virtual ~NTLM() = default;
  // The NTLM version 1 response of a password (UTF-16 little-endian bytes) to an 8-byte challenge.
  virtual bool NTResponse(const uint8_t* password, size_t length, const uint8_t challenge[8], uint8_t out[24]) = 0;
};

class Digest {
 public:
  virtual ~Digest() = default;
};

class SSLSocket {
 public:
  virtual ~SSLSocket() = default;
  virtual int Descriptor() const = 0;
};

// The entries, in table order.
struct Entries {
  void (*SLInitialize)();
  void (*SLRelease)();
  RSAKey* (*SLCTRSAKey)(int32_t bits);
  void (*SLDTRSAKey)(RSAKey* key);
  CertificateRequest* (*SLCTx509CSR)();
  void (*SLDTx509CSR)(CertificateRequest* request);
  Digest* (*SLCTDigest)();
  void (*SLDTDigest)(Digest* digest);
  SSLSocket* (*SLCTSSLSocket)();
  void (*SLDTSSLSocket)(SSLSocket* socket);
  Certificate* (*SLCTx509)(int32_t unused);
  void (*SLDTx509)(Certificate* certificate);
  SSLSocket* (*SLCTSSLSocketFromSock)(int descriptor);
  NTLM* (*SLCTNtlm)();
  void (*SLDTNtlm)(NTLM* ntlm);
  const char* (*SLGetCipherList)();
  void (*SLSetCipherList)(const char* list);
};

constexpr size_t kEntryCount = sizeof(Entries) / sizeof(void*);
inline constexpr const char* kEntryNames[] = {
    "SLInitialize", "SLRelease",     "SLCTRSAKey",    "SLDTRSAKey",      "SLCTx509CSR",    "SLDTx509CSR",
    "SLCTDigest",   "SLDTDigest",    "SLCTSSLSocket", "SLDTSSLSocket",   "SLCTx509",       "SLDTx509",
    "SLCTSSLSocketFromSock",         "SLCTNtlm",      "SLDTNtlm",        "SLGetCipherList", "SLSetCipherList"};
static_assert(sizeof(kEntryNames) / sizeof(kEntryNames[0]) == kEntryCount);

}  // namespace zksli
