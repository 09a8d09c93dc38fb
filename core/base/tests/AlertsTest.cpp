#include "core/base/system/Alerts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/base/memory/HandleRoutines.h"
#include "core/base/strings/VUniString.h"
#include "core/base/system/HeadlessDialogs.h"
#include "core/base/system/ToolboxHost.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "platform/mosa/ui/VAlert.h"
#include "platform/mac/events/MacEvents.h"
#include "platform/wm/KeyCodes.h"
#include "platform/wm/WindowServer.h"

namespace oldmosa {
namespace {

class FakeHost : public IToolboxHost {
 public:
  bool HasCurrentProcess() override { return hasProcess; }
  bool IsCurrentProcessAborting() override { return aborting; }
  void ProcessPendingDebugRequest() override { ++debugRequests; }
  bool hasProcess = false;
  bool aborting = false;
  int debugRequests = 0;
};

class FakeLocalizer : public ILocalizationManager {
 public:
  bool LocalizeSTRSharp(int16_t listId, int16_t item, mosa::VString& out) override {
    auto found = lists.find({listId, item});
    if (found == lists.end()) return false;
    out.FromCString(found->second.c_str());
    return true;
  }
  bool LocalizeStringWithKey(const mosa::VString& key, mosa::VString& out) override {
    auto found = keys.find(key.ToUTF8());
    if (found == keys.end()) return false;
    out.FromCString(found->second.c_str());
    return true;
  }
  std::map<std::pair<int16_t, int16_t>, std::string> lists;
  std::map<std::string, std::string> keys;
};

class AlertsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wm::WindowServer::shared().reset();
    wm::WindowServer::shared().setOverrunLimit(10000);
    mosa::VAlert::SetEchoToStandardError(false);
    mosa::VAlert::SetLogSink([this](const std::string& line) { log_ += line + "\n"; });
    SetToolboxHost(&host_);
    SetLocalizationManager(&localizer_);
    ResetIndexedStringCache();
    RequestCancelled = 0;
  }
  void TearDown() override {
    SetToolboxHost(nullptr);
    SetLocalizationManager(nullptr);
    ResetIndexedStringCache();
    SetZkDialogFactory(nullptr);
    mosa::VAlert::SetLogSink(nullptr);
    mosa::VAlert::SetResponder(nullptr);
    mosa::VAlert::SetEchoToStandardError(true);
    wm::WindowServer::shared().reset();
  }
  static void Run(const wm::InputScript& script) { wm::WindowServer::shared().runScript(script); }
  static wm::InputScript Return() { return wm::InputScript().key(0x0D, wm::kVK_Return); }
  static wm::InputScript Escape() { return wm::InputScript().key(0x1B, wm::kVK_Escape); }
  static wm::InputScript ClickOn(const char* form, const char* object) {
    Rect r{};
    EXPECT_TRUE(GetHeadlessDialogObjectBounds(form, object, &r));
    return wm::InputScript().click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  static bool NoWindowLeft() { return wm::WindowServer::shared().frontWindow() == 0; }

  FakeHost host_;
  FakeLocalizer localizer_;
  std::string log_;
};

// Confirmations and OK/Cancel questions answer true only when the user accepted, whichever
// runtime (form dialogs or older dialog contexts) runs them; a script that runs out cancels.
TEST_F(AlertsTest, QuestionsAnswerTrueOnlyWhenAccepted) {
  struct Case {
    const char* what;
    wm::InputScript script;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"return", Return(), true},
      {"enter", wm::InputScript().key(0x03, wm::kVK_ANSI_KeypadEnter), true},
      {"escape", Escape(), false},
      {"command-period", wm::InputScript().key('.', wm::kVK_ANSI_Period, cmdKey), false},
      {"no user", wm::InputScript(), false},
      {"typing then nothing", wm::InputScript().type("yes"), false},
  };
  for (const Case& c : cases) {
    Run(c.script);
    EXPECT_EQ(ConfirmWithMessage(mosa::VString("Sure?"), nullptr), c.accepted) << c.what;
    EXPECT_TRUE(NoWindowLeft()) << c.what;
    Run(c.script);
    EXPECT_EQ(AskOkCancelInWindow(nullptr, mosa::VString("Go on?")), c.accepted) << c.what;
    EXPECT_TRUE(NoWindowLeft()) << c.what;
  }
  // Clicks on the buttons.
  Run(ClickOn("areyousur", "bOK"));
  EXPECT_TRUE(ConfirmWithMessage(mosa::VString("Sure?"), nullptr));
  Run(ClickOn("areyousur", "bCancel"));
  EXPECT_FALSE(ConfirmWithMessage(mosa::VString("Sure?"), nullptr));
  Run(ClickOn("daccord", "bOK"));
  EXPECT_TRUE(AskOkCancelInWindow(nullptr, mosa::VString("Go on?")));
}

