// Dialogs run from forms, dialog contexts and dialog variables over a fake form context and the
// window server's scripted user.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/base/system/Alerts.h"
#include "core/base/system/ToolboxHost.h"
#include "platform/mosa/ui/VAlert.h"
#include "language/runtime/dialogs/DialogContexts.h"
#include "language/runtime/dialogs/DialogVariables.h"
#include "language/runtime/dialogs/ZkDialogs.h"
#include "language/runtime/CommandServices.h"
#include "language/runtime/ProcessMenuBars.h"
#include "language/runtime/tests/RuntimeTestSupport.h"
#include "language/values/ArrayValues.h"
#include "platform/mac/files/FileManager.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"
#include "platform/wm/KeyCodes.h"
#include "platform/wm/WindowServer.h"

using namespace runtime_test;

namespace {

// A form runtime stand-in: forms "Form" and "Other"; Return accepts through "bOK", Escape
// cancels, 'r' resizes the window, 'h' hits "bHit" without ending.
class FakeForm : public oldmosa::VZkFormContext {
 public:
  bool LoadForm(oldmosa::VZkDatabase*, const mosa::VString& name, mosa::VString& formName) override {
    if (!forms.count(name.ToUTF8())) return false;
    loaded = true;
    formName = name;
    return true;
  }
  bool HasForm() const override { return loaded; }
  bool DispatchWindowEvent(const EventRecord& event) override {
    seen.push_back({done, accepted});
    if (currentFilter != nullptr) (*currentFilter)(nullptr, nullptr, event.what, 0);
    if (event.what != keyDown && event.what != autoKey) return true;
    const char c = char(event.message & charCodeMask);
    auto hit = [&](const char* name) {
      hitName[0] = uint8_t(std::strlen(name));
      std::memcpy(hitName + 1, name, hitName[0]);
    };
    if (c == '\r') {
      done = accepted = true;
      hit("bOK");
    } else if (c == 0x1B) {
      done = true;
      accepted = false;
    } else if (c == 'r') {
      SizeWindow(window, 300, 250, true);
    } else if (c == 'h') {
      hit("bHit");
    }
    return true;
  }
  void SendEvent(int16_t kind, uint32_t) override { sent.push_back(kind); }
  void GetFormSize(int16_t& w, int16_t& h) const override {
    w = 200;
    h = 100;
  }
  bool GetFormTitle(mosa::VString& title) const override {
    title = mosa::VString("Form title");
    return true;
  }

  bool loaded = false;
  std::set<std::string> forms{"Form", "Other", "CLIPBOARD"};
  std::vector<std::pair<bool, bool>> seen;
  std::vector<int16_t> sent;
};

oldmosa::VZkFormContext* MakeFakeForm(DialogContext*) { return new FakeForm; }

// Window services with a fixed screen that record the windows they make.
class RecordingServices : public IDialogWindowServices {
 public:
  struct Made {
    Rect rect;
    std::string title;
    int16_t kind, level;
    WindowRef parent;
    int32_t options;
  };
  WindowRef CreateWindowOfType(const Rect& rect, const mosa::VString& title, int16_t kind, int16_t level,
                               WindowRef parent, int32_t options) override {
    made.push_back({rect, title.ToUTF8(), kind, level, parent, options});
    return IDialogWindowServices::CreateWindowOfType(rect, title, kind, level, parent, options);
  }
  int16_t GetRegisteredLevel(WindowRef window) override { return window == levelThree ? 3 : -1; }
  Rect GetMainScreenArea() override { return Rect{0, 0, 768, 1024}; }
  int16_t GetMenuBarHeight() override { return 20; }
  int16_t GetToolBarHeight() override { return toolbar; }
  bool GetSavedGeometry(const mosa::VString& name, Rect& bounds) override {
    auto found = saved.find(name.ToUTF8());
    if (found == saved.end()) return false;
    bounds = found->second;
    return true;
  }
  void SaveGeometry(const mosa::VString& name, const Rect& bounds) override { saved[name.ToUTF8()] = bounds; }

  std::map<std::string, Rect> saved;

