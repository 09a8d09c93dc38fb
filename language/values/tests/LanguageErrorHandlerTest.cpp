#include "language/values/LanguageErrorHandler.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/system/HeadlessDialogs.h"
#include "core/base/system/ZkDialog.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/base/system/ToolboxHost.h"
#include "language/values/ErrorNotifications.h"
#include "language/values/LanguageErrorHost.h"
#include "language/values/LanguageErrors.h"
#include "language/values/tests/ValuesTestSupport.h"
#include "platform/mac/corefoundation/CoreFoundation.h"
#include "platform/mac/events/MacEvents.h"
#include "platform/mosa/ui/VAlert.h"
#include "platform/wm/KeyCodes.h"
#include "platform/wm/WindowServer.h"

namespace {

namespace fs = std::filesystem;
using mosa::VString;

class FixedLocalizer : public oldmosa::ILocalizationManager {
 public:
  bool LocalizeSTRSharp(int16_t listId, int16_t item, VString& out) override {
    if (listId == 100 && item == 11) {
      out.FromUTF8("Error in ^1: ^0 (^0)");
      return true;
    }
    out.FromUTF8("[" + std::to_string(listId) + "," + std::to_string(item) + "]");
    return true;
  }
  bool LocalizeStringWithKey(const VString&, VString&) override { return false; }
};

class FakeContext : public ILanguageErrorContext {
 public:
  void Abort(int32_t mode) override { aborts.push_back(mode); }
  bool CanTrace() override { return canTrace; }
  void RequestTrace(int32_t mode) override { traces.push_back(mode); }
  void GetRunningLocation(VString& location, int32_t& runningLine) override {
    location.FromUTF8(method);
    runningLine = line;
  }
  bool HasRunningBlock() override { return !statement.empty(); }
  void GetRunningStatementText(VString& text) override { text.FromUTF8(statement); }
  void SetEditRequest() override { ++editRequests; }
  std::vector<WindowRef> GetFormWindows() override { return windows; }

  std::string method = "StartUp";
  int32_t line = 3;
  std::string statement;
  bool canTrace = false;
  std::vector<int32_t> aborts, traces;
  int editRequests = 0;
  std::vector<WindowRef> windows;
};

class FakeHost : public ILanguageErrorHost {
 public:
  bool HasController() override { return controller; }
  bool ControllerMayHandleErrors(bool wait, bool* abort) override {
    controllerWaited = wait;
    *abort = controllerAborts;
    return controllerAllows;
  }
  bool controller = false, controllerAllows = true, controllerAborts = false, controllerWaited = false;
  bool CurrentProcessSuppressesErrors() override { return suppress; }
  bool CurrentProcessHasWebReply() override { return web; }
  void SendWebErrorDocument(const std::string& xml) override { documents.push_back(xml); }
  void ChangeModalDialogCount(int32_t delta) override { modalCount += delta; }
  bool FindDialogForm(const VString& name) override { return hasForms; }
  void ChangeWindowDisableCount(WindowRef window, int32_t delta) override { disabled[window] += delta; }
  bool GetBundleInfoString(const char* key, std::string& value) override {
    if (logName.empty() || std::string(key) != "ErrorLogFileName") return false;
    value = logName;
    return true;
  }
  std::string GetBundleParentFolder() override { return bundleFolder; }
  void GetMethodName(int32_t number, VString& name) override { name.FromUTF8(number == 7 ? "OnStartup" : ""); }
  void DisplayNotification(const VString& text, bool urgent) override {
    notifications.push_back((urgent ? "!" : "") + text.ToUTF8());
  }
  void RequestUserAttention(bool urgent) override { ++attention; }
  std::vector<std::string> notifications;
  int attention = 0;

