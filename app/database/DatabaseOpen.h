// The open chain's program-wide state, its result codes, and what the open asks of the user and
// of layers not built yet (login dialog, server connection, internal dialogs, the engine's
// journal), each behind an installable interface with a default.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mosa/core/VFile.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VValueBag.h"

class VDatabaseStartupParameters;
class VZkDatabase_application;

// ---- State of the chain
bool IsOpenFailed();
void SetOpenFailed(bool failed);
int16_t GetLastOpenError();
void SetLastOpenError(int16_t error);
// Set by FinishOpen before the language runtime starts; anyone may clear it (a quit during the open).
bool IsDatabaseOpenFlag();
void SetDatabaseOpenFlag(bool open);

// Results of the data file steps.
enum : int16_t {
  kDataFileOK = 0,
  kDataFileRepairNeeded = 1,  // checking steps only
  kDataFileAbandoned = 3,
  kDataFileNoJournal = 4,
  kDataFileRepair = 5,
  kDataFileRestore = 6,
  kDataFileCancelled = -128
};

// Language error raised when a database does not open.
constexpr int32_t kDatabaseDoesNotOpenError = 55027;
// A reopen in restore mode carries this operation in its operation bag.
constexpr const char* kRestoreOperation = "RestoreLastBackup";
constexpr int32_t kRestoreKind = 4;

// Why the last open failed, one line naming the file and the engine's error (empty when it
// did not fail or nothing was noted); the first note since the last clear is kept.
void NoteOpenFailure(const std::string& line);
void ClearOpenFailure();
const std::string& GetOpenFailure();
// "storage engine error N: what it means" of an engine error ("error N" of another component).
std::string DescribeEngineError(dbmg::VError err);
// What keeps a path from being opened as a database file: "" for a regular file, else
// "does not exist", "is a folder", "is not a regular file" or "cannot be read". The file is
// opened without blocking (a FIFO or a device never holds the caller up), then looked at.
std::string DescribeUnopenableFile(const std::string& path);

// The database to open next (the application's quit-and-reopen), retained; null clears it.
void SetDatabaseToOpenNext(VDatabaseStartupParameters* parameters);
VDatabaseStartupParameters* GetDatabaseToOpenNext();
// Whether the parameters ask for a restore of the last backup at open.
bool AsksForRestore(VDatabaseStartupParameters* parameters);

// ---- What the open asks of the user
class IDatabaseOpenUI {
 public:
  virtual ~IDatabaseOpenUI() = default;
  // Localised alert of an indexed list.
  virtual void AlertLocalized(int16_t list, int16_t item);
  // Localised OK/Cancel question: true for OK.
  virtual bool AskOkCancelLocalized(int16_t list, int16_t item);
  // Localised message of a key (placeholders in the bag), shown with AlertWithMessage.
  virtual void AlertMessage(const std::string& key, const mosa::VValueBag* placeholders);
  // The "MissingDataFile" dialog: the file chosen (retained for the caller) with its create
  // flag, null when the user cancels. The default runs the open dialog of the navigation layer.
  virtual mosa::VFile* RunMissingDataFileDialog(mosa::VFile* structure, bool* create);
  // An internal dialog ("CacheAlert", "LogFileNotFound", "BackupIntegrat"); variables are read
  // and written; the answer (0 when the dialog is not available).
  virtual int32_t RunInternalDialog(const std::string& name, mosa::VValueBag& variables);
  // The database login dialog: 0 when the user logged in.
  virtual int16_t RunLoginDialog(VZkDatabase_application* database, VDatabaseStartupParameters* parameters);
  // Raises the language error of a database that does not open.
  virtual void RaiseOpenError(int32_t code, const mosa::VString& databaseName);
};
// Null restores the default.
void SetDatabaseOpenUI(IDatabaseOpenUI* ui);
IDatabaseOpenUI& GetDatabaseOpenUI();

