// Who may go on with a web request: the decision that precedes the database's authentication
// method, the check of the server's own protected URLs, and the authentication manager that the
// HTTP server component calls. Passwords are checked by the database's security manager only.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <regex>
#include <vector>

#include "platform/httpd/HTTPInterfaces.h"
#include "platform/mosa/core/VString.h"

class VSecurityManager;
class VSecurityToken_Zk;

// The users and passwords the decisions look at (the database's security manager in the
// program; a table in tests).
class IWebPasswordDirectory {
public:
  virtual ~IWebPasswordDirectory() = default;
  virtual bool IsPasswordSystemOff() = 0;
  // True when the password opens the user; the token (retained) is handed back when asked.
  virtual bool OpenToken(const mosa::VString& user, const mosa::VString& password, VSecurityToken_Zk** token) = 0;
  virtual bool IsKnownUser(const mosa::VString& user) = 0;
  // The generic web user's token (retained), or null.
  virtual VSecurityToken_Zk* RetainGenericToken() { return nullptr; }
  // The token becomes the current process's user; null clears the process's user.
  virtual void LoginToken(VSecurityToken_Zk*) {}
};

// Over a security manager (borrowed).
class VWebSecurityDirectory : public IWebPasswordDirectory {
public:
  explicit VWebSecurityDirectory(VSecurityManager* manager) : fManager(manager) {}
  bool IsPasswordSystemOff() override;
  bool OpenToken(const mosa::VString& user, const mosa::VString& password, VSecurityToken_Zk** token) override;
  bool IsKnownUser(const mosa::VString& user) override;
  VSecurityToken_Zk* RetainGenericToken() override;
  void LoginToken(VSecurityToken_Zk* token) override;

private:
  VSecurityManager* fManager;
};

enum class EWebAuthVerdict {
  kRefuse,        // 401
  kPassQuietly,   // 0, nothing runs
  kAccept         // the database's authentication method runs when it exists, else 0
};

struct WebAuthRequest {
  int32_t passwordKind = 0;      // the settings' web password kind
  bool useDatabasePasswords = false;
  bool hasMethod = false;        // the database has its authentication method
  bool digest = false;           // the credentials are a digest (or the kind asks for one)
  mosa::VString user, password;  // emptied / password cleared as the decision says
};

struct WebAuthResult {
  EWebAuthVerdict verdict = EWebAuthVerdict::kRefuse;
  VSecurityToken_Zk* token = nullptr;  // retained when set (the user found, or the generic one)
};

// The decision made before the database's authentication method runs for a request.
WebAuthResult DecideWebAuthentication(WebAuthRequest& request, IWebPasswordDirectory* directory);

// Releases a token of a result (null allowed).
void ReleaseWebToken(VSecurityToken_Zk* token);

// The server's own protected URLs: the test, blank, statistics and cache pages and the
// synchronisation and SQL-authentication URLs.
bool IsProtectedWebURL(const mosa::VString& url);

// The check of a protected URL's credentials; runMethod runs the database's authentication
// method for the request and answers its verdict (0 or 'HTTP' 401).
mosa::VError CheckWebAuthentication(const mosa::VString& url, const IAuthenticationInfos* infos,
                                    int32_t passwordMode, bool useDatabasePasswords,
                                    IWebPasswordDirectory* directory, bool hasMethod,
                                    const std::function<mosa::VError()>& runMethod);

// Error 1002 of 'HTTP': the database has no users and groups.
constexpr int32_t kHTTPErrorNoUsersAndGroups = 1002;
// The response header that carries the authentication challenge.
constexpr int32_t kHTTPHeaderAuthenticate = 45;

// Challenge mode of the component for the web password mode.
int32_t WebChallengeMode(int32_t passwordMode);

// Guards the server's own protected URLs; the HTTP server component calls it for every request.
class VZkAuthenticationManager : public mosa::VObject, public IAuthenticationManager {
public:
  explicit VZkAuthenticationManager(IHTTPServer* component) : fComponent(component) {}
  mosa::VError CheckAuthentication(IHTTPResponse* response) override;
  mosa::VError AddAuthenticationChallenge(IHTTPResponse* response) override;

private:
  IHTTPServer* fComponent;  // borrowed
};