  bool suppress = false, web = false, hasForms = true;
  std::vector<std::string> documents;
  int32_t modalCount = 0;
  std::map<WindowRef, int32_t> disabled;
  std::string logName, bundleFolder;
};

// Records what the handler gives the dialog and passes every call on to the headless runtime,
// which runs the dialog over the scripted user.
class RecordingRuntime : public oldmosa::IDialogContextRuntime {
 public:
  explicit RecordingRuntime(oldmosa::IDialogContextRuntime& inner) : fInner(inner) {}
  oldmosa::VDialogContext* NewDialogContext(WindowRef parent) override { return fInner.NewDialogContext(parent); }
  void SetDialogTextVariable(oldmosa::VDialogContext* c, const char* name, const VString& text) override {
    texts[name] = text.ToUTF8();
    fInner.SetDialogTextVariable(c, name, text);
  }
  void SetDialogStringVariable(oldmosa::VDialogContext* c, const char* name, const uint8_t* text) override {
    fInner.SetDialogStringVariable(c, name, text);
  }
  void GetDialogStringVariable(oldmosa::VDialogContext* c, const char* name, uint8_t* text) override {
    fInner.GetDialogStringVariable(c, name, text);
  }
  bool OpenDialogWindow(oldmosa::VDialogContext* c, const char* formName) override {
    opened.push_back(formName);
    return fInner.OpenDialogWindow(c, formName);
  }
  bool RunModalDialogStep(oldmosa::VDialogContext* c, uint8_t* hitName, int16_t* cancelled) override {
    return fInner.RunModalDialogStep(c, hitName, cancelled);
  }
  void DisposeDialogContext(oldmosa::VDialogContext* c) override {
    ++disposed;
    fInner.DisposeDialogContext(c);
  }
  void SetDialogLongArray(oldmosa::VDialogContext*, const char* name, const std::vector<int32_t>& e) override {
    longArrays[name] = e;
  }
  void SetDialogTextArray(oldmosa::VDialogContext*, const char* name, const std::vector<VString>& e) override {
    std::vector<std::string>& out = textArrays[name];
    out.clear();
    for (const VString& s : e) out.push_back(s.ToUTF8());
  }
  void SetDialogObjectEnabled(oldmosa::VDialogContext* c, const char* object, bool enabled) override {
    fInner.SetDialogObjectEnabled(c, object, enabled);
  }
  void SetDialogObjectVisible(oldmosa::VDialogContext* c, const char* object, bool visible) override {
    fInner.SetDialogObjectVisible(c, object, visible);
  }
  void SetDialogTextSelection(oldmosa::VDialogContext*, const char* object, int32_t start, int32_t end,
                              uint32_t rgba) override {
    selection = {start, end, int32_t(rgba)};
  }

  std::vector<std::string> opened;
  int disposed = 0;
  std::map<std::string, std::string> texts;
  std::map<std::string, std::vector<int32_t>> longArrays;
  std::map<std::string, std::vector<std::string>> textArrays;
  std::vector<int32_t> selection;

 private:
  oldmosa::IDialogContextRuntime& fInner;
};

class PendingBlock : public ILanguageCalcBlock {};

class LanguageErrorHandlerTest : public values_test::ValuesTest {
 protected:
  void SetUp() override {
    ValuesTest::SetUp();
    wm::WindowServer::shared().reset();
    wm::WindowServer::shared().setOverrunLimit(10000);
    mosa::VAlert::SetEchoToStandardError(false);
    mosa::VAlert::SetLogSink([this](const std::string& line) { log_ += line + "\n"; });
    oldmosa::SetLocalizationManager(&localizer_);
    SetLanguageErrorHost(&host_);
    oldmosa::SetDialogContextRuntime(&runtime_);
    RegisterLanguageErrorLocalizer();
    ClearIgnoredLanguageErrors();
    ResetErrorLog();
    mosa::VErrorTaskContext::GetCurrent()->Flush();
  }
  void TearDown() override {
    mosa::VErrorTaskContext::GetCurrent()->Flush();
    ResetErrorLog();
    ClearIgnoredLanguageErrors();
    UnregisterLanguageErrorLocalizer();
    oldmosa::SetDialogContextRuntime(nullptr);
    SetLanguageErrorHost(nullptr);
    oldmosa::SetLocalizationManager(nullptr);
    mosa::VAlert::SetLogSink(nullptr);
    mosa::VAlert::SetEchoToStandardError(true);
    wm::WindowServer::shared().reset();
    if (!dir_.empty()) fs::remove_all(dir_);
    ValuesTest::TearDown();
  }
  static void Run(const wm::InputScript& script) { wm::WindowServer::shared().runScript(script); }
  static wm::InputScript ClickOn(const char* object, uint16_t modifiers = 0) {
    Rect r{};
    EXPECT_TRUE(oldmosa::GetHeadlessDialogObjectBounds("ErrorRuntime", object, &r));
    wm::InputScript script;
    if (modifiers != 0) script.holdModifiers(modifiers);
    return script.click((r.left + r.right) / 2, (r.top + r.bottom) / 2, modifiers);
  }
  static bool ContextEmpty() { return mosa::VErrorTaskContext::GetCurrent()->GetLastContext()->IsEmpty(); }
  void Raise(int16_t code) { ThrowGenericError(&block_, code); }
  std::string MakeDir() {
    char pattern[] = "/tmp/zk-errlog-XXXXXX";
    dir_ = mkdtemp(pattern);
    return dir_;
  }

