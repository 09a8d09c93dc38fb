// Library start-up and shutdown: the order in which the library-wide objects are made and
// destroyed, every pointer null again afterwards, twice in one process, and the no-op cases.
#include "core/base/system/LibraryStartup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/memory/VMemoryMgr.h"
#include "core/base/resources/VScrap.h"
#include "core/controls/MenuServices.h"
#include "core/graphics/PrintingGlobals.h"
#include "core/graphics/QuickTimeVersion.h"
#include "core/text/TextEngineServices.h"
#include "core/controls/VBlockPool.h"
#include "core/views/VCursor.h"
#include "core/views/VDesignResFile.h"
#include "core/views/VEngine.h"
#include "core/views/tests/RecordingEngineDelegate.h"
#include "core/controls/VClassicLookHandlers.h"
#include "core/controls/VLookHandler.h"
#include "core/base/system/VSystem.h"
#include "core/views/VTip.h"
#include "core/text/intl/VIntlMgr.h"
#include "core/text/tests/IntlTestSupport.h"

namespace oldmosa {
namespace {

std::vector<std::string> gEvents;

// Every library-wide pointer, as one line per pointer that is set.
std::vector<std::string> SetPointers() {
  std::vector<std::string> set;
  auto note = [&](const char* name, const void* p) {
    if (p != nullptr) set.push_back(name);
  };
  note("older entry", reinterpret_cast<const void*>(GetOlderHostEntry()));
  note("newer entry", reinterpret_cast<const void*>(GetNewerHostEntry()));
  note("block pool", gBlockPool);
  note("memory manager", gMemoryMgr);
  note("intl manager", GetCurrentIntlMgr());
  note("converter", gCurrentConverter);
  note("engine", gEngine);
  note("dialog list", gDialogList);
  note("resource context", gResourceContext);
  note("system", gSystem);
  note("cursor", gCursor);
  note("tip", gTip);
  note("clipboard", gClipScrap);
  note("look handlers", gLookHandlers);
  note("menu global", gMenuGlobal);
  for (VObject* p : gPrintingGlobals) note("printing global", p);
  return set;
}

int16_t OlderEntry(int16_t, PluginCallBlock*) { return 0; }
// Answers the clipboard request with a reference of its own.
int16_t NewerEntry(int16_t selector, PluginCallBlockEx* block) {
  if (selector == -664) block->pointer1 = 0x5150;
  return 0;
}

// Objects that note when they go and what still exists at that moment.
class NotingObject : public VObject {
 public:
  explicit NotingObject(std::string name) : fName(std::move(name)) {}
  ~NotingObject() override { gEvents.push_back("~" + fName); }
  std::string fName;
};

class NotingEngine : public VEngine {
 public:
  using VEngine::VEngine;
  ~NotingEngine() override {
    gEvents.push_back(std::string("~engine system=") + (gSystem != nullptr ? "1" : "0") +
                      " clipboard=" + (gClipScrap != nullptr ? "1" : "0"));
  }
};

VEngine* MakeEngine(const PluginInitParams* record, IEngineDelegate* argument) {
  gEvents.push_back(std::string("engine memory=") + (gMemoryMgr != nullptr ? "1" : "0") +
                    " intl=" + (GetCurrentIntlMgr() != nullptr ? "1" : "0") +
                    " system=" + (gSystem != nullptr ? "1" : "0"));
  return new NotingEngine(record, argument);
}

class NotingLook : public VPrintLookHandler {
 public:
  explicit NotingLook(int32_t number) : fNumber(number) {}
  ~NotingLook() override {
    if (fNumber == 1) gEvents.push_back("~looks");
  }

