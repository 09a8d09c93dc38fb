// The users-and-groups model: lookups, creation, updates, deletion and membership.
#include "design/toolbox/security/VSecurityManager.h"

#include "design/toolbox/security/PasswordRecord.h"
#include "platform/mac/events/MacEvents.h"

#include <cstdio>
#include "platform/mosa/core/VTime.h"
#include "resources/pseudo/CPseudoResContainer.h"

namespace {
ISecurityHost* gSecurityHost = nullptr;
}

void SetSecurityHost(ISecurityHost* host) { gSecurityHost = host; }
ISecurityHost* GetSecurityHost() { return gSecurityHost; }

uint32_t ISecurityHost::GetTicks() { return uint32_t(TickCount()); }

void RunSecurityWork(const std::function<void()>& work) {
  if (gSecurityHost != nullptr) gSecurityHost->RunWhileYielding(work);
  else work();
}

VSecurityManager::VSecurityManager(CPseudoResContainer* container) : VSecurityManager(nullptr, container) {}

VSecurityManager::VSecurityManager(ISecurityDatabase* database, CPseudoResContainer* container)
    : fDatabase(database), fContainer(container), fIterations(kPasswordIterations) {
  fWritable = container != nullptr && !container->IsReadOnly() ? 1 : 0;
  ReadPreferences();
  if (gSecurityHost != nullptr && gSecurityHost->HasCurrentProcess() && (database == nullptr || database->IsRemote()))
    gSecurityHost->RegisterResourceListener(kSecurityResourceType, &VSecurityManager::OnPartChanged);
}

VSecurityManager::~VSecurityManager() {
  ReleaseTokens();
  for (mosa::IRefCountable* p : std::initializer_list<mosa::IRefCountable*>{
           fGranters, fGranterBag, fSchemas, fSchemaBag, fAdministrator, fDesigner})
    if (p != nullptr) p->Release();
}

void VSecurityManager::ReadPreferences() {
  if (fDatabase == nullptr || !fDatabase->HasPreferences()) return;
  fDesignAccessGroup = fDatabase->GetSecurityPreference(ESecurityPreference::kDesignAccessGroup);
  fDefaultUser = fDatabase->GetSecurityPreference(ESecurityPreference::kDefaultUser);
}

bool VSecurityManager::IsRemote() const { return fDatabase != nullptr && fDatabase->IsRemote(); }

// ---- Sides and lookups

VSecurityProvider_Zk* VSecurityManager::GetSideProvider(int32_t side) {
  VSecurityProvider_Zk*& provider = ProviderOfSide(side);
  if (provider == nullptr) {
    provider = new VSecurityProvider_Zk(side, nullptr, fDatabase);
    provider->SetModified();  // a new side is written at the next save
  }
  return provider;
}

VSecurityProvider_Zk* VSecurityManager::GetProvider(int32_t id) { return GetSideProvider(SideOfID(id)); }

VUser* VSecurityManager::FindUser(int32_t id) {
  if (id == 0 || IsGroupID(id)) return nullptr;
  return GetProvider(id)->GetUsers().Find(id);
}

VGroup* VSecurityManager::FindGroup(int32_t id) {
  if (!IsGroupID(id)) return nullptr;
  return GetProvider(id)->GetGroups().Find(id);
}

VUser* VSecurityManager::FindUserByName(const mosa::VString& name) {
  if (VUser* u = GetSideProvider(kDesignerSide)->GetUsers().FindByName(name)) return u;
  return GetSideProvider(kAdministratorSide)->GetUsers().FindByName(name);
}

VGroup* VSecurityManager::FindGroupByName(const mosa::VString& name) {
  if (VGroup* g = GetSideProvider(kDesignerSide)->GetGroups().FindByName(name)) return g;
  return GetSideProvider(kAdministratorSide)->GetGroups().FindByName(name);
}

VUser* VSecurityManager::RetainUser(int32_t id) {
  VUser* u = FindUser(id);
  if (u != nullptr) u->Retain();
  return u;
}

