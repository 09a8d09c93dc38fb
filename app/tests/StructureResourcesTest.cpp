// Default resources of a new structure, written into the structure's own pseudo-resource store.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "app/prefs/ZkPreferenceKeys.h"
#include "app/prefs/ZkSettings.h"
#include "app/tests/AppTestSupport.h"
#include "app/utilities/AppUtilities.h"
#include "app/utilities/StructureSecurity.h"
#include "core/base/memory/PseudoResourceBlocks.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mac/memory/MacMemory.h"
#include "resources/pseudo/CPseudoResContainer.h"
#include "resources/pseudo/CPseudoResManager.h"

namespace {

namespace fs = std::filesystem;

// The package's application resource file is open, as after start-up.
class StructureResourcesTest : public zkapp::test::PackageTest {
protected:
  void SetUp() override {
    PackageTest::SetUp();
    fProcess.OpenApplicationResFile();
    ASSERT_NE(fProcess.GetApplicationResFile(), -1);
    fDir = fRoot;
    CreatePseudoResManager();
    fEngine = dbmg::CDBZkManager::New();
    dbmg::VError err = mosa::VE_OK;
    fBase = fEngine->CreateBase((fDir / "s.ZkB").string(), 0, nullptr, &err);
    ASSERT_NE(fBase, nullptr) << err;
    fStore = GetPseudoResManager()->OpenDBZk(nullptr, fBase, false);
    ASSERT_NE(fStore, nullptr);
  }
  void TearDown() override {
    if (fStore != nullptr) {
      GetPseudoResManager()->UnlinkContainer(fStore);
      fStore->Close(true);
    }
    if (fBase != nullptr) {
      fBase->CloseBase(true);
      fBase->Release();
    }
    if (fEngine != nullptr) fEngine->Release();
    PackageTest::TearDown();
  }
  std::string Read(const char (&type)[5]) {
    Handle h = nullptr;
    if (oldmosa::GetContainerResourceCopy(fStore, mosa::FourCC(type), 0, &h) != 0 || h == nullptr) return "<none>";
    std::string bytes(*h, size_t(GetHandleSize(h)));
    DisposeHandle(h);
    return bytes;
  }
  mosa::VProcess fProcess;
  fs::path fDir;
  dbmg::CDBZkManager* fEngine = nullptr;
  dbmg::CDBZkBase* fBase = nullptr;
  CPseudoResContainer* fStore = nullptr;
};

TEST_F(StructureResourcesTest, NewStructureGetsItsDefaultResources) {
  ASSERT_TRUE(InitNewStructureResources(fStore));
  const std::string description = Read("PRZk");
  ASSERT_EQ(description.size(), 94u);
  int16_t mark;
  int32_t a, b;
  int16_t port;
  std::memcpy(&mark, description.data(), 2);
  std::memcpy(&a, description.data() + 4, 4);
  std::memcpy(&b, description.data() + 8, 4);
  std::memcpy(&port, description.data() + 60, 2);
  EXPECT_EQ(mark, 4444);
  EXPECT_EQ(a, 19);
  EXPECT_EQ(b, 19);
  EXPECT_EQ(port, 8080);
  EXPECT_EQ(uint8_t(description[64]), 1);
  EXPECT_EQ(uint8_t(description[87]), 1);
  EXPECT_EQ(uint8_t(description[86]), 0);

  EXPECT_EQ(Read("INZk"), std::string(32, '\0'));  // the application's 'INZk' 1
  EXPECT_EQ(Read("LIBA"), std::string(4, '\0'));
  EXPECT_EQ(Read("OLGV"), std::string(3, '\0'));
  EXPECT_EQ(Read("LiHe"), std::string(1, '\0'));
  const std::string methods = Read("TPZk");
  ASSERT_EQ(methods.size(), 84u);
  int16_t first;
  std::memcpy(&first, methods.data(), 2);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(methods.substr(2), std::string(82, '\0'));

  VSecurityManager security(fStore);
  ASSERT_TRUE(security.Load());
  ASSERT_EQ(security.GetUsers().size(), 1u);
  EXPECT_EQ(security.GetUsers()[0].name, "Designer");
  EXPECT_FALSE(security.GetUsers()[0].hasPassword);
}

TEST_F(StructureResourcesTest, ZeroCharacterSettings) {
  int16_t zero = 0, next = 7, noLongDate = 7;
  ReadAsciiZeroSettings(nullptr, zero, next, noLongDate);
  EXPECT_EQ(zero, 48);
  EXPECT_EQ(next, 0);
  EXPECT_EQ(noLongDate, 0);
  mosa::VPreferences* user = mosa::VPreferences::Create();
  user->SetValue(zkprefs::internal::AsciiZeroSuivant::zero, int16_t(32));
  user->SetValue(zkprefs::internal::AsciiZeroSuivant::not_use_long_date, int16_t(1));
  ReadAsciiZeroSettings(user, zero, next, noLongDate);
  EXPECT_EQ(zero, 32);
  EXPECT_EQ(next, 0);
  EXPECT_EQ(noLongDate, 1);
  user->Release();
}

TEST(BagXMLFile, DoctypeOnlyWithAURL) {
  char pattern[] = "/tmp/zkbagxml-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  mosa::VValueBag bag;
  bag.SetLong("n", 3);
  mosa::VFile plain{mosa::VFilePath((dir / "a.xml").string())};
  mosa::VFile typed{mosa::VFilePath((dir / "b.xml").string())};
  ASSERT_TRUE(WriteBagToXMLFile(bag, mosa::VString("base"), mosa::VString(""), &plain));
  ASSERT_TRUE(WriteBagToXMLFile(bag, mosa::VString("base"), mosa::VString("http://example.invalid/dtd/2007/base.dtd"), &typed));
  std::string a, b;
  plain.GetContent(a, 1 << 20);
  typed.GetContent(b, 1 << 20);
  EXPECT_EQ(a, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<base n=\"3\"/>");
  EXPECT_EQ(b.find("<!DOCTYPE base SYSTEM \"http://example.invalid/dtd/2007/base.dtd\" >\n"), 39u);
  EXPECT_FALSE(WriteBagToXMLFile(bag, mosa::VString("base"), mosa::VString(""), nullptr));
  mosa::VFile unwritable{mosa::VFilePath((dir / "missing" / "c.xml").string())};
  EXPECT_TRUE(WriteBagToXMLFile(bag, mosa::VString("base"), mosa::VString(""), &unwritable));
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace

// A password is kept as a salted record that survives saving; only the right one opens a token.
TEST_F(StructureResourcesTest, PasswordCheck) {
  VSecurityManager security(fStore);
  security.SetDefaults();
  security.AddUser(3, "Ann", false);
  ASSERT_TRUE(security.SetPassword(1, "right horse"));
  EXPECT_FALSE(security.SetPassword(99, "x"));
  ASSERT_EQ(security.SaveModifiedParts(), 0);
  EXPECT_EQ(Read("pass").find("right horse"), std::string::npos);

  VSecurityManager loaded(fStore);
  ASSERT_TRUE(loaded.Load());
  EXPECT_FALSE(loaded.IsPasswordSystemOff());
  struct Case {
    const char* user;
    const char* password;
    int32_t number;  // 0: refused
  } cases[] = {{"Designer", "right horse", 1}, {"Designer", "right hors", 0}, {"Designer", "", 0},
               {"Ann", "", 3},                 {"Ann", "x", 0},                 {"Nobody", "", 0}};
  for (const Case& c : cases) {
    VSecurityToken* token = loaded.OpenToken(c.user, c.password);
    EXPECT_EQ(token != nullptr ? token->GetUserNumber() : 0, c.number) << c.user << "/" << c.password;
    if (token != nullptr) token->Release();
  }
}
