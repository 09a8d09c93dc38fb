// "ZkSLI.bundle": the SSL library over OpenSSL, reached by the program through its seventeen
// entries only.
#include <openssl/crypto.h>
#include <openssl/decoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>
#include <mutex>
#include <string>

#include "server/web/SecurityLibrary.h"

#define ZKSLI_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// PEM text that write gives, copied into buffer when it fits.
template <class F>
bool WritePEMTo(char* buffer, size_t* length, F write) {
  BIO* bio = BIO_new(BIO_s_mem());
  char* data = nullptr;
  const long n = bio != nullptr && write(bio) ? BIO_get_mem_data(bio, &data) : 0;
  const bool ok = n > 0 && size_t(n) <= *length;
  if (ok) std::memcpy(buffer, data, size_t(n));
  if (n > 0) OPENSSL_cleanse(data, size_t(n));
  *length = ok ? size_t(n) : 0;
  BIO_free(bio);
  ERR_clear_error();
  return ok;
}

enum class RSAOp { kPrivateEncrypt, kPublicEncrypt, kPrivateDecrypt, kPublicDecrypt };

class KeyObject final : public zksli::RSAKey {
 public:
  explicit KeyObject(int32_t bits) {
    if (bits > 0) key_ = EVP_RSA_gen(unsigned(bits));
    ERR_clear_error();
  }
  ~KeyObject() override { EVP_PKEY_free(key_); }
  EVP_PKEY* Get() const { return key_; }
  bool Check() override {
    if (key_ == nullptr) return false;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key_, nullptr);
    const bool ok = ctx != nullptr && EVP_PKEY_check(ctx) == 1;
    EVP_PKEY_CTX_free(ctx);
    ERR_clear_error();
    return ok;
  }
  int32_t Size() override { return key_ != nullptr ? EVP_PKEY_get_size(key_) : 0; }
  bool WritePublicPEM(char* buffer, size_t* length) override {
    if (key_ == nullptr) {
      *length = 0;
      return false;
    }
    return WritePEMTo(buffer, length, [this](BIO* bio) { return PEM_write_bio_PUBKEY(bio, key_) == 1; });
  }
  bool WritePrivatePEM(char* buffer, size_t* length) override {
    if (key_ == nullptr) {
      *length = 0;
      return false;
    }
    return WritePEMTo(buffer, length, [this](BIO* bio) {
      return PEM_write_bio_PrivateKey_traditional(bio, key_, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    });
  }
  bool ReadPrivate(const void* bytes, size_t length) override { return Read(bytes, length, true); }
  bool ReadPublic(const void* bytes, size_t length) override { return Read(bytes, length, false); }
  void PrivateEncrypt(zksli::Progress progress, void* context, const uint8_t* in, size_t inLength, uint8_t* out,
                      size_t* outLength) override {
    RunBlocks(RSAOp::kPrivateEncrypt, progress, context, in, inLength, out, outLength);
  }
  void PublicEncrypt(zksli::Progress progress, void* context, const uint8_t* in, size_t inLength, uint8_t* out,
                     size_t* outLength) override {
    RunBlocks(RSAOp::kPublicEncrypt, progress, context, in, inLength, out, outLength);
  }
  void PrivateDecrypt(zksli::Progress progress, void* context, const uint8_t* in, size_t inLength, uint8_t* out,
                      size_t* outLength) override {
    RunBlocks(RSAOp::kPrivateDecrypt, progress, context, in, inLength, out, outLength);
  }
  void PublicDecrypt(zksli::Progress progress, void* context, const uint8_t* in, size_t inLength, uint8_t* out,
                     size_t* outLength) override {
    RunBlocks(RSAOp::kPublicDecrypt, progress, context, in, inLength, out, outLength);
  }

 private:
  bool Read(const void* bytes, size_t length, bool priv) {
    EVP_PKEY_free(key_);
    key_ = nullptr;
    if (bytes == nullptr || length == 0 || length > INT_MAX) return false;
    OSSL_DECODER_CTX* ctx = OSSL_DECODER_CTX_new_for_pkey(
        &key_, "PEM", nullptr, "RSA", priv ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, nullptr, nullptr);
    const unsigned char* data = static_cast<const unsigned char*>(bytes);
    if (ctx == nullptr || OSSL_DECODER_from_data(ctx, &data, &length) != 1) {
      EVP_PKEY_free(key_);
      key_ = nullptr;
    }
    OSSL_DECODER_CTX_free(ctx);
    ERR_clear_error();
    return key_ != nullptr;
  }

  // One block; 0 bytes on failure.
  size_t RunBlock(RSAOp op, const uint8_t* in, size_t n, uint8_t* out, size_t capacity) {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, key_, nullptr);
    size_t length = capacity;
    int ok = 0;
    if (ctx != nullptr) {
      switch (op) {
        case RSAOp::kPrivateEncrypt: ok = EVP_PKEY_sign_init(ctx); break;
        case RSAOp::kPublicEncrypt: ok = EVP_PKEY_encrypt_init(ctx); break;
        case RSAOp::kPrivateDecrypt: ok = EVP_PKEY_decrypt_init(ctx); break;
        case RSAOp::kPublicDecrypt: ok = EVP_PKEY_verify_recover_init(ctx); break;
      }
      ok = ok == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1;
      if (ok) {
        switch (op) {
          case RSAOp::kPrivateEncrypt: ok = EVP_PKEY_sign(ctx, out, &length, in, n); break;
          case RSAOp::kPublicEncrypt: ok = EVP_PKEY_encrypt(ctx, out, &length, in, n); break;
          case RSAOp::kPrivateDecrypt: ok = EVP_PKEY_decrypt(ctx, out, &length, in, n); break;
          case RSAOp::kPublicDecrypt: ok = EVP_PKEY_verify_recover(ctx, out, &length, in, n); break;
        }
      }
    }
    EVP_PKEY_CTX_free(ctx);
    ERR_clear_error();
    return ok == 1 && length <= capacity ? length : 0;
  }

  void RunBlocks(RSAOp op, zksli::Progress progress, void* context, const uint8_t* in, size_t inLength, uint8_t* out,
                 size_t* outLength) {
    const size_t capacity = *outLength;
    *outLength = 0;
    const int size = key_ != nullptr ? EVP_PKEY_get_size(key_) : 0;
    if (size <= 11 || in == nullptr || inLength == 0 || out == nullptr) return;
    const size_t k = size_t(size);
    const bool encrypting = op == RSAOp::kPrivateEncrypt || op == RSAOp::kPublicEncrypt;
    const size_t step = encrypting ? k - 11 : k;
    if (!encrypting && inLength % k != 0) return;
    std::vector<uint8_t> block(k);
    size_t written = 0;
    bool ok = true;
    for (size_t at = 0; ok && at < inLength; at += step) {
      const size_t got = RunBlock(op, in + at, std::min(step, inLength - at), block.data(), block.size());
      ok = got != 0 && written + got <= capacity;
      if (ok) {
        std::memcpy(out + written, block.data(), got);
        written += got;
        if (progress != nullptr) progress(context);
      }
    }
    OPENSSL_cleanse(block.data(), block.size());
    if (!ok) OPENSSL_cleanse(out, written);
    *outLength = ok ? written : 0;
  }

  EVP_PKEY* key_ = nullptr;
};