  FixedLocalizer localizer_;
  FakeHost host_;
  RecordingRuntime runtime_{oldmosa::GetDialogContextRuntime()};
  FakeContext context_;
  PendingBlock block_;
  std::string log_;
  std::string dir_;
};

TEST_F(LanguageErrorHandlerTest, NothingPendingAnswersOne) {
  EXPECT_EQ(HandleLanguageErrors(&context_), 1);
  EXPECT_TRUE(runtime_.opened.empty());
}

TEST_F(LanguageErrorHandlerTest, TheControllerIsAskedFirst) {
  struct LevelHost : oldmosa::IToolboxHost {
    void SetNextWindowLevel(int16_t level) override { levels.push_back(level); }
    std::vector<int16_t> levels;
  } toolbox;
  oldmosa::SetToolboxHost(&toolbox);
  host_.controller = true;
  host_.controllerAllows = false;
  host_.controllerAborts = true;
  Raise(43);
  EXPECT_EQ(HandleLanguageErrors(&context_), 0);
  EXPECT_TRUE(host_.controllerWaited);
  EXPECT_EQ(context_.aborts, std::vector<int32_t>{1});
  EXPECT_TRUE(ContextEmpty());
  EXPECT_TRUE(runtime_.opened.empty());
  host_.controllerAborts = false;  // refused without an abort: the method goes on
  Raise(43);
  EXPECT_EQ(HandleLanguageErrors(&context_), 0);
  EXPECT_EQ(context_.aborts, std::vector<int32_t>{1});
  EXPECT_TRUE(ContextEmpty());
  // Allowed: the dialog opens at window level 6.
  host_.controllerAllows = true;
  Raise(43);
  Run(wm::InputScript().key(0x0D, wm::kVK_Return));
  EXPECT_EQ(HandleLanguageErrors(&context_), 0);
  EXPECT_EQ(runtime_.opened, std::vector<std::string>{"ErrorRuntime"});
  EXPECT_EQ(toolbox.levels, std::vector<int16_t>{6});
  oldmosa::SetToolboxHost(nullptr);
}

TEST_F(LanguageErrorHandlerTest, SuppressedDisplayLeavesNothing) {
  host_.suppress = true;
  Raise(43);
  EXPECT_EQ(HandleLanguageErrors(&context_), 0);
  EXPECT_TRUE(ContextEmpty());
  EXPECT_TRUE(runtime_.opened.empty());
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(context_.aborts.empty());
  EXPECT_EQ(host_.modalCount, 0);
}

// The dialog receives one element per error in push order, and the texts of the last.
TEST_F(LanguageErrorHandlerTest, DialogVariablesListEveryErrorInPushOrder) {
  Raise(43);
  Raise(-108);
  ThrowErrorWithMessage(&block_, 1006, VString("Saving"));
  Run(ClickOn("bContinue"));
  EXPECT_EQ(HandleLanguageErrors(&context_), 0);
  ASSERT_EQ(runtime_.opened, std::vector<std::string>{"ErrorRuntime"});
  EXPECT_EQ(runtime_.longArrays["Error_errorCode"], (std::vector<int32_t>{43, -108, 1006}));
  EXPECT_EQ(runtime_.textArrays["Error_errorComponent"], (std::vector<std::string>{"ZkRT", "ZkRT", "ZkRT"}));
  EXPECT_EQ(runtime_.textArrays["Error_errorDescription"].size(), 3u);
  EXPECT_EQ(runtime_.texts["Mess1"], "[90,1]1006");
  EXPECT_EQ(runtime_.texts["Mess2"], "Saving");
  EXPECT_EQ(runtime_.texts["MESS_Location"], "StartUp");
  EXPECT_NE(log_.find("dialog \"ErrorRuntime\": [90,1]1006: Saving"), std::string::npos) << log_;
  EXPECT_TRUE(ContextEmpty());
  EXPECT_EQ(runtime_.disposed, 1);
  EXPECT_EQ(host_.modalCount, 0);
  EXPECT_TRUE(context_.aborts.empty());
}

// Continuing with the option key down hides that error at that line only.
TEST_F(LanguageErrorHandlerTest, OptionContinueIgnoresTheErrorAtThatLine) {
  Raise(43);
  Run(ClickOn("bContinue", optionKey));
  HandleLanguageErrors(&context_);
  ASSERT_EQ(runtime_.opened.size(), 1u);

  Raise(43);
  EXPECT_EQ(HandleLanguageErrors(&context_), 0);
  EXPECT_EQ(runtime_.opened.size(), 1u);
  EXPECT_TRUE(ContextEmpty());

  context_.line = 4;
  Raise(43);
  Run(ClickOn("bContinue"));
  HandleLanguageErrors(&context_);
  EXPECT_EQ(runtime_.opened.size(), 2u);

  // Without the option key nothing is ignored.
  context_.line = 5;
  for (int i = 0; i < 2; ++i) {
    Raise(44);
    Run(ClickOn("bContinue"));
    HandleLanguageErrors(&context_);
  }
  EXPECT_EQ(runtime_.opened.size(), 4u);
}

TEST_F(LanguageErrorHandlerTest, ButtonsActOnTheLanguageContext) {
  context_.canTrace = true;
  Raise(43);
  Run(ClickOn("bAbort"));
  HandleLanguageErrors(&context_);
  EXPECT_EQ(context_.aborts, std::vector<int32_t>{0});

  Raise(43);
  Run(ClickOn("bTrace"));
  HandleLanguageErrors(&context_);
  EXPECT_EQ(context_.traces, std::vector<int32_t>{2});

  // "bEdit" is disabled (the user may not design) and "bDebug" hidden: clicks on them do
  // nothing, and the user that runs out of script aborts.
  Raise(43);
  Run(ClickOn("bEdit"));
  Run(ClickOn("bDebug"));
  HandleLanguageErrors(&context_);
  EXPECT_EQ(context_.editRequests, 0);
  EXPECT_EQ(context_.aborts, (std::vector<int32_t>{0, 0}));
  EXPECT_TRUE(ContextEmpty());
}

TEST_F(LanguageErrorHandlerTest, CodeTextOpensTheCodeDialogWithItsRange) {
  const std::string marked = "a:=\xCA\xA5" "b\xA5\xCA+1";
  ThrowLanguageError(&block_, new VSyntaxErrorZk(1005, 0, {}, &marked, 3, 1), false);
  HandleLanguageErrors(&context_);
  EXPECT_EQ(runtime_.opened, std::vector<std::string>{"s_mess"});
  EXPECT_EQ(runtime_.texts["Mes_C_mess1"], "a:=  b  +1");
  EXPECT_EQ(runtime_.selection, (std::vector<int32_t>{5, 6, int32_t(0xFF0000FFu)}));

  // A failed command shows the running statement, or the plain dialog when it is empty.
  context_.statement = "ALERT(x)";
  Raise(43);
  HandleLanguageErrors(&context_);
  EXPECT_EQ(runtime_.opened.back(), "s_mess");
  EXPECT_EQ(runtime_.texts["Mes_C_mess1"], "ALERT(x)");
  context_.statement.clear();
  Raise(43);
  HandleLanguageErrors(&context_);
  EXPECT_EQ(runtime_.opened.back(), "ErrorRuntime");
}

TEST_F(LanguageErrorHandlerTest, MissingFormShowsNothingAndEnablesWindowsAgain) {
  host_.hasForms = false;
  WindowRef window = reinterpret_cast<WindowRef>(0x10);
  context_.windows = {window};
  Raise(43);
  EXPECT_EQ(HandleLanguageErrors(&context_), 0);
  EXPECT_TRUE(runtime_.opened.empty());
  EXPECT_EQ(host_.disabled[window], 0);
  EXPECT_EQ(host_.modalCount, 0);
  EXPECT_TRUE(ContextEmpty());
}

TEST_F(LanguageErrorHandlerTest, WebProcessGetsTheErrorDocumentAndAborts) {
  host_.web = true;
  context_.method = "Web<1>";
  ThrowErrorWithMessage(&block_, 43, VString("Reading"));
  Raise(-108);
  EXPECT_EQ(HandleLanguageErrors(&context_), 0);
  EXPECT_TRUE(runtime_.opened.empty());
  EXPECT_EQ(context_.aborts, std::vector<int32_t>{0});
  EXPECT_TRUE(ContextEmpty());
  ASSERT_EQ(host_.documents.size(), 1u);
  const std::string& xml = host_.documents[0];
  EXPECT_NE(xml.find("<method>Web&lt;1&gt;</method>\n<line>3</line>\n<contents>[90,23]</contents>"), std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<frame component=\"ZkRT\" error=\"ZkRT 43\" error_description=\"[90,9]\" "
                     "action_description=\"Reading\""),
            std::string::npos)
      << xml;
  size_t frames = 0;
  for (size_t at = xml.find("<frame "); at != std::string::npos; at = xml.find("<frame ", at + 1)) ++frames;
  EXPECT_EQ(frames, 2u);
}

