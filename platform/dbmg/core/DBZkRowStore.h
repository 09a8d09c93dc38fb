// The row-store interface the engine core stands on; one instance per file.
//
// A file holds name spaces: a catalogue space (tables, fields, indexes, relations) and a data space
// (one row table per catalogue table keyed by record number, the next record numbers, sequences and
// the undo log). Writes are made inside Begin/Commit pairs that the core keeps short: no backend
// transaction stays open when a call returns, except the one of a context's engine transaction:
// while a context's engine transaction is open, its writes stay in one backend transaction (a
// savepoint per level) and its undo entries in memory. Any other write first ends that backend
// transaction (its undo entries go to the undo table, then it commits), so that whatever a killed
// process committed is rolled back at the next opening and what it did not commit is gone.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/dbmg/core/DBZkCatalogue.h"
#include "platform/dbmg/core/DBZkPredicate.h"
#include "platform/dbmg/core/DBZkTypes.h"

namespace dbmg {

class CDBZkIntlManager;

// kUndoInsertRange: the records recno..last were inserted (stored with last as u32 LE in before).
enum DBZkUndoOp : int32_t { kUndoInsert = 1, kUndoUpdate = 2, kUndoDelete = 3, kUndoInsertRange = 4 };

struct DBZkUndoEntry {
  int64_t seq = 0;
  int64_t context = 0;
  int32_t level = 0;
  int32_t table = 0;
  int32_t recno = 0;
  int32_t op = 0;
  int32_t last = 0;             // kUndoInsertRange
  std::vector<uint8_t> before;  // row image (DBZkRowImage) for update and delete
};

// One stored value as a scan hands it over, valid during the call only.
struct DBZkColumnValue {
  bool null = true;
  int64_t integer = 0;
  double real = 0;
  const char16_t* text = nullptr;  // text kinds
  size_t units = 0;
  const uint8_t* bytes = nullptr;  // byte kinds
  size_t size = 0;
};

class DBZkRowStore {
public:
  virtual ~DBZkRowStore() = default;

  virtual bool IsReadOnly() const = 0;
  // The most fields a table may have (the backend's column limit, read at run time).
  virtual int32_t MaxFieldsPerTable() const = 0;
  virtual std::recursive_mutex& Mutex() = 0;
  // Collation "zk"; rebuilds text indexes built with another one. When they cannot be rebuilt
  // (values equal under the new collation in a unique index) the previous collation stays.
  virtual VError SetIntlManager(CDBZkIntlManager* intl) = 0;

  // Bumped by every write transaction: read-ahead copies of rows are valid while it stays.
  virtual uint64_t WriteGeneration() const = 0;
  // owner: the context whose engine transaction the writes belong to (0: none; its open backend
  // transaction is then ended first). Nested: a savepoint, unless the caller writes one statement.
  virtual VError Begin(int64_t owner = 0, bool savepoint = true) = 0;
  virtual VError Commit() = 0;
  virtual void Rollback() = 0;

  // Engine transaction levels of a context. StartLevel: a level began. RollbackLevel: when the
  // level's savepoint holds every write of the level, rolls back to it and ends the level (done);
  // otherwise the caller replays the undo entries, then calls EndLevel. EndLevel: the level ended
  // (validated: its writes now belong to the level below). EndContextTransaction: level 1 ended;
  // commits. SuspendContextTransaction: ends the open backend transaction as a foreign write does.
  virtual void StartLevel(int64_t ctx, int32_t level) = 0;
  virtual VError RollbackLevel(int64_t ctx, int32_t level, bool* done) = 0;
  virtual void EndLevel(int64_t ctx, int32_t level, bool validated) = 0;
  virtual VError EndContextTransaction(int64_t ctx) = 0;
  virtual VError SuspendContextTransaction() = 0;
  // The failure that ended the context's backend transaction early (its writes since the last
  // suspension are gone), then forgotten; VE_OK when none.
  virtual VError TakeContextFailure(int64_t ctx) = 0;

  virtual VError GetMeta(const std::string& key, std::vector<uint8_t>* out, bool* found) = 0;
  virtual VError SetMeta(const std::string& key, const std::vector<uint8_t>& value) = 0;

  virtual VError ReadCatalogue(const std::string& ns, DBZkCatalogue* out) = 0;
  // In one backend transaction; rows equal to those stored are left alone.
  virtual VError WriteCatalogue(const std::string& ns, const DBZkCatalogue& cat) = 0;

  // Data space: bookkeeping tables, then one row table per catalogue table (missing columns added).
  virtual VError PrepareSpace(const std::string& ns) = 0;
  virtual VError ApplyTable(const std::string& ns, const DBZkTableDef& t, const std::vector<DBZkIndexDef>& indexes) = 0;

