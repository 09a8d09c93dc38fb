// Users and groups in the structure: the four 'PAZk' parts, defaults, saving, reloading on
// clients, the upgrade and the editing lock.
#include <gtest/gtest.h>

#include "design/toolbox/security/VSecurityManager.h"
#include "design/toolbox/tests/SecurityTestSupport.h"

using securitytest::FakeDatabase;
using securitytest::FakeHost;
using securitytest::MemoryContainer;

using securitytest::S;

namespace {


mosa::VRefPtr<mosa::VValueBag> ReadBag(const std::string& bytes) {
  return mosa::VRefPtr<mosa::VValueBag>(ReadBagBytes(bytes.data(), bytes.size()));
}

std::string WriteBag(const mosa::VValueBag& bag) {
  std::vector<uint8_t> bytes;
  WriteBagBytes(bag, bytes);
  return std::string(bytes.begin(), bytes.end());
}

std::string UserNames(const std::string& part) {
  std::string out;
  mosa::VRefPtr<mosa::VValueBag> bag = ReadBag(part);
  if (!bag) return "unreadable";
  if (const mosa::VBagArray* users = bag->GetElements(SecurityKeys::user))
    for (int32_t i = 1; i <= users->GetCount(); ++i) {
      int32_t id = 0;
      mosa::VString name;
      users->GetNth(i)->GetLong(SecurityKeys::id, id);
      users->GetNth(i)->GetString(SecurityKeys::name, name);
      out += std::to_string(id) + ":" + name.ToUTF8() + " ";
    }
  return out;
}

TEST(SecurityStorage, OpeningWithoutPartsCreatesAndWritesThem) {
  MemoryContainer container;
  FakeDatabase database;
  container.Put(0x70617373, 0, "older users");  // 'pass' alone counts as no users at all
  {
    VSecurityManager manager(&database, &container);
    ASSERT_TRUE(manager.Load());
    EXPECT_TRUE(manager.IsLoaded());
  }
  for (int32_t part = 0; part <= 3; ++part) EXPECT_TRUE(ReadBag(container.Bytes(kSecurityResourceType, part))) << part;
  EXPECT_EQ(UserNames(container.Bytes(kSecurityResourceType, 0)), "1:Designer 2:Administrator ");
  mosa::VRefPtr<mosa::VValueBag> schemas = ReadBag(container.Bytes(kSecurityResourceType, 3));
  mosa::VString name;
  schemas->GetElements(SecurityKeys::schema_granter)->GetNth(1)->GetString(SecurityKeys::name, name);
  EXPECT_EQ(name.ToUTF8(), "DEFAULT_SCHEMA");

  // Reopened: read back, nothing written again.
  const int32_t writes = container.fWrites;
  VSecurityManager again(&database, &container);
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(container.fWrites, writes);
  EXPECT_EQ(again.CountUsers(kDesignerSide), 2);
}

TEST(SecurityStorage, DesignerNameTakenGetsACounter) {
  MemoryContainer container;
  mosa::VRefPtr<mosa::VValueBag> admin(new mosa::VValueBag);
  for (const char* n : {"designer", "Designer_1"}) {
    auto* user = new mosa::VValueBag;
    user->SetLong(SecurityKeys::id, n[0] == 'd' ? -11 : -12);
    user->SetString(SecurityKeys::name, S(n));
    admin->AddElement(SecurityKeys::user, user);
    user->Release();
  }
  container.Put(kSecurityResourceType, 1, WriteBag(*admin));
  VSecurityManager manager(&container);
  manager.Load();
  mosa::VString name;
  ASSERT_TRUE(manager.GetUserName(kDesignerID, name));
  EXPECT_EQ(name.ToUTF8(), "Designer_2");
  EXPECT_EQ(manager.CountUsers(kAdministratorSide), 2);
}

TEST(SecurityStorage, PartsRoundTripThroughTheirBytes) {
  VSecurityManager source(static_cast<CPseudoResContainer*>(nullptr));
  source.InitNew();
  const int32_t user = source.CreateUser(kAdministratorSide, S("Zoë"));
  const int32_t group = source.CreateGroup(kDesignerSide, S("team"));
  const std::vector<int32_t> groups{group};
  source.SetUserProperties(user, S("Zoë"), S("Hello"), nullptr, 4, 5, 6, 2007, nullptr, &groups);
  std::vector<uint8_t> bytes[4];
  for (int32_t part = 0; part <= 3; ++part) ASSERT_TRUE(source.WritePartBytes(part, bytes[part]));

  VSecurityManager copy(static_cast<CPseudoResContainer*>(nullptr));
  for (int32_t part = 0; part <= 3; ++part)
    ASSERT_TRUE(copy.LoadPartBytes(part, bytes[part].data(), bytes[part].size()));
  EXPECT_EQ(copy.GetUserID(S("zoe")), user);
  EXPECT_TRUE(copy.IsMemberOfGroup(group, user));
  mosa::VString name, method, password;
  int32_t count;
  int16_t d, m, y;
  ASSERT_TRUE(copy.GetUserProperties(user, name, method, password, count, d, m, y));
  EXPECT_EQ(method.ToUTF8(), "Hello");
  EXPECT_EQ(y, 2007);
  EXPECT_NE(copy.GetSchemas()->Find(1), nullptr);
  for (int32_t part = 0; part <= 3; ++part) {
    std::vector<uint8_t> again;
    copy.WritePartBytes(part, again);
    EXPECT_EQ(again, bytes[part]) << part;
  }
}

TEST(SecurityStorage, DamagedPartIsKeptAsItWas) {
  MemoryContainer container;
  FakeDatabase database;
  {
    VSecurityManager manager(&database, &container);
    manager.Load();
    manager.CreateUser(kAdministratorSide, S("kept"));
    manager.SaveModifiedParts();
  }
  std::string damaged = container.Bytes(kSecurityResourceType, 0);
  damaged.resize(damaged.size() / 2);
  container.Put(kSecurityResourceType, 0, damaged);

  VSecurityManager manager(&database, &container);
  manager.SetReloadBit(kDesignerPart);
  EXPECT_FALSE(manager.LoadPart(kDesignerPart));
  EXPECT_EQ(manager.GetReloadMask(), 1u << kDesignerPart);
  manager.Load();
  // The designer's side works in memory, the stored bytes and the other sides stay.
  EXPECT_TRUE(manager.Exists(kDesignerID));
  EXPECT_NE(manager.GetUserID(S("kept")), 0);
  EXPECT_FALSE(manager.SaveModifiedParts());
  EXPECT_EQ(container.Bytes(kSecurityResourceType, 0), damaged);
}

TEST(SecurityStorage, ReadOnlyAndFailingContainers) {
  {
    MemoryContainer readOnly(true);
    VSecurityManager manager(&readOnly);
    testing::internal::CaptureStderr();
    manager.Load();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(manager.Exists(kDesignerID));
    EXPECT_TRUE(manager.SaveModifiedParts());  // nothing written, success, and said so
    EXPECT_NE(log.find("not written"), std::string::npos);
    EXPECT_EQ(readOnly.fWrites, 0);
  }
  MemoryContainer failing;
  VSecurityManager manager(&failing);
  manager.InitNew();
  failing.fFailWrites = true;
  EXPECT_FALSE(manager.SaveModifiedParts());
  EXPECT_TRUE(manager.GetSideProvider(kDesignerSide)->IsModified());  // tried again later
  failing.fFailWrites = false;
  EXPECT_TRUE(manager.SaveModifiedParts());
  EXPECT_FALSE(manager.GetSideProvider(kDesignerSide)->IsModified());
}

TEST(SecurityStorage, SavingOnePartKeepsTheOthersMarked) {
  MemoryContainer container;
  VSecurityManager manager(&container);
  manager.Load();
  manager.CreateUser(kAdministratorSide, S("late"));
  EXPECT_TRUE(manager.SavePart(kSchemaPart, false));
  EXPECT_TRUE(manager.GetSideProvider(kAdministratorSide)->IsModified());
  // A designer's user leaving an administrator's group saves part 1.
  const int32_t user = manager.CreateUser(kDesignerSide, S("member"));
  const int32_t group = manager.CreateGroup(kAdministratorSide, S("admins"));
  const std::vector<int32_t> groups{group};
  manager.SetUserProperties(user, S("member"), S(""), nullptr, 0, 1, 1, 2000, nullptr, &groups);
  manager.SaveModifiedParts();
  manager.DeleteItem(user);
  manager.SaveModifiedParts();
  VSecurityManager reread(&container);
  reread.Load();
  std::set<int32_t> members;
  EXPECT_EQ(reread.GetGroupMembers(group, members), 0);
  EXPECT_NE(reread.GetUserID(S("late")), 0);
}

TEST(SecurityStorage, RemoteClientCreatesNothingAndReloadsOnNotices) {
  FakeHost host;
  MemoryContainer server;
  {
    VSecurityManager writer(&server);
    writer.InitNew();
    writer.SaveModifiedParts();
  }
  std::string schemaPart = server.Bytes(kSecurityResourceType, 2);
  MemoryContainer client;
  for (int32_t part : {0, 1, 3}) client.Put(kSecurityResourceType, part, server.Bytes(kSecurityResourceType, part));
  FakeDatabase remote;
  remote.fRemote = true;
  host.fListeners.clear();
  VSecurityManager manager(&remote, &client);
  host.fManager = &manager;
  ASSERT_EQ(host.fListeners.size(), 1u);
  EXPECT_EQ(host.fListeners[0].first, kSecurityResourceType);
  FakeDatabase local;
  VSecurityManager notListening(&local, &client);
  EXPECT_EQ(host.fListeners.size(), 1u);
  manager.Load();
  EXPECT_FALSE(client.HasResource(kSecurityResourceType, 2));
  EXPECT_EQ(manager.GetAccessGranters(), nullptr);

  // Another client added a user to part 1; notices: only event 1 of parts 0..3 count.
  VSecurityManager other(&server);
  other.Load();
  other.CreateUser(kAdministratorSide, S("fresh"));
  other.SaveModifiedParts();
  client.Put(kSecurityResourceType, 1, server.Bytes(kSecurityResourceType, 1));
  manager.SaveModifiedParts();  // the loaded flag needs all four parts: a client reloads only once loaded
  host.fListeners[0].second(kSecurityResourceType, 1, 3);
  host.fListeners[0].second(kSecurityResourceType, 5, 1);
  EXPECT_EQ(manager.GetUserID(S("fresh")), 0);
  manager.LoadPartBytes(kAccessGranterPart, schemaPart.data(), schemaPart.size());
  manager.SaveModifiedParts();
  ASSERT_TRUE(manager.IsLoaded());
  const std::string designerBefore = client.Bytes(kSecurityResourceType, 0);
  host.fListeners[0].second(kSecurityResourceType, 1, 1);
  EXPECT_NE(manager.GetUserID(S("fresh")), 0);
  EXPECT_EQ(manager.GetReloadMask(), 0u);
  EXPECT_EQ(client.Bytes(kSecurityResourceType, 0), designerBefore);
}

TEST(SecurityStorage, UpgradeConvertsOnlyTheSqlAccessOfVersionOne) {
  struct Case {
    int32_t version;
    int32_t menuRenumbers;
    int32_t roGroup;
  } cases[] = {{0, 1, 15003}, {1, 0, 15003}, {2, 0, -1}};
  for (const Case& k : cases) {
    MemoryContainer container;
    FakeDatabase database;
    database.fPreferences[ESecurityPreference::kDataReadOnly] = 15003;
    VSecurityManager manager(&database, &container);
    manager.Load();
    if (k.version != 0) {
      manager.GetSideProvider(kDesignerSide)->GetBag()->SetLong(SecurityKeys::version, k.version);
      manager.GetSideProvider(kDesignerSide)->SetModified();
      manager.SaveModifiedParts();
    }
    manager.UpgradeToVersion2();
    EXPECT_EQ(manager.GetVersion(), 2) << k.version;
    EXPECT_EQ(database.fMenuRenumbers, k.menuRenumbers) << k.version;
    EXPECT_EQ(manager.GetSchemas()->Find(1)->GetLong(SecurityKeys::ro_group, -1), k.roGroup) << k.version;
    if (k.roGroup != -1) EXPECT_EQ(manager.GetSchemas()->Find(1)->GetLong(SecurityKeys::all_group), 1);
    VSecurityManager reread(&container);
    reread.Load();
    EXPECT_EQ(reread.GetVersion(), 2) << k.version;
  }
}

TEST(SecurityStorage, EditingLockIsRefusedWhileAnotherUserHoldsIt) {
  FakeDatabase database;
  MemoryContainer container;
  VSecurityManager manager(&database, &container);
  manager.Load();
  EXPECT_NE(manager.LockForEditing(1, nullptr, nullptr), nullptr);
  database.fAnotherUserHoldsLock = true;
  EXPECT_EQ(manager.LockForEditing(2, nullptr, nullptr), nullptr);
  EXPECT_EQ(database.fLockRequests, (std::vector<std::string>{"users_groups 1", "users_groups 2"}));
  EXPECT_EQ(database.fExplanations, std::vector<std::string>{"LOCKED_CS_UserGroups LOCKED_CS_ExplainCantEdit"});
  VSecurityManager bare(&container);
  EXPECT_EQ(bare.LockForEditing(1, nullptr, nullptr), nullptr);
}

}  // namespace
