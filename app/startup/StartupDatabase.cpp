// The database side of the run loop's cycles (see the header).
#include "app/startup/StartupDatabase.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "app/database/DatabaseLog.h"
#include "app/database/DatabaseOpen.h"
#include "app/database/ProcessContexts.h"
#include "app/database/VZkDatabase_application.h"
#include "app/queries/ApplicationQueries.h"
#include "app/quit/QuitSequence.h"
#include "app/services/ClientServerHost.h"
#include "app/startup/CommandLine.h"
#include "app/startup/VZkApplication.h"
#include "core/base/system/Alerts.h"
#include "language/runtime/LanguageProcesses.h"
#include "platform/dbmg/core/DBZkEngine.h"

template <class T>
using Ref = mosa::VRefPtr<T>;

namespace {

bool ExtensionIs(const mosa::VFilePath& path, const char* extension) {
  return strcasecmp(path.GetExtension().ToUTF8().c_str(), extension) == 0;
}

bool IsLinkDocument(const mosa::VFilePath& path) { return ExtensionIs(path, "ZkLink"); }

bool IsStructureFile(const mosa::VFilePath& path) {
  const std::string extension = path.GetExtension().ToUTF8();
  return extension == "ZkB" || extension == "ZkC" || extension == "ZkCatalog";
}

// A resolved path as a folder path when it names a folder.
mosa::VFilePath AsFileOrFolder(const mosa::VFilePath& path) {
  struct stat st {};
  if (path.IsFile() && stat(path.GetPosixPath().c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return mosa::VFilePath(path.GetPosixPath(), true);
  return path;
}

std::string PathOf(const mosa::VFile* file) { return file != nullptr ? file->GetPath().GetPosixPath() : "none"; }

// The on-startup code over the opened database, in the start-up process.
class DatabaseStartup : public IDatabaseStartup {
 public:
  DatabaseStartup(VStartupRunHost& host, VZkDatabase_application_impl* database, taskuser* record, int32_t& busy)
      : fHost(host), fDatabase(database), fRecord(record), fBusy(busy) {}
  void AdjustBusy(int32_t delta) override { fBusy += delta; }
  bool HasDatabaseMethod(int16_t method) override { return fDatabase->HasDatabaseMethod(method); }
  int16_t ExecuteDatabaseMethod(int16_t method) override {
    VDBLanguageContext* context = fRecord != nullptr ? fRecord->languageContext : nullptr;
    return fDatabase->ExecuteDatabaseMethod(context, method, 0, 0);
  }
  void LogMilestone(const std::string& line) override { fHost.LogMilestone(line); }

 private:
  VStartupRunHost& fHost;
  VZkDatabase_application_impl* fDatabase;
  taskuser* fRecord;
  int32_t& fBusy;
};

// The entry of a database method's process: the method number travels as the parameter.
void RunDatabaseMethodEntry(taskuser* record, void* parameters) {
  const auto method = int16_t(intptr_t(parameters));
  if (VZkDatabase_application* database = GetCurrentApplicationDatabase())
    database->ExecuteDatabaseMethod(record->languageContext, method, 0, 0);
}

// The first line of standard input (the client's password), at most 1023 bytes; the buffer is
// wiped.
void ReadPasswordLine(std::string& out) {
  char buffer[1024] = {};
  if (std::fgets(buffer, sizeof buffer, stdin) != nullptr) {
    out = buffer;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  }
  explicit_bzero(buffer, sizeof buffer);
}

}  // namespace

// ---- Choice of the database

bool ReadStructureFile(mosa::VFile* file, VDatabaseStartupParameters& parameters) {
  if (file == nullptr || !file->Exists()) return false;
  Ref<dbmg::CDBZkManager> engine(dbmg::CDBZkManager::New());
  uint64_t version = 0;
  mosa::VValueBag* info = nullptr;
  if (engine->ReadFileInfo(file->GetPath().GetPosixPath(), &info, &version, nullptr) != mosa::VE_OK) return false;
  if (info != nullptr) info->Release();
  parameters.SetStructureFile(file);
  parameters.fCreateStructureFile = false;
  parameters.SetStructureOpeningMode(kOpeningModeInterpreted);
  parameters.SetDataFile(nullptr);
  parameters.fCreateDataFile = false;
  mosa::VString stored;
  if (ReadStructureFileDataPath(file->GetPath(), stored) == mosa::VE_OK && !stored.IsEmpty()) {
    Ref<mosa::VFile> data(ResolveStoredDataFilePath(GetApplicationFolderPath(), stored));
    if (data && data->GetPath().IsFile()) parameters.SetDataFile(data.Get());
  }
  return true;
}

bool ReadDatabaseFile(mosa::VFile* file, VDatabaseStartupParameters& parameters) {
  if (file == nullptr || !file->Exists()) return false;
  if (IsLinkDocument(file->GetPath())) return ReadDatabaseLinkFile(file, parameters);
  if (IsStructureFile(file->GetPath())) return ReadStructureFile(file, parameters);
  return false;
}

bool ReadDatabasePath(const mosa::VFilePath& given, VDatabaseStartupParameters& parameters) {
  if (given.IsEmpty()) return false;
  const mosa::VFilePath path = AsFileOrFolder(given);
  if (path.IsFolder()) {
    const mosa::VFilePath structure = FindStructureInPackage(path);
    if (structure.IsEmpty()) return false;
    Ref<mosa::VFile> file(new mosa::VFile(structure));
    return ReadDatabaseFile(file.Get(), parameters);
  }
  Ref<mosa::VFile> file(new mosa::VFile(path));
  return ReadDatabaseFile(file.Get(), parameters);
}

std::string DescribeUnreadableDatabase(const mosa::VFilePath& given) {
  const mosa::VFilePath path = AsFileOrFolder(given);
  if (path.IsFolder()) {
    const mosa::VFilePath structure = FindStructureInPackage(path);
    if (structure.IsEmpty()) return "the folder " + path.GetPosixPath() + " holds no structure file";
    return DescribeUnreadableDatabase(structure);
  }
  const std::string file = path.GetPosixPath();
  const std::string kind = DescribeUnopenableFile(file);
  if (IsLinkDocument(path)) return "the link file " + file + " " + (kind.empty() ? "does not parse" : kind);
  if (!IsStructureFile(path)) return file + " is neither a structure file nor a link file";
  Ref<dbmg::CDBZkManager> engine(dbmg::CDBZkManager::New());
  const dbmg::VError err = engine->ReadFileInfo(file, nullptr, nullptr, nullptr);
  if (err == mosa::VE_OK) return "the structure file " + file + " " + (kind.empty() ? "cannot be read" : kind);
  return "the structure file " + file + " " + (kind.empty() ? std::string("is damaged") : kind) + " (" +
         DescribeEngineError(err) + ")";
}

bool ParseCommandLineDatabase(const kzCmdLine& line, VDatabaseStartupParameters& parameters, std::string* failure) {
  mosa::VFilePath structure;
  if (ResolveCommandLinePath(line.GetStructurePath(), structure)) {
    if (!ReadDatabasePath(structure, parameters)) {
      const std::string why = DescribeUnreadableDatabase(structure);
      if (failure != nullptr) *failure = why;
      else std::fprintf(stderr, "zkapp: %s\n", why.c_str());
    } else {
      mosa::VFilePath data;
      if (ResolveCommandLinePath(line.GetDataPath(), data) && ExtensionIs(data, "ZkD")) {
        Ref<mosa::VFile> file(new mosa::VFile(data));
        parameters.SetDataFile(file.Get());
        parameters.fCreateDataFile = false;
      }
    }
  }
  return parameters.IsRemote() || parameters.GetStructureFile() != nullptr;
}

std::vector<std::string> GetLaunchDocumentPaths(int argc, char** argv) {
  std::vector<std::string> paths;
  bool structureSeen = false;
  for (int i = 1; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
    const char* word = argv[i];
    if (std::strcmp(word, "-u") == 0 || std::strcmp(word, "-g") == 0 || std::strcmp(word, "-d") == 0) {
      ++i;  // its value is no document
      continue;
    }
    if (word[0] == '-') continue;
    if (!structureSeen) {
      structureSeen = true;  // the database itself
      continue;
    }
    if (word[0] == '/') paths.emplace_back(word);
  }
  return paths;
}

// ---- Checks over the engine

uint64_t VEngineOpenChecks::GetEngineVersion() { return dbmg::kDBZkEngineVersion; }

bool VEngineOpenChecks::ReadStructureInfo(const mosa::VFilePath& file, uint64_t& version, int32_t& kind) {
  Ref<dbmg::CDBZkManager> engine(dbmg::CDBZkManager::New());
  mosa::VValueBag* info = nullptr;
  if (engine->ReadFileInfo(file.GetPosixPath(), &info, &version, nullptr) != mosa::VE_OK) {
    NoteOpenFailure(DescribeUnreadableDatabase(file));
    return false;
  }
  if (info != nullptr) info->Release();
  kind = 0;  // compiled structures are not made by this system
  return true;
}

bool VEngineOpenChecks::ReadDataVersion(const mosa::VFilePath& file, uint64_t& version) {
  Ref<dbmg::CDBZkManager> engine(dbmg::CDBZkManager::New());
  mosa::VValueBag* info = nullptr;
  if (engine->ReadFileInfo(file.GetPosixPath(), &info, &version, nullptr) != mosa::VE_OK) return false;
  if (info != nullptr) info->Release();
  return true;
}

int32_t VEngineOpenChecks::GetOpenDataOneVersionMoreRecentMode(const mosa::VFilePath& structure) {
  Ref<dbmg::CDBZkManager> engine(dbmg::CDBZkManager::New());
  mosa::VValueBag* info = nullptr;
  uint64_t version = 0;
  int32_t mode = 0;
  if (engine->ReadFileInfo(structure.GetPosixPath(), &info, &version, nullptr) == mosa::VE_OK && info != nullptr)
    info->GetLong("open_data_one_version_more_recent_mode", mode);
  if (info != nullptr) info->Release();
  return mode;
}

void VEngineOpenChecks::Alert(int16_t list, int16_t item) { GetDatabaseOpenUI().AlertLocalized(list, item); }

bool VEngineOpenChecks::Ask(int16_t list, int16_t item) { return GetDatabaseOpenUI().AskOkCancelLocalized(list, item); }

bool VEngineOpenChecks::AskKey(const std::string& key) {
  mosa::VString message;
  message.FromUTF8(key);
  return oldmosa::AskOkCancelInWindow(nullptr, message);
}

// ---- The host

VStartupRunHost::VStartupRunHost() = default;

VStartupRunHost::~VStartupRunHost() {
  ReleaseDatabase();
  if (fLog != nullptr) fLog->Release();
  fLog = nullptr;
}

bool VStartupRunHost::PrepareRun() {
  VZkApplication* application = VZkApplication::Get();
  if (application != nullptr) {
    application->ReadStartupLink();
    application->ReadBuildInfoFromInfoPlist();
  }
  Ref<VDatabaseStartupParameters> parameters(new VDatabaseStartupParameters());
  bool chosen = false;
  if (application != nullptr && application->IsDatabaseOutsidePackage()) {
    // The database of the start-up link, its data file when the link names one.
    const std::string& structure = application->GetStartupStructurePath();
    Ref<mosa::VFile> file(new mosa::VFile(mosa::VFilePath(structure)));
    if (!structure.empty() && file->Exists() && ReadStructureFile(file.Get(), *parameters)) {
      if (!application->GetStartupDataPath().empty()) {
        Ref<mosa::VFile> data(new mosa::VFile(mosa::VFilePath(application->GetStartupDataPath())));
        parameters->SetDataFile(data.Get());
      }
      chosen = true;
    }
  }
  if (!chosen) {
    kzCmdLine line;
    std::string failure;
    chosen = ParseCommandLineDatabase(line, *parameters, &failure);
    if (!chosen && !failure.empty()) {
      // The database named does not open: the program ends without a cycle, with a failure.
      LogMilestone("database not opened: " + failure);
      fOpenFailed = true;
      return false;
    }
  }
  if (chosen) SetDatabaseToOpenNext(parameters.Get());
  return true;
}

bool VStartupRunHost::HasPendingStartupParameters() { return GetDatabaseToOpenNext() != nullptr; }

void VStartupRunHost::DropPendingStartupParameters() { SetDatabaseToOpenNext(nullptr); }

VZkDatabase_application_impl* VStartupRunHost::OpenDatabaseFromParameters(VDatabaseStartupParameters* p) {
  ReleaseDatabase();
  ClearOpenFailure();
  if (p == nullptr || (!p->IsRemote() && p->GetStructureFile() == nullptr)) return nullptr;
  if (!p->IsRemote()) {
    OpenCheckFields fields;
    fields.structureFile = p->GetStructureFile()->GetPath();
    fields.createStructureFile = p->fCreateStructureFile;
    fields.structureConversionMode = p->GetStructureConversionMode();
    if (p->GetDataFile() != nullptr) fields.dataFile = p->GetDataFile()->GetPath();
    fields.createDataFile = p->fCreateDataFile;
    fields.dataConversionMode = p->GetDataConversionMode();
    fields.allowedToOpenOneVersionMoreRecentData = p->fAllowedToOpenOneVersionMoreRecentData;
    VEngineOpenChecks engine;
    const bool accepted = CheckFilesForOpen(fields, fChecks != nullptr ? *fChecks : engine);
    p->SetStructureConversionMode(EConversionMode(fields.structureConversionMode));
    p->SetDataConversionMode(EConversionMode(fields.dataConversionMode));
    p->fAllowedToOpenOneVersionMoreRecentData = fields.allowedToOpenOneVersionMoreRecentData;
    if (!accepted) return nullptr;
  }
  return OpenApplicationDatabase(p, false);
}

void VStartupRunHost::RunStartup(taskuser* record) {
  Ref<VDatabaseStartupParameters> parameters = Ref<VDatabaseStartupParameters>::Retained(GetDatabaseToOpenNext());
  SetDatabaseToOpenNext(nullptr);
  fStartupResult = 0;
  fStarted = false;
  if (!parameters || (!parameters->IsRemote() && parameters->GetStructureFile() == nullptr)) {
    // A client run without a database checks its connection to the server it names.
    kzCmdLine line;
    if (line.GetConnectAddress() != nullptr) {
      std::string password;
      if (line.GetClientUser() != nullptr) ReadPasswordLine(password);
      const int32_t r = RunClientConnectionCheck(line.GetConnectAddress(),
                                                 line.GetClientUser() != nullptr ? line.GetClientUser() : "", password);
      LogMilestone("client: check result " + std::to_string(r));
      return;
    }
    LogMilestone("no database to open");
    return;
  }
  fDatabase = OpenDatabaseFromParameters(parameters.Get());
  if (fDatabase == nullptr) {
    const std::string why = GetOpenFailure();
    LogMilestone("database not opened: " + (why.empty() ? PathOf(parameters->GetStructureFile()) : why));
    // Unless a reopen was queued, the run ends with a failure: headless, no one can choose
    // another database.
    if (!HasPendingStartupParameters()) {
      fOpenFailed = true;
      gStartupDoneFlag = 1;
      gQuitFlag = 1;
    }
    return;
  }
  fOpenFailed = false;
  if (VDatabaseLog* log = fDatabase->GetLog(); log != nullptr && log != fLog) {
    log->Retain();
    if (fLog != nullptr) fLog->Release();
    fLog = log;
  }
  LogMilestone("database opened: structure " + PathOf(fDatabase->GetStructureFile()) + ", data " +
               PathOf(fDatabase->GetDataFile()) + (fLog != nullptr ? ", log " + fLog->GetPath() : std::string()));
  fClosingTold = false;
  ::NotifyDatabaseOpened(fDatabase);
  if (!MakeProcessContexts(record, fDatabase)) LogMilestone("the start-up process has no language context");
  DatabaseStartup startup(*this, fDatabase, record, fBusy);
  fStartupResult = RunStartupCodeOf(startup, parameters->fSkipOnStartupMethod);
  fStarted = true;
  LogMilestone("start-up result " + std::to_string(fStartupResult) +
               (parameters->fSkipOnStartupMethod ? " (on-startup method skipped)" : ""));
  if (fDatabase->HasDatabaseMethod(11)) {
    const std::vector<std::string> documents = GetLaunchDocumentPaths(gArgc, gArgv);
    if (!documents.empty())
      LogMilestone(std::to_string(documents.size()) + " documents named at launch are not delivered");
  }
}

bool VStartupRunHost::HasDatabaseMethod(int16_t method) {
  return fDatabase != nullptr && fDatabase->HasDatabaseMethod(method);
}

int32_t VStartupRunHost::StartDatabaseMethodProcess(const mosa::VString& name, int16_t method, int32_t* uniqueId) {
  if (fDatabase == nullptr) return 0;
  return NewLanguageProcess(&RunDatabaseMethodEntry, 0, name, kProcessKindExitMethod,
                            kStartDatabaseContext | kStartLanguageContext, fDatabase,
                            reinterpret_cast<void*>(intptr_t(method)), uniqueId);
}

void VStartupRunHost::TellDatabaseClosing() {
  if (fDatabase == nullptr || fClosingTold) return;
  fClosingTold = true;
  // The listeners still see the database, which stays the host's until they are done.
  ::NotifyDatabaseClosing(fDatabase);
}

void VStartupRunHost::NotifyDatabaseClosing() { TellDatabaseClosing(); }

void VStartupRunHost::ReleaseDatabase() {
  if (fDatabase == nullptr) return;
  VZkDatabase_application_impl* database = fDatabase;
  TellDatabaseClosing();
  fDatabase = nullptr;
  fStarted = false;
  database->Release();
}

std::string VStartupRunHost::GetLogPath() const { return fLog != nullptr ? fLog->GetPath() : std::string(); }

void VStartupRunHost::LogMilestone(const std::string& line) {
  IRunCycleHost::LogMilestone(line);
  if (fLog != nullptr) fLog->Log(kLogLevelInfo, "zkapp", line);
}
