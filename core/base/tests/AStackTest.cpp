// The local stack: frame ids, lookups from the top and from the bottom, partial copies.
#include <gtest/gtest.h>

#include "core/base/containers/AStack.h"

using oldmosa::AStack;
using oldmosa::AStackFrame;

namespace {
VZkVariables* Locals(intptr_t n) { return reinterpret_cast<VZkVariables*>(n); }
}  // namespace

TEST(AStack, FrameIdsNeverRepeat) {
  AStack stack;
  EXPECT_EQ(stack.GetTopFrameID(), 0);
  EXPECT_EQ(stack.GetTopLocals(), nullptr);
  int a = 0, b = 0, c = 0;
  EXPECT_EQ(stack.PushFrame(&a, Locals(0x10), nullptr), 1);
  EXPECT_EQ(stack.PushFrame(&b, Locals(0x20), nullptr), 2);
  stack.PopFrame();
  EXPECT_EQ(stack.PushFrame(&c, Locals(0x30), nullptr, {&a, &b}), 4);
  EXPECT_EQ(stack.GetTopFrameID(), 4);
  EXPECT_EQ(stack.GetTopRecord(), &c);
  EXPECT_EQ(stack.FindLocalsByID(1), Locals(0x10));
  EXPECT_EQ(stack.FindLocalsByID(2), nullptr);
  EXPECT_EQ(stack.GetFrameLocals(&c), Locals(0x30));
  AStackFrame f;
  ASSERT_TRUE(stack.GetFrame(1, f));
  EXPECT_EQ(f.executionFrame.formObject, &b);
  EXPECT_FALSE(stack.GetFrame(2, f));
  EXPECT_EQ(f.record, nullptr);
  EXPECT_EQ(f.locals, nullptr);
  stack.PopFrame();
  stack.PopFrame();
  stack.PopFrame();  // empty: nothing to drop
  EXPECT_EQ(stack.GetCount(), 0);
  EXPECT_EQ(stack.PushFrame(&a, nullptr, nullptr), 7);
}

TEST(AStack, CopyUpToKeepsTheBottomFrames) {
  AStack stack;
  int a = 0, b = 0, c = 0, missing = 0;
  stack.PushFrame(&a, Locals(1), nullptr);
  stack.PushFrame(&b, Locals(2), nullptr);
  stack.PushFrame(&c, Locals(3), nullptr);
  EXPECT_EQ(stack.CopyUpTo(&missing), nullptr);
  AStack* copy = stack.CopyUpTo(&b);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetCount(), 2);
  EXPECT_EQ(copy->GetTopRecord(), &b);
  EXPECT_EQ(copy->GetTopFrameID(), 2);
  copy->Release();
}
