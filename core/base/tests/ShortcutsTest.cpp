// Shortcuts from 'XKEY' resources: every field and flag bit, replacing the old list, and the
// absent, empty and damaged resources.
#include "core/base/system/Shortcuts.h"

#include <gtest/gtest.h>

#include <string>

#include "core/base/resources/VMacResFile.h"
#include "core/text/intl/VIntlMgr.h"
#include "core/text/tests/IntlTestSupport.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"
#include "platform/mac/tests/FileManagerFixture.h"

namespace oldmosa {
namespace {

// The data as the program sees it once loaded: numbers in native order.
std::string Count(uint16_t n) { return std::string(reinterpret_cast<const char*>(&n), 2); }
std::string Record(int32_t command, uint8_t key, uint8_t flags) {
  return std::string(reinterpret_cast<const char*>(&command), 4) + char(key) + char(flags);
}

class ShortcutsTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ASSERT_NE(IntlInit(1033), nullptr);
    fRefNum = CreateResourceFile(u"keys.rsrc");
    ASSERT_NE(fRefNum, -1);
    fFile = new VMacResFile(fRefNum, false, true);
  }
  void TearDown() override {
    fList.RemoveAll(false);
    delete fFile;
    TempFolderTest::TearDown();
  }
  void Add(int16_t id, const std::string& data) {
    ASSERT_EQ(fFile->AddResource(kShortcutResourceType, id, nullptr, data.data(), int32_t(data.size())), id);
  }
  // Two shortcuts already in the list.
  void FillOld() {
    fList.Add(new VShortcut(1, 'a', false, false, false, false));
    fList.Add(new VShortcut(2, 'b', false, false, false, false));
  }

  test::IntlEnvironmentScope fScope;
  ResFileRefNum fRefNum = -1;
  VMacResFile* fFile = nullptr;
  VArrayListPtrOf<VShortcut> fList;
};

TEST_F(ShortcutsTest, ReadsEveryRecordAndFlagBit) {
  struct Expect {
    int32_t command;
    uint8_t key;
    bool commandKey, option, shift, toggle;
    bool commandSignificant, optionSignificant, shiftSignificant;
  } expected[] = {
      {1001, 'N', true, false, false, false, false, false, false},
      {-5, 'Q', false, true, false, false, true, false, false},
      {0x12345678, 0xC9, false, false, true, false, false, true, false},
      {7, '.', false, false, false, true, false, false, true},
      {8, 'Z', true, true, true, true, true, true, true},
      {9, 'z', false, false, false, false, false, false, false},  // bit 0 means nothing
  };
  const uint8_t flagBytes[] = {0x80, 0x48, 0x24, 0x12, 0xFE, 0x01};
  std::string data = Count(6);
  for (size_t i = 0; i < 6; ++i) data += Record(expected[i].command, expected[i].key, flagBytes[i]);
  Add(128, data);
  FillOld();
  LoadShortcuts(&fList, fFile, 128);
  ASSERT_EQ(fList.GetCount(), 6);
  for (int32_t i = 1; i <= 6; ++i) {
    SCOPED_TRACE(i);
    const Expect& e = expected[i - 1];
    VShortcut* s = fList.GetAt(i);
    EXPECT_EQ(s->GetCommand(), e.command);
    EXPECT_EQ(s->GetKeyCode(), e.key);
    EXPECT_EQ(s->GetCharacter(), 0);
    EXPECT_EQ(s->IsCommand(), e.commandKey);
    EXPECT_EQ(s->IsOption(), e.option);
    EXPECT_EQ(s->IsShift(), e.shift);
    EXPECT_EQ(s->IsToggle(), e.toggle);
    EXPECT_EQ(s->IsCommandSignificant(), e.commandSignificant);
    EXPECT_EQ(s->IsOptionSignificant(), e.optionSignificant);
    EXPECT_EQ(s->IsShiftSignificant(), e.shiftSignificant);
  }
}

TEST_F(ShortcutsTest, AbsentOrDamagedResourcesLeaveTheListAlone) {
  Add(1, Count(3) + Record(1, 'a', 0) + Record(2, 'b', 0));  // claims three, holds two
  Add(2, Count(1) + Record(1, 'a', 0).substr(0, 5));         // one record cut short
  Add(3, std::string(1, '\0'));                             // no room for the count
  Add(4, Count(0xFFFF));
  for (int16_t id : {1, 2, 3, 4, 99}) {
    SCOPED_TRACE(id);
    FillOld();
    LoadShortcuts(&fList, fFile, id);
    ASSERT_EQ(fList.GetCount(), 2);
    EXPECT_EQ(fList.GetAt(1)->GetCommand(), 1);
    fList.RemoveAll(false);
  }
  FillOld();
  LoadShortcuts(&fList, nullptr, 1);
  LoadShortcuts(nullptr, fFile, 1);
  EXPECT_EQ(fList.GetCount(), 2);
}

TEST_F(ShortcutsTest, AnEmptyResourceEmptiesTheListAndExtraBytesAreIgnored) {
  Add(5, Count(0));
  Add(6, Count(1) + Record(42, 'k', 0x80) + "trailing");
  FillOld();
  LoadShortcuts(&fList, fFile, 5);
  EXPECT_EQ(fList.GetCount(), 0);
  FillOld();
  LoadShortcuts(&fList, fFile, 6);
  ASSERT_EQ(fList.GetCount(), 1);
  EXPECT_EQ(fList.GetAt(1)->GetCommand(), 42);
  // The resource was released: loading again reads it again.
  LoadShortcuts(&fList, fFile, 6);
  EXPECT_EQ(fList.GetCount(), 1);
}

TEST_F(ShortcutsTest, ShortOfMemoryNoShortcutIsLost) {
  Add(7, Count(3) + Record(1, 'a', 0) + Record(2, 'b', 0) + Record(3, 'c', 0));
  for (int32_t allowed = 0; allowed < 4; ++allowed) {
    SCOPED_TRACE(allowed);
    MacMemorySetFailAfter(allowed);
    LoadShortcuts(&fList, fFile, 7);
    MacMemorySetFailAfter(-1);
    EXPECT_LE(fList.GetCount(), 3);
    for (int32_t i = 1; i <= fList.GetCount(); ++i) EXPECT_EQ(fList.GetAt(i)->GetCommand(), i);
    fList.RemoveAll(false);
  }
}

}  // namespace
}  // namespace oldmosa
