// The start-up process over a real database on the virtual clock: the command line's package
// and data file, the open, the process's contexts, the on-startup method run interpreted (its
// value found in an interprocess variable), the milestones on standard error and in the
// database's log, the quit and the release. Also the engine context forgetting a language
// context that goes, the launch documents, and link files that never hold a password.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/tests/LanguageTestServices.h"
#include "app/database/DemoDatabase.h"
#include "app/database/ProcessContexts.h"
#include "app/database/VZkDatabase_application.h"
#include "app/queries/ApplicationQueries.h"
#include "app/quit/QuitSequence.h"
#include "app/startup/CommandLine.h"
#include "app/startup/RunLoop.h"
#include "app/startup/StartupDatabase.h"
#include "app/startup/VZkApplication.h"
#include "app/tests/AppTestSupport.h"
#include "app/startup/VZkCoreApplication.h"
#include "app/services/PluginHostWiring.h"
#include "app/windows/WindowTable.h"
#include "core/text/intl/VIntlMgr.h"
#include "core/text/tests/IntlTestSupport.h"
#include "database/VDBBaseContext.h"
#include "database/VMethodList.h"
#include "database/engine/VDBLanguageExpression.h"
#include "database/tests/DatabaseTestSupport.h"
#include "language/runtime/InterpretedContext.h"
#include "language/runtime/LanguageContexts.h"
#include "language/runtime/LanguageProcesses.h"
#include "language/runtime/MethodExecution.h"
#include "language/runtime/ProcessScheduler.h"
#include "language/runtime/RuntimeHost.h"
#include "language/runtime/tests/TokenLines.h"
#include "language/values/LanguageErrorHost.h"
#include "language/values/TextCharacters.h"
#include "language/values/ValueStorage.h"
#include "language/values/VZkTokens.h"
#include "language/values/eval/Evaluator.h"
#include "platform/mosa/ipc/VTask.h"
#include "plugins/host/VZkPluginList.h"
#include "tools/testsupport/ProgramPaths.h"
#include "platform/task/Fiber.h"
#include "platform/task/TickClock.h"
#include "resources/pseudo/CPseudoResManager.h"

