// The frames, scrolled views and painter that the older views draw and scroll with.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/base/strings/VUniString.h"
#include "core/base/system/LookRoutines.h"
#include "core/views/VClic.h"
#include "core/views/VKeySwitch.h"
#include "core/graphics/VPainter.h"
#include "core/graphics/VRect.h"
#include "core/views/tests/TestRootView.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/TextEngine.h"

namespace oldmosa {
namespace {

// A press at (x, y) in the view's coordinates, and a key by its library key code.
VClic Clic(int32_t x, int32_t y, int16_t count = 1) {
  return VClic(x, y, 0, false, false, false, false, false, count, 0);
}
VKeySwitch Key(int16_t keyCode) { return VKeySwitch(0, keyCode); }

class Catcher : public VView {
 public:
  Catcher() : VView(nullptr) {}
  bool HandleMessage(VFrame* sender, int32_t message, intptr_t parameter) override {
    got.push_back({sender, message, parameter});
    return true;
  }
  struct Got {
    VFrame* sender;
    int32_t message;
    intptr_t parameter;
  };
  std::vector<Got> got;
};

struct Port {
  Port(int16_t width, int16_t height) {
    Rect bounds{0, 0, height, width};
    EXPECT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
  }
  ~Port() { DisposeGWorld(world); }
  uint32_t At(int32_t x, int32_t y) const { return GetPortCanvas(world)->pixelAt(x, y) & 0xFFFFFF; }
  GWorldPtr world = nullptr;
};

TEST(VFrame, PassesMessagesUpAndSendsItsActiveState) {
  Catcher parent;
  auto* frame = new VFrame(&parent);
  EXPECT_EQ(parent.GetChildCount(), 1);
  frame->SetActive(true);
  ASSERT_EQ(parent.got.size(), 1u);
  EXPECT_EQ(parent.got[0].sender, frame);
  EXPECT_EQ(parent.got[0].message, kMsgSetActive);
  EXPECT_EQ(parent.got[0].parameter, 1);
  EXPECT_TRUE(frame->IsActive());
  VFrame orphan(nullptr);
  EXPECT_FALSE(orphan.HandleMessage(&orphan, 5, 0));
  VClic click = Clic(1, 1);
  EXPECT_FALSE(orphan.HandleClick(click));
  EXPECT_EQ(orphan.HandleKey(Key(kKeyTypeReturn)), 1);
  EXPECT_TRUE(orphan.IsShown());
  orphan.SetVisible(false);
  EXPECT_FALSE(orphan.IsShown());
  delete frame;
  EXPECT_EQ(parent.GetChildCount(), 0);
}

// A view that records the order of its own steps.
class StepView : public VView {
 public:
  StepView(VView* parent, int id, std::vector<int>& log) : VView(parent), id_(id), log_(log) {}
 protected:
  void IdleFrame(bool) override { log_.push_back(id_); }
 private:
  int id_;
  std::vector<int>& log_;
};

TEST(VView, VisitsTheVisibleTreeInOrderAndSkipsHiddenBranches) {
  std::vector<int> log;
  StepView root(nullptr, 1, log);
  auto* a = new StepView(&root, 2, log);
  new StepView(a, 3, log);
  auto* hidden = new StepView(&root, 4, log);
  new StepView(hidden, 5, log);
  new StepView(&root, 6, log);
  hidden->SetVisible(false);
  root.Idle(false);
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 6}));
  root.SetVisible(false);
  log.clear();
  root.Idle(false);
  EXPECT_TRUE(log.empty());
}

TEST(VPainter, OriginsClipsAndTheLookLessBox) {
  Port port(60, 40);
  {
    VPainter painter(port.world);
    painter.PushOrigin(10, 10);
    painter.PushClip(0, 0, 20, 20);
    painter.PushOrigin(-5, -5);  // drawing at (5, 5) lands on the clip's corner
    painter.SetFillColor(0x0000FF);
    painter.FillRect(0, 0, 100, 100);
    painter.PopOrigin();
    painter.PopClip();
    // Without a look a box is filled with colour 0 and framed with colour 10.
    VStr<31> label("x");
    painter.DrawLookBox(13, 1, 30, 0, 10, 10, &label, 0);
    painter.PopOrigin();
    painter.PopOrigin();  // one pop too many changes nothing
    EXPECT_EQ(painter.GetOriginX(), 0);
  }
  // The port's colour and clip are as they were.
  EXPECT_EQ(GetPortCanvas(port.world)->fore, (gfx::RGB16{0, 0, 0}));
  EXPECT_EQ(GetPortCanvas(port.world)->clip().bounds(), (gfx::IntRect{-32767, -32767, 32767, 32767}));
  EXPECT_EQ(port.At(9, 9), 0xFFFFFFu);
  EXPECT_EQ(port.At(10, 10), 0xFF0000u);  // red, packed 0x0000FF
  EXPECT_EQ(port.At(29, 29), 0xFF0000u);
  EXPECT_EQ(port.At(30, 30), 0xFFFFFFu);
  EXPECT_EQ(port.At(40, 10), 0x000000u);  // the box's frame
  EXPECT_EQ(GetBuiltInLookColor(15), 0xFF0FFFu);
  EXPECT_EQ(GetBuiltInLookColor(27), 0xFFFFFFFFu);
  EXPECT_EQ(GetBuiltInLookColor(5), 0x808080u);
}

TEST(VPainter, DrawsFarDownAScrolledContent) {
  // 5000 rows of 14 pixels: the content is far taller than 16-bit port coordinates reach.
  Port port(50, 28);
  GetPortCanvas(port.world)->engine = &gfx::fixedMetricsTextEngine();
  gfx::Recorder recorder;
  GetPortCanvas(port.world)->recorder = &recorder;
  {
    VPainter painter(port.world);
    painter.PushOrigin(0, -69972);
    VStr<31> text("last");
    VRect cell(0, 69986, 50, 14);
    painter.DrawLookBox(3, 0, cell.GetLeft(), cell.GetTop(), cell.GetWidth(), cell.GetHeight(), &text, 0);
  }
  GetPortCanvas(port.world)->recorder = nullptr;
  bool found = false;
  for (const std::string& line : recorder.calls()) {
    if (line.rfind("text \"last\" at (0,", 0) == 0) found = true;  // left-aligned in the box
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(port.At(0, 14), 0x000000u);  // the frame's top edge at y 14
}

}  // namespace
}  // namespace oldmosa