// Errors raised outside a method are dealt with at once; inside one they wait.
TEST_F(LanguageErrorHandlerTest, RaisingOutsideAMethodHandlesAtOnce) {
  ThrowGenericError(nullptr, 43);
  EXPECT_EQ(runtime_.opened, std::vector<std::string>{"ErrorRuntime"});
  EXPECT_TRUE(ContextEmpty());
  Raise(43);
  EXPECT_FALSE(ContextEmpty());
  EXPECT_EQ(runtime_.opened.size(), 1u);
}

TEST_F(LanguageErrorHandlerTest, ErrorDialogAllowedUnlessHandledOrSuppressed) {
  class Block : public ILanguageCalcBlock {
   public:
    explicit Block(ILanguageErrorContext* c) : fContext(c) {}
    ILanguageErrorContext* GetLanguageContext() override { return fContext; }
    ILanguageErrorContext* fContext;
  };
  class HandledContext : public ILanguageErrorContext {
   public:
    bool HasErrorMethodEnabled() override { return true; }
  } handled;
  Block plain(&context_), withMethod(&handled);
  EXPECT_TRUE(CanShowErrorDialog(&plain));
  EXPECT_TRUE(CanShowErrorDialog(nullptr));
  EXPECT_FALSE(CanShowErrorDialog(&withMethod));
  host_.suppress = true;
  EXPECT_FALSE(CanShowErrorDialog(&plain));
}

