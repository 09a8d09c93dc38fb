// The users and groups of a database: the designer's and the administrator's sides, the
// access granters and schema granters, stored as the structure's resources 'PAZk' 0 to 3 (each
// one value bag in its stream form), membership questions, and the reload of parts changed
// elsewhere on a client.
//
// Part bags: 0 and 1 hold "user" and "user_group" lists (0 also "version", 2 once current);
// 2 holds "access_granter", 3 "schema_granter". User bags: "id", "name", "password" (the
// salted hash record of PasswordRecord.h), "startup_method", "use_count", "last_use_time",
// "default_owner"; group bags: "id", "name", "owner", "member" (bags with "id"); access
// granters: "id", "name", "group_id"; schema granters: "id", "name", "ro_group", "rw_group",
// "all_group". Keys an element does not carry are absent.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "design/toolbox/security/ISecurityHost.h"
#include "design/toolbox/security/VItemsIndex.h"
#include "design/toolbox/security/VSecurityProvider.h"
#include "design/toolbox/security/VSecurityToken.h"
#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VString.h"

class CPseudoResContainer;

// The four stored parts.
enum ESecurityPart : int32_t {
  kDesignerPart = 0,
  kAdministratorPart = 1,
  kAccessGranterPart = 2,
  kSchemaPart = 3,
};
constexpr uint32_t kSecurityResourceType = 0x50415A6B;  // 'PAZk'

class VSecurityManager : public mosa::VObject, public mosa::IRefCountable {
 public:
  // On a bare container (a new structure, a conversion), or on a database and its structure's
  // container. Registers the change listener on a client (see OnPartChanged).
  explicit VSecurityManager(CPseudoResContainer* container);
  VSecurityManager(ISecurityDatabase* database, CPseudoResContainer* container);
  ~VSecurityManager() override;
  VSecurityManager(const VSecurityManager&) = delete;
  VSecurityManager& operator=(const VSecurityManager&) = delete;

  ISecurityDatabase* GetDatabase() const { return fDatabase; }
  CPseudoResContainer* GetContainer() const { return fContainer; }
  // The design access group and default user copied from the database's preferences.
  void ReadPreferences();

  // ---- The model
  // The provider of the id's side (kind 1 up to 0, kind 0 above), created empty when missing.
  VSecurityProvider_Zk* GetProvider(int32_t id);
  VSecurityProvider_Zk* GetSideProvider(int32_t side);
  // Retained, or null.
  VUser* RetainUser(int32_t id);
  VGroup* RetainGroup(int32_t id);
  bool Exists(int32_t id);
  // Designer's side first; 0 when none.
  int32_t GetUserID(const mosa::VString& name);
  int32_t GetGroupID(const mosa::VString& name);
  bool GetUserName(int32_t id, mosa::VString& name);
  // Groups only: a user id answers false and an empty name.
  bool GetItemName(int32_t id, mosa::VString& name);
  int32_t CountUsers(int32_t side);
  int32_t CountGroups(int32_t side);
  // Appends the side's users / groups in the order ids are given; answers the list's length.
  // Side 2 makes sure the access granter exists (with its name when given) and answers 0.
  int32_t GetUserList(int32_t side, std::vector<VSecurityID>& list, int32_t granter = 0,
                      const mosa::VString* granterName = nullptr);
  int32_t GetGroupList(int32_t side, std::vector<VSecurityID>& list);
  void GetGroupNames(int32_t side, std::vector<mosa::VString>& names);
  // The new item's id, or 0 for an empty name or one taken (on either side).
  int32_t CreateUser(int32_t side, const mosa::VString& name);
  int32_t CreateGroup(int32_t side, const mosa::VString& name);
  // Null arguments are "none". The date is day, month, year (stored at midnight UTC).
  bool SetUserProperties(int32_t id, const mosa::VString& name, const mosa::VString& startupMethod,
                         const mosa::VString* clearPassword, int32_t useCount, int16_t day, int16_t month,
                         int16_t year, const int32_t* defaultOwner, const std::vector<int32_t>* groups);
  // The password out is always emptied; groups receives the groups naming the user directly.
  bool GetUserProperties(int32_t id, mosa::VString& name, mosa::VString& startupMethod, mosa::VString& password,
                         int32_t& useCount, int16_t& day, int16_t& month, int16_t& year,
                         int32_t* defaultOwner = nullptr, std::vector<int32_t>* groups = nullptr);
  bool SetGroupProperties(int32_t id, const mosa::VString& name, int32_t owner, const std::vector<int32_t>* members);
  int32_t GetGroupOwner(int32_t id);
  int32_t GetGroupMembers(int32_t id, std::set<int32_t>& members);
  // Removes the item and every membership naming it.
  void DeleteItem(int32_t id);
  // Group 0 admits anyone; else direct or nested membership (cycles end the search).
  bool IsMemberOfGroup(int32_t group, int32_t user);
  bool GetStartupMethod(int32_t user, mosa::VString& method);
  // The default user while it exists; else 0 (and the copy is reset to 0).
  int32_t GetDefaultUser();
  // The design access group while it is 0 or that group exists; a group gone gives 1 (the
  // Designer only), which is kept and logged.
  int32_t GetDesignAccessGroup();
  void SetDesignAccessGroup(int32_t group) { fDesignAccessGroup = group; }
  // The password system is off when the designer's side or user 1 is missing or user 1 has
  // no stored password.
  bool IsPasswordSystemOff();

