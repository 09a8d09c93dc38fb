// The engine entries and the selector tables: sign and low 16 bits of the selector, the
// native-real mark, the cleared error word, dispatch, and what happens to unserved selectors.
#include "plugins/host/PluginCallbacks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Seen {
  uint16_t selector;
  void* block;
  uint8_t nativeReal;
  int16_t error;
  int16_t pluginIndex;
};
std::vector<Seen> gSeen;

void RecordOlder(PluginCallbackCall& call) {
  auto* block = static_cast<PluginCallBlock*>(call.block);
  gSeen.push_back({call.selector, call.block, block->nativeReal, block->error, call.pluginIndex});
  block->param1 = 4321;
}

void RecordNewer(PluginCallbackCall& call) {
  auto* block = static_cast<PluginCallBlockEx*>(call.block);
  gSeen.push_back({call.selector, call.block, block->oldBlock.nativeReal, block->oldBlock.error, call.pluginIndex});
  block->pointer1 = 99;
}

class PluginCallbacksTest : public ::testing::Test {
 protected:
  void SetUp() override { gSeen.clear(); }
  void TearDown() override {
    for (uint16_t s : installed_) SetPluginCallbackService(s, nullptr);
    for (uint16_t s : installedEx_) SetPluginCallbackServiceEx(s, nullptr);
  }
  void Install(uint16_t selector) {
    SetPluginCallbackService(selector, &RecordOlder);
    installed_.push_back(selector);
  }
  void InstallEx(uint16_t selector) {
    SetPluginCallbackServiceEx(selector, &RecordNewer);
    installedEx_.push_back(selector);
  }
  std::vector<uint16_t> installed_, installedEx_;
};

TEST_F(PluginCallbacksTest, OlderEntryTakesTheSelectorWithoutSignAndMarksTheRealNative) {
  Install(535);
  Install(347);
  struct Case {
    int16_t sent;
    uint16_t served;
  } cases[] = {{-535, 535}, {535, 535}, {-347, 347}, {347, 347}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    gSeen.clear();
    PluginCallBlock block;
    block.error = 77;  // whatever the caller left there is cleared first
    EXPECT_EQ(EngineCallZk(c.sent, &block), 0);
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].selector, c.served);
    EXPECT_EQ(gSeen[0].block, &block);
    EXPECT_EQ(gSeen[0].nativeReal, 1);
    EXPECT_EQ(gSeen[0].error, 0);
    EXPECT_EQ(gSeen[0].pluginIndex, 0);
    EXPECT_EQ(block.param1, 4321);
  }
}

TEST_F(PluginCallbacksTest, UnservedSelectorsLeaveTheBlockAsSent) {
  PluginCallBlock block;
  block.tableNumber = 12;
  block.param2 = -5;
  block.handle = 0x1234;
  EXPECT_EQ(EngineCallZk(-348, &block), 0);
  EXPECT_EQ(block.tableNumber, 12);
  EXPECT_EQ(block.param2, -5);
  EXPECT_EQ(block.handle, 0x1234);
  EXPECT_EQ(block.error, 0);
  EXPECT_EQ(block.nativeReal, 1);
  EXPECT_TRUE(gSeen.empty());
  // Beyond the table: refused.
  for (int16_t s : {int16_t(-718), int16_t(718), int16_t(-32768)}) {
    PluginCallBlock other;
    EngineCallZk(s, &other);
    EXPECT_EQ(other.error, -1) << s;
  }
  EXPECT_EQ(SetPluginCallbackService(718, &RecordOlder), nullptr);
  EXPECT_EQ(SetPluginCallbackServiceEx(10, &RecordNewer), nullptr);
  EXPECT_EQ(SetPluginCallbackServiceEx(700, &RecordNewer), nullptr);
  EXPECT_EQ(EngineCallZk(-1, nullptr), 0);
  EXPECT_EQ(EngineCallZkEx(-1, nullptr), 0);
}

TEST_F(PluginCallbacksTest, NewerEntryRunsTheNewerTableOrTheOlderOneOnTheEmbeddedBlock) {
  InstallEx(664);
  Install(91);  // an older service reached through the newer entry
  Install(664);  // the newer table wins where both serve
  PluginCallBlockEx block;
  block.oldBlock.error = 5;
  EngineCallZkEx(-664, &block);
  ASSERT_EQ(gSeen.size(), 1u);
  EXPECT_EQ(gSeen[0].selector, 664);
  EXPECT_EQ(gSeen[0].block, &block);
  EXPECT_EQ(gSeen[0].nativeReal, 1);
  EXPECT_EQ(gSeen[0].error, 0);
  EXPECT_EQ(block.pointer1, 99);

  gSeen.clear();
  PluginCallBlockEx other;
  EngineCallZkEx(91, &other);
  ASSERT_EQ(gSeen.size(), 1u);
  EXPECT_EQ(gSeen[0].block, &other.oldBlock);
  EXPECT_EQ(gSeen[0].nativeReal, 1);
  EXPECT_EQ(other.oldBlock.param1, 4321);

  // Above the newer table the older switch decides: unserved, or beyond its table too.
  PluginCallBlockEx older;
  Install(700);
  EngineCallZkEx(-700, &older);
  EXPECT_EQ(gSeen.back().selector, 700);
  EXPECT_EQ(gSeen.back().block, &older.oldBlock);
  PluginCallBlockEx beyond;
  EngineCallZkEx(-718, &beyond);
  EXPECT_EQ(beyond.oldBlock.error, -1);
  PluginCallBlockEx unserved;
  unserved.pointer2 = 8;
  EngineCallZkEx(-612, &unserved);
  EXPECT_EQ(unserved.oldBlock.error, 0);
  EXPECT_EQ(unserved.pointer2, 8);
}

TEST_F(PluginCallbacksTest, ServicesAreReplacedAndRemoved) {
  EXPECT_EQ(SetPluginCallbackService(310, &RecordOlder), nullptr);
  EXPECT_EQ(SetPluginCallbackService(310, nullptr), &RecordOlder);
  PluginCallBlock block;
  EngineCallZk(-310, &block);
  EXPECT_TRUE(gSeen.empty());
}

}  // namespace
