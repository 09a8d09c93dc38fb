// Array list views and check lists: layout, clicks, keys, scrolling and drawing into a port.
#include "core/base/system/VArrayView.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/base/strings/VUniString.h"
#include "core/controls/VLookHandler.h"
#include "core/base/system/VCheckList.h"
#include "core/views/VClic.h"
#include "core/views/VKeySwitch.h"
#include "core/graphics/VPainter.h"
#include "core/views/VScrollBar.h"
#include "core/views/VViewScroller.h"
#include "core/views/tests/TestRootView.h"
#include "core/base/values/VArrayBoolean.h"
#include "core/base/values/VArrayNumeric.h"
#include "core/base/values/VArrayString.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/TextEngine.h"
#include "platform/mac/events/MacEvents.h"
#include "platform/wm/InputScript.h"
#include "platform/wm/WindowServer.h"

namespace oldmosa {
namespace {

// A press at (x, y) in the view's coordinates, and a key by its library key code.
VClic Clic(int32_t x, int32_t y, int16_t count = 1) {
  return VClic(x, y, 0, false, false, false, false, false, count, 0);
}
VKeySwitch Key(int16_t keyCode) { return VKeySwitch(0, keyCode); }

constexpr int32_t kSelect = 700, kOpen = 701;

// Root view that keeps the messages passed up to it (the focus messages go to its focus
// manager) and the rectangles its frames redraw.
class RecordingParent : public test::TestRootView {
 public:
  RecordingParent() : TestRootView(400, 300) {}
  // Whether the last redraw drew at once (and validated).
  bool LastRedrawDrew() const { return !marked.empty() && marked.back().validate; }
};

// The parameter of a recorded message as an address.
const void* Param(const test::TestRootView::Message& m) { return reinterpret_cast<const void*>(m.parameter); }

// Draws the frame at its place in the painter's coordinates.
void Render(VFrame* frame, VPainter& painter) {
  painter.PushOrigin(frame->GetX(), frame->GetY());
  frame->DrawTree(painter);
  painter.PopOrigin();
}

// Routes a click as the frame's parent would (the point in the frame's coordinates).
bool Click(VFrame* frame, VClic click) { return frame->HandleClick(click); }


void Fill(VArrayBoolean& a, std::initializer_list<bool> bits) {
  a.SetCount(int32_t(bits.size()), true);
  int32_t i = 1;
  for (bool b : bits) a.FromBoolean(b, i++);
}

void Fill(VArrayString& a, std::initializer_list<const char*> texts) {
  for (const char* t : texts) a.AppendString(VStr<31>(t), false);
}

// A check list of 200 x 100 pixels over the booleans false, true and two names.
struct CheckListFixture : ::testing::Test {
  void SetUp() override {
    Fill(checks, {false, true});
    Fill(names, {"Alpha", "Beta"});
    list = new VCheckList(&parent, kSelect, 0);
    list->SetSize(200, 100, false);
    list->SetCheckColumns(&checks, &names);
    parent.messages.clear();
    parent.marked.clear();
  }
  std::vector<bool> Checks() const {
    std::vector<bool> out;
    for (int32_t i = 1; i <= checks.GetCount(); ++i) out.push_back(checks.GetBoolean(i));
    return out;
  }

