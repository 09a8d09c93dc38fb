// The open chain's program-wide state, its default seams, stored data file paths and the
// choice of the data file.
#include "app/database/DatabaseOpen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "app/database/VZkDatabase_application.h"
#include "app/startup/VDatabaseStartupParameters.h"
#include "app/startup/VZkCoreApplication.h"
#include "core/base/system/Alerts.h"
#include "platform/dbmg/core/DBZkJournal.h"
#include "platform/mac/files/ColonPath.h"
#include "platform/mosa/app/VProcess.h"
#include "platform/mosa/ui/VAlert.h"

namespace {

uint8_t gOpenFailed = 0;
int16_t gLastOpenError = 0;
uint8_t gDatabaseOpen = 0;
VDatabaseStartupParameters* gNext = nullptr;
std::string gOpenFailure;

IDatabaseOpenUI gDefaultUI;
IDatabaseOpenUI* gUI = nullptr;
IDataFileEngine gDefaultEngine;
IDataFileEngine* gEngine = nullptr;
IServerConnector* gConnector = nullptr;

dbmg::CDBZkManager* Engine() {
  if (VZkCoreApplication* app = VZkCoreApplication::Get()) {
    if (dbmg::CDBZkManager* engine = app->GetEngine()) return engine;
  }
  static dbmg::CDBZkManager* own = dbmg::CDBZkManager::New();
  return own;
}

}  // namespace

void NoteOpenFailure(const std::string& line) {
  if (gOpenFailure.empty()) gOpenFailure = line;
}
void ClearOpenFailure() { gOpenFailure.clear(); }
const std::string& GetOpenFailure() { return gOpenFailure; }

std::string DescribeEngineError(dbmg::VError err) {
  const int32_t n = mosa::NumberFromVError(err);
  if (mosa::ComponentFromVError(err) != dbmg::kCOMPONENT_DBMG) return "error " + std::to_string(n);
  const char* meaning = nullptr;
  switch (n) {
    case dbmg::kErrFileInUse: meaning = "in use by another program"; break;
    case dbmg::kErrFileNotWritable: meaning = "cannot be written"; break;
    case dbmg::kErrFileInfoUnreadable: meaning = "not a database file, or unreadable"; break;
    case dbmg::kErrCannotOpenFile: meaning = "missing, or not a database file"; break;
    case dbmg::kErrDataOfOtherStructure: meaning = "the data of another structure"; break;
    case dbmg::kErrDataDamaged: meaning = "damaged"; break;
    case dbmg::kErrBackend: meaning = "read or write failure"; break;
    default: break;
  }
  std::string text = "storage engine error " + std::to_string(n);
  return meaning != nullptr ? text + ": " + meaning : text;
}

std::string DescribeUnopenableFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "does not exist";
    if (S_ISDIR(st.st_mode)) return "is a folder";
    return S_ISREG(st.st_mode) ? "cannot be read" : "is not a regular file";
  }
  struct stat st {};
  const bool known = ::fstat(fd, &st) == 0;
  ::close(fd);
  if (!known) return "cannot be read";
  if (S_ISDIR(st.st_mode)) return "is a folder";
  return S_ISREG(st.st_mode) ? std::string() : "is not a regular file";
}

bool IsOpenFailed() { return gOpenFailed != 0; }
void SetOpenFailed(bool failed) { gOpenFailed = failed ? 1 : 0; }
int16_t GetLastOpenError() { return gLastOpenError; }
void SetLastOpenError(int16_t error) { gLastOpenError = error; }
bool IsDatabaseOpenFlag() { return gDatabaseOpen != 0; }
void SetDatabaseOpenFlag(bool open) { gDatabaseOpen = open ? 1 : 0; }

void SetDatabaseToOpenNext(VDatabaseStartupParameters* parameters) {
  if (parameters != nullptr) parameters->Retain();
  if (gNext != nullptr) gNext->Release();
  gNext = parameters;
}

VDatabaseStartupParameters* GetDatabaseToOpenNext() { return gNext; }

bool AsksForRestore(VDatabaseStartupParameters* parameters) {
  if (parameters == nullptr || !parameters->HasOperationBag()) return false;
  mosa::VValueBag* bag = parameters->GetOperationBag();
  mosa::VString operation;
  int32_t kind = 0;
  return bag->GetString("which_operation", operation) && operation.ToUTF8() == kRestoreOperation &&
         bag->GetLong("restore_kind", kind) && kind == kRestoreKind;
}

// ---- Default answers

