// The preferences dialogs: one per kind, and the named functions over the engine.
#include <gtest/gtest.h>

#include "app/prefs/PreferencesDialog.h"

namespace {

struct DialogCounts {
  int opens = 0, selects = 0;
};

class CountingPrefsWindow : public IPreferencesDialogWindow {
public:
  explicit CountingPrefsWindow(DialogCounts* counts) : fCounts(counts) {}
  void Open(int32_t, int32_t, bool) override { ++fCounts->opens; }
  void Select() override { ++fCounts->selects; }

private:
  DialogCounts* fCounts;
};

class FakePrefsEngine : public IPreferencesEngine {
public:
  int32_t GetDialect() override { return dialect; }
  uint8_t GetCollationOptions() override { return options; }
  bool SetIntlManager(int32_t d, uint8_t o) override {
    dialect = d;
    options = o;
    ++managers;
    return true;
  }
  bool SetTemporaryFolderSetting(int32_t k, const std::string& path) override {
    kind = k;
    custom = path;
    return true;
  }
  int32_t dialect = 1033;
  uint8_t options = 0x01;
  int managers = 0;
  int32_t kind = -1;
  std::string custom;
};

TEST(PreferencesDialogTest, SecondOpenBringsTheDialogForward) {
  DialogCounts counts;
  VZkPreferences preferences([&counts] { return std::make_unique<CountingPrefsWindow>(&counts); });
  preferences.OpenUserPreferences(2, false);
  preferences.OpenUserPreferences(2, false);
  EXPECT_EQ(counts.opens, 1);
  EXPECT_EQ(counts.selects, 1);
  // The database settings: whatever the kind, one dialog; none without a database.
  preferences.OpenDatabaseSettings(false, false, 0, false);
  EXPECT_EQ(counts.opens, 1);
  preferences.OpenDatabaseSettings(true, false, 0, false);
  preferences.OpenDatabaseSettings(true, true, 0, false);
  EXPECT_EQ(counts.opens, 2);
  EXPECT_EQ(counts.selects, 2);
  EXPECT_TRUE(preferences.IsOpen(2));
  preferences.OnDialogClosed(1, true);
  EXPECT_TRUE(preferences.GetChanged());
  preferences.OpenUserPreferences(0, false);
  EXPECT_EQ(counts.opens, 3);
}

TEST(PreferencesDialogTest, DialectSetsTheJapaneseBits) {
  FakePrefsEngine engine;
  PrefsNamedFunction set = FindPreferencesFunction("C_PREFS_SetDialectAndTextComparison", &engine);
  ASSERT_TRUE(set);
  PrefsCall call{{int64_t(1041), false, false, true}};
  set(call);
  EXPECT_EQ(std::get<int64_t>(call.result), 0);
  EXPECT_TRUE(call.changed);
  EXPECT_EQ(engine.dialect, 1041);
  EXPECT_EQ(engine.options, 0x01 | 0x04 | 0x08 | 0x10 | 0x40);
  PrefsCall other{{int64_t(1036), false, false, true}};
  set(other);
  EXPECT_EQ(engine.options, 0x01);
  // Nothing differs: no new manager.
  const int managers = engine.managers;
  set(other);
  EXPECT_EQ(engine.managers, managers);
  EXPECT_EQ(ComputeCollationOptions(0, 1033, true, true, false), 0x02 | 0x20);
}

TEST(PreferencesDialogTest, TemporaryFolderKinds) {
  FakePrefsEngine engine;
  PrefsNamedFunction set = FindPreferencesFunction("C_PREFS_SetTempoFolder", &engine);
  ASSERT_TRUE(set);
  const std::pair<const char*, int32_t> cases[] = {
      {"data", 0}, {"structure", 2}, {"system", 3}, {"custom", 4}, {"elsewhere", 0}, {"", 0}};
  for (const auto& [name, kind] : cases) {
    PrefsCall call{{std::string(name), std::string("/tmp/x")}};
    set(call);
    EXPECT_EQ(engine.kind, kind) << name;
    EXPECT_EQ(std::get<int64_t>(call.result), 0);
  }
  PrefsCall missing;
  set(missing);
  EXPECT_EQ(std::get<int64_t>(missing.result), 7);
  EXPECT_FALSE(FindPreferencesFunction("C_PREFS_Unknown", &engine));
}

}  // namespace