namespace {

namespace fs = std::filesystem;
template <class T>
using Ref = mosa::VRefPtr<T>;
using token_lines::Line;
using zk::task::TickClock;

using zkapp::test::QuietErrors;

int64_t PlentyOfStack() { return 1 << 20; }

TokenItem DemoResult() {
  TokenItem item = TokenItem::Make(kTokenInterprocessVariable);
  item.SetName("DemoResult", 10);
  item.SetElementIndex(-1);
  item.SetScope(kScopeInterprocess);
  return item;
}

// <>DemoResult := 0; For (i; 1; 100) <>DemoResult := <>DemoResult + i End for
VZkTokens* SumOneToHundred() {
  std::vector<TokenizedCode> lines;
  lines.push_back(Line().Add(DemoResult()).Assign().Long(0).Take());
  lines.push_back(Line().Item(kTokenFor).Open().Var("i").Semi().Long(1).Semi().Long(100).Close().Take());
  lines.push_back(Line().Add(DemoResult()).Assign().Add(DemoResult()).Op(kOpAdd).Var("i").Take());
  lines.push_back(Line().Item(kTokenEndFor).Take());
  return new VZkTokens(std::move(lines), 0);
}

// Helper; and the project method Helper: <>DemoResult := 42.
VZkTokens* CallHelper() {
  TokenItem call = TokenItem::Make(kTokenMethodCall);
  call.SetName("Helper", 6);
  std::vector<TokenizedCode> lines;
  lines.push_back(Line().Add(call).Take());
  return new VZkTokens(std::move(lines), 0);
}
VZkTokens* HelperCode() {
  std::vector<TokenizedCode> lines;
  lines.push_back(Line().Add(DemoResult()).Assign().Long(42).Take());
  return new VZkTokens(std::move(lines), 0);
}

// The number in the interprocess variable (long or real), NaN when there is none.
double InterprocessNumber(VDBLanguageContext* context, const std::string& name) {
  uint8_t pname[64] = {uint8_t(name.size())};
  std::memcpy(pname + 1, name.data(), name.size());
  ValueCell v;
  if (context == nullptr || !context->LookupVariable(kScopeInterprocess, pname, 0, &v, nullptr, nullptr, nullptr))
    return std::nan("");
  const double n = v.Kind() == kValueLong ? double(v.longint.value) : v.Kind() == kValueReal ? v.real.value : -1;
  ClearValueCell(v);
  return n;
}

int32_t InterprocessLong(VDBLanguageContext* context, const std::string& name) {
  uint8_t pname[64] = {uint8_t(name.size())};
  std::memcpy(pname + 1, name.data(), name.size());
  ValueCell v;
  if (context == nullptr || !context->LookupVariable(kScopeInterprocess, pname, 0, &v, nullptr, nullptr, nullptr))
    return -99999;
  return v.Kind() == kValueLong ? v.longint.value : -88888;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The host of the run with what the test looks at: the milestones, and, once the start-up
// process has done its work, the value the method left and the engine context's language
// context; then it asks for the quit as a signal does.
class ObservedHost : public VStartupRunHost {
 public:
  void RunStartup(taskuser* record) override {
    VStartupRunHost::RunStartup(record);
    result = InterprocessLong(record->languageContext, "DemoResult");
    number = InterprocessNumber(record->languageContext, "DemoResult");
    language = record->languageContext;
    if (auto* base = static_cast<VDBBaseContext*>(record->databaseContext))
      carried = LanguageContextOfEngineContext(base->GetEngineContext());
    gStartupDoneFlag = gQuitFlag = 1;
    LogMilestone("quit requested (test)");
  }
  // Before the release: the exit method has run in a process of its own.
  void NotifyDatabaseClosing() override {
    VStartupRunHost::NotifyDatabaseClosing();
    if (GetDatabase() == nullptr) return;
    VDBLanguageContext* context = GetDatabase()->NewLanguageContext(nullptr, nullptr);
    exitValue = InterprocessLong(context, "ExitRan");
    if (context != nullptr) context->Release();
  }
  void LogMilestone(const std::string& line) override {
    lines.push_back(line);
    VStartupRunHost::LogMilestone(line);
  }
  std::vector<std::string> lines;
  int32_t result = 0;
  int32_t exitValue = 0;
  double number = 0;
  VDBLanguageContext* language = nullptr;
  VDBLanguageContext* carried = nullptr;
};

class StartupRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(zkapp::test::InstallLanguageTestServices(&fQuiet));
    SetFreeStackProbe(&PlentyOfStack);
    char pattern[] = "/tmp/zk-run-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fRoot = pattern;
    fPackage = fRoot / "Demo.zkbase";
    fStructure = fPackage / "Demo.ZkB";
    fData = fPackage / "Demo.ZkD";
  }
  void TearDown() override {
    SetRunCycleHost(nullptr);
    SetDatabaseToOpenNext(nullptr);
    UninstallApplicationDatabaseServices();
    SetFreeStackProbe(nullptr);
    SetLanguageErrorHost(nullptr);
    LanguageErrorNumber = 0;
    mosa::VErrorTaskContext::GetCurrent()->Flush();
    std::error_code ec;
    fs::remove_all(fRoot, ec);
  }

