#include "language/values/dialogs/ADialZk.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/base/system/HeadlessDialogs.h"
#include "core/base/system/StructureServices.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "language/values/tests/ValuesTestSupport.h"
#include "platform/mosa/ui/VAlert.h"
#include "platform/wm/KeyCodes.h"
#include "platform/wm/WindowServer.h"

namespace {

// Passes every call on to the headless runtime and records the form events sent.
class EventRecordingRuntime : public oldmosa::IDialogContextRuntime {
 public:
  explicit EventRecordingRuntime(oldmosa::IDialogContextRuntime& inner) : fInner(inner) {}
  oldmosa::VDialogContext* NewDialogContext(WindowRef parent) override { return fInner.NewDialogContext(parent); }
  void SetDialogTextVariable(oldmosa::VDialogContext* c, const char* n, const mosa::VString& t) override {
    fInner.SetDialogTextVariable(c, n, t);
  }
  void SetDialogStringVariable(oldmosa::VDialogContext* c, const char* n, const uint8_t* t) override {
    fInner.SetDialogStringVariable(c, n, t);
  }
  void GetDialogStringVariable(oldmosa::VDialogContext* c, const char* n, uint8_t* t) override {
    fInner.GetDialogStringVariable(c, n, t);
  }
  bool OpenDialogWindow(oldmosa::VDialogContext* c, const char* formName) override {
    return fInner.OpenDialogWindow(c, formName);
  }
  bool RunModalDialogStep(oldmosa::VDialogContext* c, uint8_t* hit, int16_t* cancelled) override {
    return fInner.RunModalDialogStep(c, hit, cancelled);
  }
  void DisposeDialogContext(oldmosa::VDialogContext* c) override {
    ++disposed;
    fInner.DisposeDialogContext(c);
  }
  void SendDialogFormEvent(oldmosa::VDialogContext* c, int32_t event) override {
    events.push_back(event);
    fInner.SendDialogFormEvent(c, event);
  }
  bool OpenDialogWindow(oldmosa::VDialogContext* c, const char* formName, const Rect& r, int16_t modal, int16_t kind,
                        int32_t options) override {
    openOptions.push_back(options);
    return fInner.OpenDialogWindow(c, formName, r, modal, kind, options);
  }
  bool RunModalDialogStep(oldmosa::VDialogContext* c, uint8_t* hit, int16_t* cancelled,
                          const oldmosa::DialogFormEventFilter& filter) override {
    return fInner.RunModalDialogStep(c, hit, cancelled, filter);
  }
  void HandleDialogEvent(oldmosa::VDialogContext* c, const EventRecord& e, uint8_t* hit, bool* wasHit,
                         const oldmosa::DialogFormEventFilter& filter) override {
    fInner.HandleDialogEvent(c, e, hit, wasHit, filter);
  }
  void RegisterDialogContext(oldmosa::VDialogContext* c, oldmosa::ModelessDialogEventHandler h) override {
    fInner.RegisterDialogContext(c, std::move(h));
  }
  bool DispatchDialogWindowEvent(WindowRef w, const EventRecord& e) override {
    return fInner.DispatchDialogWindowEvent(w, e);
  }
  WindowRef GetDialogWindow(oldmosa::VDialogContext* c) override { return fInner.GetDialogWindow(c); }
  void BeginDialogUpdate(oldmosa::VDialogContext* c) override { fInner.BeginDialogUpdate(c); }
  void EndDialogUpdate(oldmosa::VDialogContext* c) override { fInner.EndDialogUpdate(c); }
  bool GetDialogCancelMark(oldmosa::VDialogContext* c) override { return fInner.GetDialogCancelMark(c); }
  void SetDialogCancelMark(oldmosa::VDialogContext* c, bool m) override { fInner.SetDialogCancelMark(c, m); }
  bool GetDialogCloseMark(oldmosa::VDialogContext* c) override { return fInner.GetDialogCloseMark(c); }
  void SetDialogCloseMark(oldmosa::VDialogContext* c, bool m) override { fInner.SetDialogCloseMark(c, m); }
  bool GetDialogObjectEnabled(oldmosa::VDialogContext* c, const char* o, bool* e) override {
    return fInner.GetDialogObjectEnabled(c, o, e);
  }
  void SetDialogObjectEnabled(oldmosa::VDialogContext* c, const char* o, bool e) override {
    enabledChanges.push_back(std::string(o) + (e ? "+" : "-"));
    fInner.SetDialogObjectEnabled(c, o, e);
  }
  void SetDialogTextArray(oldmosa::VDialogContext*, const char* name, const std::vector<mosa::VString>& elements) override {
    auto& texts = textArrays[name];
    texts.clear();
    for (const mosa::VString& e : elements) texts.push_back(e.ToUTF8());
  }
  void SetDialogTextArraySelection(oldmosa::VDialogContext*, const char* name, int32_t selected) override {
    selections[name] = selected;
  }
  void SetDialogWordArray(oldmosa::VDialogContext*, const char* name, const std::vector<int16_t>& elements) override {
    wordArrays[name] = elements;
  }
  std::vector<int32_t> events;
  std::vector<int32_t> openOptions;
  std::vector<std::string> enabledChanges;
  std::map<std::string, std::vector<std::string>> textArrays;
  std::map<std::string, int32_t> selections;
  std::map<std::string, std::vector<int16_t>> wordArrays;
  int disposed = 0;