  virtual VError LoadRow(const std::string& ns, const DBZkTableDef& t, int32_t recno,
                         std::vector<DBZkCell>* cells, bool* found) = 0;
  // Rows of several records in one read (missing ones are left out).
  virtual VError LoadRows(const std::string& ns, const DBZkTableDef& t, const std::vector<int32_t>& recnos,
                          std::vector<std::pair<int32_t, std::vector<DBZkCell>>>* out) = 0;
  // The same, decoded straight into framework values: rows holds a row of values (the fields' value
  // classes, see ValueClassKind) for each record asked; the rows found fill the first places, in read
  // order, with their record numbers, and filled tells how many.
  virtual VError LoadRowValues(const std::string& ns, const DBZkTableDef& t, const std::vector<int32_t>& recnos,
                               std::vector<std::pair<int32_t, std::vector<mosa::VValue*>>>* rows, size_t* filled) = 0;
  // replace: insert or overwrite a row with this number (undo replay).
  virtual VError InsertRow(const std::string& ns, const DBZkTableDef& t, int32_t recno,
                           const std::vector<DBZkCell>& cells, bool replace) = 0;
  virtual VError UpdateRow(const std::string& ns, const DBZkTableDef& t, int32_t recno,
                           const std::vector<DBZkCell>& cells, const std::vector<uint8_t>& changed) = 0;
  virtual VError DeleteRow(const std::string& ns, int32_t table, int32_t recno, bool* existed) = 0;
  virtual VError DeleteAllRows(const std::string& ns, int32_t table) = 0;
  virtual VError DeleteRowRange(const std::string& ns, int32_t table, int32_t first, int32_t last) = 0;
  virtual VError RecordNumbers(const std::string& ns, int32_t table, std::vector<int32_t>* out) = 0;
  virtual VError CountRows(const std::string& ns, int32_t table, int64_t* out) = 0;
  virtual VError MaxRecordNumber(const std::string& ns, int32_t table, int32_t* out) = 0;
  // Record numbers whose fields equal the key (text by the collation), ascending.
  virtual VError FindEqual(const std::string& ns, const DBZkTableDef& t, const std::vector<int32_t>& fields,
                           const std::vector<DBZkCell>& key, std::vector<int32_t>* out) = 0;
  // The first record (lowest number) whose fields equal the key, with its row (cells not null), in one read.
  virtual VError FindFirstRow(const std::string& ns, const DBZkTableDef& t, const std::vector<int32_t>& fields,
                              const std::vector<DBZkCell>& key, int32_t* recno, std::vector<DBZkCell>* cells,
                              bool* found) = 0;
  virtual VError RowExists(const std::string& ns, int32_t table, int32_t recno, bool* out) = 0;
  // (recno, value) of one field for every row, ascending record numbers.
  virtual VError ReadColumn(const std::string& ns, const DBZkTableDef& t, int32_t field,
                            std::vector<std::pair<int32_t, DBZkCell>>* out) = 0;
  // The same handed to fn row by row, nothing copied.
  virtual VError ScanColumn(const std::string& ns, const DBZkTableDef& t, int32_t field,
                            const std::function<void(int32_t, const DBZkColumnValue&)>& fn) = 0;

  virtual VError ReadNextRecordNumbers(const std::string& ns, std::map<int32_t, int32_t>* out) = 0;
  // Never lowers the stored number, unless exact.
  virtual VError WriteNextRecordNumber(const std::string& ns, int32_t table, int32_t next, bool exact = false) = 0;
  virtual VError ReadSequence(const std::string& ns, int32_t table, int64_t* value, bool* found) = 0;
  virtual VError WriteSequence(const std::string& ns, int32_t table, int64_t value) = 0;

  // Kept in memory while the entry's context has its backend transaction open (consecutive inserts
  // become one range).
  virtual VError AppendUndo(const std::string& ns, const DBZkUndoEntry& e) = 0;
  // Entries of one context and level (context < 0: all contexts, level < 0: all levels), newest first.
  virtual VError ReadUndo(const std::string& ns, int64_t context, int32_t level, std::vector<DBZkUndoEntry>* out) = 0;
  virtual VError DeleteUndo(const std::string& ns, int64_t context, int32_t level) = 0;
  virtual VError MoveUndo(const std::string& ns, int64_t context, int32_t fromLevel, int32_t toLevel) = 0;

  // Record numbers of the table's rows satisfying the predicate, ascending; values are bound, never
  // written into the statement. 1091 for expression and array leaves (the core evaluates those).
  virtual VError SelectByPredicate(const std::string& ns, const DBZkCatalogue& cat, int32_t table,
                                   const DBZkPredicate& p, std::vector<int32_t>* out) = 0;

  // Backup: ends an open context transaction and folds the write-ahead log into the file (emptied).
  virtual VError Checkpoint() { return DBZkError(kErrNotSupported); }
  // A copy of the file into a new file, made through this store's own connection; step reports
  // (done, total) pages and answers false to stop (1093).
  virtual VError CopyTo(const std::string& path, const std::function<bool(int64_t, int64_t)>& step) {
    (void)path;
    (void)step;
    return DBZkError(kErrNotSupported);
  }
};

// Row images: the values of a row as stored in the undo log.
// Layout (little-endian): u32 count, then per cell: u32 field number, u8 null, then by kind
// integer kinds i64, real f64 bits, text kinds u32 unit count + UTF-16LE units, byte kinds u32 size + bytes.
std::vector<uint8_t> EncodeRowImage(const DBZkTableDef& t, const std::vector<DBZkCell>& cells);
VError DecodeRowImage(const DBZkTableDef& t, const std::vector<uint8_t>& image, std::vector<DBZkCell>* cells);

}  // namespace dbmg