VGroup* VSecurityManager::RetainGroup(int32_t id) {
  VGroup* g = FindGroup(id);
  if (g != nullptr) g->Retain();
  return g;
}

bool VSecurityManager::Exists(int32_t id) { return FindUser(id) != nullptr || FindGroup(id) != nullptr; }

int32_t VSecurityManager::GetUserID(const mosa::VString& name) {
  VUser* u = FindUserByName(name);
  return u != nullptr ? u->GetID() : 0;
}

int32_t VSecurityManager::GetGroupID(const mosa::VString& name) {
  VGroup* g = FindGroupByName(name);
  return g != nullptr ? g->GetID() : 0;
}

bool VSecurityManager::GetUserName(int32_t id, mosa::VString& name) {
  VUser* u = FindUser(id);
  name = u != nullptr ? u->GetName() : mosa::VString();
  return u != nullptr;
}

bool VSecurityManager::GetItemName(int32_t id, mosa::VString& name) {
  VGroup* g = FindGroup(id);
  name = g != nullptr ? g->GetName() : mosa::VString();
  return g != nullptr;
}

int32_t VSecurityManager::CountUsers(int32_t side) {
  if (side != kDesignerSide && side != kAdministratorSide) return 0;
  return GetSideProvider(side)->GetUsers().Count();
}

int32_t VSecurityManager::CountGroups(int32_t side) {
  if (side != kDesignerSide && side != kAdministratorSide) return 0;
  return GetSideProvider(side)->GetGroups().Count();
}

int32_t VSecurityManager::GetUserList(int32_t side, std::vector<VSecurityID>& list, int32_t granter,
                                      const mosa::VString* granterName) {
  if (side == 2 && granter != 0) FindAccessGranter(granter, granterName, true);
  if (side != kDesignerSide && side != kAdministratorSide) return 0;
  for (VUser* u : GetSideProvider(side)->GetUsers().GetItems()) list.emplace_back(u->GetID(), u->GetName());
  return int32_t(list.size());
}

int32_t VSecurityManager::GetGroupList(int32_t side, std::vector<VSecurityID>& list) {
  if (side != kDesignerSide && side != kAdministratorSide) return int32_t(list.size());
  for (VGroup* g : GetSideProvider(side)->GetGroups().GetItems()) list.emplace_back(g->GetID(), g->GetName());
  return int32_t(list.size());
}

void VSecurityManager::GetGroupNames(int32_t side, std::vector<mosa::VString>& names) {
  if (side != kDesignerSide && side != kAdministratorSide) return;
  for (VGroup* g : GetSideProvider(side)->GetGroups().GetItemsByName()) names.push_back(g->GetName());
}

// ---- Creating

int32_t VSecurityManager::CreateUser(int32_t side, const mosa::VString& name) {
  if ((side != kDesignerSide && side != kAdministratorSide) || name.IsEmpty() || FindUserByName(name) != nullptr)
    return 0;
  VItemsIndex<VUser>& users = GetSideProvider(side)->GetUsers();
  const int32_t id = users.NewID();
  if (id == 0 || IsGroupID(id)) return 0;
  auto* user = new VUser(id, name);
  const bool added = users.Add(user, true);
  user->Release();
  return added ? id : 0;
}

int32_t VSecurityManager::CreateGroup(int32_t side, const mosa::VString& name) {
  if ((side != kDesignerSide && side != kAdministratorSide) || name.IsEmpty() || FindGroupByName(name) != nullptr)
    return 0;
  VItemsIndex<VGroup>& groups = GetSideProvider(side)->GetGroups();
  const int32_t id = groups.NewID();
  if (id == 0 || !IsGroupID(id)) return 0;
  auto* group = new VGroup(id, name);
  const bool added = groups.Add(group, true);
  group->Release();
  return added ? id : 0;
}

// ---- Updating

template <class T>
bool VSecurityManager::FinishUpdate(VItemsIndex<T>& index, T* stored, T* copy) {
  if (copy == nullptr) {
    GetProvider(stored->GetID())->SetModified();
    return true;
  }
  const bool added = index.Add(copy, true);
  copy->Release();
  return added;
}

