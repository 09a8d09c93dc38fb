// Events and their queue, click records, key switches and shortcuts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/resources/VMacResFile.h"
#include "core/base/strings/VUniString.h"
#include "core/base/system/Shortcuts.h"
#include "core/base/system/VSystem.h"
#include "core/text/intl/VIntlMgr.h"
#include "core/text/tests/IntlTestSupport.h"
#include "core/views/VClic.h"
#include "core/views/VKeySwitch.h"
#include "core/views/VShortcut.h"
#include "core/views/VZkEvent.h"
#include "platform/mac/script/ScriptManager.h"
#include "platform/mac/tests/FileManagerFixture.h"

namespace oldmosa {
namespace {

EventRecord Record(EventKind what, uint32_t message = 0, uint16_t modifiers = 0) {
  EventRecord r{};
  r.what = what;
  r.message = message;
  r.modifiers = modifiers;
  return r;
}

// A queue of events of the kinds, released by the queue.
struct Queue {
  explicit Queue(std::vector<EventKind> kinds) {
    for (EventKind k : kinds) {
      auto* e = new VZkEvent(Record(k));
      queue.Append(e);
      VZkEvent::Release(e);
    }
  }
  std::vector<EventKind> Visit(uint16_t mask) {
    std::vector<EventKind> seen;
    VZkEventIterator it(&queue, mask);
    for (VZkEvent* e = it.Current(); e != nullptr; e = it.Next()) seen.push_back(e->GetKind());
    return seen;
  }
  VZkEventQueue queue;
};

TEST(VZkEventIterator, VisitsTheKindsItsMaskAccepts) {
  Queue q({1, 2, 3, 23, 39, 6});
  struct Case {
    uint16_t mask;
    std::vector<EventKind> seen;
  } cases[] = {
      {0x0002, {2}},           // the mouse-up only
      {0x0400, {23}},          // high-level events
      {0xFFFF, {1, 2, 3, 23, 39, 6}},
      {0x0001 | 0x0004, {1, 3}},
      {0x7FFF, {1, 2, 3, 23, 6}},  // the wheel kind needs -1
      {0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    EXPECT_EQ(q.Visit(c.mask), c.seen);
  }
}

TEST(VZkEventQueue, RemovingTheTailMovesItBackAndALaterAppendLinksAfterIt) {
  Queue q({1, 2, 3});
  VZkEventIterator it(&q.queue, 0xFFFF);
  it.Next();
  VZkEvent* second = it.Current();
  it.Next();
  VZkEvent* tail = it.RemoveCurrent();
  ASSERT_NE(tail, nullptr);
  EXPECT_EQ(tail->GetKind(), 3);
  EXPECT_EQ(tail->GetRefCount(), 1);  // the caller's
  EXPECT_EQ(q.queue.GetTail(), second);
  EXPECT_EQ(second->GetNext(), nullptr);
  EXPECT_EQ(it.Next(), nullptr);
  VZkEvent::Release(tail);
  auto* fourth = new VZkEvent(Record(5));
  q.queue.Append(fourth);
  EXPECT_EQ(fourth->GetRefCount(), 2);
  VZkEvent::Release(fourth);
  EXPECT_EQ(second->GetNext(), fourth);
  EXPECT_EQ(q.queue.GetTail(), fourth);
  EXPECT_EQ(q.Visit(0xFFFF), (std::vector<EventKind>{1, 2, 5}));
}

TEST(VZkEventQueue, RemovingTheHeadAndMiddleKeepsTheChainAndCounts) {
  Queue q({1, 2, 3, 4});
  VZkEventIterator it(&q.queue, 0x0001 | 0x0004);  // kinds 1 and 3
  VZkEvent* head = it.RemoveCurrent();
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->GetKind(), 1);
  EXPECT_EQ(it.RemoveCurrent(), nullptr);  // already taken
  VZkEvent* third = it.Next();
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->GetKind(), 3);
  VZkEvent* taken = it.RemoveCurrent();
  EXPECT_EQ(taken, third);
  EXPECT_EQ(q.queue.Count(), 2);
  EXPECT_EQ(q.Visit(0xFFFF), (std::vector<EventKind>{2, 4}));
  EXPECT_EQ(VZkEvent::Release(head), 0);
  EXPECT_EQ(VZkEvent::Release(taken), 0);
  EXPECT_EQ(VZkEvent::Release(nullptr), 0);
  EXPECT_EQ(VZkEvent::Retain(nullptr), 0);
  // Popping to empty clears the tail.
  VZkEvent::Release(q.queue.PopFront());
  VZkEvent::Release(q.queue.PopFront());
  EXPECT_EQ(q.queue.PopFront(), nullptr);
  EXPECT_EQ(q.queue.GetTail(), nullptr);
}

TEST(VZkEvent, SerialsKeyKindsAndTheSystemEvent) {
  auto* a = new VZkEvent(Record(keyDown));
  auto* b = new VZkEvent(Record(autoKey));
  auto* c = new VZkEvent();
  EXPECT_EQ(b->GetSerial(), a->GetSerial() + 1);
  EXPECT_TRUE(a->IsKeyEvent());
  EXPECT_TRUE(b->IsKeyEvent());
  EXPECT_FALSE(c->IsKeyEvent());
  EXPECT_FALSE(a->Perform());
  EventRef system = nullptr;
  ASSERT_EQ(CreateEvent(nullptr, 'keyb', 1, 0, 0, &system), noErr);
  auto* d = new VZkEvent(system, nullptr);  // no conversion here: a zero record
  EXPECT_EQ(GetEventRetainCount(system), 2u);
  EXPECT_EQ(d->GetKind(), 0);
  VZkEvent::Release(d);
  EXPECT_EQ(GetEventRetainCount(system), 1u);
  ReleaseEvent(system);
  for (VZkEvent* e : {a, b, c}) VZkEvent::Release(e);
}

TEST(VClic, FromRecordsAndExplicitValues) {
  EventRecord wheel = Record(kWheelEventKind, 3, shiftKey | controlKey);
  wheel.where = {40, 30};  // no window there: the point stays global
  VClic w(wheel, nullptr);
  EXPECT_EQ(w.GetWheelDelta(), 3);
  EXPECT_EQ(w.GetX(), 30);
  EXPECT_EQ(w.GetY(), 40);
  EXPECT_TRUE(w.IsShift());
  EXPECT_TRUE(w.IsControl());
  EXPECT_FALSE(w.IsCommand());
  EXPECT_TRUE(w.IsFromEvent());
  EXPECT_EQ(w.GetClickCount(), 0);
  // A press stays a press even when the button is up by now.
  VClic down(Record(mouseDown, 0, cmdKey | optionKey), nullptr);
  EXPECT_FALSE(down.IsMouseUp());
  EXPECT_TRUE(down.IsCommand());
  EXPECT_TRUE(down.IsOption());
  VClic up(Record(mouseUp), nullptr, true);
  EXPECT_TRUE(up.IsMouseUp());
  EXPECT_EQ(up.GetClickCount(), 2);
  // Moving the point keeps the start.
  VClic c(5, 6, 100, false, false, false, false, false, 1, 0);
  c.Offset(-2, -3);
  EXPECT_EQ(c.GetX(), 3);
  EXPECT_EQ(c.GetStartX(), 5);
  VClic copy(c);
  EXPECT_EQ(copy.GetY(), 3);
  EXPECT_EQ(copy.GetWhen(), 100u);
  copy.SetMouseDown(false);
  EXPECT_TRUE(copy.IsMouseUp());
  copy.SetControlUp(false);
  EXPECT_TRUE(copy.IsControl());
  EXPECT_EQ(c.CountClicks(), c.CountClicks());  // asked twice, the same count
}

TEST(VClic, CountsClicksThroughTheSystemsCounter) {
  VSystem* saved = gSystem;
  VSystem system;
  gSystem = &system;
  const uint32_t t = system.GetDoubleClickTime();
  VClic first(100, 100, 1000, false, false, false, false, false, 0, 0);
  EXPECT_EQ(first.CountClicks(), 1);
  VClic second(101, 102, 1000 + t - 1, false, false, false, false, false, 0, 0);
  EXPECT_EQ(second.CountClicks(), 2);
  EXPECT_TRUE(second.IsMultiClick());
  EXPECT_EQ(second.CountClicks(), 2);  // the same click asked again
  VClic far(104, 102, 1000 + t, false, false, false, false, false, 0, 0);
  EXPECT_EQ(far.CountClicks(), 1);  // 3 pixels away
  VClic released(104, 102, 1000 + t + 1, true, false, false, false, false, 0, 0);
  EXPECT_EQ(released.CountClicks(), 0);
  gSystem = saved;
}

class KeySwitchTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(IntlInit(1033), nullptr); }
  test::IntlEnvironmentScope fScope;
};

