// The built-in suites run by registry name, failure reports, the test-data folder and command 968.
#include <gtest/gtest.h>

#include <cppunit/Exception.h>
#include <cppunit/SourceLine.h>
#include <cppunit/TestFailure.h>
#include <cppunit/TestFixture.h>
#include <cppunit/TestResult.h>
#include <cppunit/TestResultCollector.h>
#include <cppunit/extensions/HelperMacros.h>
#include <cppunit/extensions/TestFactoryRegistry.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <initializer_list>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "app/database/VZkDatabase_application.h"
#include "app/selftests/SelfTestFrame.h"
#include "database/VZkDatabase.h"
#include "language/runtime/CommandCalls.h"
#include "language/runtime/CommandDispatcher.h"
#include "language/runtime/EvaluatorCalls.h"
#include "language/runtime/tests/RuntimeTestSupport.h"
#include "language/runtime/tests/TokenCode.h"
#include "language/values/LanguageErrorHost.h"
#include "language/values/ValueText.h"
#include "language/values/eval/Evaluator.h"
#include "platform/mosa/app/VProcess.h"
#include "platform/mosa/core/VString.h"
#include "resources/localisation/VResourceChain.h"
#include "resources/localisation/VZkLocalizationManager.h"
#include "tools/testsupport/ProgramPaths.h"

namespace {

// Names of the test cases under a test, depth first.
void CollectNames(CppUnit::Test* test, std::vector<std::string>& names) {
  if (test->getChildTestCount() == 0) {
    names.push_back(test->getName());
    return;
  }
  for (int i = 0; i < test->getChildTestCount(); ++i) CollectNames(test->getChildTestAt(i), names);
}

struct SuiteRun {
  std::vector<std::string> names;
  std::vector<std::string> started;
  CppUnit::TestResultCollector collector;
};

class StartListener : public CppUnit::TestListener {
public:
  explicit StartListener(std::vector<std::string>& started) : fStarted(started) {}
  void startTest(CppUnit::Test* test) override { fStarted.push_back(test->getName()); }

private:
  std::vector<std::string>& fStarted;
};

void RunTest(CppUnit::Test* test, SuiteRun& run) {
  CollectNames(test, run.names);
  CppUnit::TestResult result;
  StartListener listener(run.started);
  result.addListener(&run.collector);
  result.addListener(&listener);
  test->run(&result);
}

std::string Describe(const CppUnit::TestFailure& failure) {
  const CppUnit::Exception* e = failure.thrownException();
  return failure.failedTestName() + " at " + failure.sourceLine().fileName() + ":" +
         std::to_string(failure.sourceLine().lineNumber()) + ": " + e->message().details();
}

// Each registry of the program, run by name: its cases in order, every failure reported with
// its file and line.
struct RegistryCase {
  const char* registry;
  std::vector<std::string> cases;
};

std::vector<std::string> Prefixed(const char* suite, std::initializer_list<const char*> names) {
  std::vector<std::string> out;
  for (const char* n : names) out.push_back(std::string(suite) + "::" + n);
  return out;
}

TEST(SelfTestRegistries, EachSuiteRunsItsCasesInOrderAndPasses) {
  InstallSelfTests();
  const RegistryCase registries[] = {
      {kValueBagTestRegistry,
       Prefixed("VValueBag_test", {"test_VPackedDictionary", "test_ParseXMLValue", "test_VValueBag"})},
      {kStringTestRegistry,
       Prefixed("VString_test",
                {"test_VStringRefCounting", "test_VStringEqualString", "test_VStringCompareString",
                 "test_VStringBeginsWithString", "test_VStringPattern", "test_VStringRemoveWhiteSpaces",
                 "test_VStringFormatSimple", "test_VStringFormat3Elements", "test_VStringFormat1CurlyBracketTrap",
                 "test_VStringFormatComplexCurlyBracketsTrap", "test_VStringFormatEmptyCurlyBrackets",
                 "test_VStringFormatUnknownKeys", "test_VStringFormatEmptyValue",
                 "test_VStringFormatEscapeCharacters", "test_VStringFormatValueWithCurlyBrackets",
                 "test_VStringSplitSimple", "test_VStringSplitNoDivider", "test_VStringSplitDividersOnly",
                 "test_VStringSplit1CharacterProblem", "test_VStringSplitCaseSensitive", "test_VStringSplitEnds",
                 "test_VStringSplitEmptyStrings", "test_SubString11"})},
  };
  for (const RegistryCase& r : registries) {
    SCOPED_TRACE(r.registry);
    std::unique_ptr<CppUnit::Test> test(CppUnit::TestFactoryRegistry::getRegistry(r.registry).makeTest());
    SuiteRun run;
    RunTest(test.get(), run);
    EXPECT_EQ(run.names, r.cases);
    EXPECT_EQ(run.started, r.cases);
    for (const CppUnit::TestFailure* failure : run.collector.failures()) {
      ADD_FAILURE_AT(failure->sourceLine().fileName().c_str(), failure->sourceLine().lineNumber())
          << Describe(*failure);
    }
  }
}

// Two suites from one factory share no case and no fixture.
TEST(SelfTestRegistries, EachRequestBuildsAnIndependentSuite) {
  CppUnit::TestFactoryRegistry& registry = CppUnit::TestFactoryRegistry::getRegistry(kStringTestRegistry);
  std::unique_ptr<CppUnit::Test> first(registry.makeTest());
  std::unique_ptr<CppUnit::Test> second(registry.makeTest());
  ASSERT_EQ(first->countTestCases(), 23);
  ASSERT_EQ(second->countTestCases(), 23);
  std::vector<CppUnit::Test*> a, b;
  std::function<void(CppUnit::Test*, std::vector<CppUnit::Test*>&)> leaves = [&](CppUnit::Test* t, auto& out) {
    if (t->getChildTestCount() == 0) out.push_back(t);
    for (int i = 0; i < t->getChildTestCount(); ++i) leaves(t->getChildTestAt(i), out);
  };
  leaves(first.get(), a);
  leaves(second.get(), b);
  std::set<const void*> fixtures;
  for (CppUnit::Test* t : a) fixtures.insert(&dynamic_cast<CppUnit::TestCase&>(*t));
  for (CppUnit::Test* t : b) EXPECT_EQ(fixtures.count(&dynamic_cast<CppUnit::TestCase&>(*t)), 0u);
  // The first suite runs after the second is gone.
  second.reset();
  SuiteRun run;
  RunTest(first.get(), run);
  EXPECT_EQ(run.collector.runTests(), 23);
  EXPECT_EQ(run.collector.testFailures(), 0);
}

TEST(SelfTestRegistries, TheDefaultRegistryHoldsNothing) {
  std::unique_ptr<CppUnit::Test> test(CppUnit::TestFactoryRegistry::getRegistry().makeTest());
  EXPECT_EQ(test->countTestCases(), 0);
}

}  // namespace