  // ---- Passwords and tokens (SecurityTokens.cpp)
  // The iterations of the salted records this manager writes.
  void SetPasswordIterations(uint32_t iterations) { fIterations = iterations; }
  uint32_t GetPasswordIterations() const { return fIterations; }
  // The provider's check: no such user fails; with the password system off every password
  // passes; else the user's stored form decides. The password is the password itself also
  // when the caller calls it a digest (a digest is never taken in its place). A good password
  // against an older stored form replaces it with a salted record and saves (not on a client
  // nor on a read-only structure).
  bool CheckProviderPassword(bool passwordSystemOff, int32_t user, const mosa::VString& password,
                             bool passwordIsDigest);
  // A new token when the password opens the user / when allow; else null.
  VSecurityToken_Zk* OpenProviderToken(bool passwordSystemOff, int32_t user, const mosa::VString& password,
                                       bool passwordIsDigest);
  VSecurityToken_Zk* MakeProviderToken(bool allow, int32_t user);
  // By name (designer's side first). status: 0 success, 1 no such user (or id 0), 2 refused.
  VSecurityToken_Zk* OpenToken(const mosa::VString& name, const mosa::VString& password, bool passwordIsDigest,
                               int16_t* status = nullptr, bool unused = false);
  // The cached or a new token of the user when the password opens it, retained; else null.
  VSecurityToken_Zk* RetainToken(int32_t user, const mosa::VString& password, bool passwordIsDigest);
  // The web server's default user's token with an empty password; under a password system
  // never the Designer's nor the Administrator's.
  VSecurityToken_Zk* RetainDefaultToken();
  static void SetWebDefaultUser(int32_t user);
  static int32_t GetWebDefaultUser();
  // The token becomes the current process's (scope 1: also the related live processes). On a
  // client the server is asked first (unless skipServer); a refusal changes nothing.
  bool LoginToken(VSecurityToken* token, int32_t scope, bool skipServer);
  // The user's name; the digest out stays empty (stored forms never leave the manager).
  bool GetUserNameAndDigest(int32_t user, mosa::VString& name, mosa::VString& digest);
  // Empties the token cache; the tokens forget this manager.
  void ReleaseTokens();
  int32_t CountCachedTokens() const { return int32_t(fTokens.size()); }

  // ---- Access rights (SecurityRights.cpp)
  // Granter ids: 3000 "WEB", 3001 "SOAP", plug-in numbers below 15000.
  VSecurityGranter* FindAccessGranter(int32_t id, const mosa::VString* name, bool create);
  // 0 everybody; 1 nobody but the Designer (a user id or a group gone); else the group.
  int32_t GetAccessGroup(int32_t id, const mosa::VString* name = nullptr);
  void SetAccessGroup(int32_t id, int32_t group, const mosa::VString* name = nullptr);
  bool HasSchema(int32_t id);
  bool HasSchemaNamed(const mosa::VString& name);
  mosa::VError AddSchema(int32_t id, const mosa::VString& name);
  mosa::VError RenameSchema(int32_t id, const mosa::VString& name);
  mosa::VError RemoveSchema(int32_t id);
  // Kinds: 1 "ro_group", 2 "rw_group", 3 "all_group".
  mosa::VError SetSchemaGroup(int32_t kind, int32_t id, int32_t group);
  mosa::VError ResetSchemaGroup(int32_t kind, int32_t id) { return SetSchemaGroup(kind, id, 1); }
  mosa::VError GetSchemaGroups(int32_t id, int32_t* readOnly, int32_t* readWrite, int32_t* full);
  // Whether the user may use every schema of the full, read-write and read sets at that level.
  bool CheckSchemaAccess(int32_t user, const std::set<int32_t>& read, const std::set<int32_t>& readWrite,
                         const std::set<int32_t>& full);

