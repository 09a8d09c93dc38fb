// The open chain over real structure files: the description check, the data file choice and
// opening (read-only data, journal), open flags, settings and the allow/deny table, release.
#include <gtest/gtest.h>

#include "app/tests/LanguageTestServices.h"
#include "app/prefs/ZkSettingsWriter.h"

#include <filesystem>
#include <fstream>

#include "app/database/DatabaseLog.h"

#include "app/database/VZkDatabase_application.h"
#include "app/prefs/ZkPreferenceKeys.h"
#include "app/prefs/ZkSettings.h"
#include "core/text/intl/VIntlMgr.h"
#include "core/text/tests/IntlTestSupport.h"
#include "database/VMethodList.h"
#include "database/tests/DatabaseTestSupport.h"
#include "language/runtime/InterpretedContext.h"
#include "language/runtime/RuntimeHost.h"
#include "language/values/ValueStorage.h"
#include "language/values/LanguageErrorHost.h"
#include "resources/pseudo/CPseudoResManager.h"

namespace {

namespace fs = std::filesystem;
template <class T>
using Ref = mosa::VRefPtr<T>;

using zkapp::test::QuietErrors;

class RecordingUI : public IDatabaseOpenUI {
 public:
  void AlertLocalized(int16_t list, int16_t item) override { alerts.push_back(list * 1000 + item); }
  bool AskOkCancelLocalized(int16_t, int16_t) override { return false; }
  void AlertMessage(const std::string& key, const mosa::VValueBag*) override { messages.push_back(key); }
  mosa::VFile* RunMissingDataFileDialog(mosa::VFile*, bool* create) override {
    ++missingDialogs;
    *create = false;
    return nullptr;
  }
  int32_t RunInternalDialog(const std::string& name, mosa::VValueBag&) override {
    dialogs.push_back(name);
    return name == "BackupIntegrat" ? 1 : 0;
  }
  void RaiseOpenError(int32_t code, const mosa::VString&) override { openErrors.push_back(code); }
  std::vector<int32_t> alerts, openErrors;
  std::vector<std::string> messages, dialogs;
  int missingDialogs = 0;
};

// The engine with a data file that opens read-only only and a journal that asks for integration.
class FakeEngine : public IDataFileEngine {
 public:
  dbmg::VError OpenData(dbmg::CDBZkBase* base, const std::string& path, bool writable) override {
    if (writable && readOnlyData) return dbmg::DBZkError(1014);
    return IDataFileEngine::OpenData(base, path, writable);
  }
  dbmg::VError GetJournalInfo(dbmg::CDBZkBase*, std::string& path, dbmg::DBZkUUID&) override {
    path = journal;
    return mosa::VE_OK;
  }
  dbmg::VError OpenJournal(dbmg::CDBZkBase*, const std::string&) override {
    return integrated ? mosa::VE_OK : dbmg::DBZkError(1178);
  }
  dbmg::VError IntegrateJournal(dbmg::CDBZkBase*, const std::string&) override {
    if (!integrationWorks) return dbmg::DBZkError(1180);
    integrated = true;
    return mosa::VE_OK;
  }
  bool RestoreOrRepairData(dbmg::CDBZkBase*, const std::string&, int16_t result) override {
    restoresAsked.push_back(result);
    return restores;
  }
  std::vector<int16_t> restoresAsked;
  bool restores = false;
  bool readOnlyData = false;
  bool integrationWorks = true;
  bool integrated = false;
  std::string journal;
};

class RecordingFilter : public IAddressFilter {
 public:
  void SetAllowDenyTable(const std::vector<std::string>& e, bool has) override {
    entries = e;
    hasEntries = has;
    ++calls;
  }
  std::vector<std::string> entries;
  bool hasEntries = false;
  int calls = 0;
};

class OpenChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The settings are written into the structure's store before any database opens.
    ASSERT_NO_FATAL_FAILURE(zkapp::test::InstallLanguageTestServices(&fQuiet));
    SetDatabaseOpenUI(&fUI);
    SetAddressFilter(&fFilter);
    char pattern[] = "/tmp/zk-open-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fRoot = pattern;
  }
  void TearDown() override {
    if (fDatabase != nullptr) fDatabase->Release();
    fDatabase = nullptr;
    UninstallApplicationDatabaseServices();
    SetDatabaseOpenUI(nullptr);
    SetDataFileEngine(nullptr);
    SetAddressFilter(nullptr);
    SetDatabaseToOpenNext(nullptr);
    SetLanguageErrorHost(nullptr);
    mosa::VErrorTaskContext::GetCurrent()->Flush();
    std::error_code ec;
    fs::remove_all(fRoot, ec);
  }

  // A structure with one table, its description starting with the signature, and settings.
  std::string MakeStructure(const std::string& name, int16_t signature,
                            const std::function<void(mosa::VPreferences&)>& settings = nullptr,
                            const mosa::VValueBag* extraProperties = nullptr) {
    fs::create_directories(fRoot / "Sales.zkbase");
    const std::string path = (fRoot / "Sales.zkbase" / name).string();
    std::vector<uint8_t> description = dbtest::Description(signature, 18, 94 + 24);
    int16_t count = 1;
    std::memcpy(description.data() + 2, &count, 2);
    std::vector<uint8_t> methods = dbtest::MethodTable({});
    Ref<dbmg::CDBZkManager> mgr(dbmg::CDBZkManager::New());
    dbmg::VError err = mosa::VE_OK;
    Ref<dbmg::CDBZkBase> base(mgr->CreateBase(path, 0, nullptr, &err));
    EXPECT_TRUE(base);
    Ref<dbmg::CDBZkTable> t(base->CreateTable(u"Orders", &err));
    Ref<dbmg::CDBZkField>(t->AddField(u"Total", mosa::VK_REAL, 0, 0, &err));
    if (extraProperties != nullptr) EXPECT_EQ(base->SetExtraProperties(extraProperties), mosa::VE_OK);
    {
      CPseudoResManager manager;
      CPseudoResContainer* c = manager.OpenDBZk(nullptr, base.Get(), false);
      EXPECT_NE(c, nullptr);
      EXPECT_EQ(c->AddResourceData(description.data(), int32_t(description.size()), oldmosa::kStructureDescriptionType,
                                   0, nullptr, nullptr, 0), 0);
      EXPECT_EQ(c->AddResourceData(methods.data(), int32_t(methods.size()), oldmosa::kMethodListType, 0, nullptr,
                                   nullptr, 0), 0);
      if (settings) {
        VDBSettingsDelegate delegate(c);
        Ref<mosa::VPreferences> p(mosa::VPreferences::Create(&delegate, static_cast<mosa::VFile*>(nullptr)));
        settings(*p);
        EXPECT_TRUE(p->Flush(true));
      }
      c->Close(true);
    }
    base->CloseBase(true);
    return path;
  }

  VZkDatabase_application_impl* Open(const std::string& structure, bool withData, bool create,
                                     ECompilerOpeningMode mode = kOpeningModeNotSpecified,
                                     bool justConverted = false) {
    Ref<VDatabaseStartupParameters> p(new VDatabaseStartupParameters());
    Ref<mosa::VFile> file(new mosa::VFile(mosa::VFilePath(structure)));
    p->SetStructureFile(file.Get());
    p->SetStructureOpeningMode(mode);
    if (withData) {
      Ref<mosa::VFile> data(new mosa::VFile(mosa::VFilePath((fRoot / "Sales.zkbase" / "Sales.ZkD").string())));
      p->SetDataFile(data.Get());
      p->fCreateDataFile = create;
    }
    if (fDatabase != nullptr) fDatabase->Release();
    fDatabase = OpenApplicationDatabase(p.Get(), justConverted);
    return fDatabase;
  }

  oldmosa::test::IntlEnvironmentScope fScope;
  QuietErrors fQuiet;
  RecordingUI fUI;
  RecordingFilter fFilter;
  fs::path fRoot;
  VZkDatabase_application_impl* fDatabase = nullptr;
};

