// Commands read from 'XCOM' resources, radio groups, value changes and their notices; the focus
// manager's chain, tab moves, listeners and frames that leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/resources/VMacResFile.h"
#include "core/base/strings/VUniString.h"
#include "core/base/values/VScalarValues.h"
#include "core/controls/VControl.h"
#include "core/text/intl/VIntlMgr.h"
#include "core/text/tests/IntlTestSupport.h"
#include "core/views/VCommand.h"
#include "core/views/VFocusMgr.h"
#include "core/views/VKeySwitch.h"
#include "core/views/tests/TestRootView.h"
#include "platform/mac/tests/FileManagerFixture.h"

namespace oldmosa {
namespace {

constexpr uint32_t kXCOM = 0x58434F4D;

// One 36-byte entry: number in native order, length-prefixed name in the remaining 32 bytes.
std::string Entry(int32_t number, const std::string& name, int nameLength = -1) {
  std::string e(36, '\0');
  std::memcpy(e.data(), &number, 4);
  e[4] = char(nameLength < 0 ? int(name.size()) : nameLength);
  std::memcpy(e.data() + 5, name.data(), std::min<size_t>(name.size(), 31));
  return e;
}
std::string Count(int16_t n) { return std::string(reinterpret_cast<const char*>(&n), 2); }

std::string Text(const VString& s) {
  std::string out;
  const auto* units = static_cast<const char16_t*>(const_cast<VString&>(s).LockBuffer());
  for (int32_t i = 0; i < s.GetLength(); ++i) out += char(units[i]);
  return out;
}

class CommandsTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ASSERT_NE(IntlInit(1033), nullptr);
    fRefNum = CreateResourceFile(u"commands.rsrc");
    ASSERT_NE(fRefNum, -1);
    fFile = new VMacResFile(fRefNum, false, true);
  }
  void TearDown() override {
    delete fFile;
    TempFolderTest::TearDown();
  }
  void Add(int16_t id, const std::string& data, const char* name = nullptr) {
    VStr<63> n(name != nullptr ? name : "");
    ASSERT_EQ(fFile->AddResource(kXCOM, id, name != nullptr ? &n : nullptr, data.data(), int32_t(data.size())), id);
  }
  test::IntlEnvironmentScope fScope;
  ResFileRefNum fRefNum = -1;
  VMacResFile* fFile = nullptr;
};

TEST_F(CommandsTest, NumbersNeedNotFollowEachOther) {
  Add(200, Count(2) + Entry(3, "Three") + Entry(10, "Ten"));
  VCommandMgr mgr(fFile, 200);
  EXPECT_EQ(mgr.GetCount(), 10);
  for (int32_t n = 0; n <= 11; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(mgr.GetCommand(n) != nullptr, n == 3 || n == 10);
  }
  EXPECT_EQ(Text(mgr.GetCommand(10)->GetName()), "Ten");
  EXPECT_EQ(mgr.GetCommand(3)->GetNumber(), 3);
  // Adding: not below 1, not over an existing one.
  VStr<31> name("Five");
  EXPECT_EQ(mgr.AddCommand(0, name), nullptr);
  EXPECT_EQ(mgr.AddCommand(3, name), nullptr);
  ASSERT_NE(mgr.AddCommand(5, name), nullptr);
  mgr.RemoveCommand(5);
  EXPECT_EQ(mgr.GetCommand(5), nullptr);
  VCommand* far = mgr.AddCommand(40, name);
  ASSERT_NE(far, nullptr);
  EXPECT_EQ(mgr.GetCount(), 40);
}

TEST_F(CommandsTest, DamagedResourcesReadWholeEntriesAndCutNames) {
  // Claims five entries, holds two and a half; the second name claims 200 characters.
  std::string data = Count(5) + Entry(1, "One") + Entry(2, std::string(31, 'x'), 200) + Entry(3, "Three").substr(0, 18);
  Add(201, data);
  VCommandMgr mgr(fFile, 201);
  EXPECT_EQ(mgr.GetCount(), 2);
  ASSERT_NE(mgr.GetCommand(2), nullptr);
  EXPECT_EQ(mgr.GetCommand(2)->GetName().GetLength(), 31);
  // A number far out of reach stops the loading without harm.
  Add(202, Count(2) + Entry(INT32_MIN, "Huge") + Entry(4, "Four"));
  VCommandMgr huge(fFile, 202);
  EXPECT_LE(huge.GetCount(), 4);
  // A stored number that fits but would need gigabytes of table stops loading too; the entry
  // before it stays.
  Add(203, Count(3) + Entry(7, "Seven") + Entry(0x73800000, "Far") + Entry(8, "Eight"));
  VCommandMgr far(fFile, 203);
  EXPECT_EQ(far.GetCount(), 7);
  ASSERT_NE(far.GetCommand(7), nullptr);
  VStr<31> name("Far");
  EXPECT_EQ(far.AddCommand(INT32_MAX, name), nullptr);
  EXPECT_NE(far.AddCommand(1000, name), nullptr);
  VCommandMgr none(fFile, 999);
  EXPECT_EQ(none.GetCount(), 0);
}

