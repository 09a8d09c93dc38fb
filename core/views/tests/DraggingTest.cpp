// Draggers through the scripted user, auto-scroll steps, and drag-and-drop properties.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/base/resources/VDragScrap.h"
#include "core/base/strings/VUniString.h"
#include "core/base/values/EngineHostLink.h"
#include "core/views/VDragger.h"
#include "core/views/VScrolledView.h"
#include "core/views/VViewScroller.h"
#include "core/views/tests/TestRootView.h"
#include "platform/mac/events/MacEvents.h"
#include "platform/wm/InputScript.h"
#include "platform/wm/WindowServer.h"

namespace oldmosa {
namespace {

class RecordingDragger : public VDragger {
 public:
  using VDragger::VDragger;
  void Begin(DragDropInfo&) override { calls.push_back("Begin"); }
  void Move(VFrame*, VFrame*, int32_t dx, int32_t dy, DragDropInfo&) override {
    calls.push_back("Move " + std::to_string(dx) + " " + std::to_string(dy));
  }
  void End(VFrame*, DragDropInfo&) override { calls.push_back("End"); }
  int32_t GetSourceMask() const override { return sourceMask; }
  const VDragDropProperties* GetDragProperties() const override { return offered; }
  // The auto-scroll amounts with the pointer at a global point.
  void ScrollAt(int32_t x, int32_t y, bool accelerate, int32_t& dx, int32_t& dy) {
    fGlobalX = x;
    fGlobalY = y;
    ComputeAutoScroll(accelerate, dx, dy);
  }
  std::vector<std::string> calls;
  int32_t sourceMask = 0;
  const VDragDropProperties* offered = nullptr;
};

class DraggingTest : public ::testing::Test {
 protected:
  void SetUp() override { ws.reset(); }
  void TearDown() override { ws.reset(); }
  wm::WindowServer& ws = wm::WindowServer::shared();
  test::TestRootView root{200, 100};
};

TEST_F(DraggingTest, APressWithoutMotionBeginsAndEndsOnly) {
  VView* source = new VView(&root);
  source->SetSize(50, 50, 0);
  int32_t ox = 0, oy = 0;
  source->GetGlobalOrigin(ox, oy);
  struct Case {
    int32_t moveX;
    std::vector<std::string> calls;
  };
  for (const Case& c : {Case{0, {"Begin", "End"}}, Case{7, {"Begin", "Move 7 0", "End"}}}) {
    ws.reset();
    wm::InputScript script;
    script.press(int16_t(ox + 10), int16_t(oy + 10));
    for (int i = 0; i < 3; ++i) script.moveTo(int16_t(ox + 10 + c.moveX), int16_t(oy + 10));
    script.release();
    ws.runScript(script);
    ws.poll();
    ws.flushEvents(everyEvent, 0);
    RecordingDragger dragger(source, VClic(10, 10, 0, false, false, false, false, false, 1, 0));
    dragger.BeginSystemDrag(true);
    EXPECT_EQ(dragger.calls, c.calls) << c.moveX;
    EXPECT_FALSE(dragger.IsTracking());
    EXPECT_NE(dragger.GetLocator(), nullptr);
  }
}

TEST_F(DraggingTest, AutoScrollSpeedsUpWithTheDistance) {
  auto* scroller = new VViewScroller(&root, true, false);
  scroller->SetSize(115, 100, 0);
  auto* view = new VScrolledView(scroller);
  view->SetExtent(1000, 1000, true, 0);
  view->SetOrigin(500, 500, false, 0);
  ASSERT_EQ(view->GetWidth(), 100);
  const int32_t page = view->GetHorizontalPageStep(true);
  int32_t left = 0, top = 0;
  view->GetGlobalOrigin(left, top);
  RecordingDragger dragger;
  dragger.SetAutoScrollView(view, false, false);
  struct Case {
    int32_t x;
    bool accelerate;
    int32_t dx;
  };
  const int32_t y = top + 50;
  for (const Case& c : {Case{left, true, 0}, Case{left - 10, true, -20}, Case{left - 40, true, -page / 8},
                        Case{left - 60, true, -page / 4}, Case{left - 90, true, -page / 2},
                        Case{left - 110, true, -page}, Case{left - 40, false, -page},
                        Case{left + 100 + 40, true, page / 8}, Case{left + 50, true, 0}}) {
    int32_t dx = 0, dy = 0;
    dragger.ScrollAt(c.x, y, c.accelerate, dx, dy);
    EXPECT_EQ(dx, c.dx) << c.x - left << " accelerate " << c.accelerate;
    EXPECT_EQ(dy, 0);
  }
  // The scroll reaches the view through its scroller.
  EXPECT_TRUE(dragger.AutoScroll(-page / 8, 0));
  EXPECT_EQ(view->GetOriginX(), 500 - page / 8);
  // At origin 0 nothing scrolls backward; suppressed axes never scroll.
  view->SetOrigin(0, 500, false, 0);
  int32_t dx = 1, dy = 1;
  dragger.ScrollAt(left - 110, top - 110, true, dx, dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, -view->GetVerticalPageStep(true));
  dragger.SetAutoScrollView(view, false, true);
  dragger.ScrollAt(left - 110, top - 110, true, dx, dy);
  EXPECT_EQ(dy, 0);
}

TEST(VDragDropProperties, KindsFlagsAndAcceptance) {
  VDragDropProperties target;
  EXPECT_EQ(target.GetCapacity(), 1);
  EXPECT_EQ(target.GetKindCount(), 0);
  EXPECT_TRUE(target.AddKind(false, true, VStr<31>("text")));
  EXPECT_TRUE(target.AddKind(true, false, VStr<31>("text")));  // present: the flags are ored in
  EXPECT_EQ(target.GetKindCount(), 1);
  EXPECT_TRUE(target.Gives(1));
  EXPECT_TRUE(target.Takes(1));
  EXPECT_TRUE(target.AddKind(false, true, VStr<31>("picture")));
  EXPECT_EQ(target.GetCapacity(), 2);
  // Names are cut to 32 units and compare as cut.
  VStr<63> longName("abcdefghijklmnopqrstuvwxyz0123456789");
  EXPECT_TRUE(target.AddKind(false, true, longName));
  VStr<63> stored;
  target.GetKindName(3, stored);
  EXPECT_EQ(stored.GetLength(), 32);
  EXPECT_EQ(target.FindKind(VStr<63>("abcdefghijklmnopqrstuvwxyz012345")), 3);
  EXPECT_EQ(target.FindKind(longName), 3);

  VDragDropProperties offered;
  offered.AddKind(true, false, VStr<31>("picture"));
  RecordingDragger dragger;
  dragger.offered = &offered;
  dragger.sourceMask = 2;
  target.AddFlags(1);
  EXPECT_FALSE(target.Accepts(&dragger));  // the masks share no bit
  target.AddFlags(2);
  EXPECT_EQ(target.GetFlags(), 3);
  EXPECT_TRUE(target.Accepts(&dragger));
  dragger.offered = nullptr;  // no source properties at all
  EXPECT_FALSE(target.Accepts(&dragger));

  // Takes-only kinds go; a kind also given stays without the takes flag.
  target.ClearDropKinds();
  EXPECT_EQ(target.GetKindCount(), 1);
  EXPECT_EQ(target.FindKind(VStr<31>("text")), 1);
  EXPECT_FALSE(target.Takes(1));
  EXPECT_EQ(target.GetCapacity(), 3);
}

// A host with one drag (context 5) whose data reference is 77, holding 12 bytes of every kind.
std::vector<std::pair<int16_t, intptr_t>> gDragHostCalls;
int16_t DragHost(int16_t selector, PluginCallBlockEx* block) {
  gDragHostCalls.push_back({selector, block->pointer1});
  switch (selector) {
    case -631:
      if (block->pointer1 == 5) {
        block->pointer2 = 77;
      } else {
        block->oldBlock.error = -1;
      }
      break;
    case -621: block->oldBlock.param2 = block->pointer1 == 77 ? 1 : 0; break;
    case -623: block->oldBlock.param2 = 12; break;
    case -624: block->oldBlock.error = block->oldBlock.param2 == 3 ? 0 : -1; break;
    default: break;
  }
  return 0;
}

TEST(VDragScrap, AHostDragGoesThroughItsDataReference) {
  SetHostEntries(nullptr, &DragHost);
  gDragHostCalls.clear();
  {
    VDragScrap scrap(5);
    EXPECT_EQ(scrap.GetPasteboard(), 77);
    EXPECT_TRUE(scrap.HasKindNamed(VStr<31>("TEXT")));
    EXPECT_EQ(scrap.GetDataSizeNamed(VStr<31>("TEXT")), 12);
    EXPECT_TRUE(scrap.PutDataNamed(VStr<31>("TEXT"), "abc", 3));
    EXPECT_EQ(scrap.CountAvailableKinds(), 0);
    const std::vector<std::pair<int16_t, intptr_t>> expected{{-631, 5}, {-621, 77}, {-623, 77}, {-624, 77}};
    EXPECT_EQ(gDragHostCalls, expected);
  }
  // A drag the host does not know leaves reference 0: reads give nothing, the host is not asked.
  gDragHostCalls.clear();
  {
    VDragScrap unknown(6);
    EXPECT_EQ(unknown.GetPasteboard(), 0);
    EXPECT_FALSE(unknown.HasKindNamed(VStr<31>("TEXT")));
    EXPECT_EQ(unknown.GetDataNamed(VStr<31>("TEXT")), nullptr);
    EXPECT_FALSE(unknown.PutDataNamed(VStr<31>("TEXT"), "abc", 3));
    EXPECT_EQ(gDragHostCalls.size(), 1u);
  }
  SetHostEntries(nullptr, nullptr);
}

// A frame that carries drag-and-drop properties and notes the drag events that reach it.
class DropFrame : public VView {
 public:
  explicit DropFrame(VView* parent) : VView(parent) {}
  const VDragDropProperties* GetDragDropProperties() const override { return &properties; }
  void ShowDropFeedback(VDragger*, const VPoint& p, int32_t phase, DragDropInfo&) override {
    events.push_back("feedback " + std::to_string(phase) + " " + std::to_string(p.GetX()) + "," +
                     std::to_string(p.GetY()));
  }
  void ReceiveDrop(VDragger*, const VPoint& p, DragDropInfo&) override {
    events.push_back("drop " + std::to_string(p.GetX()) + "," + std::to_string(p.GetY()));
  }
  VDragDropProperties properties;
  std::vector<std::string> events;
};

TEST(VDragDropDragger, RecordsTargetsAndDragEvents) {
  test::TestRootView root{200, 100};
  auto* a = new DropFrame(&root);
  a->SetPosAndSize(0, 0, 50, 50, 0);
  auto* b = new DropFrame(&root);
  b->SetPosAndSize(100, 0, 50, 50, 0);
  b->properties.AddFlags(4);
  b->properties.AddKind(false, true, VStr<31>("text"));
  b->properties.SetMargins(5, 0, 0, 0);
  // The feedback record: mask, rectangle (top, left, bottom, right), the drag context at 18.
  uint8_t record[32] = {};
  const int32_t mask = 4;
  std::memcpy(record, &mask, sizeof mask);
  int32_t ox = 0, oy = 0;
  b->GetGlobalOrigin(ox, oy);
  const int16_t rect[4] = {int16_t(oy), int16_t(ox), int16_t(oy + 50), int16_t(ox + 50)};
  std::memcpy(record + 4, rect, sizeof rect);
  const intptr_t context = 0x1234;
  std::memcpy(record + 18, &context, sizeof context);
  std::unique_ptr<VDragDropDragger> dragger(VDragDropDragger::FromFeedbackRecord(record));
  EXPECT_EQ(dragger->GetDragMode(), 3);
  EXPECT_EQ(dragger->GetDragContext(), context);
  EXPECT_EQ(dragger->GetSourceMask(), 4);
  auto* offered = new VDragDropProperties;
  offered->AddKind(true, false, VStr<31>("text"));
  dragger->SetDragProperties(offered);
  // Only b takes the drag, and its margin widens it by 5 pixels to the left.
  EXPECT_EQ(root.FindDropFrame(dragger.get(), VPoint(97, 10)), b);
  EXPECT_EQ(root.FindDropFrame(dragger.get(), VPoint(94, 10)), nullptr);
  EXPECT_EQ(root.FindDropFrame(dragger.get(), VPoint(10, 10)), nullptr);
  DragDropInfo info;
  // Leaving a for b: a hears "left" at the old point, b "entered".
  dragger->SetCurrentPoint(ox + 10, oy + 10);
  dragger->Move(a, b, 3, 4, info);
  int32_t ax = 0, ay = 0;
  a->GetGlobalOrigin(ax, ay);
  EXPECT_EQ(a->events, (std::vector<std::string>{"feedback 1 " + std::to_string(ox + 7 - ax) + "," +
                                                 std::to_string(oy + 6 - ay)}));
  EXPECT_EQ(b->events, (std::vector<std::string>{"feedback 0 10,10"}));
  // Within the drag rectangle and the same target: "moved within"; then the drop.
  b->events.clear();
  dragger->SetCurrentPoint(ox + 20, oy + 12);
  dragger->Move(b, b, 10, 2, info);
  dragger->End(b, info);
  EXPECT_EQ(b->events, (std::vector<std::string>{"feedback 2 20,12", "feedback 1 20,12", "drop 20,12"}));
}

}  // namespace
}  // namespace oldmosa
