// Commands 688 to 691: each runs its `Security` service and sets OK to the result.
#include "server/web/SecurityCommands.h"

#include "language/runtime/CommandDispatcher.h"
#include "language/values/LanguageErrors.h"
#include "server/web/Security.h"

namespace {

void RunSecurityCommand(CommandCallBlock& call, int32_t) {
  Security* security = GetSecurity();
  bool ok = false;
  if (security == nullptr) {
    if (call.block != nullptr) ThrowErrorFromListAndSetError(call.block, 113, 1);
  } else {
    switch (call.number) {
      case 688: ok = security->GenerateKeyPair(call); break;
      case 689: ok = security->EncryptBlob(call); break;
      case 690: ok = security->DecryptBlob(call); break;
      case 691: ok = security->GenerateCertificateRequest(call); break;
      default: break;
    }
  }
  call.SetOKVariable(ok);
}

}  // namespace

bool InstallSecurityCommands() {
  bool all = true;
  for (int32_t n : {688, 689, 690, 691}) all = InstallCommandImplementation(n, &RunSecurityCommand) && all;
  return all;
}
