// Older password digests and the check of a password against a user's stored form.
#include "design/toolbox/security/PasswordDigest.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <vector>

#include "core/base/streams/VChecksumMD5.h"
#include "design/toolbox/security/ISecurityHost.h"
#include "design/toolbox/security/PasswordRecord.h"
#include "design/toolbox/security/VSecurityItem.h"

std::string EncodeBase64Text(const uint8_t* bytes, size_t size) {
  std::string out(4 * ((size + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes, int(size));
  out.resize(size_t(n));
  return out;
}

namespace {

mosa::VString DigestText(const uint8_t* digest) {
  mosa::VString text;
  text.FromUTF8(EncodeBase64Text(digest, oldmosa::VChecksumMD5::kDigestSize));
  return text;
}

// Equal lengths compared in constant time.
bool SameText(const mosa::VString& a, const mosa::VString& b) {
  return a.GetLength() == b.GetLength() &&
         CRYPTO_memcmp(a.GetCPointer(), b.GetCPointer(), size_t(a.GetLength()) * sizeof(mosa::UniChar)) == 0;
}

bool PasswordMatchesDigest(const mosa::VString& password, const mosa::VString& stored) {
  mosa::VString digest;
  ComputePasswordDigest(password, digest);
  const bool same = CompareDigests(digest, stored);
  digest.Clear();
  return same;
}

}  // namespace

void ComputePasswordDigest(const mosa::VString& password, mosa::VString& digest) {
  digest.Clear();
  if (password.IsEmpty()) return;
  std::vector<uint8_t> bytes;
  bytes.reserve(size_t(password.GetLength()) * 2 + 2);
  for (mosa::UniChar c : password.View()) {
    bytes.push_back(uint8_t(c >> 8));
    bytes.push_back(uint8_t(c & 0xFF));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  uint8_t out[oldmosa::VChecksumMD5::kDigestSize] = {};
  oldmosa::VChecksumMD5 md5;
  // The checksum takes at most 65535 bytes per update.
  for (size_t at = 0; at < bytes.size(); at += 0xFFFF)
    md5.Update(bytes.data() + at, int32_t(std::min<size_t>(0xFFFF, bytes.size() - at)));
  md5.Final(out);
  OPENSSL_cleanse(bytes.data(), bytes.size());
  digest = DigestText(out);
  OPENSSL_cleanse(out, sizeof(out));
}

bool CompareDigests(const mosa::VString& candidate, const mosa::VString& stored) {
  if (candidate.IsEmpty()) return stored.IsEmpty();
  if (stored.IsEmpty()) return false;
  if (SameText(candidate, stored)) return true;
  static const char kPrefix[] = "flex(&h";
  if (candidate.GetLength() != 40 || candidate[39] != u')') return false;
  for (int32_t i = 0; i < 7; ++i)
    if (candidate[i] != mosa::UniChar(kPrefix[i])) return false;
  uint8_t bytes[16];
  for (int32_t i = 0; i < 32; ++i) {
    const int32_t c = candidate[7 + i];
    const int32_t v = c <= '9' ? c - 48 : c - 87;
    if (v < 0 || v > 15) return false;
    bytes[i / 2] = uint8_t(i % 2 == 0 ? v << 4 : (bytes[i / 2] | v));
  }
  return SameText(DigestText(bytes), stored);
}

EPasswordCheck CheckUserPassword(const mosa::VValueBag& user, const mosa::VString* password) {
  const mosa::VString none;
  const mosa::VString& given = password != nullptr ? *password : none;
  mosa::VString stored;
  if (user.GetString(SecurityKeys::password, stored)) {
    if (stored.IsEmpty()) return given.IsEmpty() ? EPasswordCheck::kAccepted : EPasswordCheck::kRefused;
    if (password == nullptr || given.IsEmpty()) return EPasswordCheck::kRefused;
    VPasswordRecord record;
    if (ParsePasswordRecord(stored.ToUTF8(), record)) {
      bool good = false;
      RunSecurityWork([&] { good = VerifyPasswordRecord(record, given); });
      return good ? EPasswordCheck::kAccepted : EPasswordCheck::kRefused;
    }
    return PasswordMatchesDigest(given, stored) ? EPasswordCheck::kAcceptedOldForm : EPasswordCheck::kRefused;
  }
  mosa::VString clear;
  if (!user.GetString(SecurityKeys::clear_password, clear) || clear.IsEmpty())
    return given.IsEmpty() ? EPasswordCheck::kAccepted : EPasswordCheck::kRefused;
  if (password == nullptr || given.IsEmpty()) return EPasswordCheck::kRefused;
  return SameText(given, clear) ? EPasswordCheck::kAcceptedOldForm : EPasswordCheck::kRefused;
}

bool VSecurityItem::GetPasswordDigest(const VSecurityItem& user, mosa::VString& digest) {
  digest.Clear();
  const mosa::VValueBag& bag = *user.GetBag();
  if (bag.GetString(SecurityKeys::password, digest)) return !digest.IsEmpty();
  mosa::VString clear;
  if (bag.GetString(SecurityKeys::clear_password, clear)) ComputePasswordDigest(clear, digest);
  return !digest.IsEmpty();
}

bool VSecurityItem::CheckPassword(const VSecurityItem& user, const mosa::VString* password) {
  return CheckUserPassword(*user.GetBag(), password) != EPasswordCheck::kRefused;
}

bool VSecurityItem::SetPassword(VSecurityItem& user, const mosa::VString& password, uint32_t iterations) {
  // Only the hashing leaves this thread; the bag is changed here.
  std::string text;
  bool made = true;
  if (!password.IsEmpty()) {
    VPasswordRecord record;
    RunSecurityWork([&] { made = MakePasswordRecord(password, record, iterations); });
    if (!made) return false;
    text = FormatPasswordRecord(record);
  }
  StorePasswordText(*user.GetBag(), text);
  return true;
}
