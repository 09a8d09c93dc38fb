// Web authentication decisions over the security manager.
#include "server/web/WebAuthentication.h"

#include "design/toolbox/security/ISecurityHost.h"
#include "design/toolbox/security/VSecurityManager.h"
#include "design/toolbox/security/VSecurityToken.h"
#include "server/web/VWebMessage.h"
#include "server/web/VWebServer.h"
#include "server/web/WebResponseHelpers.h"

bool VWebSecurityDirectory::IsPasswordSystemOff() { return fManager == nullptr || fManager->IsPasswordSystemOff(); }

bool VWebSecurityDirectory::OpenToken(const mosa::VString& user, const mosa::VString& password,
                                      VSecurityToken_Zk** token) {
  if (token != nullptr) *token = nullptr;
  if (fManager == nullptr) return false;
  VSecurityToken_Zk* opened = fManager->OpenToken(user, password, false);
  if (opened == nullptr) return false;
  if (token != nullptr) *token = opened;
  else opened->Release();
  return true;
}

bool VWebSecurityDirectory::IsKnownUser(const mosa::VString& user) {
  return fManager != nullptr && fManager->FindUserID(user) != 0;
}

VSecurityToken_Zk* VWebSecurityDirectory::RetainGenericToken() {
  return fManager != nullptr ? fManager->RetainDefaultToken() : nullptr;
}

void VWebSecurityDirectory::LoginToken(VSecurityToken_Zk* token) {
  if (token != nullptr) {
    if (fManager != nullptr) fManager->LoginToken(token, 0, true);
  } else if (ISecurityHost* host = GetSecurityHost()) {
    host->SetCurrentProcessToken(nullptr);
  }
}

void ReleaseWebToken(VSecurityToken_Zk* token) {
  if (token != nullptr) token->Release();
}

WebAuthResult DecideWebAuthentication(WebAuthRequest& r, IWebPasswordDirectory* directory) {
  WebAuthResult result;
  const bool emptyUser = r.user.IsEmpty();
  const bool systemOff = directory == nullptr || directory->IsPasswordSystemOff();
  auto acceptIfMethod = [&r] { return r.hasMethod ? EWebAuthVerdict::kAccept : EWebAuthVerdict::kRefuse; };
  if (r.passwordKind == 0) {
    // No web passwords: the method never sees what the browser sent.
    r.user.Clear();
    r.password.Clear();
    result.verdict = EWebAuthVerdict::kAccept;
  } else if (!r.useDatabasePasswords || systemOff) {
    if (emptyUser && !r.hasMethod)
      result.verdict = r.useDatabasePasswords ? EWebAuthVerdict::kPassQuietly : EWebAuthVerdict::kRefuse;
    else
      result.verdict = acceptIfMethod();
  } else if (emptyUser && !r.hasMethod) {
    result.verdict = r.digest ? EWebAuthVerdict::kPassQuietly : EWebAuthVerdict::kRefuse;
  } else if (r.digest) {
    result.verdict = acceptIfMethod();
  } else if (directory->OpenToken(r.user, r.password, &result.token)) {
    r.password.Clear();
    result.verdict = EWebAuthVerdict::kAccept;
  } else if (directory->IsKnownUser(r.user)) {
    result.verdict = EWebAuthVerdict::kRefuse;
  } else {
    result.verdict = acceptIfMethod();
  }
  if (result.verdict == EWebAuthVerdict::kAccept && result.token == nullptr && directory != nullptr)
    result.token = directory->RetainGenericToken();
  return result;
}

namespace {

const std::vector<std::regex>& ProtectedURLPatterns() {
  static const std::vector<std::regex> patterns = [] {
    std::vector<std::regex> list;
    const char* sources[] = {"^/zk(webtest|blank|stats|htmlstats|cacheclear)$", "^/zk(sync|sqlauth)/.*"};
    for (const char* source : sources) {
      try {
        list.emplace_back(source, std::regex::ECMAScript | std::regex::icase);
      } catch (const std::regex_error&) {
        // A pattern the engine rejects is left out.
      }
    }
    return list;
  }();
  return patterns;
}

}  // namespace

