// The users and groups in the structure: loading, creating, saving and reloading the four
// 'PAZk' parts, the default users and schema, the upgrade of older data, the editing lock.
#include <cstdio>
#include <cstring>

#include "core/base/text-conversion/LocalizedStrings.h"
#include "design/toolbox/security/VSecurityManager.h"
#include "platform/mac/memory/MacMemory.h"
#include "resources/pseudo/CPseudoResContainer.h"

namespace {

template <class T>
void Replace(T*& slot, T* value) {
  if (slot != nullptr) slot->Release();
  slot = value;
}

// The index of a granter part over its bag (taken over).
template <class T>
void InstallIndex(VItemsIndex<T>*& index, mosa::VValueBag*& holder, mosa::VValueBag* bag, int32_t start,
                  const char* key, bool modified) {
  Replace(holder, bag);
  Replace(index, new VItemsIndex<T>(start, holder, key));
  index->Load();
  index->SetModified(modified);
}

// Conversion of the groups of older structures is not built yet: groups are kept.
int32_t KeepOldGroup(VSecurityManager&, int32_t group) { return group; }

}  // namespace

// ---- Parts

int32_t VSecurityManager::GetVersion() {
  int32_t version = 0;
  GetSideProvider(kDesignerSide)->GetBag()->GetLong(SecurityKeys::version, version);
  return version;
}

void VSecurityManager::ReplaceProvider(int32_t side, mosa::VValueBag* bag) {
  Replace(ProviderOfSide(side), new VSecurityProvider_Zk(side, bag, fDatabase));
}

bool VSecurityManager::CreateEmptyPart(int32_t part) {
  switch (part) {
    case kDesignerPart:
    case kAdministratorPart: {
      auto* bag = new mosa::VValueBag;
      ReplaceProvider(part, bag);
      bag->Release();
      ProviderOfSide(part)->SetModified();
      return true;
    }
    case kAccessGranterPart:
      InstallIndex(fGranters, fGranterBag, new mosa::VValueBag, 3000, "access_granter", true);
      return true;
    case kSchemaPart:
      InstallIndex(fSchemas, fSchemaBag, new mosa::VValueBag, 1, "schema_granter", true);
      return true;
    default:
      return false;
  }
}

bool VSecurityManager::LoadPart(int32_t part) {
  if (fContainer == nullptr || part < kDesignerPart || part > kSchemaPart) return false;
  int16_t error = 0;
  Handle h = fContainer->GetResource(kSecurityResourceType, part, &error);
  if (h == nullptr) {
    // A missing part counts as an empty one where it may be created.
    if (!IsWritable() || IsRemote() || IsLoaded()) return false;
    return CreateEmptyPart(part);
  }
  const size_t size = size_t(GetHandleSize(h));
  bool ok = false;
  if (size != 0) {
    HLock(h);
    ok = LoadPartBytes(part, *h, size);
    HUnlock(h);
  }
  fContainer->ReleaseResource(h);
  if (size == 0) return !IsLoaded() && IsWritable() && CreateEmptyPart(part);
  return ok;
}

bool VSecurityManager::LoadPartBytes(int32_t part, const void* bytes, size_t size) {
  if (part < kDesignerPart || part > kSchemaPart) return false;
  mosa::VValueBag* bag = ReadBagBytes(bytes, size);
  if (bag == nullptr) {
    fUnreadableMask = uint8_t(fUnreadableMask | (1u << part));
    return false;
  }
  // Bags hold no empty lists: a part without its list is an empty part.
  switch (part) {
    case kAccessGranterPart:
      InstallIndex(fGranters, fGranterBag, bag, 3000, "access_granter", false);
      break;
    case kSchemaPart:
      InstallIndex(fSchemas, fSchemaBag, bag, 1, "schema_granter", false);
      break;
    default:
      ReplaceProvider(part, bag);
      bag->Release();
      ProviderOfSide(part)->ClearModified();
      break;
  }
  fReloadMask = uint8_t(fReloadMask & ~(1u << part));
  fUnreadableMask = uint8_t(fUnreadableMask & ~(1u << part));
  return true;
}

bool VSecurityManager::WritePartBytes(int32_t part, std::vector<uint8_t>& bytes) {
  bytes.clear();
  mosa::VValueBag* bag = PartBag(part);
  return bag != nullptr && WriteBagBytes(*bag, bytes);
}

