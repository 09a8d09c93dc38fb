// The demo database: made from the checked-in definition and method text as zkdemo makes it,
// opened end to end through the open chain with its data file, its on-startup method run
// interpreted, and released; the tool's own exits; failures leave nothing behind.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/database/DatabaseOpen.h"
#include "app/database/DemoDatabase.h"
#include "app/database/VZkDatabase_application.h"
#include "app/startup/RunLoop.h"
#include "app/startup/StartupDatabase.h"
#include "database/VMethodList.h"
#include "platform/mosa/core/VBlob.h"
#include "app/startup/VZkApplication.h"
#include "app/startup/VZkCoreApplication.h"
#include "app/tests/AppTestSupport.h"
#include "design/toolbox/security/VSecurityManager.h"
#include "resources/pseudo/CPseudoResContainer.h"
#include "core/base/memory/PseudoResourceBlocks.h"
#include "language/runtime/CompiledRuntime.h"
#include "language/runtime/LanguageContexts.h"
#include "language/runtime/LanguageProcesses.h"
#include "language/runtime/RuntimeHost.h"
#include "language/values/TextCharacters.h"
#include "language/values/ValueStorage.h"
#include "language/values/VZkTokens.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/task/TickClock.h"
#include "tools/testsupport/ProgramPaths.h"

