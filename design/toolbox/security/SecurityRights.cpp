// Access rights: the group that may use a plug-in or service (access granters), the groups that
// may read, write or fully use a schema (schema granters).
#include "design/toolbox/security/VSecurityManager.h"

namespace {

constexpr mosa::VError kNoSuchSchema = mosa::MakeVError(mosa::kCOMPONENT_MOSA, 401);
constexpr mosa::VError kNoSuchId = mosa::MakeVError(mosa::kCOMPONENT_MOSA, 100);

const mosa::StPackedDictionaryKey* SchemaGroupKey(int32_t kind) {
  switch (kind) {
    case 1: return &SecurityKeys::ro_group;
    case 2: return &SecurityKeys::rw_group;
    case 3: return &SecurityKeys::all_group;
    default: return nullptr;
  }
}

bool StartsWithHash(const mosa::VString& name) { return name.GetLength() > 0 && name[0] == u'#'; }

}  // namespace

VSecurityGranter* VSecurityManager::FindAccessGranter(int32_t id, const mosa::VString* name, bool create) {
  if (fGranters == nullptr) CreateEmptyPart(kAccessGranterPart);
  VSecurityGranter* granter = fGranters->Find(id);
  const bool named = name != nullptr && !name->IsEmpty();
  if (granter != nullptr) {
    // A granter made without its name takes it the first time it is asked with one.
    if (named && StartsWithHash(granter->GetName()) && fGranters->FindByName(*name) == nullptr) {
      auto* copy = new VSecurityGranter(*granter);
      copy->SetName(*name);
      if (fGranters->Add(copy, true)) granter = copy;
      copy->Release();
    }
    return granter;
  }
  if (!create) return nullptr;
  mosa::VString text = named ? *name : mosa::VString();
  if (!named) text.FromUTF8("#" + std::to_string(id));
  auto* item = new VSecurityGranter(id, text);
  const bool added = fGranters->Add(item, true);
  item->Release();
  return added ? fGranters->Find(id) : nullptr;
}

int32_t VSecurityManager::GetAccessGroup(int32_t id, const mosa::VString* name) {
  VSecurityGranter* granter = FindAccessGranter(id, name, true);
  if (granter == nullptr) return 1;  // fail closed
  const int32_t group = granter->GetLong(SecurityKeys::group_id);
  if (group == 0) return 0;
  if (!IsGroupID(group) || FindGroup(group) == nullptr) return 1;
  return group;
}

void VSecurityManager::SetAccessGroup(int32_t id, int32_t group, const mosa::VString* name) {
  VSecurityGranter* granter = FindAccessGranter(id, name, true);
  if (granter == nullptr) return;
  if (group != 0 && group != 1 && !Exists(group)) group = 1;
  mosa::VValueBag& bag = *granter->GetBag();
  int32_t stored = 0;
  if (bag.GetLong(SecurityKeys::group_id, stored) && stored == group) return;
  bag.SetLong(SecurityKeys::group_id, group);
  fGranters->SetModified(true);
}

bool VSecurityManager::HasSchema(int32_t id) { return fSchemas != nullptr && fSchemas->Find(id) != nullptr; }

bool VSecurityManager::HasSchemaNamed(const mosa::VString& name) {
  return fSchemas != nullptr && fSchemas->FindByName(name) != nullptr;
}

mosa::VError VSecurityManager::AddSchema(int32_t id, const mosa::VString& name) {
  if (fSchemas == nullptr) return kNoSuchSchema;
  auto* schema = new VSchemaGranter(id, name);
  const bool added = fSchemas->Add(schema, true);
  schema->Release();
  return added ? mosa::VE_OK : kNoSuchSchema;
}

mosa::VError VSecurityManager::RenameSchema(int32_t id, const mosa::VString& name) {
  if (fSchemas == nullptr || name.IsEmpty() || fSchemas->FindByName(name) != nullptr) return kNoSuchSchema;
  VSchemaGranter* schema = fSchemas->Find(id);
  if (schema == nullptr) return kNoSuchSchema;
  auto* copy = new VSchemaGranter(*schema);
  copy->SetName(name);
  const bool added = fSchemas->Add(copy, true);
  copy->Release();
  return added ? mosa::VE_OK : kNoSuchSchema;
}

mosa::VError VSecurityManager::RemoveSchema(int32_t id) {
  if (fSchemas == nullptr) return kNoSuchSchema;
  fSchemas->Remove(id);
  return mosa::VE_OK;
}

mosa::VError VSecurityManager::SetSchemaGroup(int32_t kind, int32_t id, int32_t group) {
  if (fSchemas == nullptr) return kNoSuchSchema;
  VSchemaGranter* schema = fSchemas->Find(id);
  if (schema == nullptr) return kNoSuchId;
  if (const mosa::StPackedDictionaryKey* key = SchemaGroupKey(kind)) schema->GetBag()->SetLong(*key, group);
  fSchemas->SetModified(true);
  return mosa::VE_OK;
}

mosa::VError VSecurityManager::GetSchemaGroups(int32_t id, int32_t* readOnly, int32_t* readWrite, int32_t* full) {
  VSchemaGranter* schema = fSchemas != nullptr ? fSchemas->Find(id) : nullptr;
  if (schema == nullptr) return kNoSuchSchema;
  if (readOnly != nullptr) *readOnly = schema->GetLong(SecurityKeys::ro_group, 1);
  if (readWrite != nullptr) *readWrite = schema->GetLong(SecurityKeys::rw_group, 1);
  if (full != nullptr) *full = schema->GetLong(SecurityKeys::all_group, 1);
  return mosa::VE_OK;
}

bool VSecurityManager::CheckSchemaAccess(int32_t user, const std::set<int32_t>& read,
                                         const std::set<int32_t>& readWrite, const std::set<int32_t>& full) {
  if (IsPasswordSystemOff()) return true;
  if (fSchemas == nullptr) return false;
  const struct {
    const std::set<int32_t>* ids;
    int32_t lowestKind;
  } levels[] = {{&full, 3}, {&readWrite, 2}, {&read, 1}};
  for (const auto& level : levels) {
    for (int32_t id : *level.ids) {
      VSchemaGranter* schema = fSchemas->Find(id);
      if (schema == nullptr) return false;
      bool admitted = false;
      for (int32_t kind = 3; kind >= level.lowestKind && !admitted; --kind)
        admitted = IsMemberOfGroup(schema->GetLong(*SchemaGroupKey(kind), 1), user);
      if (!admitted) return false;
    }
  }
  return true;
}
