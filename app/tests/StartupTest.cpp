// The start-up chains: a whole start-up and quit twice in one process, the ICU check, the
// components with and without the storage engine, the component libraries, the extensions'
// resource files, the preferences file, the quit request from a signal, the cache size.
#include <cstring>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "app/engine/VZkEngineDelegate.h"
#include "app/startup/RunLoop.h"
#include "app/startup/CommandLine.h"
#include "app/startup/InfoPlist.h"
#include "app/startup/SignalRequests.h"
#include "app/startup/VZkApplication.h"
#include "app/tests/AppTestSupport.h"
#include "app/windows/WindowKinds.h"
#include "platform/mosa/ipc/VTask.h"
#include "forms/runtime/HiddenMainWindow.h"
#include "language/editor/VLegacyLanguage.h"
#include "language/values/text/LanguageTerms.h"
#include "language/values/text/TokenText.h"
#include "platform/mac/memory/MacMemory.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "resources/localisation/VResourceChain.h"
#include "language/values/notices/ResourceNotices.h"
#include "resources/pseudo/CPseudoResDBZk.h"
#include "resources/pseudo/CPseudoResManager.h"
#include "resources/swap/VSwapMgr.h"
#include "language/runtime/ProcessScheduler.h"
#include "core/base/system/LibraryStartup.h"
#include "core/base/system/VSystem.h"
#include "core/base/text-conversion/TextConversionSettings.h"
#include "core/base/values/EngineHostLink.h"
#include "core/views/VEngine.h"
#include "core/base/memory/VMemoryMgr.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/dbmg/core/DBZkSQLServer.h"
#include "platform/httpd/HTTPInterfaces.h"
#include "plugins/host/PluginCallbacks.h"
#include "platform/mosa/core/VErrorBase.h"
#include "resources/localisation/VResourceChain.h"
#include "resources/localisation/VZkLocalizationManager.h"
#include "platform/mosa/xml/VLocalizationManager.h"
#include "platform/mac/script/ScriptManager.h"
#include "design/services/PStringRoutines.h"
#include "tools/testsupport/ProgramPaths.h"

