// The engine's host services: variable names, table and field names, folder paths, host
// variable records, yielding, print sessions and tips.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/base/strings/VUniString.h"
#include "core/base/values/EngineHostLink.h"
#include "core/base/values/VArrayBoolean.h"
#include "core/base/values/VArrayNumeric.h"
#include "core/base/values/VArrayString.h"
#include "core/base/system/VTask_Root.h"
#include "core/controls/VControl.h"
#include "core/graphics/VRect.h"
#include "core/views/VClic.h"
#include "core/views/VCommand.h"
#include "core/views/VEngine.h"
#include "core/views/VTip.h"
#include "core/views/VWindow.h"
#include "core/views/tests/RecordingHost.h"
#include "core/views/tests/TaskHost.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/wm/WindowServer.h"

namespace oldmosa {
namespace {

std::vector<uint8_t> Pascal(const std::string& s) {
  std::vector<uint8_t> p(256, 0);
  p[0] = uint8_t(s.size());
  std::memcpy(p.data() + 1, s.data(), s.size());
  return p;
}

std::string Text(const VString& s) {
  std::string out;
  for (int32_t i = 1; i <= s.GetLength(); ++i) out.push_back(char(s.GetUniChar(i)));
  return out;
}

TEST(EngineServices, ParseVariableNameStripsTheScopeMarksOfKind10Only) {
  struct Case {
    std::string name;
    int16_t kind;
    int16_t scope;
    std::string parsed;
  };
  const Case cases[] = {
      {"<>a", 10, 2, "a"},       {"<", 10, 1, "<"},   {"$a", 10, 0, "a"},  {"$a", 1, 1, "$a"},
      {"\xD7" "b", 10, 2, "b"},  {"", 10, 1, ""},      {"abc", 10, 1, "abc"}, {"<>a", 2, 2, "<>a"},
      {"<x", 10, 1, "<x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + std::to_string(c.kind));
    const auto name = Pascal(c.name);
    uint8_t parsed[256] = {0};
    EXPECT_EQ(VEngine::ParseVariableName(parsed, name.data(), c.kind), c.scope);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(parsed + 1), parsed[0]), c.parsed);
  }
}

TEST(EngineServices, LocalVariablesNeverReachTheHost) {
  test::RecordingHost host({19, 20, 125, 126});
  PluginVariable record;
  EXPECT_FALSE(VEngine::GetVariable(record, Pascal("$a").data(), 10));
  EXPECT_FALSE(VEngine::GetVariable(record, Pascal("a").data(), 0));
  EXPECT_TRUE(host.requests.empty());
  EXPECT_TRUE(VEngine::GetVariable(record, Pascal("<>shared").data(), 10));
  EXPECT_TRUE(VEngine::GetVariable(record, Pascal("mine").data(), 10));
  EXPECT_EQ(host.Selectors(), (std::vector<uint16_t>{125, 19}));
}

TEST(EngineServices, TableFieldNameIsBracketedAndEmptyWhenTheTableOrFieldIsMissing) {
  test::RecordingHost host({11, 12});
  host.answer = [](uint16_t selector, PluginCallBlock& b) {
    const bool known = selector == 11 ? b.tableNumber == 3 : b.fieldNumber == 2;
    if (!known) {
      b.error = -1;
      return;
    }
    const char* name = selector == 11 ? "Customers" : "Name";
    b.name[0] = uint8_t(std::strlen(name));
    std::memcpy(b.name + 1, name, b.name[0]);
  };
  VStr<255> name;
  VEngine::GetTableFieldName(name, 3, 2, false);
  EXPECT_EQ(Text(name), "[Customers]Name");
  VEngine::GetTableFieldName(name, 9, 2, true);
  EXPECT_EQ(Text(name), "");
  EXPECT_EQ(host.requests.back().block.param4, 911);
  VEngine::GetTableFieldName(name, 3, 7, false);
  EXPECT_EQ(Text(name), "");
}

TEST(EngineServices, HostFolderPathKeepsTheFolderOfTheStructure) {
  test::RecordingHost host({411});
  std::string path;
  host.answer = [&](uint16_t, PluginCallBlock& b) {
    b.name[0] = uint8_t(path.size());
    std::memcpy(b.name + 1, path.data(), path.size());
  };
  VStr<255> out;
  for (const auto& [given, folder] : std::vector<std::pair<std::string, std::string>>{
           {"Disk:Users:me:Base.4DB", "Disk:Users:me:"}, {"NoSeparator", ""}, {"Disk:", "Disk:"}}) {
    path = given;
    VEngine::GetHostFolderPath(out);
    EXPECT_EQ(Text(out), folder) << given;
  }
}

// A handle holding the bytes.
Handle HandleOf(const std::vector<uint8_t>& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

TEST(EngineServices, StringArrayElementsTakeTheCapacityTheirLengthNeeds) {
  struct Case {
    uint8_t length;
    int32_t capacity;
  };
  const Case cases[] = {{0, 8}, {7, 8}, {8, 15}, {20, 31}, {40, 63}, {100, 127}, {128, 255}, {200, 255}};
  const int16_t size = 220;  // element size, whatever the lengths
  std::vector<uint8_t> bytes(2 + (std::size(cases) + 1) * size, 'x');
  std::memcpy(bytes.data(), &size, 2);
  for (size_t i = 0; i < std::size(cases); ++i) bytes[2 + (i + 1) * size] = cases[i].length;
  Handle h = HandleOf(bytes);
  PluginVariable record;
  record.kind = 21;
  record.count = int32_t(std::size(cases));
  record.arrayHandle = reinterpret_cast<intptr_t>(h);
  record.current = 3;
  VValue* value = VEngine::RecordToValue(record, false);
  auto* array = dynamic_cast<VArrayString*>(value);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array->GetCount(), int32_t(std::size(cases)));
  EXPECT_EQ(array->GetCurrentIndex(), 3);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(int(cases[i].length));
    auto* element = array->GetStringPtr(int32_t(i + 1));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetCapacity(), cases[i].capacity);
    EXPECT_EQ(element->GetLength(), cases[i].length);
  }
  delete value;

  // A count larger than the handle holds is refused.
  record.count = 100;
  EXPECT_EQ(VEngine::RecordToValue(record, false), nullptr);
  record.count = -1;
  EXPECT_EQ(VEngine::RecordToValue(record, false), nullptr);
  DisposeHandle(h);
}