  VArrayBoolean checks;
  VArrayString names;
  RecordingParent parent;  // owns the list; declared after the arrays so it goes first
  VCheckList* list = nullptr;
};

TEST_F(CheckListFixture, LaysOutColumnsRowsAndStretchesOnResize) {
  ASSERT_EQ(list->GetColumnCount(), 2);
  EXPECT_EQ(list->GetColumn(1)->fWidth, 20);
  EXPECT_EQ(list->GetColumn(2)->fWidth, 180);
  EXPECT_EQ(list->GetRowHeight(), 14);
  EXPECT_EQ(list->GetExtentHeight(), 28);
  EXPECT_TRUE(list->IsAutoWidth());
  EXPECT_EQ(list->GetCurrentArray(), &checks);
  list->SetSize(300, 100, true);
  EXPECT_EQ(list->GetColumn(1)->fWidth, 20);
  EXPECT_EQ(list->GetColumn(2)->fWidth, 280);
  list->SetSize(120, 100, true);
  EXPECT_EQ(list->GetColumn(2)->fWidth, 100);
  // A view narrower than the fixed column leaves the stretching one at 0, never negative.
  list->SetSize(10, 100, true);
  EXPECT_EQ(list->GetColumn(2)->fWidth, 0);
  list->SetSize(200, 100, true);
  EXPECT_EQ(list->GetColumn(2)->fWidth, 180);
  list->SetRowHeight(20);
  EXPECT_EQ(list->GetExtentHeight(), 40);
}

TEST_F(CheckListFixture, ClicksSelectRowsAndTickTheCheckColumn) {
  // Row 2 in the check-box column: both arrays move to row 2, row 2 is unticked.
  EXPECT_EQ(Click(list, Clic(5, 20)), 1);
  EXPECT_EQ(checks.GetCurrentIndex(), 2);
  EXPECT_EQ(names.GetCurrentIndex(), 2);
  EXPECT_EQ(Checks(), (std::vector<bool>{false, false}));
  EXPECT_TRUE(parent.LastRedrawDrew());
  ASSERT_EQ(parent.messages.size(), 1u);
  EXPECT_EQ(parent.messages[0].sender, list);
  EXPECT_EQ(parent.messages[0].code, kSelect);
  EXPECT_EQ(Param(parent.messages[0]), &checks);
  // Row 1 in the text column only selects it.
  parent.messages.clear();
  EXPECT_EQ(Click(list, Clic(21, 5)), 1);
  EXPECT_EQ(checks.GetCurrentIndex(), 1);
  EXPECT_EQ(Checks(), (std::vector<bool>{false, false}));
  ASSERT_EQ(parent.messages.size(), 1u);
  EXPECT_EQ(Param(parent.messages[0]), &names);
  EXPECT_EQ(list->GetCurrentArray(), &names);
  // The same row again in the text column is no change: no message.
  parent.messages.clear();
  Click(list, Clic(100, 3));
  EXPECT_TRUE(parent.messages.empty());
  // The check column's right edge (x 20) still belongs to it.
  Click(list, Clic(20, 3));
  EXPECT_EQ(Checks(), (std::vector<bool>{true, false}));
}

TEST_F(CheckListFixture, ClicksOutsideTheRowsToggleNothing) {
  struct Case {
    const char* what;
    int32_t x, y;
    int32_t current;  // current index afterwards
  };
  const Case cases[] = {
      {"far above the first row (row -1)", 5, -20, 0},
      {"just above the first row (row 0)", 5, -1, 0},
      {"below the last row: the arrays clamp the row", 5, 90, 2},
      {"right of every column", 250, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    checks.SetCurrentIndex(1);
    names.SetCurrentIndex(1);
    Fill(checks, {false, true});
    Click(list, Clic(c.x, c.y));
    EXPECT_EQ(Checks(), (std::vector<bool>{false, true}));
    EXPECT_EQ(checks.GetCurrentIndex(), c.current);
  }
  EXPECT_EQ(list->GetCurrentArray(), nullptr);  // the last click hit no column
}

TEST_F(CheckListFixture, DoubleClicksSendOnlyTheOpenMessage) {
  auto* opening = new VCheckList(&parent, kSelect, kOpen);
  opening->SetSize(200, 100, false);
  opening->SetCheckColumns(&checks, &names);
  parent.messages.clear();
  EXPECT_EQ(Click(opening, Clic(5, 20, 2)), 1);
  ASSERT_EQ(parent.messages.size(), 1u);
  EXPECT_EQ(parent.messages[0].code, kOpen);
  EXPECT_EQ(checks.GetCurrentIndex(), 0);
  EXPECT_EQ(Checks(), (std::vector<bool>{false, true}));
  // Without an open message a double click is a click.
  parent.messages.clear();
  Click(list, Clic(5, 20, 2));
  EXPECT_EQ(Checks(), (std::vector<bool>{false, false}));
  ASSERT_EQ(parent.messages.size(), 1u);
  EXPECT_EQ(parent.messages[0].code, kSelect);
}

TEST_F(CheckListFixture, SpaceBarTicksTheCurrentRow) {
  // No current element: nothing happens, the key is still used.
  EXPECT_EQ(list->HandleKey(Key(kKeyTypeSpace)), 0);
  EXPECT_EQ(Checks(), (std::vector<bool>{false, true}));
  EXPECT_TRUE(parent.messages.empty());
  checks.SetCurrentIndex(1);
  EXPECT_EQ(list->HandleKey(Key(kKeyTypeSpace)), 0);
  EXPECT_EQ(Checks(), (std::vector<bool>{true, true}));
  EXPECT_TRUE(parent.LastRedrawDrew());
  ASSERT_EQ(parent.messages.size(), 1u);
  EXPECT_EQ(Param(parent.messages[0]), &checks);
  // Without columns the space bar does nothing.
  list->RemoveColumns();
  EXPECT_EQ(list->GetCurrentArray(), nullptr);
  EXPECT_EQ(list->HandleKey(Key(kKeyTypeSpace)), 0);
  EXPECT_EQ(Checks(), (std::vector<bool>{true, true}));
  EXPECT_EQ(Click(list, Clic(5, 5)), 1);
}

TEST_F(CheckListFixture, KeysReturnWhetherTheyWereUsed) {
  struct Case {
    int16_t key;
    int32_t openMessage;
    int32_t result;
    int32_t sent;  // message code sent, 0 for none
  };
  const Case cases[] = {
      {kKeyTypeReturn, 0, 1, 0},      {kKeyTypeEnter, 0, 1, 0}, {kKeyTypeReturn, kOpen, 0, kOpen},
      {kKeyTypeEnter, kOpen, 0, kOpen}, {'a', kOpen, 1, 0},       {kKeyTypeSpace, kOpen, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    auto* view = new VArrayView(&parent, kSelect, c.openMessage);
    view->SetSize(200, 100, false);
    view->AddColumn(&names, 200, true);
    parent.messages.clear();
    EXPECT_EQ(view->HandleKey(Key(c.key)), c.result);
    if (c.sent == 0) {
      EXPECT_TRUE(parent.messages.empty());
    } else {
      ASSERT_EQ(parent.messages.size(), 1u);
      EXPECT_EQ(parent.messages[0].code, c.sent);
      EXPECT_EQ(Param(parent.messages[0]), &names);
    }
    delete view;
  }
  EXPECT_EQ(parent.GetChildCount(), 1);  // only the fixture's list is left
}

TEST(VArrayView, ArrowsMoveTheSelectionAndScrollItIntoView) {
  VArrayLong numbers(5);
  for (int32_t i = 1; i <= 5; ++i) numbers.FromLong(i * 10, i);
  RecordingParent parent;
  auto* view = new VArrayView(&parent, kSelect, 0);
  view->SetSize(100, 28, false);  // two rows visible
  view->AddColumn(&numbers, 100, true);
  EXPECT_EQ(view->GetExtentHeight(), 70);
  parent.messages.clear();
  // No current element: the down arrow selects row 1.
  EXPECT_EQ(view->HandleKey(Key(kKeyTypeDownArrow)), 0);
  EXPECT_EQ(numbers.GetCurrentIndex(), 1);
  EXPECT_EQ(view->GetOriginY(), 0);
  view->HandleKey(Key(kKeyTypeDownArrow));
  EXPECT_EQ(view->GetOriginY(), 0);
  // Row 3 lies just below the visible band: its bottom meets the view's bottom.
  view->HandleKey(Key(kKeyTypeDownArrow));
  EXPECT_EQ(numbers.GetCurrentIndex(), 3);
  EXPECT_EQ(view->GetOriginY(), 42 - 28);
  EXPECT_EQ(parent.messages.size(), 3u);
  // Row 1 lies wholly above: its top goes to the view's top.
  view->HandleKey(Key(kKeyTypeUpArrow));
  view->HandleKey(Key(kKeyTypeUpArrow));
  EXPECT_EQ(numbers.GetCurrentIndex(), 1);
  EXPECT_EQ(view->GetOriginY(), 0);
  // At the first row the up arrow does nothing; at the last the down arrow does nothing.
  parent.messages.clear();
  EXPECT_EQ(view->HandleKey(Key(kKeyTypeUpArrow)), 0);
  view->SelectRow(5);
  EXPECT_EQ(view->GetOriginY(), 70 - 28);
  EXPECT_EQ(view->HandleKey(Key(kKeyTypeDownArrow)), 0);
  EXPECT_EQ(numbers.GetCurrentIndex(), 5);
  EXPECT_TRUE(parent.messages.empty());
  // A view without columns uses the arrows and does nothing.
  view->RemoveColumns();
  EXPECT_EQ(view->HandleKey(Key(kKeyTypeDownArrow)), 0);
  EXPECT_EQ(numbers.GetCurrentIndex(), 5);
}

TEST(VArrayView, CountsRowsOverEveryColumnAndClicksTheLast) {
  VArrayLong numbers(3);
  VArrayString names;
  Fill(names, {"a", "b", "c", "d", "e"});
  RecordingParent parent;
  auto* view = new VArrayView(&parent, kSelect, 0);
  view->SetSize(200, 100, false);
  view->AddColumn(&numbers, 50, false);
  view->AddColumn(nullptr, 30, false);  // a blank column
  view->AddColumn(&names, 120, true);
  EXPECT_EQ(view->GetRowCount(), 5);
  EXPECT_EQ(view->GetExtentHeight(), 70);
  // The last column's last row; the shorter array clamps the row to its own count.
  Click(view, Clic(190, 65));
  EXPECT_EQ(view->GetCurrentArray(), &names);
  EXPECT_EQ(names.GetCurrentIndex(), 5);
  EXPECT_EQ(numbers.GetCurrentIndex(), 3);
  // The blank column is hit but has no array.
  Click(view, Clic(60, 5));
  EXPECT_EQ(view->GetCurrentArray(), nullptr);
  EXPECT_EQ(names.GetCurrentIndex(), 1);
}

TEST(VArrayView, SharesTheWidthAmongStretchingColumns) {
  VArrayLong a(1), b(1), c(1);
  RecordingParent parent;
  auto* view = new VArrayView(&parent, 0, 0);
  view->SetSize(200, 50, false);
  view->AddColumn(&a, 20, false);
  view->AddColumn(&b, 60, true);
  view->AddColumn(&c, 120, true);
  // Every column added was laid out again: the columns end at the view's right edge.
  int32_t b0 = view->GetColumn(2)->fWidth, c0 = view->GetColumn(3)->fWidth;
  EXPECT_EQ(view->GetColumn(1)->fWidth, 20);
  EXPECT_EQ(20 + b0 + c0, 200);
  view->SetSize(300, 50, false);
  EXPECT_EQ(view->GetColumn(2)->fWidth, b0 + 100 * b0 / (b0 + c0));
  EXPECT_EQ(view->GetColumn(3)->fWidth, 300 - 20 - view->GetColumn(2)->fWidth);
  // When the last column does not stretch, the others take their shares only.
  auto* fixedLast = new VArrayView(&parent, 0, 0);
  fixedLast->SetSize(100, 50, false);
  fixedLast->AddColumn(&a, 50, true);
  fixedLast->AddColumn(&b, 50, false);
  fixedLast->SetSize(160, 50, false);
  EXPECT_EQ(fixedLast->GetColumn(1)->fWidth, 110);
  EXPECT_EQ(fixedLast->GetColumn(2)->fWidth, 50);
}

TEST(VArrayView, ContentFollowsTheColumnsUnderAVisibleHorizontalBar) {
  VArrayLong a(4);
  RecordingParent parent;
  auto* scroller = new VViewScroller(&parent, true, true);
  scroller->SetSize(215, 115, false);
  auto* view = new VArrayView(scroller, 0, 0);
  EXPECT_EQ(scroller->GetScrolledView(), view);
  EXPECT_EQ(view->GetWidth(), 200);
  EXPECT_EQ(view->GetHeight(), 100);
  EXPECT_FALSE(view->IsAutoWidth());
  view->AddColumn(&a, 150, true);
  view->AddColumn(&a, 150, false);
  EXPECT_EQ(view->GetExtentWidth(), 300);
  EXPECT_EQ(view->GetColumn(1)->fWidth, 150);
  EXPECT_EQ(scroller->GetHorizontalBar()->GetMaximum(), 100);
  view->SetOrigin(500, 0, true, 0);
  EXPECT_EQ(view->GetOriginX(), 100);
  EXPECT_EQ(scroller->GetHorizontalBar()->GetValue(), 100);
  // A hidden horizontal bar lets the content fit the width.
  auto* other = new VViewScroller(&parent, true, true);
  other->GetHorizontalBar()->SetVisible(false);
  auto* fitting = new VArrayView(other, 0, 0);
  EXPECT_TRUE(fitting->IsAutoWidth());
}

TEST(VArrayView, ARowHeightOfZeroDividesNothingByZero) {
  VArrayBoolean flags;
  Fill(flags, {true, false, true});
  RecordingParent parent;
  auto* view = new VCheckList(&parent, kSelect, 0);
  view->SetSize(100, 30, false);
  view->AddColumn(&flags, 100, true);
  view->SetRowHeight(0);
  EXPECT_EQ(view->GetRowHeight(), 1);
  EXPECT_EQ(view->GetExtentHeight(), 3);
  Click(view, Clic(5, 1));
  EXPECT_EQ(flags.GetCurrentIndex(), 2);
  EXPECT_TRUE(flags.GetBoolean(2));  // toggled
  view->SetRowHeight(-5);
  EXPECT_EQ(view->GetRowHeight(), 1);
  GWorldPtr world = nullptr;
  Rect bounds{0, 0, 30, 100};
  ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
  {
    VPainter painter(world);
    Render(view, painter);
  }
  DisposeGWorld(world);
}

// Draws a check list into an off-screen port with the plain look and checks what landed where.
TEST_F(CheckListFixture, DrawsCheckBoxesAndTextCellsIntoAPort) {
  names.SetCurrentIndex(2);
  checks.SetCurrentIndex(2);
  GWorldPtr world = nullptr;
  Rect bounds{0, 0, 100, 200};
  ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
  gfx::Canvas* canvas = GetPortCanvas(world);
  canvas->engine = &gfx::fixedMetricsTextEngine();
  gfx::Recorder recorder;
  canvas->recorder = &recorder;
  // The painter's look 5 is the look table's theme handler: small theme check boxes (10 pixels,
  // at the left, centred vertically) and list cells in the highlight colour when selected.
  ASSERT_EQ(gLookHandlers, nullptr);
  CreateLookHandlers();
  struct TableGuard {
    ~TableGuard() { DestroyLookHandlers(); }
  } guard;
  {
    VPainter painter(world);
    Render(list, painter);
  }
  // Check boxes: row 1 empty inside, row 2 filled.
  const int32_t bx = 0, by = 2, mid = 5;
  const uint32_t unticked = canvas->pixelAt(bx + mid, by + mid) & 0xFFFFFF;
  const uint32_t ticked = canvas->pixelAt(bx + mid, 14 + by + mid) & 0xFFFFFF;
  EXPECT_NE(canvas->pixelAt(bx, by) & 0xFFFFFF, 0xFFFFFFu);  // frame
  EXPECT_NE(unticked, ticked);
  EXPECT_EQ(ticked, 0x202020u);  // the theme's mark
  // The selected text row is in the highlight colour, the other white; the area below the rows too.
  EXPECT_EQ(canvas->pixelAt(199, 15) & 0xFFFFFF, 0x9999FFu);
  EXPECT_EQ(canvas->pixelAt(199, 1) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(canvas->pixelAt(100, 60) & 0xFFFFFF, 0xFFFFFFu);
  // Texts went to the text column in "Geneva" 9 with the cells' baselines.
  std::vector<std::string> texts;
  for (const std::string& line : recorder.calls()) {
    if (line.rfind("text ", 0) == 0) texts.push_back(line);
  }
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0].find("\"Alpha\" at (20,"), std::string::npos) << texts[0];
  EXPECT_NE(texts[1].find("\"Beta\" at (20,"), std::string::npos) << texts[1];
  // Scrolled by one row, only row 2 is drawn at the top.
  list->SetSize(200, 14, false);
  list->SetOrigin(0, 14, true, 0);
  recorder.clear();
  {
    VPainter painter(world);
    Render(list, painter);
  }
  EXPECT_EQ(canvas->pixelAt(bx + mid, by + mid) & 0xFFFFFF, ticked);
  texts.clear();
  for (const std::string& line : recorder.calls()) {
    if (line.rfind("text ", 0) == 0) texts.push_back(line);
  }
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("\"Beta\""), std::string::npos);
  // The port can be saved for review.
  char dir[] = "/tmp/arrayviewXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string png = std::string(dir) + "/list.png";
  EXPECT_TRUE(QDSavePortPNG(world, png.c_str()));
  std::remove(png.c_str());
  rmdir(dir);
  canvas->recorder = nullptr;
  DisposeGWorld(world);
}

TEST(VArrayView, DrawsNumbersAsTextAndEmptyStringsAsBlankCells) {
  VArrayLong numbers(2);
  numbers.FromLong(42, 1);
  numbers.FromLong(-7, 2);
  VArrayString names(2);
  names.FromString(VStr<31>("x"), 2);
  RecordingParent parent;
  auto* view = new VArrayView(&parent, 0, 0);
  view->SetSize(100, 40, false);
  view->AddColumn(&numbers, 50, false);
  view->AddColumn(&names, 50, true);
  GWorldPtr world = nullptr;
  Rect bounds{0, 0, 40, 100};
  ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
  gfx::Canvas* canvas = GetPortCanvas(world);
  canvas->engine = &gfx::fixedMetricsTextEngine();
  gfx::Recorder recorder;
  canvas->recorder = &recorder;
  {
    VPainter painter(world);  // no look: the built-in fallback
    Render(view, painter);
  }
  std::vector<std::string> texts;
  for (const std::string& line : recorder.calls()) {
    if (line.rfind("text ", 0) == 0) texts.push_back(line.substr(0, line.find(" at")));
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"text \"42\"", "text \"-7\"", "text \"x\""}));
  canvas->recorder = nullptr;
  DisposeGWorld(world);
}