void VSecurityManager::RemoveFromAllGroups(int32_t id) {
  for (int32_t side : {kDesignerSide, kAdministratorSide}) {
    VSecurityProvider_Zk* provider = GetSideProvider(side);
    for (VGroup* g : provider->GetGroups().GetItems())
      if (g->RemoveMember(id)) provider->SetModified();
  }
}

bool VSecurityManager::SetUserProperties(int32_t id, const mosa::VString& name, const mosa::VString& startupMethod,
                                         const mosa::VString* clearPassword, int32_t useCount, int16_t day,
                                         int16_t month, int16_t year, const int32_t* defaultOwner,
                                         const std::vector<int32_t>* groups) {
  VUser* stored = FindUser(id);
  if (name.IsEmpty() || stored == nullptr) return false;
  VUser* copy = nullptr;
  if (!stored->GetName().EqualToString(name, true)) {
    VUser* holder = FindUserByName(name);
    if (holder != nullptr && holder != stored) return false;
    copy = new VUser(*stored);
    copy->SetName(name);
  }
  VUser* target = copy != nullptr ? copy : stored;
  mosa::VValueBag& bag = *target->GetBag();
  if (clearPassword != nullptr) VUser::SetPassword(*target, *clearPassword, fIterations);
  mosa::VString method;
  bag.GetString(SecurityKeys::startup_method, method);
  if (!method.EqualToString(startupMethod, true)) bag.SetString(SecurityKeys::startup_method, startupMethod);
  if (target->GetLong(SecurityKeys::use_count) != useCount) bag.SetLong(SecurityKeys::use_count, useCount);
  mosa::VTime date, current;
  date.FromUTCTime(year, month, day);
  if (!bag.GetTime(SecurityKeys::last_use_time, current) || current.GetMilliseconds() != date.GetMilliseconds())
    bag.SetTime(SecurityKeys::last_use_time, date);
  if (defaultOwner != nullptr && target->GetLong(SecurityKeys::default_owner) != *defaultOwner)
    bag.SetLong(SecurityKeys::default_owner, *defaultOwner);
  if (groups != nullptr) {
    RemoveFromAllGroups(id);
    for (int32_t g : *groups)
      if (VGroup* group = FindGroup(g); group != nullptr && group->AddMember(id)) GetProvider(g)->SetModified();
  }
  return FinishUpdate(GetProvider(id)->GetUsers(), stored, copy);
}

bool VSecurityManager::GetUserProperties(int32_t id, mosa::VString& name, mosa::VString& startupMethod,
                                         mosa::VString& password, int32_t& useCount, int16_t& day, int16_t& month,
                                         int16_t& year, int32_t* defaultOwner, std::vector<int32_t>* groups) {
  password.Clear();
  name.Clear();
  startupMethod.Clear();
  useCount = 0;
  day = month = year = 0;
  if (defaultOwner != nullptr) *defaultOwner = 0;
  if (groups != nullptr) groups->clear();
  VUser* user = FindUser(id);
  if (user == nullptr) return false;
  const mosa::VValueBag& bag = *user->GetBag();
  name = user->GetName();
  bag.GetString(SecurityKeys::startup_method, startupMethod);
  useCount = user->GetLong(SecurityKeys::use_count);
  mosa::VTime when;
  if (bag.GetTime(SecurityKeys::last_use_time, when) && !when.IsNull()) {
    int32_t y, m, d, h, mi, s, ms;
    when.GetUTCTime(y, m, d, h, mi, s, ms);
    year = int16_t(y);
    month = int16_t(m);
    day = int16_t(d);
  }
  if (defaultOwner != nullptr) *defaultOwner = user->GetLong(SecurityKeys::default_owner);
  if (groups != nullptr)
    for (int32_t side : {kDesignerSide, kAdministratorSide})
      for (VGroup* g : GetSideProvider(side)->GetGroups().GetItems())
        if (g->HasMember(id)) groups->push_back(g->GetID());
  return true;
}