 private:
  int32_t fNumber;
};

VLookHandler* MakeLook(int32_t number) {
  if (number == 1)
    gEvents.push_back(std::string("looks system=") + (gSystem != nullptr && gSystem->CountFileTypes() > 0 ? "1" : "0") +
                      " clipboard=" + (gClipScrap != nullptr ? "1" : "0"));
  return new NotingLook(number);
}

class NotingTextEngine : public VTextEngineServices {
 public:
  void InitTextEngine(int32_t version) override {
    gEvents.push_back("text " + std::to_string(version) + " looks=" + (gLookHandlers != nullptr ? "1" : "0"));
  }
  void ReleaseTextEngine() override {
    gEvents.push_back(std::string("release text looks=") + (gLookHandlers != nullptr ? "1" : "0") +
                      " clipboard=" + (gClipScrap != nullptr ? "1" : "0"));
  }
  void ReleaseTextEngineFiles() override {
    gEvents.push_back(std::string("release files cursor=") + (gCursor != nullptr ? "1" : "0") +
                      " engine=" + (gEngine != nullptr ? "1" : "0"));
  }
};

std::vector<VFontFamilyEntry> TwoFonts() { return {{"Geneva", u"Geneva", 3}, {"Monaco", u"Monaco", 4}}; }

class LibraryStartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gEvents.clear();
    VSystem::SetFontFamilySource(&TwoFonts);
  }
  void TearDown() override {
    ShutdownLibrary();
    SetEngineFactory(nullptr);
    SetLookHandlerFactory(nullptr);
    SetTextEngineServices(nullptr);
    SetMenuAttributesSource(nullptr);
    SetQuickTimeVersionSource(nullptr);
    VSystem::SetFontFamilySource(nullptr);
  }
  test::IntlEnvironmentScope fScope;
};

TEST_F(LibraryStartupTest, ShutdownWithoutStartUpChangesNothing) {
  ASSERT_TRUE(SetPointers().empty());
  // Objects of other layers stay when the library never started.
  auto* menu = new NotingObject("menu");
  gMenuGlobal = menu;
  ShutdownLibrary();
  ShutdownLibrary();
  EXPECT_EQ(gMenuGlobal, menu);
  EXPECT_TRUE(gEvents.empty());
  DestroyMenuGlobal();
  EXPECT_EQ(gEvents, std::vector<std::string>{"~menu"});
  EXPECT_TRUE(SetPointers().empty());
}

TEST_F(LibraryStartupTest, StartsAndStopsTwiceLeavingEveryPointerNull) {
  PluginInitParams record;
  record.callZk = &OlderEntry;
  record.callZkEx = &NewerEntry;
  test::RecordingEngineDelegate delegate;
  delegate.firstFile = 4;
  delegate.secondFile = 9;
  const std::vector<std::string> all = {"older entry", "newer entry", "block pool", "memory manager",
                                        "intl manager", "converter", "engine", "dialog list",
                                        "resource context", "system", "cursor", "tip",
                                        "clipboard", "look handlers"};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    InitLibrary(&record, 1033, &delegate, false);
    EXPECT_EQ(SetPointers(), all);
    EXPECT_EQ(GetOlderHostEntry(), &OlderEntry);
    EXPECT_EQ(GetNewerHostEntry(), &NewerEntry);
    // The engine took the delegate and made its design resource file from the delegate's numbers.
    EXPECT_EQ(gEngine->GetDelegate(), &delegate);
    ASSERT_NE(gEngine->GetDesignResFile(), nullptr);
    EXPECT_EQ(gEngine->GetDesignResFile()->GetFirstFile(), 4);
    EXPECT_EQ(gEngine->GetDesignResFile()->GetSecondFile(), 9);
    EXPECT_NE(gDialogList, nullptr);
    EXPECT_EQ(gBlockPool->CountBlocks(), 1);
    // The host entries were in place when the clipboard was made.
    EXPECT_EQ(gClipScrap->GetReference(), 0x5150);
    // The system object loaded its mappings (at least the '????' entry) and its fonts.
    EXPECT_GE(gSystem->CountFileTypes(), 1);
    EXPECT_EQ(gSystem->GetFontNames().size(), 2u);
    EXPECT_TRUE(TextEngineFramesExist());
    // Library objects made while the library runs use its memory manager.
    EXPECT_EQ(GetMemoryMgr(), gMemoryMgr);
    ShutdownLibrary();
    EXPECT_TRUE(SetPointers().empty());
    EXPECT_FALSE(TextEngineFramesExist());
  }
}