TEST_F(AlertsTest, ConfirmationShowsTheLocalisedKeyOrTheKeyItselfAndNothingForAnEmptyKey) {
  localizer_.keys["DelRecords"] = "Delete the records?";
  ConfirmWithMessage(mosa::VString("DelRecords"), nullptr);
  ConfirmWithMessage(mosa::VString("NoSuchKey"), nullptr);
  ConfirmWithMessage(mosa::VString(), nullptr);
  EXPECT_EQ(log_,
            "alert: dialog \"areyousur\": Delete the records?\n"
            "alert: dialog \"areyousur\": NoSuchKey\n"
            "alert: dialog \"areyousur\"\n");
}

// The entry's text may be a password: neither the preset nor the typed text reaches the log.
TEST_F(AlertsTest, TextRequestsReturnTheTypedTextAndNeverLogIt) {
  mosa::VString text("pre");
  Run(wm::InputScript().type("Sx7q").key(0x08, wm::kVK_Delete).key(0x0D, wm::kVK_Return));
  EXPECT_TRUE(AskForText(mosa::VString("Password:"), text, nullptr, nullptr, nullptr));
  EXPECT_EQ(text.ToUTF8(), "preSx7");

  mosa::VString kept("old");
  Run(wm::InputScript().type("new").key(0x1B, wm::kVK_Escape));
  EXPECT_FALSE(AskTextWithComment(mosa::VString("Name"), mosa::VString("A comment"), kept, nullptr));
  EXPECT_EQ(kept.ToUTF8(), "old");  // a cancelled request leaves the caller's text
  Run(wm::InputScript().type("new").key(0x0D, wm::kVK_Return));
  EXPECT_TRUE(AskTextWithComment(mosa::VString("Name"), mosa::VString("A comment"), kept, nullptr));
  EXPECT_EQ(kept.ToUTF8(), "oldnew");

  uint8_t pstring[256] = {3, 'a', 'b', 'c'};
  const uint8_t message[] = {5, 'C', 'o', 'd', 'e', ':'};
  Run(wm::InputScript().type("Zq9").key(0x0D, wm::kVK_Return));
  AskForTextInWindow(message, pstring, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(pstring + 1), pstring[0]), "abcZq9");
  EXPECT_EQ(RequestCancelled, 0);

  EXPECT_NE(log_.find("Password:"), std::string::npos);
  EXPECT_NE(log_.find("Code:"), std::string::npos);
  for (const char* secret : {"pre", "Sx7", "Zq9", "abc", "new", "old"})
    EXPECT_EQ(log_.find(secret), std::string::npos) << secret << " in " << log_;
}

TEST_F(AlertsTest, OldStyleRequestCancelsWhenTheScriptEndsOrTheProcessIsAborted) {
  uint8_t text[256] = {2, 'h', 'i'};
  Run(wm::InputScript().type("x"));
  AskForTextInWindow(nullptr, text, nullptr);
  EXPECT_EQ(RequestCancelled, 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "hix");  // read back all the same

  // An aborted process ends the loop at once; it counts as cancelled, never as OK.
  host_.hasProcess = true;
  host_.aborting = true;
  RequestCancelled = 0;
  Run(Return());
  AskForTextInWindow(nullptr, text, nullptr);
  EXPECT_EQ(RequestCancelled, 1);
  EXPECT_FALSE(AskOkCancelInWindow(nullptr, mosa::VString("Go on?")));
  EXPECT_TRUE(NoWindowLeft());

  uint8_t destination[256] = {3, 'o', 'l', 'd'};
  host_.aborting = false;
  Run(Return());
  AskForPString(nullptr, destination, nullptr);
  EXPECT_EQ(destination[0], 0);  // emptied first
  EXPECT_EQ(RequestCancelled, 0);
}

TEST_F(AlertsTest, LocalisedQuestionFillsItsPlaceholders) {
  localizer_.lists[{1012, 2}] = "Delete %d records of %S?";
  VStr<16> table;
  table.FromUniCString(u"Orders");
  Run(Return());
  EXPECT_TRUE(AskOkCancelLocalized(nullptr, 1012, 2, {int32_t(3), table}));
  EXPECT_NE(log_.find("Delete 3 records of Orders?"), std::string::npos) << log_;
  log_.clear();
  AskOkCancelLocalized(nullptr, 77, 1);
  EXPECT_NE(log_.find("STR# 77,1"), std::string::npos) << log_;
}