  std::vector<Made> made;
  WindowRef levelThree = nullptr;
  int16_t toolbar = 0;
};

uint32_t gTicks = 0;
uint32_t TestTicks() { return gTicks; }

class DialogsTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    wm::WindowServer::shared().reset();
    wm::WindowServer::shared().setOverrunLimit(200);
    InstallDialogRuntime(MakeFakeForm);
    SetDialogWindowServices(&fServices);
    fRoot = MakeRoot(fDb);
    fContext = MakeContext(fRoot);
  }
  void TearDown() override {
    SetDialogTickSource(nullptr);
    SetDialogWindowServices(nullptr);
    RemoveDialogRuntime();
    if (fContext != nullptr) fContext->Release();
    if (fDb.root != nullptr) fDb.root->Release();
    RuntimeTest::TearDown();
  }
  void Keys(const std::string& keys) {
    for (char c : keys) {
      PostEvent(keyDown, uint8_t(c));
    }
  }
  VZkFormDialog* Make(oldmosa::IZkDialogDelegate* delegate) {
    return VZkFormDialog::Create(Db(&fDb), fContext, mosa::VString("Form"), delegate);
  }
  static FakeForm* Form(VZkFormDialog* d) { return static_cast<FakeForm*>(d->GetFormContext()); }

  FakeDatabase fDb{"host"};
  VDBLanguageRoot* fRoot = nullptr;
  VDBLanguageContext* fContext = nullptr;
  RecordingServices fServices;
};

struct Recorder : oldmosa::IZkDialogDelegate {
  std::vector<std::string> calls;
  int32_t cancelRefusals = 0;
  bool closeFromHit = false;
  int32_t clickCount = 0;
  void DialogCreated(oldmosa::VZkDialog*) override { calls.push_back("created"); }
  void DialogOpened(oldmosa::VZkDialog*) override { calls.push_back("opened"); }
  bool CanCancel(oldmosa::VZkDialog*) override {
    calls.push_back("canCancel");
    return cancelRefusals-- <= 0;
  }
  void ObjectHit(oldmosa::VZkDialog* dialog, void*, const mosa::VString& name) override {
    calls.push_back("hit " + name.ToUTF8());
    if (closeFromHit) dialog->Close(0);
  }
  void ObjectClicked(oldmosa::VZkDialog*, void*, const oldmosa::VZkMouseEvent& event) override {
    clickCount = event.clickCount;
  }
  void CloseBoxClicked(oldmosa::VZkDialog*) override { calls.push_back("closeBox"); }
  void Idle(oldmosa::VZkDialog*) override { calls.push_back("idle"); }
  void DialogAccepted(oldmosa::VZkDialog*) override { calls.push_back("accepted"); }
  void DialogCancelled(oldmosa::VZkDialog*) override { calls.push_back("cancelled"); }
  void DialogClosed(oldmosa::VZkDialog*) override { calls.push_back("closed"); }
  void DialogReleased(oldmosa::VZkDialog*) override { calls.push_back("released"); }
};

TEST_F(DialogsTest, ADelegateOverridingNothingRunsAndTheCloseBoxAccepts) {
  oldmosa::IZkDialogDelegate plain;
  VZkFormDialog* d = Make(&plain);
  ASSERT_NE(d, nullptr);
  d->OpenWithStyle(1, nullptr, 0, 0);
  ASSERT_NE(d->GetWindowRef(), nullptr);
  Keys("h\r");
  d->RunModal();
  EXPECT_TRUE(d->IsAccepted());
  EXPECT_FALSE(d->IsCancelled());
  // Menu choices go to the standard handling (none here); other form events answer true.
  EventRecord menu{};
  menu.message = (300u << 16) | 2;
  EXPECT_FALSE(d->HandleFormEvent(18, nullptr, &menu));
  EXPECT_TRUE(d->HandleFormEvent(11, nullptr, nullptr));
  d->Close(0);
  EXPECT_EQ(d->GetWindowRef(), nullptr);
  d->Release();

  // The close box: nobody handles it, so the form ends accepted and event 22 follows.
  Recorder rec;
  d = Make(&rec);
  ASSERT_NE(d, nullptr);
  d->OpenWithStyle(1, nullptr, 0, 0);
  EXPECT_FALSE(d->DelegateHandlesCloseBox());
  d->HandleCloseBox();
  EXPECT_TRUE(d->IsAccepted());
  EXPECT_EQ(rec.calls.back(), "closeBox");
  VZkFormDialog* ptr = d;
  oldmosa::VZkDialog* base = ptr;
  oldmosa::VZkDialog::CloseAndRelease(&base, 0);
  EXPECT_EQ(base, nullptr);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"created", "opened", "closeBox", "accepted", "closed", "released"}));
}

