// Process identities.
#include "design/toolbox/security/VSecurityToken.h"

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
    : VSecurityToken(user, new VSecurityToken_ZkInfo(user, AdmitsAllGroups(user, manager))) {}