TEST_F(KeySwitchTest, KeyEventsGiveCharactersAndLibraryKeyCodes) {
  struct Case {
    uint32_t message;  // virtual key << 8 | character
    uint16_t modifiers;
    char16_t character;
    int16_t keyCode;
  } cases[] = {
      {0x240D, 0, 0, 13},              // return: a control character
      {0x0061, 0, u'a', 65},           // a: the code of A
      {0x0061, cmdKey, u'a', 65},
      {0x7E1E, shiftKey, 0, 144},      // up arrow
      {0x7A10, 0, 0, 158},             // F1 (virtual key 122)
      {0x3120, optionKey, u' ', 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    VKeySwitch key(Record(keyDown, c.message, c.modifiers), false);
    EXPECT_TRUE(key.HasEvent());
    EXPECT_EQ(key.GetCharacter(), c.character);
    EXPECT_EQ(key.GetKeyCode(), c.keyCode);
    EXPECT_EQ(key.IsCommand(), (c.modifiers & cmdKey) != 0);
    EXPECT_EQ(key.IsShift(), (c.modifiers & shiftKey) != 0);
    EXPECT_EQ(key.IsOption(), (c.modifiers & optionKey) != 0);
    EXPECT_FALSE(key.IsCommandSignificant());
    EXPECT_EQ(key.GetCharCode(), uint8_t(c.message & 0xFF));
  }
  VKeySwitch made(u'b', 'B');
  EXPECT_FALSE(made.HasEvent());
  EXPECT_EQ(made.GetCharCode(), 'b');
}

TEST_F(KeySwitchTest, TwoDoubleByteEventsMakeOneCharacter) {
  VIntlMgr* japanese = GetIntlMgr(1041);
  ASSERT_NE(japanese, nullptr);
  SetCurrentIntlMgr(japanese);
  const int32_t savedScript = GetScriptManagerVariable(smSysScript);
  SetScriptManagerVariable(smSysScript, smJapanese);
  VKeySwitch key;
  EXPECT_FALSE(key.SetFromKeyEvent(Record(keyDown, 0x0082), false));
  EXPECT_EQ(key.GetByteCount(), 1);
  EXPECT_FALSE(key.HasEvent());
  EXPECT_TRUE(key.SetFromKeyEvent(Record(keyDown, 0x00A0), false));
  EXPECT_TRUE(key.IsTwoByte());
  EXPECT_EQ(key.GetCharacter(), u'\u3042');  // Shift-JIS 82 A0
  EXPECT_EQ(key.GetLeadRecord().what, 1);
  EXPECT_EQ(key.GetByteCount(), 0);
  // A single byte afterwards stands alone.
  EXPECT_TRUE(key.SetFromKeyEvent(Record(keyDown, 0x0041), false));
  EXPECT_FALSE(key.IsTwoByte());
  EXPECT_EQ(key.GetCharacter(), u'A');
  EXPECT_EQ(key.GetLeadRecord().what, 0);
  SetScriptManagerVariable(smSysScript, savedScript);
}

TEST_F(KeySwitchTest, ShortcutsMatchOnTheirSignificantModifiers) {
  VShortcut commandK(9, 'K', true, false, false, false);
  commandK.SetSignificant(true, false, false);
  VShortcut anyK(9, 'K', false, false, false, false);
  struct Case {
    uint16_t modifiers;
    uint32_t message;
    bool commandKMatches, anyKMatches;
  } cases[] = {
      {cmdKey, 0x286B, true, true},               // command-K
      {0, 0x286B, false, true},                   // K
      {cmdKey | shiftKey | optionKey, 0x284B, true, true},
      {cmdKey, 0x266A, false, false},             // command-J
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modifiers);
    VKeySwitch typed(Record(keyDown, c.message, c.modifiers), false);
    EXPECT_EQ(commandK.Matches(typed), c.commandKMatches);
    EXPECT_EQ(typed.Matches(commandK), c.commandKMatches);
    EXPECT_EQ(anyK.Matches(typed), c.anyKMatches);
  }
}

