// Network logins: request 20 on the client, the password check on the server.
#include "app/database/SecurityLogin.h"

#include <openssl/crypto.h>

#include "design/toolbox/security/PasswordThrottle.h"
#include "design/toolbox/security/VSecurityManager.h"
#include "server/clientserver/request/RequestLayer.h"

namespace {
constexpr int16_t kLoginRequest = 20;
}

int16_t SendLoginRequest(VZkRemoteConnection* connection, const mosa::VString& name, const mosa::VString& password) {
  if (connection == nullptr) return -1;
  VZkRequest* request = VZkRequest::CreateOnDatabase(connection, kLoginRequest);
  if (request == nullptr) return -1;
  mosa::VStream* out = request->GetRequestStream();
  name.WriteToStream(out);
  password.WriteToStream(out);
  request->Send();
  const int16_t code = request->GetErrorCode();
  request->Release();
  return code;
}

mosa::IRefCountable* SecurityLoginChecker::OpenToken(const std::string& user, const std::string& password) {
  VSecurityManager* manager = fManager ? fManager() : nullptr;
  if (manager == nullptr) return nullptr;
  manager->ReloadChangedParts();
  mosa::VString name, secret;
  name.FromUTF8(user);
  secret.FromUTF8(password);
  // The client sends the password itself (over TLS only), never a digest.
  VSecurityToken_Zk* token = manager->OpenToken(name, secret, true);
  int32_t capacity = 0;
  if (mosa::UniChar* units = secret.GetCPointerForWrite(&capacity))
    OPENSSL_cleanse(units, size_t(secret.GetLength()) * sizeof(mosa::UniChar));
  if (token == nullptr) GetPasswordThrottle().NoteFailure("network");
  return token;
}
