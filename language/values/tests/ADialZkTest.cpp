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
  void SendDialogFormEvent(oldmosa::VDialogContext*, int32_t event) override { events.push_back(event); }
  std::vector<int32_t> events;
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
