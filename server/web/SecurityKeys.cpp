// RSA keys, BLOB encryption and certificate requests over OpenSSL; the NTLM response from the
// SSL library.
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/decoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <climits>
#include <cstring>
#include <vector>

#include "language/runtime/CommandCalls.h"
#include "language/runtime/ProcessScheduler.h"
#include "language/values/LanguageErrors.h"
#include "server/web/Security.h"

namespace seckeys {

constexpr int16_t kErrKeyService = 113;  // of the language's error-message list, code 1
constexpr int32_t kDefaultKeyBits = 512;
constexpr size_t kPEMBufferSize = 2048;
constexpr size_t kMaxEntryBytes = 254;

struct KeyFree {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

void RaiseKeyError(CommandCallBlock& call) {
  if (call.block != nullptr) ThrowErrorFromListAndSetError(call.block, kErrKeyService, 1);
}

// The bytes of BLOB parameter n; false when it is absent or not a BLOB.
bool ReadBlob(CommandCallBlock& call, int32_t n, std::vector<uint8_t>& out) {
  out.clear();
  if (call.Parameter(n) == nullptr || call.GetParameterKind(n) != kValueBlob) return false;
  VDataSource_blob_link blob(call, n, true);
  const int32_t size = blob.GetSize();
  if (size < 0) return false;
  out.resize(size_t(size));
  return size == 0 || blob.ReadBytes(0, out.data(), size) == 0;
}

void Wipe(std::vector<uint8_t>& bytes) {
  if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
}

// An RSA key read from PEM bytes: a private key, or a public key (either PEM form).
Key ReadKey(const std::vector<uint8_t>& pem, bool priv) {
  if (pem.empty() || pem.size() > INT_MAX) return nullptr;
  EVP_PKEY* key = nullptr;
  OSSL_DECODER_CTX* ctx = OSSL_DECODER_CTX_new_for_pkey(
      &key, "PEM", nullptr, "RSA", priv ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, nullptr, nullptr);
  const unsigned char* data = pem.data();
  size_t length = pem.size();
  if (ctx == nullptr || OSSL_DECODER_from_data(ctx, &data, &length) != 1) {
    EVP_PKEY_free(key);
    key = nullptr;
  }
  OSSL_DECODER_CTX_free(ctx);
  ERR_clear_error();
  return Key(key);
}

Key KeyFromParameter(CommandCallBlock& call, int32_t n, bool priv) {
  std::vector<uint8_t> pem;
  Key key = ReadBlob(call, n, pem) ? ReadKey(pem, priv) : nullptr;
  Wipe(pem);
  return key;
}

// The PEM text that write gives through a bounded buffer; false when it does not fit.
template <class Write>
bool WritePEM(Write write, std::vector<uint8_t>& out) {
  out.clear();
  BIO* bio = BIO_new(BIO_s_mem());
  bool ok = bio != nullptr && write(bio) == 1;
  if (ok) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    ok = size > 0 && size_t(size) <= kPEMBufferSize;
    if (ok) out.assign(data, data + size);
    if (size > 0) OPENSSL_cleanse(data, size_t(size));
  }
  BIO_free(bio);
  ERR_clear_error();
  return ok;
}

bool WriteParameter(CommandCallBlock& call, int32_t n, std::vector<uint8_t>& bytes) {
  const bool ok = call.SetBlobParameterFromBytes(n, bytes.data(), int32_t(bytes.size()));
  Wipe(bytes);
  return ok;
}

enum class Op { kPrivateEncrypt, kPublicEncrypt, kPrivateDecrypt, kPublicDecrypt };

// One PKCS#1 v1.5 block; 0 bytes on failure.
size_t RunBlock(EVP_PKEY* key, Op op, const uint8_t* in, size_t n, uint8_t* out, size_t capacity) {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr);
  size_t length = capacity;
  int ok = 0;
  if (ctx != nullptr) {
    switch (op) {
      case Op::kPrivateEncrypt: ok = EVP_PKEY_sign_init(ctx); break;
      case Op::kPublicEncrypt: ok = EVP_PKEY_encrypt_init(ctx); break;
      case Op::kPrivateDecrypt: ok = EVP_PKEY_decrypt_init(ctx); break;
      case Op::kPublicDecrypt: ok = EVP_PKEY_verify_recover_init(ctx); break;
    }
    ok = ok == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1;
    if (ok) {
      switch (op) {
        case Op::kPrivateEncrypt: ok = EVP_PKEY_sign(ctx, out, &length, in, n); break;
        case Op::kPublicEncrypt: ok = EVP_PKEY_encrypt(ctx, out, &length, in, n); break;
        case Op::kPrivateDecrypt: ok = EVP_PKEY_decrypt(ctx, out, &length, in, n); break;
        case Op::kPublicDecrypt: ok = EVP_PKEY_verify_recover(ctx, out, &length, in, n); break;
      }
    }
  }
  EVP_PKEY_CTX_free(ctx);
  ERR_clear_error();
  return ok == 1 && length <= capacity ? length : 0;
}