class RequestObject final : public zksli::CertificateRequest {
 public:
  RequestObject() {
    if (request_ != nullptr && X509_REQ_set_version(request_, 0) != 1) {
      X509_REQ_free(request_);
      request_ = nullptr;
    }
  }
  ~RequestObject() override { X509_REQ_free(request_); }
  bool AddSubjectEntry(int32_t code, const char* text, size_t length) override {
    X509_NAME* subject = request_ != nullptr ? X509_REQ_get_subject_name(request_) : nullptr;
    const bool ok = subject != nullptr && text != nullptr && length <= INT_MAX &&
                    X509_NAME_add_entry_by_NID(subject, code, MBSTRING_UTF8,
                                               reinterpret_cast<const unsigned char*>(text), int(length), -1, 0) == 1;
    ERR_clear_error();
    return ok;
  }
  bool Sign(zksli::RSAKey* key) override {
    EVP_PKEY* pkey = key != nullptr ? static_cast<KeyObject*>(key)->Get() : nullptr;
    const bool ok = request_ != nullptr && pkey != nullptr && X509_REQ_set_pubkey(request_, pkey) == 1 &&
                    X509_REQ_sign(request_, pkey, EVP_sha256()) > 0;
    ERR_clear_error();
    return ok;
  }
  bool WritePEM(char* buffer, size_t* length) override {
    if (request_ == nullptr) {
      *length = 0;
      return false;
    }
    return WritePEMTo(buffer, length, [this](BIO* bio) { return PEM_write_bio_X509_REQ(bio, request_) == 1; });
  }