TEST_F(DialogsTest, CanCancelRefusingKeepsTheModalLoopRunningWithFlagsCleared) {
  Recorder rec;
  rec.cancelRefusals = 1;
  VZkFormDialog* d = Make(&rec);
  ASSERT_NE(d, nullptr);
  d->OpenWithStyle(1, nullptr, 0, 0);
  Keys(std::string(1, char(0x1B)) + "x" + std::string(1, char(0x1B)));
  d->RunModal();
  EXPECT_TRUE(d->IsCancelled());
  // The refusal cleared done and accepted: the next event found the form running.
  const auto& seen = Form(d)->seen;
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[1], std::make_pair(false, false));
  EXPECT_EQ(std::count(rec.calls.begin(), rec.calls.end(), "canCancel"), 2);
  // RunModal on a dialog already done returns at once.
  const size_t before = seen.size();
  d->RunModal();
  EXPECT_EQ(Form(d)->seen.size(), before);
  d->Close(0);
  d->Release();
}

TEST_F(DialogsTest, CloseFromADelegateNotificationDuringAModalStepIsRefused) {
  Recorder rec;
  rec.closeFromHit = true;
  VZkFormDialog* d = Make(&rec);
  ASSERT_NE(d, nullptr);
  d->OpenWithStyle(1, nullptr, 0, 0);
  Keys("h\r");
  d->RunModal();
  EXPECT_TRUE(d->IsAccepted());
  EXPECT_EQ(d->GetDialogContext()->closed, 0);  // every Close from the hits was refused
  EXPECT_NE(d->GetWindowRef(), nullptr);
  EXPECT_EQ(std::count(rec.calls.begin(), rec.calls.end(), "closed"), 0);
  d->Close(0);
  EXPECT_EQ(d->GetDialogContext()->closed, 1);
  d->Release();
}

TEST_F(DialogsTest, IdleTimerIntervalsAndAWrappedTickCounter) {
  Recorder rec;
  VZkFormDialog* d = Make(&rec);
  ASSERT_NE(d, nullptr);
  SetDialogTickSource(TestTicks);
  auto idles = [&] { return std::count(rec.calls.begin(), rec.calls.end(), "idle"); };
  gTicks = 100;
  d->SetIdleTimer(0);
  EXPECT_FALSE(d->CheckIdleTimer());
  d->SetIdleTimer(-1);
  EXPECT_TRUE(d->CheckIdleTimer());
  EXPECT_TRUE(d->CheckIdleTimer());
  EXPECT_EQ(idles(), 2);
  // Interval 10 started near the top of the counter; the counter wraps.
  gTicks = 0xFFFFFFF0u;
  d->SetIdleTimer(10);
  gTicks = 0xFFFFFFF5u;
  EXPECT_FALSE(d->CheckIdleTimer());
  gTicks = 0xFFFFFFFFu;
  EXPECT_TRUE(d->CheckIdleTimer());
  gTicks = 3;  // wrapped: the distance in whichever direction is non-negative
  EXPECT_TRUE(d->CheckIdleTimer());
  EXPECT_EQ(idles(), 4);
  d->StopIdleTimer();
  EXPECT_FALSE(d->CheckIdleTimer());
  d->Release();
}

