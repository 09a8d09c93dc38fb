// The row-store interface the engine core stands on; one instance per file.
//
// A file holds name spaces: a catalogue space (tables, fields, indexes, relations) and a data space
// (one row table per catalogue table keyed by record number, the next record numbers, sequences and
// the undo log). Writes are made inside Begin/Commit pairs that the core keeps short: no backend
// transaction stays open when a call returns.
#pragma once

#include <cstdint>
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

enum DBZkUndoOp : int32_t { kUndoInsert = 1, kUndoUpdate = 2, kUndoDelete = 3 };

struct DBZkUndoEntry {
  int64_t seq = 0;
  int64_t context = 0;
  int32_t level = 0;
  int32_t table = 0;
  int32_t recno = 0;
  int32_t op = 0;
  std::vector<uint8_t> before;  // row image (DBZkRowImage) for update and delete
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
  virtual VError Begin() = 0;
  virtual VError Commit() = 0;
  virtual void Rollback() = 0;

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

  virtual VError ReadNextRecordNumbers(const std::string& ns, std::map<int32_t, int32_t>* out) = 0;
  virtual VError WriteNextRecordNumber(const std::string& ns, int32_t table, int32_t next) = 0;
  virtual VError ReadSequence(const std::string& ns, int32_t table, int64_t* value, bool* found) = 0;
  virtual VError WriteSequence(const std::string& ns, int32_t table, int64_t value) = 0;

  virtual VError AppendUndo(const std::string& ns, const DBZkUndoEntry& e) = 0;
  // Entries of one context and level (context < 0: all contexts, level < 0: all levels), newest first.
  virtual VError ReadUndo(const std::string& ns, int64_t context, int32_t level, std::vector<DBZkUndoEntry>* out) = 0;
  virtual VError DeleteUndo(const std::string& ns, int64_t context, int32_t level) = 0;
  virtual VError MoveUndo(const std::string& ns, int64_t context, int32_t fromLevel, int32_t toLevel) = 0;

  // Record numbers of the table's rows satisfying the predicate, ascending; values are bound, never
  // written into the statement. 1091 for expression and array leaves (the core evaluates those).
  virtual VError SelectByPredicate(const std::string& ns, const DBZkCatalogue& cat, int32_t table,
                                   const DBZkPredicate& p, std::vector<int32_t>* out) = 0;
};

// Row images: the values of a row as stored in the undo log.
// Layout (little-endian): u32 count, then per cell: u32 field number, u8 null, then by kind
// integer kinds i64, real f64 bits, text kinds u32 unit count + UTF-16LE units, byte kinds u32 size + bytes.
std::vector<uint8_t> EncodeRowImage(const DBZkTableDef& t, const std::vector<DBZkCell>& cells);
VError DecodeRowImage(const DBZkTableDef& t, const std::vector<uint8_t>& image, std::vector<DBZkCell>* cells);

}  // namespace dbmg
