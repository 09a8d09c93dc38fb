#include "platform/mosa/core/VErrorBase.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using mosa::MakeVError;
using mosa::StErrorContextInstaller;
using mosa::VErrorBase;
using mosa::VErrorTaskContext;

constexpr mosa::VError kE1 = MakeVError(mosa::FourCC("ZkRT"), -43);
constexpr mosa::VError kE2 = MakeVError(mosa::FourCC("ZkRT"), 9);

struct CountedError : VErrorBase {
  CountedError(mosa::VError e, int* deleted) : VErrorBase(e), fDeleted(deleted) {}
  ~CountedError() override { ++*fDeleted; }
  int* fDeleted;
};

class ErrorContext : public ::testing::Test {
protected:
  void SetUp() override { VErrorTaskContext::GetCurrent()->Flush(); }
  void TearDown() override { VErrorTaskContext::GetCurrent()->Flush(); }
};

TEST_F(ErrorContext, ThrowPushesOnTheRunningTaskAndFlushReleases) {
  VErrorTaskContext* task = VErrorTaskContext::GetCurrent();
  EXPECT_EQ(mosa::_ThrowError(mosa::VE_OK), mosa::VE_OK);
  EXPECT_EQ(task->GetLast(), nullptr);
  EXPECT_EQ(mosa::_ThrowNativeError(0), mosa::VE_OK);
  EXPECT_EQ(mosa::_ThrowNativeError(-50), mosa::MakeVError(mosa::FourCC("natv"), -50));
  EXPECT_EQ(task->GetLast()->GetNativeError(), -50);
  task->Flush();
  EXPECT_EQ(mosa::_ThrowError(kE1, -43), kE1);
  int deleted = 0;
  auto* e = new CountedError(kE2, &deleted);
  EXPECT_EQ(mosa::_PushRetainedError(e), kE2);
  e->Release();  // the context keeps its own reference
  EXPECT_EQ(deleted, 0);
  ASSERT_NE(task->GetLast(), nullptr);
  EXPECT_EQ(task->GetLast()->GetError(), kE2);
  mosa::VErrorContext copy;
  task->GetErrors(copy);
  ASSERT_EQ(copy.GetErrorCount(), 2u);
  EXPECT_EQ(copy.GetFirst()->GetNativeError(), -43);
  task->Flush();
  EXPECT_EQ(task->GetLast(), nullptr);
  EXPECT_EQ(deleted, 0);  // still held by the copy
  copy.Flush();
  EXPECT_EQ(deleted, 1);
}

TEST_F(ErrorContext, InstallersKeepOrDropWhatTheyCollect) {
  VErrorTaskContext* task = VErrorTaskContext::GetCurrent();
  {
    StErrorContextInstaller keep;  // collects, then hands up
    mosa::_ThrowError(kE1);
    {
      StErrorContextInstaller drop(false, true);
      EXPECT_TRUE(task->IsSilent());
      mosa::_ThrowError(kE2);
      EXPECT_EQ(drop.GetLastError(), kE2);
      EXPECT_EQ(task->GetLast()->GetError(), kE2);
    }
    EXPECT_FALSE(task->IsSilent());
    EXPECT_EQ(keep.GetContext()->GetErrorCount(), 1u);
    EXPECT_EQ(keep.GetLastError(), kE1);
    EXPECT_EQ(task->GetContextDepth(), 2u);
  }
  EXPECT_EQ(task->GetContextDepth(), 1u);
  ASSERT_NE(task->GetLast(), nullptr);
  EXPECT_EQ(task->GetLast()->GetError(), kE1);
  // The bottom context is never popped.
  task->PopContext(nullptr, false);
  EXPECT_EQ(task->GetContextDepth(), 1u);
}

TEST_F(ErrorContext, EachThreadAndEachInstalledTaskHasItsOwnContext) {
  mosa::_ThrowError(kE1);
  std::thread other([] {
    EXPECT_EQ(VErrorTaskContext::GetCurrent()->GetLast(), nullptr);
    mosa::_ThrowError(kE2);
    EXPECT_EQ(VErrorTaskContext::GetCurrent()->GetLast()->GetError(), kE2);
  });
  other.join();
  EXPECT_EQ(VErrorTaskContext::GetCurrent()->GetLast()->GetError(), kE1);

  // A scheduler switching to a fiber task installs that task's context.
  VErrorTaskContext fiber;
  fiber.SetTaskName(mosa::VString("P1"));
  VErrorTaskContext* mine = VErrorTaskContext::SetCurrent(&fiber);
  mosa::_ThrowError(kE2);
  mosa::VString name;
  EXPECT_EQ(fiber.GetLast()->GetTaskName(name).ToUTF8(), "P1");
  EXPECT_EQ(VErrorTaskContext::SetCurrent(nullptr), &fiber);
  EXPECT_EQ(VErrorTaskContext::GetCurrent(), mine);
  EXPECT_EQ(mine->GetLast()->GetError(), kE1);
}

struct TestLocalizer : mosa::ILocalizer {
  bool LocalizeErrorMessage(mosa::VError e, mosa::VString& out) const override {
    if (mosa::NumberFromVError(e) != 9) return false;
    out.FromCString("nine");
    return true;
  }
};

TEST_F(ErrorContext, DescriptionsComeFromTheComponentsLocalizer) {
  auto* loc = new TestLocalizer;
  VErrorBase::RegisterLocalizer(mosa::FourCC("ZkRT"), loc);
  EXPECT_EQ(loc->GetRefCount(), 2);
  EXPECT_EQ(VErrorBase::GetLocalizer(mosa::FourCC("ZkRT")), loc);
  EXPECT_EQ(VErrorBase::GetLocalizer(mosa::FourCC("xmlc")), nullptr);
  mosa::VString s;
  auto* e9 = new VErrorBase(kE2);
  auto* e43 = new VErrorBase(kE1);
  EXPECT_EQ(e9->GetErrorDescription(s).ToUTF8(), "nine");
  EXPECT_EQ(e43->GetErrorDescription(s).ToUTF8(), "Error -43");  // not localised: the number
  EXPECT_EQ(e43->GetErrorString(s).ToUTF8(), "ZkRT -43");
  EXPECT_NE(e9->DumpToString(s).Find(mosa::VString("nine")), 0);
  VErrorBase::RegisterLocalizer(mosa::FourCC("ZkRT"), nullptr);
  EXPECT_EQ(loc->GetRefCount(), 1);
  EXPECT_EQ(e9->GetErrorDescription(s).ToUTF8(), "Error 9");
  loc->Release();
  e9->Release();
  e43->Release();
}

}  // namespace
