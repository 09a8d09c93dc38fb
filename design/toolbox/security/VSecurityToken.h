// The identity of a process: a user id and its membership information. Process records hold
// a token as their inherited context; the class library sees it as the process's user.
#pragma once

#include <cstdint>

#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

class VSecurityManager;
namespace oldmosa {
class VZkUser;
}

// The user id and whether every group admits it (user 0 or 1, or no user on the designer's side).
class VSecurityToken_ZkInfo : public mosa::VObject {
 public:
  VSecurityToken_ZkInfo(int32_t user, bool allGroups) : fUser(user), fAllGroups(allGroups) {}
  int32_t GetUserID() const { return fUser; }
  bool IsInAllGroups() const { return fAllGroups; }

 private:
  int32_t fUser;
  bool fAllGroups;
};

class VSecurityToken : public mosa::VObject, public mosa::IRefCountable {
 public:
  // info (may be null: a token without membership information) is owned.
  VSecurityToken(int32_t user, VSecurityToken_ZkInfo* info) : fUser(user), fInfo(info) {}
  ~VSecurityToken() override { delete fInfo; }
  VSecurityToken(const VSecurityToken&) = delete;
  VSecurityToken& operator=(const VSecurityToken&) = delete;

  int32_t GetUserID() const { return fUser; }
  // User 0 or 1; user 0, 1 or 2.
  virtual bool IsDesigner() const = 0;
  virtual bool IsAdministrator() const = 0;
  // The user's "default_owner"; 0 when absent or unknown.
  virtual int32_t GetDefaultOwner() const = 0;
  // Whether the password opens this token's user (password system off: any password).
  virtual bool CheckPassword(bool passwordSystemOff, const mosa::VString& password, bool passwordIsDigest) = 0;
  // Gives the user a new password and saves it.
  virtual bool ChangePassword(const mosa::VString& password) = 0;
  virtual bool Accept(bool answer) { return answer; }
  // Group 0 and the all-groups flag admit; else the membership (direct or through member
  // groups) in the current database's users and groups, after reloading what changed there.
  virtual bool IsInGroup(int32_t group) const;
  virtual bool GetUserName(mosa::VString& name) const = 0;

  // The token behind a process's user or inherited context (null when it is not a token).
  static const VSecurityToken* FromUser(const oldmosa::VZkUser* user);
  static const VSecurityToken* FromContext(const mosa::IRefCountable* context);
  const oldmosa::VZkUser* AsUser() const;

 private:
  int32_t fUser;
  VSecurityToken_ZkInfo* fInfo;
};

// A token made by a database's manager; the manager forgets it (Detach) when it closes.
class VSecurityToken_Zk : public VSecurityToken {
 public:
  // The membership information of the user in the manager's users and groups.
  VSecurityToken_Zk(int32_t user, VSecurityManager* manager);
  bool IsDesigner() const override;
  bool IsAdministrator() const override;
  int32_t GetDefaultOwner() const override;
  bool CheckPassword(bool passwordSystemOff, const mosa::VString& password, bool passwordIsDigest) override;
  bool ChangePassword(const mosa::VString& password) override;
  bool GetUserName(mosa::VString& name) const override;

  VSecurityManager* GetManager() const { return fManager; }
  void Detach() { fManager = nullptr; }
  // On a client: the password this token was opened with, for the server's login (request 20).
  const mosa::VString& GetServerProof() const { return fServerProof; }
  void SetServerProof(const mosa::VString& password) { fServerProof = password; }
  ~VSecurityToken_Zk() override;

 private:
  VSecurityManager* fManager;
  mosa::VString fServerProof;
};