TEST_F(AlertsTest, StackSpaceAlertSetsBothErrorsAndIsSilentWhileAborting) {
  host_.hasProcess = true;
  host_.aborting = true;
  LastToolboxError = 0;
  AlertNotEnoughStackSpace("in method M");
  EXPECT_EQ(log_, "");
  EXPECT_EQ(host_.GetLanguageLastError(), -9996);
  EXPECT_EQ(LastToolboxError, -9996);
  EXPECT_EQ(uint16_t(LastToolboxError), 55540);

  host_.aborting = false;
  host_.SetLanguageLastError(0);
  AlertNotEnoughStackSpace("in method M");
  EXPECT_EQ(log_, "alert: Not enough stack space to complete the current method.\nin method M\n");
  EXPECT_EQ(host_.GetLanguageLastError(), -9996);
  EXPECT_EQ(host_.debugRequests, 2);
}

TEST_F(AlertsTest, AccessAlertsJoinTheirTwoTexts) {
  localizer_.lists[{56, 5}] = "Access denied. ";
  localizer_.lists[{56, 6}] = "You may not open this form.";
  localizer_.lists[{56, 7}] = "You may not run this menu item.";
  AlertAccessDenied();
  EXPECT_EQ(host_.GetLanguageLastError(), -9991);
  host_.SetLanguageLastError(1);
  AlertMenuAccessDenied();
  EXPECT_EQ(host_.GetLanguageLastError(), 1);
  EXPECT_EQ(log_,
            "alert: dialog \"attention\": Access denied. You may not open this form.\n"
            "alert: dialog \"attention\": Access denied. You may not run this menu item.\n");
  // Joined texts stop at 255 characters.
  localizer_.lists[{56, 6}] = std::string(250, 'x');
  log_.clear();
  AlertAccessDenied();
  EXPECT_EQ(log_.size(), std::string("alert: dialog \"attention\": \n").size() + 255);
}

TEST_F(AlertsTest, NoIconAlertLocalisesKeysAndTakesItsTitle) {
  localizer_.keys["Saved"] = "All saved.";
  mosa::VString title("Backup");
  AlertNoIcon(mosa::VString("Saved"), true, &title);
  AlertNoIcon(mosa::VString("Missing"), true, nullptr);
  AlertNoIcon(mosa::VString("Plain text"), false, nullptr);
  EXPECT_EQ(log_,
            "alert: dialog \"NoIconQuickAlert\" [Backup]: All saved.\n"
            "alert: dialog \"NoIconQuickAlert\": :xliff:Missing\n"
            "alert: dialog \"NoIconQuickAlert\": Plain text\n");
}

TEST_F(AlertsTest, FormsThatCannotBeCreatedShowNothingAndAnswerFalse) {
  SetZkDialogFactory([](VZkDatabase*, const mosa::VString&, IZkDialogDelegate*) -> VZkDialog* { return nullptr; });
  mosa::VString text("keep");
  Run(Return());
  EXPECT_FALSE(ConfirmWithMessage(mosa::VString("Sure?"), nullptr));
  EXPECT_FALSE(AskForText(mosa::VString("Name"), text, nullptr, nullptr, nullptr));
  EXPECT_FALSE(AskTextWithComment(mosa::VString("T"), mosa::VString("C"), text, nullptr));
  AlertWithMessage(mosa::VString("Hello"), nullptr);
  AlertNoIcon(mosa::VString("Hello"), false, nullptr);
  EXPECT_EQ(text.ToUTF8(), "keep");
  EXPECT_EQ(log_, "");
}

// A dialog that records what the alert routines do with it.
class RecordingDialog : public VZkDialog {
 public:
  void SetTextVariable(const mosa::VString& name, const mosa::VString& text, int32_t) override {
    texts[name.ToUTF8()] = text.ToUTF8();
  }
  void GetTextVariable(const mosa::VString& name, mosa::VString& text, int32_t) override {
    text.FromCString(texts[name.ToUTF8()].c_str());
  }
  void SetLongVariable(const mosa::VString& name, int32_t value) override { longs[name.ToUTF8()] = value; }
  int32_t GetLongVariable(const mosa::VString& name) override { return longs[name.ToUTF8()]; }
  void SetObjectVisible(const mosa::VString& name, int32_t, bool visible) override {
    visibility[name.ToUTF8()] = visible;
  }
  void OpenWithStyle(int32_t, WindowRef, int32_t s, int32_t) override {
    style = s;
    if (delegate) delegate->DialogOpened(this);
  }
  void RunModal() override {
    ++runs;
    if (clickNoMore && delegate) {
      longs["bNoMore"] = 1;
      delegate->ObjectHit(this, nullptr, mosa::VString("bNoMore"));
    }
  }
  bool IsCancelled() const override { return false; }
  void SetTitle(const mosa::VString&) override {}
  VZkFormContext* GetFormContext() override { return nullptr; }
  void Close(int32_t) override { ++closes; }