  // Demo.zkbase/Demo.ZkB with one table and its data file Demo.ZkD; database method 1 sums 1
  // to 100 into <>DemoResult.
  void MakeDemo(bool callHelper = false) {
    fs::create_directories(fPackage);
    std::vector<uint8_t> description = dbtest::Description(oldmosa::kStructureSignature, 18, 94 + 24);
    int16_t count = 1;
    std::memcpy(description.data() + 2, &count, 2);
    std::vector<uint8_t> methods = dbtest::MethodTable({});
    {
      Ref<dbmg::CDBZkManager> mgr(dbmg::CDBZkManager::New());
      dbmg::VError err = mosa::VE_OK;
      Ref<dbmg::CDBZkBase> base(mgr->CreateBase(fStructure.string(), 0, nullptr, &err));
      ASSERT_TRUE(base);
      Ref<dbmg::CDBZkTable> t(base->CreateTable(u"Orders", &err));
      Ref<dbmg::CDBZkField>(t->AddField(u"Total", mosa::VK_REAL, 0, 0, &err));
      CPseudoResManager manager;
      CPseudoResContainer* c = manager.OpenDBZk(nullptr, base.Get(), false);
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(c->AddResourceData(description.data(), int32_t(description.size()), oldmosa::kStructureDescriptionType,
                                   0, nullptr, nullptr, 0), 0);
      EXPECT_EQ(c->AddResourceData(methods.data(), int32_t(methods.size()), oldmosa::kMethodListType, 0, nullptr,
                                   nullptr, 0), 0);
      c->Close(true);
      base->CloseBase(true);
    }
    Ref<VDatabaseStartupParameters> p(new VDatabaseStartupParameters());
    Ref<mosa::VFile> structure(new mosa::VFile(mosa::VFilePath(fStructure.string())));
    Ref<mosa::VFile> data(new mosa::VFile(mosa::VFilePath(fData.string())));
    p->SetStructureFile(structure.Get());
    p->SetDataFile(data.Get());
    p->fCreateDataFile = true;
    Ref<VZkDatabase_application_impl> database(OpenApplicationDatabase(p.Get(), false));
    ASSERT_TRUE(database);
    Ref<VZkTokens> code(callHelper ? CallHelper() : SumOneToHundred());
    ASSERT_NE(database->CreateDatabaseMethod(1, code.Get(), nullptr), 0);
    // The exit method (3): <>ExitRan := 7.
    TokenItem exitRan = DemoResult();
    exitRan.SetName("ExitRan", 7);
    std::vector<TokenizedCode> lines;
    lines.push_back(Line().Add(exitRan).Assign().Long(7).Take());
    Ref<VZkTokens> exitCode(new VZkTokens(std::move(lines), 0));
    ASSERT_NE(database->CreateDatabaseMethod(3, exitCode.Get(), nullptr), 0);
  }

  // Runs the cycles on the virtual clock with the command line "zkapp <package> -d <data>".
  // Without a database, nothing is pending.
  void Run(ObservedHost& host, bool skip, bool withDatabase = true) {
    if (withDatabase) {
      std::string package = fPackage.string(), data = fData.string();
      char program[] = "zkapp", dash[] = "-d";
      char* argv[] = {program, package.data(), dash, data.data(), nullptr};
      kzCmdLine line(4, argv);
      Ref<VDatabaseStartupParameters> p(new VDatabaseStartupParameters());
      ASSERT_TRUE(ParseCommandLineDatabase(line, *p));
      EXPECT_EQ(p->GetDataFile()->GetPath().GetPosixPath(), fData.string());
      p->fSkipOnStartupMethod = skip;
      SetDatabaseToOpenNext(p.Get());
    }

    TickClock::UseVirtual(1000000);
    InstallProcessScheduler();
    InstallWindowTable();
    SetRunCycleHost(&host);
    RunCycles();
    SetRunCycleHost(nullptr);
    RemoveProcessScheduler();
    RemoveWindowTable();
    ReleaseProcessTable();
    gQuitFlag = gStartupDoneFlag = 0;
    TickClock::UseReal();
    pollfd fd{mosa::VTask::GetMain()->GetWakeDescriptor(), POLLIN, 0};
    if (fd.fd >= 0 && poll(&fd, 1, 0) > 0) {
      uint64_t n = 0;
      (void)!read(fd.fd, &n, sizeof n);
    }
    EXPECT_EQ(zk::task::Fiber::CountMappedStacks(), 0);
  }

  oldmosa::test::IntlEnvironmentScope fScope;
  QuietErrors fQuiet;
  fs::path fRoot, fPackage, fStructure, fData;
};