TEST_F(DialogsTest, FormEventsReachTheirDelegateOperations) {
  Recorder rec;
  VZkFormDialog* d = Make(&rec);
  ASSERT_NE(d, nullptr);
  EventRecord click{};
  click.where = Point{40, 30};
  click.modifiers = 0x0200;
  d->HandleFormEvent(13, nullptr, &click);
  EXPECT_EQ(rec.clickCount, 2);
  d->HandleFormEvent(4, nullptr, &click);
  EXPECT_EQ(rec.clickCount, 1);
  // Without a delegate nothing is called and the menu goes unhandled.
  VZkFormDialog* bare = Make(nullptr);
  ASSERT_NE(bare, nullptr);
  EXPECT_FALSE(bare->HandleFormEvent(18, nullptr, &click));
  EXPECT_TRUE(bare->HandleFormEvent(13, nullptr, &click));
  bare->Release();
  d->Release();
}

TEST_F(DialogsTest, CreateFindsTheFormOrGivesNull) {
  EXPECT_EQ(VZkFormDialog::Create(nullptr, fContext, mosa::VString("Form"), nullptr), nullptr);
  EXPECT_EQ(VZkFormDialog::Create(Db(&fDb), fContext, mosa::VString("Missing"), nullptr), nullptr);
  // Through the core classes' entry point.
  oldmosa::VZkDialog* d = oldmosa::VZkDialog::CreateInDatabase(Db(&fDb), mosa::VString("Other"), nullptr);
  ASSERT_NE(d, nullptr);
  d->SetName(mosa::VString("named"));
  d->OpenWithStyle(0, nullptr, 0, 0);  // modeless: registered
  VZkFormDialog* found = VZkFormDialog::FindByName(mosa::VString("named"));
  EXPECT_EQ(found, d);
  if (found) found->Release();
  oldmosa::VZkDialog::CloseAndRelease(&d, 0);
  EXPECT_EQ(GetDialogContextListHead(), nullptr);
}

TEST_F(DialogsTest, ShowingTheClipboardTwiceBringsTheOpenOneForward) {
  SetProgramDialogDatabase(Db(&fDb));
  ShowClipboardWindow();
  VZkFormDialog* first = VZkFormDialog::FindByName(mosa::VString("CLIPBOARD"));
  ASSERT_NE(first, nullptr);
  const size_t windows = fServices.made.size();
  // Another window in front, then ask again: the same dialog comes forward, no second one.
  oldmosa::VZkDialog* other = oldmosa::VZkDialog::CreateInDatabase(Db(&fDb), mosa::VString("Other"), nullptr);
  ASSERT_NE(other, nullptr);
  other->OpenWithStyle(0, nullptr, 0, 0);
  EXPECT_NE(FrontWindow(), first->GetWindowRef());
  ShowClipboardWindow();
  EXPECT_EQ(fServices.made.size(), windows + 1);  // only the other dialog's window was made
  EXPECT_EQ(FrontWindow(), first->GetWindowRef());
  oldmosa::VZkDialog::CloseAndRelease(&other, 0);
  oldmosa::VZkDialog* clipboard = first;  // FindByName's reference
  oldmosa::VZkDialog::CloseAndRelease(&clipboard, 0);
  EXPECT_EQ(GetDialogContextListHead(), nullptr);
  SetProgramDialogDatabase(nullptr);
}

// ---- Dialog contexts

TEST_F(DialogsTest, SheetKindsTitlesAndLevels) {
  struct Case {
    int16_t kind, modality;
    int16_t madeKind, madeLevel;
    bool sheet;
    std::string title;
  } cases[] = {
      {720, 3, 2, 2, true, ""},
      {722, 3, 2, 2, true, "Form title"},
      {720, 1, 1984, -1, false, ""},
      {5, 2, 5, 3, false, "Form title"},
  };
  for (const Case& c : cases) {
    fServices.made.clear();
    fServices.SetNextWindowLevel(0);
    DialogContext* context = NewDialogContext(Db(&fDb), fContext);
    ASSERT_NE(context, nullptr);
    OpenDialogWindowEx("Form", mosa::VString("given"), Rect{}, c.modality, c.kind, 0, context, true);
    ASSERT_EQ(fServices.made.size(), 1u) << c.kind;
    const auto& m = fServices.made[0];
    EXPECT_EQ(m.kind, c.madeKind) << c.kind;
    if (c.madeLevel >= 0) EXPECT_EQ(m.level, c.madeLevel) << c.kind;
    EXPECT_EQ((m.options & kDialogWindowSheet) != 0, c.sheet) << c.kind;
    EXPECT_EQ(m.title, c.title) << c.kind;
    DisposeDialogContext(context, false);
  }
}

