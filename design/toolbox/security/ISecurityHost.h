// What the security manager needs of the database that owns it and of the program around it;
// the application implements both (the database object and, at start-up, the program-wide
// host), tests install fakes.
#pragma once

#include <cstdint>

class VDesignObjectLock;  // the application's design-object lock; opaque here
class VSecurityManager;

// Database preferences the manager copies.
enum class ESecurityPreference {
  kDesignAccessGroup,  // "design_acces" (com.zk/interface/developper), default 0
  kDefaultUser,        // "default_user" (com.zk/interface/user), default 0
  kDataReadOnly,       // "data_read_only" (com.zk/sql/access), default 0
  kDataReadWrite,      // "data_read_write" (com.zk/sql/access), default 0
  kDataFull,           // "full" (com.zk/sql/access), default 1
};

class ISecurityDatabase {
 public:
  virtual ~ISecurityDatabase() = default;
  // A client of a server (its container forwards to the server).
  virtual bool IsRemote() const = 0;
  // Whether the database has preferences, and one of them (its default when unset).
  virtual bool HasPreferences() const = 0;
  virtual int32_t GetSecurityPreference(ESecurityPreference which) const = 0;
  // The design-object lock of that name in the mode for the owner and window; null when
  // another user holds it, after showing the object and explanation texts (by key).
  virtual VDesignObjectLock* AcquireDesignLock(const char* name, int32_t mode, const void* owner, void* window,
                                               const char* objectKey, const char* explainKey) = 0;
  // The version-0 step of the upgrade: the access group and owner of every menu item go
  // through renumber, and each menu with a changed group is stored again (when the structure
  // is writable or the database is remote).
  virtual void RenumberMenuGroups(int32_t (*renumber)(VSecurityManager& manager, int32_t group),
                                  VSecurityManager& manager) = 0;
};

class ISecurityHost {
 public:
  virtual ~ISecurityHost() = default;
  // A language process is running (the current process exists).
  virtual bool HasCurrentProcess() = 0;
  // Registers the function as the current process's listener of the resource type.
  virtual void RegisterResourceListener(uint32_t type, void (*listener)(uint32_t type, int32_t id, int16_t kind)) = 0;
  // The security manager of the current database, null when none.
  virtual VSecurityManager* GetCurrentSecurityManager() = 0;
};

void SetSecurityHost(ISecurityHost* host);
ISecurityHost* GetSecurityHost();
