// Users and groups in memory: ids, names, updates, deletion and membership.
#include <gtest/gtest.h>

#include "design/toolbox/security/PasswordRecord.h"
#include "design/toolbox/security/VSecurityManager.h"
#include "design/toolbox/tests/SecurityTestSupport.h"

using securitytest::S;

namespace {


class SecurityModelTest : public ::testing::Test {
 protected:
  VSecurityManager fManager{static_cast<CPseudoResContainer*>(nullptr)};
};

TEST_F(SecurityModelTest, IdsAreGivenPerSideAndReused) {
  EXPECT_EQ(fManager.CreateUser(kAdministratorSide, S("ann")), -11);
  EXPECT_EQ(fManager.CreateUser(kAdministratorSide, S("bob")), -12);
  EXPECT_EQ(fManager.CreateGroup(kAdministratorSide, S("staff")), -15001);
  EXPECT_EQ(fManager.CreateGroup(kDesignerSide, S("devs")), 15001);
  EXPECT_EQ(fManager.CreateUser(2, S("nobody")), 0);

  // Designer's side 1..7: deleting 5 gives 5 again, then 8.
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(fManager.CreateUser(kDesignerSide, S(("u" + std::to_string(i)).c_str())), i);
  fManager.DeleteItem(5);
  EXPECT_EQ(fManager.CreateUser(kDesignerSide, S("again")), 5);
  EXPECT_EQ(fManager.CreateUser(kDesignerSide, S("next")), 8);

  // Administrator's side -11..-14: deleting -12 gives -12 again.
  fManager.CreateUser(kAdministratorSide, S("cy"));
  fManager.CreateUser(kAdministratorSide, S("di"));
  fManager.DeleteItem(-12);
  EXPECT_EQ(fManager.CreateUser(kAdministratorSide, S("eve")), -12);

  std::vector<VSecurityID> list;
  EXPECT_EQ(fManager.GetUserList(kAdministratorSide, list), 4);
  std::vector<int32_t> ids;
  for (const VSecurityID& id : list) ids.push_back(id.GetID());
  EXPECT_EQ(ids, (std::vector<int32_t>{-11, -12, -13, -14}));
}

TEST_F(SecurityModelTest, NamesCompareWithoutCaseOrAccents) {
  const int32_t anna = fManager.CreateUser(kDesignerSide, S("Anna"));
  const int32_t team = fManager.CreateGroup(kDesignerSide, S("Team"));
  ASSERT_NE(anna, 0);
  // Taken on either side, under the name comparison; a user and a group may share a name.
  EXPECT_EQ(fManager.CreateUser(kDesignerSide, S("anna")), 0);
  EXPECT_EQ(fManager.CreateUser(kAdministratorSide, S("ÁNNA")), 0);
  EXPECT_EQ(fManager.CreateUser(kAdministratorSide, S("")), 0);
  EXPECT_EQ(fManager.CreateGroup(kAdministratorSide, S("team")), 0);
  EXPECT_NE(fManager.CreateGroup(kDesignerSide, S("Anna")), 0);
  EXPECT_EQ(fManager.GetUserID(S("ANNA")), anna);
  EXPECT_EQ(fManager.GetGroupID(S("TEAM")), team);

  // A user may take a variant of its own name, a group may not; another's name is refused.
  EXPECT_TRUE(fManager.SetUserProperties(anna, S("ANNA"), S(""), nullptr, 0, 1, 1, 2000, nullptr, nullptr));
  mosa::VString name;
  EXPECT_TRUE(fManager.GetUserName(anna, name));
  EXPECT_EQ(name.ToUTF8(), "ANNA");
  EXPECT_FALSE(fManager.SetGroupProperties(team, S("TEAM"), 0, nullptr));
  EXPECT_TRUE(fManager.SetGroupProperties(team, S("Team"), 0, nullptr));
  const int32_t bob = fManager.CreateUser(kAdministratorSide, S("Bob"));
  EXPECT_FALSE(fManager.SetUserProperties(bob, S("anna"), S(""), nullptr, 0, 1, 1, 2000, nullptr, nullptr));
  EXPECT_FALSE(fManager.SetUserProperties(bob, S(""), S(""), nullptr, 0, 1, 1, 2000, nullptr, nullptr));

  // GetItemName answers groups only.
  EXPECT_FALSE(fManager.GetItemName(anna, name));
  EXPECT_TRUE(name.IsEmpty());
  EXPECT_TRUE(fManager.GetItemName(team, name));
  EXPECT_EQ(name.ToUTF8(), "Team");
}

TEST_F(SecurityModelTest, NestedMembershipEndsOnCycles) {
  const int32_t user = fManager.CreateUser(kDesignerSide, S("user"));
  const int32_t a = fManager.CreateGroup(kDesignerSide, S("A"));
  const int32_t b = fManager.CreateGroup(kAdministratorSide, S("B"));
  const int32_t c = fManager.CreateGroup(kDesignerSide, S("C"));
  const std::vector<int32_t> inB{user, a}, inA{b}, inC{c};
  ASSERT_TRUE(fManager.SetGroupProperties(b, S("B"), 0, &inB));
  ASSERT_TRUE(fManager.SetGroupProperties(a, S("A"), 0, &inA));
  ASSERT_TRUE(fManager.SetGroupProperties(c, S("C"), 0, &inC));
  struct Case {
    int32_t group, user;
    bool member;
  } cases[] = {{0, 12345, true}, {b, user, true}, {a, user, true}, {c, user, false}, {a, 999, false}, {-15999, user, false}};
  for (const Case& k : cases) EXPECT_EQ(fManager.IsMemberOfGroup(k.group, k.user), k.member) << k.group;
}

TEST_F(SecurityModelTest, DeletingAUserLeavesEveryGroup) {
  const int32_t user = fManager.CreateUser(kDesignerSide, S("user"));
  const int32_t staff = fManager.CreateGroup(kAdministratorSide, S("staff"));
  const int32_t devs = fManager.CreateGroup(kDesignerSide, S("devs"));
  const std::vector<int32_t> groups{staff, devs, 424242};
  ASSERT_TRUE(fManager.SetUserProperties(user, S("user"), S("Start"), nullptr, 3, 2, 3, 2024, nullptr, &groups));
  std::set<int32_t> members;
  EXPECT_EQ(fManager.GetGroupMembers(staff, members), 1);

  fManager.DeleteItem(user);
  EXPECT_EQ(fManager.GetGroupMembers(staff, members), 0);
  EXPECT_EQ(fManager.GetGroupMembers(devs, members), 0);
  EXPECT_FALSE(fManager.Exists(user));
  EXPECT_TRUE(fManager.GetSideProvider(kAdministratorSide)->IsModified());
}

TEST_F(SecurityModelTest, UserPropertiesNeverGiveThePassword) {
  const int32_t user = fManager.CreateUser(kDesignerSide, S("user"));
  const int32_t inner = fManager.CreateGroup(kDesignerSide, S("inner"));
  const int32_t outer = fManager.CreateGroup(kAdministratorSide, S("outer"));
  const std::vector<int32_t> inOuter{inner};
  fManager.SetGroupProperties(outer, S("outer"), 0, &inOuter);
  const std::vector<int32_t> groups{inner};
  const mosa::VString secret = S("s3cret");
  ASSERT_TRUE(fManager.SetUserProperties(user, S("user"), S("Start"), &secret, 7, 24, 12, 2026, nullptr, &groups));

  mosa::VString name, method, password = S("left over");
  int32_t count = 0, owner = -1;
  int16_t day, month, year;
  std::vector<int32_t> listed{1, 2, 3};
  ASSERT_TRUE(fManager.GetUserProperties(user, name, method, password, count, day, month, year, &owner, &listed));
  EXPECT_TRUE(password.IsEmpty());
  EXPECT_EQ(method.ToUTF8(), "Start");
  EXPECT_EQ(count, 7);
  EXPECT_EQ(day * 10000 + month * 100 + year % 100, 241226);
  EXPECT_EQ(listed, std::vector<int32_t>{inner});  // direct groups only

  // The stored password is a salted hash record, never the text.
  VUser* stored = fManager.RetainUser(user);
  mosa::VString text;
  ASSERT_TRUE(stored->GetBag()->GetString(SecurityKeys::password, text));
  VPasswordRecord record;
  ASSERT_TRUE(ParsePasswordRecord(text.ToUTF8(), record));
  EXPECT_TRUE(VerifyPasswordRecord(record, secret));
  EXPECT_EQ(text.ToUTF8().find("s3cret"), std::string::npos);
  stored->Release();

  EXPECT_FALSE(fManager.GetUserProperties(4242, name, method, password, count, day, month, year, &owner, &listed));
  EXPECT_TRUE(name.IsEmpty());
  EXPECT_TRUE(listed.empty());
  EXPECT_EQ(owner, 0);
}

TEST_F(SecurityModelTest, EmptyGroupListLeavesEveryGroup) {
  const int32_t user = fManager.CreateUser(kAdministratorSide, S("user"));
  const int32_t g1 = fManager.CreateGroup(kAdministratorSide, S("g1"));
  const int32_t g2 = fManager.CreateGroup(kDesignerSide, S("g2"));
  const std::vector<int32_t> both{g1, g2}, none;
  fManager.SetUserProperties(user, S("user"), S(""), nullptr, 0, 1, 1, 2000, nullptr, &both);
  EXPECT_TRUE(fManager.IsMemberOfGroup(g1, user));
  fManager.SetUserProperties(user, S("user"), S(""), nullptr, 0, 1, 1, 2000, nullptr, &none);
  EXPECT_FALSE(fManager.IsMemberOfGroup(g1, user));
  EXPECT_FALSE(fManager.IsMemberOfGroup(g2, user));
}

}  // namespace
