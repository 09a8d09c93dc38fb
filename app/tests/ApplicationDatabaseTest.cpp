// The application database object: names, the open as the current database, database methods
// run interpreted, orphaned forms and triggers, recent tables and maintenance log status.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <filesystem>
#include <fstream>

#include "app/tests/LanguageTestServices.h"
#include "app/database/VZkDatabase_application.h"
#include "app/prefs/ZkSettingsWriter.h"
#include "core/base/system/ToolboxHost.h"
#include "core/base/text-conversion/DisplayFormats.h"
#include "app/startup/VZkCoreApplication.h"
#include "core/text/intl/VIntlMgr.h"
#include "core/text/tests/IntlTestSupport.h"
#include "database/DatabaseServices.h"
#include "database/StructureUpdate.h"
#include "database/VFormList.h"
#include "database/VMethodList.h"
#include "database/tests/DatabaseTestSupport.h"
#include "language/runtime/InterpretedContext.h"
#include "language/runtime/MethodExecution.h"
#include "language/runtime/RuntimeHost.h"
#include "language/values/LanguageErrorHost.h"
#include "language/values/ValueStorage.h"
#include "language/values/VZkTokens.h"
#include "language/values/eval/Evaluator.h"
#include "resources/pseudo/CPseudoResContainer.h"
#include "resources/pseudo/CPseudoResManager.h"