bool IsProtectedWebURL(const mosa::VString& url) {
  const std::string text = url.ToUTF8();
  for (const std::regex& pattern : ProtectedURLPatterns())
    if (std::regex_search(text, pattern)) return true;
  return false;
}

mosa::VError CheckWebAuthentication(const mosa::VString& url, const IAuthenticationInfos* infos,
                                    int32_t passwordMode, bool useDatabasePasswords,
                                    IWebPasswordDirectory* directory, bool hasMethod,
                                    const std::function<mosa::VError()>& runMethod) {
  if (!IsProtectedWebURL(url)) return mosa::VE_OK;
  if (infos == nullptr || infos->GetAuthenticationMethod() == AUTH_NONE) {
    // Clearing the cache changes state: under a password system it asks for credentials.
    const bool clearsCache = LowerWebASCII(url.ToUTF8()) == "/zkcacheclear";
    return clearsCache && directory != nullptr && !directory->IsPasswordSystemOff() ? MakeHTTPError(401)
                                                                                      : mosa::VE_OK;
  }
  if (directory == nullptr) return MakeHTTPError(kHTTPErrorNoUsersAndGroups);
  mosa::VString user, password;
  infos->GetUserName(user);
  infos->GetPassword(password);
  const bool compare =
      useDatabasePasswords && !directory->IsPasswordSystemOff() && infos->GetAuthenticationMethod() != AUTH_DIGEST;
  if (user.IsEmpty() && !hasMethod)
    return (!useDatabasePasswords || compare) ? MakeHTTPError(401) : mosa::VE_OK;
  bool valid = false;
  if (compare) {
    valid = directory->OpenToken(user, password, nullptr);  // the verdict only
    if (valid) password.Clear();
    else if (directory->IsKnownUser(user)) return MakeHTTPError(401);
  }
  if (passwordMode != 0 && !valid && !hasMethod) return MakeHTTPError(401);
  if (hasMethod && runMethod) return runMethod();
  return mosa::VE_OK;
}

int32_t WebChallengeMode(int32_t passwordMode) {
  if (passwordMode == 1) return CHALLENGE_BASIC;
  if (passwordMode == 3) return CHALLENGE_BASIC_AND_DIGEST;
  return CHALLENGE_DIGEST;
}

mosa::VError VZkAuthenticationManager::CheckAuthentication(IHTTPResponse* response) {
  IHTTPRequest* request = response != nullptr ? response->GetRequest() : nullptr;
  if (request == nullptr) return mosa::VE_OK;
  IWebServerHost* host = GetWebServer().GetHost();
  const VWebSettings& settings = GetWebServer().GetSettings();
  const bool hasMethod = host != nullptr && host->HasDatabaseMethod(kDatabaseMethodOnWebAuthentication);
  return CheckWebAuthentication(request->GetRequestURL(), request->GetAuthenticationInfos(),
                                settings.GetPasswordKind(), settings.GetUseDatabasePasswords(),
                                host != nullptr ? host->GetPasswordDirectory() : nullptr, hasMethod,
                                [response] { return AuthenticateRequest(response); });
}

mosa::VError VZkAuthenticationManager::AddAuthenticationChallenge(IHTTPResponse* response) {
  if (fComponent == nullptr) return mosa::MakeVError(mosa::kCOMPONENT_MOSA, 3);
  IHTTPHeader* headers = response != nullptr ? response->GetHeaders() : nullptr;
  if (headers == nullptr || headers->HasHeader(kHTTPHeaderAuthenticate)) return mosa::VE_OK;
  IWebServerHost* host = GetWebServer().GetHost();
  const mosa::VString realm = host != nullptr ? host->GetDatabaseName() : mosa::VString();
  const mosa::VString url = response->GetRequest() != nullptr ? response->GetRequest()->GetRequestURL() : mosa::VString();
  mosa::VString value;
  if (fComponent->BuildAuthenticationChallenge(WebChallengeMode(GetWebServer().GetSettings().GetPasswordKind()), realm,
                                               url, value))
    headers->SetHeader(kHTTPHeaderAuthenticate, value, true);
  return mosa::VE_OK;
}