TEST_F(DialogsTest, AnEmptyRectangleIsCentredBelowTheMenuBarAndToolBar) {
  for (int16_t toolbar : {0, 30}) {
    fServices.made.clear();
    fServices.toolbar = toolbar;
    DialogContext* context = NewDialogContext(Db(&fDb), fContext);
    OpenDialogWindowEx("Form", mosa::VString(), Rect{}, 1, 5, 0, context, true);
    ASSERT_EQ(fServices.made.size(), 1u);
    const Rect r = fServices.made[0].rect;
    EXPECT_EQ(r.left, (1024 - 200) / 2);
    EXPECT_EQ(r.top, (768 - toolbar - 100 - 20) / 3 + 20 + toolbar) << toolbar;
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(r.bottom - r.top, 100);
    DisposeDialogContext(context, false);
  }
}

TEST_F(DialogsTest, ALevelThreeParentIsDroppedForGood) {
  WindowRef parent = nullptr;
  Rect bounds{100, 100, 200, 300};
  ASSERT_EQ(CreateNewWindow(kFloatingWindowClass, kWindowNoAttributes, &bounds, &parent), noErr);
  fServices.levelThree = parent;
  DialogContext* context = NewDialogContext(Db(&fDb), fContext);
  context->parentWindow = parent;
  OpenDialogWindowEx("Form", mosa::VString(), Rect{}, 1, 5, 0, context, true);
  ASSERT_EQ(fServices.made.size(), 1u);
  EXPECT_EQ(fServices.made[0].parent, nullptr);
  EXPECT_EQ(context->parentWindow, nullptr);
  // Opened again (its window closed): still no parent.
  CloseDialogFormAndWindow(context);
  OpenDialogWindowEx("Form", mosa::VString(), Rect{}, 1, 5, 0, context, true);
  ASSERT_EQ(fServices.made.size(), 2u);
  EXPECT_EQ(fServices.made[1].parent, nullptr);
  DisposeDialogContext(context, false);
  DisposeWindow(parent);
}

TEST_F(DialogsTest, ResizingDuringAModalStepEndsItWithPlusPlusPlus) {
  DialogContext* context = NewDialogContext(Db(&fDb), fContext);
  OpenDialogWindowEx("Form", mosa::VString(), Rect{}, 1, 5, 0, context, false);
  ASSERT_NE(context->formContext->window, nullptr);
  Keys("r");
  uint8_t hit[32];
  bool accepted = true;
  EXPECT_FALSE(RunModalDialogStep(context, hit, &accepted, nullptr));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(hit + 1), hit[0]), "+++");
  // A hit ends a pass with the object's name; Return ends the form accepted. The form sees
  // the step's filter while it handles an event.
  Keys("h\r");
  int32_t filtered = 0;
  oldmosa::DialogFormEventFilter filter = [&](void*, void*, int32_t, int32_t) { return ++filtered, 0; };
  EXPECT_FALSE(RunModalDialogStep(context, hit, &accepted, filter));
  EXPECT_GT(filtered, 0);
  EXPECT_EQ(context->formContext->currentFilter, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(hit + 1), hit[0]), "bHit");
  EXPECT_TRUE(RunModalDialogStep(context, hit, &accepted, nullptr));
  EXPECT_TRUE(accepted);
  // The script is over: the front modal window gets a cancel.
  EXPECT_TRUE(RunModalDialogStep(context, hit, &accepted, nullptr));
  EXPECT_FALSE(accepted);
  DisposeDialogContext(context, false);
}