namespace {

namespace fs = std::filesystem;
template <class T>
using Ref = mosa::VRefPtr<T>;

using zkapp::test::QuietErrors;

int64_t PlentyOfStack() { return 1 << 20; }

// A 282-byte form entry with the name and id.
std::vector<uint8_t> FormEntry(const std::string& name, int32_t id) {
  std::vector<uint8_t> e(kFormListEntrySize, 0);
  e[0] = uint8_t(name.size());
  std::memcpy(e.data() + 1, name.data(), name.size());
  std::memcpy(e.data() + kFormEntryID, &id, 4);
  return e;
}

std::vector<uint8_t> FormListBytes(const std::vector<std::vector<uint8_t>>& entries) {
  std::vector<uint8_t> list(kFormListHeaderSize, 0);
  int32_t count = int32_t(entries.size());
  std::memcpy(list.data(), &count, 4);
  for (const auto& e : entries) list.insert(list.end(), e.begin(), e.end());
  return list;
}

void SetLong(std::vector<uint8_t>& bytes, size_t offset, int32_t v) { std::memcpy(bytes.data() + offset, &v, 4); }

// One line "name := value" or "name := $1" of tokenised code.
TokenizedCode AssignLine(const std::string& name, int32_t value, bool parameter) {
  TokenizedCode code = NewTokenizedCode();
  TokenItem var = TokenItem::Make(kTokenProcessVariable);
  var.SetName(name.data(), int32_t(name.size()));
  var.SetElementIndex(-1);
  var.SetScope(kScopeProcess);
  EXPECT_EQ(AppendTokenItem(code, var), noErr);
  EXPECT_EQ(AppendTokenItem(code, TokenItem::Make(kTokenAssign)), noErr);
  if (parameter) {
    TokenItem p = TokenItem::Make(kTokenParameter);
    p.SetNumber(int16_t(value));
    EXPECT_EQ(AppendTokenItem(code, p), noErr);
  } else {
    ValueCell c;
    InitValueCell(kValueLong, 0, c);
    c.longint.value = value;
    TokenItem literal = TokenItem::Make(kTokenLiteral);
    EXPECT_TRUE(SetTokenLiteral(literal, c));
    EXPECT_EQ(AppendTokenItem(code, literal), noErr);
  }
  return code;
}

class ApplicationDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(oldmosa::IntlInit(1033), nullptr);
    InstallValueCellServices();
    InstallLanguageRuntimeServices();
    SetLanguageErrorHost(&fQuiet);
    SetFreeStackProbe(&PlentyOfStack);
    char pattern[] = "/tmp/zk-appdb-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fRoot = pattern;
  }
  void TearDown() override {
    if (fContext != nullptr) fContext->Release();
    fContext = nullptr;
    if (fDatabase != nullptr) fDatabase->Release();
    fDatabase = nullptr;
    UninstallApplicationDatabaseServices();
    SetInterpretedCodeRunner(nullptr);
    SetFreeStackProbe(nullptr);
    SetLanguageErrorHost(nullptr);
    SetRefuseDesignObjectLocks(false);
    LanguageErrorNumber = 0;
    mosa::VErrorTaskContext::GetCurrent()->Flush();
    std::error_code ec;
    fs::remove_all(fRoot, ec);
  }

  // Sales.zkbase/Sales.ZkB with four tables; the description names a fifth whose form list holds
  // two forms "Invoice" and whose trigger is 7001; when withMethods, 'DBPR' 0 holds 3 ids.
  std::string MakeSalesStructure(bool withMethods) {
    fs::create_directories(fRoot / "Sales.zkbase");
    const std::string path = (fRoot / "Sales.zkbase" / "Sales.ZkB").string();
    std::vector<uint8_t> description = dbtest::Description(oldmosa::kStructureSignature, 18, 94 + 24 * 5);
    int16_t count = 5;
    std::memcpy(description.data() + 2, &count, 2);
    const size_t table5 = 94 + 24 * 4;
    SetLong(description, table5 + 20, 6001);
    SetLong(description, table5 + 16, 7001);
    std::vector<uint8_t> methods = dbtest::MethodTable({});
    Ref<dbmg::CDBZkManager> mgr(dbmg::CDBZkManager::New());
    dbmg::VError err = mosa::VE_OK;
    Ref<dbmg::CDBZkBase> base(mgr->CreateBase(path, 0, nullptr, &err));
    EXPECT_TRUE(base);
    for (const char16_t* name : {u"Orders", u"Lines", u"Invoices", u"Clients"}) {
      Ref<dbmg::CDBZkTable> t(base->CreateTable(name, &err));
      Ref<dbmg::CDBZkField>(t->AddField(u"Total", mosa::VK_REAL, 0, 0, &err));
      if (std::u16string(name) == u"Orders") {
        mosa::VValueBag flags;
        flags.SetBool("trigger_insert", true);
        t->SetExtraProperties(&flags);
      }
    }
    {
      CPseudoResManager manager;
      CPseudoResContainer* c = manager.OpenDBZk(nullptr, base.Get(), false);
      EXPECT_NE(c, nullptr);
      EXPECT_EQ(c->AddResourceData(description.data(), int32_t(description.size()), oldmosa::kStructureDescriptionType,
                                   0, nullptr, nullptr, 0),
                0);
      EXPECT_EQ(c->AddResourceData(methods.data(), int32_t(methods.size()), oldmosa::kMethodListType, 0, nullptr,
                                   nullptr, 0),
                0);
      std::vector<uint8_t> orphan = FormListBytes({FormEntry("Invoice", 501), FormEntry("Invoice", 502)});
      EXPECT_EQ(c->AddResourceData(orphan.data(), int32_t(orphan.size()), kFormListType, 6001, nullptr, nullptr, 0), 0);
      if (withMethods) {
        int32_t ids[3] = {0, 0, 0};
        EXPECT_EQ(c->AddResourceData(ids, 12, kDatabaseMethodListType, 0, nullptr, nullptr, 0), 0);
      }
      c->Close(true);
    }
    base->CloseBase(true);
    return path;
  }

  VZkDatabase_application_impl* Open(const std::string& structure) {
    Ref<VDatabaseStartupParameters> p(new VDatabaseStartupParameters());
    Ref<mosa::VFile> file(new mosa::VFile(mosa::VFilePath(structure)));
    p->SetStructureFile(file.Get());
    const std::string dataPath = structure.substr(0, structure.size() - 3) + "ZkD";
    Ref<mosa::VFile> data(new mosa::VFile(mosa::VFilePath(dataPath)));
    p->fCreateDataFile = !data->Exists();
    p->SetDataFile(data.Get());
    fDatabase = OpenApplicationDatabase(p.Get(), false);
    return fDatabase;
  }

  VDBLanguageContext* Context() {
    if (fContext == nullptr && fDatabase != nullptr) fContext = fDatabase->NewLanguageContext(nullptr, nullptr);
    return fContext;
  }

  int32_t ProcessLong(const std::string& name) {
    uint8_t pname[64] = {uint8_t(name.size())};
    std::memcpy(pname + 1, name.data(), name.size());
    ValueCell v;
    if (!Context()->LookupVariable(kScopeProcess, pname, 0, &v, nullptr, nullptr, nullptr)) return -99999;
    return v.Kind() == kValueLong ? v.longint.value : -88888;
  }

  VZkTokens* Tokens(std::vector<TokenizedCode> lines) { return new VZkTokens(std::move(lines), 0); }

  oldmosa::test::IntlEnvironmentScope fScope;
  QuietErrors fQuiet;
  fs::path fRoot;
  VZkDatabase_application_impl* fDatabase = nullptr;
  VDBLanguageContext* fContext = nullptr;
};

