// The SQL server component 'SQLS': its options, a listening socket on the configured port while it
// runs (outside clients are not served yet), and the SQL sessions of the program.
//
// Reads run on SQLite over views named after the tables and fields of the base (in the temporary
// schema of the data file's connection); writes select record numbers and new values there, then go
// record by record through the engine's records, so that locks, triggers, stamps and the undo log
// apply. Values are always bound; names are always quoted.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dbmg/core/DBZkSQLText.h"
#include "platform/dbmg/core/DBZkTypes.h"
#include "platform/mosa/sql/VSQLZkConnector.h"

namespace dbmg {

constexpr mosa::OsType kSQLServerComponentType = mosa::FourCC("SQLS");
constexpr uint16_t kSQLServerDefaultPort = 19812;

// Errors of the component.
constexpr int32_t kErrSQLBadSettings = 1;  // port 0 is not asked for by a caller that wants a fixed port
constexpr int32_t kErrSQLCannotListen = 2; // the address or port cannot be bound
constexpr int32_t kErrSQLNotAvailable = 1007;   // no such session
constexpr int32_t kErrSQLNoStatement = 1008;    // no such statement, or none executed
constexpr int32_t kErrSQLNotSelect = 1009;      // the statement gave no rows of one table
constexpr int32_t kErrSQLUnknownTable = 1010;
constexpr int32_t kErrSQLUnknownColumn = 1011;
constexpr int32_t kErrSQLRefused = 1012;        // SQLite refused the statement, or it is not one we run
constexpr int32_t kErrSQLLocked = 1013;         // a record is locked by another context
constexpr int32_t kErrSQLWriteFailed = 1014;    // a record could not be written (trigger, key, ...)
constexpr int32_t kErrSQLMissingValue = 1015;   // fewer values than references
constexpr int32_t kErrSQLNotBuilt = 1016;       // a statement kind not built yet
constexpr VError SQLServerError(int32_t n) { return mosa::MakeVError(kSQLServerComponentType, n); }

// The database's SQL publication settings.
struct DBZkSQLSettings {
  int32_t port = kSQLServerDefaultPort;  // 0: any free port (tests)
  // IPv4 address in host order; -1 stands for the default, which is the loopback address while the
  // server serves nothing.
  int64_t ipAddress = -1;
  bool enableSSL = false;
  bool launchAtStartup = false;
};

class CDBZkBase;
class CDBZkBaseContext;
class CDBZkSelection;
class DBZkProgress;
struct DBZkSQLSession;

// Session kinds.
constexpr int32_t kSQLSessionLogin = 0;
constexpr int32_t kSQLSessionBlocks = 1;
constexpr int32_t kSQLSessionQuery = 2;

class CDBZkSQLServer : public mosa::IRefCountable, public mosa::ISQLZkInProcessServer {
public:
  CDBZkSQLServer();
  ~CDBZkSQLServer() override;

