// Users, groups and granters over their stored bags.
#include "design/toolbox/security/VSecurityItem.h"

#include "platform/mosa/core/VConstPtrStream.h"
#include "platform/mosa/core/VPtrStream.h"

namespace SecurityKeys {
const mosa::StPackedDictionaryKey id("id"), name("name"), password("password"), clear_password("clear_password"),
    startup_method("startup_method"), use_count("use_count"), last_use_time("last_use_time"),
    default_owner("default_owner"), owner("owner"), member("member"), user("user"), user_group("user_group"),
    version("version"), access_granter("access_granter"), schema_granter("schema_granter"), group_id("group_id"),
    ro_group("ro_group"), rw_group("rw_group"), all_group("all_group");
}

mosa::VValueBag* ReadBagBytes(const void* bytes, size_t size) {
  auto* bag = new mosa::VValueBag;
  mosa::VConstPtrStream stream(bytes, size);
  stream.OpenReading();
  const mosa::VError err = bag->ReadFromStream(&stream);
  stream.CloseReading();
  if (err == mosa::VE_OK) return bag;
  bag->Release();
  return nullptr;
}

bool WriteBagBytes(const mosa::VValueBag& bag, std::vector<uint8_t>& out) {
  mosa::VPtrStream stream;
  stream.OpenWriting();
  const mosa::VError err = bag.WriteToStream(&stream);
  stream.CloseWriting();
  if (err != mosa::VE_OK) return false;
  const auto* p = static_cast<const uint8_t*>(stream.GetDataPtr());
  out.assign(p, p + stream.GetDataSize());
  return true;
}

void AppendElementBag(mosa::VValueBag& parent, const mosa::StPackedDictionaryKey& key, mosa::VValueBag* bag) {
  parent.AddElement(key, bag);
}

bool RemoveElementBag(mosa::VValueBag& parent, const mosa::StPackedDictionaryKey& key, const mosa::VValueBag* bag) {
  auto* list = const_cast<mosa::VBagArray*>(parent.GetElements(key));
  if (list == nullptr) return false;
  for (int32_t i = list->GetCount(); i >= 1; --i) {
    if (list->GetNth(i) != bag) continue;
    list->DeleteNth(i);
    if (list->IsEmpty()) parent.RemoveElements(key);
    return true;
  }
  return false;
}

VSecurityItem::VSecurityItem(mosa::VValueBag* bag) : fBag(bag) {
  if (fBag == nullptr) fBag = new mosa::VValueBag;
  else fBag->Retain();
  fBag->GetLong(SecurityKeys::id, fID);
}

VSecurityItem::VSecurityItem(int32_t id, const mosa::VString& name) : fID(id), fBag(new mosa::VValueBag) {
  fBag->SetLong(SecurityKeys::id, id);
  fBag->SetString(SecurityKeys::name, name);
}

VSecurityItem::VSecurityItem(const VSecurityItem& other)
    : mosa::VObject(), mosa::IRefCountable(), fID(other.fID), fBag(new mosa::VValueBag(*other.fBag)) {}

VSecurityItem::~VSecurityItem() { fBag->Release(); }

mosa::VString VSecurityItem::GetName() const {
  mosa::VString name;
  fBag->GetString(SecurityKeys::name, name);
  return name;
}

void VSecurityItem::SetName(const mosa::VString& name) { fBag->SetString(SecurityKeys::name, name); }

int32_t VSecurityItem::GetLong(const mosa::StPackedDictionaryKey& key, int32_t def) const {
  int32_t v = def;
  return fBag->GetLong(key, v) ? v : def;
}

namespace {
// The position (from 1) of the last member element naming id, 0 when none.
int32_t FindMember(const mosa::VValueBag& bag, int32_t id) {
  const mosa::VBagArray* members = bag.GetElements(SecurityKeys::member);
  if (members == nullptr) return 0;
  for (int32_t i = members->GetCount(); i >= 1; --i) {
    int32_t m = 0;
    if (members->GetNth(i)->GetLong(SecurityKeys::id, m) && m == id) return i;
  }
  return 0;
}
}  // namespace

bool VSecurityItem::AddMember(int32_t id) {
  if (FindMember(*fBag, id) != 0) return false;
  auto* m = new mosa::VValueBag;
  m->SetLong(SecurityKeys::id, id);
  fBag->AddElement(SecurityKeys::member, m);
  m->Release();
  return true;
}

bool VSecurityItem::RemoveMember(int32_t id) {
  const int32_t at = FindMember(*fBag, id);
  if (at == 0) return false;
  return RemoveElementBag(*fBag, SecurityKeys::member, fBag->GetElements(SecurityKeys::member)->GetNth(at));
}

bool VSecurityItem::HasMember(int32_t id) const { return FindMember(*fBag, id) != 0; }

void VSecurityItem::GetMembers(std::vector<int32_t>& out) const {
  out.clear();
  if (const mosa::VBagArray* members = fBag->GetElements(SecurityKeys::member))
    for (int32_t i = 1; i <= members->GetCount(); ++i) {
      int32_t m = 0;
      if (members->GetNth(i)->GetLong(SecurityKeys::id, m)) out.push_back(m);
    }
}

void VSecurityItem::RemoveAllMembers() { fBag->RemoveElements(SecurityKeys::member); }
