// State shared by a base and the objects it hands out: stores, catalogue, record numbers, locks.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/dbmg/core/DBZkJournal.h"

namespace dbmg {

struct DBZkLock {
  CDBZkBaseContext* owner = nullptr;
  int32_t count = 0;     // record objects of the owner holding it
  bool txnHold = false;  // written in the owner's open transaction
};

// Short backend transaction: holds the store's mutex, rolls back unless committed. With an owner (a
// context inside an engine transaction) it nests in that context's open backend transaction;
// without, it ends that transaction first. savepoint false: the caller writes one statement.
class DBZkStoreTxn {
public:
  explicit DBZkStoreTxn(DBZkRowStore* s, int64_t owner = 0, bool savepoint = true)
      : fStore(s), fGuard(s->Mutex()) {
    fErr = s->Begin(owner, savepoint);
  }
  ~DBZkStoreTxn() { if (!fDone && fErr == VE_OK) fStore->Rollback(); }
  VError Error() const { return fErr; }
  VError Commit() {
    fDone = true;
    return fErr == VE_OK ? fStore->Commit() : fErr;
  }
private:
  DBZkRowStore* fStore;
  std::lock_guard<std::recursive_mutex> fGuard;
  VError fErr = VE_OK;
  bool fDone = false;
};

// The value classes of a table's fields, in order: rows of values of one shape fit any table of it.
struct DBZkRowShape {
  std::vector<DBZkValueKind> kinds;
  std::vector<size_t> sized;  // places of texts and data
};

struct DBZkBaseCore {
  ~DBZkBaseCore();

  bool structureBase = false;
  std::recursive_mutex mutex;
  std::shared_ptr<DBZkRowStore> catStore;  // the structure file
  std::string catNs;                       // "zk" (user catalogue) or "s" (structure base)
  std::shared_ptr<DBZkRowStore> dataStore; // null until a data file is open
  std::string dataNs;                      // "d" or "s"
  std::string structurePath;
  std::string dataPath;
  DBZkCatalogue cat;
  DBZkCatalogue saved;  // the catalogue as the structure file holds it
  DBZkUUID uuid{};
  DBZkUUID dataUUID{};
  CDBZkIntlManager* intl = nullptr;        // retained
  DBZkTriggerManager* triggers = nullptr;  // the program's, not owned
  bool closed = false;
  // Definition stamps: the structure's rises with every catalogue change; a table's and a field's
  // take the structure's value when they change (0 until then). Kept in memory for this opening.
  uint32_t structureStamp = 1;
  std::map<int32_t, int32_t> tableStamps;
  std::map<std::pair<int32_t, int32_t>, int32_t> fieldStamps;
  void TouchDefinition(int32_t table, int32_t field) {
    ++structureStamp;
    if (table > 0) tableStamps[table] = int32_t(structureStamp);
    if (table > 0 && field > 0) fieldStamps[{table, field}] = int32_t(structureStamp);
  }
  int64_t idleNotifications = 0;

  std::vector<CDBZkTable*> tables;                          // owned references
  std::map<std::pair<int32_t, int32_t>, CDBZkField*> fields;
  std::map<int32_t, CDBZkIndex*> indexes;
  std::map<int32_t, CDBZkRelation*> relations;
  std::map<int32_t, int32_t> nextRecno;
  struct LockKeyHash {
    size_t operator()(const std::pair<int32_t, int32_t>& k) const {
      return size_t((uint64_t(uint32_t(k.first)) << 32 | uint32_t(k.second)) * 0x9E3779B97F4A7C15ull >> 16);
    }
  };
  std::unordered_map<std::pair<int32_t, int32_t>, DBZkLock, LockKeyHash> locks;

