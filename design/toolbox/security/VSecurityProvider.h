// One side of a database's users and groups (kind 0 the designer's, 1 the administrator's):
// its users and groups indexes over the side's stored bag ("user" and "user_group" lists).
#pragma once

#include <cstdint>

#include "design/toolbox/security/VItemsIndex.h"

class ISecurityDatabase;

class VSecurityProvider : public mosa::VObject, public mosa::IRefCountable {
 public:
  // On the side's bag (retained); indexes start at 1 and 15001 (kind 0) or -11 and -15001.
  VSecurityProvider(int32_t kind, mosa::VValueBag* bag);
  ~VSecurityProvider() override;
  VSecurityProvider(const VSecurityProvider&) = delete;
  VSecurityProvider& operator=(const VSecurityProvider&) = delete;

  // Modified: the provider, its users index or its groups index.
  virtual bool IsModified() const;
  virtual void SetModified();
  virtual bool IsReady() const = 0;
  // Clears the three modified marks.
  void ClearModified();

  int32_t GetKind() const { return fKind; }
  mosa::VValueBag* GetBag() const { return fBag; }
  VItemsIndex<VUser>& GetUsers() const { return *fUsers; }
  VItemsIndex<VGroup>& GetGroups() const { return *fGroups; }

 private:
  VItemsIndex<VGroup>* fGroups = nullptr;
  VItemsIndex<VUser>* fUsers = nullptr;
  bool fModified = false;
  int32_t fKind;
  mosa::VValueBag* fBag;
};

// The program's own provider. Its tokens and password checks are made by the manager
// (OpenProviderToken, MakeProviderToken, CheckProviderPassword), which knows the other side.
class VSecurityProvider_Zk : public VSecurityProvider {
 public:
  VSecurityProvider_Zk(int32_t kind, mosa::VValueBag* bag, ISecurityDatabase* database)
      : VSecurityProvider(kind, bag), fDatabase(database) {}
  bool IsReady() const override { return true; }
  ISecurityDatabase* GetDatabase() const { return fDatabase; }

 private:
  ISecurityDatabase* fDatabase;
};