TEST_F(CommandsTest, RadioGroupsSetTheirMembers) {
  Add(203, Count(2) + Entry(-5, "Colors") + Entry(9, "Other"));
  Add(204, Count(3) + Entry(6, "Red") + Entry(7, "Green") + Entry(8, "Blue"), "Colors");
  VCommandMgr mgr(fFile, 203);
  VCommand* group = mgr.GetCommand(5);
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->IsRadioGroup());
  ASSERT_EQ(group->GetMembers().size(), 3u);
  VCommand* green = mgr.GetCommand(7);
  ASSERT_NE(green, nullptr);
  EXPECT_EQ(green->GetGroup(), group);
  EXPECT_EQ(mgr.GetCount(), 9);

  green->SetLongFromControl(nullptr, 1, 1);
  EXPECT_EQ(mgr.GetCommand(6)->GetLong(), 0);
  EXPECT_EQ(green->GetLong(), 1);
  EXPECT_EQ(mgr.GetCommand(8)->GetLong(), 0);
  EXPECT_EQ(group->GetLong(), 7);
  group->SetLongFromControl(nullptr, -97, 1);
  for (int32_t n : {6, 7, 8}) EXPECT_EQ(mgr.GetCommand(n)->GetLong(), 2);
  group->SetLongFromControl(nullptr, 8, 1);
  EXPECT_EQ(mgr.GetCommand(6)->GetLong(), 0);
  EXPECT_EQ(mgr.GetCommand(8)->GetLong(), 1);
}

TEST(VCommand, ChangesTellTheBoundObjectsOnlyWhenSomethingChanged) {
  test::TestRootView root(100, 100);
  VCommand command(1, VStr<31>("Name"), false);
  auto* control = new VControl(&root);
  control->Bind(&command);
  auto* causing = new VControl(&root);
  causing->Bind(&command);
  VMenuItem item;
  item.Bind(&command);

  command.SetString(causing, VStr<31>("abc"), 0);
  EXPECT_TRUE(control->IsValueChanged());
  EXPECT_FALSE(causing->IsValueChanged());  // the cause is not told
  EXPECT_EQ(item.GetUpdateCount(), 1);
  control->ClearValueChanged();
  command.SetString(nullptr, VStr<31>("abc"), 0);  // the held text: nothing at all
  EXPECT_FALSE(control->IsValueChanged());
  EXPECT_EQ(item.GetUpdateCount(), 1);
  VStr<255> text;
  command.GetString(text);
  EXPECT_EQ(Text(text), "abc");

  command.SetLongFromControl(nullptr, 4, 0);  // a string becomes a long
  EXPECT_EQ(command.GetLong(), 4);
  EXPECT_TRUE(control->IsValueChanged());
  control->ClearValueChanged();
  command.SetLongFromControl(nullptr, 4, 0);
  EXPECT_FALSE(control->IsValueChanged());
  command.SetEnabled(false, 0);
  EXPECT_FALSE(control->IsControlEnabled());
  command.SetValueNull(nullptr, 0);
  EXPECT_TRUE(command.IsValueNull());
  // The command goes first: the bound objects forget it.
  {
    VCommand shortLived(2);
    control->Bind(&shortLived);
  }
  EXPECT_EQ(control->GetBoundCommand(), nullptr);
  root.Close();
  EXPECT_EQ(command.CountControls(), 0);
}

TEST(VCommandMgr, StandardStatesAnswerWhetherTheyChanged) {
  VCommandMgr mgr(nullptr, 0);
  for (int32_t n = 1; n <= 7; ++n) mgr.AddCommand(n, VStr<31>("c"));
  EXPECT_FALSE(mgr.SetStandardStates(0x7F, nullptr, nullptr, 0));
  VStr<31> undo("Undo typing");
  EXPECT_FALSE(mgr.SetStandardStates(0x7F, &undo, nullptr, 0));
  EXPECT_EQ(Text(mgr.GetCommand(1)->GetName()), "Undo typing");
  EXPECT_TRUE(mgr.SetStandardStates(0x05, nullptr, nullptr, 0));
  EXPECT_TRUE(mgr.GetCommand(1)->IsEnabled());
  EXPECT_FALSE(mgr.GetCommand(2)->IsEnabled());
  EXPECT_TRUE(mgr.GetCommand(3)->IsEnabled());
  EXPECT_TRUE(mgr.SetStandardStates(0x05, nullptr, nullptr, 1));
}

// A frame that takes the focus when active and notes focus changes as a listener.
class FocusFrame : public VFrame {
 public:
  FocusFrame(VView* parent, const char* name, std::vector<std::string>* log) : VFrame(parent), fName(name), fLog(log) {}
  void FocusChanged(VFrame* oldFocus, VFrame* newFocus) override {
    fLog->push_back(std::string(fName) + ":" + Name(oldFocus) + ">" + Name(newFocus));
    if (unlistenOnNotice) SetFocusListener(false);
  }
  bool CanLoseFocus() override { return !holds; }
  static std::string Name(VFrame* f) {
    auto* ff = dynamic_cast<FocusFrame*>(f);
    return ff != nullptr ? ff->fName : "-";
  }
  bool holds = false;
  bool unlistenOnNotice = false;