mosa::VValueBag* VSecurityManager::PartBag(int32_t part) {
  switch (part) {
    case kDesignerPart:
    case kAdministratorPart:
      return GetSideProvider(part)->GetBag();
    case kAccessGranterPart:
      return fGranterBag;
    case kSchemaPart:
      return fSchemaBag;
    default:
      return nullptr;
  }
}

void VSecurityManager::ClearPartModified(int32_t part) {
  if (part == kAccessGranterPart && fGranters != nullptr) fGranters->SetModified(false);
  if (part == kSchemaPart && fSchemas != nullptr) fSchemas->SetModified(false);
  if (part == kDesignerPart || part == kAdministratorPart) GetSideProvider(part)->ClearModified();
}

bool VSecurityManager::SavePart(int32_t part, bool force) {
  if (part < kDesignerPart || part > kSchemaPart) return false;
  if (!force && !IsWritable() && !IsRemote()) {
    std::fprintf(stderr, "users and groups: read-only structure, part %d not written\n", int(part));
    return true;
  }
  if (fContainer == nullptr) return false;
  // Bytes that could not be read stay as they are.
  if ((fUnreadableMask & (1u << part)) != 0) return false;
  if (PartBag(part) != nullptr) {
    std::vector<uint8_t> bytes;
    if (!WritePartBytes(part, bytes)) return false;
    if (fContainer->HasResource(kSecurityResourceType, part)) {
      int16_t error = 0;
      Handle h = fContainer->GetResource(kSecurityResourceType, part, &error);
      if (h == nullptr) return false;
      SetHandleSize(h, Size(bytes.size()));
      bool ok = MemError() == 0 && size_t(GetHandleSize(h)) == bytes.size();
      if (ok) {
        if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
        ok = fContainer->WriteResource(h) == 0;
      }
      fContainer->ReleaseResource(h);
      if (!ok) return false;
    } else {
      if (IsRemote() || !IsWritable()) return false;
      const VResourceInfo noName(true);
      if (fContainer->AddResourceData(bytes.data(), int32_t(bytes.size()), kSecurityResourceType, part, &noName,
                                      nullptr, 0) != 0)
        return false;
    }
  }
  ClearPartModified(part);
  return true;
}

bool VSecurityManager::SaveModifiedParts() {
  bool ok = true;
  if (fDesigner != nullptr && fDesigner->IsModified()) ok = SavePart(kDesignerPart, false) && ok;
  if (fAdministrator != nullptr && fAdministrator->IsModified()) ok = SavePart(kAdministratorPart, false) && ok;
  if (fGranters != nullptr && fGranters->IsModified()) ok = SavePart(kAccessGranterPart, false) && ok;
  if (fSchemas != nullptr && fSchemas->IsModified()) ok = SavePart(kSchemaPart, false) && ok;
  fLoaded = fDesigner != nullptr && fAdministrator != nullptr && fGranters != nullptr && fSchemas != nullptr;
  return ok;
}

// ---- Opening and creating

bool VSecurityManager::Load() {
  LoadPart(kDesignerPart);
  LoadPart(kAdministratorPart);
  LoadPart(kAccessGranterPart);
  CreateEmptyPart(kSchemaPart);
  LoadPart(kSchemaPart);
  EnsureDefaultUsers();
  if (fGranters == nullptr && !IsRemote()) CreateEmptyPart(kAccessGranterPart);
  EnsureDefaultSchema();
  SaveModifiedParts();
  return fDesigner != nullptr;
}

bool VSecurityManager::InitNew() {
  for (int32_t part = kDesignerPart; part <= kSchemaPart; ++part) CreateEmptyPart(part);
  EnsureDefaultUsers();
  EnsureDefaultSchema();
  return true;
}