TEST_F(StartupRunTest, TheStartupProcessOpensTheDemoRunsItsMethodAndQuits) {
  MakeDemo();
  ObservedHost host;
  // The application's listeners hear of the open and of the closing, once each, with the
  // database still held at the closing.
  std::vector<std::string> told;
  ConnectDatabaseOpenedSignal([&](VZkDatabase_application* database) {
    told.push_back(database != nullptr && database == host.GetDatabase() ? "opened" : "opened?");
  });
  ConnectDatabaseClosingSignal([&](VZkDatabase_application* database) {
    told.push_back(database != nullptr && database == host.GetDatabase() ? "closing" : "closing?");
  });
  Run(host, false);
  DisconnectDatabaseSignals();
  EXPECT_EQ(told, (std::vector<std::string>{"opened", "closing"}));
  // The method ran in the start-up process's language context, which its engine context carries.
  EXPECT_EQ(host.result, 5050);
  EXPECT_NE(host.language, nullptr);
  EXPECT_EQ(host.carried, host.language);
  EXPECT_EQ(host.GetStartupResult(), 1);
  // The quit ran the exit method in its own process, with contexts of its own.
  EXPECT_EQ(host.exitValue, 7);
  // Released by the quit sequence.
  EXPECT_EQ(host.GetDatabase(), nullptr);
  EXPECT_EQ(GetCurrentApplicationDatabase(), nullptr);
  const std::vector<std::string> expected = {
      "database opened: structure " + fStructure.string() + ", data " + fData.string() + ", log " +
          host.GetLogPath(),
      "on-startup method begun",
      "on-startup method ended, status 0",
      "start-up result 1",
      "start-up process ready",
      "quit requested (test)",
      "quit: every process ended"};
  // RunStartup's own milestones come before the test's quit request.
  std::vector<std::string> ordered = host.lines;
  ASSERT_EQ(ordered.size(), expected.size());
  std::swap(ordered[4], ordered[5]);
  EXPECT_EQ(ordered, expected);
  // The same milestones are in the database's log, the quit's after the release.
  ASSERT_FALSE(host.GetLogPath().empty());
  const std::string log = ReadText(host.GetLogPath());
  size_t at = 0;
  for (const std::string& line : host.lines) {
    at = log.find("<![CDATA[" + line + "]]>", at);
    EXPECT_NE(at, std::string::npos) << line;
  }
}

// Once the database is open, adds the project method Helper to its list, after a look-up that
// built the list's name index; the on-startup method that calls it runs next.
class AddingHost : public ObservedHost {
 public:
  void LogMilestone(const std::string& line) override {
    oldmosa::VMethodList* list = GetDatabase() != nullptr ? GetDatabase()->GetMethodList() : nullptr;
    if (line.rfind("database opened", 0) == 0 && list != nullptr) {
      before = list->FindIndexByName(mosa::VString("Helper"));
      Ref<VZkTokens> code(HelperCode());
      CPseudoResContainer* store = GetDatabase()->GetPseudoResManager()->GetBaseContainer();
      const int32_t id = StoreMethodCodeIn(store, code.Get());
      added = id != 0 && list->AddMethod(mosa::VString("Helper"), id);
    }
    ObservedHost::LogMilestone(line);
  }
  int32_t before = -1;
  bool added = false;
};

TEST_F(StartupRunTest, TheOnStartupMethodCallsAProjectMethodAddedWhileOpen) {
  MakeDemo(true);
  AddingHost host;
  Run(host, false);
  EXPECT_EQ(host.before, 0);
  EXPECT_TRUE(host.added);
  EXPECT_EQ(host.result, 42);
}

TEST_F(StartupRunTest, SkippingTheOnStartupMethodOpensWithoutRunningIt) {
  MakeDemo();
  ObservedHost host;
  Run(host, true);
  EXPECT_EQ(host.result, -99999);  // never assigned
  EXPECT_EQ(host.GetStartupResult(), 1);
  ASSERT_GE(host.lines.size(), 2u);
  EXPECT_EQ(host.lines[1], "start-up result 1 (on-startup method skipped)");
}

TEST_F(StartupRunTest, NothingToOpenRunsACycleWithoutDatabase) {
  ObservedHost host;
  std::string missing = (fRoot / "Missing.zkbase").string();
  char program[] = "zkapp";
  char* argv[] = {program, missing.data(), nullptr};
  kzCmdLine line(2, argv);
  Ref<VDatabaseStartupParameters> p(new VDatabaseStartupParameters());
  EXPECT_FALSE(ParseCommandLineDatabase(line, *p));
  Run(host, false, false);
  ASSERT_FALSE(host.lines.empty());
  EXPECT_EQ(host.lines[0], "no database to open");
  EXPECT_EQ(host.GetLogPath(), "");
}

