// Stand-in of the structure's users and groups (the security manager of the toolbox): what a new
// structure needs, a Designer without password, saved as the resource 'pass' 0 (the user list's
// bag in the value-bag stream form). The real manager replaces this class in place.
#pragma once

#include <string>
#include <vector>

class CPseudoResContainer;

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
  };
  const std::vector<User>& GetUsers() const { return fUsers; }
  // Reads the users back from the container; false when it holds none.
  bool Load();

private:
  CPseudoResContainer* fContainer;
  std::vector<User> fUsers;
  bool fModified = false;
};
