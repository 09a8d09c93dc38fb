// Shared base state: catalogue persistence, record number allocation, the lock table, undo replay.
#include "platform/dbmg/core/DBZkBaseCore.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>

#include "platform/dbmg/core/DBZkValues.h"
#include "platform/mosa/core/VBlob.h"
#include "platform/mosa/core/VString.h"

namespace dbmg {

const char* const kMetaFormat = "format";
const char* const kMetaUUID = "uuid";
const char* const kMetaStructureUUID = "structure_uuid";
const char* const kMetaVersion = "engine_version";
const char* const kMetaFileInfo = "file_info";
const char* const kMetaIntl = "intl";
const char* const kMetaDataProps = "d.props";
const char* const kFormatStructure = "zk-structure";
const char* const kFormatData = "zk-data";

std::vector<uint8_t> BytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
std::string StringOf(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }
std::vector<uint8_t> VersionBytes(uint64_t v) {
  std::vector<uint8_t> out;
  PutLE64(out, v);
  return out;
}
bool VersionFromBytes(const std::vector<uint8_t>& b, uint64_t* v) {
  if (b.size() != 8) return false;
  *v = 0;
  for (int i = 7; i >= 0; --i) *v = (*v << 8) | b[size_t(i)];
  return true;
}
std::vector<uint8_t> UUIDBytes(const DBZkUUID& u) { return std::vector<uint8_t>(u.begin(), u.end()); }
bool UUIDFromBytes(const std::vector<uint8_t>& b, DBZkUUID* u) {
  if (b.size() != u->size()) return false;
  std::memcpy(u->data(), b.data(), u->size());
  return true;
}

DBZkBaseCore::~DBZkBaseCore() {
  rowCache.Clear(this, true);
  for (CDBZkRecord* r : recordPool) {
    // Kept records hold a row of values of their own; the base is gone, so they are freed here.
    for (mosa::VValue* v : r->fValues) delete v;
    r->fValues.clear();
    r->fShape = nullptr;
    delete r;
  }
  for (auto& row : rowPool) for (mosa::VValue* v : row.second) delete v;
  for (CDBZkTable* t : tables) t->Release();
  for (auto& kv : fields) kv.second->Release();
  for (auto& kv : indexes) kv.second->Release();
  for (auto& kv : relations) kv.second->Release();
  if (intl) intl->Release();
}

VError DBZkBaseCore::CheckData() const {
  if (closed) return DBZkError(kErrNoData);
  return dataStore ? VE_OK : DBZkError(kErrNoData);
}

VError DBZkBaseCore::CheckDataWritable() const {
  VError e = CheckData();
  if (e != VE_OK) return e;
  return dataStore->IsReadOnly() ? DBZkError(kErrFileNotWritable) : VE_OK;
}

VError DBZkBaseCore::SaveCatalogue(int32_t changedTable) {
  const DBZkTableDef* t = cat.Table(changedTable);
  bool dataSide = t && dataStore && !dataStore->IsReadOnly();
  if (!dataSide || dataStore == catStore) {
    // One file: the catalogue and the row table change in one transaction.
    DBZkStoreTxn tx(catStore.get());
    VError e = tx.Error();
    if (e == VE_OK) e = catStore->WriteCatalogue(catNs, cat);
    if (e == VE_OK && dataSide) e = dataStore->ApplyTable(dataNs, *t, cat.IndexesOf(t->number));
    if (e == VE_OK) e = tx.Commit();
    if (e == VE_OK) saved = cat;
    return e;
  }
  const std::vector<uint8_t> kPending = BytesOf("1");
  {
    DBZkStoreTxn tx(catStore.get());
    VError e = tx.Error();
    if (e == VE_OK) e = catStore->WriteCatalogue(PendingNs(), saved);
    if (e == VE_OK) e = catStore->SetMeta(PendingKey(), kPending);
    if (e == VE_OK) e = catStore->WriteCatalogue(catNs, cat);
    if (e == VE_OK) e = tx.Commit();
    if (e != VE_OK) return e;
  }
  VError e = VE_OK;
  {
    DBZkStoreTxn tx(dataStore.get());
    e = tx.Error();
    if (e == VE_OK) e = dataStore->ApplyTable(dataNs, *t, cat.IndexesOf(t->number));
    if (e == VE_OK) e = tx.Commit();
  }
  DBZkStoreTxn tx(catStore.get());
  VError ce = tx.Error();
  // Refused by the data file: the structure file takes the catalogue back.
  if (ce == VE_OK && e != VE_OK) ce = catStore->WriteCatalogue(catNs, saved);
  if (ce == VE_OK) ce = catStore->SetMeta(PendingKey(), {});
  if (ce == VE_OK) ce = tx.Commit();
  // A pending mark that stays is settled at the next opening.
  if (e == VE_OK) saved = cat;
  return e;
}

VError DBZkBaseCore::ApplyCatalogueFinishingChange() {
  if (!dataStore || dataStore->IsReadOnly() || !catStore || catStore == dataStore) return ApplyCatalogueToData();
  std::vector<uint8_t> b;
  bool pending = false;
  {
    std::lock_guard<std::recursive_mutex> g(catStore->Mutex());
    VError e = catStore->GetMeta(PendingKey(), &b, &pending);
    if (e != VE_OK) return e;
  }
  if (!pending || b.empty()) return ApplyCatalogueToData();
  auto clearMark = [&](const DBZkCatalogue* restore) -> VError {
    if (!CatalogueWritable()) return VE_OK;  // settled in memory only, for this opening
    DBZkStoreTxn tx(catStore.get());
    VError e = tx.Error();
    if (e == VE_OK && restore) e = catStore->WriteCatalogue(catNs, *restore);
    if (e == VE_OK) e = catStore->SetMeta(PendingKey(), {});
    return e == VE_OK ? tx.Commit() : e;
  };
  if (ApplyCatalogueToData() == VE_OK) return clearMark(nullptr);
  DBZkCatalogue previous;
  {
    std::lock_guard<std::recursive_mutex> g(catStore->Mutex());
    if (catStore->ReadCatalogue(PendingNs(), &previous) != VE_OK) return DBZkError(kErrDataDamaged);
  }
  VError e = clearMark(&previous);
  if (e != VE_OK) return e;
  cat = previous;
  saved = previous;
  DropObjectsNotInCatalogue();
  return ApplyCatalogueToData();
}

void DBZkBaseCore::DropObjectsNotInCatalogue() {
  while (tables.size() > cat.tables.size()) {
    tables.back()->Release();
    tables.pop_back();
  }
  for (auto it = fields.begin(); it != fields.end();) {
    const DBZkTableDef* t = cat.Table(it->first.first);
    if (t && t->Field(it->first.second)) {
      ++it;
      continue;
    }
    it->second->Release();
    it = fields.erase(it);
  }
  auto present = [](const auto& defs, int32_t n) {
    for (const auto& d : defs) if (d.number == n) return true;
    return false;
  };
  for (auto it = indexes.begin(); it != indexes.end();) {
    if (present(cat.indexes, it->first)) {
      ++it;
      continue;
    }
    it->second->Release();
    it = indexes.erase(it);
  }
  for (auto it = relations.begin(); it != relations.end();) {
    if (present(cat.relations, it->first)) {
      ++it;
      continue;
    }
    it->second->Release();
    it = relations.erase(it);
  }
}

VError DBZkBaseCore::ApplyCatalogueToData() {
  if (!dataStore || dataStore->IsReadOnly()) return VE_OK;
  DBZkStoreTxn tx(dataStore.get());
  if (tx.Error() != VE_OK) return tx.Error();
  VError e = dataStore->PrepareSpace(dataNs);
  for (const auto& t : cat.tables) {
    if (e != VE_OK) break;
    e = dataStore->ApplyTable(dataNs, t, cat.IndexesOf(t.number));
  }
  if (e != VE_OK) return e;
  return tx.Commit();
}

VError DBZkBaseCore::LoadNextRecordNumbers() {
  std::lock_guard<std::recursive_mutex> g(dataStore->Mutex());
  std::map<int32_t, int32_t> stored;
  VError e = dataStore->ReadNextRecordNumbers(dataNs, &stored);
  if (e != VE_OK) return e;
  nextRecno.clear();
  for (const auto& t : cat.tables) {
    int32_t maxRec = -1;
    // A read-only file may lack tables added to the catalogue since.
    if (dataStore->MaxRecordNumber(dataNs, t.number, &maxRec) != VE_OK) maxRec = -1;
    int32_t next = maxRec < INT32_MAX ? maxRec + 1 : INT32_MAX;
    auto it = stored.find(t.number);
    if (it != stored.end() && it->second > next) next = it->second;
    nextRecno[t.number] = next;
  }
  return VE_OK;
}

VError DBZkBaseCore::AllocRecno(int32_t table, int32_t* out) {
  int32_t& next = nextRecno[table];
  if (next < 0 || next == INT32_MAX) return DBZkError(kErrSaveFailed);
  *out = next++;
  return VE_OK;
}

int32_t DBZkBaseCore::NextRecno(int32_t table) const {
  auto it = nextRecno.find(table);
  return it == nextRecno.end() ? 0 : it->second;
}

VError DBZkBaseCore::ApplyUndo(const std::vector<DBZkUndoEntry>& entries) {
  for (const auto& e : entries) {
    const DBZkTableDef* t = cat.Table(e.table);
    if (!t) continue;  // table gone from the catalogue: nothing to restore into
    VError err = VE_OK;
    if (e.op == kUndoInsert || e.op == kUndoInsertRange) {
      int32_t last = e.op == kUndoInsertRange ? e.last : e.recno;
      err = last == e.recno ? dataStore->DeleteRow(dataNs, e.table, e.recno, nullptr)
                            : dataStore->DeleteRowRange(dataNs, e.table, e.recno, last);
      if (err == VE_OK) {
        int32_t next = last < INT32_MAX ? last + 1 : INT32_MAX;
        if (NextRecno(e.table) > next) next = NextRecno(e.table);
        err = dataStore->WriteNextRecordNumber(dataNs, e.table, next);
      }
    } else if (e.op == kUndoUpdate || e.op == kUndoDelete) {
      std::vector<DBZkCell> cells;
      err = DecodeRowImage(*t, e.before, &cells);
      if (err == VE_OK) err = dataStore->InsertRow(dataNs, *t, e.recno, cells, true);
    } else {
      err = DBZkError(kErrDataDamaged);
    }
    if (err != VE_OK) return err;
  }
  return VE_OK;
}

VError DBZkBaseCore::RecoverUndo() {
  if (!dataStore || dataStore->IsReadOnly()) return VE_OK;
  DBZkStoreTxn tx(dataStore.get());
  if (tx.Error() != VE_OK) return tx.Error();
  std::vector<DBZkUndoEntry> entries;
  VError e = dataStore->ReadUndo(dataNs, -1, -1, &entries);
  if (e != VE_OK || entries.empty()) return e;
  if ((e = ApplyUndo(entries)) != VE_OK) return e;
  if ((e = dataStore->DeleteUndo(dataNs, -1, -1)) != VE_OK) return e;
  return tx.Commit();
}

VError DBZkBaseCore::ReserveRecno(int32_t table) {
  Reservation& r = reserved[table];
  int32_t next = NextRecno(table);
  if (next < r.until) return VE_OK;
  r.step = r.step == 0 ? 1 : std::min(r.step * 8, 1 << 20);
  int32_t until = next < INT32_MAX - r.step ? next + r.step : INT32_MAX;
  DBZkStoreTxn tx(dataStore.get());  // no owner: an open context transaction commits first
  VError e = tx.Error();
  if (e == VE_OK) e = dataStore->WriteNextRecordNumber(dataNs, table, until);
  if (e == VE_OK) e = tx.Commit();
  if (e == VE_OK) r.until = until;
  return e;
}

VError DBZkBaseCore::UndoCommitted(int64_t ctx) {
  DBZkStoreTxn tx(dataStore.get());
  VError e = tx.Error();
  std::vector<DBZkUndoEntry> entries;
  if (e == VE_OK) e = dataStore->ReadUndo(dataNs, ctx, -1, &entries);
  if (e == VE_OK) e = ApplyUndo(entries);
  if (e == VE_OK) e = dataStore->DeleteUndo(dataNs, ctx, -1);
  if (e == VE_OK) e = tx.Commit();
  return e;
}

VError DBZkBaseCore::EndTransactionLevel(CDBZkBaseContext* ctx, int32_t level, bool cancel, bool* ended) {
  *ended = false;
  const int64_t id = ctx->GetID();
  DBZkRowStore* store = dataStore.get();
  std::lock_guard<std::recursive_mutex> sg(store->Mutex());
  // A backend transaction that could not commit took the writes since with it: the whole
  // transaction is cancelled.
  VError failure = level == 1 ? store->TakeContextFailure(id) : VE_OK;
  if (failure != VE_OK) cancel = true;
  // The journal hears of the end first: a validation that cannot be journaled leaves the level open.
  DBZkJournalWriter::Mark jmark;
  bool journaled = false;
  VError e = JournalLevelEnd(ctx, level, cancel, &jmark, &journaled);
  if (e != VE_OK && !cancel) return e;
  auto retract = [&] { if (!cancel) JournalRetract(jmark, journaled); };
  bool done = false;
  if (cancel && (e = store->RollbackLevel(id, level, &done)) != VE_OK) return e;
  if (!done) {
    DBZkStoreTxn tx(store, id);
    e = tx.Error();
    if (cancel) {
      std::vector<DBZkUndoEntry> entries;
      if (e == VE_OK) e = store->ReadUndo(dataNs, id, level, &entries);
      if (e == VE_OK) e = ApplyUndo(entries);
      if (e == VE_OK) e = store->DeleteUndo(dataNs, id, level);
    } else if (level > 1) {
      if (e == VE_OK) e = store->MoveUndo(dataNs, id, level, level - 1);
    } else {
      if (e == VE_OK) e = store->DeleteUndo(dataNs, id, 1);
    }
    if (e == VE_OK) e = tx.Commit();
    if (e != VE_OK) return retract(), e;
    store->EndLevel(id, level, !cancel);
  }
  if (level > 1) {
    *ended = true;
    return VE_OK;
  }
  if (contextsInTransaction <= 1 && !reserved.empty()) {
    // The last transaction ends: the file keeps the numbers given, not those reserved.
    DBZkStoreTxn tx(store, id);
    e = tx.Error();
    for (const auto& kv : reserved) {
      if (e == VE_OK) e = store->WriteNextRecordNumber(dataNs, kv.first, NextRecno(kv.first), true);
    }
    if (e == VE_OK) e = tx.Commit();
    if (e != VE_OK) return e;
  }
  if (journaled) {
    // The data's last operation commits with the transaction.
    DBZkStoreTxn tx(store, id);
    e = tx.Error();
    if (e == VE_OK) e = WriteDataLastOperation(journal->LastOperation());
    if (e == VE_OK) e = tx.Commit();
    if (e != VE_OK && !cancel) return retract(), e;
  }
  e = store->EndContextTransaction(id);
  *ended = true;
  if (journaled && e == VE_OK) DBZkJournalFaults::Reach("data-committed");
  if (e != VE_OK) {
    retract();
    UndoCommitted(id);
    return e;
  }
  if (contextsInTransaction <= 1) reserved.clear();
  return failure;
}

VError DBZkBaseCore::FindFirstByKey(const DBZkTableDef& t, const std::vector<int32_t>& fields,
                                    const std::vector<DBZkCell>& key, int32_t* recno, bool* found) {
  if (keyRow.held) keyRow.wanted = false;  // the last row was not loaded
  keyRow.held = false;
  keyRow.table = t.number;
  keyRow.recno = -1;
  std::lock_guard<std::recursive_mutex> g(dataStore->Mutex());
  keyRow.generation = dataStore->WriteGeneration();
  VError e = dataStore->FindFirstRow(dataNs, t, fields, key, recno, keyRow.wanted ? &keyRow.cells : nullptr, found);
  if (e == VE_OK && *found) {
    keyRow.recno = *recno;
    keyRow.held = keyRow.wanted;
  }
  return e;
}

bool DBZkBaseCore::TakeKeyRow(int32_t table, int32_t recno, std::vector<DBZkCell>* cells) {
  if (keyRow.table != table || keyRow.recno != recno || recno < 0) return false;
  keyRow.recno = -1;
  keyRow.wanted = true;  // loads follow lookups
  if (!keyRow.held || !dataStore || keyRow.generation != dataStore->WriteGeneration()) {
    keyRow.held = false;
    return false;
  }
  keyRow.held = false;
  cells->swap(keyRow.cells);
  return true;
}

bool DBZkBaseCore::RowCache::Find(int32_t recno, size_t* at) {
  if (cursor < recnos.size() && recnos[cursor] == recno) {
    *at = cursor;
    return true;
  }
  if (recno < 0 || recnos.empty()) return false;
  if (index.empty()) {
    for (size_t i = 0; i < recnos.size(); ++i) index.emplace(recnos[i], i);
  }
  auto it = index.find(recno);
  if (it == index.end() || recnos[it->second] != recno) return false;
  *at = it->second;
  return true;
}

void DBZkBaseCore::RowCache::Clear(DBZkBaseCore* core, bool rowsToo) {
  // The rows of values stay in their places for the next read, unless asked.
  if (rowsToo) {
    for (size_t i = 0; i < valueRows.size(); ++i) core->GiveBackRow(shape, &valueRows[i].second);
    valueRows.clear();
  }
  rows.clear();
  recnos.clear();
  index.clear();
  cursor = 0;
  taken = 0;
}

bool DBZkBaseCore::TakeCachedRow(int32_t table, int32_t recno, std::vector<DBZkCell>* cells,
                                 std::vector<mosa::VValue*>* values, const DBZkRowShape** shape) {
  size_t at = 0;
  if (!RowCacheValid(table) || !rowCache.Find(recno, &at)) return false;
  // Taken: a second load of the same record reads the file again.
  if (rowCache.shape) {
    // The record's own row (a kept record has one) takes the place of the row it gets.
    std::vector<mosa::VValue*>& place = rowCache.valueRows[at].second;
    const DBZkRowShape* own = *shape;
    values->swap(place);
    if (own != rowCache.shape) GiveBackRow(own, &place);
    *shape = rowCache.shape;
  } else {
    GiveBackRow(*shape, values);  // a kept record's row of values
    *shape = nullptr;
    *cells = std::move(rowCache.rows[at].second);
  }
  rowCache.recnos[at] = -1;
  rowCache.cursor = at + 1;
  ++rowCache.taken;
  return true;
}

VError DBZkBaseCore::ReadAhead(int32_t table, const std::vector<int32_t>& walk, size_t from, uint64_t walker,
                               uint32_t stamp) {
  const DBZkTableDef* t = cat.Table(table);
  if (!t || !dataStore || from >= walk.size()) return DBZkError(kErrBadArgument);
  RowCache& rc = rowCache;
  // Rows used up: read more next time. Rows dropped by a write before they were used (a walk that
  // writes): read no more than were used, so that each write costs few rows read again.
  // Another walk starts small.
  if (rc.walker != walker || rc.table != table) {
    rc.chunk = RowCache::kFirstChunk;
  } else if (rc.asked > 0) {
    // Walks in number order read well in chunks of 1024; others (a sorted selection) in larger ones,
    // read in one pass over their range.
    size_t most = std::max<size_t>(1024, RowCache::kMaxChunkValues / std::max<size_t>(1, t->fields.size()));
    size_t look = std::min(walk.size() - from, size_t(1024));
    if (std::is_sorted(walk.begin() + std::ptrdiff_t(from), walk.begin() + std::ptrdiff_t(from + look))) most = 1024;
    if (rc.taken >= rc.asked) rc.chunk = std::min({RowCache::kMaxChunk, most, rc.asked * 2});
    else if (rc.generation != dataStore->WriteGeneration()) rc.chunk = std::max<size_t>(1, rc.taken);
  }
  const DBZkRowShape* shape = ShapeOf(*t);
  rc.Clear(this, shape != rc.shape);
  size_t n = std::min(walk.size() - from, rc.chunk);
  std::vector<int32_t> want(walk.begin() + std::ptrdiff_t(from), walk.begin() + std::ptrdiff_t(from + n));
  rc.table = table;
  rc.asked = n;
  rc.walker = walker;
  rc.walkerStamp = stamp;
  rc.walkFrom = from;
  rc.shape = shape;
  VError e = VE_OK;
  size_t filled = 0;
  if (rc.shape) {
    if (rc.valueRows.size() < n) rc.valueRows.resize(n);
    for (size_t i = 0; i < n; ++i) {
      if (rc.valueRows[i].second.empty()) TakeRow(rc.shape, &rc.valueRows[i].second);
    }
  }
  {
    std::lock_guard<std::recursive_mutex> sg(dataStore->Mutex());
    rc.generation = dataStore->WriteGeneration();
    if (rc.shape) e = dataStore->LoadRowValues(dataNs, *t, want, &rc.valueRows, &filled);
    else e = dataStore->LoadRows(dataNs, *t, want, &rc.rows);
  }
  rowsReadAhead += rc.shape ? filled : rc.rows.size();
  if (rc.shape) {
    // Places past those filled keep their rows for later reads.
    for (size_t i = 0; i < filled; ++i) rc.recnos.push_back(rc.valueRows[i].first);
  } else {
    for (const auto& r : rc.rows) rc.recnos.push_back(r.first);
  }
  if (e != VE_OK) {
    rc.Clear(this, false);
    rc.generation = 0;
    rc.asked = 0;
  }
  return e;
}

const DBZkRowShape* DBZkBaseCore::ShapeOf(const DBZkTableDef& t) {
  std::vector<DBZkValueKind> kinds;
  kinds.reserve(t.fields.size());
  for (const auto& f : t.fields) {
    DBZkValueKind k = ValueClassKind(f.kind);
    if (k == VK_EMPTY) return nullptr;
    kinds.push_back(k);
  }
  for (const auto& s : shapes) {
    if (s->kinds == kinds) return s.get();
  }
  auto shape = std::make_unique<DBZkRowShape>();
  for (size_t k = 0; k < kinds.size(); ++k) {
    if (kinds[k] == VK_STRING || kinds[k] == VK_BLOB) shape->sized.push_back(k);
  }
  shape->kinds = std::move(kinds);
  shapes.push_back(std::move(shape));
  return shapes.back().get();
}

void DBZkBaseCore::TakeRow(const DBZkRowShape* shape, std::vector<mosa::VValue*>* row) {
  while (!rowPool.empty()) {
    auto& kept = rowPool.back();
    if (kept.first == shape) {
      rowPoolValues -= kept.second.size();
      row->swap(kept.second);
      rowPool.pop_back();
      return;
    }
    // Rows of another shape: walks of that table are over.
    rowPoolValues -= kept.second.size();
    for (mosa::VValue* v : kept.second) delete v;
    rowPool.pop_back();
  }
  row->clear();
  row->reserve(shape->kinds.size());
  for (DBZkValueKind k : shape->kinds) row->push_back(NewValueForKind(k));
}

void DBZkBaseCore::GiveBackRow(const DBZkRowShape* shape, std::vector<mosa::VValue*>* row) {
  if (row->empty()) return;
  if (!shape || rowPoolValues + row->size() > kKeepPoolValues) {
    for (mosa::VValue* v : *row) delete v;
    row->clear();
    return;
  }
  for (size_t k : shape->sized) {
    mosa::VValue* v = (*row)[k];
    if (shape->kinds[k] == VK_STRING) {
      if (static_cast<mosa::VString*>(v)->GetLength() > kKeepPoolUnits) v->Clear();
    } else if (static_cast<mosa::VBlob*>(v)->GetSize() > kKeepPoolUnits) {
      v->Clear();
    }
  }
  rowPoolValues += row->size();
  rowPool.emplace_back(shape, std::move(*row));
  row->clear();
}

CDBZkRecord* DBZkBaseCore::NewRecordObject(CDBZkTable* t, CDBZkBaseContext* ctx) {
  if (recordPool.empty()) return new CDBZkRecord(t, ctx);
  CDBZkRecord* r = recordPool.back();
  recordPool.pop_back();
  r->Reuse(t, ctx);
  return r;
}

CDBZkTable* DBZkBaseCore::Table(int32_t n) {
  return (n >= 1 && size_t(n) <= tables.size()) ? tables[size_t(n - 1)] : nullptr;
}

CDBZkField* DBZkBaseCore::Field(int32_t table, int32_t n) {
  auto it = fields.find({table, n});
  return it == fields.end() ? nullptr : it->second;
}

CDBZkIndex* DBZkBaseCore::Index(int32_t n) {
  auto it = indexes.find(n);
  return it == indexes.end() ? nullptr : it->second;
}

CDBZkBaseContext* DBZkBaseCore::RangeHolder(int32_t table, int32_t recno) const {
  auto it = heldRanges.upper_bound({table, recno});
  if (it == heldRanges.begin()) return nullptr;
  --it;
  return it->first.first == table && it->second.last >= recno ? it->second.owner : nullptr;
}

void DBZkBaseCore::HoldInRange(CDBZkBaseContext* ctx, int32_t table, int32_t recno) {
  if (RangeHolder(table, recno) == ctx) return;
  auto it = heldRanges.upper_bound({table, recno});
  if (it != heldRanges.begin()) {
    auto p = std::prev(it);
    if (p->first.first == table && p->second.owner == ctx && p->second.last == recno - 1) {
      p->second.last = recno;
      return;
    }
  }
  heldRanges.emplace(std::make_pair(table, recno), HeldRange{recno, ctx});
}

bool DBZkBaseCore::TryLock(CDBZkBaseContext* ctx, int32_t table, int32_t recno, bool holdForTransaction) {
  CDBZkBaseContext* ranged = heldRanges.empty() ? nullptr : RangeHolder(table, recno);
  if (ranged != nullptr && ranged != ctx) return false;
  DBZkLock& l = locks[{table, recno}];
  if (l.owner != nullptr && l.owner != ctx) return false;
  l.owner = ctx;
  ++l.count;
  if (holdForTransaction || ranged == ctx) l.txnHold = true;
  return true;
}

void DBZkBaseCore::Unlock(CDBZkBaseContext* ctx, int32_t table, int32_t recno) {
  auto it = locks.find({table, recno});
  if (it == locks.end() || it->second.owner != ctx) return;
  if (it->second.count > 0) --it->second.count;
  if (it->second.count > 0) return;
  // Held to the end of the transaction with no record object left: kept as part of a range.
  if (it->second.txnHold) HoldInRange(ctx, table, recno);
  locks.erase(it);
}

void DBZkBaseCore::HoldForTransaction(CDBZkBaseContext* ctx, int32_t table, int32_t recno) {
  auto it = locks.find({table, recno});
  if (it != locks.end()) {
    if (it->second.owner == ctx) it->second.txnHold = true;
    return;
  }
  CDBZkBaseContext* ranged = heldRanges.empty() ? nullptr : RangeHolder(table, recno);
  if (ranged == nullptr) HoldInRange(ctx, table, recno);
}

void DBZkBaseCore::ReleaseTransactionHolds(CDBZkBaseContext* ctx) {
  for (auto it = locks.begin(); it != locks.end();) {
    if (it->second.owner == ctx && it->second.txnHold) {
      it->second.txnHold = false;
      if (it->second.count == 0) {
        it = locks.erase(it);
        continue;
      }
    }
    ++it;
  }
  for (auto it = heldRanges.begin(); it != heldRanges.end();) {
    if (it->second.owner == ctx) it = heldRanges.erase(it);
    else ++it;
  }
}

void DBZkBaseCore::ReleaseAllLocks(CDBZkBaseContext* ctx) {
  for (auto it = locks.begin(); it != locks.end();) {
    if (it->second.owner == ctx) it = locks.erase(it);
    else ++it;
  }
  for (auto it = heldRanges.begin(); it != heldRanges.end();) {
    if (it->second.owner == ctx) it = heldRanges.erase(it);
    else ++it;
  }
}

CDBZkBaseContext* DBZkBaseCore::LockHolder(int32_t table, int32_t recno) const {
  auto it = locks.find({table, recno});
  if (it != locks.end()) return it->second.owner;
  return heldRanges.empty() ? nullptr : RangeHolder(table, recno);
}

bool DBZkBaseCore::OtherHoldsInTable(CDBZkBaseContext* ctx, int32_t table) const {
  for (const auto& kv : locks) {
    if (kv.first.first == table && kv.second.owner != ctx) return true;
  }
  for (const auto& kv : heldRanges) {
    if (kv.first.first == table && kv.second.owner != ctx) return true;
  }
  return false;
}

}  // namespace dbmg