 private:
  const char* fName;
  std::vector<std::string>* fLog;
};

TEST(VFocusMgr, TabMovesAlongTheChainAndWraps) {
  test::TestRootView root(100, 100);
  std::vector<std::string> log;
  auto* a = new FocusFrame(&root, "A", &log);
  auto* b = new FocusFrame(&root, "B", &log);
  auto* c = new FocusFrame(&root, "C", &log);
  for (VFrame* f : {a, b, c}) f->SetActive(true);
  VFocusMgr& focus = root.Focus();
  EXPECT_EQ(a->GetFocusManager(), &focus);
  EXPECT_EQ(focus.GetFocusChain().size(), 3u);
  EXPECT_TRUE(b->RequestFocus());
  EXPECT_EQ(b->GetFocusedFrame(), b);
  const VKeySwitch tab(0, kKeyTypeTab), shiftTab(0, kKeyTypeTab, false, false, true);
  EXPECT_EQ(focus.HandleKey(tab, true), 0);
  EXPECT_EQ(focus.GetFocusedFrame(), c);
  EXPECT_EQ(focus.HandleKey(tab, true), 0);
  EXPECT_EQ(focus.GetFocusedFrame(), a);  // wraps
  EXPECT_EQ(focus.HandleKey(shiftTab, true), 0);
  EXPECT_EQ(focus.GetFocusedFrame(), b);  // shift-tab moves forward too
  EXPECT_TRUE(b->HasFocus());
  EXPECT_FALSE(a->HasFocus());
  // Only B can take the focus: tab keeps it and answers 1.
  a->SetActive(false);
  c->SetVisible(false);
  EXPECT_EQ(focus.HandleKey(tab, true), 1);
  EXPECT_EQ(focus.GetFocusedFrame(), b);
  // Other keys are not the manager's; a tab that may not leave an area: 2, or 3 with shift.
  EXPECT_EQ(focus.HandleKey(VKeySwitch(u'x', 'X'), true), 1);
  EXPECT_EQ(focus.HandleKey(shiftTab, false), 3);
  EXPECT_EQ(focus.GetFocusedFrame(), nullptr);
  // A frame that refuses to lose the focus keeps it.
  EXPECT_TRUE(b->RequestFocus());
  b->holds = true;
  EXPECT_FALSE(a->RequestFocus());
  EXPECT_EQ(focus.HandleKey(tab, false), 1);
  EXPECT_EQ(focus.GetFocusedFrame(), b);
  b->holds = false;
}

TEST(VFocusMgr, DeletingTheFocusedFrameLeavesNoFocusOrDefaultFocus) {
  test::TestRootView root(100, 100);
  std::vector<std::string> log;
  auto* a = new FocusFrame(&root, "A", &log);
  auto* b = new FocusFrame(&root, "B", &log);
  a->SetActive(true);
  b->SetActive(true);
  b->MakeDefaultFocus();
  b->SetFocusListener(true);
  EXPECT_EQ(a->GetDefaultFocus(), b);
  EXPECT_TRUE(b->RequestFocus());
  EXPECT_TRUE(b->RequestFocus());  // already focused: no message
  delete b;
  VFocusMgr& focus = root.Focus();
  EXPECT_EQ(focus.GetFocusedFrame(), nullptr);
  EXPECT_EQ(focus.GetDefaultFocus(), nullptr);
  EXPECT_EQ(focus.GetFocusChain().size(), 1u);
  EXPECT_TRUE(focus.GetListeners().empty());
  EXPECT_EQ(a->GetFocusedFrame(), nullptr);
  focus.EnsureFocus();
  EXPECT_EQ(focus.GetFocusedFrame(), a);
}

TEST(VFocusMgr, AListenerThatLeavesDuringANoticeGetsNoMore) {
  test::TestRootView root(100, 100);
  std::vector<std::string> log;
  auto* a = new FocusFrame(&root, "A", &log);
  auto* b = new FocusFrame(&root, "B", &log);
  auto* c = new FocusFrame(&root, "C", &log);
  for (FocusFrame* f : {a, b, c}) {
    f->SetActive(true);
    f->SetFocusListener(true);
  }
  a->unlistenOnNotice = true;
  EXPECT_TRUE(b->RequestFocus());
  EXPECT_EQ(log, (std::vector<std::string>{"A:->B", "B:->B", "C:->B"}));
  log.clear();
  EXPECT_TRUE(c->RequestFocus());
  EXPECT_EQ(log, (std::vector<std::string>{"B:B>C", "C:B>C"}));
  VFocusMgr& focus = root.Focus();
  focus.Deactivate();
  EXPECT_EQ(focus.GetFocusedFrame(), nullptr);
  EXPECT_EQ(VFocusMgr::GetCurrent(), nullptr);
  focus.Activate();
  EXPECT_EQ(VFocusMgr::GetCurrent(), &focus);
}

}  // namespace
}  // namespace oldmosa
