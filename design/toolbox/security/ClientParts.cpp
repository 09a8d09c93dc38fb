// The server's filter and merge of the 'PAZk' parts that clients read and write.
#include "design/toolbox/security/ClientParts.h"

#include "design/toolbox/security/PasswordRecord.h"
#include "design/toolbox/security/VSecurityItem.h"
#include "design/toolbox/security/VSecurityManager.h"

namespace {

bool HoldsUsers(int32_t part) { return part == kDesignerPart || part == kAdministratorPart; }

mosa::VRefPtr<mosa::VValueBag> Read(const void* bytes, size_t size) {
  return mosa::VRefPtr<mosa::VValueBag>(ReadBagBytes(bytes, size));
}

}  // namespace

bool FilterPartBytesForClient(int32_t part, const void* bytes, size_t size, std::vector<uint8_t>& out) {
  mosa::VRefPtr<mosa::VValueBag> bag = Read(bytes, size);
  if (!bag) return false;
  if (HoldsUsers(part))
    if (const mosa::VBagArray* users = bag->GetElements(SecurityKeys::user))
      for (int32_t i = 1; i <= users->GetCount(); ++i) {
        users->GetNth(i)->RemoveAttribute(SecurityKeys::password);
        users->GetNth(i)->RemoveAttribute(SecurityKeys::clear_password);
      }
  return WriteBagBytes(*bag, out);
}

bool MayClientWritePart(int32_t part, int32_t sessionUser, bool holdsUsersGroupsLock) {
  if (!holdsUsersGroupsLock || part < kDesignerPart || part > kSchemaPart) return false;
  if (sessionUser == kDesignerID) return true;
  return sessionUser == kAdministratorID && part == kAdministratorPart;
}

bool MergeClientPartBytes(int32_t part, const void* stored, size_t storedSize, const void* written,
                          size_t writtenSize, std::vector<uint8_t>& out, uint32_t iterations) {
  mosa::VRefPtr<mosa::VValueBag> bag = Read(written, writtenSize);
  if (!bag) return false;
  const mosa::VBagArray* users = HoldsUsers(part) ? bag->GetElements(SecurityKeys::user) : nullptr;
  if (users != nullptr) {
    mosa::VRefPtr<mosa::VValueBag> old = storedSize != 0 ? Read(stored, storedSize) : mosa::VRefPtr<mosa::VValueBag>();
    const mosa::VBagArray* oldUsers = old ? old->GetElements(SecurityKeys::user) : nullptr;
    for (int32_t i = 1; i <= users->GetCount(); ++i) {
      mosa::VValueBag& user = *users->GetNth(i);
      mosa::VString clear;
      if (user.GetString(SecurityKeys::clear_password, clear)) {
        if (!StorePassword(user, clear, iterations)) user.RemoveAttribute(SecurityKeys::clear_password);
        continue;
      }
      if (user.AttributeExists(SecurityKeys::password)) continue;
      int32_t id = 0;
      user.GetLong(SecurityKeys::id, id);
      for (int32_t k = 1; oldUsers != nullptr && k <= oldUsers->GetCount(); ++k) {
        const mosa::VValueBag& was = *oldUsers->GetNth(k);
        int32_t wasID = 0;
        if (!was.GetLong(SecurityKeys::id, wasID) || wasID != id) continue;
        if (const mosa::VValueSingle* pw = was.GetAttribute(SecurityKeys::password))
          user.SetAttribute(SecurityKeys::password, *pw);
        else if (const mosa::VValueSingle* cp = was.GetAttribute(SecurityKeys::clear_password))
          user.SetAttribute(SecurityKeys::clear_password, *cp);
        break;
      }
    }
  }
  return WriteBagBytes(*bag, out);
}