// The data through the key in blocks (k - 11 bytes in, k out when encrypting; k in when
// decrypting) into at most capacity bytes; false on any failure.
bool RunBlocks(EVP_PKEY* key, Op op, const std::vector<uint8_t>& in, size_t capacity, std::vector<uint8_t>& out) {
  out.clear();
  const int size = EVP_PKEY_get_size(key);
  if (size <= 11 || in.empty()) return false;
  const size_t k = size_t(size);
  const bool encrypting = op == Op::kPrivateEncrypt || op == Op::kPublicEncrypt;
  const size_t step = encrypting ? k - 11 : k;
  if (!encrypting && in.size() % k != 0) return false;
  std::vector<uint8_t> block(k);
  for (size_t at = 0; at < in.size(); at += step) {
    const size_t n = std::min(step, in.size() - at);
    const size_t got = RunBlock(key, op, in.data() + at, n, block.data(), block.size());
    if (got == 0 || out.size() + got > capacity) {
      Wipe(block);
      Wipe(out);
      out.clear();
      return false;
    }
    out.insert(out.end(), block.begin(), block.begin() + ptrdiff_t(got));
    SchedulerYieldIfDue();
  }
  Wipe(block);
  return true;
}

size_t EncryptedCapacity(EVP_PKEY* key, size_t length) {
  const int64_t size = Security::GetEncryptedSize(EVP_PKEY_get_size(key), int64_t(length));
  return size < 0 ? 0 : size_t(size);
}

// The texts of the subject: UTF-8 cut to at most 254 bytes on a character boundary.
std::string SubjectBytes(const mosa::VString& text) {
  std::string utf8 = text.ToUTF8();
  const size_t zero = utf8.find('\0');
  if (zero != std::string::npos) utf8.resize(zero);
  if (utf8.size() > kMaxEntryBytes) {
    size_t cut = kMaxEntryBytes;
    while (cut > 0 && (uint8_t(utf8[cut]) & 0xC0) == 0x80) --cut;
    utf8.resize(cut);
  }
  return utf8;
}

bool IsTextArrayKind(uint8_t kind) {
  return kind == kValueTextArray || kind == kValueStringArray || kind == kValueUnicodeArray;
}

}  // namespace seckeys

int64_t Security::GetEncryptedSize(int32_t keyBytes, int64_t length) {
  if (keyBytes <= 11 || length < 0) return -1;
  const int64_t k = keyBytes;
  const int64_t size = length < k - 11 ? k + 11 : (length / (k - 11) + 1) * (k + 11);
  return size > INT32_MAX ? -1 : size;
}

bool Security::GenerateKeyPair(CommandCallBlock& call) {
  using namespace seckeys;
  int32_t bits = 0;
  if (call.Parameter(3) == nullptr || !call.TryGetLongParameter(3, bits) || bits == 0) bits = kDefaultKeyBits;
  if (bits < 512 || bits > 16384) {
    RaiseKeyError(call);
    return false;
  }
  Key key(EVP_RSA_gen(unsigned(bits)));
  ERR_clear_error();
  std::vector<uint8_t> priv, pub;
  if (!key || !WritePEM([&](BIO* b) { return PEM_write_bio_PrivateKey_traditional(b, key.get(), nullptr, nullptr, 0, nullptr, nullptr); }, priv) ||
      !WritePEM([&](BIO* b) { return PEM_write_bio_PUBKEY(b, key.get()); }, pub)) {
    Wipe(priv);
    RaiseKeyError(call);
    return false;
  }
  const bool ok = WriteParameter(call, 1, priv);
  return WriteParameter(call, 2, pub) && ok;
}

