// Salted password hash records (PBKDF2-HMAC-SHA256 through OpenSSL).
#include "design/toolbox/security/PasswordRecord.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "design/toolbox/security/PasswordDigest.h"
#include "design/toolbox/security/VSecurityItem.h"

namespace {

constexpr char kScheme[] = "pbkdf2-sha256";
constexpr size_t kHashSize = 32;
constexpr size_t kMinSalt = 16, kMaxSalt = 64, kSaltSize = 16;

std::string EncodeBase64(const std::vector<uint8_t>& bytes) { return EncodeBase64Text(bytes.data(), bytes.size()); }

// Strict Base64: whole groups of four, padding only at the end.
bool DecodeBase64(const std::string& text, std::vector<uint8_t>& out) {
  if (text.empty() || text.size() % 4 != 0 || text.size() > 4 * kMaxSalt) return false;
  size_t pad = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (c == '=') {
      if (i + 2 < text.size()) return false;
      ++pad;
    } else if ((!alnum && c != '+' && c != '/') || pad != 0) {
      return false;
    }
  }
  out.assign(3 * text.size() / 4, 0);
  if (EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), int(text.size())) < 0)
    return false;
  out.resize(out.size() - pad);
  return EncodeBase64(out) == text;  // one text per byte string
}

bool Hash(const mosa::VString& password, const std::vector<uint8_t>& salt, uint32_t iterations,
          std::vector<uint8_t>& out) {
  const std::string bytes = password.ToUTF8();
  out.assign(kHashSize, 0);
  return PKCS5_PBKDF2_HMAC(bytes.data(), int(bytes.size()), salt.data(), int(salt.size()), int(iterations),
                           EVP_sha256(), int(out.size()), out.data()) == 1;
}

}  // namespace

bool ParsePasswordRecord(const std::string& text, VPasswordRecord& record) {
  const std::string prefix = std::string(kScheme) + "$";
  if (text.compare(0, prefix.size(), prefix) != 0) return false;
  const size_t a = prefix.size();
  const size_t b = text.find('$', a);
  if (b == std::string::npos || b == a || b - a > 8) return false;
  const size_t c = text.find('$', b + 1);
  if (c == std::string::npos || text.find('$', c + 1) != std::string::npos) return false;
  uint64_t iterations = 0;
  for (size_t i = a; i < b; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    iterations = iterations * 10 + uint64_t(text[i] - '0');
  }
  if (iterations < 1 || iterations > kMaxPasswordIterations || text[a] == '0') return false;
  VPasswordRecord r;
  r.iterations = uint32_t(iterations);
  if (!DecodeBase64(text.substr(b + 1, c - b - 1), r.salt) || !DecodeBase64(text.substr(c + 1), r.hash)) return false;
  if (r.salt.size() < kMinSalt || r.salt.size() > kMaxSalt || r.hash.size() != kHashSize) return false;
  record = std::move(r);
  return true;
}

std::string FormatPasswordRecord(const VPasswordRecord& record) {
  return std::string(kScheme) + "$" + std::to_string(record.iterations) + "$" + EncodeBase64(record.salt) + "$" +
         EncodeBase64(record.hash);
}

bool MakePasswordRecord(const mosa::VString& password, VPasswordRecord& record, uint32_t iterations) {
  if (iterations < 1 || iterations > kMaxPasswordIterations) return false;
  VPasswordRecord r;
  r.iterations = iterations;
  r.salt.assign(kSaltSize, 0);
  if (RAND_bytes(r.salt.data(), int(r.salt.size())) != 1 || !Hash(password, r.salt, iterations, r.hash)) return false;
  record = std::move(r);
  return true;
}

bool VerifyPasswordRecord(const VPasswordRecord& record, const mosa::VString& password) {
  std::vector<uint8_t> hash;
  if (record.hash.size() != kHashSize || !Hash(password, record.salt, record.iterations, hash)) return false;
  return CRYPTO_memcmp(hash.data(), record.hash.data(), kHashSize) == 0;
}

bool StorePassword(mosa::VValueBag& user, const mosa::VString& clearPassword, uint32_t iterations) {
  std::string text;
  if (!clearPassword.IsEmpty()) {
    VPasswordRecord record;
    if (!MakePasswordRecord(clearPassword, record, iterations)) return false;
    text = FormatPasswordRecord(record);
  }
  StorePasswordText(user, text);
  return true;
}

void StorePasswordText(mosa::VValueBag& user, const std::string& text) {
  mosa::VString value;
  value.FromUTF8(text);
  user.SetString(SecurityKeys::password, value);
  user.RemoveAttribute(SecurityKeys::clear_password);
}

bool HasStoredPassword(const mosa::VValueBag& user) {
  mosa::VString text;
  if (user.GetString(SecurityKeys::password, text)) return !text.IsEmpty();
  return user.GetString(SecurityKeys::clear_password, text) && !text.IsEmpty();
}