TEST_F(DialogsTest, AModalDialogDisablesTheMenusOnceAndRestoresThemWhenDone) {
  struct Services : IProcessMenuServices {
    int begun = 0;
    std::vector<void*> ended;
    void* BeginModalMenus() override { return ++begun, this; }
    void EndModalMenus(void* saved) override { ended.push_back(saved); }
  } services;
  SetProcessMenuServices(&services);
  DialogContext* context = NewDialogContext(Db(&fDb), fContext);
  OpenDialogWindowEx("Form", mosa::VString(), Rect{}, 1, 5, 0, context, false);
  Keys("h\r");
  uint8_t hit[32];
  bool accepted = false;
  EXPECT_FALSE(RunModalDialogStep(context, hit, &accepted, nullptr));
  EXPECT_EQ(services.begun, 1);
  EXPECT_TRUE(services.ended.empty());
  EXPECT_TRUE(RunModalDialogStep(context, hit, &accepted, nullptr));
  EXPECT_EQ(services.begun, 1);
  ASSERT_EQ(services.ended.size(), 1u);
  EXPECT_EQ(services.ended[0], &services);
  CloseDialogForm(context);  // already restored: nothing more
  EXPECT_EQ(services.ended.size(), 1u);
  SetProcessMenuServices(nullptr);
  DisposeDialogContext(context, false);
}

TEST_F(DialogsTest, UnregisteringTheHeadMovesTheHead) {
  DialogContext* a = NewDialogContext(Db(&fDb), fContext);
  DialogContext* b = NewDialogContext(Db(&fDb), fContext);
  const uint32_t changes = GetDialogContextListChanges();
  RegisterDialogContext(a, nullptr);
  RegisterDialogContext(b, nullptr);
  EXPECT_EQ(GetDialogContextListHead(), b);
  UnregisterDialogContext(b);
  EXPECT_EQ(GetDialogContextListHead(), a);
  EXPECT_EQ(GetDialogContextListChanges(), changes + 3);
  DisposeDialogContext(a, false);
  DisposeDialogContext(b, false);
  EXPECT_EQ(GetDialogContextListHead(), nullptr);
}

// ---- Dialog variables

class DialogVariablesTest : public DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    fDialog = NewDialogContext(Db(&fDb), fContext);
    ASSERT_NE(fDialog, nullptr);
  }
  void TearDown() override {
    DisposeDialogContext(fDialog, false);
    DialogsTest::TearDown();
  }
  std::vector<std::string> Texts(const char* name) {
    std::vector<std::string> out;
    const int32_t n = CountDialogArrayElements(fDialog, name);
    for (int32_t i = 1; i <= n; ++i) {
      mosa::VString s;
      GetDialogTextArrayElement(fDialog, name, i, s);
      out.push_back(s.ToUTF8());
    }
    return out;
  }
  DialogContext* fDialog = nullptr;
};

TEST_F(DialogVariablesTest, ScalarsByName) {
  SetDialogTextVariable(fDialog, "vText", mosa::VString("hello"));
  mosa::VString text;
  GetDialogTextVariable(fDialog, "vText", text);
  EXPECT_EQ(text.ToUTF8(), "hello");
  SetDialogLongVariable(fDialog, "vLong", 42);
  EXPECT_EQ(GetDialogLongVariable(fDialog, "vLong"), 42);
  EXPECT_EQ(GetDialogLongVariable(fDialog, "missing"), 0);
  // On an array the long setter selects the element and the text getter reads it.
  NewDialogTextArray(fDialog, "aList");
  for (const char* s : {"a", "b", "c"}) SetDialogTextArrayElement(fDialog, "aList", -1, mosa::VString(s));
  SetDialogLongVariable(fDialog, "aList", 2);
  EXPECT_EQ(GetDialogArraySelection(fDialog, "aList"), 2);
  EXPECT_EQ(GetDialogLongVariable(fDialog, "aList"), 2);
  GetDialogTextVariable(fDialog, "aList", text);
  EXPECT_EQ(text.ToUTF8(), "b");
}