bool Security::EncryptBlob(CommandCallBlock& call) {
  using namespace seckeys;
  Key priv = KeyFromParameter(call, 2, true);
  std::vector<uint8_t> data, stage, out;
  if (!priv || !ReadBlob(call, 1, data) || data.empty()) {
    RaiseKeyError(call);
    return false;
  }
  bool ok;
  if (call.Parameter(3) == nullptr) {
    ok = RunBlocks(priv.get(), Op::kPrivateEncrypt, data, EncryptedCapacity(priv.get(), data.size()), out);
  } else {
    Key pub = KeyFromParameter(call, 3, false);
    ok = pub && RunBlocks(priv.get(), Op::kPrivateEncrypt, data, EncryptedCapacity(priv.get(), data.size()), stage) &&
         RunBlocks(pub.get(), Op::kPublicEncrypt, stage, EncryptedCapacity(pub.get(), stage.size()), out);
  }
  Wipe(data);
  if (!ok) {
    RaiseKeyError(call);
    return false;
  }
  out.insert(out.begin(), {1, 2, 0});
  return call.SetBlobParameterFromBytes(1, out.data(), int32_t(out.size()));
}

bool Security::DecryptBlob(CommandCallBlock& call) {
  using namespace seckeys;
  Key pub = KeyFromParameter(call, 2, false);
  std::vector<uint8_t> data, stage, out;
  const size_t header = ReadBlob(call, 1, data) && data.size() > 1 && data[1] == 2 ? 3 : 4;
  if (!pub || data.size() <= header) {
    RaiseKeyError(call);
    return false;
  }
  data.erase(data.begin(), data.begin() + ptrdiff_t(header));
  bool ok;
  if (call.Parameter(3) == nullptr) {
    ok = RunBlocks(pub.get(), Op::kPublicDecrypt, data, data.size(), out);
  } else {
    Key priv = KeyFromParameter(call, 3, true);
    ok = priv && RunBlocks(priv.get(), Op::kPrivateDecrypt, data, data.size(), stage) &&
         RunBlocks(pub.get(), Op::kPublicDecrypt, stage, stage.size(), out);
    Wipe(stage);
  }
  if (!ok) {
    RaiseKeyError(call);
    return false;
  }
  return WriteParameter(call, 1, out);
}

bool Security::GenerateCertificateRequest(CommandCallBlock& call) {
  using namespace seckeys;
  if (call.GetParameterKind(3) != kValueLongArray) return call.Report(kSourceWrongKind, kValueLongArray);
  if (!IsTextArrayKind(call.GetParameterKind(4))) return call.Report(kSourceWrongKind, kValueTextArray);
  VDataSource_array_link codes(call, 3), texts(call, 4);
  const int32_t count = codes.GetCount();
  if (count < 1 || texts.GetCount() != count) {
    RaiseKeyError(call);
    return false;
  }
  Key key = KeyFromParameter(call, 1, true);
  if (!key) return false;
  X509_REQ* request = X509_REQ_new();
  X509_NAME* subject = request != nullptr ? X509_REQ_get_subject_name(request) : nullptr;
  bool ok = subject != nullptr && X509_REQ_set_version(request, 0) == 1;
  for (int32_t i = 1; ok && i <= count; ++i) {
    int32_t code = 0;
    mosa::VString text;
    ok = codes.GetLongElement(i, code) == 0 && texts.GetTextElement(i, text) == 0;
    const std::string bytes = ok ? SubjectBytes(text) : std::string();
    ok = ok && X509_NAME_add_entry_by_NID(subject, code, MBSTRING_UTF8,
                                          reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()), -1,
                                          0) == 1;
  }
  ok = ok && X509_REQ_set_pubkey(request, key.get()) == 1 && X509_REQ_sign(request, key.get(), EVP_sha256()) > 0;
  std::vector<uint8_t> pem;
  ok = ok && WritePEM([&](BIO* b) { return PEM_write_bio_X509_REQ(b, request); }, pem);
  X509_REQ_free(request);
  ERR_clear_error();
  return ok && WriteParameter(call, 2, pem);
}

bool Security::ComputeNTLMResponse(const uint8_t* password, size_t length, const uint8_t challenge[8],
                                   uint8_t out[24]) {
  if (!IsSecurityLoaded()) LoadSecurityBundle();
  const zksli::Entries* entries = GetSecurityEntries();
  zksli::NTLM* ntlm = entries != nullptr ? entries->SLCTNtlm() : nullptr;
  const bool ok = ntlm != nullptr && ntlm->NTResponse(password, length, challenge, out);
  if (ntlm != nullptr) entries->SLDTNtlm(ntlm);
  if (!ok) std::memset(out, 0, 24);
  return ok;
}