  // Read-ahead of rows for a selection being walked; dropped by any write. Rows of tables whose
  // fields all have a value class are read as framework values, the others as cells.
  struct RowCache {
    static constexpr size_t kFirstChunk = 64;
    static constexpr size_t kMaxChunk = 16384;
    static constexpr size_t kMaxChunkValues = 65536;  // a chunk of wide rows stays smaller
    int32_t table = 0;
    uint64_t generation = 0;
    const DBZkRowShape* shape = nullptr;  // rows read as values; null: as cells
    std::vector<std::pair<int32_t, std::vector<DBZkCell>>> rows;               // in read order
    std::vector<std::pair<int32_t, std::vector<mosa::VValue*>>> valueRows;     // in read order
    std::vector<int32_t> recnos;                                             // of the rows; -1 once taken
    size_t cursor = 0;                                                       // next expected row
    size_t taken = 0;
    size_t asked = 0;                                                        // rows asked of the last read
    size_t chunk = kFirstChunk;                                              // rows of the next read
    uint64_t walker = 0;                                                     // the walked selection,
    uint32_t walkerStamp = 0;                                                // its stamp and the
    size_t walkFrom = 0;                                                     // positions read (0-based)
    std::unordered_map<int32_t, size_t> index;                               // made on the first out-of-order take
    bool Find(int32_t recno, size_t* at);
    void Clear(DBZkBaseCore* core, bool rowsToo);  // rowsToo: gives the rows of values back
  } rowCache;
  // The row of the record an index lookup found, read by the same statement, for the load that usually
  // follows. Lookups read it while loads take it; a lookup whose row was not taken stops reading them
  // until a load asks for the record a lookup found.
  struct KeyRow {
    int32_t table = 0;
    int32_t recno = -1;
    uint64_t generation = 0;
    bool held = false;    // cells hold the row
    bool wanted = true;   // read the row with the next lookup
    std::vector<DBZkCell> cells;
  } keyRow;
  // The record and row of a lookup (cells null: the record number only, as decided by keyRow.wanted).
  VError FindFirstByKey(const DBZkTableDef& t, const std::vector<int32_t>& fields, const std::vector<DBZkCell>& key,
                        int32_t* recno, bool* found);
  bool TakeKeyRow(int32_t table, int32_t recno, std::vector<DBZkCell>* cells);
  uint64_t rowsReadAhead = 0;  // rows walks have read ahead, for tuning
  bool RowCacheValid(int32_t table) const {
    return dataStore && rowCache.table == table && rowCache.generation == dataStore->WriteGeneration();
  }
  // Reads the rows of the walk's records from position from on (a chunk sized by how the walk goes).
  VError ReadAhead(int32_t table, const std::vector<int32_t>& walk, size_t from, uint64_t walker, uint32_t stamp);
  // Whether the read-ahead covers this position of the walk (the row is there, taken or missing).
  bool ReadAheadCovers(int32_t table, uint64_t walker, uint32_t stamp, size_t pos) const {
    return RowCacheValid(table) && rowCache.walker == walker && rowCache.walkerStamp == stamp &&
           pos >= rowCache.walkFrom && pos - rowCache.walkFrom < rowCache.asked;
  }
  // The record's row from the read-ahead (values, with their shape, or cells), if there.
  bool TakeCachedRow(int32_t table, int32_t recno, std::vector<DBZkCell>* cells, std::vector<mosa::VValue*>* values,
                     const DBZkRowShape** shape);

  // Rows of values and record objects that walked records left are reused by the next ones (record
  // objects not in sanitizer builds, so that a record used after its release is still caught).
  static constexpr size_t kKeepPoolValues = 16384;  // values of whole rows kept (a read-ahead's worth)
  static constexpr size_t kKeepPoolRecords = 64;
  static constexpr int32_t kKeepPoolUnits = 256;     // longer texts and data are not kept
  std::vector<std::unique_ptr<DBZkRowShape>> shapes;
  std::vector<std::pair<const DBZkRowShape*, std::vector<mosa::VValue*>>> rowPool;
  size_t rowPoolValues = 0;
  std::vector<CDBZkRecord*> recordPool;
  // The table's shape (made once), null when a field has no value class.
  const DBZkRowShape* ShapeOf(const DBZkTableDef& t);
  void TakeRow(const DBZkRowShape* shape, std::vector<mosa::VValue*>* row);
  void GiveBackRow(const DBZkRowShape* shape, std::vector<mosa::VValue*>* row);  // row is left empty
  // A record object, reused when one is kept.
  CDBZkRecord* NewRecordObject(CDBZkTable* t, CDBZkBaseContext* ctx);

  bool CatalogueWritable() const { return catStore && !catStore->IsReadOnly() && !closed; }
  VError CheckData() const;  // a writable-or-readable data space is open
  VError CheckDataWritable() const;

  // Writes the catalogue (one transaction) and, for a changed table, its row table in the data file.
  // Over two files the structure file keeps the change pending, with the catalogue before it, until
  // the data file has it; on failure both are left as they were.
  VError SaveCatalogue(int32_t changedTable);
  VError ApplyCatalogueToData();
  // At the opening of a data file: a pending change is finished when the data file takes it, else
  // dropped (the catalogue before it comes back); then the catalogue is applied to the data file.
  VError ApplyCatalogueFinishingChange();
  // Catalogue objects of tables, fields, indexes and relations no longer in the catalogue go.
  void DropObjectsNotInCatalogue();
  std::string PendingNs() const { return catNs + "prev"; }
  std::string PendingKey() const { return catNs + ".pending"; }
  VError LoadNextRecordNumbers();
  VError AllocRecno(int32_t table, int32_t* out);
  int32_t NextRecno(int32_t table) const;
  VError RecoverUndo();
  VError ApplyUndo(const std::vector<DBZkUndoEntry>& entries);