TEST_F(LibraryStartupTest, AStartedLibraryIsNotStartedAgain) {
  InitLibrary(nullptr, 1033, 0, false);
  VSystem* system = gSystem;
  VBlockPool* pool = gBlockPool;
  InitLibrary(nullptr, 1033, 0, false);
  EXPECT_EQ(gSystem, system);
  EXPECT_EQ(gBlockPool, pool);
  EXPECT_EQ(GetOlderHostEntry(), nullptr);
  ShutdownLibrary();
  EXPECT_TRUE(SetPointers().empty());
}

TEST_F(LibraryStartupTest, MakesAndDestroysInOrder) {
  SetEngineFactory(&MakeEngine);
  SetLookHandlerFactory(&MakeLook);
  NotingTextEngine text;
  SetTextEngineServices(&text);
  InitLibrary(nullptr, 1033, 0, false);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"engine memory=1 intl=1 system=0", "looks system=1 clipboard=1",
                                               "text 1 looks=1"}));
  gEvents.clear();
  // Objects the printing and menu layers made while the library ran.
  gPrintingGlobals[0] = new NotingObject("printing 1");
  gPrintingGlobals[3] = new NotingObject("printing 4");
  gMenuGlobal = new NotingObject("menu");
  ShutdownLibrary();
  EXPECT_EQ(gEvents, (std::vector<std::string>{"~printing 1", "~printing 4", "~menu", "~looks",
                                               "release text looks=0 clipboard=1", "release files cursor=0 engine=1",
                                               "~engine system=1 clipboard=0"}));
  EXPECT_TRUE(SetPointers().empty());
}

TEST_F(LibraryStartupTest, TextEngineGetsQuickTimeVersionOrMenuAttributes) {
  NotingTextEngine text;
  SetTextEngineServices(&text);
  struct Case {
    bool quickTime;
    int32_t (*menu)();
    int32_t (*qt)();
    const char* expected;
  } cases[] = {
      {false, nullptr, nullptr, "text 1 looks=1"},                             // headless menus: present
      {false, [] { return int32_t(0x6); }, nullptr, "text 0 looks=1"},         // bit 0 only
      {false, [] { return int32_t(0x7); }, [] { return int32_t(0x07208000); }, "text 1 looks=1"},
      {true, nullptr, nullptr, "text 124289024 looks=1"},                      // the codec factory's
      {true, nullptr, [] { return int32_t(0); }, "text 0 looks=1"},            // no QuickTime
      {true, nullptr, [] { return int32_t(0x07208000); }, "text 119570432 looks=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    SetMenuAttributesSource(c.menu);
    SetQuickTimeVersionSource(c.qt);
    gEvents.clear();
    InitLibrary(nullptr, 1033, 0, c.quickTime);
    ASSERT_FALSE(gEvents.empty());
    EXPECT_EQ(gEvents.back(), c.expected);
    ShutdownLibrary();
  }
}

TEST(VBlockPoolTest, CleanupFreesEveryBlock) {
  VBlockPool pool;
  EXPECT_EQ(pool.CountBlocks(), 1);
  auto* a = static_cast<uint8_t*>(pool.NewBlock());
  auto* b = static_cast<uint8_t*>(pool.NewBlock());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  a[0] = 1;
  a[VBlockPool::kBlockSize - 1] = 2;  // the whole block is usable
  b[VBlockPool::kBlockSize - 1] = 3;
  EXPECT_EQ(pool.CountBlocks(), 3);
  pool.Cleanup();
  EXPECT_EQ(pool.CountBlocks(), 0);
  pool.Cleanup();
  EXPECT_NE(pool.NewBlock(), nullptr);  // freed again by the destructor
}

}  // namespace
}  // namespace oldmosa