TEST_F(DialogVariablesTest, TextElementsReplaceWithinTheCountAndAppendPastIt) {
  NewDialogTextArray(fDialog, "aT");
  SetDialogTextArrayElement(fDialog, "aT", 1, mosa::VString("one"));  // count 0: appends
  SetDialogTextArrayElement(fDialog, "aT", 2, mosa::VString("two"));  // count + 1: appends
  SetDialogTextArrayElement(fDialog, "aT", 1, mosa::VString("ONE"));  // within: replaces
  SetDialogTextArrayElement(fDialog, "aT", 9, mosa::VString("end"));  // far past: appends
  EXPECT_EQ(Texts("aT"), (std::vector<std::string>{"ONE", "two", "end"}));
  mosa::VString s("x");
  GetDialogTextArrayElement(fDialog, "aT", 7, s);
  EXPECT_TRUE(s.IsEmpty());
  DeleteDialogArrayElements(fDialog, "aT", 2, 1);
  EXPECT_EQ(Texts("aT"), (std::vector<std::string>{"ONE", "end"}));
}

TEST_F(DialogVariablesTest, TextBlocksCutIntoElements) {
  auto fill = [&](const std::string& text, int16_t mode) {
    Handle h = NewHandle(Size(text.size()));
    std::memcpy(*h, text.data(), text.size());
    SetDialogTextArrayFromText(fDialog, "aCut", h, mode);
    DisposeHandle(h);
    return Texts("aCut");
  };
  EXPECT_EQ(fill("a\r\nb", 0), (std::vector<std::string>{"a", "b"}));
  std::vector<std::string> longLine = fill(std::string(300, 'x'), 0);
  ASSERT_EQ(longLine.size(), 2u);
  EXPECT_EQ(longLine[0].size(), 255u);
  EXPECT_EQ(longLine[1].size(), 45u);
  EXPECT_EQ(fill("n1\tv1\rn2\tv2\r", 1), (std::vector<std::string>{"n1", "n2"}));
  EXPECT_EQ(fill("n1\tv1\rn2\tv2\r", 2), (std::vector<std::string>{"n1\tn2\t", "v1\tv2\t"}));
  EXPECT_EQ(fill("h1\th2\th3\rx\ty", 3), (std::vector<std::string>{"h1", "h2", "h3"}));
}

TEST_F(DialogVariablesTest, BooleanElementNineIsBitOneOfTheSecondByte) {
  ValueCell array;
  ASSERT_EQ(NewBooleanArrayValue(array, 16), 0);
  ASSERT_EQ(StoreDialogVariable(fDialog, "aB", array, true), 0);
  SetDialogBooleanArrayElement(fDialog, "aB", 9, true);
  ValueCell out;
  ASSERT_TRUE(GetDialogVariable(fDialog, "aB", out));
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(*out.array.block);
  EXPECT_EQ(bytes[1], 0x02);
  EXPECT_EQ(bytes[0], 0x00);
  ClearValueCell(out);
  SetDialogBooleanArrayElement(fDialog, "aB", 17, true);  // past the count: appends
  EXPECT_EQ(CountDialogArrayElements(fDialog, "aB"), 17);
}

bool NoItems(oldmosa::VZkDatabase*, int16_t, int32_t, mosa::VString&) { return false; }
bool TwoItems(oldmosa::VZkDatabase*, int16_t, int32_t item, mosa::VString& out) {
  if (item > 2) return false;
  out = mosa::VString(item == 1 ? "first" : "second");
  return true;
}

