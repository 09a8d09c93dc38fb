// Stand-in users and groups of a structure.
#include "app/utilities/StructureSecurity.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "core/base/memory/PseudoResourceBlocks.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VConstPtrStream.h"
#include "platform/mosa/core/VPtrStream.h"
#include "platform/mosa/core/VValueBag.h"

namespace {
constexpr ResType kUsersType = mosa::FourCC("pass");
constexpr int kRounds = 100000;

std::string Hex(const uint8_t* b, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += kDigits[b[i] >> 4];
    out += kDigits[b[i] & 15];
  }
  return out;
}

bool Unhex(const std::string& text, std::vector<uint8_t>& out) {
  if (text.size() % 2 != 0 || text.size() > 256) return false;
  out.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    auto v = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    int hi = v(text[i]), lo = v(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(uint8_t(hi << 4 | lo));
  }
  return true;
}

bool Derive(const std::string& password, const std::vector<uint8_t>& salt, int rounds, uint8_t (&out)[32]) {
  return PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), salt.data(), int(salt.size()), rounds, EVP_sha256(),
                           sizeof out, out) == 1;
}

// Whether the password matches the record ("pbkdf2-sha256$rounds$salt$hash").
bool Matches(const std::string& record, const std::string& password) {
  const std::string prefix = "pbkdf2-sha256$";
  if (record.compare(0, prefix.size(), prefix) != 0) return false;
  size_t a = record.find('$', prefix.size());
  size_t b = a == std::string::npos ? a : record.find('$', a + 1);
  if (b == std::string::npos) return false;
  int rounds = 0;
  for (size_t i = prefix.size(); i < a; ++i) {
    if (record[i] < '0' || record[i] > '9' || rounds > 10000000) return false;
    rounds = rounds * 10 + (record[i] - '0');
  }
  std::vector<uint8_t> salt, hash;
  if (rounds < 1000 || !Unhex(record.substr(a + 1, b - a - 1), salt) || !Unhex(record.substr(b + 1), hash) ||
      hash.size() != 32 || salt.empty())
    return false;
  uint8_t got[32];
  return Derive(password, salt, rounds, got) && CRYPTO_memcmp(got, hash.data(), 32) == 0;
}
}  // namespace

void VSecurityManager::SetDefaults() {
  fUsers = {{1, "Designer", false}};
  fModified = true;
}

int16_t VSecurityManager::SaveModifiedParts() {
  if (!fModified) return 0;
  mosa::VValueBag bag;
  for (const User& u : fUsers) {
    auto* user = new mosa::VValueBag;
    user->SetLong("number", u.number);
    user->SetString("name", mosa::VString(u.name.c_str()));
    user->SetBool("has_password", u.hasPassword);
    if (!u.passwordRecord.empty()) user->SetString("password", mosa::VString(u.passwordRecord.c_str()));
    bag.AddElement("user", user);
    user->Release();
  }
  mosa::VPtrStream stream;
  stream.OpenWriting();
  const mosa::VError err = bag.WriteToStream(&stream);
  stream.CloseWriting();
  if (err != mosa::VE_OK) return -1;
  const int16_t r = oldmosa::SetContainerResourceData(fContainer, kUsersType, 0, stream.GetDataPtr(),
                                                      int32_t(stream.GetDataSize()));
  if (r == 0) fModified = false;
  return r;
}

bool VSecurityManager::Load() {
  Handle copy = nullptr;
  if (oldmosa::GetContainerResourceCopy(fContainer, kUsersType, 0, &copy) != 0 || copy == nullptr) return false;
  mosa::VValueBag bag;
  mosa::VConstPtrStream stream(*copy, GetHandleSize(copy));
  stream.OpenReading();
  const mosa::VError err = bag.ReadFromStream(&stream);
  stream.CloseReading();
  DisposeHandle(copy);
  if (err != mosa::VE_OK) return false;
  fUsers.clear();
  if (const mosa::VBagArray* users = bag.GetElements("user")) {
    for (int32_t i = 1; i <= users->GetCount(); ++i) {
      User u{0, "", false};
      mosa::VString name;
      users->GetNth(i)->GetLong("number", u.number);
      users->GetNth(i)->GetString("name", name);
      users->GetNth(i)->GetBool("has_password", u.hasPassword);
      mosa::VString record;
      if (users->GetNth(i)->GetString("password", record)) u.passwordRecord = record.ToUTF8();
      u.name = name.ToUTF8();
      fUsers.push_back(u);
    }
  }
  return !fUsers.empty();
}

bool VSecurityManager::IsPasswordSystemOff() const {
  if (fUsers.empty()) return true;
  for (const User& u : fUsers)
    if (u.number == 1) return !u.hasPassword;
  return true;
}

bool VSecurityManager::GetUserName(int32_t number, std::string& name) const {
  for (const User& u : fUsers)
    if (u.number == number) {
      name = u.name;
      return true;
    }
  name.clear();
  return false;
}

void VSecurityManager::AddUser(int32_t number, const std::string& name, bool hasPassword) {
  fUsers.push_back({number, name, hasPassword});
  fModified = true;
}

bool VSecurityManager::SetPassword(int32_t number, const std::string& password) {
  for (User& u : fUsers) {
    if (u.number != number) continue;
    if (password.empty()) {
      u.hasPassword = false;
      u.passwordRecord.clear();
    } else {
      std::vector<uint8_t> salt(16);
      uint8_t hash[32];
      if (RAND_bytes(salt.data(), int(salt.size())) != 1 || !Derive(password, salt, kRounds, hash)) return false;
      u.hasPassword = true;
      u.passwordRecord = "pbkdf2-sha256$" + std::to_string(kRounds) + "$" + Hex(salt.data(), salt.size()) + "$" +
                         Hex(hash, sizeof hash);
    }
    fModified = true;
    return true;
  }
  return false;
}

VSecurityToken* VSecurityManager::OpenToken(const std::string& name, const std::string& password) const {
  for (const User& u : fUsers) {
    if (u.name != name) continue;
    bool ok = u.hasPassword ? Matches(u.passwordRecord, password) : password.empty();
    return ok ? new VSecurityToken(u.number, {}) : nullptr;
  }
  return nullptr;
}

void VSecurityManager::AddGroup(int16_t number, const std::string& name) { fGroups.push_back({number, name}); }

void VSecurityManager::RemoveGroup(int16_t number) {
  for (auto it = fGroups.begin(); it != fGroups.end(); ++it)
    if (it->number == number) {
      fGroups.erase(it);
      return;
    }
}

bool VSecurityManager::HasGroup(int16_t number) const {
  for (const Group& g : fGroups)
    if (g.number == number) return true;
  return false;
}

int16_t VSecurityManager::GetDesignAccessGroup() {
  if (fDesignAccessGroup != 0 && !HasGroup(fDesignAccessGroup)) fDesignAccessGroup = 0;
  return fDesignAccessGroup;
}

// The toolbox sees a token as the user of a process: the pointer to its reference-counted part.
const VSecurityToken* VSecurityToken::FromContext(const mosa::IRefCountable* context) {
  return dynamic_cast<const VSecurityToken*>(context);
}

const VSecurityToken* VSecurityToken::FromUser(const oldmosa::VZkUser* user) {
  return FromContext(reinterpret_cast<const mosa::IRefCountable*>(user));
}

const oldmosa::VZkUser* VSecurityToken::AsUser() const {
  return reinterpret_cast<const oldmosa::VZkUser*>(static_cast<const mosa::IRefCountable*>(this));
}
