// Passwords (older digests, salted records and their upgrade), tokens, logins, the refusal
// throttle and access rights.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include "design/toolbox/security/PasswordDigest.h"
#include "design/toolbox/security/PasswordRecord.h"
#include "design/toolbox/security/PasswordThrottle.h"
#include "design/toolbox/security/VSecurityManager.h"
#include "design/toolbox/tests/SecurityTestSupport.h"

using securitytest::FakeDatabase;
using securitytest::FakeHost;
using securitytest::MemoryContainer;
using securitytest::S;

namespace {


// The older digest of "secret" (MD5 of UTF-16BE "secret" and two zero bytes, Base64), as
// python3's hashlib computes it.
constexpr char kSecretDigest[] = "IZ6eR0J5MUw9HuY5VGynBA==";
constexpr char kSecretHex[] = "219e9e474279314c3d1ee639546ca704";
constexpr uint32_t kFewIterations = 1000;

std::vector<uint8_t> Hex(const std::string& hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

TEST(PasswordDigest, OlderDigestAndItsComparison) {
  mosa::VString digest;
  ComputePasswordDigest(S("secret"), digest);
  EXPECT_EQ(digest.ToUTF8(), kSecretDigest);
  ComputePasswordDigest(S(""), digest);
  EXPECT_TRUE(digest.IsEmpty());

  std::string upper = kSecretHex;
  for (char& c : upper) c = char(std::toupper(c));
  const struct {
    std::string candidate, stored;
    bool same;
  } cases[] = {
      {"", "", true},
      {"", kSecretDigest, false},
      {kSecretDigest, "", false},
      {kSecretDigest, kSecretDigest, true},
      {std::string("flex(&h") + kSecretHex + ")", kSecretDigest, true},
      {"flex(&h" + upper + ")", kSecretDigest, false},
      {std::string("flex(&h") + kSecretHex + "]", kSecretDigest, false},
      {std::string("flex(&h") + std::string(kSecretHex).substr(0, 31) + "g)", kSecretDigest, false},
      {std::string("flex(&h") + kSecretHex + ")", "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CompareDigests(S(c.candidate.c_str()), S(c.stored.c_str())), c.same) << c.candidate << " / " << c.stored;
}

// RFC 7914's PBKDF2-HMAC-SHA256 vectors, through the record check (first 32 bytes of each).
TEST(PasswordDigest, SaltedRecordsFollowTheStandardVectors) {
  const struct {
    const char* password;
    const char* salt;
    uint32_t iterations;
    const char* hash;
  } vectors[] = {
      {"passwd", "salt", 1, "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"},
      {"Password", "NaCl", 80000, "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"},
  };
  for (const auto& v : vectors) {
    VPasswordRecord record;
    record.iterations = v.iterations;
    record.salt.assign(v.salt, v.salt + std::strlen(v.salt));
    record.hash = Hex(v.hash);
    EXPECT_TRUE(VerifyPasswordRecord(record, S(v.password))) << v.password;
    EXPECT_FALSE(VerifyPasswordRecord(record, S("other"))) << v.password;
  }
}

class SecurityLoginTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(); }

  void Open() {
    fManager = std::make_unique<VSecurityManager>(&fDatabase, &fContainer);
    fManager->SetPasswordIterations(kFewIterations);
    ASSERT_TRUE(fManager->Load());
    fHost.fManager = fManager.get();
  }
  void Reopen() {
    fHost.SetCurrentProcessToken(nullptr);
    fManager.reset();
    Open();
  }
  mosa::VValueBag& Bag(int32_t id) {
    VUser* user = fManager->RetainUser(id);
    EXPECT_NE(user, nullptr) << id;
    mosa::VValueBag* bag = user->GetBag();
    user->Release();
    return *bag;
  }
  int32_t Uses(int32_t id) {
    int32_t n = 0;
    Bag(id).GetLong(SecurityKeys::use_count, n);
    return n;
  }
  std::string Stored(int32_t id) {
    mosa::VString text;
    Bag(id).GetString(SecurityKeys::password, text);
    return text.ToUTF8();
  }
  void GiveDesignerPassword() {
    VUser* designer = fManager->RetainUser(kDesignerID);
    VUser::SetPassword(*designer, S("design"), kFewIterations);
    designer->Release();
    fManager->GetProvider(kDesignerID)->SetModified();
    fManager->SaveModifiedParts();
  }
  int32_t MakeUser(const char* name, int32_t side = kDesignerSide) {
    const int32_t id = fManager->CreateUser(side, S(name));
    EXPECT_NE(id, 0);
    return id;
  }
  int16_t Open(const char* name, const char* password, VSecurityToken_Zk** out = nullptr) {
    int16_t status = -1;
    VSecurityToken_Zk* token = fManager->OpenToken(S(name), S(password), false, &status);
    if (out != nullptr) *out = token;
    else if (token != nullptr) token->Release();
    return status;
  }

  FakeHost fHost;
  FakeDatabase fDatabase;
  MemoryContainer fContainer;
  std::unique_ptr<VSecurityManager> fManager;
};

TEST_F(SecurityLoginTest, WithoutDesignerPasswordEveryPasswordPasses) {
  const int32_t clerk = MakeUser("clerk");
  VUser* user = fManager->RetainUser(clerk);
  VUser::SetPassword(*user, S("right"), kFewIterations);
  user->Release();
  EXPECT_TRUE(fManager->IsPasswordSystemOff());
  for (int32_t id : {int32_t(kDesignerID), int32_t(kAdministratorID), clerk}) {
    VSecurityToken_Zk* token = fManager->RetainToken(id, S("anything at all"), false);
    ASSERT_NE(token, nullptr) << id;
    token->Release();
  }
  GiveDesignerPassword();
  EXPECT_FALSE(fManager->IsPasswordSystemOff());
  EXPECT_EQ(Open("clerk", "anything at all"), 2);
  EXPECT_EQ(Open("clerk", "right"), 0);
}

TEST_F(SecurityLoginTest, OlderFormsAreUpgradedByAGoodLogin) {
  GiveDesignerPassword();
  const int32_t old = MakeUser("old");
  const int32_t clear = MakeUser("clear");
  Bag(old).SetString(SecurityKeys::password, S(kSecretDigest));
  Bag(clear).SetString(SecurityKeys::clear_password, S("plain"));
  fManager->GetProvider(old)->SetModified();
  fManager->SaveModifiedParts();
  const std::string before = fContainer.Bytes(kSecurityResourceType, 0);

  EXPECT_EQ(Open("old", "wrong"), 2);
  EXPECT_EQ(Open("clear", "wrong"), 2);
  EXPECT_EQ(Stored(old), kSecretDigest);
  EXPECT_EQ(fContainer.Bytes(kSecurityResourceType, 0), before);

  EXPECT_EQ(Open("old", "secret"), 0);
  EXPECT_EQ(Stored(old).rfind("pbkdf2-sha256$", 0), 0u);
  EXPECT_EQ(Open("clear", "plain"), 0);
  EXPECT_EQ(Stored(clear).rfind("pbkdf2-sha256$", 0), 0u);
  EXPECT_FALSE(Bag(clear).AttributeExists(SecurityKeys::clear_password));
  EXPECT_GT(fHost.fYields, 0);  // the hashing ran through the host

  // Saved: a fresh manager reads the records and still takes the passwords.
  Reopen();
  EXPECT_EQ(Stored(old).rfind("pbkdf2-sha256$", 0), 0u);
  EXPECT_EQ(Open("old", "secret"), 0);
  EXPECT_EQ(Open("clear", "plain"), 0);
  EXPECT_EQ(Open("old", "wrong"), 2);
}

TEST_F(SecurityLoginTest, ReadOnlyStructureKeepsTheOlderForm) {
  GiveDesignerPassword();
  const int32_t old = MakeUser("old");
  Bag(old).SetString(SecurityKeys::password, S(kSecretDigest));
  fManager->GetProvider(old)->SetModified();
  fManager->SaveModifiedParts();
  MemoryContainer readOnly(true);
  readOnly.Put(kSecurityResourceType, 0, fContainer.Bytes(kSecurityResourceType, 0));
  VSecurityManager manager(&fDatabase, &readOnly);
  manager.Load();
  int16_t status = -1;
  VSecurityToken_Zk* token = manager.OpenToken(S("old"), S("secret"), false, &status);
  EXPECT_EQ(status, 0);
  if (token != nullptr) token->Release();
  VUser* user = manager.RetainUser(old);
  mosa::VString text;
  user->GetBag()->GetString(SecurityKeys::password, text);
  user->Release();
  EXPECT_EQ(text.ToUTF8(), kSecretDigest);
}

TEST_F(SecurityLoginTest, TokensAreCachedAndAnswerForTheirUser) {
  GiveDesignerPassword();
  const int32_t remote = MakeUser("remote", kAdministratorSide);
  const int32_t group = fManager->CreateGroup(kDesignerSide, S("staff"));
  const int32_t outer = fManager->CreateGroup(kDesignerSide, S("outer"));
  const int32_t other = fManager->CreateGroup(kDesignerSide, S("other"));
  std::vector<int32_t> members{kAdministratorID};
  ASSERT_TRUE(fManager->SetGroupProperties(group, S("staff"), 0, &members));
  members = {group};
  ASSERT_TRUE(fManager->SetGroupProperties(outer, S("outer"), 0, &members));

  VSecurityToken_Zk *a = nullptr, *b = nullptr, *c = nullptr;
  EXPECT_EQ(Open("Designer", "design", &a), 0);
  EXPECT_EQ(Open("designer", "design", &b), 0);
  EXPECT_EQ(a, b);
  EXPECT_EQ(Open("Designer", "wrong", &c), 2);
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(Open("nobody", "design"), 1);
  EXPECT_EQ(Open("remote", ""), 0);  // found on the administrator's side
  a->Release();
  b->Release();

  for (int32_t id : {0, 1, 2, 3, remote}) {
    VSecurityToken_Zk token(id, fManager.get());
    EXPECT_EQ(token.IsDesigner(), id == 0 || id == 1) << id;
    EXPECT_EQ(token.IsAdministrator(), id >= 0 && id <= 2) << id;
  }
  VSecurityToken_Zk designer(kDesignerID, fManager.get()), administrator(kAdministratorID, fManager.get());
  for (int32_t g : {0, group, outer, other}) {
    EXPECT_TRUE(designer.IsInGroup(g)) << g;
    EXPECT_EQ(administrator.IsInGroup(g), g != other) << g;
  }
  mosa::VString name;
  EXPECT_TRUE(administrator.GetUserName(name));
  EXPECT_EQ(name.ToUTF8(), "Administrator");

  // Closing forgets the tokens: they answer as without a manager.
  VSecurityToken_Zk* kept = fManager->RetainToken(kAdministratorID, S(""), false);
  ASSERT_NE(kept, nullptr);
  fManager->Close();
  EXPECT_EQ(fManager->CountCachedTokens(), 0);
  EXPECT_FALSE(kept->GetUserName(name));
  EXPECT_FALSE(kept->ChangePassword(S("new")));
  EXPECT_EQ(kept->GetDefaultOwner(), 0);
  kept->Release();
}

TEST_F(SecurityLoginTest, LoginReachesRelatedProcessesAndCountsUses) {
  const int32_t kinds[] = {-9, -8, -7, -6, -5, -3, -2, -1, 0, 1, 2, 3, 4, 5};
  for (int32_t kind : kinds) fHost.fOthers.push_back({kind, nullptr});
  VSecurityToken_Zk* token = fManager->RetainToken(kAdministratorID, S(""), false);
  ASSERT_NE(token, nullptr);
  ASSERT_TRUE(fManager->LoginToken(token, 1, false));
  EXPECT_EQ(fHost.fToken, token);
  for (const auto& p : fHost.fOthers) {
    const bool shares = std::set<int32_t>{-9, -8, -7, -6, -2, -1, 2, 3, 4}.count(p.kind) != 0;
    EXPECT_EQ(p.token == token, shares) << p.kind;
  }
  EXPECT_EQ(Uses(kAdministratorID), 1);
  EXPECT_TRUE(Bag(kAdministratorID).AttributeExists(SecurityKeys::last_use_time));
  EXPECT_TRUE(fManager->LoginToken(token, 0, false));
  EXPECT_EQ(Uses(kAdministratorID), 2);
  EXPECT_TRUE(fDatabase.fServerLogins.empty());
  token->Release();

  ClearCurrentProcessToken();
  EXPECT_EQ(fHost.fToken, nullptr);
}

TEST_F(SecurityLoginTest, ClientAsksTheServerAndKeepsItsTokenWhenRefused) {
  VSecurityToken_Zk* first = fManager->RetainToken(kDesignerID, S(""), false);
  ASSERT_TRUE(fManager->LoginToken(first, 0, false));
  fDatabase.fRemote = true;
  VSecurityToken_Zk* second = fManager->RetainToken(kAdministratorID, S("typed"), false);
  ASSERT_NE(second, nullptr);
  const int32_t uses = Uses(kAdministratorID);

  fDatabase.fServerAnswer = -1;
  EXPECT_FALSE(fManager->LoginToken(second, 0, false));
  EXPECT_EQ(fHost.fToken, first);
  EXPECT_EQ(Uses(kAdministratorID), uses);
  ASSERT_EQ(fDatabase.fServerLogins.size(), 1u);
  EXPECT_EQ(fDatabase.fServerLogins[0], "Administrator/typed");  // the password, never a digest

  fDatabase.fServerAnswer = 0;
  EXPECT_TRUE(fManager->LoginToken(second, 0, false));
  EXPECT_EQ(fHost.fToken, second);
  EXPECT_EQ(Uses(kAdministratorID), uses);  // counted on the server
  EXPECT_TRUE(fManager->LoginToken(second, 0, true));
  EXPECT_EQ(fDatabase.fServerLogins.size(), 2u);
  first->Release();
  second->Release();
}

TEST_F(SecurityLoginTest, WebDefaultUserIsNeverPrivilegedUnderPasswords) {
  const int32_t web = MakeUser("web");
  VSecurityManager::SetWebDefaultUser(1);
  VSecurityToken_Zk* token = fManager->RetainDefaultToken();
  ASSERT_NE(token, nullptr);  // passwords off: the Designer
  token->Release();
  GiveDesignerPassword();
  for (int32_t user : {1, 2}) {
    VSecurityManager::SetWebDefaultUser(user);
    EXPECT_EQ(fManager->RetainDefaultToken(), nullptr) << user;
  }
  VSecurityManager::SetWebDefaultUser(web);
  token = fManager->RetainDefaultToken();
  ASSERT_NE(token, nullptr);
  EXPECT_EQ(token->GetUserID(), web);
  token->Release();
  VSecurityManager::SetWebDefaultUser(1);
}

TEST_F(SecurityLoginTest, ChangingAPasswordStoresARecordAndSaves) {
  VSecurityToken_Zk* token = fManager->RetainToken(kAdministratorID, S(""), false);
  ASSERT_TRUE(token->ChangePassword(S("fresh")));
  token->Release();
  GiveDesignerPassword();
  EXPECT_EQ(Stored(kAdministratorID).rfind("pbkdf2-sha256$", 0), 0u);
  Reopen();
  EXPECT_EQ(Open("Administrator", ""), 2);
  EXPECT_EQ(Open("Administrator", "fresh"), 0);
  mosa::VString name, digest;
  EXPECT_TRUE(fManager->GetUserNameAndDigest(kAdministratorID, name, digest));
  EXPECT_TRUE(digest.IsEmpty());
}

TEST(PasswordThrottle, ThirdRefusalWithinTheWindowWaits) {
  FakeHost host;
  VPasswordThrottle throttle;
  const struct {
    uint32_t ticks;
    const char* source;
    bool waits;
  } steps[] = {
      {0, "", false},       {100, "", false},  {600, "", true},   // third within 600 ticks
      {700, "", false},     {800, "", false},  {1400, "", false},  // third 700 ticks after the first
      {2000, "a", false},   {2001, "b", false}, {2002, "a", false}, {2003, "b", false},
      {2004, "a", true},    {2005, "b", true},
  };
  for (const auto& s : steps) {
    host.fTicks = s.ticks;
    const size_t delays = host.fDelays.size();
    EXPECT_EQ(throttle.NoteFailure(s.source), s.waits) << s.ticks;
    EXPECT_EQ(host.fDelays.size(), delays + (s.waits ? 1 : 0)) << s.ticks;
  }
  EXPECT_EQ(host.fDelays.front(), 600u);
}

TEST_F(SecurityLoginTest, AccessGrantersTakeNamesAndFailClosed) {
  VSecurityGranter* plugin = fManager->FindAccessGranter(12, nullptr, true);
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->GetName().ToUTF8(), "#12");
  const mosa::VString name = S("Charts");
  EXPECT_EQ(fManager->FindAccessGranter(12, &name, true)->GetName().ToUTF8(), "Charts");
  EXPECT_EQ(fManager->FindAccessGranter(13, nullptr, false), nullptr);
  std::vector<VSecurityID> none;
  EXPECT_EQ(fManager->GetUserList(2, none, 13), 0);
  EXPECT_NE(fManager->FindAccessGranter(13, nullptr, false), nullptr);

  const int32_t clerk = MakeUser("clerk");
  const int32_t group = fManager->CreateGroup(kDesignerSide, S("staff"));
  const struct {
    int32_t set, stored, answered;
  } cases[] = {{0, 0, 0}, {1, 1, 1}, {group, group, group}, {clerk, clerk, 1}, {kDesignerID, kDesignerID, 1},
               {29999, 1, 1}};
  for (const auto& c : cases) {
    fManager->SetAccessGroup(3000, c.set);
    EXPECT_EQ(fManager->FindAccessGranter(3000, nullptr, false)->GetLong(SecurityKeys::group_id), c.stored) << c.set;
    EXPECT_EQ(fManager->GetAccessGroup(3000), c.answered) << c.set;
  }
  fManager->SetAccessGroup(3001, group);
  fManager->DeleteItem(group);
  EXPECT_EQ(fManager->GetAccessGroup(3001), 1);
}

TEST_F(SecurityLoginTest, SchemaAccessFollowsTheGroupsOfEachLevel) {
  GiveDesignerPassword();
  const int32_t clerk = MakeUser("clerk");
  const int32_t writers = fManager->CreateGroup(kDesignerSide, S("writers"));
  std::vector<int32_t> members{clerk};
  fManager->SetGroupProperties(writers, S("writers"), 0, &members);
  ASSERT_EQ(fManager->AddSchema(2, S("open")), mosa::VE_OK);
  EXPECT_TRUE(fManager->HasSchema(2));
  EXPECT_TRUE(fManager->HasSchemaNamed(S("OPEN")));

  using Set = std::set<int32_t>;
  // Schema 1 has no group keys yet: nobody.
  EXPECT_FALSE(fManager->CheckSchemaAccess(clerk, Set{1}, Set{}, Set{}));
  ASSERT_EQ(fManager->SetSchemaGroup(2, 1, writers), mosa::VE_OK);
  ASSERT_EQ(fManager->SetSchemaGroup(1, 2, 0), mosa::VE_OK);
  const struct {
    Set read, readWrite, full;
    bool passes;
  } cases[] = {
      {{}, {}, {}, true},     {{1}, {}, {}, true},  {{}, {1}, {}, true}, {{}, {}, {1}, false},
      {{9}, {}, {}, false},   {{2}, {}, {}, true},  {{}, {2}, {}, false}, {{1, 2}, {1}, {}, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fManager->CheckSchemaAccess(clerk, c.read, c.readWrite, c.full), c.passes)
        << c.read.size() << c.readWrite.size() << c.full.size();
  EXPECT_TRUE(fManager->CheckSchemaAccess(kAdministratorID, Set{2}, Set{}, Set{}));  // "ro_group" 0

  int32_t ro = 0, rw = 0, all = 0;
  ASSERT_EQ(fManager->GetSchemaGroups(1, &ro, &rw, &all), mosa::VE_OK);
  EXPECT_EQ(ro, 1);
  EXPECT_EQ(rw, writers);
  EXPECT_EQ(all, 1);
  EXPECT_EQ(fManager->SetSchemaGroup(2, 9, writers), mosa::MakeVError(mosa::kCOMPONENT_MOSA, 100));
  EXPECT_EQ(fManager->GetSchemaGroups(9, &ro, nullptr, nullptr), mosa::MakeVError(mosa::kCOMPONENT_MOSA, 401));
  EXPECT_EQ(fManager->RenameSchema(2, S("default_schema")), mosa::MakeVError(mosa::kCOMPONENT_MOSA, 401));
  EXPECT_EQ(fManager->RenameSchema(2, S("shared")), mosa::VE_OK);
  EXPECT_TRUE(fManager->HasSchemaNamed(S("shared")));
  EXPECT_EQ(fManager->RemoveSchema(2), mosa::VE_OK);
  EXPECT_EQ(fManager->RemoveSchema(2), mosa::VE_OK);
  EXPECT_FALSE(fManager->HasSchema(2));
}

TEST_F(SecurityLoginTest, DesignAccessGroupGoneAdmitsTheDesignerOnly) {
  const int32_t group = fManager->CreateGroup(kDesignerSide, S("designers"));
  fManager->SetDesignAccessGroup(group);
  EXPECT_EQ(fManager->GetDesignAccessGroup(), group);
  fManager->DeleteItem(group);
  EXPECT_EQ(fManager->GetDesignAccessGroup(), 1);
  EXPECT_EQ(fManager->GetDesignAccessGroup(), 1);
  VSecurityToken_Zk designer(kDesignerID, fManager.get()), administrator(kAdministratorID, fManager.get());
  EXPECT_TRUE(designer.IsInGroup(1));
  EXPECT_FALSE(administrator.IsInGroup(1));
}

}  // namespace