 private:
  X509_REQ* request_ = X509_REQ_new();
};

class CertificateObject final : public zksli::Certificate {
 public:
  ~CertificateObject() override { X509_free(certificate_); }

 private:
  X509* certificate_ = X509_new();
};

class DigestObject final : public zksli::Digest {
 public:
  ~DigestObject() override { EVP_MD_CTX_free(ctx_); }

 private:
  EVP_MD_CTX* ctx_ = EVP_MD_CTX_new();
};

class SocketObject final : public zksli::SSLSocket {
 public:
  explicit SocketObject(int descriptor) : descriptor_(descriptor) {}
  int Descriptor() const override { return descriptor_; }

 private:
  int descriptor_;
};

// MD4 and DES live in OpenSSL's legacy provider, loaded into a context of the library's own so
// that the default context keeps its providers.
struct LegacyCrypto {
  OSSL_LIB_CTX* context = nullptr;
  OSSL_PROVIDER* legacy = nullptr;
  OSSL_PROVIDER* standard = nullptr;
  EVP_MD* md4 = nullptr;
  EVP_CIPHER* des = nullptr;
};
LegacyCrypto gLegacy;
std::mutex gLegacyLock;

// Seven key bytes spread over eight DES key bytes (parity bits left clear).
void SpreadDESKey(const uint8_t in[7], uint8_t out[8]) {
  out[0] = in[0];
  for (int i = 1; i < 7; ++i) out[i] = uint8_t(in[i - 1] << (8 - i) | in[i] >> i);
  out[7] = uint8_t(in[6] << 1);
}

class NTLMObject final : public zksli::NTLM {
 public:
  bool NTResponse(const uint8_t* password, size_t length, const uint8_t challenge[8], uint8_t out[24]) override {
    LegacyCrypto crypto;
    {
      std::lock_guard<std::mutex> lock(gLegacyLock);
      crypto = gLegacy;
    }
    uint8_t hash[21] = {};
    unsigned int hashLength = 0;
    bool ok = crypto.md4 != nullptr && crypto.des != nullptr &&
              EVP_Digest(password, length, hash, &hashLength, crypto.md4, nullptr) == 1 && hashLength == 16;
    EVP_CIPHER_CTX* ctx = ok ? EVP_CIPHER_CTX_new() : nullptr;
    for (int i = 0; ok && i < 3; ++i) {
      uint8_t desKey[8];
      SpreadDESKey(hash + 7 * i, desKey);
      int n = 0;
      ok = ctx != nullptr && EVP_EncryptInit_ex2(ctx, crypto.des, desKey, nullptr, nullptr) == 1 &&
           EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 && EVP_EncryptUpdate(ctx, out + 8 * i, &n, challenge, 8) == 1 &&
           n == 8;
      OPENSSL_cleanse(desKey, sizeof desKey);
    }
    EVP_CIPHER_CTX_free(ctx);
    OPENSSL_cleanse(hash, sizeof hash);
    ERR_clear_error();
    if (!ok) std::memset(out, 0, 24);
    return ok;
  }
};

std::mutex gCipherLock;
std::string gCipherList;  // empty: OpenSSL's default
std::string gCipherText;  // what SLGetCipherList answered last