void IDatabaseOpenUI::AlertLocalized(int16_t list, int16_t item) { oldmosa::AlertLocalizedSTR(list, item); }

bool IDatabaseOpenUI::AskOkCancelLocalized(int16_t list, int16_t item) {
  return oldmosa::AskOkCancelLocalized(nullptr, list, item);
}

void IDatabaseOpenUI::AlertMessage(const std::string& key, const mosa::VValueBag*) {
  oldmosa::AlertWithMessage(mosa::VString((":xliff:" + key).c_str()), nullptr);
}

mosa::VFile* IDatabaseOpenUI::RunMissingDataFileDialog(mosa::VFile*, bool* create) {
  if (create != nullptr) *create = false;
  return nullptr;  // the dialog is not authored yet: cancels
}

int32_t IDatabaseOpenUI::RunInternalDialog(const std::string&, mosa::VValueBag&) { return 0; }

int16_t IDatabaseOpenUI::RunLoginDialog(VZkDatabase_application*, VDatabaseStartupParameters*) {
  return -128;  // no login dialog yet: a password-protected database does not open
}

void IDatabaseOpenUI::RaiseOpenError(int32_t code, const mosa::VString&) {
  // Pending on the task: the start-up callback hands it to the language's error handling.
  mosa::_ThrowError(mosa::MakeVError(mosa::FourCC("ZkRT"), code));
}

void SetDatabaseOpenUI(IDatabaseOpenUI* ui) { gUI = ui; }
IDatabaseOpenUI& GetDatabaseOpenUI() { return gUI != nullptr ? *gUI : gDefaultUI; }

dbmg::VError IDataFileEngine::OpenData(dbmg::CDBZkBase* base, const std::string& path, bool writable) {
  return base->OpenData(path, writable);
}

dbmg::VError IDataFileEngine::CreateData(dbmg::CDBZkBase* base, const std::string& path, int32_t mode,
                                         const std::string& journalPath) {
  dbmg::VError err = base->CreateData(path, mode);
  // A journal that cannot be made (a stale one of another data file there) leaves the new data
  // without one: the data itself is made.
  if (err == mosa::VE_OK && !journalPath.empty()) base->SetJournalFile(journalPath);
  return err;
}

dbmg::VError IDataFileEngine::GetJournalInfo(dbmg::CDBZkBase* base, std::string& path, dbmg::DBZkUUID& dataUUID) {
  path = base->GetJournalPath();
  dataUUID = base->GetDataUUID();
  return mosa::VE_OK;
}

dbmg::VError IDataFileEngine::OpenJournal(dbmg::CDBZkBase* base, const std::string& path) {
  // The journal the data names must be there: a missing one is not made again here.
  if (path.empty() || ::access(path.c_str(), F_OK) != 0) return dbmg::DBZkError(dbmg::kErrJournalUnusable);
  return base->OpenJournal(path);
}
dbmg::VError IDataFileEngine::IntegrateJournal(dbmg::CDBZkBase* base, const std::string& path) {
  mosa::VRefPtr<dbmg::CDBZkJournalReader> reader(new dbmg::CDBZkJournalReader());
  dbmg::VError err = reader->Open(path);
  return err == mosa::VE_OK ? base->IntegrateJournal(reader.Get(), 0, nullptr) : err;
}
// The path chosen is opened by the next OpenJournal.
dbmg::VError IDataFileEngine::SetJournalPath(dbmg::CDBZkBase*, const std::string&) { return mosa::VE_OK; }
dbmg::VError IDataFileEngine::ForgetJournal(dbmg::CDBZkBase* base) { return base->CloseJournal(true); }
dbmg::VError IDataFileEngine::CreateJournal(dbmg::CDBZkBase* base, const std::string& path) {
  return base->SetJournalFile(path);
}
bool IDataFileEngine::RestoreOrRepairData(dbmg::CDBZkBase*, const std::string&, int16_t) { return false; }

void SetDataFileEngine(IDataFileEngine* engine) { gEngine = engine; }
IDataFileEngine& GetDataFileEngine() { return gEngine != nullptr ? *gEngine : gDefaultEngine; }

void SetServerConnector(IServerConnector* connector) { gConnector = connector; }
IServerConnector* GetServerConnector() { return gConnector; }

// ---- Stored paths

mosa::VFilePath GetApplicationFolderPath() {
  // The folder that holds the application package (or the executable's folder outside one).
  std::string exe = mosa::VProcess::GetExecutablePath();
  if (exe.empty()) return mosa::VFilePath();
  mosa::VFilePath path(exe);
  path.ToParent();  // MacOS
  std::string p = path.GetPosixPath();
  const std::string kMarker = ".app/Contents/MacOS/";
  if (p.size() > kMarker.size() && p.compare(p.size() - kMarker.size(), kMarker.size(), kMarker) == 0) {
    path.ToParent().ToParent().ToParent();
  }
  return path;
}