TEST_F(DialogVariablesTest, AnEmptyStringListFallsBackToTheStrResource) {
  char dir[] = "/tmp/zkdialogsXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  FSRef dirRef;
  ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(dir), &dirRef, nullptr), noErr);
  FSCatalogInfo info{};
  ASSERT_EQ(FSGetCatalogInfo(&dirRef, kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr), noErr);
  FSSpec spec{};
  FSMakeFSSpec(0, SInt32(info.nodeID), reinterpret_cast<const UInt8*>("\x04strs"), &spec);
  FSpCreateResFile(&spec, 'ZK  ', 'rsrc', 0);
  const ResFileRefNum file = FSpOpenResFile(&spec, fsRdWrPerm);
  ASSERT_GT(file, 0);
  // Count 3, "Red", "Green", "", with a declared count past the data.
  const uint8_t data[] = {0, 4, 3, 'R', 'e', 'd', 5, 'G', 'r', 'e', 'e', 'n', 0};
  Handle h = NewHandle(sizeof data);
  std::memcpy(*h, data, sizeof data);
  AddResource(h, 'STR#', 700, reinterpret_cast<const UInt8*>("\x00"));

  SetDialogStringListReader(NoItems);
  SetDialogTextArrayFromStringList(fDialog, "aS", 700);
  EXPECT_EQ(Texts("aS"), (std::vector<std::string>{"Red", "Green"}));
  SetDialogStringListReader(TwoItems);
  SetDialogTextArrayFromStringList(fDialog, "aS", 700);
  EXPECT_EQ(Texts("aS"), (std::vector<std::string>{"first", "second"}));
  SetDialogStringListReader(nullptr);
  CloseResFile(file);
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// The core classes' alerts run through the runtime's dialogs over the headless forms.
class AlertsThroughRuntimeTest : public RuntimeTest {
 protected:
  class Host : public oldmosa::IToolboxHost {
   public:
    oldmosa::VZkDatabase* GetApplicationDatabase() override { return database; }
    oldmosa::VZkDatabase* GetCurrentDatabase() override { return database; }
    oldmosa::VZkDatabase* database = nullptr;
  };
  // Contexts of the database's own, with US English settings.
  class ContextHost : public FakeDatabaseHost {
   public:
    VDBLanguageContext* NewLanguageContext(oldmosa::VZkDatabase* database, VDBBaseContext* base,
                                           VDBLanguageContext* parent) override {
      mosa::VIntlMgr settings(1033);
      return ::NewLanguageContext(Fake(database)->root, base, parent, &settings);
    }
  };
  void SetUp() override {
    RuntimeTest::SetUp();
    SetLanguageRuntimeHost(&fContextHost);
    wm::WindowServer::shared().reset();
    wm::WindowServer::shared().setOverrunLimit(200);
    mosa::VAlert::SetEchoToStandardError(false);
    mosa::VAlert::SetLogSink([this](const std::string& line) { fLog += line + "\n"; });
    fRoot = MakeRoot(fDb);
    fHost.database = Db(&fDb);
    oldmosa::SetToolboxHost(&fHost);
    InstallDialogRuntime(nullptr);
  }
  void TearDown() override {
    RemoveDialogRuntime();
    oldmosa::SetToolboxHost(nullptr);
    mosa::VAlert::SetLogSink(nullptr);
    if (fDb.root != nullptr) fDb.root->Release();
    RuntimeTest::TearDown();
  }
  FakeDatabase fDb{"app"};
  VDBLanguageRoot* fRoot = nullptr;
  Host fHost;
  ContextHost fContextHost;
  std::string fLog;
};

TEST_F(AlertsThroughRuntimeTest, AlertsConfirmationsAndRequestsRun) {
  PostEvent(keyDown, '\r');
  oldmosa::AlertWithMessage(mosa::VString("Saved"), nullptr);
  EXPECT_NE(fLog.find("dialog \"attention\": Saved"), std::string::npos) << fLog;
  PostEvent(keyDown, '\r');
  EXPECT_TRUE(oldmosa::ConfirmWithMessage(mosa::VString("Sure?"), nullptr));
  // Nothing scripted: the front modal dialog is cancelled.
  EXPECT_FALSE(oldmosa::ConfirmWithMessage(mosa::VString("Again?"), nullptr));
  mosa::VString text("ab");
  for (char c : std::string("\bxy\r")) PostEvent(keyDown, uint8_t(c));
  EXPECT_TRUE(oldmosa::AskForText(mosa::VString("Name"), text, nullptr, nullptr, nullptr));
  EXPECT_EQ(text.ToUTF8(), "axy");
  EXPECT_EQ(GetDialogContextListHead(), nullptr);
}

}  // namespace
