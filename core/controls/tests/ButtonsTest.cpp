// Buttons pressed through scripted input: push, toggle, check box, switch and radio group.
#include <gtest/gtest.h>

#include "core/controls/VButtons.h"
#include "core/controls/tests/ControlTestSupport.h"

namespace oldmosa::controltest {
namespace {

class Buttons : public ControlTest {
 protected:
  // Presses at (10, 10) of the frame, moves to the release point (frame coordinates), releases.
  void Press(VFrame& frame, int32_t releaseX, int32_t releaseY) {
    int32_t px = 0, py = 0, rx = 0, ry = 0;
    Global(frame, 5, 5, px, py);
    Global(frame, releaseX, releaseY, rx, ry);
    Click(wm::InputScript().press(px, py).moveTo(px + 1, py).moveTo(rx, ry).moveTo(rx, ry).release(),
          frame.GetAbsoluteX() + 5, frame.GetAbsoluteY() + 5);
  }
  VPushButton* Push(int32_t command, int32_t x) {
    VStr<15> title("Go");
    auto* button = new VPushButton(fRoot.get(), nullptr, nullptr, &title, command);
    button->SetPosAndSize(x, 20, 40, 20, 0);
    return button;
  }
};

TEST_F(Buttons, APushSendsItsNumberOnlyWhenReleasedInsideAndKeepsTheValue) {
  VCommand* c = Command(100);
  c->SetLongFromControl(nullptr, 1, 0);
  VPushButton* button = Push(100, 10);
  Press(*button, 80, 80);  // released outside
  EXPECT_EQ(MessagesWith(100), 0);
  EXPECT_EQ(c->GetLong(), 1);
  EXPECT_FALSE(button->IsHot());
  Press(*button, 20, 10);
  EXPECT_EQ(MessagesWith(100), 1);
  EXPECT_EQ(c->GetLong(), 1);
  EXPECT_EQ(button->GetTipState(), 3);
  // Without a painter nothing is tracked or sent.
  fRoot->SetPainterBusy(true);
  Press(*button, 20, 10);
  EXPECT_EQ(MessagesWith(100), 1);
}

TEST_F(Buttons, AnAutoRepeatButtonFiresAtThePressThenAfterTheDoubleClickTime) {
  Command(104);
  VPushButton* button = Push(104, 10);
  button->SetAutoRepeat(true);
  int32_t x = 0, y = 0;
  Global(*button, 5, 5, x, y);
  const auto wait = int32_t(fSystem.GetDoubleClickTime());
  auto press = [&](bool waitFirst) {
    wm::WindowServer::shared().delay(5);
    fRoot->messages.clear();
    wm::InputScript script;
    script.press(x, y);
    for (int i = 0; i < 4; ++i) script.moveTo(x + (i & 1), y);  // well within the wait
    if (waitFirst) script.idle(uint32_t(wait));
    for (int i = 0; i < 3; ++i) script.moveTo(x + (i & 1), y);
    script.release();
    Click(script, button->GetAbsoluteX() + 5, button->GetAbsoluteY() + 5);
    return MessagesWith(104);
  };
  EXPECT_EQ(press(false), 1);  // the press alone; the release adds nothing
  const int32_t held = press(true);
  EXPECT_GT(held, 1);  // firing again once the wait has passed
  EXPECT_LE(held, 1 + 4);
}

TEST_F(Buttons, AToggleFlipsOnlyWhenReleasedInside) {
  struct Case {
    int32_t before;
    bool inside;
    int32_t after;
    int32_t sent;
  };
  for (const Case& k : {Case{1, true, 0, 1}, Case{1, false, 1, 0}, Case{2, true, 1, 1}, Case{0, true, 1, 1},
                        Case{0, false, 0, 0}}) {
    VCommand* c = Command(101);
    c->SetLongFromControl(nullptr, k.before, 0);
    VPushButton* button = Push(101, 10);
    button->SetToggle(true);
    fRoot->messages.clear();
    Press(*button, k.inside ? 20 : 120, 10);
    EXPECT_EQ(c->GetLong(), k.after) << k.before << " " << k.inside;
    EXPECT_EQ(MessagesWith(101), k.sent) << k.before << " " << k.inside;
    delete button;
  }
}

TEST_F(Buttons, AThreeStateBoxCyclesAndATwoStateBoxTurnsOff) {
  VCommand* c = Command(102);
  c->SetLongFromControl(nullptr, 1, 0);
  Add(Type("XCHK"), 400, Record().Head(102, 10, 50, 0, 0).Text("Bold", 32).Pad(2).Flags(0x80));
  auto* box = new VCheckBox(fRoot.get(), nullptr, fFile.get(), 400, 0);
  EXPECT_TRUE(box->IsThreeState());
  EXPECT_EQ(box->GetWidth(), 120);
  EXPECT_EQ(box->GetHeight(), 20);
  for (int32_t expected : {2, 0, 1}) {
    Press(*box, 20, 10);
    EXPECT_EQ(c->GetLong(), expected);
  }
  EXPECT_EQ(MessagesWith(102), 3);
  Press(*box, 200, 10);  // outside: nothing
  EXPECT_EQ(c->GetLong(), 1);
  EXPECT_EQ(MessagesWith(102), 3);
  box->SetThreeState(false);
  Press(*box, 20, 10);
  EXPECT_EQ(c->GetLong(), 0);
  // Missing record: 120 x 20.
  auto* missing = new VCheckBox(fRoot.get(), nullptr, fFile.get(), 401, 0);
  EXPECT_EQ(missing->GetWidth(), 120);
  EXPECT_EQ(missing->GetHeight(), 20);
}

TEST_F(Buttons, ASwitchCyclesThroughItsTitles) {
  VCommand* c = Command(103);
  auto* button = new VSwitchButton(fRoot.get(), nullptr, nullptr, nullptr, 103);
  for (const char* t : {"One", "Two", "Three"}) button->AddTitle(VStr<15>(t));
  VClic press(1, 1, 0, false, false, false, false, false, 1, 0);
  for (int32_t expected : {1, 2, 3, 1}) {
    button->MouseDown(press);
    EXPECT_EQ(button->GetTitleIndex(), expected);
    EXPECT_EQ(c->GetLong(), expected);
  }
  EXPECT_EQ(Narrow(*button->GetHelpText()), "One");
  EXPECT_EQ(MessagesWith(103), 4);
}

TEST_F(Buttons, AGroupSelectsTheMemberReleasedOverAndKeepsItOutside) {
  VStr<15> groupName("Align");
  VCommand* group = Command(110);
  Command(111);
  Command(112);
  Command(113)->SetEnabled(false, 0);
  VPushButton* a = Push(111, 10);
  VPushButton* b = Push(112, 60);
  VPushButton* d = Push(113, 110);
  a->SetNextInGroup(b), b->SetPreviousInGroup(a);
  b->SetNextInGroup(d), d->SetPreviousInGroup(b);
  for (VPushButton* m : {a, b, d}) m->BindGroupCommand(110);
  EXPECT_EQ(group->GetLong(), 111);  // the first bound is selected
  EXPECT_EQ(Command(111)->GetLong(), 1);
  // Pressed on a, released over b: b is chosen, the group's number sent with 112.
  Press(*a, 55, 10);
  EXPECT_EQ(group->GetLong(), 112);
  EXPECT_EQ(Command(112)->GetLong(), 1);
  EXPECT_EQ(Command(111)->GetLong(), 0);
  ASSERT_EQ(MessagesWith(110), 1);
  EXPECT_EQ(fRoot->messages.back().parameter, 112);
  // Over a disabled member: nothing chosen, the selection stays (the answer is still "changed").
  Press(*b, 105, 10);
  EXPECT_EQ(group->GetLong(), 112);
  EXPECT_EQ(MessagesWith(110), 2);
}

}  // namespace
}  // namespace oldmosa::controltest
