// Indexed strings and plug-in theme names read through the Resource Manager: the application's
// own resource file, a plug-in's file, the chain, and the current file kept.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/base/memory/HandleRoutines.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/base/text-conversion/PStringText.h"
#include "core/base/text-conversion/PluginResourceHost.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"
#include "platform/mac/script/TextUtilities.h"
#include "platform/mac/tests/FileManagerFixture.h"

namespace oldmosa {
namespace {

constexpr ResType kSTRList = MacFourCC("STR#");
constexpr ResType kTHMList = MacFourCC("THM#");

std::string StringList(const std::vector<std::string>& items) {
  const int16_t count = int16_t(items.size());  // native: the resource layer flips it
  std::string bytes(reinterpret_cast<const char*>(&count), 2);
  for (const std::string& s : items) bytes += char(s.size()) + s;
  return bytes;
}

VPluginResourceRecord gPlugins[3];
int gPluginCount = 0;

class LocalizedStringsResourcesTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ResetIndexedStringCache();
    app_ = CreateFile(u"app.rsrc", {{kSTRList, 600, StringList({"alpha", "beta", "gamma"})},
                                    {kTHMList, 300, StringList({"Host theme"})}});
    plugin_ = CreateFile(u"plugin.rsrc", {{kTHMList, 200, StringList({"Aqua", std::string(200, 'x')})}});
    // List 602 claims three items but holds one.
    other_ = CreateFile(u"other.rsrc", {{kSTRList, 601, StringList({"elsewhere"})},
                                        {kSTRList, 602, std::string("\3\0\1z", 4)}});
    LMSetCurApRefNum(app_);
    gPlugins[0] = {plugin_, 200};  // its own file
    gPlugins[1] = {-1, 300};       // none: the host's file
    gPlugins[2] = {plugin_, 300};  // not in its file: over the chain
    gPluginCount = 3;
    SetPluginRecordProvider([](int32_t n, VPluginResourceRecord* record) {
      if (n > gPluginCount) return false;
      *record = gPlugins[n - 1];
      return true;
    });
  }
  void TearDown() override {
    SetPluginRecordProvider(nullptr);
    ResetIndexedStringCache();
    LMSetCurApRefNum(-1);
    for (ResFileRefNum r : {other_, plugin_, app_})
      if (r != -1) CloseResFile(r);
    TempFolderTest::TearDown();
  }
  struct Res {
    ResType type;
    int16_t id;
    std::string data;
  };
  ResFileRefNum CreateFile(const std::u16string& name, const std::vector<Res>& resources) {
    ResFileRefNum refNum = CreateResourceFile(name);
    for (const Res& r : resources) {
      Handle h = NewHandle(Size(r.data.size()));
      std::memcpy(*h, r.data.data(), r.data.size());
      AddResource(h, r.type, r.id, nullptr);
      EXPECT_EQ(ResError(), noErr);
    }
    UpdateResFile(refNum);
    return refNum;
  }
  static std::string Item(int16_t id, int16_t n) {
    uint8_t buf[256];
    std::memset(buf, 0xEE, sizeof buf);
    GetIndexedPString(buf, id, n);
    return PStringBytes(buf);
  }
  static std::string Theme(int32_t plugin, int16_t n) {
    uint8_t buf[256];
    std::memset(buf, 0xEE, sizeof buf);
    GetPluginThemeName(buf, plugin, n);
    return PStringBytes(buf);
  }

  ResFileRefNum app_ = -1, plugin_ = -1, other_ = -1;
};

TEST_F(LocalizedStringsResourcesTest, IndexedStringsComeFromTheApplicationFile) {
  UseResFile(other_);
  EXPECT_EQ(Item(600, 2), "beta");
  EXPECT_EQ(Item(600, 3), "gamma");
  EXPECT_EQ(Item(600, 1), "alpha");
  EXPECT_EQ(Item(600, 4), "");
  EXPECT_EQ(CurResFile(), other_);  // the current file is given back
  // A list only in a file opened after the application's: the application's file is made
  // current, so the chain search does not see it.
  EXPECT_EQ(Item(601, 1), "");
  EXPECT_EQ(CurResFile(), other_);
  // The cache holds its own copy: closing the application's file does not pull it away.
  EXPECT_EQ(Item(600, 1), "alpha");
  CloseResFile(other_);
  CloseResFile(plugin_);
  CloseResFile(app_);
  other_ = plugin_ = app_ = -1;
  EXPECT_EQ(Item(600, 2), "beta");
  // Once the cache moves on, the closed file gives nothing.
  EXPECT_EQ(Item(601, 1), "");
  EXPECT_EQ(Item(600, 1), "");
}

TEST_F(LocalizedStringsResourcesTest, WithoutApplicationFileTheChainServes) {
  LMSetCurApRefNum(-1);
  UseResFile(other_);
  EXPECT_EQ(Item(601, 1), "elsewhere");  // GetIndString over the current chain
  EXPECT_EQ(Item(149, 7), "");           // no list of that id in the chain
  uint8_t buf[256];
  GetIndString(buf, 600, 3);
  EXPECT_EQ(PStringBytes(buf), "gamma");
  GetIndString(buf, 600, 0);
  EXPECT_EQ(buf[0], 0);
  GetIndString(buf, 602, 1);
  EXPECT_EQ(PStringBytes(buf), "z");
  for (int16_t n : {2, 3, 4}) {
    GetIndString(buf, 602, n);
    EXPECT_EQ(buf[0], 0) << n;
  }
  EXPECT_EQ(Item(602, 2), "");
}

TEST_F(LocalizedStringsResourcesTest, ThemeNamesThroughTheResourceChain) {
  UseResFile(other_);
  EXPECT_EQ(Theme(1, 1), "Aqua");
  EXPECT_EQ(Theme(1, 2), std::string(80, 'x'));  // cut to 80
  EXPECT_EQ(Theme(1, 3), "");
  EXPECT_EQ(Theme(2, 1), "Host theme");  // no file of its own: the host's
  EXPECT_EQ(Theme(3, 1), "Host theme");  // found over the chain from the plug-in's file
  EXPECT_EQ(Theme(4, 1), "");            // no such plug-in
  EXPECT_EQ(Theme(0, 1), "");
  EXPECT_EQ(CurResFile(), other_);
  SetPluginRecordProvider(nullptr);
  EXPECT_EQ(Theme(1, 1), "");  // no database
}

TEST_F(LocalizedStringsResourcesTest, GetResourceKeepErrorRecordsTheResult) {
  UseResFile(other_);
  LastToolboxError = 1;
  Handle h = GetResourceKeepError(kSTRList, 600);  // in a file below the current one
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(LastToolboxError, 0);
  EXPECT_EQ(GetResourceKeepError(kSTRList, 999), nullptr);
  EXPECT_EQ(LastToolboxError, resNotFound);
  UseResFile(app_);
  EXPECT_EQ(GetResourceKeepError(kSTRList, 601), nullptr);  // opened after: not in the chain
  EXPECT_EQ(LastToolboxError, resNotFound);
}

}  // namespace
}  // namespace oldmosa
