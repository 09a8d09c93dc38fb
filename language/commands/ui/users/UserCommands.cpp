// Current user (182): the name of the current process's user.
#include "language/commands/ui/users/UserCommands.h"

#include "design/toolbox/security/ISecurityHost.h"
#include "design/toolbox/security/VSecurityManager.h"
#include "design/toolbox/security/VSecurityToken.h"
#include "language/runtime/CommandCalls.h"
#include "language/runtime/CommandDispatcher.h"
#include "language/runtime/LanguageProcesses.h"

namespace {

constexpr int32_t kCommandCurrentUser = 182;

// The token of a process record that has not ended; null otherwise.
const VSecurityToken* UserTokenOf(const taskuser* record) {
  return record != nullptr && !record->ended ? VSecurityToken::FromContext(record->inherited) : nullptr;
}

VSecurityManager* CurrentSecurityManager() {
  ISecurityHost* host = GetSecurityHost();
  return host != nullptr ? host->GetCurrentSecurityManager() : nullptr;
}

void UserCurrentUser(CommandCallBlock& call, int32_t) {
  mosa::VString name;
  GetCurrentProcessUserName(name);
  call.SetTextResult(name);
}

}  // namespace

int32_t GetCurrentProcessUserID() {
  VSecurityManager* manager = CurrentSecurityManager();
  if (manager == nullptr) return 0;
  if (const VSecurityToken* token = UserTokenOf(GetCurrentProcessRecord())) return token->GetUserID();
  if (manager->IsPasswordSystemOff()) return kDesignerID;
  if (CountProcessRecords() == 0) return 0;
  // Under a password system a first process that has ended names no user.
  const VSecurityToken* first = UserTokenOf(dynamic_cast<taskuser*>(GetProcessTableRecord(1)));
  return first != nullptr ? first->GetUserID() : 0;
}

void GetCurrentProcessUserName(mosa::VString& name) {
  name.Clear();
  VSecurityManager* manager = CurrentSecurityManager();
  const int32_t user = GetCurrentProcessUserID();
  if (manager != nullptr && user != 0) manager->GetUserName(user, name);
}

bool InstallUserCommands() { return InstallCommandImplementation(kCommandCurrentUser, &UserCurrentUser); }