// String list 9000 as a fixture: "item N" for each item.
class ShortcutTextTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ASSERT_NE(IntlInit(1033), nullptr);
    fRefNum = CreateResourceFile(u"names.rsrc");
    ASSERT_NE(fRefNum, -1);
    fFile = new VMacResFile(fRefNum, false, true);
    std::string data;
    const uint16_t count = 40;
    data.append(reinterpret_cast<const char*>(&count), 2);
    for (int i = 1; i <= count; ++i) {
      std::string item = "i" + std::to_string(i);
      data += char(item.size());
      data += item;
    }
    ASSERT_EQ(fFile->AddResource(0x53545223 /* 'STR#' */, 9000, nullptr, data.data(), int32_t(data.size())), 9000);
  }
  void TearDown() override {
    delete fFile;
    TempFolderTest::TearDown();
  }
  std::string Text(const VShortcut& s) {
    VStr<255> text;
    s.GetDisplayText(text);
    std::string out;
    const auto* units = static_cast<const char16_t*>(text.LockBuffer());
    for (int32_t i = 0; i < text.GetLength(); ++i) out += char(units[i]);
    return out;
  }
  test::IntlEnvironmentScope fScope;
  ResFileRefNum fRefNum = -1;
  VMacResFile* fFile = nullptr;
};

TEST_F(ShortcutTextTest, ModifierNamesThenTheKeyName) {
  struct Case {
    bool command, option, shift;
    int16_t key;
    const char* text;
  } cases[] = {
      {true, true, false, 158, "i2+i3+i5"},  // command-option-F1
      {true, false, false, 'K', "i2+K"},
      {false, true, true, 9, "i3+i4+i30"},  // tab
      {false, false, true, 130, "i4+2"},    // keypad 2
      {false, false, false, 153, "i35"},    // escape
      {false, false, false, 155, "i17"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Text(VShortcut(1, c.key, c.command, c.option, c.shift, false)), c.text);
  }
}

}  // namespace
}  // namespace oldmosa