  IZkDialogDelegate* delegate = nullptr;
  std::map<std::string, std::string> texts;
  std::map<std::string, int32_t> longs;
  std::map<std::string, bool> visibility;
  int32_t style = -1;
  int runs = 0;
  int closes = 0;
  bool clickNoMore = false;
  static RecordingDialog* last;
  static std::string lastForm;
};
RecordingDialog* RecordingDialog::last = nullptr;
std::string RecordingDialog::lastForm;

TEST_F(AlertsTest, AttentionAlertFillsItsFormThroughItsDelegate) {
  SetZkDialogFactory([](VZkDatabase*, const mosa::VString& form, IZkDialogDelegate* delegate) -> VZkDialog* {
    auto* dialog = new RecordingDialog;
    dialog->delegate = delegate;
    dialog->texts["mess0"] = "form default";
    RecordingDialog::lastForm = form.ToUTF8();
    RecordingDialog::last = dialog;
    dialog->Retain();  // kept for the test after CloseAndRelease
    if (delegate) delegate->DialogCreated(dialog);
    return dialog;
  });
  AlertWithMessage(mosa::VString("Record saved"), nullptr);
  RecordingDialog* d = RecordingDialog::last;
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(RecordingDialog::lastForm, "attention");
  EXPECT_EQ(d->texts["mess0"], "Record saved");
  EXPECT_EQ(d->texts["mess1"], "");  // no detail
  EXPECT_EQ(d->longs["bNoMore"], 0);
  EXPECT_FALSE(d->visibility["bNoMore"]);
  EXPECT_EQ(d->style, 4);
  EXPECT_EQ(d->runs, 1);
  EXPECT_EQ(d->closes, 1);
  d->Release();

  // The check box's state goes to the delegate when it is clicked.
  VAlertDelegate delegate(mosa::VString("m"));
  RecordingDialog dialog;
  dialog.Retain();
  delegate.DialogCreated(&dialog);
  EXPECT_FALSE(delegate.HasDetail());
  EXPECT_FALSE(delegate.DontShowAgain());
  dialog.longs["bNoMore"] = 1;
  delegate.ObjectHit(&dialog, nullptr, mosa::VString("bNoMore"));
  EXPECT_TRUE(delegate.DontShowAgain());

  // An empty key leaves "mess0" as the form defines it.
  ConfirmWithMessage(mosa::VString(), nullptr);
  EXPECT_EQ(RecordingDialog::last->texts["mess0"], "form default");
  RecordingDialog::last->Release();
}

TEST_F(AlertsTest, ButtonTitlesWidenOkToTheLeftAndShiftCancelAlike) {
  VZkDialog* dialog = VZkDialog::CreateInDatabase(nullptr, mosa::VString("Ask2"), nullptr);
  ASSERT_NE(dialog, nullptr);
  VZkFormContext* context = dialog->GetFormContext();
  ASSERT_NE(context, nullptr);
  mosa::VString longTitle("Replace the existing document");
  std::u16string units(longTitle.View());
  int32_t width = wm::WindowServer::shared().textWidth(units) + 30;
  ASSERT_GT(width, 80);
  int32_t moved = context->FitButtonToTitle(mosa::VString("bOK"), &longTitle, 0);
  EXPECT_EQ(moved, 80 - width);
  EXPECT_EQ(context->FitButtonToTitle(mosa::VString("bCancel"), nullptr, moved), moved);
  mosa::VString shortTitle("Go");
  EXPECT_EQ(context->FitButtonToTitle(mosa::VString("bOK"), &shortTitle, 0), 0);  // never shrinks
  VZkDialog::CloseAndRelease(&dialog, 0);
  EXPECT_EQ(dialog, nullptr);
  EXPECT_EQ(VZkDialog::CreateInDatabase(nullptr, mosa::VString("NoSuchForm"), nullptr), nullptr);
}

}  // namespace
}  // namespace oldmosa