TEST(EngineServices, BooleanArrayElementsAreBitsFromElementOne) {
  // Elements 1..9: bits 1..7 of byte 0, then bits 0 and 1 of byte 1; bit 0 of byte 0 is element 0.
  Handle h = HandleOf({0b10100101, 0b11111110});
  PluginVariable record;
  record.kind = 22;
  record.count = 9;
  record.arrayHandle = reinterpret_cast<intptr_t>(h);
  VValue* value = VEngine::RecordToValue(record, false);
  auto* array = dynamic_cast<VArrayBoolean*>(value);
  ASSERT_NE(array, nullptr);
  std::vector<bool> got;
  for (int32_t k = 1; k <= 9; ++k) got.push_back(array->GetBoolean(k));
  EXPECT_EQ(got, (std::vector<bool>{0, 1, 0, 0, 1, 0, 1, 0, 1}));
  delete value;
  record.count = 16;  // needs 3 bytes
  EXPECT_EQ(VEngine::RecordToValue(record, false), nullptr);
  DisposeHandle(h);
}

TEST(EngineServices, ScalarRecordsBecomeValuesAndUnknownKindsNone) {
  PluginVariable record;
  record.kind = 9;
  record.longValue = -7;
  VValue* v = VEngine::RecordToValue(record, false);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->GetLong(-1), -7);
  delete v;
  record.kind = 0;
  const auto text = Pascal("hello");
  std::memcpy(record.string, text.data(), 6);
  v = VEngine::RecordToValue(record, false);
  ASSERT_NE(dynamic_cast<VString*>(v), nullptr);
  EXPECT_EQ(Text(*static_cast<VString*>(v)), "hello");
  delete v;
  Handle h = HandleOf(std::vector<uint8_t>(3 * sizeof(int32_t), 0));
  reinterpret_cast<int32_t*>(*h)[2] = 42;
  record.kind = 16;
  record.count = 2;
  record.arrayHandle = reinterpret_cast<intptr_t>(h);
  v = VEngine::RecordToValue(record, false);
  ASSERT_NE(dynamic_cast<VArrayLong*>(v), nullptr);
  EXPECT_EQ(v->GetLong(2), 42);
  delete v;
  DisposeHandle(h);
  for (uint8_t kind : {3, 7, 12, 13, 20, 23, 25, 26, 27, 31, 32, 35}) {
    record.kind = kind;
    EXPECT_EQ(VEngine::RecordToValue(record, false), nullptr) << int(kind);
  }
}