// The data engine of the open with a restore that changes the file (or not) when asked.
class RestoringEngine : public IDataFileEngine {
 public:
  explicit RestoringEngine(bool changes) : fChanges(changes) {}
  bool RestoreOrRepairData(dbmg::CDBZkBase*, const std::string&, int16_t) override {
    ++fAsked;
    return fChanges;
  }
  bool fChanges;
  int fAsked = 0;
};

// A host that stops queued reopens after a few cycles, so that an endless reopen shows as a
// count rather than a hang.
class BoundedHost : public ObservedHost {
 public:
  void RunStartup(taskuser* record) override {
    if (++cycles > 4) DropPendingStartupParameters();
    ObservedHost::RunStartup(record);
  }
  int cycles = 0;
};

// A data file that does not open ends the run with one error naming it and the engine's answer;
// a reopen follows only a restore that changed the file, and only once.
TEST_F(StartupRunTest, ADataFileThatDoesNotOpenIsReportedOnceAndReopenedAtMostOnce) {
  MakeDemo();
  fs::resize_file(fData, 0);
  const std::string error = "database not opened: the data file " + fData.string() +
                            " does not open (storage engine error 1024: missing, or not a database file)";
  for (bool changes : {false, true}) {
    SCOPED_TRACE(changes);
    RestoringEngine engine(changes);
    SetDataFileEngine(&engine);
    BoundedHost host;
    Run(host, false);
    SetDataFileEngine(nullptr);
    EXPECT_EQ(host.cycles, changes ? 2 : 1);
    EXPECT_EQ(engine.fAsked, 1);
    EXPECT_TRUE(host.HasOpenFailed());
    EXPECT_EQ(GetDatabaseToOpenNext(), nullptr);
    EXPECT_EQ(std::count(host.lines.begin(), host.lines.end(), error), 1);
  }
}

TEST_F(StartupRunTest, TheEngineContextForgetsALanguageContextThatGoes) {
  MakeDemo();
  Ref<VDatabaseStartupParameters> p(new VDatabaseStartupParameters());
  Ref<mosa::VFile> structure(new mosa::VFile(mosa::VFilePath(fStructure.string())));
  p->SetStructureFile(structure.Get());
  Ref<mosa::VFile> data(new mosa::VFile(mosa::VFilePath(fData.string())));
  p->SetDataFile(data.Get());
  Ref<VZkDatabase_application_impl> database(OpenApplicationDatabase(p.Get(), false));
  ASSERT_TRUE(database);
  taskuser record;
  ASSERT_TRUE(MakeProcessContexts(&record, database.Get()));
  auto* base = static_cast<VDBBaseContext*>(record.databaseContext);
  ASSERT_NE(base, nullptr);
  dbmg::CDBZkBaseContext* engine = base->GetEngineContext();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->GetExtraData()->GetLanguageContext(), record.languageContext);
  EXPECT_EQ(LanguageContextOfEngineContext(engine), record.languageContext);
  // The base context outlives the language context (someone else holds it): the engine context
  // must not keep the destroyed one.
  Ref<VDBBaseContext> kept = Ref<VDBBaseContext>::Retained(base);
  ReleaseProcessContexts(&record);
  EXPECT_EQ(record.languageContext, nullptr);
  EXPECT_EQ(engine->GetExtraData()->GetLanguageContext(), nullptr);
  EXPECT_EQ(LanguageContextOfEngineContext(engine), nullptr);
  // Another language context over the same base leaves the attached one in place when it goes.
  taskuser second;
  second.databaseContext = kept.Get();
  kept.Get()->Retain();
  ASSERT_TRUE(MakeProcessContexts(&second, database.Get()));
  VDBLanguageContext* other = database->NewLanguageContext(kept.Get(), nullptr);
  ASSERT_NE(other, nullptr);
  other->Release();
  EXPECT_EQ(engine->GetExtraData()->GetLanguageContext(), second.languageContext);
  ReleaseProcessContexts(&second);
  EXPECT_EQ(engine->GetExtraData()->GetLanguageContext(), nullptr);
}