std::string DefaultCipherList() {
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  std::string out;
  if (STACK_OF(SSL_CIPHER)* ciphers = ctx != nullptr ? SSL_CTX_get_ciphers(ctx) : nullptr)
    for (int i = 0; i < sk_SSL_CIPHER_num(ciphers); ++i) {
      if (!out.empty()) out += ':';
      out += SSL_CIPHER_get_name(sk_SSL_CIPHER_value(ciphers, i));
    }
  SSL_CTX_free(ctx);
  return out;
}

}  // namespace

ZKSLI_EXPORT void SLInitialize() {
  std::lock_guard<std::mutex> lock(gLegacyLock);
  if (gLegacy.context != nullptr) return;
  gLegacy.context = OSSL_LIB_CTX_new();
  if (gLegacy.context == nullptr) return;
  gLegacy.legacy = OSSL_PROVIDER_load(gLegacy.context, "legacy");
  gLegacy.standard = OSSL_PROVIDER_load(gLegacy.context, "default");
  gLegacy.md4 = EVP_MD_fetch(gLegacy.context, "MD4", nullptr);
  gLegacy.des = EVP_CIPHER_fetch(gLegacy.context, "DES-ECB", nullptr);
  ERR_clear_error();
}

ZKSLI_EXPORT void SLRelease() {
  std::lock_guard<std::mutex> lock(gLegacyLock);
  EVP_MD_free(gLegacy.md4);
  EVP_CIPHER_free(gLegacy.des);
  if (gLegacy.legacy != nullptr) OSSL_PROVIDER_unload(gLegacy.legacy);
  if (gLegacy.standard != nullptr) OSSL_PROVIDER_unload(gLegacy.standard);
  OSSL_LIB_CTX_free(gLegacy.context);
  gLegacy = {};
}

ZKSLI_EXPORT zksli::RSAKey* SLCTRSAKey(int32_t bits) { return new KeyObject(bits); }
ZKSLI_EXPORT void SLDTRSAKey(zksli::RSAKey* key) { delete key; }
ZKSLI_EXPORT zksli::CertificateRequest* SLCTx509CSR() { return new RequestObject(); }
ZKSLI_EXPORT void SLDTx509CSR(zksli::CertificateRequest* request) { delete request; }
ZKSLI_EXPORT zksli::Digest* SLCTDigest() { return new DigestObject(); }
#ifndef ZKSLI_WITHOUT_DIGEST_DELETE
ZKSLI_EXPORT void SLDTDigest(zksli::Digest* digest) { delete digest; }
#endif
ZKSLI_EXPORT zksli::SSLSocket* SLCTSSLSocket() { return new SocketObject(-1); }
ZKSLI_EXPORT void SLDTSSLSocket(zksli::SSLSocket* socket) { delete socket; }
ZKSLI_EXPORT zksli::Certificate* SLCTx509(int32_t) { return new CertificateObject(); }
ZKSLI_EXPORT void SLDTx509(zksli::Certificate* certificate) { delete certificate; }
ZKSLI_EXPORT zksli::SSLSocket* SLCTSSLSocketFromSock(int descriptor) { return new SocketObject(descriptor); }
ZKSLI_EXPORT zksli::NTLM* SLCTNtlm() { return new NTLMObject(); }
ZKSLI_EXPORT void SLDTNtlm(zksli::NTLM* ntlm) { delete ntlm; }

ZKSLI_EXPORT const char* SLGetCipherList() {
  std::lock_guard<std::mutex> lock(gCipherLock);
  gCipherText = gCipherList.empty() ? DefaultCipherList() : gCipherList;
  return gCipherText.c_str();
}

// A list OpenSSL cannot read leaves the current one; none restores the default.
ZKSLI_EXPORT void SLSetCipherList(const char* list) {
  std::string text = list != nullptr ? list : "";
  if (!text.empty()) {
    SSL_CTX* probe = SSL_CTX_new(TLS_server_method());
    const bool ok = probe != nullptr && SSL_CTX_set_cipher_list(probe, text.c_str()) == 1;
    SSL_CTX_free(probe);
    ERR_clear_error();
    if (!ok) return;
  }
  std::lock_guard<std::mutex> lock(gCipherLock);
  gCipherList = std::move(text);
}
