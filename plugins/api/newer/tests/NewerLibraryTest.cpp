// The newer library linked into the test program, over a recording host: entry and init,
// Unicode string records, UTF-16 texts in the block, comparisons and alerts.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "plugins/api/newer/NewerLibrary.h"
#include "plugins/api/newer/tests/FakeNewerHost.h"

namespace {

int32_t gMainSelector = 0;

}  // namespace

void PluginMain(int32_t selector, PA_CallParams* params) { gMainSelector = selector; }

namespace {

int16_t gOlderCalls = 0;
int16_t OlderCallBack(int16_t, PluginCallBlock*) { return ++gOlderCalls; }

class NewerLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PluginInitParams init;
    init.callZkEx = &FakeNewerHost::CallBack;
    ZephPackex(-1, &init, nullptr, nullptr);
    host.calls.clear();
  }

  static std::u16string Units(size_t n) {
    std::u16string s;
    for (size_t i = 0; i < n; ++i) s += char16_t(u'a' + i % 26);
    return s;
  }

  FakeNewerHost host;
};

TEST_F(NewerLibraryTest, InitStoresTheNewerCallBackAndAnswersTheVersion) {
  for (int32_t selector : {-1, -200}) {
    PluginInitParams init;
    init.callZk = &OlderCallBack;
    init.callZkEx = &FakeNewerHost::CallBack;
    ZephPackex(selector, &init, nullptr, nullptr);
    EXPECT_EQ(init.apiVersion, 0x660);
    EXPECT_EQ(gMainSelector, selector);
    host.calls.clear();
    PA_Alert(u"x", 0);
    EXPECT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(gOlderCalls, 0) << "word 3 is the older library's";
  }
  // Without a call-back nothing is called.
  PluginInitParams none;
  ZephPackex(-1, &none, nullptr, nullptr);
  host.calls.clear();
  PA_Alert(u"x", 0);
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(NewerLibraryTest, UnicodeStringRecords) {
  newerlib::sErrorCode = 5;
  PA_Unistring first = PA_CreateUnistring(u"hello");
  PA_Unistring second = PA_CreateUnistring(u"");
  EXPECT_EQ(PA_GetUnistringLength(&first), 5);
  EXPECT_EQ(std::u16string(PA_GetUnistring(&first)), u"hello");
  EXPECT_NE(first.tag, second.tag);
  EXPECT_EQ(host.Last().selector, -612);

  const int32_t tag = first.tag;
  PA_SetUnistring(&first, u"bye");
  EXPECT_EQ(first.tag, tag);
  EXPECT_EQ(PA_GetUnistringLength(&first), 3);
  EXPECT_EQ(std::u16string(PA_GetUnistring(&first)), u"bye");
  EXPECT_EQ(host.LiveBuffers(), 2u) << "the old buffer went back to the host";

  PA_DisposeUnistring(&first);
  PA_DisposeUnistring(&second);
  EXPECT_EQ(host.LiveBuffers(), 0u);
  EXPECT_EQ(PA_GetUnistringLength(&first), 0);
  EXPECT_EQ(PA_GetUnistring(&first), nullptr);
  EXPECT_EQ(first.bufferInfo, 0);
  EXPECT_EQ(first.tag, 0);
  PA_SetUnistring(&first, u"again");
  EXPECT_EQ(PA_GetUnistringLength(&first), 5);
  PA_DisposeUnistring(&first);
  EXPECT_EQ(PA_GetLastError(), 5) << "record calls leave the last error";

  // A host that does not answer gives the empty record.
  host.answers[612] = [](PluginCallBlockEx&) {};
  PA_Unistring failed = PA_CreateUnistring(u"lost");
  EXPECT_EQ(failed.length, 0);
  EXPECT_EQ(failed.chars, nullptr);
}

TEST_F(NewerLibraryTest, CopyingUnits) {
  const PA_Unichar source[] = u"abcd";
  EXPECT_EQ(PA_GetUnicharsLength(source), 4);
  PA_Unichar destination[8];
  std::fill(std::begin(destination), std::end(destination), u'z');
  PA_Unichar* end = PA_CopyUnichars(source, destination, 6);
  EXPECT_EQ(end, destination + 2);
  EXPECT_EQ(std::u16string(destination), u"ab");
  end = PA_CopyUnichars(source, destination, 0);
  EXPECT_EQ(end, destination);
  EXPECT_EQ(destination[0], 0);
  EXPECT_EQ(destination[1], u'b');
}

TEST_F(NewerLibraryTest, TextsAreCutToTheirArea) {
  const std::u16string long300 = Units(300);
  PA_Alert(long300.c_str(), 9);
  const PluginCallBlockEx& alert = *host.Last().in;
  EXPECT_EQ(host.Last().selector, -249);
  EXPECT_EQ(std::u16string(alert.uName), long300.substr(0, 255));
  EXPECT_EQ(alert.oldBlock.param1, 9);

  EXPECT_EQ(PA_Confirm(long300.c_str(), 1), 1);
  EXPECT_EQ(host.Last().selector, -250);
  EXPECT_EQ(std::u16string(host.Last().in->uName), long300.substr(0, 127));

  PA_CharAlert("caf\xE9", 0);
  EXPECT_EQ(std::u16string(host.Last().in->uName), u"caf\uFFE9");
  const std::string bytes300(300, 'x');
  PA_CharAlert(bytes300.c_str(), 0);
  EXPECT_EQ(std::u16string(host.Last().in->uName).size(), 255u);

  PA_Alert(nullptr, 0);
  EXPECT_EQ(host.Last().in->uName[0], 0);

  // Out of the block: at most 255 units and the terminator.
  PluginCallBlockEx block;
  std::fill(std::begin(block.uString), std::end(block.uString), u'q');
  std::u16string out(300, u'z');
  newerlib::TextFromBlock(block.uString, out.data());
  EXPECT_EQ(std::u16string(out.c_str()), std::u16string(255, u'q'));
  newerlib::TextFromBlock(block.uString, nullptr);
}

TEST_F(NewerLibraryTest, Comparisons) {
  newerlib::sErrorCode = 3;
  const PA_Unichar a[] = u"apple", b[] = u"apricot";
  EXPECT_LT(PA_CompareUniBuffers(a, 5, b, 7, 1, 0), 0);
  const PluginCallBlock& sent = host.Last().in->oldBlock;
  EXPECT_EQ(host.Last().selector, -611);
  EXPECT_EQ(sent.param1, reinterpret_cast<intptr_t>(a));
  EXPECT_EQ(sent.param2, reinterpret_cast<intptr_t>(b));
  EXPECT_EQ(sent.param3, 5);
  EXPECT_EQ(sent.param4, 7);
  EXPECT_EQ(sent.flagB, 1);
  EXPECT_EQ(sent.flagA, 0);
  EXPECT_EQ(PA_GetLastError(), 0);

  EXPECT_GT(PA_CompareUnichars(b, a, 0, 1), 0);
  EXPECT_EQ(host.Last().in->oldBlock.param4, 5);
  EXPECT_EQ(host.Last().in->oldBlock.flagA, 1);
  PA_Unistring r1 = PA_CreateUnistring(u"same"), r2 = PA_CreateUnistring(u"same");
  EXPECT_EQ(PA_CompareUnistrings(&r1, &r2, 0, 0), 0);
  PA_DisposeUnistring(&r1);
  PA_DisposeUnistring(&r2);

  EXPECT_LT(PA_CompareMacStrings("ab", 2, "b", 1, 1), 0);
  EXPECT_EQ(host.Last().selector, -60);
  EXPECT_EQ(host.Last().in->oldBlock.param3, -2);
  EXPECT_EQ(PA_CompareMacStrings("", 0, "", 0, 0), 0);
  EXPECT_EQ(host.Last().in->oldBlock.param3, 0);
}

TEST_F(NewerLibraryTest, PointersAbove4GiBSurviveEveryWidenedField) {
  static_assert(sizeof(PluginCallBlockEx::pointer1) == 8 && sizeof(PluginCallBlockEx::picture) == 8 &&
                sizeof(PA_Unistring::chars) == 8 && sizeof(PA_Unistring::bufferInfo) == 8 &&
                sizeof(PluginInitParams::callZkEx) == 8);
  constexpr intptr_t kHigh = intptr_t(0x7F1234567890);
  host.answers[612] = [](PluginCallBlockEx& b) {
    b.uniString.chars = reinterpret_cast<PA_Unichar*>(kHigh);
    b.uniString.bufferInfo = kHigh + 8;
    b.uniString.length = 1;
  };
  const PA_Unichar text[] = u"t";
  PA_Unistring record = PA_CreateUnistring(text);
  EXPECT_EQ(host.Last().in->oldBlock.handle, reinterpret_cast<intptr_t>(text));
  EXPECT_GT(uint64_t(host.Last().in->oldBlock.handle), uint64_t(UINT32_MAX));
  EXPECT_EQ(reinterpret_cast<intptr_t>(record.chars), kHigh);
  EXPECT_EQ(record.bufferInfo, kHigh + 8);
  host.answers[614] = [](PluginCallBlockEx&) {};
  PA_DisposeUnistring(&record);
  EXPECT_EQ(reinterpret_cast<intptr_t>(host.Last().in->uniString.chars), kHigh);
  EXPECT_EQ(host.Last().in->uniString.bufferInfo, kHigh + 8);
}

}  // namespace
