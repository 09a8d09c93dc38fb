// The keyboard shortcuts file: user copy over default copy, the name table, resets.
#include <gtest/gtest.h>

#include <set>

#include "app/keyboard/KeyboardShortcuts.h"
#include "app/tests/AppTestSupport.h"

namespace {

using zkapp::test::PackageTest;
namespace fs = std::filesystem;

struct Call {
  int32_t code;
  bool shift, alt, control, command;
  std::string key;
};

class RecordingSetter : public IApplicationShortcutSetter {
public:
  void SetApplicationItemKey(int32_t code, bool shift, bool alt, bool control, bool command,
                             const mosa::VString& key) override {
    calls.push_back({code, shift, alt, control, command, key.ToUTF8()});
  }
  std::vector<Call> calls;
};

class KeyboardShortcutsTest : public PackageTest {
protected:
  void SetUp() override {
    PackageTest::SetUp();
    SetApplicationShortcutSetter(&fSetter);
  }
  void TearDown() override {
    SetApplicationShortcutSetter(nullptr);
    PackageTest::TearDown();
  }
  void WriteUserCopy(const std::string& xml) { WriteFile(fPreferences / "ZkShortcutsv13.xml", xml); }
  mosa::VProcess fProcess;
  RecordingSetter fSetter;
};

TEST(ShortcutTable, NamesAndCodes) {
  const auto& table = ShortcutCommandTable();
  EXPECT_EQ(table.size(), 205u);
  std::set<std::string> names;
  for (const auto& c : table) names.insert(c.name);
  EXPECT_EQ(names.size(), 205u);
  for (const auto& c : table) {
    if (std::string(c.name) == "Quit") EXPECT_EQ(c.GetCommandCode(), 1400 * 65536 + 22);
    if (std::string(c.name) == "Preferences") EXPECT_EQ(c.GetCommandCode(), 1500 * 65536 + 18);
    if (std::string(c.name) == "ArrangeInFront") EXPECT_EQ(c.GetCommandCode(), 1601 * 65536);
  }
}

TEST_F(KeyboardShortcutsTest, DefaultCopySetsCommandQ) {
  LoadKeyboardShortcuts(false);
  bool quit = false;
  for (const Call& c : fSetter.calls)
    if (c.code == 1400 * 65536 + 22) {
      quit = true;
      EXPECT_EQ(c.key, "Q");
      EXPECT_TRUE(c.command);
      EXPECT_FALSE(c.shift || c.alt || c.control);
    }
  EXPECT_TRUE(quit);
}

TEST_F(KeyboardShortcutsTest, UserCopyReplacesTheDefault) {
  WriteUserCopy(
      "<shortcut_list>"
      "<shortcut name=\"Quit\" letter=\"Q\" command=\"true\"/>"
      "<shortcut name=\"Copy\" letter=\"K\" control=\"true\" shift=\"true\"/>"
      "<shortcut name=\"NoSuchCommand\" letter=\"X\" command=\"true\"/>"
      "<shortcut name=\"Paste\" letter=\"\" command=\"true\"/>"
      "<shortcut name=\"Copy\" letter=\"J\" alt=\"true\"/>"
      "</shortcut_list>");
  LoadKeyboardShortcuts(false);
  ASSERT_EQ(fSetter.calls.size(), 3u);  // nothing from the default copy
  EXPECT_EQ(fSetter.calls[0].code, 1400 * 65536 + 22);
  EXPECT_EQ(fSetter.calls[0].key, "Q");
  EXPECT_TRUE(fSetter.calls[0].command);
  EXPECT_EQ(fSetter.calls[1].code, 1500 * 65536 + 5);
  EXPECT_TRUE(fSetter.calls[1].shift && fSetter.calls[1].control && !fSetter.calls[1].command);
  EXPECT_EQ(fSetter.calls[2].key, "J");  // the later one wins
  EXPECT_TRUE(fSetter.calls[2].alt);

  // With reset, every command of the table first loses its key.
  fSetter.calls.clear();
  LoadKeyboardShortcuts(true);
  ASSERT_EQ(fSetter.calls.size(), 205u + 3u);
  for (size_t i = 0; i < 205; ++i) EXPECT_EQ(fSetter.calls[i].key, "");
}

TEST_F(KeyboardShortcutsTest, MalformedUserCopyAppliesNothing) {
  WriteUserCopy("<shortcut_list><shortcut name=\"Quit\" letter=\"Q\"></shortcut_list>");
  LoadKeyboardShortcuts(true);
  EXPECT_TRUE(fSetter.calls.empty());
}

}  // namespace