// A fixture of this test only, run directly: how failures are reported.
int gLineOfNullCheck = 0;
int gLineOfMessageCheck = 0;
int gLineOfEquality = 0;
int gLineOfBrokenCopy = 0;

class FailingFixture : public CppUnit::TestFixture {
  CPPUNIT_TEST_SUITE(FailingFixture);
  CPPUNIT_TEST(testNull);
  CPPUNIT_TEST(testMessage);
  CPPUNIT_TEST(testEquality);
  CPPUNIT_TEST(testBrokenRefCounting);
  CPPUNIT_TEST(testPasses);
  CPPUNIT_TEST_SUITE_END();

public:
  void testNull() {
    int x = 0;
    int* found = &x;
    gLineOfNullCheck = __LINE__ + 1;
    CPPUNIT_ASSERT(found == NULL);
  }
  void testMessage() {
    int x = 0;
    int* found = &x;
    gLineOfMessageCheck = __LINE__ + 1;
    CPPUNIT_ASSERT_MESSAGE("The database of Zk should not be NULL", found == NULL);
  }
  void testEquality() {
    gLineOfEquality = __LINE__ + 1;
    CPPUNIT_ASSERT_EQUAL(int32_t(586), int32_t(42));
  }
  // The string suite's first case with a wrong copy.
  void testBrokenRefCounting() {
    mosa::VString a("coucou me revoilou!");
    mosa::VString b("coucou me revoila!");
    gLineOfBrokenCopy = __LINE__ + 1;
    CPPUNIT_ASSERT( a.EqualToString( b, true));
  }
  void testPasses() { CPPUNIT_ASSERT(true); }
};