TEST_F(ApplicationDatabaseTest, NamesAndTimeOut) {
  struct Case {
    const char* folder;
    const char* file;
    const char* name;
    const char* withoutExtension;
  } cases[] = {
      {"Sales.zkbase", "Sales.ZkB", "Sales", "Sales"},
      {".zkbase", "Sales.ZkB", "Sales.ZkB", "Sales"},
      {"Sales", "Sales.ZkB", "Sales.ZkB", "Sales"},
      {"Other", "Sales.ZkD", "Sales.ZkD", "Sales.ZkD"},
  };
  for (const Case& c : cases) {
    fs::create_directories(fRoot / c.folder);
    const fs::path file = fRoot / c.folder / c.file;
    std::ofstream(file) << "x";
    Ref<VDatabaseStartupParameters> p(new VDatabaseStartupParameters());
    Ref<mosa::VFile> f(new mosa::VFile(mosa::VFilePath(file.string())));
    p->SetStructureFile(f.Get());
    Ref<VZkDatabase_application_impl> db(new VZkDatabase_application_impl(p.Get(), false, false));
    mosa::VString name;
    db->GetDatabaseName(name, false);
    EXPECT_EQ(name.ToUTF8(), c.name) << c.folder << "/" << c.file;
    db->GetDatabaseName(name, true);
    EXPECT_EQ(name.ToUTF8(), c.withoutExtension) << c.folder << "/" << c.file;
    EXPECT_EQ(db->GetOpenState(), kDatabaseConstructed);
  }
  Ref<VDatabaseStartupParameters> remote(new VDatabaseStartupParameters());
  remote->SetServerAddress(mosa::VString("Stock"), mosa::VString("server"), 0);
  Ref<VZkDatabase_application_impl> db(new VZkDatabase_application_impl(remote.Get(), false, true));
  mosa::VString name;
  db->GetDatabaseName(name, false);
  EXPECT_EQ(name.ToUTF8(), "Stock");
  EXPECT_EQ(db->GetRequestTimeOut(), 120);
  db->SetRequestTimeOut(30);
  EXPECT_EQ(db->GetRequestTimeOut(), 60);
  db->SetRequestTimeOut(90);
  EXPECT_EQ(db->GetRequestTimeOut(), 90);
  // A remote database has no maintenance log status.
  mosa::VTime when = mosa::VTime::Now();
  int32_t status = -1;
  EXPECT_EQ(db->GetMaintenanceLogStatus(1, when, status), 0);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(when.IsNull() || when.GetStamp() == 0);
}

