#include "app/database/LoginDialog.h"

#include <algorithm>

#include "app/startup/VDatabaseStartupParameters.h"
#include "design/toolbox/security/VSecurityItem.h"
#include "design/toolbox/security/VSecurityManager.h"
#include "design/toolbox/security/VSecurityToken.h"

namespace {

ILoginForm* gLoginForm = nullptr;

VSecurityToken_Zk* OpenLoginToken(VSecurityManager* security, const std::string& user, const std::string& password,
                                  int16_t* status) {
  if (user.empty()) {
    if (status != nullptr) *status = 1;
    return nullptr;
  }
  // Always the password itself: a digest is never taken in its place.
  return security->OpenToken(mosa::VString(user.c_str()), mosa::VString(password.c_str()), false, status);
}

}  // namespace

void SetLoginForm(ILoginForm* form) { gLoginForm = form; }
ILoginForm* GetLoginForm() { return gLoginForm; }

VSecurityToken_Zk* LoginDialog(VSecurityManager* security, const LoginDialogSettings& settings,
                                  VDatabaseStartupParameters* parameters, bool forced, int16_t* result) {
  if (result != nullptr) *result = 0;
  if (security == nullptr) {
    if (result != nullptr) *result = kLoginCancelled;
    return nullptr;
  }
  std::string user, password;
  bool listMode = settings.displayList;
  bool userEditable = true;
  VSecurityToken_Zk* token = nullptr;

  // Automatic login: the start-up login, else the default user.
  if (parameters == nullptr || !parameters->fOpenLoginDialog) {
    if (parameters != nullptr) {
      mosa::VString u, p, digest;
      parameters->GetCredentials(u, p, digest);
      user = u.ToUTF8();
      password = p.ToUTF8();
    }
    if (user.empty() && !forced && settings.defaultUser != 0) {
      mosa::VString name;
      if (security->GetUserName(settings.defaultUser, name)) {
        user = name.ToUTF8();
        listMode = false;
        userEditable = false;
      }
    }
    if (!user.empty()) token = OpenLoginToken(security, user, password, nullptr);
  }

  // The remembered login of the per-user file.
  bool rememberFlag = false;
  std::string rememberedUser, rememberedPassword;
  if (token == nullptr && parameters != nullptr) {
    VDatabaseStartupParameters remembered(*parameters);
    remembered.SetCredentials(mosa::VString(), mosa::VString(), mosa::VString());
    if (remembered.LoadRememberedLogin()) {
      mosa::VString u, p, digest;
      remembered.GetCredentials(u, p, digest);
      rememberedUser = u.ToUTF8();
      rememberedPassword = p.ToUTF8();
      if (user.empty() || user == rememberedUser) {
        rememberFlag = !rememberedUser.empty();
        if (rememberFlag) {
          user = rememberedUser;
          listMode = false;
          token = OpenLoginToken(security, rememberedUser, rememberedPassword, nullptr);
        }
      }
    }
  }

  bool remember = rememberFlag && token != nullptr;
  std::string typedPassword = password;
  if (token == nullptr) {
    ILoginForm* form = GetLoginForm();
    if (form == nullptr) {
      if (result != nullptr) *result = kLoginCancelled;
      return nullptr;
    }
    ILoginForm::Setup setup;
    setup.listMode = listMode;
    if (listMode) {
      for (int32_t side : {0, 1}) {
        std::vector<VSecurityID> ids;
        security->GetUserList(side, ids);
        for (const VSecurityID& id : ids) setup.users.emplace_back(id.GetID(), id.GetName().ToUTF8());
      }
      if (settings.sortList)
        std::sort(setup.users.begin(), setup.users.end(),
                  [](const auto& a, const auto& b) { return a.second < b.second; });
    }
    setup.userName = user;
    setup.userEditable = userEditable;
    setup.showRemember = parameters != nullptr;
    setup.remember = rememberFlag;
    setup.password = rememberFlag ? kLoginPasswordMask : std::string();
    setup.showChange = settings.canChangePassword;
    form->Open(setup);
    form->SetStatus(1);
    for (int32_t pass = 0; pass < 1000 && token == nullptr; ++pass) {
      std::string typedUser;
      if (!form->RunPass(typedUser, typedPassword, remember)) break;
      std::string checked = typedPassword;
      if (rememberFlag && typedPassword == kLoginPasswordMask && typedUser == rememberedUser)
        checked = rememberedPassword;
      int16_t status = 1;
      token = OpenLoginToken(security, typedUser, checked, &status);
      form->SetStatus(token != nullptr ? 0 : status);
      if (token == nullptr) {
        form->Beep();
      } else {
        user = typedUser;
        typedPassword = checked;
      }
    }
    form->Close();
  }

  // The remember box: the login goes only to the per-user file.
  if (token != nullptr && parameters != nullptr) {
    VDatabaseStartupParameters kept(*parameters);
    if (remember)
      kept.SetCredentials(mosa::VString(user.c_str()), mosa::VString(typedPassword.c_str()), mosa::VString());
    else
      kept.SetCredentials(mosa::VString(), mosa::VString(), mosa::VString());
    if (remember || rememberFlag || !rememberedUser.empty()) kept.RememberLogin();
    parameters->SetCredentials(mosa::VString(user.c_str()), mosa::VString(), mosa::VString());
  }
  if (token == nullptr && result != nullptr) *result = kLoginCancelled;
  return token;
}
