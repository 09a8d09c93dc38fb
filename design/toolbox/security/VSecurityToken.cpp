// Process identities.
#include "design/toolbox/security/VSecurityToken.h"

#include <openssl/crypto.h>

#include "design/toolbox/security/ISecurityHost.h"
#include "design/toolbox/security/VSecurityManager.h"

bool VSecurityToken::IsInGroup(int32_t group) const {
  ISecurityHost* host = GetSecurityHost();
  VSecurityManager* manager = host != nullptr ? host->GetCurrentSecurityManager() : nullptr;
  if (manager != nullptr) manager->ReloadChangedParts();
  if (fInfo == nullptr) return false;
  if (fInfo->IsInAllGroups() || group == 0) return true;
  return manager != nullptr && manager->IsMemberOfGroup(group, fUser);
}

const VSecurityToken* VSecurityToken::FromContext(const mosa::IRefCountable* context) {
  return dynamic_cast<const VSecurityToken*>(context);
}

// The class library sees a token as the user of a process: the pointer to its counted part.
const VSecurityToken* VSecurityToken::FromUser(const oldmosa::VZkUser* user) {
  return FromContext(reinterpret_cast<const mosa::IRefCountable*>(user));
}

const oldmosa::VZkUser* VSecurityToken::AsUser() const {
  return reinterpret_cast<const oldmosa::VZkUser*>(static_cast<const mosa::IRefCountable*>(this));
}

namespace {
bool AdmitsAllGroups(int32_t user, VSecurityManager* manager) {
  return user == 0 || user == kDesignerID || (manager != nullptr && manager->CountUsers(kDesignerSide) == 0);
}
}  // namespace

VSecurityToken_Zk::VSecurityToken_Zk(int32_t user, VSecurityManager* manager)
    : VSecurityToken(user, new VSecurityToken_ZkInfo(user, AdmitsAllGroups(user, manager))), fManager(manager) {}

VSecurityToken_Zk::~VSecurityToken_Zk() {
  if (fServerProof.GetLength() > 0) {
    int32_t capacity = 0;
    if (mosa::UniChar* units = fServerProof.GetCPointerForWrite(&capacity))
      OPENSSL_cleanse(units, size_t(fServerProof.GetLength()) * sizeof(mosa::UniChar));
  }
}

bool VSecurityToken_Zk::IsDesigner() const { return GetUserID() == 0 || GetUserID() == kDesignerID; }

bool VSecurityToken_Zk::IsAdministrator() const { return GetUserID() >= 0 && GetUserID() <= kAdministratorID; }

int32_t VSecurityToken_Zk::GetDefaultOwner() const {
  if (fManager == nullptr) return 0;
  VUser* user = fManager->RetainUser(GetUserID());
  if (user == nullptr) return 0;
  const int32_t owner = user->GetLong(SecurityKeys::default_owner);
  user->Release();
  return owner;
}

bool VSecurityToken_Zk::CheckPassword(bool passwordSystemOff, const mosa::VString& password, bool passwordIsDigest) {
  return fManager != nullptr && fManager->CheckProviderPassword(passwordSystemOff, GetUserID(), password, passwordIsDigest);
}

bool VSecurityToken_Zk::ChangePassword(const mosa::VString& password) {
  // Without a manager or a user nothing is changed: false.
  if (fManager == nullptr) return false;
  VUser* user = fManager->RetainUser(GetUserID());
  if (user == nullptr) return false;
  VUser::SetPassword(*user, password, fManager->GetPasswordIterations());
  user->Release();
  fManager->GetProvider(GetUserID())->SetModified();
  fManager->SaveModifiedParts();
  return true;
}

bool VSecurityToken_Zk::GetUserName(mosa::VString& name) const {
  name.Clear();
  return fManager != nullptr && fManager->GetUserName(GetUserID(), name);
}