TEST_F(ApplicationDatabaseTest, OpenMakesTheCurrentDatabaseUntilReleased) {
  ASSERT_NE(Open(MakeSalesStructure(false)), nullptr);
  EXPECT_EQ(fDatabase->GetOpenState(), kDatabaseOpened);
  EXPECT_EQ(oldmosa::VZkDatabase::GetCurrentDatabase(), fDatabase);
  EXPECT_EQ(GetCurrentApplicationDatabase(), fDatabase);
  EXPECT_EQ(oldmosa::GetToolboxHost().GetCurrentDatabase(), fDatabase);
  EXPECT_EQ(oldmosa::GetToolboxHost().GetApplicationDatabase(), fDatabase);
  EXPECT_TRUE(oldmosa::GetToolboxHost().IsDatabaseOpen());
  EXPECT_EQ(oldmosa::GetStructureProvider()->GetCurrentDatabase(), fDatabase);
  EXPECT_NE(oldmosa::GetTimerTask(), nullptr);
  EXPECT_EQ(fDatabase->CountTables(), 4);
  EXPECT_TRUE(fDatabase->HasDesignAccess());
  EXPECT_NE(oldmosa::GetDisplayFormatServices(), nullptr);
  EXPECT_FALSE(oldmosa::GetDisplayFormatServices()->HasStoredFormats());
  mosa::VTime opened;
  fDatabase->GetOpenTime(opened, nullptr);
  EXPECT_FALSE(opened.IsNull());
  EXPECT_EQ(fDatabase->GetMaxClientVersion(), int32_t(kZkVersionWord));
  fDatabase->Release();
  fDatabase = nullptr;
  EXPECT_EQ(oldmosa::VZkDatabase::GetCurrentDatabase(), nullptr);
  EXPECT_EQ(GetCurrentApplicationDatabase(), nullptr);
  EXPECT_FALSE(oldmosa::GetToolboxHost().IsDatabaseOpen());
  EXPECT_EQ(oldmosa::GetTimerTask(), nullptr);

  // A structure file that does not exist: no object, no current database.
  EXPECT_EQ(Open((fRoot / "missing.ZkB").string()), nullptr);
  EXPECT_EQ(oldmosa::VZkDatabase::GetCurrentDatabase(), nullptr);
}

TEST_F(ApplicationDatabaseTest, DatabaseMethodList) {
  // No 'DBPR' 0: an empty list, and the open goes on.
  ASSERT_NE(Open(MakeSalesStructure(false)), nullptr);
  EXPECT_TRUE(fDatabase->GetDatabaseMethodIDs().empty());
  for (int16_t n : {int16_t(0), int16_t(1), int16_t(14), int16_t(15)}) {
    EXPECT_EQ(fDatabase->GetDatabaseMethodID(n), 0) << n;
    EXPECT_FALSE(fDatabase->HasDatabaseMethod(n)) << n;
  }
  // Number 15 answers 0 without asking for any lock.
  const int32_t locks = CountDesignObjectLockRequests();
  Ref<VZkTokens> code(Tokens({AssignLine("n", 1, false)}));
  EXPECT_EQ(fDatabase->CreateDatabaseMethod(15, code.Get(), nullptr), 0);
  EXPECT_EQ(CountDesignObjectLockRequests(), locks);
  // Refused list lock: nothing made.
  SetRefuseDesignObjectLocks(true);
  EXPECT_EQ(fDatabase->CreateDatabaseMethod(2, code.Get(), nullptr), 0);
  SetRefuseDesignObjectLocks(false);
  EXPECT_EQ(fDatabase->GetDatabaseMethodID(2), 0);
}

TEST_F(ApplicationDatabaseTest, SetDatabaseMethodIDGrowsTheList) {
  ASSERT_NE(Open(MakeSalesStructure(true)), nullptr);
  ASSERT_EQ(fDatabase->GetDatabaseMethodIDs().size(), 3u);
  EXPECT_FALSE(fDatabase->SetDatabaseMethodID(15, 9));
  ASSERT_TRUE(fDatabase->SetDatabaseMethodID(14, 4242));
  ASSERT_TRUE(fDatabase->LoadDatabaseMethods());  // read back from 'DBPR' 0
  const std::vector<int32_t>& ids = fDatabase->GetDatabaseMethodIDs();
  ASSERT_EQ(ids.size(), 14u);
  for (size_t i = 3; i < 13; ++i) EXPECT_EQ(ids[i], 0) << i;
  EXPECT_EQ(fDatabase->GetDatabaseMethodID(14), 4242);
  EXPECT_EQ(fDatabase->FindDatabaseMethodNumber(4242), 14);
}

