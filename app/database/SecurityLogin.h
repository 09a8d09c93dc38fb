// Logins across the network: the client's request 20 (the user's name and password, on the
// connection's main process) and the server's check of the names and passwords that requests
// 14 and 20 bring (through the current database's users and groups).
#pragma once

#include <functional>
#include <string>

#include "platform/mosa/core/VString.h"
#include "server/clientserver/session/ClientRegistry.h"

class VSecurityManager;
struct VZkRemoteConnection;

// Sends request 20 with the two strings; the request's error as a 16-bit code (0: logged in),
// -1 without a connection or when another request holds it.
int16_t SendLoginRequest(VZkRemoteConnection* connection, const mosa::VString& name, const mosa::VString& password);

// The server's login check: the user's token when the password opens it (retained), else null
// and the refusal counts in the program's throttle.
class SecurityLoginChecker : public ILoginChecker {
 public:
  // manager: the served database's users and groups (null: every login is refused).
  explicit SecurityLoginChecker(std::function<VSecurityManager*()> manager) : fManager(std::move(manager)) {}
  mosa::IRefCountable* OpenToken(const std::string& user, const std::string& password) override;

 private:
  std::function<VSecurityManager*()> fManager;
};
