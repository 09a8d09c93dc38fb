// The one tip class: the library-wide tip that start-up makes and the tool-tip state of a task.
#include "core/views/VTip.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/base/system/LibraryStartup.h"
#include "core/base/system/VSystem.h"
#include "core/base/system/VTask_Root.h"
#include "core/text/tests/IntlTestSupport.h"

namespace oldmosa {
namespace {

std::vector<VFontFamilyEntry> NoFonts() { return {}; }

class TipTest : public ::testing::Test {
 protected:
  void SetUp() override { VSystem::SetFontFamilySource(&NoFonts); }
  void TearDown() override {
    ShutdownLibrary();
    VSystem::SetFontFamilySource(nullptr);
  }
  test::IntlEnvironmentScope fScope;
};

TEST_F(TipTest, TheLibraryTipLivesWhileTheLibraryRunsAndStartsEachRunCleared) {
  ASSERT_EQ(gTip, nullptr);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    InitLibrary(nullptr, 1033, 0, false);
    ASSERT_NE(gTip, nullptr);
    EXPECT_EQ(gTip->GetState(), 0);
    gTip->SetState(3);
    EXPECT_EQ(gTip->GetState(), 3);
    ShutdownLibrary();
    EXPECT_EQ(gTip, nullptr);
  }
}

TEST_F(TipTest, ATaskKeepsItsOwnToolTipStateBesideTheLibraryTip) {
  InitLibrary(nullptr, 1033, 0, false);
  ASSERT_NE(gTip, nullptr);
  VTip tip;
  tip.SetState(12);
  EXPECT_EQ(tip.GetState(), 12);
  EXPECT_EQ(gTip->GetState(), 0);
  // The pointer left the object whose tip showed.
  tip.SetState(0);
  EXPECT_EQ(tip.GetState(), 0);
  EXPECT_EQ(GetTipDelay(), 30);
}

}  // namespace
}  // namespace oldmosa