// ---- The engine's data file and journal operations used at open (the default is the engine)
class IDataFileEngine {
 public:
  virtual ~IDataFileEngine() = default;
  virtual dbmg::VError OpenData(dbmg::CDBZkBase* base, const std::string& path, bool writable);
  // journalPath empty: without a journal.
  virtual dbmg::VError CreateData(dbmg::CDBZkBase* base, const std::string& path, int32_t mode,
                                  const std::string& journalPath);
  // The journal of the open data file: its path (empty: none) and the data file's UUID.
  virtual dbmg::VError GetJournalInfo(dbmg::CDBZkBase* base, std::string& path, dbmg::DBZkUUID& dataUUID);
  // 1177, 1178 (operations missing from the data), 1179 (another data file's journal).
  virtual dbmg::VError OpenJournal(dbmg::CDBZkBase* base, const std::string& path);
  virtual dbmg::VError IntegrateJournal(dbmg::CDBZkBase* base, const std::string& path);
  virtual dbmg::VError SetJournalPath(dbmg::CDBZkBase* base, const std::string& path);
  virtual dbmg::VError ForgetJournal(dbmg::CDBZkBase* base);
  // Empty path: closes the journal.
  virtual dbmg::VError CreateJournal(dbmg::CDBZkBase* base, const std::string& path);
  // Restores the last backup over the data file (result kDataFileRestore) or repairs it
  // (kDataFileRepair): true only when the file was changed, so that reopening it can give
  // another answer. The backup module and the repair tools are not built yet: the default
  // changes nothing.
  virtual bool RestoreOrRepairData(dbmg::CDBZkBase* base, const std::string& path, int16_t result);
};
void SetDataFileEngine(IDataFileEngine* engine);
IDataFileEngine& GetDataFileEngine();

// ---- The server connection of a remote open (the client/server layer installs it)
struct ServerConnection {
  intptr_t connection = 0;
  intptr_t auxiliary = 0;
  mosa::VValueBag* info = nullptr;  // the server's information bag (retained)
};
class IServerConnector {
 public:
  virtual ~IServerConnector() = default;
  virtual dbmg::VError ConnectToServer(VDatabaseStartupParameters* parameters, ServerConnection& out) = 0;
  virtual void CloseConnection(intptr_t connection) = 0;
};
// Without one a remote open fails at its structure.
void SetServerConnector(IServerConnector* connector);
IServerConnector* GetServerConnector();

// ---- The data tools that open a structure for maintenance
class IDatabaseDataTools {
 public:
  virtual ~IDatabaseDataTools() = default;
  virtual bool AllowsWriting() = 0;
  // A failing step: the message bag with "code" 8011, "kind" 11 and the step's label as "text".
  virtual void ReportMessage(const mosa::VValueBag& message) = 0;
};

// ---- Paths kept with the structure and the data file choice
// The data file a stored "data_file_path" names (retained), null when none: a leading "\"
// turns every "\" into ":"; a leading ":" is relative to the reference folder (or the folder
// of a reference file); otherwise a full path (colon form when it holds ":" but no "/").
mosa::VFile* ResolveStoredDataFilePath(const mosa::VFilePath& reference, const mosa::VString& stored);
// The stored form of a data file path: ":" and the rest when it lies inside the folder, else
// the full path.
mosa::VString MakeStoredDataFilePath(const mosa::VFilePath& folder, const mosa::VFilePath& file);
// "data_file_path" of a structure file without opening it for use; 0 when found.
dbmg::VError ReadStructureFileDataPath(const mosa::VFilePath& structure, mosa::VString& out);
// The folder that holds the application (stored paths are relative to it).
mosa::VFilePath GetApplicationFolderPath();
// The data file to open with a structure (retained for the caller) and whether to create it;
// null when the user cancels the "MissingDataFile" dialog.
mosa::VFile* ChooseDataFile(mosa::VFile* structure, VDatabaseStartupParameters* parameters, bool ask,
                            bool* create);