TEST(EngineServices, TextRecordsAreReleasedEntryByEntryWhenAsked) {
  PluginVariable text;
  text.kind = 2;
  text.textLength = 5;
  text.textHandle = reinterpret_cast<intptr_t>(HandleOf({'h', 'e', 'l', 'l', 'o'}));
  VValue* v = VEngine::RecordToValue(text, true);
  ASSERT_NE(dynamic_cast<VString*>(v), nullptr);
  EXPECT_EQ(Text(*static_cast<VString*>(v)), "hello");
  EXPECT_EQ(text.textHandle, 0);
  EXPECT_EQ(text.textLength, 0);
  delete v;

  std::vector<PluginTextElement> elements(3);
  elements[1] = {2, reinterpret_cast<intptr_t>(HandleOf({'a', 'b'}))};
  elements[2] = {3, reinterpret_cast<intptr_t>(HandleOf({'c', 'd', 'e'}))};
  std::vector<uint8_t> bytes(elements.size() * sizeof(PluginTextElement));
  std::memcpy(bytes.data(), elements.data(), bytes.size());
  Handle h = HandleOf(bytes);
  PluginVariable array;
  array.kind = 18;
  array.count = 2;
  array.arrayHandle = reinterpret_cast<intptr_t>(h);
  v = VEngine::RecordToValue(array, true);
  auto* strings = dynamic_cast<VArrayString*>(v);
  ASSERT_NE(strings, nullptr);
  EXPECT_EQ(Text(*strings->GetStringPtr(1)), "ab");
  EXPECT_EQ(Text(*strings->GetStringPtr(2)), "cde");
  PluginTextElement after[3];
  std::memcpy(after, *h, sizeof after);
  EXPECT_EQ(after[1].handle, 0);
  EXPECT_EQ(after[2].handle, 0);
  delete v;
  DisposeHandle(h);
}

TEST(EngineServices, YieldCallsTheDelegateAndIsTheLowerLayersBusyHook) {
  test::RecordingEngineDelegate delegate;
  VEngine::Yield(3);  // no engine: nothing
  {
    test::EngineScope engine(&delegate);
    delegate.calls.clear();
    VEngine::Yield(0);
    EXPECT_EQ(delegate.calls, std::vector<std::string>{"Yield 0"});
    delegate.calls.clear();
    VEngine::Yield(3);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"YieldIfDue", "YieldIfDue", "YieldIfDue"}));
    delegate.calls.clear();
    EngineBusyHook(2);
    EngineBusyHook(-1);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"YieldIfDue", "YieldIfDue", "Yield -1"}));
  }
  delegate.calls.clear();
  EngineBusyHook(2);  // the engine took its busy hook with it
  EXPECT_TRUE(delegate.calls.empty());
}

TEST(EngineServices, PrintSessionWithoutWaitingIsFreeWhenNoProcessHoldsIt) {
  test::RecordingHost host({91, 556, 558});
  intptr_t holder = 0, job = 0;
  host.answer = [&](uint16_t selector, PluginCallBlock& b) {
    if (selector == 91) b.param1 = 4;  // the current process
    if (selector == 558 || selector == 556) b.param1 = holder;
    if (selector == 556) b.param4 = job;
  };
  bool owned = true;
  EXPECT_TRUE(VEngine::OpenPrintSession(false, &owned));
  EXPECT_FALSE(owned);
  holder = 4;
  EXPECT_FALSE(VEngine::OpenPrintSession(false, &owned));
  EXPECT_TRUE(owned);
  holder = 9;
  EXPECT_FALSE(VEngine::OpenPrintSession(false, &owned));
  EXPECT_FALSE(owned);
  job = 'PJOB';
  EXPECT_TRUE(VEngine::OpenPrintSession(true, &owned));
  EXPECT_TRUE(owned);
}

TEST(EngineServices, RequestFillsTheValueOnlyWhenAcceptedAndGotoAreaOnlyForReachableScopes) {
  test::RecordingHost host({306, 407});
  std::string typed;
  bool accept = false;
  std::string prefilled;
  host.answer = [&](uint16_t selector, PluginCallBlock& b) {
    if (selector != 407) return;
    auto* answer = reinterpret_cast<uint8_t*>(b.param2);
    prefilled.assign(reinterpret_cast<char*>(answer + 1), answer[0]);
    answer[0] = uint8_t(typed.size());
    std::memcpy(answer + 1, typed.data(), typed.size());
    b.flagA = accept ? 1 : 0;
  };
  VStr<255> prompt, value;
  prompt.FromCString("Name?", kCharSet_Mac);
  value.FromCString("old", kCharSet_Mac);
  typed = "new";
  EXPECT_FALSE(VEngine::Request(prompt, value, nullptr, nullptr, true));
  EXPECT_EQ(prefilled, "old");
  EXPECT_EQ(Text(value), "old");
  accept = true;
  EXPECT_TRUE(VEngine::Request(prompt, value, nullptr, nullptr, false));
  EXPECT_EQ(prefilled, "");
  EXPECT_EQ(Text(value), "new");

  VEngine::GotoArea(Pascal("$local").data(), 10);
  EXPECT_EQ(host.Count(306), 0);
  VEngine::GotoArea(Pascal("<>shared").data(), 10);
  VEngine::GotoArea(Pascal("mine").data(), 10);
  ASSERT_EQ(host.Count(306), 2);
  EXPECT_EQ(host.requests[2].block.param1, 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(host.requests[2].block.name + 1), 6), "shared");
  EXPECT_EQ(host.requests[3].block.param1, 0);
}

