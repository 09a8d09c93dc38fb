// The clipboard through the engine's host entry, over an in-memory pasteboard.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/base/resources/VScrap.h"
#include "core/base/strings/VByteString.h"
#include "core/base/strings/VUniString.h"
#include "core/base/values/EngineHostLink.h"
#include "platform/mac/memory/MacMemory.h"

namespace oldmosa {
namespace {

// The host side: one pasteboard whose reference is its address.
struct MemoryPasteboard {
  std::map<std::u16string, std::vector<uint8_t>> data;
};
MemoryPasteboard sBoard;
int sPutCalls = 0;

int16_t PasteboardHost(int16_t selector, PluginCallBlockEx* block) {
  if (selector < 0) selector = int16_t(-selector);
  if (selector == 664) {
    block->pointer1 = reinterpret_cast<intptr_t>(&sBoard);
    return 0;
  }
  auto* board = reinterpret_cast<MemoryPasteboard*>(block->pointer1);
  if (board != &sBoard) {
    block->oldBlock.error = -1;
    return 0;
  }
  std::u16string kind(block->uName);
  auto found = board->data.find(kind);
  switch (selector) {
    case 621:
      block->oldBlock.param2 = found != board->data.end();
      break;
    case 623:
      block->oldBlock.param2 = found != board->data.end() ? int32_t(found->second.size()) : 0;
      break;
    case 622:
      if (found != board->data.end()) {
        Handle h = NewHandle(int32_t(found->second.size()));
        if (!found->second.empty()) std::memcpy(*h, found->second.data(), found->second.size());
        block->oldBlock.handle = reinterpret_cast<intptr_t>(h);
      }
      break;
    case 624: {
      ++sPutCalls;
      const auto* bytes = reinterpret_cast<const uint8_t*>(block->oldBlock.handle);
      board->data[kind].assign(bytes, bytes + block->oldBlock.param2);
      break;
    }
    default:
      block->oldBlock.error = -1;
  }
  return 0;
}

class ClipScrap : public ::testing::Test {
 protected:
  void SetUp() override {
    sBoard.data.clear();
    sPutCalls = 0;
    SetHostEntries(nullptr, PasteboardHost);
  }
  void TearDown() override { SetHostEntries(nullptr, nullptr); }
};

TEST_F(ClipScrap, PutTextStoresUnicodeAndMacTextAndReadingPrefersUnicode) {
  VClipScrap clip;
  ASSERT_NE(clip.GetReference(), 0);
  VStr<255> text;
  text.FromUniCString(u"caf\u00E9 \u2603");  // the snowman has no Mac character
  ASSERT_TRUE(clip.PutText(text));
  ASSERT_EQ(sBoard.data.count(u"utxt"), 1u);
  ASSERT_EQ(sBoard.data.count(u"TEXT"), 1u);
  EXPECT_EQ(sBoard.data[u"utxt"].size(), 12u);
  ASSERT_EQ(sBoard.data[u"TEXT"].size(), 6u);  // one byte per character in the Mac set
  EXPECT_EQ(std::string(sBoard.data[u"TEXT"].begin(), sBoard.data[u"TEXT"].begin() + 3), "caf");

  std::unique_ptr<VString> back(clip.NewTextFromScrap());
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->IsUnicode());
  EXPECT_EQ(back->CompareTo(text, true), 0);

  VStr<255> into;
  EXPECT_TRUE(clip.GetTextFromScrap(into));
  EXPECT_EQ(into.CompareTo(text, true), 0);

  // Without 'utxt' the Mac text is read.
  sBoard.data.erase(u"utxt");
  std::unique_ptr<VString> mac(clip.NewTextFromScrap());
  ASSERT_NE(mac, nullptr);
  EXPECT_TRUE(mac->IsMac());
  EXPECT_EQ(mac->GetLength(), 6);

  sBoard.data.clear();
  EXPECT_EQ(clip.NewTextFromScrap(), nullptr);
  EXPECT_FALSE(clip.GetTextFromScrap(into));
}

TEST_F(ClipScrap, OddUnicodeByteCountReadsWholeUnits) {
  VClipScrap clip;
  sBoard.data[u"utxt"] = {'A', 0, 'B', 0, 'C'};
  VStr<255> into;
  ASSERT_TRUE(clip.GetTextFromScrap(into));
  EXPECT_EQ(into.GetLength(), 2);
}

TEST_F(ClipScrap, KindsRegisteredAndAvailable) {
  VClipScrap clip;
  clip.RegisterKind(kScrapKindText);
  EXPECT_EQ(clip.GetRegistrationCount(kScrapKindText), 2);
  clip.RegisterKind(0x41424344);  // 'ABCD'
  sBoard.data[u"PICT"] = {1};
  sBoard.data[u"ABCD"] = {};
  EXPECT_EQ(clip.CountAvailableKinds(), 2);
  EXPECT_EQ(clip.GetAvailableKind(1), kScrapKindPicture);
  EXPECT_EQ(clip.GetAvailableKind(2), 0x41424344u);
  EXPECT_EQ(clip.GetAvailableKind(3), 0u);
  EXPECT_EQ(clip.GetAvailableKind(0), 0u);
  EXPECT_EQ(clip.GetDataSize(kScrapKindPicture), 1);
  EXPECT_EQ(clip.GetData(kScrapKindText), nullptr);
}

TEST(ClipScrapWithoutHost, NothingIsStoredOrRead) {
  SetHostEntries(nullptr, nullptr);
  VClipScrap clip;
  EXPECT_EQ(clip.GetReference(), 0);
  VStr<255> text("x");
  EXPECT_FALSE(clip.PutText(text));
  EXPECT_EQ(clip.NewTextFromScrap(), nullptr);
  EXPECT_EQ(clip.CountAvailableKinds(), 0);
}

}  // namespace
}  // namespace oldmosa
