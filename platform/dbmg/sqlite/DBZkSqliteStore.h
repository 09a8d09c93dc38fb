// The SQLite row store: one file (WAL), a statement cache, the "zk" collation, one writer per file.
//
// One writer per file: the writer holds an open-file-description lock on a byte of the file itself far
// past any byte SQLite locks, so the same file reached through a link or another spelling of its path
// is the same lock, from another process as from this one. The descriptors that hold these locks are
// kept per file (device and inode) for as long as any store of this process has the file open: closing
// a descriptor of a file drops every POSIX lock the process holds on it, SQLite's included.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/dbmg/core/DBZkRowStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace dbmg {

class DBZkSqliteStore final : public DBZkRowStore {
public:
  // Opens (or creates) the file. A writable store takes the file's writer lock; a second writer fails
  // with 1011. Missing file or not a SQLite file: 1024; not writable: 1014. An existing file opened
  // writable is first open read-only: the caller checks it, then calls BecomeWritable, so that a file
  // it refuses is left as it was. A probe (ReadFileInfo) reads a file no one has open without any
  // lock or side file; a long-lived read-only store reads beside a writer.
  static std::unique_ptr<DBZkSqliteStore> Open(const std::string& path, bool create, bool writable, VError* err,
                                                bool probe = false);
  ~DBZkSqliteStore() override;
  // Reopens a checked file for writing (WAL, the engine's metadata table). No-op when writable.
  VError BecomeWritable();
  int32_t MaxFieldsPerTable() const override;

  // Test seam: the process kills itself (SIGKILL) as its n-th backend statement from now starts, on any
  // store opened after the first call (0 disarms; counting goes on). StatementsRun counts them.
  static void KillAtStatement(int64_t n);
  static int64_t StatementsRun();

  const std::string& GetPath() const { return fPath; }
  bool IsReadOnly() const override { return !fWritable; }
  std::recursive_mutex& Mutex() override { return fMutex; }
  VError SetIntlManager(CDBZkIntlManager* intl) override;

  uint64_t WriteGeneration() const override { return fGeneration; }
  VError Begin(int64_t owner = 0, bool savepoint = true) override;
  VError Commit() override;
  void Rollback() override;
  void StartLevel(int64_t ctx, int32_t level) override;
  VError RollbackLevel(int64_t ctx, int32_t level, bool* done) override;
  void EndLevel(int64_t ctx, int32_t level, bool validated) override;
  VError EndContextTransaction(int64_t ctx) override;
  VError SuspendContextTransaction() override;
  VError TakeContextFailure(int64_t ctx) override;

  VError GetMeta(const std::string& key, std::vector<uint8_t>* out, bool* found) override;
  VError SetMeta(const std::string& key, const std::vector<uint8_t>& value) override;
  VError ReadCatalogue(const std::string& ns, DBZkCatalogue* out) override;
  VError WriteCatalogue(const std::string& ns, const DBZkCatalogue& cat) override;
  VError PrepareSpace(const std::string& ns) override;
  VError ApplyTable(const std::string& ns, const DBZkTableDef& t, const std::vector<DBZkIndexDef>& indexes) override;
  VError LoadRow(const std::string& ns, const DBZkTableDef& t, int32_t recno, std::vector<DBZkCell>* cells,
                 bool* found) override;
  VError LoadRows(const std::string& ns, const DBZkTableDef& t, const std::vector<int32_t>& recnos,
                  std::vector<std::pair<int32_t, std::vector<DBZkCell>>>* out) override;
  VError LoadRowValues(const std::string& ns, const DBZkTableDef& t, const std::vector<int32_t>& recnos,
                       std::vector<std::pair<int32_t, std::vector<mosa::VValue*>>>* rows, size_t* filled) override;
  VError InsertRow(const std::string& ns, const DBZkTableDef& t, int32_t recno, const std::vector<DBZkCell>& cells,
                   bool replace) override;
  VError UpdateRow(const std::string& ns, const DBZkTableDef& t, int32_t recno, const std::vector<DBZkCell>& cells,
                   const std::vector<uint8_t>& changed) override;
  VError DeleteRow(const std::string& ns, int32_t table, int32_t recno, bool* existed) override;
  VError DeleteAllRows(const std::string& ns, int32_t table) override;
  VError DeleteRowRange(const std::string& ns, int32_t table, int32_t first, int32_t last) override;
  VError RecordNumbers(const std::string& ns, int32_t table, std::vector<int32_t>* out) override;
  VError CountRows(const std::string& ns, int32_t table, int64_t* out) override;
  VError MaxRecordNumber(const std::string& ns, int32_t table, int32_t* out) override;
  VError FindEqual(const std::string& ns, const DBZkTableDef& t, const std::vector<int32_t>& fields,
                   const std::vector<DBZkCell>& key, std::vector<int32_t>* out) override;
  VError FindFirstRow(const std::string& ns, const DBZkTableDef& t, const std::vector<int32_t>& fields,
                      const std::vector<DBZkCell>& key, int32_t* recno, std::vector<DBZkCell>* cells,
                      bool* found) override;
  VError RowExists(const std::string& ns, int32_t table, int32_t recno, bool* out) override;
  VError ReadColumn(const std::string& ns, const DBZkTableDef& t, int32_t field,
                    std::vector<std::pair<int32_t, DBZkCell>>* out) override;
  VError ScanColumn(const std::string& ns, const DBZkTableDef& t, int32_t field,
                    const std::function<void(int32_t, const DBZkColumnValue&)>& fn) override;
  VError ReadNextRecordNumbers(const std::string& ns, std::map<int32_t, int32_t>* out) override;
  VError WriteNextRecordNumber(const std::string& ns, int32_t table, int32_t next, bool exact = false) override;
  VError ReadSequence(const std::string& ns, int32_t table, int64_t* value, bool* found) override;
  VError WriteSequence(const std::string& ns, int32_t table, int64_t value) override;
  VError AppendUndo(const std::string& ns, const DBZkUndoEntry& e) override;
  VError ReadUndo(const std::string& ns, int64_t context, int32_t level, std::vector<DBZkUndoEntry>* out) override;
  VError DeleteUndo(const std::string& ns, int64_t context, int32_t level) override;
  VError MoveUndo(const std::string& ns, int64_t context, int32_t fromLevel, int32_t toLevel) override;