TEST_F(LanguageErrorHandlerTest, Notifications) {
  ShowSystemNotification(VString(), true);
  EXPECT_TRUE(host_.notifications.empty());
  ShowMethodErrorNotification(7, 0);
  EXPECT_TRUE(host_.notifications.empty());
  struct Case {
    int32_t method, code;
    const char* text;
  } cases[] = {{7, 1005, "!Error in OnStartup: [35,5] (^0)"},
               {7, 1000, "!Error in OnStartup: [29,1000] (^0)"},
               {7, 12, "!Error in OnStartup: [29,12] (^0)"},
               {3, -20004, "!Error in : [159,4] (^0)"},
               {3, -20000, "!Error in : -20000 (^0)"}};
  for (const Case& c : cases) {
    host_.notifications.clear();
    ShowMethodErrorNotification(c.method, c.code);
    EXPECT_EQ(host_.notifications, std::vector<std::string>{c.text}) << c.code;
  }
  host_.notifications.clear();
  ShowLocalizedNotification(90, 9, false);
  EXPECT_EQ(host_.notifications, std::vector<std::string>{"[90,9]"});
  EXPECT_EQ(host_.attention, 0);
}

// ---- Error log

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// "date: Thursday, December 17, 2026 06:05:09 AM\n": removes it from the front of text.
bool TakeDateLine(std::string& text) {
  size_t end = text.find('\n');
  if (text.compare(0, 6, "date: ") != 0 || end == std::string::npos) return false;
  std::string date = text.substr(6, end - 6);
  text = text.substr(end + 1);
  static const char* const kDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
  bool day = false;
  for (const char* d : kDays) day = day || date.rfind(std::string(d) + ", ", 0) == 0;
  // "<Month> dd, yyyy hh:mm:ss AM": the tail after the month has a fixed shape.
  size_t comma = date.find(", ");
  size_t space = date.find(' ', comma + 2);
  if (!day || space == std::string::npos) return false;
  std::string tail = date.substr(space + 1);  // "17, 2026 06:05:09 AM"
  if (tail.size() != 20) return false;
  for (size_t i : {0u, 1u, 4u, 5u, 6u, 7u, 9u, 10u, 12u, 13u, 15u, 16u})
    if (tail[i] < '0' || tail[i] > '9') return false;
  return tail.substr(2, 2) == ", " && tail[8] == ' ' && tail[11] == ':' && tail[14] == ':' &&
         (tail.substr(17) == " AM" || tail.substr(17) == " PM");
}

