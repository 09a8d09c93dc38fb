// The settings writer's choice of store and lock, and window positions.
#include <gtest/gtest.h>

#include "app/prefs/ZkPreferenceKeys.h"
#include "app/prefs/ZkSettingsWriter.h"
#include "platform/mosa/ui/VAlert.h"

namespace {

class MemoryDelegate : public mosa::IPreferencesDelegate {
public:
  ~MemoryDelegate() override {
    if (stored != nullptr) stored->Release();
  }
  bool WriteBag(const mosa::VValueBag& bag) override {
    if (stored != nullptr) stored->Release();
    stored = bag.Clone();
    ++writes;
    return true;
  }
  mosa::VValueBag* RetainBag() override { return stored != nullptr ? stored->Clone() : nullptr; }
  mosa::VValueBag* stored = nullptr;
  int writes = 0;
};

struct FakeDatabase : IZkSettingsDatabase {
  bool IsMainDatabase() const override { return main; }
  mosa::VPreferences* GetUserSettings() const override { return user; }
  mosa::VPreferences* GetStructureSettingsForWriting(VDesignObjectLock* lock) const override {
    lockSeen = lock != nullptr && lock->GetName() == "database_settings";
    return structure;
  }
  bool main = true;
  mosa::VPreferences* user = nullptr;
  mosa::VPreferences* structure = nullptr;
  mutable bool lockSeen = false;
};

class SettingsWriterTest : public ::testing::Test {
protected:
  void SetUp() override {
    fStructure = mosa::VPreferences::Create(&fStructureStore, static_cast<mosa::VFile*>(nullptr));
    fDatabase.structure = fStructure;
    mosa::VAlert::SetEchoToStandardError(false);
    mosa::VAlert::SetLogSink([this](const std::string& line) { fAlerts.push_back(line); });
  }
  void TearDown() override {
    SetRefuseDesignObjectLocks(false);
    mosa::VAlert::SetLogSink(nullptr);
    mosa::VAlert::SetEchoToStandardError(true);
    fStructure->Release();
  }
  MemoryDelegate fStructureStore;
  mosa::VPreferences* fStructure = nullptr;
  FakeDatabase fDatabase;
  std::vector<std::string> fAlerts;
};

TEST_F(SettingsWriterTest, StructureSettingsUnderTheLock) {
  {
    VZkSettingsWriter writer(&fDatabase, this);
    ASSERT_EQ(writer.GetSettings(), fStructure);
    writer.GetSettings()->SetValue(zkprefs::zk::general::allow_user_settings, true);
  }
  EXPECT_TRUE(fDatabase.lockSeen);
  EXPECT_EQ(fStructureStore.writes, 1);  // flushed when the writer ends

  // Refused lock: no settings to write, the user is told.
  SetRefuseDesignObjectLocks(true);
  {
    VZkSettingsWriter writer(&fDatabase, this);
    EXPECT_EQ(writer.GetSettings(), nullptr);
  }
  EXPECT_EQ(fAlerts.size(), 1u);
  EXPECT_EQ(fStructureStore.writes, 1);
}

TEST_F(SettingsWriterTest, UserSettingsOrNothing) {
  MemoryDelegate userStore;
  mosa::VPreferences* user = mosa::VPreferences::Create(&userStore, fStructure);
  fDatabase.user = user;
  SetRefuseDesignObjectLocks(true);  // not needed for user settings
  {
    VZkSettingsWriter writer(&fDatabase, this);
    EXPECT_EQ(writer.GetSettings(), user);
  }
  EXPECT_TRUE(fAlerts.empty());
  fDatabase.main = false;
  {
    VZkSettingsWriter writer(&fDatabase, this);
    ASSERT_NE(writer.GetSettings(), nullptr);
    EXPECT_NE(writer.GetSettings(), user);
    EXPECT_NE(writer.GetSettings(), fStructure);
  }
  user->Release();
}

TEST(WindowPositions, SaveReplaceLoad) {
  mosa::VPreferences* p = mosa::VPreferences::Create();
  ZkWindowRect rect{10, 20, 300, 400};
  bool maximized = true;
  double x = 5, y = 5;
  EXPECT_FALSE(LoadWindowPosition(p, mosa::VString("main"), rect, maximized, x, y));
  EXPECT_EQ(rect.left, 10);  // untouched
  SaveWindowPosition(p, mosa::VString("main"), ZkWindowRect{1, 2, 3, 4}, false, 0, 0, nullptr);
  SaveWindowPosition(p, mosa::VString("list"), ZkWindowRect{5, 6, 7, 8}, true, 11, 12, nullptr);
  ASSERT_TRUE(LoadWindowPosition(p, mosa::VString("main"), rect, maximized, x, y));
  EXPECT_EQ(rect.right, 3);
  EXPECT_FALSE(maximized);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  SaveWindowPosition(p, mosa::VString("main"), ZkWindowRect{9, 9, 99, 99}, true, 40, 50, nullptr);
  ASSERT_TRUE(LoadWindowPosition(p, mosa::VString("main"), rect, maximized, x, y));
  EXPECT_EQ(rect.right, 99);
  EXPECT_TRUE(maximized);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 50);
  mosa::VValueBag* windows = p->RetainBag(zkprefs::internal::windows::window.GetPath(), false);
  ASSERT_NE(windows, nullptr);
  EXPECT_EQ(windows->GetElementsCount("window"), 2);  // replaced, not added
  windows->Release();
  p->Release();
}

}  // namespace