  // Names other callers use for the same operations.
  int32_t GetListCount(int32_t side) { return CountUsers(side); }
  int32_t GetItemCount(int32_t side) { return CountGroups(side); }
  int32_t FindUserID(const mosa::VString& name) { return GetUserID(name); }
  int32_t GetGroupIDByName(const mosa::VString& name) { return GetGroupID(name); }
  bool GetUserStartupMethod(int32_t user, mosa::VString& method) { return GetStartupMethod(user, method); }
  bool SetDefaults() { return InitNew(); }

  // ---- Storage
  // At open: parts 0 to 2 loaded, part 3 created empty then loaded, default users, an
  // access-granter part on a database that is not remote, the default schema, then the save.
  bool Load();
  // A new structure: four empty parts, the default users and the default schema.
  bool InitNew();
  bool LoadPart(int32_t part);
  // A part from its stored bytes (a bag in its stream form); false, nothing changed, when they
  // do not read. Parts 0 and 1 become a new provider, 2 and 3 a new index.
  bool LoadPartBytes(int32_t part, const void* bytes, size_t size);
  // The stored bytes of a part in memory; false when it has none.
  bool WritePartBytes(int32_t part, std::vector<uint8_t>& bytes);
  bool CreateEmptyPart(int32_t part);
  // True when written or when nothing had to be written.
  bool SavePart(int32_t part, bool force);
  // Writes each modified part, then sets the loaded flag when all four exist. False when a
  // write failed (its part stays modified).
  bool SaveModifiedParts();
  void ReloadChangedParts();
  // The listener of 'PAZk' on a client: event 1 for parts 0 to 3 reloads that part in the
  // current database's manager.
  static void OnPartChanged(uint32_t type, int32_t id, int16_t event);
  void EnsureDefaultUsers();
  void EnsureDefaultSchema();
  void UpgradeToVersion2();
  // The lock "users_groups" (mode 1 toolbox, 2 language), or null; once locked, changed parts
  // are reloaded. Releasing it is the holder's task.
  VDesignObjectLock* LockForEditing(int32_t mode, const void* owner, void* window);
  // At quit: saves, then drops both providers.
  void Close();

  bool IsLoaded() const { return fLoaded != 0; }
  bool IsWritable() const { return fWritable != 0; }
  uint8_t GetReloadMask() const { return fReloadMask; }
  void SetReloadBit(int32_t part) { fReloadMask = uint8_t(fReloadMask | (1u << part)); }
  VItemsIndex<VSecurityGranter>* GetAccessGranters() const { return fGranters; }
  VItemsIndex<VSchemaGranter>* GetSchemas() const { return fSchemas; }
  // The version of the designer's part ("version", 0 when absent).
  int32_t GetVersion();

 private:
  bool IsRemote() const;
  VSecurityProvider_Zk*& ProviderOfSide(int32_t side) { return side == kDesignerSide ? fDesigner : fAdministrator; }
  VUser* FindUser(int32_t id);
  VGroup* FindGroup(int32_t id);
  VUser* FindUserByName(const mosa::VString& name);
  VGroup* FindGroupByName(const mosa::VString& name);
  // Removes the id from every group's members, marking the sides that changed.
  void RemoveFromAllGroups(int32_t id);
  // Stores the item or its renamed copy, as the update prepared it.
  template <class T>
  bool FinishUpdate(VItemsIndex<T>& index, T* stored, T* copy);
  bool IsMemberOf(int32_t group, int32_t user, std::set<int32_t>& visited);
  void ReplaceProvider(int32_t side, mosa::VValueBag* bag);
  mosa::VValueBag* PartBag(int32_t part);
  void ClearPartModified(int32_t part);

  VItemsIndex<VSecurityGranter>* fGranters = nullptr;
  mosa::VValueBag* fGranterBag = nullptr;
  VItemsIndex<VSchemaGranter>* fSchemas = nullptr;
  mosa::VValueBag* fSchemaBag = nullptr;
  VSecurityProvider_Zk* fAdministrator = nullptr;
  VSecurityProvider_Zk* fDesigner = nullptr;
  ISecurityDatabase* fDatabase = nullptr;
  CPseudoResContainer* fContainer = nullptr;
  uint8_t fWritable = 0;
  uint8_t fLoaded = 0;
  uint8_t fReloadMask = 0;
  uint8_t fUnreadableMask = 0;  // parts whose stored bytes did not read: never overwritten
  int32_t fDesignAccessGroup = 0;
  int32_t fDefaultUser = 0;
  uint32_t fIterations;
  std::map<int32_t, VSecurityToken_Zk*> fTokens;  // one reference each
};

// Releases the current process's token and clears it.
void ClearCurrentProcessToken();