  // Sessions: ids are signed 64-bit, never reused.
  VError CreateSession(int64_t* id, CDBZkBase* base, CDBZkBaseContext* context, bool baseIsLocal, int32_t,
                       const std::u16string& user, const std::u16string& password, int32_t, int64_t userID, int32_t,
                       int32_t kind);
  VError CloseSession(int64_t id);
  // Parses the text into the session's statements. inputs/outputs: the first statement's items;
  // tables -1 for none. kErrSQLEmptyText and kErrSQLOnlyComments are no errors (count 0).
  VError ParseStatements(int64_t id, const std::u16string& text, std::vector<std::u16string>* inputs,
                         int32_t* inputTable, int32_t* count, std::u16string* errorText,
                         std::vector<std::u16string>* outputs, int32_t* outputTable, int32_t blocks, int32_t* kind,
                         int32_t* errorStart, int32_t* errorEnd);
  // Statement i (0 first) of the last parse.
  VError DescribeStatement(int64_t id, int32_t i, std::vector<std::u16string>* inputs, int32_t* inputTable,
                           std::u16string* errorText, std::vector<std::u16string>* outputs, int32_t* outputTable,
                           int32_t* kind, std::u16string* statementText);
  bool IsStatementComplete(const std::u16string& sql) const { return IsSQLStatementComplete(sql); }
  // Runs statement i with the values of its references (in text order). Rows of a read are copied
  // out before it returns. A write changes every record or none.
  VError ExecuteStatement(int64_t id, int32_t i, const std::u16string& prefix, const std::vector<const mosa::VValue*>& values,
                          int64_t* rowCount, int32_t* columnCount, int32_t inputTable, int32_t recordNumber,
                          uint8_t* outByte, uint8_t caseByte, std::u16string* errorText, void* listBoxValues,
                          int32_t flag, DBZkProgress* progress, CDBZkBase** outBase, CDBZkBaseContext** outContext);
  // Statement i replaced by the statements of the text.
  VError ReplaceStatementByText(int64_t id, int32_t i, const std::u16string& text, int32_t* added,
                                std::u16string* errorText, int32_t* errorStart, int32_t* errorEnd);
  // The records of the last SELECT when its rows are those of one table (retained), else null.
  CDBZkSelection* GetResultSelection(int64_t id, int32_t, VError* err);
  int64_t OpenResultReader(int64_t id);
  // The value at row and column (0 first) of the last result, owned by the session; null outside.
  const mosa::VValue* ReadResultValue(int64_t id, int64_t reader, int64_t row, int32_t column);
  // Column names of the last result.
  std::vector<std::u16string> GetResultColumnNames(int64_t id);
  // New records of the table from rows first.. (0-based) of the last result: column k into field
  // fields[k].
  VError LoadRowsIntoTable(int64_t id, int32_t, CDBZkBase* base, int32_t table, const int32_t* fields,
                           int32_t fieldCount, int64_t rows, int64_t firstRow, DBZkProgress* progress);
  VError CloseStatement(int64_t id);
  VError UseLocalDatabase(int64_t id);
  VError UseDatabase(CDBZkBase* base, CDBZkBaseContext* context, int64_t id);
  // Sessions on the base lose it.
  VError ReleaseDatabase(CDBZkBase* base);
  void* GetHostObject() const { return fHost; }
  void* SetHostObject(void* host) {
    void* saved = fHost;
    fHost = host;
    return saved;
  }
  // Runs the statements of a script file (UTF-8, or UTF-16 with its byte-order mark) one by one in
  // a session of its own. errorAction 0: the first failing statement ends the script; otherwise
  // the others still run. Answers the first error.
  VError ExecuteScript(const std::string& path, CDBZkBase* base, CDBZkBaseContext* context, int32_t, int32_t,
                       int64_t userID, bool accessRights, bool optionOverride, int32_t errorAction,
                       DBZkProgress* progress);
  // Settings the next start uses.
  bool IsLaunchAtStartup() const { return fLaunchAtStartup; }
  void SetLaunchAtStartup(bool b) { fLaunchAtStartup = b; }
  void SetPort(int32_t port);
  void SetIPAddress(int64_t address);
  void SetSSLEnabled(bool on);
  void SetFlashPolicyEnabled(bool on);
  DBZkSQLSettings GetSettings() const;
  bool GetAutoCommit() const { return fAutoCommit; }
  void SetAutoCommit(bool b) { fAutoCommit = b; }
  bool IsCaseSensitive() const { return fCaseSensitive; }

  // The in-process transport of the connector.
  VError OpenConnectionSession(const mosa::VUUID::Bytes& base, const mosa::VString& user,
                               const mosa::VString& password, int64_t* session) override;
  VError ExecuteForConnection(int64_t session, const mosa::VString& text, int32_t caseOption,
                              const std::vector<const mosa::VValue*>* values, bool withRecords,
                              mosa::VSQLZkRowsResultSet* out) override;
  void CloseConnectionSession(int64_t session) override;
  VError StartServerForConnection() override;
  VError StopServerForConnection() override;

  // Binds and listens; already running: nothing, 0. Errors leave it stopped.
  VError StartSQLServer(const std::string& resourcesFolder, const DBZkSQLSettings& settings, int32_t);
  bool IsSQLServerRunning() const;
  VError StopSQLServer(bool, bool);
  // The port bound while running (the configured one, or the one chosen for port 0), else 0.
  int32_t GetListeningPort() const;
  const std::string& GetResourcesFolder() const { return fFolder; }

  void SetDayBeforeMonth(bool b) { fDayBeforeMonth = b; }
  bool GetDayBeforeMonth() const { return fDayBeforeMonth; }
  bool GetAutoCommitTransactions() const { return fAutoCommit; }
  void SetAutoCommitTransactions(bool b) { fAutoCommit = b; }
  bool GetCaseSensitive() const { return fCaseSensitive; }
  void SetCaseSensitive(bool b) { fCaseSensitive = b; }
  bool GetSqlOption() const { return fSqlOption; }
  void SetSqlOption(bool b) { fSqlOption = b; }

private:
  DBZkSQLSession* Session(int64_t id);
  mutable std::mutex fMutex;
  std::mutex fSessionsMutex;
  std::map<int64_t, std::unique_ptr<DBZkSQLSession>> fSessions;
  int64_t fNextSession = 1;
  void* fHost = nullptr;
  bool fLaunchAtStartup = false;
  bool fFlashPolicy = false;
  DBZkSQLSettings fSettings;
  int fSocket = -1;
  int32_t fPort = 0;
  std::string fFolder;
  bool fDayBeforeMonth = false;
  bool fAutoCommit = false;
  bool fCaseSensitive = false;
  bool fSqlOption = false;
};

}  // namespace dbmg