TEST_F(ApplicationDatabaseTest, MethodOneRunsInterpreted) {
  ASSERT_NE(Open(MakeSalesStructure(false)), nullptr);
  Ref<VZkTokens> code(Tokens({AssignLine("ran", 42, false), AssignLine("first", 1, true)}));
  const int32_t id = fDatabase->CreateDatabaseMethod(1, code.Get(), nullptr);
  ASSERT_NE(id, 0);
  EXPECT_EQ(fDatabase->CreateDatabaseMethod(1, code.Get(), nullptr), id);  // exists: unchanged
  ASSERT_NE(Context(), nullptr);
  EXPECT_EQ(fDatabase->ExecuteDatabaseMethod(Context(), 1, 7, 0), 0);
  EXPECT_EQ(ProcessLong("ran"), 42);
  EXPECT_EQ(ProcessLong("first"), 7);
  EXPECT_EQ(Context()->GetRunningDatabaseMethod(), 0);
  // A method that does not exist answers 0 and runs nothing.
  EXPECT_EQ(fDatabase->ExecuteDatabaseMethod(Context(), 2, 0, 0), 0);

  // The list survives a reopen.
  const std::string path = (fRoot / "Sales.zkbase" / "Sales.ZkB").string();
  fContext->Release();
  fContext = nullptr;
  fDatabase->Release();
  fDatabase = nullptr;
  ASSERT_NE(Open(path), nullptr);
  EXPECT_EQ(fDatabase->GetDatabaseMethodID(1), id);
  EXPECT_EQ(fDatabase->ExecuteDatabaseMethod(Context(), 1, 3, 0), 0);
  EXPECT_EQ(ProcessLong("first"), 3);

  // Deleting it clears its entry.
  int32_t removed = 0;
  EXPECT_TRUE(fDatabase->DeleteDatabaseMethod(1, &removed));
  EXPECT_EQ(removed, id);
  EXPECT_EQ(fDatabase->GetDatabaseMethodID(1), 0);
}

// The method's code rewritten in the structure between two runs: the second runs the new code.
TEST_F(ApplicationDatabaseTest, MethodCodeRewrittenBetweenTwoRunsRunsTheNewCode) {
  ASSERT_NE(Open(MakeSalesStructure(false)), nullptr);
  Ref<VZkTokens> code(Tokens({AssignLine("ran", 42, false)}));
  const int32_t id = fDatabase->CreateDatabaseMethod(1, code.Get(), nullptr);
  ASSERT_NE(id, 0);
  ASSERT_NE(Context(), nullptr);
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(fDatabase->ExecuteDatabaseMethod(Context(), 1, 0, 0), 0);
    EXPECT_EQ(ProcessLong("ran"), 42);
  }
  Ref<VZkTokens> edited(Tokens({AssignLine("ran", 43, false)}));
  std::vector<uint8_t> block;
  ASSERT_TRUE(WriteTokenLines(edited->GetLines(), edited->GetLineCount(), edited->GetVersion(), block));
  CPseudoResContainer* main = fDatabase->GetPseudoResManager()->GetBaseContainer();
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(main->WriteResourceData(kMethodCodeResourceType, id, block.data(), int32_t(block.size()), nullptr), 0);
  EXPECT_EQ(fDatabase->ExecuteDatabaseMethod(Context(), 1, 0, 0), 0);
  EXPECT_EQ(ProcessLong("ran"), 43);
}