mosa::VFile* ResolveStoredDataFilePath(const mosa::VFilePath& reference, const mosa::VString& stored) {
  std::string text = stored.ToUTF8();
  if (text.empty()) return nullptr;
  if (text[0] == '\\') std::replace(text.begin(), text.end(), '\\', ':');
  std::string posix;
  if (text[0] == ':') {
    mosa::VFilePath folder = reference;
    if (folder.IsEmpty()) return nullptr;
    if (!folder.IsFolder()) folder.ToParent();
    std::string relative;
    // The colon mapping refuses "." and ".." names, so the result stays below the folder.
    if (text.size() < 2 || MacColonToPOSIXPath(text, &relative) != noErr || relative == ".") return nullptr;
    posix = folder.GetPosixPath() + relative;
  } else if (text[0] == '/') {
    posix = text;
  } else {
    if (MacColonToPOSIXPath(text, &posix) != noErr || posix.empty() || posix[0] != '/') return nullptr;
  }
  return new mosa::VFile(mosa::VFilePath(posix));
}

mosa::VString MakeStoredDataFilePath(const mosa::VFilePath& folder, const mosa::VFilePath& file) {
  std::string f = folder.GetPosixPath();
  const std::string& p = file.GetPosixPath();
  std::string colon;
  if (!f.empty() && f.back() == '/' && p.size() > f.size() && p.compare(0, f.size(), f) == 0 &&
      MacPOSIXToColonPath(p.substr(f.size()), false, &colon) == noErr) {
    if (colon.empty() || colon[0] != ':') colon.insert(colon.begin(), ':');
    return mosa::VString(colon.c_str());
  }
  if (MacPOSIXToColonPath(p, false, &colon) == noErr) return mosa::VString(colon.c_str());
  return mosa::VString(p.c_str());
}

dbmg::VError ReadStructureFileDataPath(const mosa::VFilePath& structure, mosa::VString& out) {
  dbmg::CDBZkBase* base = nullptr;
  {
    dbmg::VError err = mosa::VE_OK;
    base = Engine()->OpenBase(structure.GetPosixPath(), dbmg::kOpenReadOnly, &err, false);
    mosa::VErrorTaskContext::GetCurrent()->Flush();
    if (base == nullptr) return err != mosa::VE_OK ? err : mosa::VE_MOSA_UNKNOWN_ERROR;
  }
  mosa::VValueBag* props = base->RetainExtraProperties();
  dbmg::VError result = mosa::MakeVError(mosa::kCOMPONENT_MOSA, 401);
  if (props != nullptr) {
    if (props->GetString("data_file_path", out)) result = mosa::VE_OK;
    props->Release();
  }
  base->CloseBase(true);
  base->Release();
  return result;
}

mosa::VFile* ChooseDataFile(mosa::VFile* structure, VDatabaseStartupParameters* parameters, bool ask, bool* create) {
  bool createFlag = false;
  mosa::VFile* chosen = nullptr;
  if (!ask && structure != nullptr) {
    if (parameters != nullptr && parameters->GetDataFile() != nullptr) {
      chosen = parameters->GetDataFile();  // aliases are plain files here
      chosen->Retain();
      createFlag = parameters->fCreateDataFile;
    } else {
      mosa::VString stored;
      if (ReadStructureFileDataPath(structure->GetPath(), stored) == mosa::VE_OK) {
        chosen = ResolveStoredDataFilePath(GetApplicationFolderPath(), stored);
        if (chosen != nullptr && !chosen->Exists()) {
          chosen->Release();
          chosen = nullptr;
        }
      }
      if (chosen == nullptr) {
        mosa::VFilePath path = structure->GetPath();
        mosa::VFilePath folder = path;
        folder.ToParent();
        folder.ToSubFile(mosa::VString((path.GetNameWithoutExtension().ToUTF8() + ".ZkD").c_str()));
        chosen = new mosa::VFile(folder);
      }
    }
    if (parameters != nullptr && parameters->fCreateStructureFile) createFlag = true;
    if (createFlag || chosen->Exists()) {
      if (create != nullptr) *create = createFlag;
      return chosen;
    }
    chosen->Release();
  }
  if (create != nullptr) *create = false;
  return GetDatabaseOpenUI().RunMissingDataFileDialog(structure, create);
}