namespace zkapp::test {
namespace {

using mosa::FourCC;

class StartupTest : public PackageTest {};

void ExpectLibraryGlobalsNull() {
  EXPECT_EQ(oldmosa::gBlockPool, nullptr);
  EXPECT_EQ(oldmosa::gMemoryMgr, nullptr);
  EXPECT_EQ(oldmosa::gEngine, nullptr);
  EXPECT_EQ(oldmosa::gSystem, nullptr);
  EXPECT_EQ(oldmosa::gClipScrap, nullptr);
  EXPECT_EQ(oldmosa::gCurrentConverter, nullptr);
  EXPECT_EQ(oldmosa::GetOlderHostEntry(), nullptr);
  EXPECT_EQ(oldmosa::GetNewerHostEntry(), nullptr);
  EXPECT_EQ(GetEngineDelegate(), nullptr);
  EXPECT_EQ(VZkCoreApplication::Get(), nullptr);
  EXPECT_EQ(CountWindowKinds(), 0);
  EXPECT_FALSE(HasHiddenMainWindow());
}

TEST_F(StartupTest, StartsRunsAndQuitsTwiceLeavingNothingBehind) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    {
      VZkApplication application;
      EXPECT_EQ(VZkApplication::Get(), &application);
      ASSERT_TRUE(application.Init(5));
      // The class library runs with the program's host entries and delegate.
      EXPECT_NE(oldmosa::gEngine, nullptr);
      EXPECT_EQ(oldmosa::GetOlderHostEntry(), &EngineCallZk);
      EXPECT_EQ(oldmosa::GetNewerHostEntry(), &EngineCallZkEx);
      ASSERT_NE(GetEngineDelegate(), nullptr);
      EXPECT_EQ(oldmosa::GetEngineDelegate(), static_cast<oldmosa::IEngineDelegate*>(GetEngineDelegate()));
      EXPECT_EQ(GetEngineDelegate()->GetHostWord(), int32_t(0xF0011340));
      EXPECT_EQ(application.GetVersion(), 0xF0011340u);
      // The application's name comes from list 10135.
      EXPECT_EQ(application.GetName().ToUTF8(), "Zk");
      // Window kinds: the core's first, then the application's.
      EXPECT_EQ(CountWindowKinds(), 6);
      EXPECT_EQ(FindWindowKindIndex(FourCC("DEBU")), 1);
      EXPECT_EQ(FindWindowKindIndex(FourCC("TBZk")), 3);
      EXPECT_EQ(FindWindowKindIndex(FourCC("PROC")), 0);  // unknown: the dialog kind
      // The format characters of 'COM#' 8.
      EXPECT_EQ(oldmosa::GetTextConversionSettings().fPlaceholderSkip, u'#');
      EXPECT_EQ(oldmosa::GetTextConversionSettings().fSpecialFormatMarker, u'&');
      // No international resource 0 in the package: the separators keep their defaults.
      EXPECT_EQ(oldmosa::GetTextConversionSettings().fTimeSeparator, u':');
      EXPECT_EQ(oldmosa::GetTextConversionSettings().fDecimalSeparator, u".");
      // 'INT4' 0 and the cursors of the application's file.
      EXPECT_EQ(GetOldLibraryGlobals().fonts.words[1], 12);
      EXPECT_TRUE(GetOldLibraryGlobals().hasPalette);
      EXPECT_NE(GetOldLibraryGlobals().cursors[0][0] | GetOldLibraryGlobals().cursors[0][1], 0);
      EXPECT_EQ(GetOldLibraryGlobals().rightMasks[0], 0xFFFFFFFFu);
      EXPECT_EQ(GetOldLibraryGlobals().rightMasks[32], 0u);
      EXPECT_EQ(GetOldLibraryGlobals().leftMasks[31], 0xFFFFFFFEu);
      // The localiser answers for the framework's components, the language's own for 'ZkRT'.
      ASSERT_NE(application.GetLocalizationManager(), nullptr);
      EXPECT_EQ(mosa::VErrorBase::GetLocalizer(FourCC("mosa")), static_cast<mosa::ILocalizer*>(application.GetLocalizationManager()->GetLocalizer()));
      EXPECT_EQ(mosa::VErrorBase::GetLocalizer(FourCC("zkcm")), static_cast<mosa::ILocalizer*>(application.GetLocalizationManager()->GetLocalizer()));
      EXPECT_NE(mosa::VErrorBase::GetLocalizer(FourCC("ZkRT")), nullptr);
      EXPECT_TRUE(HasHiddenMainWindow());
      // The package's swap rules, the chain the core lists come from, the language's
      // spellings and the pseudo-resource manager.
      EXPECT_NE(GetSwapMgr(), nullptr);
      EXPECT_EQ(GetApplicationResourceChain(), application.GetResourceChain());
      EXPECT_EQ(LanguageTerm(7)[0], 1);
      EXPECT_EQ(LanguageTerm(7)[1], '(');
      EXPECT_NE(GetPseudoResManager(), nullptr);
      EXPECT_FALSE(application.IsQuitting());
      // One cycle without a database, quit from its start-up process: the run ends.
      struct QuitAtStartup : IRunCycleHost {
        void RunStartup(taskuser*) override { VZkCoreApplication::Get()->RequestQuit(); }
      } host;
      SetRunCycleHost(&host);
      application.Run();
      SetRunCycleHost(nullptr);
      EXPECT_EQ(gMayEndFlag, 1);
      // The quit sequence leaves the quit flag set; the next start begins without it.
      EXPECT_TRUE(application.IsQuitting());
      gQuitFlag = 0;
    }
    ExpectLibraryGlobalsNull();
    EXPECT_EQ(GetApplicationResourceChain(), nullptr);
    EXPECT_EQ(LanguageTerm(7)[0], 0);
    EXPECT_EQ(mosa::VErrorBase::GetLocalizer(FourCC("mosa")), nullptr);
    EXPECT_EQ(mosa::VErrorBase::GetLocalizer(FourCC("ZkRT")), nullptr);
    EXPECT_EQ(oldmosa::GetTextConversionSettings().fPlaceholderSkip, u'#');
  }
  // The preferences file was made in the user preferences folder (mode 0600).
  const fs::path preferences = fPreferences / "Zk Preferences.ZkPreferences";
  ASSERT_TRUE(fs::exists(preferences));
  EXPECT_EQ(fs::status(preferences).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(fAlerts.empty());
}

TEST_F(StartupTest, WithoutICUTheAlertShowsOnceAndNothingElseStarts) {
  mosa::VIntlMgr::SetICUCheck([] { return false; });
  {
    VZkApplication application;
    EXPECT_FALSE(application.Init(5));
    EXPECT_EQ(oldmosa::gEngine, nullptr);
    EXPECT_EQ(application.GetEngine(), nullptr);
  }
  EXPECT_EQ(CountAlerts("The ICU framework is malformed. Please verify Zk installation."), 1);
  EXPECT_EQ(fAlerts.size(), 1u);
  EXPECT_FALSE(fs::exists(fPreferences / "Zk Preferences.ZkPreferences"));
  ExpectLibraryGlobalsNull();
}

TEST_F(StartupTest, TheProgramStartsAndQuitsHeadlessOrEndsWithAnErrorWhenStartUpFails) {
  char program[] = "zkapp";
  char* argv[] = {program, nullptr};
  // Without a database the program stays up until a quit: asked for by the start-up process.
  struct QuitAtStartup : IRunCycleHost {
    void RunStartup(taskuser*) override { VZkCoreApplication::Get()->RequestQuit(); }
  } host;
  SetRunCycleHost(&host);
  EXPECT_EQ(ZkMain(1, argv), 0);
  SetRunCycleHost(nullptr);
  gQuitFlag = 0;
  EXPECT_EQ(gArgc, 1);
  EXPECT_EQ(gArgv, argv);
  ExpectLibraryGlobalsNull();
  mosa::VIntlMgr::SetICUCheck([] { return false; });
  EXPECT_FALSE(RunApplication());
  EXPECT_EQ(ZkMain(1, argv), 1);
  EXPECT_EQ(CountAlerts("ICU framework"), 2);
}

TEST_F(StartupTest, WithoutTheEngineTheAlertShowsAndStartUpGoesOn) {
  VZkCoreApplication::SetInternalComponentTypes({});
  {
    VZkApplication application;
    EXPECT_TRUE(application.Init(5));
    EXPECT_EQ(application.GetEngine(), nullptr);
    EXPECT_TRUE(application.InstallEngineProgressIndicators());
    EXPECT_NE(oldmosa::gEngine, nullptr);  // the rest started
    // Quitting without an engine only sets the flags.
    application.QuitAsynchronously(nullptr);
    EXPECT_TRUE(application.IsQuitting());
  }
  VZkCoreApplication::SetInternalComponentTypes({FourCC("dbmg"), FourCC("SQLS"), FourCC("HTTP")});
  EXPECT_EQ(CountAlerts("DBZk Component was not loaded. It's going to be difficult."), 1);
}

TEST_F(StartupTest, LanguageTablesComeFromTheGeneratedSyntaxFile) {
  VZkApplication application;
  ASSERT_TRUE(application.Init(5));
  EXPECT_EQ(gLegacyLanguage.CountCommands(), 1215);
  int16_t rules = 0;
  ASSERT_NE(gLegacyLanguage.GetGrammarTable(), nullptr);
  std::memcpy(&rules, gLegacyLanguage.GetGrammarTable() + 2, 2);
  EXPECT_EQ(rules, 1215);
  EXPECT_EQ(gLegacyLanguage.FindCommandNumber(mosa::VString("Begin SQL")), 948);
  // Every step ran: theme names plus the no-theme entry, symbols, transcriptions.
  EXPECT_GT(gLegacyLanguage.CountThemeNames(), 1);
  EXPECT_GT(gLegacyLanguage.CountSymbols(), 0);
  EXPECT_NE(gLegacyLanguage.GetTranscriptionTable(), nullptr);
  // Command names program-wide come from the tables.
  std::string name;
  oldmosa::GetCommandName(949).ToBlock(name, mosa::VTC_UTF_8);
  EXPECT_EQ(name, "End SQL");
  // The names were read from the localised list 8, generated from the same table: item k is
  // the name of command k, and every named command is found back by its name.
  std::vector<mosa::VString> list;
  ASSERT_TRUE(application.GetLocalizationManager()->GetSTRSharpList(8, list));
  ASSERT_LE(list.size(), 1215u);
  int named = 0;
  for (int32_t k = 1; k <= 1215; ++k) {
    mosa::VString command;
    gLegacyLanguage.GetCommandName(k, command);
    EXPECT_EQ(command.ToUTF8(), size_t(k) <= list.size() ? list[size_t(k - 1)].ToUTF8() : std::string()) << k;
    if (command.IsEmpty()) continue;
    ++named;
    EXPECT_EQ(gLegacyLanguage.FindCommandNumber(command), k) << k;
  }
  EXPECT_GE(named, 13);
  // The SQL block commands are in the SQL theme of list 4.
  mosa::VString theme;
  gLegacyLanguage.GetThemeName(gLegacyLanguage.GetCommandTheme(948), theme);
  EXPECT_EQ(theme.ToUTF8(), "SQL");
  EXPECT_EQ(gLegacyLanguage.GetCommandTheme(949), gLegacyLanguage.GetCommandTheme(948));
  // A Roman system: no double-byte text, no sorted symbol indexes.
  EXPECT_FALSE(oldmosa::GetTextConversionSettings().fDoubleByteScript);
  EXPECT_FALSE(DoubleByteScriptFlag);
  EXPECT_EQ(gLegacyLanguage.FindSymbolByCode('('), 0);
}

// The shipped symbol list and operator words spell every operator as the parser reads it, so
// code written back as text parses to the same code.
TEST_F(StartupTest, ShippedSymbolsWriteTextThatParsesBack) {
  VZkApplication application;
  ASSERT_TRUE(application.Init(5));
  const char* corpus[] = {
      "a:=b+c-d*e/f^2",          "x:=(a<b)&(c>d)|(e=f)",     "y:=(a#b)&(a<=b)&(a>=b)",
      "z:=a\\b+a%b",              "w:=a ^| b",                 "p:=->x",
      "$1:=$2+$count",           "t:=arr{2}+arr{$i}",         "s:=\"q\\\"q\"",
      "d:=!05/03/2024!",
  };
  for (const char* source : corpus) {
    SCOPED_TRACE(source);
    TokenizedCode first = ParseFormulaText(nullptr, mosa::VString(source), nullptr, false, false);
    ASSERT_NE(first, nullptr);
    mosa::VString text;
    TokensToText(first, nullptr, text, false);
    TokenizedCode second = ParseFormulaText(nullptr, text, nullptr, false, false);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(GetHandleSize(first), GetHandleSize(second)) << text.ToUTF8();
    EXPECT_EQ(std::memcmp(*first, *second, size_t(GetHandleSize(first))), 0) << text.ToUTF8();
    DisposeHandle(first);
    DisposeHandle(second);
  }
}

TEST_F(StartupTest, ADoubleByteSystemScriptBuildsTheSymbolIndexes) {
  struct ScopedScripts {
    ScopedScripts() {
      SetScriptManagerVariable(4, 2);  // two scripts enabled
      SetScriptManagerVariable(smSysScript, smJapanese);
    }
    ~ScopedScripts() {
      SetScriptManagerVariable(4, 0);
      SetScriptManagerVariable(smSysScript, smRoman);
    }
  } scripts;
  VZkApplication application;
  ASSERT_TRUE(application.Init(5));
  EXPECT_TRUE(oldmosa::GetTextConversionSettings().fDoubleByteScript);
  EXPECT_TRUE(DoubleByteScriptFlag);
  // Symbol 7 of the shipped list is "(" (its slot reads the same).
  EXPECT_EQ(LanguageTerm(7)[1], '(');
  EXPECT_EQ(gLegacyLanguage.FindSymbolByCode('('), 7);
  const uint8_t open[] = {1, '('};
  EXPECT_EQ(gLegacyLanguage.FindSymbolByName(open), 7);
}

TEST_F(StartupTest, ResourceChangesReachTheWatchingProcess) {
  VZkApplication application;
  ASSERT_TRUE(application.Init(5));
  static std::vector<int16_t> kinds;
  kinds.clear();
  RegisterResourceListener(FourCC("WTCH"), [](uint32_t, int32_t, int16_t kind) { kinds.push_back(kind); });
  SendResourceChangeNotice(FourCC("WTCH"), 7, kResourceAddedNotice);
  SendResourceChangeNotice(FourCC("OTHR"), 7, kResourceAddedNotice);
  RunResourceNotices();
  EXPECT_EQ(kinds, std::vector<int16_t>{kResourceAddedNotice});
  ForgetProcessListeners();
}

TEST_F(StartupTest, TheComponentManagerAnswersTheStorageEngine) {
  // A component library folder; the compiler bundle is not a component.
  fs::create_directories(fContents / "Components" / "Zk Compiler.bundle");
  fs::create_directories(fContents / "Components" / "Other.bundle");
  VZkApplication application;
  ASSERT_TRUE(application.Init(5));
  EXPECT_EQ(CountAlerts("DBZk"), 0);
  ASSERT_NE(application.GetEngine(), nullptr);
  mosa::IRefCountable* engine = mosa::VComponentManager::RetainComponent(FourCC("dbmg"), FourCC("BBBB"));
  ASSERT_NE(engine, nullptr);
  EXPECT_NE(dynamic_cast<dbmg::CDBZkManager*>(engine), nullptr);
  engine->Release();
  EXPECT_NE(dynamic_cast<dbmg::CDBZkSQLServer*>(application.GetComponent(kComponent_SQLS)), nullptr);
  EXPECT_NE(dynamic_cast<IHTTPServer*>(application.GetComponent(kComponent_HTTP)), nullptr);
  // Components the program does not have stay null; every later use checks.
  EXPECT_EQ(application.GetComponent(kComponent_brdg), nullptr);
  const std::vector<std::string> libraries = mosa::VComponentManager::GetRegisteredLibraries();
  ASSERT_EQ(libraries.size(), 1u);
  EXPECT_NE(libraries[0].find("Other.bundle"), std::string::npos);
}

TEST_F(StartupTest, ExtensionsResourceFilesOpenInNameOrder) {
  const fs::path extensions = fContents / "Zk Extensions";
  fs::create_directories(extensions);
  const fs::path source = fs::path(ZK_APP_RESOURCES_DIR) / "zkapp.rsrc";
  for (const char* name : {"b.zxr", "a.rsrc", "Localized.rsrc", "c.txt"}) fs::copy_file(source, extensions / name);
  VZkApplication application;
  mosa::VFolder* folder = application.RetainFolder(FourCC("ZkEX"));
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder->GetPath().GetPosixPath(), (fContents / "Zk Extensions").string() + "/");
  const int32_t before = application.GetResourceChain()->GetFileCount();
  const std::vector<std::string> opened = application.OpenResourceFilesOfFolder(folder);
  folder->Release();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(fs::path(opened[0]).filename(), "a.rsrc");
  EXPECT_EQ(fs::path(opened[1]).filename(), "b.zxr");
  EXPECT_EQ(application.GetResourceChain()->GetFileCount(), before + 2);
}