TEST_F(ApplicationDatabaseTest, TriggersOfTables) {
  ASSERT_NE(Open(MakeSalesStructure(false)), nullptr);
  oldmosa::VDBZkTableProxy* orders = fDatabase->GetTableProxy(1);
  oldmosa::VDBZkTableProxy* lines = fDatabase->GetTableProxy(2);
  ASSERT_NE(orders, nullptr);
  EXPECT_EQ(fDatabase->GetTriggerMethodID(orders), 0);
  EXPECT_FALSE(fDatabase->HasTrigger(orders, 1));  // flag set, no code
  Ref<VZkTokens> code(Tokens({AssignLine("fired", 5, false)}));
  const int32_t id = fDatabase->RetainTriggerMethod(orders, code.Get(), nullptr);
  ASSERT_NE(id, 0);
  EXPECT_EQ(fDatabase->RetainTriggerMethod(orders, code.Get(), nullptr), id);
  EXPECT_EQ(fDatabase->GetTriggerMethodID(orders), id);
  EXPECT_TRUE(fDatabase->HasTrigger(orders, 1));
  EXPECT_FALSE(fDatabase->HasTrigger(orders, 2));  // flag not set
  EXPECT_FALSE(fDatabase->HasTrigger(orders, 5));
  EXPECT_FALSE(fDatabase->HasTrigger(lines, 1));
  EXPECT_EQ(fDatabase->ExecuteTrigger(Context(), orders, 1, 0, 0), 0);
  EXPECT_EQ(ProcessLong("fired"), 5);
  int32_t removed = 0;
  EXPECT_TRUE(fDatabase->DeleteTriggerMethod(orders, nullptr, &removed));
  EXPECT_EQ(removed, id);
  EXPECT_EQ(fDatabase->GetTriggerMethodID(orders), 0);
}

TEST_F(ApplicationDatabaseTest, FormsAndTriggerOfAMissingTableAreRescued) {
  ASSERT_NE(Open(MakeSalesStructure(false)), nullptr);
  VFormList* project = fDatabase->GetFormList();
  ASSERT_NE(project, nullptr);
  ASSERT_EQ(project->Count(), 2);
  std::vector<std::string> names;
  for (int32_t i = 1; i <= 2; ++i) {
    Ref<VFormInfo> form(project->GetFormAt(i));
    mosa::VString name;
    form->GetName(name);
    names.push_back(name.ToUTF8());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"___Orphan___Invoice", "___Orphan___Invoice_1"}));
  Ref<VFormInfo> kept(fDatabase->FindFormInfo(502));
  ASSERT_TRUE(kept);
  oldmosa::VMethodList* methods = fDatabase->GetMethodList();
  ASSERT_NE(methods, nullptr);
  EXPECT_EQ(methods->GetMethodID(mosa::VString("___Orphan___Trigger")), 7001);
  EXPECT_TRUE(fDatabase->GetOrphanFormLists().empty());
  EXPECT_TRUE(fDatabase->GetOrphanTriggers().empty());
  // Every catalogue table got a form list of its own.
  for (int16_t n = 1; n <= 4; ++n) EXPECT_NE(fDatabase->GetTableFormList(fDatabase->GetTableProxy(n)), nullptr) << n;

  // Reopened, the rescue is not repeated.
  const std::string path = (fRoot / "Sales.zkbase" / "Sales.ZkB").string();
  fDatabase->Release();
  fDatabase = nullptr;
  ASSERT_NE(Open(path), nullptr);
  EXPECT_EQ(fDatabase->GetFormList()->Count(), 2);
  EXPECT_EQ(fDatabase->GetMethodList()->Count(), 1);
}

class CountingFolderCheck : public IResourceFolderCheck {
 public:
  bool IsResourceFolderUpToDate(VZkDatabase_application*, int32_t kind, bool contents) override {
    asked.push_back({kind, contents});
    return answer;
  }
  std::vector<std::pair<int32_t, bool>> asked;
  bool answer = false;
};