bool VSecurityManager::SetGroupProperties(int32_t id, const mosa::VString& name, int32_t owner,
                                          const std::vector<int32_t>* members) {
  VGroup* stored = FindGroup(id);
  if (name.IsEmpty() || stored == nullptr) return false;
  VGroup* copy = nullptr;
  if (!stored->GetName().EqualToString(name, true)) {
    if (FindGroupByName(name) != nullptr) return false;
    copy = new VGroup(*stored);
    copy->SetName(name);
  }
  VGroup* target = copy != nullptr ? copy : stored;
  target->GetBag()->SetLong(SecurityKeys::owner, owner);
  if (members != nullptr) {
    target->RemoveAllMembers();
    for (int32_t m : *members)
      if (Exists(m)) target->AddMember(m);
  }
  return FinishUpdate(GetProvider(id)->GetGroups(), stored, copy);
}

int32_t VSecurityManager::GetGroupOwner(int32_t id) {
  VGroup* g = FindGroup(id);
  return g != nullptr ? g->GetLong(SecurityKeys::owner) : 0;
}

int32_t VSecurityManager::GetGroupMembers(int32_t id, std::set<int32_t>& members) {
  members.clear();
  if (VGroup* g = FindGroup(id)) {
    std::vector<int32_t> list;
    g->GetMembers(list);
    members.insert(list.begin(), list.end());
  }
  return int32_t(members.size());
}

void VSecurityManager::DeleteItem(int32_t id) {
  RemoveFromAllGroups(id);
  VSecurityProvider_Zk* provider = GetProvider(id);
  if (IsGroupID(id)) provider->GetGroups().Remove(id);
  else provider->GetUsers().Remove(id);
}

bool VSecurityManager::IsMemberOfGroup(int32_t group, int32_t user) {
  if (group == 0) return true;
  std::set<int32_t> visited;
  return IsMemberOf(group, user, visited);
}

// Depth first over member groups in ascending id order, with an explicit stack (nesting may be
// as deep as the groups are many); a group seen already answers nothing new.
bool VSecurityManager::IsMemberOf(int32_t group, int32_t user, std::set<int32_t>& visited) {
  std::vector<int32_t> pending{group};
  while (!pending.empty()) {
    const int32_t id = pending.back();
    pending.pop_back();
    VGroup* g = FindGroup(id);
    if (g == nullptr || !visited.insert(id).second) continue;
    if (g->HasMember(user)) return true;
    std::vector<int32_t> members;
    g->GetMembers(members);
    std::sort(members.begin(), members.end());
    for (auto it = members.rbegin(); it != members.rend(); ++it)
      if (IsGroupID(*it) && visited.count(*it) == 0) pending.push_back(*it);
  }
  return false;
}

bool VSecurityManager::GetStartupMethod(int32_t user, mosa::VString& method) {
  method.Clear();
  VUser* u = FindUser(user);
  if (u == nullptr) return false;
  u->GetBag()->GetString(SecurityKeys::startup_method, method);
  return true;
}

int32_t VSecurityManager::GetDefaultUser() {
  if (fDefaultUser != 0 && FindUser(fDefaultUser) == nullptr) fDefaultUser = 0;
  return fDefaultUser;
}

int32_t VSecurityManager::GetDesignAccessGroup() {
  // Fail closed: a group gone admits the Designer only.
  if (fDesignAccessGroup != 0 && fDesignAccessGroup != 1 && FindGroup(fDesignAccessGroup) == nullptr) {
    std::fprintf(stderr, "users and groups: design access group %d is gone; the Designer only may design\n",
                 int(fDesignAccessGroup));
    fDesignAccessGroup = 1;
  }
  return fDesignAccessGroup;
}

bool VSecurityManager::IsPasswordSystemOff() {
  if (fDesigner == nullptr) return true;
  VUser* designer = fDesigner->GetUsers().Find(kDesignerID);
  return designer == nullptr || !HasStoredPassword(*designer->GetBag());
}