void VSecurityManager::EnsureDefaultUsers() {
  if (fDesigner == nullptr) {
    // Parts already in memory (read from the structure) are kept; the rest start empty.
    if (fAdministrator == nullptr) CreateEmptyPart(kAdministratorPart);
    if (fGranters == nullptr) CreateEmptyPart(kAccessGranterPart);
    if (fSchemas == nullptr) CreateEmptyPart(kSchemaPart);
    CreateEmptyPart(kDesignerPart);
  }
  VItemsIndex<VUser>& users = fDesigner->GetUsers();
  struct Default {
    int32_t id;
    int16_t list, item;
    const char* fallback;
  };
  for (const Default& d : {Default{kDesignerID, 133, 1, "Designer"}, Default{kAdministratorID, 132, 7, "Administrator"}}) {
    if (users.Find(d.id) != nullptr) continue;
    mosa::VString base;
    if (!oldmosa::GetLocalizedStringByIndex(base, d.list, d.item) || base.IsEmpty()) base.FromUTF8(d.fallback);
    mosa::VString name = base;
    for (int32_t n = 1; FindUserByName(name) != nullptr && n <= 100000; ++n) {
      name = base;
      name.FromUTF8(base.ToUTF8() + "_" + std::to_string(n));
    }
    auto* user = new VUser(d.id, name);
    users.Add(user, true);
    user->Release();
  }
}

void VSecurityManager::EnsureDefaultSchema() {
  if (fSchemas == nullptr) CreateEmptyPart(kSchemaPart);
  if (fSchemas->Find(1) != nullptr) return;
  auto* schema = new VSchemaGranter(1, mosa::VString("DEFAULT_SCHEMA"));
  fSchemas->Add(schema, true);
  schema->Release();
}

void VSecurityManager::UpgradeToVersion2() {
  VSecurityProvider_Zk* designer = GetSideProvider(kDesignerSide);
  const int32_t version = GetVersion();
  if (version > 1) return;
  if (fDatabase != nullptr && version == 0) fDatabase->RenumberMenuGroups(&KeepOldGroup, *this);
  if (fDatabase != nullptr && fDatabase->HasPreferences()) {
    EnsureDefaultSchema();
    VSchemaGranter* schema = fSchemas->Find(1);
    mosa::VValueBag& bag = *schema->GetBag();
    bag.SetLong(SecurityKeys::ro_group, fDatabase->GetSecurityPreference(ESecurityPreference::kDataReadOnly));
    bag.SetLong(SecurityKeys::rw_group, fDatabase->GetSecurityPreference(ESecurityPreference::kDataReadWrite));
    bag.SetLong(SecurityKeys::all_group, fDatabase->GetSecurityPreference(ESecurityPreference::kDataFull));
    fSchemas->SetModified(true);
  }
  designer->SetModified();
  designer->GetBag()->SetLong(SecurityKeys::version, 2);
  SaveModifiedParts();
}

// ---- Clients, locks, closing

void VSecurityManager::ReloadChangedParts() {
  if (GetSecurityHost() == nullptr || !GetSecurityHost()->HasCurrentProcess() || fDatabase == nullptr ||
      !IsLoaded() || fDesigner == nullptr)
    return;
  for (int32_t part = kDesignerPart; part <= kSchemaPart; ++part) {
    if ((fReloadMask & (1u << part)) != 0) LoadPart(part);
    if (part < kSchemaPart && fDesigner == nullptr) return;
  }
}

void VSecurityManager::OnPartChanged(uint32_t, int32_t id, int16_t event) {
  if (event != 1 || id < kDesignerPart || id > kSchemaPart) return;
  ISecurityHost* host = GetSecurityHost();
  VSecurityManager* manager = host != nullptr ? host->GetCurrentSecurityManager() : nullptr;
  if (manager == nullptr) return;
  manager->SetReloadBit(id);
  manager->ReloadChangedParts();
}

VDesignObjectLock* VSecurityManager::LockForEditing(int32_t mode, const void* owner, void* window) {
  if (fDatabase == nullptr) return nullptr;
  VDesignObjectLock* lock = fDatabase->AcquireDesignLock("users_groups", mode, owner, window, "LOCKED_CS_UserGroups",
                                                         "LOCKED_CS_ExplainCantEdit");
  if (lock != nullptr) ReloadChangedParts();
  return lock;
}

void VSecurityManager::Close() {
  SaveModifiedParts();
  ReleaseTokens();
  Replace(fDesigner, static_cast<VSecurityProvider_Zk*>(nullptr));
  Replace(fAdministrator, static_cast<VSecurityProvider_Zk*>(nullptr));
}