TEST_F(StartupTest, SignalDuringABlockedWaitSetsTheQuitFlagsWithinOneStep) {
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    ASSERT_TRUE(InstallSignalHandlers());
    {
      VZkApplication application;
      ASSERT_TRUE(application.Init(5));
      gQuitFlag = gStartupDoneFlag = gLanguageInterruptFlag = 0;
      std::thread sender([signal] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kill(getpid(), signal);
      });
      // The step waits for at most a minute; the signal ends the wait.
      // A wake-up left by an earlier run (its processes ended) is consumed first.
      if (pollfd fd{mosa::VTask::GetMain()->GetWakeDescriptor(), POLLIN, 0}; poll(&fd, 1, 0) > 0) {
        uint64_t count = 0;
        (void)!read(fd.fd, &count, sizeof count);
      }
      EXPECT_EQ(MainLoopStep(60000), 1);
      sender.join();
      EXPECT_TRUE(application.IsQuitting());
      EXPECT_EQ(gStartupDoneFlag, 1);
      EXPECT_EQ(gLanguageInterruptFlag, 1);
    }
    RemoveSignalHandlers();
    gQuitFlag = gStartupDoneFlag = gLanguageInterruptFlag = 0;
  }
}

TEST_F(StartupTest, QuitCommandQuitsWhateverItsValue) {
  for (int16_t value : {-1, -2, 0}) {
    VZkApplication application;
    EXPECT_FALSE(application.IsQuitting());
    EXPECT_TRUE(application.DoApplicationCommand(FourCC("QUIT"), value, 0));
    EXPECT_TRUE(application.IsQuitting()) << value;
    gQuitFlag = gStartupDoneFlag = gLanguageInterruptFlag = 0;
  }
}

