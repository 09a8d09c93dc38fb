// Stand-in of the structure's users and groups (the security manager of the toolbox): what a new
// structure needs, a Designer without password, saved as the resource 'pass' 0 (the user list's
// bag in the value-bag stream form); the groups and the design access group the application's
// queries read (kept in memory only); and the security token of a process. The real manager
// replaces this class in place.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/mosa/core/VObject.h"

class CPseudoResContainer;
namespace oldmosa {
class VZkUser;
}

// The logged-in identity of a process: its user number and the groups it belongs to. Process
// records hold it as their inherited context; the toolbox sees it as the process's user.
class VSecurityToken : public mosa::VObject, public mosa::IRefCountable {
public:
  VSecurityToken(int32_t user, std::set<int16_t> groups) : fUser(user), fGroups(std::move(groups)) {}
  int32_t GetUserNumber() const { return fUser; }
  // The Designer (0 or 1), and the Designer or the Administrator (2).
  bool IsDesigner() const { return fUser == 0 || fUser == 1; }
  bool IsDesignerOrAdministrator() const { return fUser >= 0 && fUser <= 2; }
  bool BelongsToGroup(int16_t group) const { return fGroups.count(group) != 0; }
  // The token behind a process's user or inherited context (null when it is not a token).
  static const VSecurityToken* FromUser(const oldmosa::VZkUser* user);
  static const VSecurityToken* FromContext(const mosa::IRefCountable* context);
  const oldmosa::VZkUser* AsUser() const;

private:
  int32_t fUser;
  std::set<int16_t> fGroups;
};

class VSecurityManager {
public:
  explicit VSecurityManager(CPseudoResContainer* container) : fContainer(container) {}
  // The default users and groups: the Designer (user 1), without password.
  void SetDefaults();
  // Writes what changed into the container; 0 or the block routines' error.
  int16_t SaveModifiedParts();

  struct User {
    int32_t number;
    std::string name;
    bool hasPassword;
    // "pbkdf2-sha256$rounds$salt$hash" (hex), empty when the password is not set here.
    std::string passwordRecord = std::string();
  };
  const std::vector<User>& GetUsers() const { return fUsers; }
  // Reads the users back from the container; false when it holds none.
  bool Load();

  // The password system is off when there is no user list or the Designer has no password.
  bool IsPasswordSystemOff() const;
  // The name of the user of that number; false (name emptied) when there is none.
  bool GetUserName(int32_t number, std::string& name) const;
  void AddUser(int32_t number, const std::string& name, bool hasPassword);
  // Keeps a salted PBKDF2 record of the password (an empty one removes it); false for an
  // unknown user or when no salt could be drawn.
  bool SetPassword(int32_t number, const std::string& password);
  // The token of the user of that name when the password is right (retained), else null. A
  // user without password takes only the empty one; a user with a password but no record here
  // takes none (fail closed).
  VSecurityToken* OpenToken(const std::string& name, const std::string& password) const;

  struct Group {
    int16_t number;
    std::string name;
  };
  void AddGroup(int16_t number, const std::string& name);
  void RemoveGroup(int16_t number);
  bool HasGroup(int16_t number) const;
  // The group whose members may use the design environment, 0 for none. A stored group that
  // no longer exists counts as none and is forgotten.
  int16_t GetDesignAccessGroup();
  void SetDesignAccessGroup(int16_t group) { fDesignAccessGroup = group; }

private:
  CPseudoResContainer* fContainer;
  std::vector<User> fUsers;
  std::vector<Group> fGroups;
  int16_t fDesignAccessGroup = 0;
  bool fModified = false;
};
