// Window chain: the registry of library windows by system window and the chains behind it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/views/VWindow.h"
#include "core/base/system/VWindowChain.h"
#include "platform/wm/WindowServer.h"

using oldmosa::FindLibraryWindow;
using oldmosa::GetLibraryWindowRegistry;
using oldmosa::VWindow;

namespace {

class WindowChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wm::WindowServer::shared().reset();
    sys1_ = NewSystemWindow();
    sys2_ = NewSystemWindow();
  }
  void TearDown() override {
    DisposeWindow(sys1_);
    DisposeWindow(sys2_);
    wm::WindowServer::shared().reset();
  }
  static WindowRef NewSystemWindow() {
    Rect content = {50, 50, 250, 350};
    WindowRef w = nullptr;
    EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &w), noErr);
    return w;
  }
  // The registry's windows, in order.
  static std::vector<VWindow*> Registry() {
    std::vector<VWindow*> out;
    if (auto* list = GetLibraryWindowRegistry()) {
      for (auto* node = list->GetFirstNode(); node != nullptr; node = node->fNext)
        out.push_back(static_cast<VWindow*>(node->fElement));
    }
    return out;
  }
  static std::unique_ptr<VWindow> Over(WindowRef ref) { return std::unique_ptr<VWindow>(new VWindow(nullptr, ref)); }

  WindowRef sys1_ = nullptr;
  WindowRef sys2_ = nullptr;
};

using Windows = std::vector<VWindow*>;

TEST_F(WindowChainTest, TheOnlyWindowOfASystemWindowLeavesNothingBehindAndTouchesNoOtherLinks) {
  auto a = Over(sys1_);
  auto x = Over(sys2_);
  auto y = Over(sys2_);  // x waits behind y
  EXPECT_EQ(FindLibraryWindow(sys1_), a.get());
  EXPECT_EQ(Registry(), (Windows{a.get(), y.get()}));
  a.reset();
  EXPECT_EQ(FindLibraryWindow(sys1_), nullptr);
  EXPECT_EQ(Registry(), (Windows{y.get()}));
  EXPECT_EQ(x->GetNewerWindow(), y.get());
  EXPECT_EQ(y->GetOlderWindow(), x.get());
  EXPECT_EQ(x->GetOlderWindow(), nullptr);
  EXPECT_EQ(y->GetNewerWindow(), nullptr);
}

TEST_F(WindowChainTest, DestroyingTheNewerOfTwoRegistersTheOlderAgainAtTheEnd) {
  auto a = Over(sys1_);
  auto b = Over(sys1_);
  auto other = Over(sys2_);
  EXPECT_EQ(FindLibraryWindow(sys1_), b.get());
  EXPECT_EQ(a->GetNewerWindow(), b.get());
  EXPECT_EQ(b->GetOlderWindow(), a.get());
  EXPECT_EQ(Registry(), (Windows{b.get(), other.get()}));
  b.reset();
  EXPECT_EQ(FindLibraryWindow(sys1_), a.get());
  EXPECT_EQ(a->GetNewerWindow(), nullptr);
  EXPECT_EQ(Registry(), (Windows{other.get(), a.get()}));
}

TEST_F(WindowChainTest, DestroyingTheOlderOfTwoKeepsTheNewerRegistered) {
  auto a = Over(sys1_);
  auto b = Over(sys1_);
  a.reset();
  EXPECT_EQ(FindLibraryWindow(sys1_), b.get());
  EXPECT_EQ(b->GetOlderWindow(), nullptr);
  EXPECT_EQ(Registry(), (Windows{b.get()}));
  b.reset();
  EXPECT_EQ(FindLibraryWindow(sys1_), nullptr);
  EXPECT_TRUE(Registry().empty());
}

TEST_F(WindowChainTest, DestroyingTheMiddleOfThreeJoinsItsNeighbours) {
  auto a = Over(sys1_);
  auto b = Over(sys1_);
  auto c = Over(sys1_);
  b.reset();
  EXPECT_EQ(c->GetOlderWindow(), a.get());
  EXPECT_EQ(a->GetNewerWindow(), c.get());
  EXPECT_EQ(Registry(), (Windows{c.get()}));
  c.reset();  // a comes back
  EXPECT_EQ(Registry(), (Windows{a.get()}));
  EXPECT_EQ(a->GetNewerWindow(), nullptr);
  EXPECT_EQ(a->GetOlderWindow(), nullptr);
}

TEST_F(WindowChainTest, RegistryKeepsTheOrderOfRegistration) {
  auto x = Over(sys1_);
  auto y = Over(sys2_);
  auto z = Over(sys1_);
  EXPECT_EQ(Registry(), (Windows{y.get(), z.get()}));
  z.reset();
  EXPECT_EQ(Registry(), (Windows{y.get(), x.get()}));
  EXPECT_EQ(FindLibraryWindow(sys1_), x.get());
  EXPECT_EQ(FindLibraryWindow(sys2_), y.get());
}

TEST_F(WindowChainTest, AWindowWithItsOwnSystemWindowIsFoundByIt) {
  auto own = std::unique_ptr<VWindow>(new VWindow(nullptr, oldmosa::kWindowKindDocument, true, true, true));
  ASSERT_NE(own->GetWindowRef(), nullptr);
  EXPECT_EQ(FindLibraryWindow(own->GetWindowRef()), own.get());
  EXPECT_EQ(FindLibraryWindow(nullptr), nullptr);
  WindowRef ref = own->GetWindowRef();
  own.reset();
  EXPECT_EQ(FindLibraryWindow(ref), nullptr);
}

}  // namespace