 private:
  oldmosa::IDialogContextRuntime& fInner;
};

// Keeps the dialog running the first time OK ends it.
class KeepOnceDialog : public ADialZk {
 public:
  KeepOnceDialog() : ADialZk("areyousur") {}
  int32_t ObjectHit(int32_t page, const uint8_t* name, bool cancelled, bool& done) override {
    hits.emplace_back(reinterpret_cast<const char*>(name + 1), name[0]);
    if (IsHit("bOK") && ++okCount == 1) done = false;
    return int32_t(hits.size()) * 10;
  }
  void MenuChoice(int16_t menu, int16_t item, uint16_t modifiers) override { choices.push_back({menu, item}); }
  std::vector<std::string> hits;
  int okCount = 0;
  std::vector<std::pair<int16_t, int16_t>> choices;
};

class ADialZkTest : public values_test::ValuesTest {
 protected:
  void SetUp() override {
    ValuesTest::SetUp();
    wm::WindowServer::shared().reset();
    wm::WindowServer::shared().setOverrunLimit(10000);
    mosa::VAlert::SetEchoToStandardError(false);
    mosa::VAlert::SetLogSink([](const std::string&) {});
    oldmosa::SetDialogContextRuntime(&runtime_);
  }
  void TearDown() override {
    oldmosa::SetDialogContextRuntime(nullptr);
    mosa::VAlert::SetLogSink(nullptr);
    mosa::VAlert::SetEchoToStandardError(true);
    wm::WindowServer::shared().reset();
    ValuesTest::TearDown();
  }
  static wm::InputScript Return() { return wm::InputScript().key(0x0D, wm::kVK_Return); }
  EventRecordingRuntime runtime_{oldmosa::GetDialogContextRuntime()};
};

TEST_F(ADialZkTest, ObjectHitThatClearsDoneKeepsTheLoopRunning) {
  {
    KeepOnceDialog dialog;
    wm::WindowServer::shared().runScript(Return().key(0x0D, wm::kVK_Return));
    EXPECT_EQ(dialog.Run(), 20);
    EXPECT_EQ(dialog.hits, (std::vector<std::string>{"bOK", "bOK"}));
    EXPECT_FALSE(dialog.IsHit("bOK"));  // only while handling
  }
  EXPECT_EQ(runtime_.disposed, 1);

  // Cancelling answers 0 whatever ObjectHit returned.
  KeepOnceDialog cancelled;
  wm::WindowServer::shared().runScript(wm::InputScript().key(0x1B, wm::kVK_Escape));
  EXPECT_EQ(cancelled.Run(), 0);
  EXPECT_EQ(cancelled.hits, std::vector<std::string>{"bCancel"});

  // A form that does not exist opens nothing and runs nothing.
  class Missing : public ADialZk {
   public:
    Missing() : ADialZk("NoSuchForm") {}
  } missing;
  EXPECT_EQ(missing.Run(), 0);
}

TEST_F(ADialZkTest, ModelessMenuChoicesGoToTheFormOrToMenuChoice) {
  KeepOnceDialog dialog;
  ASSERT_TRUE(dialog.OpenModeless("areyousur"));
  struct Case {
    int16_t menu, item;
    bool toForm;
  } cases[] = {{259, 3, true}, {259, 9, false}, {262, 1, true}, {262, 8, true}, {260, 3, false}, {259, 0, false}};
  for (const Case& c : cases) {
    runtime_.events.clear();
    dialog.choices.clear();
    dialog.RouteModelessMenuChoice(c.menu, c.item, 0);
    if (c.toForm) {
      EXPECT_EQ(runtime_.events, std::vector<int32_t>{ADialZk::kEditCommandEvent}) << c.menu << "," << c.item;
      EXPECT_TRUE(dialog.choices.empty());
    } else {
      EXPECT_TRUE(runtime_.events.empty()) << c.menu << "," << c.item;
      EXPECT_EQ(dialog.choices, (std::vector<std::pair<int16_t, int16_t>>{{c.menu, c.item}}));
    }
  }
  // Form event 18 passes the last menu choice on; 17 marks the close.
  dialog.choices.clear();
  dialog.SetLastMenuChoice(300, 2);
  EXPECT_EQ(dialog.HandleFormEvent(nullptr, nullptr, ADialZk::kMenuEvent, 0), 1);
  EXPECT_EQ(dialog.choices, (std::vector<std::pair<int16_t, int16_t>>{{300, 2}}));
}

// A modeless dialog that records what reaches it and tells when it is destroyed.
class ModelessDialog : public ADialZk {
 public:
  explicit ModelessDialog(bool* destroyed, const char* form = "areyousur") : ADialZk(form), fDestroyed(destroyed) {}
  ~ModelessDialog() override { *fDestroyed = true; }
  int32_t ObjectHit(int32_t page, const uint8_t* name, bool cancelled, bool& done) override {
    hits.emplace_back(reinterpret_cast<const char*>(name + 1), name[0]);
    if (keepOpen && IsHit("bOK")) done = false;
    return int32_t(hits.size());
  }
  void MenuChoice(int16_t menu, int16_t item, uint16_t modifiers) override { choices.push_back({menu, item}); }
  int32_t HandleFormEvent(void* o, void* d, int32_t code, int32_t flag) override {
    formEvents.push_back(code);
    return ADialZk::HandleFormEvent(o, d, code, flag);
  }
  std::vector<std::string> hits;
  std::vector<std::pair<int16_t, int16_t>> choices;
  std::vector<int32_t> formEvents;
  bool keepOpen = false;