TEST_F(OpenChainTest, OpensCreatesTheDataFileAndClosesOnRelease) {
  const std::string s = MakeStructure("Sales.ZkB", oldmosa::kStructureSignature);
  ASSERT_NE(Open(s, true, true), nullptr);
  EXPECT_EQ(GetCurrentApplicationDatabase(), fDatabase);
  EXPECT_TRUE(IsDatabaseOpenFlag());
  EXPECT_EQ(GetLastOpenError(), 0);
  EXPECT_EQ(fDatabase->GetStructureOpenFlags(), 0x02);
  EXPECT_TRUE(fDatabase->IsStructureWritable());
  EXPECT_TRUE(fDatabase->IsDataWritable());
  EXPECT_EQ(fDatabase->GetLegacyPreferences().size(), 92u);
  EXPECT_NE(fDatabase->GetLanguageRoot(), nullptr);
  EXPECT_EQ(fDatabase->CountPreferencesApplied(), 1);
  EXPECT_TRUE(fs::exists(fRoot / "Sales.zkbase" / "Sales.ZkD"));
  EXPECT_TRUE(fUI.openErrors.empty());
  // The database's log in its "Logs" folder is the process log until the release.
  ASSERT_NE(fDatabase->GetLog(), nullptr);
  EXPECT_EQ(VDatabaseLog::GetProcessLog(), fDatabase->GetLog());
  EXPECT_TRUE(fDatabase->GetLog()->Log(kLogLevelInfo, "zk.open", "opened ]]> <now>"));
  fDatabase->Release();
  fDatabase = nullptr;
  EXPECT_EQ(VDatabaseLog::GetProcessLog(), nullptr);
  std::string logText;
  {
    std::ifstream in(fRoot / "Sales.zkbase" / "Logs" / "Sales.log");
    logText.assign(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_NE(logText.find("level=\"INFO\""), std::string::npos);
  EXPECT_NE(logText.find("<![CDATA[opened ]]]]><![CDATA[> <now>]]>"), std::string::npos) << logText;
  EXPECT_EQ(GetCurrentApplicationDatabase(), nullptr);
  // Reopened without a data file named: the default next to the structure is found.
  ASSERT_NE(Open(s, false, false), nullptr);
  mosa::VString name;
  fDatabase->GetDataFileName(name, false);
  EXPECT_EQ(name.ToUTF8(), "Sales.ZkD");
}

TEST_F(OpenChainTest, DescriptionSignatureIsChecked) {
  const std::string s = MakeStructure("Sales.ZkB", 4443);
  EXPECT_EQ(Open(s, true, true), nullptr);
  EXPECT_EQ(GetCurrentApplicationDatabase(), nullptr);
  EXPECT_TRUE(IsOpenFailed());
  EXPECT_EQ(fUI.openErrors, std::vector<int32_t>{kDatabaseDoesNotOpenError});
  // The data tools hear which step failed; a stale failure does not skip the structure.
  struct Tools : IDatabaseDataTools {
    bool AllowsWriting() override { return false; }
    void ReportMessage(const mosa::VValueBag& m) override {
      m.GetString("text", label);
      m.GetLong("code", code);
      m.GetLong("kind", kind);
    }
    mosa::VString label;
    int32_t code = 0, kind = 0;
  } tools;
  Ref<VDatabaseStartupParameters> p(new VDatabaseStartupParameters());
  Ref<mosa::VFile> file(new mosa::VFile(mosa::VFilePath(s)));
  p->SetStructureFile(file.Get());
  Ref<VZkDatabase_application_impl> db(new VZkDatabase_application_impl(p.Get(), false, false));
  db->SetDataToolsMode(true);
  EXPECT_FALSE(db->OpenForDataTools(&tools));
  EXPECT_EQ(tools.label.ToUTF8(), "Init_Param");
  EXPECT_EQ(tools.code, 8011);
  EXPECT_EQ(tools.kind, 11);
  EXPECT_FALSE(db->IsStructureWritable());  // the tools declined writing
}

TEST_F(OpenChainTest, CancelledDataFileChoiceRaisesNoOpenError) {
  const std::string s = MakeStructure("Sales.ZkB", oldmosa::kStructureSignature);
  EXPECT_EQ(Open(s, false, false), nullptr);  // no Sales.ZkD: the dialog is cancelled
  EXPECT_EQ(fUI.missingDialogs, 1);
  EXPECT_EQ(GetLastOpenError(), kDataFileCancelled);
  EXPECT_TRUE(fUI.openErrors.empty());
  EXPECT_EQ(GetCurrentApplicationDatabase(), nullptr);
  EXPECT_EQ(oldmosa::VZkDatabase::GetCurrentDatabase(), nullptr);
}

TEST_F(OpenChainTest, CatalogueStructuresOpenWithTheirFlags) {
  struct Case {
    const char* name;
    ECompilerOpeningMode mode;
    int32_t flags;
  } cases[] = {{"Sales.ZkCatalog", kOpeningModeNotSpecified, 0x182},
               {"Sales.ZkCatalog", kOpeningModeCompiled, 0x1A2},
               {"Sales.ZkB", kOpeningModeCompiled, 0x22}};
  for (const Case& c : cases) {
    std::error_code ec;
    fs::remove_all(fRoot / "Sales.zkbase", ec);
    const std::string s = MakeStructure(c.name, oldmosa::kStructureSignature);
    ASSERT_NE(Open(s, true, true, c.mode), nullptr) << c.name;
    EXPECT_EQ(fDatabase->GetStructureOpenFlags(), c.flags) << c.name;
    fDatabase->Release();
    fDatabase = nullptr;
  }
}

TEST_F(OpenChainTest, ReadOnlyDataFileNeedsTheSetting) {
  for (bool allowed : {false, true}) {
    std::error_code ec;
    fs::remove_all(fRoot / "Sales.zkbase", ec);
    const std::string s = MakeStructure("Sales.ZkB", oldmosa::kStructureSignature, [&](mosa::VPreferences& p) {
      p.SetValue(zkprefs::zk::database::data_storage::allow_data_read_only, allowed);
    });
    SetDataFileEngine(nullptr);
    ASSERT_NE(Open(s, true, true), nullptr);
    fDatabase->Release();
    fDatabase = nullptr;
    FakeEngine engine;
    engine.readOnlyData = true;
    SetDataFileEngine(&engine);
    fUI.alerts.clear();
    fUI.openErrors.clear();
    if (!allowed) {
      EXPECT_EQ(Open(s, true, false), nullptr);
      EXPECT_EQ(fUI.alerts, std::vector<int32_t>{400018});
      EXPECT_EQ(GetLastOpenError(), kDataFileAbandoned);
      EXPECT_EQ(fUI.openErrors, std::vector<int32_t>{kDatabaseDoesNotOpenError});
    } else {
      ASSERT_NE(Open(s, true, false), nullptr);
      EXPECT_TRUE(fUI.alerts.empty());
      EXPECT_FALSE(fDatabase->IsDataWritable());
      fDatabase->Release();
      fDatabase = nullptr;
    }
    SetDataFileEngine(nullptr);
  }
}

TEST_F(OpenChainTest, JournalAskingForIntegration) {
  const std::string s = MakeStructure("Sales.ZkB", oldmosa::kStructureSignature);
  ASSERT_NE(Open(s, true, true), nullptr);
  fDatabase->Release();
  fDatabase = nullptr;
  FakeEngine engine;
  engine.journal = (fRoot / "Sales.zkbase" / "Sales.journal").string();
  SetDataFileEngine(&engine);
  ASSERT_NE(Open(s, true, false), nullptr);  // integrated, the open goes on
  EXPECT_TRUE(engine.integrated);
  EXPECT_EQ(fUI.dialogs, std::vector<std::string>{"BackupIntegrat"});
  EXPECT_EQ(GetDatabaseToOpenNext(), nullptr);
  fDatabase->Release();
  fDatabase = nullptr;

  // A failed integration needs a restore: without a backup restored nothing is reopened and
  // the open fails with its error.
  engine.integrated = false;
  engine.integrationWorks = false;
  fUI.openErrors.clear();
  EXPECT_EQ(Open(s, true, false), nullptr);
  EXPECT_EQ(GetLastOpenError(), kDataFileRestore);
  EXPECT_EQ(engine.restoresAsked, std::vector<int16_t>{kDataFileRestore});
  EXPECT_EQ(GetDatabaseToOpenNext(), nullptr);
  EXPECT_EQ(fUI.openErrors, std::vector<int32_t>{kDatabaseDoesNotOpenError});
  EXPECT_NE(GetOpenFailure().find("Sales.ZkD does not open"), std::string::npos) << GetOpenFailure();

  // A restore that changed the file queues one reopen, which queues no other.
  engine.restores = true;
  fUI.openErrors.clear();
  EXPECT_EQ(Open(s, true, false), nullptr);
  VDatabaseStartupParameters* next = GetDatabaseToOpenNext();
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->fReopenAfterRepair);
  EXPECT_FALSE(AsksForRestore(next));
  EXPECT_TRUE(fUI.openErrors.empty());  // a reopen is queued instead
  next->Retain();
  SetDatabaseToOpenNext(nullptr);
  engine.restoresAsked.clear();
  VZkDatabase_application_impl* again = OpenApplicationDatabase(next, false);
  EXPECT_EQ(again, nullptr);
  if (again != nullptr) again->Release();
  next->Release();
  EXPECT_TRUE(engine.restoresAsked.empty());
  EXPECT_EQ(GetDatabaseToOpenNext(), nullptr);
  EXPECT_EQ(fUI.openErrors, std::vector<int32_t>{kDatabaseDoesNotOpenError});
  SetDataFileEngine(nullptr);
}

TEST_F(OpenChainTest, SettingsAndAllowDenyTable) {
  const std::string s = MakeStructure("Sales.ZkB", oldmosa::kStructureSignature);
  ASSERT_NE(Open(s, true, true), nullptr);
  // allow_user_settings is off by default: the database settings are effective.
  EXPECT_EQ(fDatabase->GetUserSettings(), nullptr);
  EXPECT_EQ(fDatabase->GetEffectivePreferences(), fDatabase->GetDatabaseSettings());
  EXPECT_NE(fDatabase->GetLocalPreferences(), nullptr);
  mosa::VString name;
  EXPECT_FALSE(fDatabase->GetPublicationName(name));
  EXPECT_EQ(name.ToUTF8(), "Sales");

  mosa::VPreferences* p = fDatabase->GetDatabaseSettings();
  const mosa::VPreferenceKey& key = zkprefs::zk::server::ip_config::allow_deny_table::allow_deny;
  auto setTable = [&](std::vector<std::pair<std::string, bool>> rows) {
    Ref<mosa::VValueBag> table(p->RetainBag(key.GetPath(), true));
    table->RemoveElements(key.GetName());
    for (auto& [address, allow] : rows) {
      Ref<mosa::VValueBag> e(new mosa::VValueBag());
      e->SetString("address", mosa::VString(address.c_str()));
      e->SetBool("allow", allow);
      table->AddElement(key.GetName(), e.Get());
    }
  };
  struct Case {
    std::vector<std::pair<std::string, bool>> rows;
    std::vector<std::string> expected;
    bool has;
  } cases[] = {
      {{{"*", true}}, {}, false},
      {{{"*", false}}, {"-*"}, true},
      {{{"10.0.0.1", true}, {"", false}, {"10.0.0.*", false}}, {"+10.0.0.1", "", "-10.0.0.*"}, true},
      {{{std::string(80, '1'), true}}, {"+" + std::string(80, '1')}, true},
  };
  for (const Case& c : cases) {
    setTable(c.rows);
    fDatabase->ApplyAllowDenyTable(p);
    EXPECT_EQ(fFilter.entries, c.expected);
    EXPECT_EQ(fFilter.hasEntries, c.has);
  }

  // Only a 'DBSt' 0 notice of kind 1 or 3 reapplies the settings.
  int32_t applied = fDatabase->CountPreferencesApplied();
  const uint32_t kDBSt = 0x44425374;
  VZkDatabase_application_impl::OnDatabaseSettingsChanged(kDBSt, 1, 1);
  VZkDatabase_application_impl::OnDatabaseSettingsChanged(kDBSt, 0, 2);
  VZkDatabase_application_impl::OnDatabaseSettingsChanged(0x50525A6B, 0, 1);
  EXPECT_EQ(fDatabase->CountPreferencesApplied(), applied);
  VZkDatabase_application_impl::OnDatabaseSettingsChanged(kDBSt, 0, 3);
  EXPECT_EQ(fDatabase->CountPreferencesApplied(), applied + 1);
}

TEST_F(OpenChainTest, UserSettingsWhenAllowed) {
  const std::string s = MakeStructure("Sales.ZkB", oldmosa::kStructureSignature, [](mosa::VPreferences& p) {
    p.SetValue(zkprefs::zk::general::allow_user_settings, true);
    p.SetValue(zkprefs::zk::server::network::options::publication_name, mosa::VString("Shop"));
  });
  ASSERT_NE(Open(s, true, true), nullptr);
  mosa::VString name;
  EXPECT_TRUE(fDatabase->GetPublicationName(name));
  EXPECT_EQ(name.ToUTF8(), "Shop");
}

TEST_F(OpenChainTest, TheSettingsWriterWritesTheOpenDatabasesStructureSettings) {
  const std::string s = MakeStructure("Sales.ZkB", oldmosa::kStructureSignature, nullptr);
  ASSERT_NE(Open(s, true, true), nullptr);
  ASSERT_EQ(fDatabase->GetUserSettings(), nullptr);
  ASSERT_NE(fDatabase->GetDatabaseSettings(), nullptr);
  {
    VZkSettingsWriter writer(fDatabase, this);
    EXPECT_EQ(writer.GetSettings(), fDatabase->GetDatabaseSettings());
  }
}

TEST_F(OpenChainTest, CompiledCodeOfAnotherProcessor) {
  mosa::VValueBag compiledOnly;
  compiledOnly.SetBool("source_code_available", false);
  mosa::VValueBag both;
  both.SetLong("intel_code_stamp", 7);
  both.SetLong("source_code_stamp", 7);
  for (const mosa::VValueBag* props : {&compiledOnly, &both}) {
    std::error_code ec;
    fs::remove_all(fRoot / "Sales.zkbase", ec);
    const std::string s = MakeStructure("Sales.ZkB", oldmosa::kStructureSignature, nullptr, props);
    fUI.alerts.clear();
    fUI.openErrors.clear();
    // Compiled code wanted, but no 'IX86' 0: the user is told, and no open error follows.
    EXPECT_EQ(Open(s, true, true), nullptr);
    EXPECT_EQ(fUI.alerts, std::vector<int32_t>{164007});
    EXPECT_EQ(GetLastOpenError(), kDataFileCancelled);
    EXPECT_TRUE(fUI.openErrors.empty());
    // A structure just converted runs interpreted.
    fUI.alerts.clear();
    ASSERT_NE(Open(s, true, false, kOpeningModeNotSpecified, true), nullptr);
    EXPECT_TRUE(fUI.alerts.empty());
    EXPECT_EQ(fDatabase->GetCompiledMode(), 0);
    EXPECT_NE(fDatabase->GetLanguageRoot(), nullptr);
    fDatabase->Release();
    fDatabase = nullptr;
  }
}

TEST_F(OpenChainTest, PackageAndStructureNames) {
  const std::string s = MakeStructure("Other.ZkB", oldmosa::kStructureSignature);
  fs::copy_file(s, fRoot / "Sales.zkbase" / "Second.ZkB");
  {
    Ref<dbmg::CDBZkManager> mgr(dbmg::CDBZkManager::New());
    dbmg::VError err = mosa::VE_OK;
    Ref<dbmg::CDBZkBase> base(mgr->OpenBase(s, 0, &err, true));
    ASSERT_TRUE(base);
    Ref<dbmg::CDBZkBaseContext> context(base->NewContext(nullptr));
    mosa::VValueBag info;
    info.SetString("package_name", mosa::VString("Old"));
    info.SetString("structure_file_name", mosa::VString("Old.ZkB"));
    EXPECT_EQ(context->WriteFileInfo(&info), mosa::VE_OK);
    base->CloseBase(true);
  }
  ASSERT_NE(Open(s, true, true), nullptr);
  EXPECT_EQ(fUI.messages, std::vector<std::string>{"Warning. Package name and file name don't match."});
  fDatabase->Release();
  fDatabase = nullptr;
  // The names were written back: no second warning.
  mosa::VValueBag* info = nullptr;
  {
    Ref<dbmg::CDBZkManager> mgr(dbmg::CDBZkManager::New());
    uint64_t version = 0;
    dbmg::DBZkUUID id;
    mgr->ReadFileInfo(s, &info, &version, &id);
  }
  ASSERT_NE(info, nullptr);
  mosa::VString package, file;
  info->GetString("package_name", package);
  info->GetString("structure_file_name", file);
  info->Release();
  EXPECT_EQ(package.ToUTF8(), "Sales");
  EXPECT_EQ(file.ToUTF8(), "Other.ZkB");
  fUI.messages.clear();
  ASSERT_NE(Open(s, true, false), nullptr);
  EXPECT_TRUE(fUI.messages.empty());
}

TEST_F(OpenChainTest, RemoteOpenWithoutStructureIdentityFails) {
  struct Connector : IServerConnector {
    dbmg::VError ConnectToServer(VDatabaseStartupParameters*, ServerConnection& out) override {
      out.connection = 42;
      out.info = new mosa::VValueBag();  // no "database_uuid"
      out.info->SetString("database_name", mosa::VString("Stock"));
      return mosa::VE_OK;
    }
    void CloseConnection(intptr_t c) override { closed.push_back(c); }
    std::vector<intptr_t> closed;
  } connector;
  SetServerConnector(&connector);
  Ref<VDatabaseStartupParameters> p(new VDatabaseStartupParameters());
  p->SetServerAddress(mosa::VString("Stock"), mosa::VString("server"), 0);
  fDatabase = OpenApplicationDatabase(p.Get(), false);
  EXPECT_EQ(fDatabase, nullptr);
  EXPECT_EQ(connector.closed, std::vector<intptr_t>{42});
  EXPECT_EQ(GetCurrentApplicationDatabase(), nullptr);
  EXPECT_EQ(fUI.missingDialogs, 0);  // a remote open never chooses a data file
  SetServerConnector(nullptr);
  // Without a connection layer a remote open fails at once.
  fDatabase = OpenApplicationDatabase(p.Get(), false);
  EXPECT_EQ(fDatabase, nullptr);
}

TEST(StoredDataPathTest, ResolvesAgainstTheApplicationFolder) {
  mosa::VFilePath app("/opt/zk/", true);
  struct Case {
    const char* stored;
    const char* posix;  // null: none
  } cases[] = {
      {":Data:Base.ZkD", "/opt/zk/Data/Base.ZkD"},
      {"\\Data\\Base.ZkD", "/opt/zk/Data/Base.ZkD"},
      {"", nullptr},
      {":", nullptr},
      {"/srv/db/Base.ZkD", "/srv/db/Base.ZkD"},
  };
  for (const Case& c : cases) {
    Ref<mosa::VFile> f(ResolveStoredDataFilePath(app, mosa::VString(c.stored)));
    if (c.posix == nullptr) {
      EXPECT_FALSE(f) << c.stored;
      continue;
    }
    ASSERT_TRUE(f) << c.stored;
    EXPECT_EQ(f->GetPath().GetPosixPath(), c.posix) << c.stored;
  }
  // What is written reads back as the same file.
  mosa::VFilePath data("/opt/zk/Data/Base.ZkD");
  mosa::VString stored = MakeStoredDataFilePath(app, data);
  EXPECT_EQ(stored.ToUTF8(), ":Data:Base.ZkD");
  Ref<mosa::VFile> back(ResolveStoredDataFilePath(app, stored));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetPath().GetPosixPath(), data.GetPosixPath());
}

}  // namespace