  // Engine transactions. A record number given inside one is first reserved in the file by a
  // commit of its own (in growing steps), so that no number a killed process used is given again;
  // the reservations go back to the numbers given when the last transaction ends.
  struct Reservation {
    int32_t until = 0;  // numbers below are reserved in the file
    int32_t step = 0;
  };
  std::map<int32_t, Reservation> reserved;
  int32_t contextsInTransaction = 0;
  VError ReserveRecno(int32_t table);
  // Ends level `level` of the context (cancel: its writes undone). Level 1 commits. ended: the
  // level is over (a failed commit cancels the transaction and ends it with the error).
  VError EndTransactionLevel(CDBZkBaseContext* ctx, int32_t level, bool cancel, bool* ended);
  // Undoes what the undo entries of the context left in the file (after a failed commit).
  VError UndoCommitted(int64_t ctx);

  CDBZkTable* Table(int32_t n);  // not retained
  CDBZkField* Field(int32_t table, int32_t n);
  CDBZkIndex* Index(int32_t n);

  // Locks: never waited for.
  // holdForTransaction: the record is also held to the end of the owner's transaction.
  bool TryLock(CDBZkBaseContext* ctx, int32_t table, int32_t recno, bool holdForTransaction = false);
  void Unlock(CDBZkBaseContext* ctx, int32_t table, int32_t recno);
  void HoldForTransaction(CDBZkBaseContext* ctx, int32_t table, int32_t recno);
  void ReleaseTransactionHolds(CDBZkBaseContext* ctx);
  void ReleaseAllLocks(CDBZkBaseContext* ctx);
  CDBZkBaseContext* LockHolder(int32_t table, int32_t recno) const;
  bool OtherHoldsInTable(CDBZkBaseContext* ctx, int32_t table) const;
  // Records held to the end of a transaction without a record object, as runs of numbers:
  // (table, first) -> last and owner. A transaction that saves many new records keeps one run.
  struct HeldRange {
    int32_t last;
    CDBZkBaseContext* owner;
  };
  std::map<std::pair<int32_t, int32_t>, HeldRange> heldRanges;
  CDBZkBaseContext* RangeHolder(int32_t table, int32_t recno) const;
  void HoldInRange(CDBZkBaseContext* ctx, int32_t table, int32_t recno);

  std::string PropsKey() const { return catNs + ".props"; }

  // Journal and backup hold (DBZkJournalOps.cpp).
  std::unique_ptr<DBZkJournalWriter> journal;
  std::map<int64_t, int32_t> journaledContexts;  // contexts with journaled changes in their transaction
  std::atomic<int32_t> held{0};
  // Writers call it before they take any lock: while the base is held they wait (fibers yield).
  void WaitWhileHeld() const;
  // Journals a change written in the store transaction open now. On its own (level 0) the frame is
  // synced and the data's last operation number written in that transaction.
  VError JournalChange(CDBZkBaseContext* ctx, uint8_t kind, int32_t table, int32_t recno,
                       const std::vector<DBZkCell>* cells, DBZkJournalWriter::Mark* mark, bool* journaled);
  // A table's next sequence value, journaled on its own (sequences are outside transactions).
  VError JournalSequence(int32_t table, int64_t next, DBZkJournalWriter::Mark* mark, bool* journaled);
  void JournalRetract(const DBZkJournalWriter::Mark& mark, bool journaled);
  // The end of a transaction level; at level 1 the frame is synced and the data's last operation
  // written in a store transaction of the context.
  VError JournalLevelEnd(CDBZkBaseContext* ctx, int32_t level, bool cancel, DBZkJournalWriter::Mark* mark,
                         bool* journaled);
  uint64_t DataLastOperation() const;
  VError WriteDataLastOperation(uint64_t n);
};

// Meta keys and values of our files.
extern const char* const kMetaFormat;
extern const char* const kMetaUUID;
extern const char* const kMetaStructureUUID;
extern const char* const kMetaVersion;
extern const char* const kMetaFileInfo;
extern const char* const kMetaIntl;
extern const char* const kMetaDataProps;
extern const char* const kFormatStructure;
extern const char* const kFormatData;

std::vector<uint8_t> BytesOf(const std::string& s);
std::string StringOf(const std::vector<uint8_t>& b);
std::vector<uint8_t> VersionBytes(uint64_t v);
bool VersionFromBytes(const std::vector<uint8_t>& b, uint64_t* v);
std::vector<uint8_t> UUIDBytes(const DBZkUUID& u);
bool UUIDFromBytes(const std::vector<uint8_t>& b, DBZkUUID* u);

}  // namespace dbmg
