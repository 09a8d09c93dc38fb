// The control base and the simple controls: records read and checked, text columns, icons
// chosen by value, the key light.
#include <gtest/gtest.h>

#include "core/base/values/VScalarValues.h"
#include "core/controls/VSimpleControls.h"
#include "core/controls/tests/ControlTestSupport.h"
#include "core/controls/tests/LookTestSupport.h"
#include "core/graphics/VRect.h"
#include "core/graphics/VIcon.h"

namespace oldmosa::controltest {
namespace {

using SimpleControls = ControlTest;

TEST_F(SimpleControls, TextColumnsStartAtTheColumnWidthFromFive) {
  struct Case {
    const char* text;
    int16_t width;
    std::vector<std::pair<int32_t, std::string>> columns;
  };
  const Case cases[] = {
      {"a\tb", 50, {{5, "a"}, {55, "b"}}},
      {"a\t", 50, {{5, "a"}}},  // a closing tab starts no column
      {"\tb", 30, {{5, ""}, {35, "b"}}},
      {"long text\tx\ty", 4, {{5, "long text"}, {9, "x"}, {13, "y"}}},  // not clipped to the width
      {"", 50, {}},
  };
  for (const Case& c : cases) {
    VStr<63> text(c.text);
    const auto columns = VTextBox::Columns(text, c.width, 20);
    ASSERT_EQ(columns.size(), c.columns.size()) << c.text;
    for (size_t i = 0; i < columns.size(); ++i) {
      EXPECT_EQ(columns[i].x, c.columns[i].first) << c.text;
      EXPECT_EQ(columns[i].y, 17) << c.text;
      VText part(text);
      part.SubString(columns[i].start + 1, columns[i].length);
      EXPECT_EQ(Narrow(part), c.columns[i].second) << c.text;
    }
  }
}

TEST_F(SimpleControls, TextBoxRecordPlacesBindsAndChecksItsLength) {
  Command(7)->SetLongFromControl(nullptr, 42, 0);
  Add(Type("XTXT"), 300, Record().Head(7, 10, 12, 80, 0).Word(0).Word(50));
  Add(Type("XTXT"), 301, Record().Head(7, 10, 12, 80, 0).Word(0));  // cut short
  auto* box = new VTextBox(fRoot.get(), nullptr, fFile.get(), 300, 0);
  EXPECT_EQ(box->GetBoundCommand(), Command(7));
  EXPECT_EQ(box->GetX(), 10);
  EXPECT_EQ(box->GetY(), 12);
  EXPECT_EQ(box->GetWidth(), 80);
  EXPECT_EQ(box->GetHeight(), 0);  // as stored
  EXPECT_EQ(box->GetColumnWidth(), 50);
  VText text;
  box->GetText(text);
  EXPECT_EQ(Narrow(text), "42");
  // Missing or damaged: 60 x 20 at (0, 0), unbound even with a number given.
  for (int16_t id : {301, 999}) {
    auto* missing = new VTextBox(fRoot.get(), nullptr, fFile.get(), id, 7);
    EXPECT_EQ(missing->GetBoundCommand(), nullptr) << id;
    EXPECT_EQ(missing->GetWidth(), 60) << id;
    EXPECT_EQ(missing->GetHeight(), 20) << id;
    EXPECT_EQ(missing->GetX(), 0) << id;
  }
  // Without a file: the parent's size, unbound.
  auto* bare = new VTextBox(fRoot.get(), nullptr, nullptr, 300, 7);
  EXPECT_EQ(bare->GetBoundCommand(), nullptr);
  EXPECT_EQ(bare->GetWidth(), 300);
}

TEST_F(SimpleControls, IconFollowsTheValueAndStaysWhenNoPairMatches) {
  VCommand* c = Command(9);
  c->SetLongFromControl(nullptr, 1, 0);
  Add(Type("XICO"), 320, Record().Head(9, 0, 0, 0, 0).Pad(2).Text("", 30).Pad(2).Word(2).Word(1).Word(128).Word(2).Word(129));
  auto* icon = new VIconControl(fRoot.get(), nullptr, fFile.get(), 320, 0);
  ASSERT_NE(icon->GetIcon(), nullptr);
  EXPECT_EQ(icon->GetIcon()->GetResourceID(), 128);
  VPainter painter(fRoot->World());
  struct Step {
    int32_t value;
    int16_t shown;
  };
  for (const Step& s : {Step{2, 129}, Step{5, 129}, Step{1, 128}, Step{-3, 128}}) {
    c->SetLongFromControl(nullptr, s.value, 0);
    icon->DrawSelf(painter);
    EXPECT_EQ(icon->GetIcon()->GetResourceID(), s.shown) << s.value;
  }
  // A pair count past the data is a damaged record: the missing default.
  Add(Type("XICO"), 321, Record().Head(9, 0, 0, 0, 0).Pad(2).Text("", 30).Pad(2).Word(40).Word(1).Word(128));
  auto* damaged = new VIconControl(fRoot.get(), nullptr, fFile.get(), 321, 0);
  EXPECT_EQ(damaged->GetIcon(), nullptr);
  EXPECT_EQ(damaged->GetWidth(), 60);
  EXPECT_EQ(damaged->GetHeight(), 20);
  EXPECT_EQ(damaged->GetBoundCommand(), nullptr);
}

TEST_F(SimpleControls, KeyListenerRedrawsOnlyWhenItsKeyChanges) {
  Add(Type("XKLI"), 330, Record().Head(VKeyListener::kCapsLock, 4, 4, 40, 16).Pad(2).Text("CAPS", 32));
  auto* light = new VKeyListener(fRoot.get(), nullptr, fFile.get(), 330, 0);
  EXPECT_EQ(light->GetKey(), VKeyListener::kCapsLock);
  EXPECT_FALSE(light->IsKeyDown());
  auto& ws = wm::WindowServer::shared();
  auto idle = [&] {
    fRoot->marked.clear();
    light->Idle(false);
    return fRoot->marked.size();
  };
  EXPECT_EQ(idle(), 0u);
  // Each idle pass polls the user once; past the end of the script the key is up again.
  wm::InputScript held;
  for (int i = 0; i < 3; ++i) held.holdModifiers(wm::kAlphaLock);
  ws.runScript(held);
  std::vector<size_t> marks;
  std::vector<bool> down;
  for (int i = 0; i < 5; ++i) {
    marks.push_back(idle());
    down.push_back(light->IsKeyDown());
  }
  EXPECT_EQ(marks, (std::vector<size_t>{1, 0, 0, 1, 0}));
  EXPECT_EQ(down, (std::vector<bool>{true, true, true, false, false}));
}

TEST_F(SimpleControls, BindingTakesTheEnabledStateAndADestroyedCommandIsForgotten) {
  VCommand* c = Command(11);
  c->SetEnabled(false, 0);
  auto* control = new VControl(fRoot.get());
  control->BindCommand(11);
  EXPECT_EQ(control->GetCommandNumber(), 11);
  EXPECT_FALSE(control->IsControlEnabled());
  fRoot->marked.clear();
  c->SetEnabled(true, 1);
  EXPECT_TRUE(control->IsControlEnabled());
  EXPECT_FALSE(fRoot->marked.empty());
  control->BindCommand(404);  // not found: unbound
  EXPECT_EQ(control->GetBoundCommand(), nullptr);
  EXPECT_EQ(c->CountControls(), 0);
  // The drag area passes the press to its parent as -992.
  auto* grip = new VDragArea(fRoot.get());
  VClic press(1, 1, 0, false, false, false, false, false, 1, 0);
  grip->MouseDown(press);
  ASSERT_FALSE(fRoot->messages.empty());
  EXPECT_EQ(fRoot->messages.back().code, kMsgDragBar);
  EXPECT_EQ(grip->GetCursorAt(VPoint(1, 1)), 9001);
}

}  // namespace
}  // namespace oldmosa::controltest

namespace oldmosa::looktest {
namespace {

TEST(NoneIcons, TheLargeAndSmallNoneIconsAreInTheLibraryFile) {
  LibraryResources resources;
  ASSERT_TRUE(resources.IsOpen());
  for (auto [id, size] : {std::pair<int16_t, int32_t>{9016, 16}, {9017, 12}}) {
    VIcon icon(nullptr, id);
    EXPECT_TRUE(icon.IsLoaded()) << id;
    EXPECT_EQ(VRect(icon).GetWidth(), size) << id;
    EXPECT_EQ(VRect(icon).GetHeight(), size) << id;
  }
}

}  // namespace
}  // namespace oldmosa::looktest
