// Passwords, tokens and logins of a database's users.
#include <openssl/crypto.h>

#include "design/toolbox/security/PasswordDigest.h"
#include "design/toolbox/security/VSecurityManager.h"
#include "platform/mosa/core/VTime.h"

namespace {

int32_t gWebDefaultUser = 1;

// Process kinds that share a login of scope 1.
bool SharesLogin(int32_t kind) {
  switch (kind) {
    case -9: case -8: case -7: case -6: case -2: case -1: case 2: case 3: case 4:
      return true;
    default:
      return false;
  }
}

}  // namespace

void VSecurityManager::SetWebDefaultUser(int32_t user) { gWebDefaultUser = user; }
int32_t VSecurityManager::GetWebDefaultUser() { return gWebDefaultUser; }

bool VSecurityManager::CheckProviderPassword(bool passwordSystemOff, int32_t id, const mosa::VString& password,
                                             bool /*passwordIsDigest*/) {
  if (passwordSystemOff) return FindUser(id) != nullptr;
  // Retained: other processes run while the password is hashed.
  VUser* user = RetainUser(id);
  if (user == nullptr) return false;
  const EPasswordCheck result = CheckUserPassword(*user->GetBag(), &password);
  if (result == EPasswordCheck::kAcceptedOldForm && IsWritable() && !IsRemote()) {
    // The older form goes: a salted record takes its place, saved at once.
    if (VUser::SetPassword(*user, password, fIterations) && FindUser(id) == user) {
      GetProvider(id)->SetModified();
      SaveModifiedParts();
    }
  }
  user->Release();
  return result != EPasswordCheck::kRefused;
}

VSecurityToken_Zk* VSecurityManager::MakeProviderToken(bool allow, int32_t user) {
  return allow ? new VSecurityToken_Zk(user, this) : nullptr;
}

VSecurityToken_Zk* VSecurityManager::OpenProviderToken(bool passwordSystemOff, int32_t user,
                                                       const mosa::VString& password, bool passwordIsDigest) {
  if (FindUser(user) == nullptr) return nullptr;
  VSecurityToken_Zk* token = MakeProviderToken(true, user);
  if (!token->CheckPassword(passwordSystemOff, password, passwordIsDigest)) {
    token->Release();
    return nullptr;
  }
  return token;
}

VSecurityToken_Zk* VSecurityManager::RetainToken(int32_t user, const mosa::VString& password, bool passwordIsDigest) {
  const bool off = IsPasswordSystemOff();
  VSecurityToken_Zk* token = nullptr;
  auto cached = fTokens.find(user);
  if (cached != fTokens.end()) {
    token = cached->second;
    if (!token->CheckPassword(off, password, passwordIsDigest)) return nullptr;
  } else {
    token = OpenProviderToken(off, user, password, passwordIsDigest);
    if (token == nullptr) return nullptr;
    // Another process may have cached one while this one was checked.
    auto [slot, added] = fTokens.emplace(user, token);
    if (!added) {
      token->Release();
      token = slot->second;
    }
  }
  // A client's server decides at login: the token carries the password there.
  if (IsRemote()) token->SetServerProof(password);
  token->Retain();
  return token;
}

VSecurityToken_Zk* VSecurityManager::OpenToken(const mosa::VString& name, const mosa::VString& password,
                                               bool passwordIsDigest, int16_t* status, bool /*unused*/) {
  VUser* user = FindUserByName(name);
  if (user == nullptr || user->GetID() == 0) {
    if (status != nullptr) *status = 1;
    return nullptr;
  }
  VSecurityToken_Zk* token = RetainToken(user->GetID(), password, passwordIsDigest);
  if (status != nullptr) *status = token != nullptr ? 0 : 2;
  return token;
}

VSecurityToken_Zk* VSecurityManager::RetainDefaultToken() {
  const int32_t user = gWebDefaultUser;
  // Under a password system the web user is never the Designer nor the Administrator.
  if (!IsPasswordSystemOff() && user >= 0 && user <= kAdministratorID) return nullptr;
  return RetainToken(user, mosa::VString(), false);
}

bool VSecurityManager::LoginToken(VSecurityToken* token, int32_t scope, bool skipServer) {
  if (token == nullptr) return false;
  VUser* user = RetainUser(token->GetUserID());
  if (user == nullptr) return false;
  if (!skipServer && IsRemote()) {
    auto* own = dynamic_cast<VSecurityToken_Zk*>(token);
    const int16_t answer =
        fDatabase->AskServerLogin(user->GetName(), own != nullptr ? own->GetServerProof() : mosa::VString());
    if (answer != 0) {
      user->Release();
      return false;
    }
  }
  ISecurityHost* host = GetSecurityHost();
  if (host != nullptr) {
    host->SetCurrentProcessToken(token);
    if (scope == 1) host->SetOtherProcessesToken(token, &SharesLogin);
  }
  if (!IsRemote() && IsWritable()) {
    mosa::VValueBag& bag = *user->GetBag();
    const mosa::VTime now = mosa::VTime::Now();
    mosa::VTime last;
    if (!bag.GetTime(SecurityKeys::last_use_time, last) || last.GetMilliseconds() != now.GetMilliseconds())
      bag.SetTime(SecurityKeys::last_use_time, now);
    bag.SetLong(SecurityKeys::use_count, user->GetLong(SecurityKeys::use_count) + 1);
    GetProvider(user->GetID())->SetModified();
  }
  user->Release();
  return true;
}

bool VSecurityManager::GetUserNameAndDigest(int32_t user, mosa::VString& name, mosa::VString& digest) {
  digest.Clear();
  return GetUserName(user, name);
}

void VSecurityManager::ReleaseTokens() {
  std::map<int32_t, VSecurityToken_Zk*> tokens;
  tokens.swap(fTokens);
  for (auto& [id, token] : tokens) {
    token->Detach();
    token->Release();
  }
}

void ClearCurrentProcessToken() {
  if (ISecurityHost* host = GetSecurityHost()) host->SetCurrentProcessToken(nullptr);
}