TEST(LaunchDocumentsTest, OptionValuesAndTheDatabaseAreNoDocuments) {
  struct Case {
    std::vector<const char*> words;
    std::vector<std::string> documents;
  } cases[] = {
      {{"zkapp", "/db/Demo.zkbase", "-d", "/db/Demo.ZkD"}, {}},
      {{"zkapp", "-d", "/db/Demo.ZkD", "/db/Demo.zkbase", "/docs/a.txt"}, {"/docs/a.txt"}},
      {{"zkapp", "-u", "ann", "-g", "staff", "/db/Demo.zkbase", "relative.txt", "/docs/b.txt", "-s"}, {"/docs/b.txt"}},
      {{"zkapp"}, {}},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv;
    for (const char* w : c.words) argv.push_back(const_cast<char*>(w));
    argv.push_back(nullptr);
    EXPECT_EQ(GetLaunchDocumentPaths(int(c.words.size()), argv.data()), c.documents) << c.words.size();
  }
}

// The demo as zkdemo makes it (checked-in definition and method text), started by an initialised
// application's start-up process on the virtual clock.
class CheckedInDemoRunTest : public zkapp::test::InitialisedPackageTest {
 protected:
  void TearDown() override {
    SetDatabaseToOpenNext(nullptr);
    fApplication.reset();
    UninstallApplicationDatabaseServices();
    PackageTest::TearDown();
  }
  // Runs the start-up process on the package ("zkapp <package> -d <data>") on the virtual clock.
  void RunPackage(std::string package, ObservedHost& host) {
    std::string data = package + "/" + kDemoDataName;
    char program[] = "zkapp", dash[] = "-d";
    char* argv[] = {program, package.data(), dash, data.data(), nullptr};
    kzCmdLine line(4, argv);
    Ref<VDatabaseStartupParameters> p(new VDatabaseStartupParameters());
    ASSERT_TRUE(ParseCommandLineDatabase(line, *p));
    SetDatabaseToOpenNext(p.Get());
    TickClock::UseVirtual(1000000);
    SetRunCycleHost(&host);
    RunCycles();
    SetRunCycleHost(nullptr);
    gQuitFlag = gStartupDoneFlag = 0;
    TickClock::UseReal();
  }
  // The package's "Plugins" folder holds the test plug-in; the demo database's on-startup method
  // is the text, read with the plug-in's commands known, as in the open database.
  void MakePluginDemo(const std::string& onStartup, std::string* package) {
    fs::create_directory_symlink(zk::programpaths::Get("ZK_APP_PLUGINS_DIR"), fContents / "Plugins");
    ASSERT_TRUE(LoadDatabasePlugins());
    const fs::path method = fRoot / "method" / "OnStartup.txt";
    WriteFile(method, onStartup);
    const std::string sources = ZK_DEMO_SOURCES;
    std::string error;
    bool made = false;
    ASSERT_TRUE(MakeDemoDatabase((fRoot / "out").string(), {sources + "/StructureDefinition.xml", method.string()},
                                 package, &made, &error))
        << error;
    UnloadDatabasePlugins();
  }
};

TEST_F(CheckedInDemoRunTest, TheStartupProcessLeavesTheSumInTheInterprocessVariable) {
  const std::string sources = ZK_DEMO_SOURCES;
  std::string package, error;
  bool made = false;
  ASSERT_TRUE(MakeDemoDatabase((fRoot / "out").string(),
                               {sources + "/StructureDefinition.xml", sources + "/OnStartup.txt"}, &package, &made,
                               &error))
      << error;
  ObservedHost host;
  RunPackage(package, host);
  EXPECT_EQ(host.number, 5050.0);
  EXPECT_EQ(host.carried, host.language);
  EXPECT_EQ(host.GetDatabase(), nullptr);
  ASSERT_GE(host.lines.size(), 3u);
  EXPECT_EQ(host.lines[1], "on-startup method begun");
  EXPECT_EQ(host.lines[2], "on-startup method ended, status 0");
  EXPECT_EQ(host.lines.back(), "quit: every process ended");
}