TEST_F(ApplicationDatabaseTest, ResourceFoldersSignalAndState) {
  Ref<VDatabaseStartupParameters> p(new VDatabaseStartupParameters());
  p->SetServerAddress(mosa::VString("Stock"), mosa::VString("server"), 0);
  Ref<VZkDatabase_application_impl> db(new VZkDatabase_application_impl(p.Get(), false, true));
  CountingFolderCheck check;
  SetResourceFolderCheck(&check);
  EXPECT_FALSE(db->IsResourceFolderReady(21));
  EXPECT_FALSE(db->IsResourceFolderReady(21));
  check.answer = true;
  EXPECT_TRUE(db->IsResourceFolderReady(21));
  EXPECT_TRUE(db->IsResourceFolderReady(21));  // kept: not asked again
  EXPECT_EQ(check.asked, (std::vector<std::pair<int32_t, bool>>{{20, true}, {20, true}, {20, true}}));
  check.asked.clear();
  EXPECT_TRUE(db->IsResourceFolderReady(25));
  EXPECT_TRUE(db->IsResourceFolderReady(25));  // asked each time
  EXPECT_TRUE(db->IsResourceFolderReady(7));   // other kinds: true without asking
  EXPECT_EQ(check.asked, (std::vector<std::pair<int32_t, bool>>{{24, false}, {24, false}}));
  SetResourceFolderCheck(nullptr);

  EXPECT_EQ(db->LockAuxiliaryConnection(), 0);
  db->UnlockAuxiliaryConnection();
  EXPECT_EQ(db->GetMaxClientVersion(), 0);
  EXPECT_TRUE(db->IsServerBigEndian() == false);

  std::vector<int32_t> codes;
  db->ConnectDatabaseSignal([&](VZkDatabase_application* d, int32_t code, const mosa::VTime&) {
    EXPECT_EQ(d, db.Get());
    codes.push_back(code);
  });
  db->FireDatabaseSignal(12, mosa::VTime::Now());
  EXPECT_EQ(codes, (std::vector<int32_t>{12}));

  db->AdjustNesting(true);
  EXPECT_TRUE(db->IsNested());
  db->AdjustNesting(false);
  EXPECT_FALSE(db->IsNested());
  EXPECT_FALSE(db->IsClosing());
  db->MarkClosing();
  EXPECT_TRUE(db->IsClosing());
  db->SetMenuBarValue(0x10, 5);
  db->SetMenuBarValue(0x20, 1);  // 1 or less is not stored
  EXPECT_EQ(db->FindMenuBarValue(0x10), 5);
  EXPECT_EQ(db->CountMenuBarValues(), 1);
  db->EraseMenuBarValue(0x10);
  EXPECT_EQ(db->CountMenuBarValues(), 0);
  mosa::VTime opened;
  mosa::VDuration elapsed;
  elapsed.FromNbMilliseconds(5);
  db->GetOpenTime(opened, &elapsed);
  EXPECT_EQ(elapsed.ConvertToMilliseconds(), 0);  // never opened
  EXPECT_NE(db->GetVirtualStructure(false), nullptr);
  EXPECT_NE(db->GetVirtualStructure(true), db->GetVirtualStructure(false));
}

TEST_F(ApplicationDatabaseTest, RecentTables) {
  Ref<VDatabaseStartupParameters> p(new VDatabaseStartupParameters());
  Ref<VZkDatabase_application_impl> db(new VZkDatabase_application_impl(p.Get(), false, false));
  EXPECT_EQ(db->GetRecentTable(0), 0);
  EXPECT_EQ(db->GetRecentTable(1), 0);
  for (int32_t n : {1, 4, 3, 5}) db->PushRecentTable(n);
  EXPECT_EQ(db->CopyRecentTables(), (std::vector<int32_t>{5, 3, 4, 1}));
  EXPECT_EQ(db->GetRecentTable(0), 5);
  EXPECT_EQ(db->GetRecentTable(1), 5);
  EXPECT_EQ(db->GetRecentTable(4), 1);
  EXPECT_EQ(db->GetRecentTable(5), 0);
  db->RemoveRecentTable(2);
  EXPECT_EQ(db->CopyRecentTables(), (std::vector<int32_t>{5, 3, 4, 1}));
  db->RemoveRecentTable(3);
  EXPECT_EQ(db->CopyRecentTables(), (std::vector<int32_t>{4, 3, 1}));
  // Pushing one present moves it first; a 17th distinct table drops the oldest.
  db->PushRecentTable(1);
  EXPECT_EQ(db->CopyRecentTables(), (std::vector<int32_t>{1, 4, 3}));
  Ref<VZkDatabase_application_impl> full(new VZkDatabase_application_impl(p.Get(), false, false));
  for (int32_t n = 1; n <= 17; ++n) full->PushRecentTable(n);
  std::vector<int32_t> list = full->CopyRecentTables();
  ASSERT_EQ(list.size(), 16u);
  EXPECT_EQ(list.front(), 17);
  EXPECT_EQ(list.back(), 2);
}