TEST(CacheSizeTest, Table) {
  constexpr uint64_t MiB = 1024 * 1024, GiB = 1024 * MiB;
  struct Case {
    uint64_t physical, engineMinimum, maximum, minimum, reserved, percentage;
    uint32_t expected;
  } cases[] = {
      {1 * GiB, 4 * MiB, 2 * GiB, 100 * MiB, 256 * MiB, 50, 402653150u},
      {1 * GiB, 4 * MiB, 300 * MiB, 100 * MiB, 256 * MiB, 50, 314572800u},
      // The floor: engine minimum or minimum, whichever is larger.
      {1 * GiB, 200 * MiB, 2 * GiB, 100 * MiB, 1000 * MiB, 1, uint32_t(200 * MiB)},
      {1 * GiB, 4 * MiB, 50 * MiB, 100 * MiB, 256 * MiB, 50, uint32_t(100 * MiB)},  // maximum below floor
      {256 * MiB, 4 * MiB, 2 * GiB, 100 * MiB, 256 * MiB, 50, uint32_t(100 * MiB)},  // nothing above reserved
      // Never above 2,500,000,000, and a large maximum never wraps in 32 bits.
      {64 * GiB, 0, 8 * GiB, 0, 0, 100, 2500000000u},
      {64 * GiB, 0, 5 * GiB, 6 * GiB, 0, 100, 2500000000u},
      {UINT64_MAX, 0, UINT64_MAX, 0, 0, UINT64_MAX, 2500000000u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VZkCoreApplication::ComputeCacheSizeFor(c.physical, c.engineMinimum, c.maximum, c.minimum, c.reserved,
                                                      c.percentage),
              c.expected);
  }
}

