// The identity of a process: a user id and its membership information. Process records hold
// a token as their inherited context; the class library sees it as the process's user.
// Opening tokens with a password, the token cache and logins are not built yet.
#pragma once

#include <cstdint>

#include "platform/mosa/core/VObject.h"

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
  virtual bool IsDesigner() const { return fUser == 0 || fUser == 1; }
  virtual bool IsAdministrator() const { return fUser >= 0 && fUser <= 2; }
  // Group 0 and the all-groups flag admit; else the membership (direct or through member
  // groups) in the current database's users and groups, after reloading what changed there.
  virtual bool IsInGroup(int32_t group) const;

  // The token behind a process's user or inherited context (null when it is not a token).
  static const VSecurityToken* FromUser(const oldmosa::VZkUser* user);
  static const VSecurityToken* FromContext(const mosa::IRefCountable* context);
  const oldmosa::VZkUser* AsUser() const;

 private:
  int32_t fUser;
  VSecurityToken_ZkInfo* fInfo;
};

// A token made by a database's manager.
class VSecurityToken_Zk : public VSecurityToken {
 public:
  // The membership information of the user in the manager's users and groups.
  VSecurityToken_Zk(int32_t user, VSecurityManager* manager);
};