TEST_F(LanguageErrorHandlerTest, LogEntriesHaveTheirFormat) {
  std::string dir = MakeDir();
  fs::create_directory(dir + "/real");
  fs::create_symlink(dir + "/real", dir + "/link");
  host_.bundleFolder = dir;
  host_.logName = "link/errors.log";
  char before[PATH_MAX];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  WriteErrorLogEntry(VString("Bad thing"), VString("Doing it"), VString("M1"), 12);
  WriteErrorLogEntry(VString(std::string(5000, 'e').c_str()), VString(), VString(), 0);
  char after[PATH_MAX];
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(before, after);  // the current directory is never changed

  std::string text = ReadFile(dir + "/real/errors.log");
  std::string expected1 = "error: Bad thing\naction: Doing it\nlocation: M1, line 12\n\n";
  std::string expected2 = "error: " + std::string(4095, 'e') + "\n\n";
  std::string rest = text;
  ASSERT_TRUE(TakeDateLine(rest)) << text.substr(0, 200);
  ASSERT_EQ(rest.substr(0, expected1.size()), expected1);
  rest = rest.substr(expected1.size());
  ASSERT_TRUE(TakeDateLine(rest)) << rest.substr(0, 200);
  EXPECT_EQ(rest, expected2);

  // The dialog writes its entry too.
  Raise(43);
  HandleLanguageErrors(&context_);
  EXPECT_NE(ReadFile(dir + "/real/errors.log").find("error: [90,9]\nlocation: StartUp, line 3\n\n"), std::string::npos);
}

TEST_F(LanguageErrorHandlerTest, NoLogWithoutTheKeyOrAResolvablePath) {
  std::string dir = MakeDir();
  host_.bundleFolder = dir;
  WriteErrorLogEntry(VString("x"), VString(), VString(), 0);
  // Resolved once: a key that appears later changes nothing for the run.
  host_.logName = "errors.log";
  WriteErrorLogEntry(VString("x"), VString(), VString(), 0);
  EXPECT_TRUE(fs::is_empty(dir));

  ResetErrorLog();
  host_.logName = "missing/folder/errors.log";
  WriteErrorLogEntry(VString("x"), VString(), VString(), 0);
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(LanguageErrorHandlerTest, TheLogNameComesFromTheMainBundlesInformation) {
  std::string dir = MakeDir();
  fs::create_directories(dir + "/Zk.app/Contents");
  std::ofstream(dir + "/Zk.app/Contents/Info.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\"><dict>\n<key>CFBundleName</key><string>Zk</string>\n"
         "<key>ErrorLogFileName</key><string>logs/zk.log</string>\n</dict></plist>\n";
  fs::create_directory(dir + "/logs");
  CFBundleStandInSetMainBundlePath((dir + "/Zk.app").c_str());
  ILanguageErrorHost plain;  // the default host reads the bundle
  SetLanguageErrorHost(&plain);
  std::string value;
  EXPECT_TRUE(plain.GetBundleInfoString("CFBundleName", value));
  EXPECT_EQ(value, "Zk");
  EXPECT_FALSE(plain.GetBundleInfoString("Missing", value));
  WriteErrorLogEntry(VString("from the bundle"), VString(), VString(), 0);
  SetLanguageErrorHost(&host_);
  CFBundleStandInSetMainBundlePath(nullptr);
  EXPECT_NE(ReadFile(dir + "/logs/zk.log").find("error: from the bundle\n\n"), std::string::npos);
}

TEST_F(LanguageErrorHandlerTest, FailedOpenIsReportedOnceThenNothingIsLogged) {
  std::string dir = MakeDir();
  fs::create_directory(dir + "/taken");
  host_.bundleFolder = dir;
  host_.logName = "taken";  // a folder: cannot be opened for appending
  testing::internal::CaptureStderr();
  WriteErrorLogEntry(VString("x"), VString(), VString(), 0);
  WriteErrorLogEntry(VString("y"), VString(), VString(), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Zk can't open error log file at " + fs::canonical(dir).string() + "/taken\n");
}

}  // namespace
