// The engine: where the resource context and the design file numbers come from with and
// without a delegate, one design resource file across refreshes, and the host link's
// selector convention.
#include "core/views/VEngine.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/views/VDesignResFile.h"
#include "core/views/tests/RecordingEngineDelegate.h"
#include "core/views/tests/RecordingHost.h"
#include "platform/mac/memory/MacMemory.h"

namespace oldmosa {
namespace {

using test::RecordingEngineDelegate;
using test::RecordingHost;

PluginInitParams InitBlock() {
  PluginInitParams init;
  init.callZk = &EngineCallZk;
  init.callZkEx = &EngineCallZkEx;
  return init;
}

TEST(VEngineTest, WithoutDelegateTheDesignFileNumbersComeFromTheHost) {
  RecordingHost host({347});
  host.answer = [](uint16_t, PluginCallBlock& block) {
    block.tableNumber = 7;
    block.fieldNumber = 3;
  };
  const PluginInitParams init = InitBlock();
  VEngine engine(&init, nullptr);
  EXPECT_EQ(engine.GetDelegate(), nullptr);
  EXPECT_EQ(engine.GetResourceContext(), nullptr);
  EXPECT_EQ(gResourceContext, nullptr);
  EXPECT_FALSE(engine.GetDatabaseFlag());
  ASSERT_EQ(host.Selectors(), std::vector<uint16_t>{347});
  EXPECT_TRUE(host.requests[0].fields.empty());  // a zeroed block
  VDesignResFile* file = engine.GetDesignResFile();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->GetFirstFile(), 7);
  EXPECT_EQ(file->GetSecondFile(), 3);
  EXPECT_TRUE(file->IsOpen());
  EXPECT_NE(gDialogList, nullptr);
}

TEST(VEngineTest, WithoutDelegateOrHostThereIsNoContainer) {
  VEngine engine(nullptr, nullptr);
  ASSERT_NE(engine.GetDesignResFile(), nullptr);
  EXPECT_EQ(engine.GetDesignResFile()->GetFirstFile(), -1);
  EXPECT_EQ(engine.GetDesignResFile()->GetSecondFile(), 0);
  EXPECT_FALSE(engine.GetDesignResFile()->IsOpen());
}

TEST(VEngineTest, WithDelegateEverythingComesFromTheDelegate) {
  RecordingHost host({347});
  RecordingEngineDelegate delegate;
  delegate.firstFile = 12;
  delegate.secondFile = 2;
  delegate.fourthFlag = true;
  const PluginInitParams init = InitBlock();
  VEngine engine(&init, &delegate);
  EXPECT_EQ(delegate.calls, (std::vector<std::string>{"GetHostFlags", "GetResourceContext", "GetDesignResFileRefs"}));
  EXPECT_TRUE(host.requests.empty());
  EXPECT_EQ(engine.GetResourceContext(), &delegate.context);
  EXPECT_EQ(gResourceContext, &delegate.context);
  EXPECT_TRUE(engine.GetDatabaseFlag());
  EXPECT_EQ(engine.GetDesignResFile()->GetFirstFile(), 12);
  EXPECT_EQ(engine.GetDesignResFile()->GetSecondFile(), 2);
}

TEST(VEngineTest, RefreshingReplacesTheOneDesignFileWithoutLeaking) {
  RecordingEngineDelegate delegate;
  delegate.firstFile = 1;
  const int64_t before = MacMemoryLiveHandles();
  {
    VEngine engine(nullptr, &delegate);
    VDesignResFile* first = engine.GetDesignResFile();
    const int64_t withOne = MacMemoryLiveHandles();
    EXPECT_GT(withOne, before);  // the file's stack and list hold handles
    delegate.firstFile = 5;
    delegate.fourthFlag = true;
    engine.RefreshHostState();
    EXPECT_NE(engine.GetDesignResFile(), first);
    engine.RefreshHostState();
    EXPECT_EQ(engine.GetDesignResFile()->GetFirstFile(), 5);
    EXPECT_TRUE(engine.GetDatabaseFlag());
    // The replaced files went with their handles: still exactly one file's worth.
    EXPECT_EQ(MacMemoryLiveHandles(), withOne);
  }
  EXPECT_EQ(MacMemoryLiveHandles(), before);
  EXPECT_EQ(gDialogList, nullptr);
  EXPECT_EQ(gResourceContext, nullptr);
}

TEST(VEngineTest, TheDialogListForgetsItsDialogsWithoutDeletingThem) {
  VEngine* engine = new VEngine(nullptr, nullptr);
  VObject dialog;
  gDialogList->Add(&dialog);
  delete engine;  // a deleted dialog would fail here under the sanitizers
  EXPECT_EQ(gDialogList, nullptr);
}

TEST(VEngineTest, ARequestWrittenNegativeOrPositiveReachesTheSameService) {
  RecordingHost host({535});
  host.answer = [](uint16_t, PluginCallBlock& block) { block.param1 = 2; };
  for (int16_t selector : {int16_t(-535), int16_t(535)}) {
    PluginCallBlock block;
    block.param1 = -1;
    ASSERT_TRUE(CallOlderHost(selector, block));
    EXPECT_EQ(block.param1, 2);
    EXPECT_EQ(block.nativeReal, 1);  // the older entry marks the real as native
  }
  EXPECT_EQ(host.Selectors(), (std::vector<uint16_t>{535, 535}));
  EXPECT_EQ(host.requests[0].fields, std::set<std::string>{"param1"});
  // The newer entry reaches the older services on its embedded block.
  PluginCallBlockEx newer;
  ASSERT_TRUE(CallNewerHost(-535, newer));
  EXPECT_EQ(newer.oldBlock.param1, 2);
  EXPECT_EQ(newer.oldBlock.nativeReal, 1);
}

}  // namespace
}  // namespace oldmosa
