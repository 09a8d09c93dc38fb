// Logging the main process in to a database with a password system: automatically with the
// start-up login or the default user, else through the login dialog; a remembered login comes
// only from the per-user login file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mosa/core/VString.h"

class VSecurityManager;
class VSecurityToken_Zk;
class VDatabaseStartupParameters;

constexpr int16_t kLoginCancelled = -128;
constexpr int16_t kLoginRefused = -9978;  // 55558 as a signed word
// Typed in the password field, stands for the remembered password.
constexpr const char* kLoginPasswordMask = "********";

// The database preferences the login reads.
struct LoginDialogSettings {
  bool displayList = false;
  bool sortList = false;
  bool canChangePassword = false;
  int32_t defaultUser = 0;
};

// The dialog's form ("PassBootList" with "listpass", or "PassBootNoList" with "username").
class ILoginForm {
public:
  virtual ~ILoginForm() = default;
  struct Setup {
    bool listMode = false;
    std::vector<std::pair<int32_t, std::string>> users;  // list mode: number and name
    std::string userName;
    bool userEditable = true;
    std::string password;
    bool showRemember = false;
    bool remember = false;
    bool showChange = false;
  };
  virtual void Open(const Setup& setup) = 0;
  // One pass until "bOK" or "bCancel": false when cancelled (or the process aborts); else the
  // typed (or selected) user, the password and the remember box.
  virtual bool RunPass(std::string& user, std::string& password, bool& remember) = 0;
  // "Log_C_ErrorLogin": 0 accepted, 1 no such user, 2 wrong password.
  virtual void SetStatus(int16_t status) = 0;
  virtual void Beep() {}
  virtual void Close() = 0;
};
// The installed form; without one the dialog cannot run and counts as cancelled.
void SetLoginForm(ILoginForm* form);
ILoginForm* GetLoginForm();

// The token of the logged user (retained for the caller) or null; `result` receives 0 or
// kLoginCancelled. `parameters` may be null (logging in as another user: forced).
VSecurityToken_Zk* LoginDialog(VSecurityManager* security, const LoginDialogSettings& settings,
                                  VDatabaseStartupParameters* parameters, bool forced, int16_t* result);