namespace {

TEST(SelfTestRegistries, FailuresCarryTheirExpressionMessageAndSourceLine) {
  std::unique_ptr<CppUnit::Test> test(FailingFixture::suite());
  SuiteRun run;
  RunTest(test.get(), run);
  EXPECT_EQ(run.collector.runTests(), 5);
  ASSERT_EQ(run.started.size(), 5u);  // each failure ends its case; the next one runs
  EXPECT_EQ(run.started.back(), "FailingFixture::testPasses");
  ASSERT_EQ(run.collector.testFailures(), 4);
  struct Expected {
    const char* test;
    const char* description;
    std::vector<std::string> details;
    int line;
  } expected[] = {
      {"FailingFixture::testNull", "assertion failed", {"Expression: found == NULL"}, gLineOfNullCheck},
      {"FailingFixture::testMessage", "assertion failed",
       {"Expression: found == NULL", "The database of Zk should not be NULL"}, gLineOfMessageCheck},
      {"FailingFixture::testEquality", "equality assertion failed", {"Expected: 586", "Actual  : 42"},
       gLineOfEquality},
      {"FailingFixture::testBrokenRefCounting", "assertion failed", {"Expression: a.EqualToString( b, true)"},
       gLineOfBrokenCopy},
  };
  const auto& failures = run.collector.failures();
  for (size_t i = 0; i < 4; ++i) {
    const CppUnit::TestFailure* f = failures[i];
    SCOPED_TRACE(expected[i].test);
    EXPECT_EQ(f->failedTestName(), expected[i].test);
    const CppUnit::Message& message = f->thrownException()->message();
    EXPECT_EQ(message.shortDescription(), expected[i].description);
    ASSERT_EQ(message.detailCount(), int(expected[i].details.size()));
    for (size_t d = 0; d < expected[i].details.size(); ++d) EXPECT_EQ(message.detailAt(int(d)), expected[i].details[d]);
    EXPECT_EQ(std::filesystem::path(f->sourceLine().fileName()).filename(), "SelfTestsTest.cpp");
    EXPECT_EQ(f->sourceLine().lineNumber(), expected[i].line);
  }
}

TEST(SelfTestFrame, TestDataFolderIsInsideThePackage) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("zk-selftests-" + std::to_string(::getpid()));
  const std::filesystem::path macos = root / "X.app" / "Contents" / "MacOS";
  std::filesystem::create_directories(macos);
  {
    mosa::VProcess process;
    mosa::VProcess::SetExecutablePath((macos / "zkapp").string());
    mosa::VFolder* folder = RetainTestDataFolder(mosa::VString("Localization"));
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->GetPath().GetPosixPath(),
              (root / "X.app" / "Contents" / "Resources" / "Tests" / "Localization").string() + "/");
    EXPECT_FALSE(folder->Exists());  // neither made nor required
    folder->Release();
    EXPECT_EQ(RetainTestDataFolder(mosa::VString("")), nullptr);
    mosa::VProcess::SetExecutablePath("");
  }
  std::filesystem::remove_all(root);
}

// Command 968 run by the interpreter.
class QuietErrors : public ILanguageErrorHost {
public:
  bool CurrentProcessSuppressesErrors() override { return true; }
};

// The command's parameters as the syntax file will give them: any values, any number.
const std::vector<CommandSyntaxState>* AnyValues(int32_t number) {
  static const std::vector<CommandSyntaxState> states = [] {
    CommandSyntaxState any;
    any.kind = 9;
    any.optional = 1;
    any.mode = 1;
    return std::vector<CommandSyntaxState>{any};
  }();
  return number == 968 ? &states : nullptr;
}

class SelfTestCommandTest : public runtime_test::RuntimeTest {
protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    SetLanguageErrorHost(&fQuiet);
    MakeRoot(fDatabase);
    fContext = MakeContext(fDatabase.root);
    fBlock = new calcblock(fContext, nullptr, 0, nullptr);
    InstallSelfTests();
    SetCommandSyntaxProvider(&AnyValues);
  }
  void TearDown() override {
    SetCommandSyntaxProvider(nullptr);
    delete fBlock;
    fContext->Release();
    fDatabase.root->Release();
    SetLanguageErrorHost(nullptr);
    ClearCommandImplementations();
    LanguageErrorNumber = 0;
    RuntimeTest::TearDown();
  }
  // The error raised and the result.
  int16_t Eval(TokenizedCode code, ValueCell& out) {
    LanguageErrorNumber = 0;
    calculLink link(fBlock, code);
    ExecuteStatement(link, &out);
    const int16_t error = LanguageErrorNumber;
    LanguageErrorNumber = 0;
    return error;
  }

  QuietErrors fQuiet;
  runtime_test::FakeDatabase fDatabase;
  VDBLanguageContext* fContext = nullptr;
  calcblock* fBlock = nullptr;
};