// The text in the interprocess variable, in UTF-8 ("?" when there is none).
std::string InterprocessText(VDBLanguageContext* context, const std::string& name) {
  uint8_t pname[64] = {uint8_t(name.size())};
  std::memcpy(pname + 1, name.data(), name.size());
  ValueCell v;
  if (context == nullptr || !context->LookupVariable(kScopeInterprocess, pname, 0, &v, nullptr, nullptr, nullptr))
    return "?";
  mosa::VString text;
  return GetValueCellText(v, text) ? text.ToUTF8() : "?";  // the variable's own storage: not cleared
}

// Notes the load status of the test plug-in while the database is open; with a method text,
// adds it to the open database as the project method "ZkTest_Method" first.
class PluginObservedHost : public ObservedHost {
 public:
  void LogMilestone(const std::string& line) override {
    if (line.rfind("database opened", 0) == 0 && !methodText.empty() && GetDatabase() != nullptr) {
      std::string error;
      mosa::VRefPtr<VZkTokens> tokens(CompileMethodTextFile(methodText, &error));
      const int32_t id = tokens ? StoreMethodCodeIn(GetPseudoResManager()->GetBaseContainer(), tokens.Get()) : 0;
      oldmosa::VMethodList* methods = GetDatabase()->GetMethodList();
      methodAdded = id != 0 && methods != nullptr && methods->AddMethod(mosa::VString("ZkTest_Method"), id);
    }
    ObservedHost::LogMilestone(line);
  }
  void RunStartup(taskuser* record) override {
    ObservedHost::RunStartup(record);
    text = InterprocessText(record->languageContext, "DemoText");
    methodResult = InterprocessLong(record->languageContext, "MethodRan");
    if (const VZkPluginList* list = GetDatabasePluginList())
      if (const VZkPlugin* plugin = list->FindByName(mosa::VString("ZkTestPlugin"))) status = plugin->loadStatus;
  }
  int32_t status = -1;
  std::string methodText;
  bool methodAdded = false;
  std::string text;
  int32_t methodResult = 0;
};

// The test plug-in bundle that the build puts into the package's "Plugins" folder: listed at the
// open, its command called by name from the on-startup method, the result left in the
// interprocess variable.
TEST_F(CheckedInDemoRunTest, TheOnStartupMethodCallsAPluginCommandByName) {
  std::string package;
  ASSERT_NO_FATAL_FAILURE(MakePluginDemo("<>DemoResult:=ZkTest_Double(0x15)\n", &package));
  PluginObservedHost host;
  RunPackage(package, host);
  EXPECT_EQ(host.status, kPluginLoaded);
  EXPECT_EQ(host.number, 42.0);
  EXPECT_EQ(GetDatabasePluginList(), nullptr);  // unloaded with the database
}

// The plug-in's command, called by the on-startup method, adds two records to a table through
// the host, queries the table, reads fields of the current record and runs a project method; a
// second command returns a text made in a host handle.
TEST_F(CheckedInDemoRunTest, APluginCommandWorksOnRecordsAndRunsAProjectMethod) {
  std::string package;
  ASSERT_NO_FATAL_FAILURE(MakePluginDemo("<>DemoResult:=ZkTest_Records\n<>DemoText:=ZkTest_Text\n", &package));
  const fs::path projectMethod = fRoot / "method" / "ZkTest_Method.txt";
  WriteFile(projectMethod, "<>MethodRan:=0x7\n$0:=2.5\n");
  PluginObservedHost host;
  host.methodText = projectMethod.string();
  RunPackage(package, host);
  EXPECT_EQ(host.status, kPluginLoaded);
  EXPECT_TRUE(host.methodAdded);
  // Id 8 read from the record found, one record found, the name "Bob" read, the method's real
  // result a double for the native call and an 80-bit extended for the legacy one, the method
  // list an empty entry and the method.
  EXPECT_EQ(host.number, 111108.0);
  EXPECT_EQ(host.methodResult, 7);
  EXPECT_EQ(host.text, "text of the test plug-in");
}

}  // namespace
