// The least progress indicator: nested phases, values, the sticky stop flag and its record.
#include <gtest/gtest.h>

#include "data/progress/VProgressIndicator.h"

namespace {

TEST(VProgressIndicator, PhasesValuesAndStop) {
  SetProgressLinesShown(false);
  static VProgressIndicator* made = nullptr;
  SetProgressCreatedHook([](VProgressIndicator* p) { made = p; });
  mosa::VRefPtr<VProgressIndicator> p(NewOperationProgress(0, 32));
  SetProgressCreatedHook(nullptr);
  EXPECT_EQ(made, p.Get());
  EXPECT_EQ(p->GetOptions(), 32);
  p->EndPhase();  // none open: nothing
  p->SetMessage(mosa::VString("Working"));
  p->BeginPhase(10, mosa::VString("outer"));
  p->BeginPhase(-4, mosa::VString("inner"));  // open-ended
  EXPECT_TRUE(p->Progress(3));
  EXPECT_TRUE(p->Increment());
  EXPECT_EQ(p->GetCurrentPhase()->value, 4);
  EXPECT_EQ(p->GetCurrentPhase()->count, 0);
  p->Stop();
  EXPECT_FALSE(p->Increment());
  EXPECT_TRUE(p->IsStopped());
  p->EndAllPhases();
  EXPECT_EQ(p->CountPhases(), 0);
  EXPECT_EQ(p->GetRecord(), (std::vector<std::string>{"message Working", "begin 10 outer", "begin 0 inner", "end inner",
                                                      "end outer"}));
  SetProgressLinesShown(true);
}

}  // namespace