class TipTestBase : public ::testing::Test {
 protected:
  void SetUp() override {
    wm::WindowServer::shared().reset();
    gTip = new VTip;
  }
  void TearDown() override {
    delete gTip;
    gTip = nullptr;
    wm::WindowServer::shared().reset();
  }
  static std::string Text16(const std::u16string& s) { return std::string(s.begin(), s.end()); }
};

using TipShowTest = TipTestBase;

TEST_F(TipShowTest, ShowTipSendsTheViewsGlobalRectangleThenFreesItsString) {
  test::TaskHost host;
  VWindow window(nullptr, kWindowKindDocument, false, false, false);
  window.SetPosition(100, 120, 0);
  window.SetSize(300, 200, 0);
  VRect r(10, 20, 50, 30);
  auto* view = new VView(&window, &r);
  VStr<255> text;
  text.FromCString("Saves the record", kCharSet_Mac);
  const size_t before = host.requests.size();
  Point at{6, 5};  // v, h
  gTip->Show(text, *view, &at);
  std::vector<uint16_t> sent;
  for (size_t i = before; i < host.requests.size(); ++i) sent.push_back(host.requests[i].selector);
  EXPECT_EQ(sent, (std::vector<uint16_t>{612, 305, 614}));
  ASSERT_EQ(host.tips.size(), 1u);
  const auto& tip = host.tips[0];
  EXPECT_EQ(tip.rect[0], 140);  // top
  EXPECT_EQ(tip.rect[1], 110);  // left
  EXPECT_EQ(tip.rect[2], 170);  // bottom
  EXPECT_EQ(tip.rect[3], 160);  // right
  EXPECT_EQ(tip.h, 115);
  EXPECT_EQ(tip.v, 146);
  EXPECT_EQ(Text16(tip.text), "Saves the record");
  EXPECT_EQ(host.freedStrings, std::set<int32_t>{tip.tag});
  VEngine::ShowTip(text, *view, nullptr);
  EXPECT_EQ(host.tips[1].h, 0);
  EXPECT_EQ(host.tips[1].v, 0);
}

using ControlTipTest = TipTestBase;

TEST_F(ControlTipTest, RightAfterATipTheNextComesAtOnceAfterAClickOnlyAfterTheDelay) {
  test::TaskHost host;
  VWindow window(nullptr, kWindowKindDocument, false, false, false);
  window.SetSize(300, 100, 0);
  VStr<255> saveName, openName;
  saveName.FromCString("Save", kCharSet_Mac);
  openName.FromCString("Open", kCharSet_Mac);
  VCommand save(100, saveName, false), open(101, openName, false);
  VRect ra(10, 10, 50, 20), rb(100, 10, 50, 20);
  auto* a = new VControl(&window, &ra);
  auto* b = new VControl(&window, &rb);
  a->Bind(&save);
  b->Bind(&open);
  window.SetVisible(true);  // takes the focus: tips may show
  auto move = [&](int32_t x, int32_t y) {
    VClic click(x, y, 0, true, false, false, false, false, 0, 0);
    window.TrackMouseMoved(click);
  };
  auto idle = [&] { window.Idle(false); };

  // State 0: the tip of the control entered shows at the next idle pass.
  ASSERT_EQ(gTip->GetState(), 0);
  move(20, 15);
  EXPECT_EQ(a->GetTipState(), 1);
  idle();
  ASSERT_EQ(host.tips.size(), 1u);
  EXPECT_EQ(Text16(host.tips[0].text), "Save");
  EXPECT_EQ(a->GetTipState(), 2);

  // Leaving: the tip goes. A click anywhere: the next tip waits for the delay.
  move(200, 60);
  EXPECT_EQ(a->GetTipState(), 0);
  EXPECT_EQ(gTip->GetState(), 0);
  gTip->SetState(1);
  move(110, 15);
  idle();
  EXPECT_EQ(host.tips.size(), 1u);
  wm::WindowServer::shared().delay(GetTipDelay() - 1);
  idle();
  EXPECT_EQ(host.tips.size(), 1u);
  wm::WindowServer::shared().delay(1);
  idle();
  ASSERT_EQ(host.tips.size(), 2u);
  EXPECT_EQ(Text16(host.tips[1].text), "Open");

  // A click on the control: no new tip until the pointer moves again.
  VClic press(115, 15, 0, false, false, false, false, false, 1, 0);
  window.HandleClick(press);
  EXPECT_EQ(b->GetTipState(), 3);
  wm::WindowServer::shared().delay(100);
  idle();
  EXPECT_EQ(host.tips.size(), 2u);
}

}  // namespace
}  // namespace oldmosa