 private:
  bool* fDestroyed;
};

// A menu-bar click whose choice the tool bar already knows (the event carries it).
EventRecord MenuBarClick(int16_t menu, int16_t item) {
  return EventRecord{mouseDown, MacFourCC("Tool"), uint32_t(menu) << 16 | uint16_t(item), Point{2, 60}, 0};
}

TEST_F(ADialZkTest, ModelessWindowEventsReachTheDialog) {
  bool destroyed = false;
  auto* dialog = new ModelessDialog(&destroyed);
  ASSERT_TRUE(dialog->OpenModeless("areyousur"));
  EXPECT_EQ(runtime_.openOptions, std::vector<int32_t>{4});
  WindowRef window = runtime_.GetDialogWindow(dialog->GetDialogContext());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(ADialZk::FromWindow(window), dialog);  // the window's reference value and kind
  EXPECT_EQ(GetWindowKind(window), ADialZk::kDialogWindowKind);

  // Menu-bar clicks: the editing items go to the form as event 36, others to MenuChoice.
  EXPECT_TRUE(runtime_.DispatchDialogWindowEvent(window, MenuBarClick(259, 3)));
  EXPECT_EQ(runtime_.events, std::vector<int32_t>{ADialZk::kEditCommandEvent});
  EXPECT_EQ(dialog->formEvents, std::vector<int32_t>{});  // no filter outside event handling yet
  EXPECT_TRUE(runtime_.DispatchDialogWindowEvent(window, MenuBarClick(259, 9)));
  EXPECT_EQ(dialog->choices, (std::vector<std::pair<int16_t, int16_t>>{{259, 9}}));

  // An object hit: ObjectHit runs inside an update (the refresh reaches the form through the
  // filter); clearing the done flag keeps the dialog.
  dialog->keepOpen = true;
  EventRecord ret{keyDown, 0x240D, 0, Point{0, 0}, 0};
  EXPECT_TRUE(runtime_.DispatchDialogWindowEvent(window, ret));
  EXPECT_EQ(dialog->hits, std::vector<std::string>{"bOK"});
  EXPECT_EQ(dialog->formEvents, std::vector<int32_t>{32});
  EXPECT_FALSE(destroyed);
  // Escape ends it: the close mark destroys the dialog, which closes its window.
  dialog->keepOpen = false;
  EventRecord escape{keyDown, 0x351B, 0, Point{0, 0}, 0};
  EXPECT_TRUE(runtime_.DispatchDialogWindowEvent(window, escape));
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(runtime_.disposed, 1);
  EXPECT_FALSE(runtime_.DispatchDialogWindowEvent(window, escape));  // no longer registered
}

TEST_F(ADialZkTest, ModalLoopPassesFormEventsToTheDialog) {
  bool destroyed = false;
  {
    ModelessDialog dialog(&destroyed, "attention");  // run modally here
    Rect box{};
    ASSERT_TRUE(oldmosa::GetHeadlessDialogObjectBounds("attention", "bNoMore", &box));
    // A check box hit ends nothing: ObjectHit runs inside an update whose refresh (32) reaches
    // the dialog through the step's event filter. Then Return ends the dialog.
    wm::WindowServer::shared().runScript(
        wm::InputScript().click((box.left + box.right) / 2, (box.top + box.bottom) / 2).key(0x0D, wm::kVK_Return));
    EXPECT_EQ(dialog.Run(), 2);
    EXPECT_EQ(dialog.hits, (std::vector<std::string>{"bNoMore", "bOK"}));
    EXPECT_EQ(dialog.formEvents, std::vector<int32_t>{32});

    dialog.SetControlEnabled("bOK", false);
    dialog.SetControlEnabled("bOK", false);  // unchanged: not sent again
    dialog.SetControlEnabled("bMissing", true);
    EXPECT_EQ(runtime_.enabledChanges, std::vector<std::string>{"bOK-"});
  }
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(runtime_.openOptions, std::vector<int32_t>{0});
}

std::vector<uint8_t> SizeTable(std::initializer_list<std::tuple<int16_t, int16_t, std::string>> entries) {
  // Numbers in native order, as the resource layer delivers them.
  const int16_t count = int16_t(entries.size());
  std::vector<uint8_t> data(2);
  std::memcpy(data.data(), &count, 2);
  for (const auto& [w, h, name] : entries) {
    for (int16_t v : {w, h}) {
      uint8_t b[2];
      std::memcpy(b, &v, 2);
      data.insert(data.end(), b, b + 2);
    }
    std::vector<uint8_t> field(32, 0);
    field[0] = uint8_t(name.size());
    std::copy(name.begin(), name.end(), field.begin() + 1);
    data.insert(data.end(), field.begin(), field.end());
  }
  return data;
}

TEST_F(ADialZkTest, StandardSizeWithinFive) {
  std::vector<uint8_t> data = SizeTable({{612, 792, "US Letter"}, {595, 842, "A4"}});
  struct Case {
    int16_t w, h;
    const char* name;  // null: none
  } cases[] = {{612, 792, "US Letter"}, {617, 787, "US Letter"}, {618, 792, nullptr}, {612, 798, nullptr},
               {590, 847, "A4"},        {589, 842, nullptr}};
  for (const Case& c : cases) {
    std::string name;
    EXPECT_EQ(FindStandardSizeName(data.data(), int32_t(data.size()), c.w, c.h, name), c.name != nullptr)
        << c.w << "x" << c.h;
    if (c.name != nullptr) EXPECT_EQ(name, c.name);
  }
  // A table cut short is read no further.
  std::string name;
  EXPECT_FALSE(FindStandardSizeName(data.data(), int32_t(data.size()) - 2, 595, 842, name));
  EXPECT_FALSE(FindStandardSizeName(data.data(), 1, 612, 792, name));
  // Without the resource: item 29 of list 852 ("STR# 852,29" when the list is missing too).
  char out[64];
  GetStandardSizeName(612, 792, out, sizeof out);
  EXPECT_EQ(std::string(out), "STR# 852,29");
}

TEST_F(ADialZkTest, FieldNumbersAndMasks) {
  oldmosa::VDBZkTableProxy proxy;
  proxy.AppendField(mosa::VString("a"));
  proxy.AppendDeletedField();
  proxy.AppendField(mosa::VString("c"));
  const bool expected[] = {false, true, false, true, false};
  for (int32_t f = 0; f <= 4; ++f) EXPECT_EQ(IsValidFieldNumber(&proxy, f), expected[f]) << f;
  EXPECT_FALSE(IsValidFieldNumber(nullptr, 1));

  // A 10 x 2 mask: row 0 has pixels 0 and 9, row 1 pixel 7.
  const uint8_t bits[] = {0x80, 0x40, 0x01, 0x00};
  DialogMask mask{Rect{5, 10, 7, 20}, 2, bits};
  Point origin{100, 200};  // v, h
  struct Case {
    int16_t v, h;
    bool hit;
  } cases[] = {{105, 210, true},  {105, 219, true}, {106, 217, true}, {105, 211, false},
               {106, 210, false}, {107, 210, false}, {105, 220, false}, {104, 210, false}};
  for (const Case& c : cases) EXPECT_EQ(HitTestMask(Point{c.v, c.h}, mask, origin), c.hit) << c.v << "," << c.h;
}

class Relations : public IRelationStructure {
 public:
  int16_t CountFields(int16_t table) override { return int16_t(links[table].size()); }
  int16_t GetRelatedTable(int16_t table, int16_t field) override { return links[table][size_t(field - 1)]; }
  bool MayFollowManual(int16_t table, int16_t field) override { return !(table == blockedTable && field == 1); }
  std::map<int16_t, std::vector<int16_t>> links;  // per table, the table each field leads to
  int16_t blockedTable = 0;
};

TEST_F(ADialZkTest, RelationFieldsThroughOtherTablesAndCycles) {
  Relations r;
  // 1 -> 2 (field 2), 2 -> 3 -> 1 (a cycle), 3 -> 4 (field 2).
  r.links = {{1, {0, 2}}, {2, {3}}, {3, {1, 4}}, {4, {}}, {5, {}}};
  std::vector<int16_t> visited;
  EXPECT_EQ(FindRelationField(r, 1, 4, false, visited), 2);
  visited.clear();
  EXPECT_EQ(FindRelationField(r, 1, 5, false, visited), -1);  // cycle walked once, target unreachable
  EXPECT_EQ(visited.size(), 4u);
  visited.clear();
  EXPECT_EQ(FindRelationField(r, 3, 4, false, visited), 2);
  // Manual flag: a relation the table context refuses is not followed.
  r.blockedTable = 2;
  visited.clear();
  EXPECT_EQ(FindRelationField(r, 1, 4, true, visited), -1);
  visited.clear();
  EXPECT_EQ(FindRelationField(r, 1, 4, false, visited), 2);
}

}  // namespace