TEST(FontDefaultsTest, MissingOrDamagedWordsAreRepaired) {
  // Zero-filled: fonts 0 stay (only negative fonts are repaired), sizes take their defaults.
  const int16_t defaults[10] = {0, 12, 9, 0, 9, 0, 12, 9, 0, 9};
  VZkFontDefaults none = RepairFontDefaults(nullptr, 0);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(none.words[i], defaults[i]) << i;
  EXPECT_EQ(none.words[16], 0);
  // Word 0 given (font 3), word 1 cut short and negative sizes repaired; fonts may be 0.
  const int16_t given[6] = {3, -1, -16, 0, 0, 0};
  uint8_t bytes[11];
  std::memcpy(bytes, given, sizeof bytes);
  VZkFontDefaults some = RepairFontDefaults(bytes, sizeof bytes);
  EXPECT_EQ(some.words[0], 3);
  EXPECT_EQ(some.words[1], 12);  // -1 is not a size
  EXPECT_EQ(some.words[2], 9);   // -16 neither
  EXPECT_EQ(some.words[3], 0);   // font 0 stays
  EXPECT_EQ(some.words[4], 9);   // 0 is not a size
  EXPECT_EQ(some.words[5], 0);   // past the end: zero
  EXPECT_EQ(some.words[6], 12);
  const int16_t negative = INT16_MIN;
  EXPECT_EQ(RepairFontDefaults(reinterpret_cast<const uint8_t*>(&negative), sizeof negative).words[0], 1);
}

TEST(OpenFileLimitTest, RaisesOnlyTheSoftLimit) {
  struct rlimit before {};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  struct rlimit lowered = before;
  lowered.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
  const uint64_t soft = RaiseOpenFileLimit();
  struct rlimit after {};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &after), 0);
  EXPECT_EQ(after.rlim_max, before.rlim_max);
  const uint64_t expected =
      before.rlim_max == RLIM_INFINITY ? kWantedOpenFiles : std::min<uint64_t>(kWantedOpenFiles, before.rlim_max);
  EXPECT_EQ(soft, expected);
  EXPECT_EQ(after.rlim_cur, expected);
  // A soft limit above the wanted one is not lowered.
  if (before.rlim_max == RLIM_INFINITY || before.rlim_max > kWantedOpenFiles + 100) {
    struct rlimit high = before;
    high.rlim_cur = kWantedOpenFiles + 100;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &high), 0);
    EXPECT_EQ(RaiseOpenFileLimit(), kWantedOpenFiles + 100);
  }
  setrlimit(RLIMIT_NOFILE, &before);
}

}  // namespace
}  // namespace zkapp::test