  VError SelectByPredicate(const std::string& ns, const DBZkCatalogue& cat, int32_t table, const DBZkPredicate& p,
                           std::vector<int32_t>* out) override;

  VError Checkpoint() override;
  VError CopyTo(const std::string& path, const std::function<bool(int64_t, int64_t)>& step) override;

  // Test and maintenance helper: runs a statement without values.
  VError Exec(const std::string& sql);

  // The connection, for the SQL component's statements (run with Mutex() held, never kept open).
  sqlite3* Connection() const { return fDb; }

  // The rows sink of the read running; zk_rows, called by SQLite inside it, takes it from here.
  void* CurrentRowSink() const { return fRowSink; }

private:
  DBZkSqliteStore() = default;
  sqlite3_stmt* Prepare(const std::string& sql, VError* err);
  // Statements of the hot paths, found by what they do rather than by their text: the text is
  // built only the first time.
  struct StatementKey {
    int32_t op, table, a, b;
    char ns;
    bool operator==(const StatementKey& o) const {
      return op == o.op && table == o.table && a == o.a && b == o.b && ns == o.ns;
    }
  };
  struct StatementKeyHash {
    size_t operator()(const StatementKey& k) const {
      uint64_t h = uint64_t(uint32_t(k.op)) * 0x9E3779B97F4A7C15ull ^ uint64_t(uint32_t(k.table)) << 20 ^
                   uint64_t(uint32_t(k.a)) << 40 ^ uint64_t(uint32_t(k.b)) * 0xC2B2AE3D27D4EB4Full ^ uint64_t(uint8_t(k.ns));
      return size_t(h ^ (h >> 29));
    }
  };
  template <class BuildFn>
  sqlite3_stmt* PrepareKeyed(const StatementKey& key, BuildFn&& build, VError* err);
  VError StepDone(sqlite3_stmt* st);
  VError RunCached(const char* sql);  // a statement without values, prepared once
  VError MapError(int rc) const;
  VError SetUpConnection(bool create);
  VError WriteCatalogueRows(const std::string& ns, const DBZkCatalogue& cat);  // settings, collation and functions of a new connection
  void CloseConnection();
  bool TableExists(const std::string& name);
  // Steps the rows of these records (recno, then the fields' columns), each given to row once.
  template <class RowFn>
  VError StepRows(const std::string& ns, const DBZkTableDef& t, const std::vector<int32_t>& recnos, RowFn&& row);
  void InstallCollation(CDBZkIntlManager* intl);  // null: the root collation
  void InstallQueryFunctions();  // zk_match, zk_keyword, zk_inset

  // The backend transaction of a context's engine transaction.
  struct Level {
    bool savepoint = false;  // "zk_l<level>" exists in the open backend transaction
    bool covers = false;     // ... and was made before any write of the level
    bool hasWrites = false;  // undo entries of the level exist (in memory or in the table)
  };
  bool LongOpenFor(int64_t ctx) const { return fLongOwner != 0 && fLongOwner == ctx; }
  VError OpenLong(int64_t ctx);
  VError WriteUndoRow(const std::string& ns, const DBZkUndoEntry& e);
  int64_t fLongOwner = 0;                      // context whose backend transaction is open (depth 1)
  std::string fLongNs;                         // name space of its undo entries
  std::map<int64_t, std::vector<Level>> fLevels;  // per context in an engine transaction
  std::vector<DBZkUndoEntry> fMemUndo;         // the owner's entries not in the table, oldest first
  std::map<int64_t, bool> fFlushed;            // contexts with entries in the table
  std::map<int64_t, VError> fFailures;         // contexts whose backend transaction failed to commit
  std::vector<bool> fSavepoints;               // per nested depth past 1: a savepoint was made

  std::string fPath;
  bool fWritable = false;
  bool fWantsWriting = false;  // open writable, still read-only until checked
  bool fHoldsWriterLock = false;
  bool fRegistered = false;
  uint64_t fDevice = 0, fInode = 0;
  sqlite3* fDb = nullptr;
  int fTxDepth = 0;
  uint64_t fGeneration = 1;
  CDBZkIntlManager* fIntl = nullptr;
  void* fRowSink = nullptr;  // where zk_rows puts the rows of the read running (with fMutex held)
  std::recursive_mutex fMutex;
  std::unordered_map<std::string, sqlite3_stmt*> fStatements;
  std::unordered_map<StatementKey, sqlite3_stmt*, StatementKeyHash> fKeyedStatements;  // owned by fStatements
};

// Quotes an SQL identifier, doubling quotes inside.
std::string QuoteIdentifier(const std::string& name);

}  // namespace dbmg
