// The design tool bar interface: a do-nothing bar until one is installed; installing is safe twice.
#include <gtest/gtest.h>

#include "app/services/VZkToolbar.h"

namespace {

class CountingToolbar : public VZkToolbar {
 public:
  explicit CountingToolbar(int* deleted) : fDeleted(deleted) {}
  ~CountingToolbar() override { ++*fDeleted; }
  bool IsVisible() const override { return true; }
  int16_t GetHeight() const override { return 30; }

 private:
  int* fDeleted;
};

TEST(ToolbarTest, DoNothingBarUntilInstalledAndSameBarTwiceIsKept) {
  VZkToolbar::Set(nullptr);
  VZkToolbar* idle = VZkToolbar::Get();
  ASSERT_NE(idle, nullptr);
  EXPECT_EQ(idle->GetHeight(), 0);
  EXPECT_EQ(idle->GetWindow(), nullptr);
  EXPECT_EQ(idle->GetToolBarZk(), nullptr);
  int deleted = 0;
  auto* bar = new CountingToolbar(&deleted);
  VZkToolbar::Set(bar);
  VZkToolbar::Set(bar);
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(VZkToolbar::Get(), bar);
  EXPECT_EQ(VZkToolbar::Get()->GetHeight(), 30);
  VZkToolbar::Set(nullptr);
  EXPECT_EQ(deleted, 1);
}

}  // namespace
