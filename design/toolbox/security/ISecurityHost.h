// What the security manager needs of the database that owns it and of the program around it;
// the application implements both (the database object and, at start-up, the program-wide
// host), tests install fakes.
#pragma once

#include <cstdint>
#include <functional>

namespace mosa {
class IRefCountable;
class VString;
}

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
  // A client's login on the server (request 20): the user's name and password; the request's
  // error, 0 when the server logged the user in. Without a server connection: -1.
  virtual int16_t AskServerLogin(const mosa::VString& /*name*/, const mosa::VString& /*password*/) { return -1; }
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

  // The current process's token (its inherited context, not retained); null without one.
  virtual mosa::IRefCountable* GetCurrentProcessToken() { return nullptr; }
  // The current process takes the token (retained; the previous one released; null clears).
  // False without a current process.
  virtual bool SetCurrentProcessToken(mosa::IRefCountable* /*token*/) { return false; }
  // Every other live process whose kind admit accepts takes the token.
  virtual void SetOtherProcessesToken(mosa::IRefCountable* /*token*/, bool (*/*admit*/)(int32_t kind)) {}
  // Runs work to its end: on a worker thread while the current process yields, or here.
  virtual void RunWhileYielding(const std::function<void()>& work) { work(); }
  // Ticks (1/60 s), and a delay of the current process that yields to the others.
  virtual uint32_t GetTicks();
  virtual void DelayProcess(uint32_t /*ticks*/) {}
};

// Slow work (password hashing) through the host's RunWhileYielding, or here without a host.
void RunSecurityWork(const std::function<void()>& work);

void SetSecurityHost(ISecurityHost* host);
ISecurityHost* GetSecurityHost();