TEST_F(SelfTestCommandTest, AnswersWhetherTextOneIsGiven) {
  using token_code::Code;
  struct Case {
    const char* what;
    void (*build)(Code&);
    bool result;
    bool raises;
  } cases[] = {
      // parameter 2 is not read: as text it would raise
      {"(\"\"; 5)", [](Code& c) { c.Command(968).Open().Str("").Item(kTokenSeparator).Long(5).Close(); }, false, false},
      {"(\"abc\")", [](Code& c) { c.Command(968).Open().Str("abc").Close(); }, true, false},
      {"(\"abc\"; \"d\"; \"e\")",
       [](Code& c) { c.Command(968).Open().Str("abc").Item(kTokenSeparator).Str("d").Item(kTokenSeparator).Str("e").Close(); },
       true, false},
      {"(\"abc\"; 5)", [](Code& c) { c.Command(968).Open().Str("abc").Item(kTokenSeparator).Long(5).Close(); }, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Code code;
    c.build(code);
    ValueCell out;
    const int16_t error = Eval(code, out);
    EXPECT_EQ(error != 0, c.raises) << error;
    if (!c.raises) {  // a raised error keeps the result from the expression
      ASSERT_EQ(out.Kind(), kValueBoolean);
      EXPECT_EQ(out.boolean.value != 0, c.result);
    }
    ClearValueCell(out);
  }
  // The command itself answers True after the parameter error.
  {
    ValueCell text, number, result;
    InitValueCell(kValueLong, 0, number);
    number.longint.value = 5;
    SetUnicodeTextValue(mosa::VString("abc"), text);
    ValueCell* parameters[] = {&text, &number};
    CommandCallBlock call;
    call.result = &result;
    call.block = fBlock;
    call.parameters = parameters;
    call.count = 2;
    call.number = 968;
    LanguageErrorNumber = 0;
    EXPECT_NE(ExecuteCommand(call), 0);
    ASSERT_EQ(result.Kind(), kValueBoolean);
    EXPECT_NE(result.boolean.value, 0);
    LanguageErrorNumber = 0;
    ClearValueCell(text);
    ClearValueCell(result);
  }
  // Called with no parameter at all.
  ValueCell result;
  CommandCallBlock call;
  call.result = &result;
  call.block = fBlock;
  call.number = 968;
  LanguageErrorNumber = 0;
  EXPECT_EQ(ExecuteCommand(call), 0);
  ASSERT_EQ(result.Kind(), kValueBoolean);
  EXPECT_EQ(result.boolean.value, 0);
}

// ---- Localisation suites, run in a copy of the package's test data

// A package X.app in a temporary folder whose Tests folder is a copy of the built package's
// (or none), made the running executable's package for the span of the object.
class TemporaryPackage {
public:
  explicit TemporaryPackage(bool withTestData) {
    fRoot = std::filesystem::temp_directory_path() /
            ("zk-selftests-" + std::to_string(::getpid()) + "-" + std::to_string(++sCount));
    const std::filesystem::path package = fRoot / "X.app";
    std::filesystem::create_directories(package / "Contents" / "MacOS");
    fTests = package / "Contents" / "Resources" / "Tests";
    if (withTestData) {
      std::filesystem::create_directories(fTests);
      std::filesystem::copy(ZK_SELFTEST_DATA_DIR, fTests, std::filesystem::copy_options::recursive);
    }
    mosa::VProcess::SetExecutablePath((package / "Contents" / "MacOS" / "zkapp").string());
  }
  ~TemporaryPackage() {
    mosa::VProcess::SetExecutablePath("");
    std::error_code ignored;
    std::filesystem::remove_all(fRoot, ignored);
  }
  const std::filesystem::path& Tests() const { return fTests; }

private:
  static inline int sCount = 0;
  std::filesystem::path fRoot;
  std::filesystem::path fTests;
  mosa::VProcess fProcess;
};

const std::vector<std::string> kLocalizationCases =
    Prefixed("LocalizationTests", {"testFileLoading", "testXLFOOSyntax", "testXLFXLIFFSyntax", "testXLFStrSharpSyntax",
                                   "testReadPriorities", "testLanguages", "testAutomaticUpdate", "testGroups"});

TEST(LocalizationSuites, ManagerSuitePassesInItsOrderFromACopiedPackage) {
  InstallSelfTests();
  TemporaryPackage package(true);
  // A folder left over by an interrupted run is emptied first.
  std::filesystem::create_directories(package.Tests() / "Localization" / "AutoUpdate");
  std::filesystem::copy_file(package.Tests() / "Localization" / "testsCA.xlf",
                             package.Tests() / "Localization" / "AutoUpdate" / "leftover.xlf");
  std::unique_ptr<CppUnit::Test> test(
      CppUnit::TestFactoryRegistry::getRegistry(kLocalizationUnitTestRegistry).makeTest());
  SuiteRun run;
  RunTest(test.get(), run);
  EXPECT_EQ(run.started, kLocalizationCases);
  for (const CppUnit::TestFailure* failure : run.collector.failures()) {
    ADD_FAILURE_AT(failure->sourceLine().fileName().c_str(), failure->sourceLine().lineNumber())
        << Describe(*failure);
  }
  EXPECT_FALSE(std::filesystem::exists(package.Tests() / "Localization" / "AutoUpdate"));
}

// Without the data files each case fails at its first use of them.
TEST(LocalizationSuites, WithoutTestDataEachCaseFailsAtItsFirstUseOfTheFiles) {
  TemporaryPackage package(false);
  std::unique_ptr<CppUnit::Test> test(
      CppUnit::TestFactoryRegistry::getRegistry(kLocalizationUnitTestRegistry).makeTest());
  SuiteRun run;
  RunTest(test.get(), run);
  std::map<std::string, std::string> firstDetail;
  for (const CppUnit::TestFailure* failure : run.collector.failures())
    firstDetail[failure->failedTestName()] = failure->thrownException()->message().detailAt(0);
  ASSERT_EQ(firstDetail.size(), 8u);
  for (const auto& [name, detail] : firstDetail) {
    SCOPED_TRACE(name);
    if (name == "LocalizationTests::testFileLoading")
      EXPECT_EQ(detail, "Expression: frenchXLFTestFile->Exists()");
    else if (name == "LocalizationTests::testAutomaticUpdate")
      EXPECT_EQ(detail,
                "Expression: localizationManagerFrancais->LocalizeStringWithSTRSharpCodes(mosa::STRSharpCodes(1001, 1), "
                "localizedString)");
    else if (name == "LocalizationTests::testLanguages")
      EXPECT_EQ(detail, "Expression: localizationManagerEnglish->LoadFile(frenchXLFTestFile, false) == mosa::VE_OK");
    else
      EXPECT_EQ(detail, "Expression: localizationManagerFrancais->LoadFile(frenchXLFTestFile, false) == mosa::VE_OK");
  }
}

TEST(LocalizationSuites, RegistriesLinkBothSuites) {
  InstallSelfTests();
  struct Case {
    const char* registry;
    std::vector<std::string> names;
  } cases[] = {
      {kLocalizationZkTestRegistry, {"LocalizationZkTests::testNullity"}},
      {kLocalizationUnitTestRegistry, kLocalizationCases},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CppUnit::Test> test(CppUnit::TestFactoryRegistry::getRegistry(c.registry).makeTest());
    std::vector<std::string> names;
    CollectNames(test.get(), names);
    EXPECT_EQ(names, c.names) << c.registry;
  }
  std::unique_ptr<CppUnit::Test> both(CppUnit::TestFactoryRegistry::getRegistry(kLocalizationTestRegistry).makeTest());
  std::vector<std::string> names;
  CollectNames(both.get(), names);
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected = kLocalizationCases;
  expected.push_back("LocalizationZkTests::testNullity");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
}

// The program's state check stops at its first missing database.
TEST(LocalizationSuites, ZkSuiteReportsTheFirstMissingDatabase) {
  InstallSelfTests();
  ASSERT_EQ(GetCurrentApplicationDatabase(), nullptr);
  auto runNullity = [] {
    std::unique_ptr<CppUnit::Test> test(
        CppUnit::TestFactoryRegistry::getRegistry(kLocalizationZkTestRegistry).makeTest());
    SuiteRun run;
    RunTest(test.get(), run);
    EXPECT_EQ(run.collector.runTests(), 1);
    return run.collector.testFailures() == 1 ? run.collector.failures()[0]->thrownException()->message().details()
                                             : std::string();
  };
  oldmosa::SetDialogDatabase(nullptr);
  EXPECT_EQ(runNullity(),
            "- Expression: gDatabase_dialzk != NULL\n- The database of Zk should not be NULL\n");

  VResourceChain* chain = new VResourceChain();
  VZkLocalizationManager* localization = new VZkLocalizationManager(chain, 1033, nullptr);
  oldmosa::VZkDatabase_dialzk* dialogs = oldmosa::NewDialogDatabase(chain, localization);
  ASSERT_NE(dialogs, nullptr);
  oldmosa::SetDialogDatabase(dialogs);
  EXPECT_EQ(runNullity(),
            "- Expression: gDatabase_application != NULL\n- The application database sould not be NULL\n");
  oldmosa::SetDialogDatabase(nullptr);
  dialogs->Release();
  localization->Release();
  chain->Release();
}

}  // namespace
