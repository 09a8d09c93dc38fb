// The engine entries and the selector tables: sign and low 16 bits of the selector, the
// native-real mark, the cleared error word, dispatch, and what happens to unserved selectors.
#include "plugins/host/PluginCallbacks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "language/values/ValueNumbers.h"
#include "platform/mosa/ipc/VTask.h"
#include "plugins/host/PluginHostServices.h"
#include "plugins/host/PluginInvocation.h"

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
    for (auto it = installed_.rbegin(); it != installed_.rend(); ++it) SetPluginCallbackService(it->first, it->second);
    for (auto it = installedEx_.rbegin(); it != installedEx_.rend(); ++it)
      SetPluginCallbackServiceEx(it->first, it->second);
  }
  // Installs the recorder; the host's own service comes back afterwards.
  void Install(uint16_t selector) { installed_.emplace_back(selector, SetPluginCallbackService(selector, &RecordOlder)); }
  void InstallEx(uint16_t selector) {
    installedEx_.emplace_back(selector, SetPluginCallbackServiceEx(selector, &RecordNewer));
  }
  std::vector<std::pair<uint16_t, PluginCallbackService>> installed_, installedEx_;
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

TEST_F(PluginCallbacksTest, UnservedSelectorsLeaveTheBlockAsSentWithErrorMinusOne) {
  PluginCallBlock block;
  block.tableNumber = 12;
  block.param2 = -5;
  block.handle = 0x1234;
  EXPECT_EQ(EngineCallZk(-348, &block), 0);
  EXPECT_EQ(block.tableNumber, 12);
  EXPECT_EQ(block.param2, -5);
  EXPECT_EQ(block.handle, 0x1234);
  EXPECT_EQ(block.error, -1);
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
  EXPECT_EQ(unserved.oldBlock.error, -1);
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

// --- The plug-in entries

namespace {

int32_t FixedProcessNumber() { return 37; }

class PluginEntriesTest : public PluginCallbacksTest {
 protected:
  void SetUp() override {
    PluginCallbacksTest::SetUp();
    PluginHostServices services;
    services.processNumber = &FixedProcessNumber;
    SetPluginHostServices(services);
  }
  void TearDown() override {
    SetPluginCallbackSkip(false);
    SetPluginCallbackGuarded(300, false);
    SetPluginHostServices(PluginHostServices());
    PluginCallbacksTest::TearDown();
  }
};

void DoubleTheReal(PluginCallbackCall& call) {
  auto* block = static_cast<PluginCallBlock*>(call.block);
  block->real.native *= 2;
}

TEST_F(PluginEntriesTest, ProcessNumberAndRangeThroughBothEntries) {
  PluginCallBlock negative;
  negative.error = 9;
  PluginCallZk(-91, &negative);
  EXPECT_EQ(negative.param1, 37);
  EXPECT_EQ(negative.error, 0);
  EXPECT_EQ(negative.nativeReal, 1);
  // Given positive, answered at once: error and mark stay as the caller left them.
  PluginCallBlock positive;
  positive.error = 9;
  PluginCallZk(91, &positive);
  EXPECT_EQ(positive.param1, 37);
  EXPECT_EQ(positive.error, 9);
  EXPECT_EQ(positive.nativeReal, 0);

  PluginCallBlock beyond;
  PluginCallZk(718, &beyond);
  EXPECT_EQ(beyond.error, -1);
  PluginCallBlockEx newer;
  PluginCallZkEx(-700, &newer);
  EXPECT_EQ(newer.oldBlock.error, -1);
  PluginCallBlockEx newerProcess;
  PluginCallZkEx(-91, &newerProcess);
  EXPECT_EQ(newerProcess.oldBlock.param1, 37);
}

TEST_F(PluginEntriesTest, LegacyRealsTravelIn80BitsNegativeOnesAsDoubles) {
  SetPluginCallbackService(300, &DoubleTheReal);
  installed_.emplace_back(300, nullptr);
  PluginCallBlock legacy;
  DoubleToExtended80(1.25, legacy.real.extended);
  PluginCallZk(300, &legacy);
  double back = 0;
  Extended80ToDouble(legacy.real.extended, &back);
  EXPECT_EQ(back, 2.5);
  EXPECT_EQ(legacy.nativeReal, 0);

  PluginCallBlock native;
  native.real.native = 1.25;
  PluginCallZk(-300, &native);
  EXPECT_EQ(native.real.native, 2.5);
}

TEST_F(PluginEntriesTest, GuardedSelectorIsSkippedWhileTheFlagIsSet) {
  Install(300);
  SetPluginCallbackGuarded(300, true);
  SetPluginCallbackSkip(true);
  PluginCallBlock block;
  block.param3 = 6;
  PluginCallZk(-300, &block);
  EXPECT_TRUE(gSeen.empty());
  EXPECT_EQ(block.error, 0);
  EXPECT_EQ(block.param3, 6);
  SetPluginCallbackSkip(false);
  PluginCallZk(-300, &block);
  EXPECT_EQ(gSeen.size(), 1u);
}

TEST_F(PluginEntriesTest, ExpandAndShrinkConvertNameAndString) {
  PluginCallBlock older;
  older.name[0] = 255;
  for (int i = 1; i <= 255; ++i) older.name[i] = 'a';
  older.string[0] = 3;
  std::memcpy(older.string + 1, "\x8E" "te", 3);  // e acute in the Mac set
  PluginCallBlockEx newer;
  ExpandPluginCallBlock(older, newer, 1 | 2);
  EXPECT_EQ(newer.uName[254], u'a');
  EXPECT_EQ(newer.uName[255], 0);
  EXPECT_EQ(newer.uString[0], u'\u00E9');
  EXPECT_EQ(newer.uniString.length, 0);

  for (int i = 0; i < 255; ++i) newer.uName[i] = u'b';
  newer.uName[255] = 0;
  for (int i = 0; i < 255; ++i) newer.uString[i] = u'c';
  PluginCallBlock shrunk;
  shrunk.lineCount = 4;
  ShrinkPluginCallBlock(shrunk, newer, 1 | 2);
  EXPECT_EQ(shrunk.name[0], 255);
  EXPECT_EQ(shrunk.name[255], 'b');
  EXPECT_EQ(shrunk.string[0], 80);
  EXPECT_EQ(shrunk.lineCount, 4);
}

}  // namespace

// --- Plug-in code run elsewhere

namespace {

int32_t gSeenIndex = -1;
void NotePluginIndex() { gSeenIndex = GetTopPluginContext() != nullptr ? GetTopPluginContext()->pluginIndex : 0; }
int32_t Triple(int32_t n) { return n * 3; }

TEST(PluginCodeElsewhereTest, NewProcessRunsNativeCodeInsideAContextOfItsPlugin) {
  auto* params = new VTaskParams_Ext_newprocess(VTaskParams_Ext_newprocess::kNativeCode, &NotePluginIndex, 4);
  params->Run(nullptr);
  EXPECT_EQ(gSeenIndex, 4);
  EXPECT_EQ(GetTopPluginContext(), nullptr);
  params->Release();
  gSeenIndex = -1;
  auto* other = new VTaskParams_Ext_newprocess(0x50505043 /* another format */, &NotePluginIndex, 4);
  other->Run(nullptr);
  EXPECT_EQ(gSeenIndex, -1);
  other->Release();
}

TEST(PluginCodeElsewhereTest, MainTaskMessageAnswersTheProcedure) {
  auto* message = new VMessage_RunInMainProcess(&Triple, 14);
  ASSERT_TRUE(message->SendTo(mosa::VTask::GetMain()));
  EXPECT_EQ(message->GetResult(), 42);
  message->Release();
}

}  // namespace