// A list of 100 rows in a 200-pixel scroller: a scripted drag of the bar's thumb scrolls the list,
// and the drawing after it (saved as PNG beside the one before) starts at the row the value names.
TEST(VArrayView, AThumbDragShowsTheRowsTheBarValueNames) {
  wm::WindowServer& ws = wm::WindowServer::shared();
  ws.reset();
  VArrayLong rows(100);
  for (int32_t i = 1; i <= 100; ++i) rows.FromLong(i, i);
  RecordingParent parent;
  auto* scroller = new VViewScroller(&parent, true, false);
  scroller->SetSize(215, 200, 0);
  auto* list = new VArrayView(scroller, 0, 0);
  list->AddColumn(&rows, 200, true);
  VScrollBar* bar = scroller->GetVerticalBar();
  ASSERT_NE(bar, nullptr);
  const int32_t rowHeight = list->GetRowHeight();
  ASSERT_GT(rowHeight, 0);
  EXPECT_EQ(bar->GetMaximum(), 100 * rowHeight - 200);
  gfx::Canvas* canvas = GetPortCanvas(parent.World());
  canvas->engine = &gfx::fixedMetricsTextEngine();
  gfx::Recorder recorder;
  canvas->recorder = &recorder;
  char dir[] = "/tmp/listdragXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  // The number of the first row whose band shows in the port (the row above is drawn clipped),
  // and the picture saved under the name.
  constexpr int kNone = -100000;
  int firstBaseline = kNone;
  auto drawTopRow = [&](const char* name) {
    recorder.clear();
    {
      VPainter painter(parent.World());
      Render(scroller, painter);
    }
    std::string png = std::string(dir) + "/" + name;
    EXPECT_TRUE(QDSavePortPNG(parent.World(), png.c_str()));
    std::remove(png.c_str());
    for (const std::string& line : recorder.calls()) {
      if (line.rfind("text \"", 0) != 0) continue;
      size_t at = line.find(" at (");
      if (at == std::string::npos) continue;
      const int baseline = std::stoi(line.substr(line.find(',', at) + 1));
      // The baseline of the unscrolled first row tells where a row's band starts.
      if (firstBaseline == kNone) firstBaseline = baseline;
      if (baseline > firstBaseline - rowHeight) return std::stoi(line.substr(6));
    }
    return 0;
  };
  EXPECT_EQ(drawTopRow("before.png"), 1);
  // Drag the thumb 60 pixels down.
  int32_t l = 0, top = 0, r = 0, b = 0;
  bar->GetThumbRect(l, top, r, b);
  const int32_t y = (top + b) / 2;
  ws.runScript(wm::InputScript().moveTo(0, 0));
  ws.poll();
  int32_t lx = 0, ly = 0;
  bar->GetMouseLocal(lx, ly);
  const int16_t gx = int16_t(5 - lx), gy = int16_t(y - ly);
  ws.runScript(wm::InputScript().press(gx, gy).moveTo(gx, int16_t(gy + 30)).moveTo(gx, int16_t(gy + 60)).release());
  ws.poll();
  ws.flushEvents(everyEvent, 0);
  EXPECT_TRUE(bar->TrackClick(VClic(5, y, ws.ticks(), false, false, false, false, false, 1, 0)));
  const int32_t value = bar->GetValue();
  EXPECT_EQ(value, int32_t(60.0 * bar->GetMaximum() / bar->GetThumbTravel()));
  EXPECT_EQ(list->GetOriginY(), value);
  EXPECT_EQ(drawTopRow("after.png"), value / rowHeight + 1);
  rmdir(dir);
  canvas->recorder = nullptr;
  ws.reset();
}

}  // namespace
}  // namespace oldmosa