namespace zkapp::test {
namespace {

template <class T>
using Ref = mosa::VRefPtr<T>;

const std::string kSources = ZK_DEMO_SOURCES;

DemoDatabaseSources CheckedInSources() {
  return {kSources + "/StructureDefinition.xml", kSources + "/OnStartup.txt"};
}

// Folder entries (names), to see that nothing is left behind.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The text of an interprocess variable (a view of its value), "(none)" when there is none.
std::string InterprocessText(VDBLanguageContext* context, const std::string& name) {
  uint8_t pname[64] = {uint8_t(name.size())};
  std::memcpy(pname + 1, name.data(), name.size());
  ValueCell v;
  mosa::VString text;
  if (!context->LookupVariable(kScopeInterprocess, pname, 0, &v, nullptr, nullptr, nullptr) ||
      !GetValueCellText(v, text))
    return "(none)";
  return text.ToUTF8();
}

using DemoDatabaseTest = InitialisedPackageTest;

TEST_F(DemoDatabaseTest, OpensEndToEndRunsItsStartupMethodAndReleasesEverything) {
  const fs::path out = fRoot / "out";
  std::string package, error;
  bool made = false;
  ASSERT_TRUE(MakeDemoDatabase(out.string(), CheckedInSources(), &package, &made, &error)) << error;
  EXPECT_TRUE(made);
  EXPECT_EQ(package, (out / "Demo.zkbase").string());
  EXPECT_EQ(Entries(out), std::vector<std::string>{"Demo.zkbase"});
  ASSERT_TRUE(fs::exists(out / "Demo.zkbase" / "Demo.ZkB"));
  ASSERT_TRUE(fs::exists(out / "Demo.zkbase" / "Demo.ZkD"));

  {
    Ref<VDatabaseStartupParameters> parameters(new VDatabaseStartupParameters());
    Ref<mosa::VFile> structure(new mosa::VFile(mosa::VFilePath((out / "Demo.zkbase" / "Demo.ZkB").string())));
    Ref<mosa::VFile> data(new mosa::VFile(mosa::VFilePath((out / "Demo.zkbase" / "Demo.ZkD").string())));
    parameters->SetStructureFile(structure.Get());
    parameters->SetDataFile(data.Get());
    VZkDatabase_application_impl* database = OpenApplicationDatabase(parameters.Get(), false);
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(GetCurrentApplicationDatabase(), database);
    // The definition's catalogue, on the data file made with the package.
    dbmg::CDBZkBase* base = database->GetEngineBase();
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(base->HasData());
    EXPECT_TRUE(database->IsDataWritable());
    ASSERT_EQ(base->CountTables(), 2);
    Ref<dbmg::CDBZkTable> customers(base->RetainTableByName(u"Customers"));
    Ref<dbmg::CDBZkTable> invoices(base->RetainTableByName(u"Invoices"));
    ASSERT_TRUE(customers && invoices);
    EXPECT_EQ(customers->CountFields(), 7);
    EXPECT_EQ(invoices->CountFields(), 5);
    Ref<dbmg::CDBZkField> total(invoices->RetainFieldByName(u"Total"));
    ASSERT_TRUE(total);
    EXPECT_EQ(total->GetValueKind(), mosa::VK_REAL);
    Ref<dbmg::CDBZkField> id(customers->RetainFieldByName(u"ID"));
    EXPECT_TRUE(id->IsUnique());
    EXPECT_EQ(base->CountRelations(), 1);
    EXPECT_EQ(database->CountTables(), 2);
    // Logged in as the designer.
    EXPECT_EQ(VZkDatabase_application_impl::GetCurrentUserNumber(), 1);
    // The users and groups: the four parts read back, current, no older 'pass'.
    VSecurityManager* security = database->GetSecurityManager();
    ASSERT_NE(security, nullptr);
    EXPECT_TRUE(security->IsLoaded());
    EXPECT_EQ(security->GetVersion(), 2);
    EXPECT_TRUE(security->Exists(1) && security->Exists(2));
    for (int32_t part = 0; part <= 3; ++part)
      EXPECT_TRUE(security->GetContainer()->HasResource(kSecurityResourceType, part)) << part;
    EXPECT_FALSE(security->GetContainer()->HasResource(mosa::FourCC("pass"), 0));
    // A second editor gets no lock, and is told why.
    SetRefuseDesignObjectLocks(true);
    EXPECT_EQ(security->LockForEditing(2, nullptr, nullptr), nullptr);
    SetRefuseDesignObjectLocks(false);
    EXPECT_GE(CountAlerts("LOCKED_CS_UserGroups") + CountAlerts("being edited by another user"), 1);
    VDesignObjectLock* lock = security->LockForEditing(1, nullptr, nullptr);
    EXPECT_NE(lock, nullptr);
    ReleaseDesignObjectLock(lock);
    // Method 1 runs interpreted and leaves the sum of 1..100 in <>DemoResult.
    ASSERT_TRUE(database->HasDatabaseMethod(1));
    VDBLanguageContext* context = database->NewLanguageContext(nullptr, nullptr);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(database->ExecuteDatabaseMethod(context, 1, 0, 0), 0);
    const uint8_t name[] = "\x0A" "DemoResult";
    ValueCell v;
    ASSERT_TRUE(context->LookupVariable(kScopeInterprocess, name, 0, &v, nullptr, nullptr, nullptr));
    EXPECT_EQ(v.Kind(), kValueLong);
    EXPECT_EQ(v.Kind() == kValueLong ? double(v.longint.value) : v.real.value, 5050.0);
    ClearValueCell(v);
    // Without passwords the current user is the Designer.
    EXPECT_EQ(InterprocessText(context, "DemoUser"), "Designer");
    context->Release();
    database->Release();
    EXPECT_EQ(GetCurrentApplicationDatabase(), nullptr);
    UninstallApplicationDatabaseServices();
  }
  {
    // Released: the structure and data files are free again (a file still held opens as in use).
    Ref<dbmg::CDBZkManager> engine(dbmg::CDBZkManager::New());
    dbmg::VError err = mosa::VE_OK;
    Ref<dbmg::CDBZkBase> base(engine->OpenBase((out / "Demo.zkbase" / "Demo.ZkB").string(), 0, &err, true));
    ASSERT_TRUE(base) << err;
    EXPECT_EQ(base->OpenData((out / "Demo.zkbase" / "Demo.ZkD").string(), true), mosa::VE_OK);
    EXPECT_EQ(base->CountTables(), 2);
    base->CloseBase(true);
  }

  // A package that exists is left as it is.
  const auto stamp = fs::last_write_time(out / "Demo.zkbase" / "Demo.ZkB");
  ASSERT_TRUE(MakeDemoDatabase(out.string(), CheckedInSources(), &package, &made, &error)) << error;
  EXPECT_FALSE(made);
  EXPECT_EQ(fs::last_write_time(out / "Demo.zkbase" / "Demo.ZkB"), stamp);
}

TEST_F(DemoDatabaseTest, ProjectMethodsAndPictureRecordsAreMade) {
  const fs::path out = fRoot / "out";
  DemoDatabaseSources sources = CheckedInSources();
  sources.projectMethods = {{"Hello", kSources + "/Hello.txt", true}, {"Total", kSources + "/Total.txt", false}};
  sources.pictureRecords = {{"Customers", "Photo", kSources + "/Photo.png", "ID", 7}};
  std::string package, error;
  ASSERT_TRUE(MakeDemoDatabase(out.string(), sources, &package, nullptr, &error)) << error;
  Ref<VDatabaseStartupParameters> parameters(new VDatabaseStartupParameters());
  Ref<mosa::VFile> structure(new mosa::VFile(mosa::VFilePath(package + "/Demo.ZkB")));
  Ref<mosa::VFile> data(new mosa::VFile(mosa::VFilePath(package + "/Demo.ZkD")));
  parameters->SetStructureFile(structure.Get());
  parameters->SetDataFile(data.Get());
  VZkDatabase_application_impl* database = OpenApplicationDatabase(parameters.Get(), false);
  ASSERT_NE(database, nullptr);
  // The methods, only Hello given to the web.
  oldmosa::VMethodList* methods = database->GetMethodList();
  ASSERT_NE(methods, nullptr);
  const int32_t hello = methods->FindIndexByName(mosa::VString("Hello"));
  const int32_t total = methods->FindIndexByName(mosa::VString("Total"));
  ASSERT_GE(hello, 0);
  ASSERT_GE(total, 0);
  EXPECT_EQ(methods->GetRecord(hello)->web, 1);
  EXPECT_EQ(methods->GetRecord(total)->web, 0);
  // One customer, its key set and its photo the file's bytes.
  dbmg::CDBZkBase* base = database->GetEngineBase();
  Ref<dbmg::CDBZkManager> engine(dbmg::CDBZkManager::New());
  Ref<dbmg::CDBZkUser> user(engine->NewUser(nullptr));
  Ref<dbmg::CDBZkBaseContext> context(base->NewContext(user.Get()));
  Ref<dbmg::CDBZkTable> customers(base->RetainTableByName(u"Customers"));
  ASSERT_TRUE(customers && context);
  EXPECT_EQ(customers->CountRecords(context.Get()), 1);
  dbmg::VError err = mosa::VE_OK;
  Ref<dbmg::CDBZkRecord> record(customers->LoadRecord(0, false, context.Get(), &err));
  ASSERT_TRUE(record) << err;
  auto* photo = dynamic_cast<mosa::VBlob*>(record->GetFieldValue(7, false));
  auto* id = dynamic_cast<mosa::VValueSingle*>(record->GetFieldValue(1, false));
  ASSERT_TRUE(photo != nullptr && id != nullptr);
  EXPECT_EQ(id->GetLong(), 7);
  std::ifstream file(kSources + "/Photo.png", std::ios::binary);
  const std::string expected((std::istreambuf_iterator<char>(file)), {});
  std::string stored(size_t(photo->GetSize()), '\0');
  ASSERT_EQ(photo->GetData(stored.data(), int64_t(stored.size())), mosa::VE_OK);
  EXPECT_EQ(stored, expected);
  record = Ref<dbmg::CDBZkRecord>();
  context = Ref<dbmg::CDBZkBaseContext>();
  database->Release();
  UninstallApplicationDatabaseServices();
}

// Every file of the folder except the structure and data files (and their journals): the logs.
std::string ReadLogs(const fs::path& folder) {
  std::string all;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(folder, ec)) {
    if (!e.is_regular_file()) continue;
    const std::string name = e.path().filename().string();
    if (name.find(".ZkB") != std::string::npos || name.find(".ZkD") != std::string::npos) continue;
    std::ifstream f(e.path(), std::ios::binary);
    all += std::string(std::istreambuf_iterator<char>(f), {});
  }
  return all;
}

// The start-up process's host that keeps what the on-startup method left and the Designer's
// stored password record, then asks for the quit.
class UserStartupHost : public VStartupRunHost {
 public:
  void RunStartup(taskuser* record) override {
    VStartupRunHost::RunStartup(record);
    result = GetStartupResult();
    if (record->languageContext != nullptr) user = InterprocessText(record->languageContext, "DemoUser");
    if (GetDatabase() != nullptr && GetDatabase()->GetSecurityManager() != nullptr) {
      if (VUser* designer = GetDatabase()->GetSecurityManager()->RetainUser(kDesignerID)) {
        mosa::VString text;
        designer->GetBag()->GetString(SecurityKeys::password, text);
        stored = text.ToUTF8();
        designer->Release();
      }
    }
    gStartupDoneFlag = gQuitFlag = 1;
  }
  int32_t result = 0;  // 1: opened and started
  std::string user = "(not run)", stored;
};

// Opens the database of the parameters in the start-up process, on the virtual clock, runs its
// on-startup method and quits.
void RunStartupProcess(UserStartupHost& host, VDatabaseStartupParameters* parameters) {
  SetDatabaseToOpenNext(parameters);
  zk::task::TickClock::UseVirtual(1000000);
  SetRunCycleHost(&host);
  RunCycles();
  SetRunCycleHost(nullptr);
  SetDatabaseToOpenNext(nullptr);
  gQuitFlag = gStartupDoneFlag = 0;
  zk::task::TickClock::UseReal();
}

TEST_F(DemoDatabaseTest, ADesignerWithAnOlderDigestLogsInAndIsUpgraded) {
  // The older digest of "secret": Base64 of the MD5 of UTF-16BE "secret" and two zero bytes.
  const char* const kDigest = "IZ6eR0J5MUw9HuY5VGynBA==";
  const fs::path out = fRoot / "out";
  std::string package, error;
  ASSERT_TRUE(MakeDemoDatabase(out.string(), CheckedInSources(), &package, nullptr, &error)) << error;
  const fs::path base = out / "Demo.zkbase";
  auto open = [&](const char* user, const char* password) {
    Ref<VDatabaseStartupParameters> parameters(new VDatabaseStartupParameters());
    Ref<mosa::VFile> structure(new mosa::VFile(mosa::VFilePath((base / "Demo.ZkB").string())));
    Ref<mosa::VFile> data(new mosa::VFile(mosa::VFilePath((base / "Demo.ZkD").string())));
    parameters->SetStructureFile(structure.Get());
    parameters->SetDataFile(data.Get());
    if (user != nullptr) parameters->SetCredentials(mosa::VString(user), mosa::VString(password), mosa::VString());
    return OpenApplicationDatabase(parameters.Get(), false);
  };
  auto storedPassword = [](VZkDatabase_application_impl* database) {
    VUser* designer = database->GetSecurityManager()->RetainUser(kDesignerID);
    mosa::VString text;
    if (designer != nullptr) {
      designer->GetBag()->GetString(SecurityKeys::password, text);
      designer->Release();
    }
    return text.ToUTF8();
  };
  testing::internal::CaptureStderr();
  {
    // The Designer gets the older digest, as an older structure holds it.
    VZkDatabase_application_impl* database = open(nullptr, nullptr);
    ASSERT_NE(database, nullptr);
    VSecurityManager* security = database->GetSecurityManager();
    VUser* designer = security->RetainUser(kDesignerID);
    designer->GetBag()->SetString(SecurityKeys::password, mosa::VString(kDigest));
    designer->Release();
    security->GetProvider(kDesignerID)->SetModified();
    ASSERT_TRUE(security->SaveModifiedParts());
    database->Release();
    UninstallApplicationDatabaseServices();
  }
  EXPECT_EQ(open("Designer", "wrong"), nullptr);
  // The refusal stays pending on the task for the start-up's error handling, which this direct
  // open does not run: the next command call would raise it.
  mosa::VErrorTaskContext::GetCurrent()->Flush();
  UninstallApplicationDatabaseServices();
  {
    // Opened by the start-up process with the password: the login's token is that process's,
    // and the on-startup method, run interpreted there, names its user in <>DemoUser.
    Ref<VDatabaseStartupParameters> parameters(new VDatabaseStartupParameters());
    Ref<mosa::VFile> structure(new mosa::VFile(mosa::VFilePath((base / "Demo.ZkB").string())));
    Ref<mosa::VFile> data(new mosa::VFile(mosa::VFilePath((base / "Demo.ZkD").string())));
    parameters->SetStructureFile(structure.Get());
    parameters->SetDataFile(data.Get());
    parameters->SetCredentials(mosa::VString("Designer"), mosa::VString("secret"), mosa::VString());
    UserStartupHost host;
    RunStartupProcess(host, parameters.Get());
    EXPECT_EQ(host.result, 1);
    EXPECT_EQ(host.user, "Designer");
    EXPECT_EQ(host.stored.rfind("pbkdf2-sha256$", 0), 0u);
    UninstallApplicationDatabaseServices();
  }
  {
    // Reopened: 'PAZk' 0 holds the salted record, which takes the same password.
    VZkDatabase_application_impl* database = open("Designer", "secret");
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(storedPassword(database).rfind("pbkdf2-sha256$", 0), 0u);
    database->Release();
    UninstallApplicationDatabaseServices();
  }
  const std::string errors = testing::internal::GetCapturedStderr();
  const std::string logs = ReadLogs(fRoot);
  for (const std::string& secret : {std::string("secret"), std::string(kDigest), std::string("pbkdf2")}) {
    EXPECT_EQ(errors.find(secret), std::string::npos) << secret;
    EXPECT_EQ(logs.find(secret), std::string::npos) << secret;
  }
}

// Opens the demo package, runs method 1 and answers <>DemoResult (-1 when it cannot).
double RunDemoStartup(const fs::path& package, const std::function<void(VZkDatabase_application_impl*)>& check) {
  Ref<VDatabaseStartupParameters> parameters(new VDatabaseStartupParameters());
  Ref<mosa::VFile> structure(new mosa::VFile(mosa::VFilePath((package / "Demo.ZkB").string())));
  Ref<mosa::VFile> data(new mosa::VFile(mosa::VFilePath((package / "Demo.ZkD").string())));
  parameters->SetStructureFile(structure.Get());
  parameters->SetDataFile(data.Get());
  VZkDatabase_application_impl* database = OpenApplicationDatabase(parameters.Get(), false);
  if (database == nullptr) return -1;
  if (check) check(database);
  double result = -1;
  if (VDBLanguageContext* context = database->NewLanguageContext(nullptr, nullptr)) {
    const uint8_t name[] = "\x0A" "DemoResult";
    ValueCell v;
    const int16_t run = database->ExecuteDatabaseMethod(context, 1, 0, 0);
    EXPECT_EQ(run, 0);
    if (run == 0 &&
        context->LookupVariable(kScopeInterprocess, name, 0, &v, nullptr, nullptr, nullptr) && v.Kind() == kValueLong)
      result = v.longint.value;
    ClearValueCell(v);
    context->Release();
  }
  database->Release();
  UninstallApplicationDatabaseServices();
  return result;
}

TEST_F(DemoDatabaseTest, CompiledCodeLinksAndTheStartupMethodStillRunsInterpreted) {
  const fs::path out = fRoot / "out";
  std::string package, error;
  bool made = false;
  ASSERT_TRUE(MakeDemoDatabase(out.string(), CheckedInSources(), &package, &made, &error)) << error;
  const fs::path folder = out / "Demo.zkbase";
  // Without compiled code, then with builder-made code and the stamps that ask for it.
  EXPECT_EQ(RunDemoStartup(folder, [](VZkDatabase_application_impl* database) {
              EXPECT_EQ(database->GetLanguageRoot()->GetCompiledRoot(), nullptr);
              CompiledCodeBuilder code;
              code.unicode = GetLanguageRuntimeHost().IsUnicodeMode(database);
              code.process = {CompiledCodeBuilder::Var("VCOUNT", 8, kValueLong)};
              code.methods = {{1, 1, {0, 0x0500, 0x0500}}};
              for (const auto& r : code.Resources())
                ASSERT_EQ(oldmosa::SetPseudoResourceData(r.type, int16_t(r.id), r.bytes.data(), int32_t(r.bytes.size())), 0);
              mosa::VRefPtr<mosa::VValueBag> bag(database->RetainStructureExtraPropertiesCopy());
              bag->SetLong("intel_code_stamp", 7);
              bag->SetLong("source_code_stamp", 7);
              database->SetStructureExtraProperties(bag.Get());
            }),
            5050.0);
  EXPECT_EQ(RunDemoStartup(folder, [](VZkDatabase_application_impl* database) {
              EXPECT_EQ(database->GetCompiledMode(), 0);  // runs interpreted
              VDBLanguageRoot* root = database->GetLanguageRoot();
              ASSERT_NE(root, nullptr);
              EXPECT_NE(dynamic_cast<VDBLanguageRoot_compiled*>(root->GetCompiledRoot()), nullptr);
            }),
            5050.0);
}

TEST_F(DemoDatabaseTest, AFailureLeavesNothingBehind) {
  WriteFile(fRoot / "src" / "BadType.xml", "<base><table name=\"T\"><field name=\"a\" type=\"99\"/></table></base>");
  WriteFile(fRoot / "src" / "Duplicate.xml",
            "<base><table name=\"T\"><field name=\"a\" type=\"4\"/><field name=\"A\" type=\"4\"/></table></base>");
  WriteFile(fRoot / "src" / "Empty.xml", "<base/>");
  WriteFile(fRoot / "src" / "Broken.txt", "$a:=(1+\n");
  struct Case {
    const char* what;
    std::string definition, method, message;
  } cases[] = {
      {"unknown field type", (fRoot / "src" / "BadType.xml").string(), kSources + "/OnStartup.txt", "tables"},
      {"duplicate field", (fRoot / "src" / "Duplicate.xml").string(), kSources + "/OnStartup.txt", "tables"},
      {"no tables", (fRoot / "src" / "Empty.xml").string(), kSources + "/OnStartup.txt", "tables"},
      {"missing definition", (fRoot / "src" / "None.xml").string(), kSources + "/OnStartup.txt", "definition"},
      {"missing method", kSources + "/StructureDefinition.xml", (fRoot / "src" / "None.txt").string(), "method text"},
      {"method not understood", kSources + "/StructureDefinition.xml", (fRoot / "src" / "Broken.txt").string(), "line 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path out = fRoot / "out";
    std::string error;
    bool made = true;
    EXPECT_FALSE(MakeDemoDatabase(out.string(), {c.definition, c.method}, nullptr, &made, &error));
    EXPECT_FALSE(made);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(Entries(out), std::vector<std::string>{});
  }
  // The elements refused by the engine were alerted.
  EXPECT_GE(CountAlerts("XmlStruct_FailedToCreateElements") + CountAlerts("could not be created"), 2);
  // Where a file stands in the package's place, nothing is made.
  WriteFile(fRoot / "file" / "Demo.zkbase", "x");
  std::string error;
  EXPECT_FALSE(MakeDemoDatabase((fRoot / "file").string(), CheckedInSources(), nullptr, nullptr, &error));
  EXPECT_NE(error.find("not a folder"), std::string::npos);
}

// The tool: the package's path on standard output, exit 0 when made or present; 1 with a message.
// Run with its own home folder, so that the program's user preferences stay in the test's folder.
int RunTool(const fs::path& home, const std::vector<std::string>& args, std::string* out, std::string* err) {
  const fs::path o = home / "stdout", e = home / "stderr";
  std::vector<std::string> argStrings{ZK_ZKDEMO};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string homeVar = "HOME=" + home.string();
  std::vector<char*> envp{homeVar.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, o.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, e.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, ZK_ZKDEMO, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  auto slurp = [](const fs::path& p) {
    std::ifstream f(p);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  *out = slurp(o);
  *err = slurp(e);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ZkDemoTool, MakesThePackageOnceAndFailsCleanly) {
  char pattern[] = "/tmp/zkdemo-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  std::string out, err;
  EXPECT_EQ(RunTool(root, {(root / "demo").string()}, &out, &err), 0) << err;
  EXPECT_EQ(out, (root / "demo" / "Demo.zkbase").string() + "\n");
  EXPECT_TRUE(fs::exists(root / "demo" / "Demo.zkbase" / "Demo.ZkB"));
  EXPECT_TRUE(fs::exists(root / "demo" / "Demo.zkbase" / "Demo.ZkD"));
  EXPECT_EQ(RunTool(root, {(root / "demo").string()}, &out, &err), 0) << err;
  EXPECT_EQ(out, (root / "demo" / "Demo.zkbase").string() + "\n");
  EXPECT_EQ(RunTool(root, {}, &out, &err), 1);
  EXPECT_NE(err.find("usage"), std::string::npos);
  std::ofstream(root / "plain") << "x";
  EXPECT_EQ(RunTool(root, {(root / "plain").string()}, &out, &err), 1);
  EXPECT_NE(err.find("zkdemo: "), std::string::npos);
  EXPECT_EQ(out, "");
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
}  // namespace zkapp::test
