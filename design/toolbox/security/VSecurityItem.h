// Users, groups and granters: an id mirrored from a retained attribute bag, which is the stored
// form of the item (its keys are listed in SecurityKeys below).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VValueBag.h"

// Ids: 0 nobody (as a group: everybody), 1 the Designer, 2 the Administrator, 3..15000 users
// and 15001..30000 groups of the designer's side, -11..-15000 users and -15001..-30000 groups
// of the administrator's side.
enum : int32_t {
  kNoUserID = 0,
  kDesignerID = 1,
  kAdministratorID = 2,
  kFirstAdministratorUserID = -11,
  kLastUserID = 15000,
  kFirstDesignerGroupID = 15001,
  kFirstAdministratorGroupID = -15001,
};
// Sides: 0 the designer's, 1 the administrator's.
enum : int32_t { kDesignerSide = 0, kAdministratorSide = 1 };

// A non-zero id whose absolute value is above 15000 names a group.
inline bool IsGroupID(int32_t id) { return int64_t(id) > kLastUserID || int64_t(id) < -int64_t(kLastUserID); }
// Ids above 0 belong to the designer's side, 0 and below to the administrator's.
inline int32_t SideOfID(int32_t id) { return id > 0 ? kDesignerSide : kAdministratorSide; }

namespace SecurityKeys {
extern const mosa::StPackedDictionaryKey id, name, password, clear_password, startup_method, use_count,
    last_use_time, default_owner, owner, member, user, user_group, version, access_granter, schema_granter,
    group_id, ro_group, rw_group, all_group;
}

class VSecurityItem : public mosa::VObject, public mosa::IRefCountable {
 public:
  // On a stored bag (retained); the id is read from its "id" (0 when absent).
  explicit VSecurityItem(mosa::VValueBag* bag);
  // A new item: a new bag holding "id" and "name".
  VSecurityItem(int32_t id, const mosa::VString& name);
  // Same id, a copy of the other's bag.
  VSecurityItem(const VSecurityItem& other);
  VSecurityItem& operator=(const VSecurityItem&) = delete;
  ~VSecurityItem() override;

  int32_t GetID() const { return fID; }
  mosa::VValueBag* GetBag() const { return fBag; }
  mosa::VString GetName() const;
  void SetName(const mosa::VString& name);
  // A long attribute, def when absent.
  int32_t GetLong(const mosa::StPackedDictionaryKey& key, int32_t def = 0) const;

  // Members ("member" elements, each with "id"). Adding appends unless present (true when
  // added); removing and testing scan from the end; removing deletes the first match.
  bool AddMember(int32_t id);
  bool RemoveMember(int32_t id);
  bool HasMember(int32_t id) const;
  void GetMembers(std::vector<int32_t>& out) const;
  void RemoveAllMembers();

  // Passwords of a user item. The stored form ("password", or the digest of an older
  // "clear_password"); true when non-empty. Never shown nor logged.
  static bool GetPasswordDigest(const VSecurityItem& user, mosa::VString& digest);
  // The check of a password (none: null) against the stored form.
  static bool CheckPassword(const VSecurityItem& user, const mosa::VString* password);
  // Stores the salted record of the password (empty: no password), removes "clear_password".
  static bool SetPassword(VSecurityItem& user, const mosa::VString& password, uint32_t iterations);

 private:
  int32_t fID = 0;
  mosa::VValueBag* fBag = nullptr;
};

class VUser : public VSecurityItem {
 public:
  using VSecurityItem::VSecurityItem;
};
class VGroup : public VSecurityItem {
 public:
  using VSecurityItem::VSecurityItem;
};
class VSecurityGranter : public VSecurityItem {
 public:
  using VSecurityItem::VSecurityItem;
};
class VSchemaGranter : public VSecurityItem {
 public:
  using VSecurityItem::VSecurityItem;
};

// An id and a name: the element of the lists handed to callers.
class VSecurityID : public mosa::VObject {
 public:
  VSecurityID() = default;
  VSecurityID(int32_t id, const mosa::VString& name) : fID(id), fName(name) {}
  int32_t GetID() const { return fID; }
  const mosa::VString& GetName() const { return fName; }

 private:
  int32_t fID = 0;
  mosa::VString fName;
};

// Appends a bag to the element list under key, and takes one (by identity) out of it; a list
// left empty is removed, as bags hold no empty lists.
void AppendElementBag(mosa::VValueBag& parent, const mosa::StPackedDictionaryKey& key, mosa::VValueBag* bag);
bool RemoveElementBag(mosa::VValueBag& parent, const mosa::StPackedDictionaryKey& key, const mosa::VValueBag* bag);

// A new bag from its stream form (null when the bytes do not read as one), and the stream
// form of a bag (false when it cannot be written): the stored form of every part.
mosa::VValueBag* ReadBagBytes(const void* bytes, size_t size);
bool WriteBagBytes(const mosa::VValueBag& bag, std::vector<uint8_t>& out);
