// Stand-in users and groups of a structure.
#include "app/utilities/StructureSecurity.h"

#include "core/base/memory/PseudoResourceBlocks.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VConstPtrStream.h"
#include "platform/mosa/core/VPtrStream.h"
#include "platform/mosa/core/VValueBag.h"

namespace {
constexpr ResType kUsersType = mosa::FourCC("pass");
}

void VSecurityManager::SetDefaults() {
  fUsers = {{1, "Designer", false}};
  fModified = true;
}

int16_t VSecurityManager::SaveModifiedParts() {
  if (!fModified) return 0;
  mosa::VValueBag bag;
  for (const User& u : fUsers) {
    auto* user = new mosa::VValueBag;
    user->SetLong("number", u.number);
    user->SetString("name", mosa::VString(u.name.c_str()));
    user->SetBool("has_password", u.hasPassword);
    bag.AddElement("user", user);
    user->Release();
  }
  mosa::VPtrStream stream;
  stream.OpenWriting();
  const mosa::VError err = bag.WriteToStream(&stream);
  stream.CloseWriting();
  if (err != mosa::VE_OK) return -1;
  const int16_t r = oldmosa::SetContainerResourceData(fContainer, kUsersType, 0, stream.GetDataPtr(),
                                                      int32_t(stream.GetDataSize()));
  if (r == 0) fModified = false;
  return r;
}

bool VSecurityManager::Load() {
  Handle copy = nullptr;
  if (oldmosa::GetContainerResourceCopy(fContainer, kUsersType, 0, &copy) != 0 || copy == nullptr) return false;
  mosa::VValueBag bag;
  mosa::VConstPtrStream stream(*copy, GetHandleSize(copy));
  stream.OpenReading();
  const mosa::VError err = bag.ReadFromStream(&stream);
  stream.CloseReading();
  DisposeHandle(copy);
  if (err != mosa::VE_OK) return false;
  fUsers.clear();
  if (const mosa::VBagArray* users = bag.GetElements("user")) {
    for (int32_t i = 1; i <= users->GetCount(); ++i) {
      User u{0, "", false};
      mosa::VString name;
      users->GetNth(i)->GetLong("number", u.number);
      users->GetNth(i)->GetString("name", name);
      users->GetNth(i)->GetBool("has_password", u.hasPassword);
      u.name = name.ToUTF8();
      fUsers.push_back(u);
    }
  }
  return !fUsers.empty();
}

bool VSecurityManager::IsPasswordSystemOff() const {
  if (fUsers.empty()) return true;
  for (const User& u : fUsers)
    if (u.number == 1) return !u.hasPassword;
  return true;
}

bool VSecurityManager::GetUserName(int32_t number, std::string& name) const {
  for (const User& u : fUsers)
    if (u.number == number) {
      name = u.name;
      return true;
    }
  name.clear();
  return false;
}

void VSecurityManager::AddUser(int32_t number, const std::string& name, bool hasPassword) {
  fUsers.push_back({number, name, hasPassword});
  fModified = true;
}

void VSecurityManager::AddGroup(int16_t number, const std::string& name) { fGroups.push_back({number, name}); }

void VSecurityManager::RemoveGroup(int16_t number) {
  for (auto it = fGroups.begin(); it != fGroups.end(); ++it)
    if (it->number == number) {
      fGroups.erase(it);
      return;
    }
}

bool VSecurityManager::HasGroup(int16_t number) const {
  for (const Group& g : fGroups)
    if (g.number == number) return true;
  return false;
}

int16_t VSecurityManager::GetDesignAccessGroup() {
  if (fDesignAccessGroup != 0 && !HasGroup(fDesignAccessGroup)) fDesignAccessGroup = 0;
  return fDesignAccessGroup;
}

// The toolbox sees a token as the user of a process: the pointer to its reference-counted part.
const VSecurityToken* VSecurityToken::FromContext(const mosa::IRefCountable* context) {
  return dynamic_cast<const VSecurityToken*>(context);
}

const VSecurityToken* VSecurityToken::FromUser(const oldmosa::VZkUser* user) {
  return FromContext(reinterpret_cast<const mosa::IRefCountable*>(user));
}

const oldmosa::VZkUser* VSecurityToken::AsUser() const {
  return reinterpret_cast<const oldmosa::VZkUser*>(static_cast<const mosa::IRefCountable*>(this));
}