TEST_F(ApplicationDatabaseTest, RecentTablesSaveAndLoadPerUser) {
  ASSERT_NE(Open(MakeSalesStructure(false)), nullptr);
  for (int32_t n : {2, 1, 3}) fDatabase->PushRecentTable(n);
  fDatabase->SaveRecentTables();
  fDatabase->LoadRecentTables();
  EXPECT_EQ(fDatabase->CopyRecentTables(), (std::vector<int32_t>{3, 1, 2}));
  VZkDatabase_application_impl::SetCurrentUserNumber(2);
  fDatabase->LoadRecentTables();
  EXPECT_TRUE(fDatabase->CopyRecentTables().empty());
  VZkDatabase_application_impl::SetCurrentUserNumber(0);
}

class MaintenanceLogTest : public ApplicationDatabaseTest {
 protected:
  fs::path LogPath() { return fRoot / "Sales.zkbase" / "Logs" / "Sales_Verify_Log.xml"; }
  void WriteLog(const std::string& text, int64_t seconds) {
    fs::create_directories(LogPath().parent_path());
    std::ofstream(LogPath()) << text;
    struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimes(LogPath().c_str(), times), 0);
  }
};

TEST_F(MaintenanceLogTest, StatusOfTheVerifyLog) {
  ASSERT_NE(Open(MakeSalesStructure(false)), nullptr);
  mosa::VTime when;
  int32_t status = -1;
  // No log yet.
  EXPECT_EQ(fDatabase->GetMaintenanceLogStatus(1, when, status), 0);
  EXPECT_EQ(status, kLogNone);
  // Other kinds answer 0.
  EXPECT_EQ(fDatabase->GetMaintenanceLogStatus(3, when, status), 0);
  EXPECT_EQ(status, kLogNone);

  struct Case {
    const char* what;
    std::string xml;
    int32_t status;
  } cases[] = {
      {"success and canceled",
       "<verifylog><stop_timer time=\"2024-05-01T10:00:00Z\" success=\"true\" user_canceled=\"true\"/></verifylog>",
       kLogSuccess + kLogUserCanceled},
      {"the last stop_timer counts",
       "<verifylog><stop_timer success=\"true\" time=\"2024-05-01T10:00:00Z\"/>"
       "<stop_timer success=\"false\"/></verifylog>",
       kLogFailure},
      {"a time without success", "<verifylog><stop_timer time=\"2024-05-01T10:00:00Z\"/></verifylog>", kLogNoSuccess},
      {"no time", "<verifylog><stop_timer success=\"true\"/></verifylog>", kLogNoTime},
      {"other elements are skipped",
       "<verifylog><other><stop_timer time=\"2024-05-01T10:00:00Z\" success=\"true\"/></other></verifylog>",
       kLogNoTime},
      {"not XML", "this is not a log", kLogUnreadable},
  };
  int64_t seconds = 1700000000;
  for (const Case& c : cases) {
    seconds += 10;
    WriteLog(c.xml, seconds);
    const int32_t parses = fDatabase->CountLogParses();
    EXPECT_EQ(fDatabase->GetMaintenanceLogStatus(1, when, status), 0);
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(fDatabase->CountLogParses(), parses + 1) << c.what;
    if (c.status == kLogUnreadable || c.status == kLogNoTime)
      EXPECT_EQ(when.GetStamp(), seconds * 1000) << c.what;
    // Asked again with the file unchanged: the same answer, no parse.
    mosa::VTime again;
    int32_t second = -1;
    fDatabase->GetMaintenanceLogStatus(1, again, second);
    EXPECT_EQ(second, c.status) << c.what;
    EXPECT_EQ(again, when) << c.what;
    EXPECT_EQ(fDatabase->CountLogParses(), parses + 1) << c.what;
  }
}

}  // namespace
