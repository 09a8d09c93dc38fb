// Salted password hash records and the server's handling of the parts clients read and write.
#include <gtest/gtest.h>

#include "design/toolbox/security/ClientParts.h"
#include "design/toolbox/security/PasswordRecord.h"
#include "design/toolbox/security/VSecurityManager.h"

namespace {

mosa::VString S(const char* utf8) {
  mosa::VString s;
  s.FromUTF8(utf8);
  return s;
}

TEST(PasswordRecord, RoundTripAndVerify) {
  VPasswordRecord record;
  ASSERT_TRUE(MakePasswordRecord(S("pässword"), record, 1000));
  const std::string text = FormatPasswordRecord(record);
  EXPECT_EQ(text.rfind("pbkdf2-sha256$1000$", 0), 0u);
  VPasswordRecord back;
  ASSERT_TRUE(ParsePasswordRecord(text, back));
  EXPECT_EQ(back.salt, record.salt);
  EXPECT_EQ(back.hash, record.hash);
  EXPECT_TRUE(VerifyPasswordRecord(back, S("pässword")));
  EXPECT_FALSE(VerifyPasswordRecord(back, S("password")));
  VPasswordRecord other;
  ASSERT_TRUE(MakePasswordRecord(S("pässword"), other, 1000));
  EXPECT_NE(other.salt, record.salt);  // a salt per record
}

TEST(PasswordRecord, DamagedTextsAreRefused) {
  VPasswordRecord record;
  ASSERT_TRUE(MakePasswordRecord(S("x"), record, 1));
  const std::string good = FormatPasswordRecord(record);
  const std::string salt = good.substr(good.find('$', 15) + 1, 24);
  const std::string texts[] = {
      "",
      "ABCDEFGHIJKLMNOPQRSTUV==",  // an older digest
      "pbkdf2-sha256$0$" + salt + "$" + good.substr(good.rfind('$') + 1),
      "pbkdf2-sha256$01$" + salt + "$" + good.substr(good.rfind('$') + 1),
      "pbkdf2-sha256$99999999999$" + salt + "$" + good.substr(good.rfind('$') + 1),
      "pbkdf2-sha256$1$" + salt + "$" + good.substr(good.rfind('$') + 1, 20),
      "pbkdf2-sha256$1$AAAA$" + good.substr(good.rfind('$') + 1),
      "pbkdf2-sha256$1$" + salt + "$" + good.substr(good.rfind('$') + 1) + "$",
      "pbkdf2-sha256$1$" + salt + "$=" + good.substr(good.rfind('$') + 2),
      good.substr(0, good.size() - 1),
      "pbkdf2-sha1$1$" + salt + "$" + good.substr(good.rfind('$') + 1),
  };
  for (const std::string& t : texts) EXPECT_FALSE(ParsePasswordRecord(t, record)) << t;
  EXPECT_TRUE(ParsePasswordRecord(good, record));
}

TEST(PasswordRecord, StoringReplacesTheClearText) {
  mosa::VRefPtr<mosa::VValueBag> user(new mosa::VValueBag);
  user->SetString(SecurityKeys::clear_password, S("old"));
  EXPECT_TRUE(HasStoredPassword(*user));
  ASSERT_TRUE(StorePassword(*user, S("new"), 1));
  EXPECT_FALSE(user->AttributeExists(SecurityKeys::clear_password));
  EXPECT_TRUE(HasStoredPassword(*user));
  ASSERT_TRUE(StorePassword(*user, S(""), 1));
  EXPECT_FALSE(HasStoredPassword(*user));
}

mosa::VRefPtr<mosa::VValueBag> Read(const std::vector<uint8_t>& bytes) {
  mosa::VRefPtr<mosa::VValueBag> bag(ReadBagBytes(bytes.data(), bytes.size()));
  EXPECT_TRUE(bag);
  return bag;
}

TEST(ClientParts, ServedWithoutPasswordsAndMergedBack) {
  VSecurityManager manager(static_cast<CPseudoResContainer*>(nullptr));
  manager.InitNew();
  const mosa::VString secret = S("secret");
  ASSERT_TRUE(manager.SetUserProperties(kDesignerID, S("Designer"), S(""), &secret, 0, 1, 1, 2000, nullptr, nullptr));
  std::vector<uint8_t> stored, served, merged;
  ASSERT_TRUE(manager.WritePartBytes(kDesignerPart, stored));
  ASSERT_TRUE(FilterPartBytesForClient(kDesignerPart, stored.data(), stored.size(), served));
  const std::string text(served.begin(), served.end());
  EXPECT_EQ(text.find("pbkdf2"), std::string::npos);
  EXPECT_EQ(text.find("password"), std::string::npos);

  // The client renames user 1 and adds a user with a password in clear.
  mosa::VRefPtr<mosa::VValueBag> written = Read(served);
  written->GetElements(SecurityKeys::user)->GetNth(1)->SetString(SecurityKeys::name, S("Boss"));
  auto* added = new mosa::VValueBag;
  added->SetLong(SecurityKeys::id, 3);
  added->SetString(SecurityKeys::name, S("new"));
  added->SetString(SecurityKeys::clear_password, S("typed"));
  written->AddElement(SecurityKeys::user, added);
  added->Release();
  std::vector<uint8_t> writtenBytes;
  ASSERT_TRUE(WriteBagBytes(*written, writtenBytes));
  ASSERT_TRUE(MergeClientPartBytes(kDesignerPart, stored.data(), stored.size(), writtenBytes.data(),
                                   writtenBytes.size(), merged));
  mosa::VRefPtr<mosa::VValueBag> result = Read(merged);
  const mosa::VBagArray* users = result->GetElements(SecurityKeys::user);
  mosa::VString pw, name;
  users->GetNth(1)->GetString(SecurityKeys::name, name);
  EXPECT_EQ(name.ToUTF8(), "Boss");
  ASSERT_TRUE(users->GetNth(1)->GetString(SecurityKeys::password, pw));
  VPasswordRecord record;
  ASSERT_TRUE(ParsePasswordRecord(pw.ToUTF8(), record));
  EXPECT_TRUE(VerifyPasswordRecord(record, secret));
  const mosa::VValueBag& fresh = *users->GetNth(users->GetCount());
  EXPECT_FALSE(fresh.AttributeExists(SecurityKeys::clear_password));
  ASSERT_TRUE(fresh.GetString(SecurityKeys::password, pw));
  ASSERT_TRUE(ParsePasswordRecord(pw.ToUTF8(), record));

  const uint8_t junk[] = {1, 2, 3};
  EXPECT_FALSE(MergeClientPartBytes(kDesignerPart, stored.data(), stored.size(), junk, sizeof junk, merged));
  EXPECT_FALSE(FilterPartBytesForClient(kDesignerPart, junk, sizeof junk, served));
}

TEST(ClientParts, WritesNeedTheLockAndTheRightUser) {
  struct Case {
    int32_t part, user;
    bool lock, allowed;
  } cases[] = {{0, 1, true, true},   {3, 1, true, true},  {1, 2, true, true},  {0, 2, true, false},
               {2, 2, true, false},  {1, 1, false, false}, {1, 3, true, false}, {1, 0, true, false},
               {4, 1, true, false}, {-1, 1, true, false}};
  for (const Case& k : cases) EXPECT_EQ(MayClientWritePart(k.part, k.user, k.lock), k.allowed) << k.part << " " << k.user;
}

}  // namespace
