// Records: field values, modification stamps, save with undo entries, lock release.
#include "platform/dbmg/core/DBZkBaseCore.h"
#include "platform/dbmg/core/DBZkCallbacks.h"
#include "platform/dbmg/core/DBZkValues.h"

namespace dbmg {

namespace {
VError Report(VError* err, VError e) {
  if (err) *err = e;
  if (e != VE_OK) PushDBZkError(e);
  return e;
}
}  // namespace

CDBZkRecord::CDBZkRecord(CDBZkTable* t, CDBZkBaseContext* ctx)
    : fTable(t), fContext(ctx), fTableNumber(t->GetTableNumber()) {
  fContext->Retain();
}

CDBZkRecord::~CDBZkRecord() {
  if (fHoldsLock || fShape) {
    DBZkBaseCore* c = fTable->GetOwner()->Core();
    std::lock_guard<std::recursive_mutex> g(c->mutex);
    if (fHoldsLock) c->Unlock(fContext, fTableNumber, fRecno);
    DropValues(c);
  } else {
    DropValues(nullptr);
  }
  if (fContext) fContext->Release();
}

void CDBZkRecord::DropValues(DBZkBaseCore* c) {
  if (fShape && fCells.empty() && c) c->GiveBackRow(fShape, &fValues);
  else GiveBackRecord(std::move(fCells), fValues);
  fValues.clear();
  fCells.clear();
  fShape = nullptr;
}

void CDBZkRecord::DoOnRefCountZero() const {
#ifndef ZK_SANITIZE
  if (fShape) {
    auto* self = const_cast<CDBZkRecord*>(this);
    DBZkBaseCore* c = fTable->GetOwner()->Core();
    CDBZkBaseContext* ctx = fContext;
    bool kept = false;
    {
      std::lock_guard<std::recursive_mutex> g(c->mutex);
      if (fHoldsLock) c->Unlock(fContext, fTableNumber, fRecno);
      self->fHoldsLock = false;
      bool keepRow = fShape && fCells.empty() && c->recordPool.size() < DBZkBaseCore::kKeepPoolRecords;
      if (!keepRow) self->DropValues(c);
      if (c->recordPool.size() < DBZkBaseCore::kKeepPoolRecords) {
        // Kept with its row of values: the next walked record swaps it for the row it reads.
        self->fContext = nullptr;
        self->fModified.clear();
        self->fStamps.clear();
        c->recordPool.push_back(self);
        kept = true;
      }
    }
    if (kept) {
      // Last: the context may hold the last reference to the base, whose end frees the kept records.
      ctx->Release();
      return;
    }
  }
#endif
  delete this;
}

void CDBZkRecord::Reuse(CDBZkTable* t, CDBZkBaseContext* ctx) {
  Retain();  // from no reference back to one
  fTable = t;
  fContext = ctx;
  fContext->Retain();
  fTableNumber = t->GetTableNumber();
  fRecno = -3;
  fNew = true;
  fReadOnly = false;
  fHoldsLock = false;
  fOnStack = false;
}

bool CDBZkRecord::IsModified() const {
  if (fNew) return true;
  for (uint8_t m : fModified) if (m) return true;
  return false;
}

bool CDBZkRecord::IsFieldModified(int32_t field) const {
  return field >= 1 && size_t(field) <= fModified.size() && fModified[size_t(field - 1)];
}

int16_t CDBZkRecord::GetFieldStamp(int32_t field) const {
  return (field >= 1 && size_t(field) <= fStamps.size()) ? fStamps[size_t(field - 1)] : 0;
}

void CDBZkRecord::TouchField(int32_t field) {
  if (field < 1 || size_t(field) > FieldCount() || fReadOnly) return;
  // Flags and stamps are made on the first change: most loaded records are only read.
  if (fModified.size() < FieldCount()) {
    fModified.resize(FieldCount(), 0);
    fStamps.resize(FieldCount(), 0);
  }
  fModified[size_t(field - 1)] = 1;
  int16_t& s = fStamps[size_t(field - 1)];
  s = int16_t(uint16_t(s) + 1);  // wraps like a 16-bit counter
}

mosa::VValue* CDBZkRecord::MakeFieldValue(int32_t field, bool forUpdate, VError* err) {
  size_t i = size_t(field - 1);
  if (field >= 1 && size_t(field) > FieldCount()) {
    // A field added to the table since the record was loaded: null until set.
    DBZkBaseCore* c = fTable->GetOwner()->Core();
    std::lock_guard<std::recursive_mutex> g(c->mutex);
    const DBZkTableDef* t = c->cat.Table(fTableNumber);
    if (t && size_t(field) <= t->fields.size()) EnsureCells(*t);
  }
  if (field < 1 || size_t(field) > FieldCount()) return Report(err, DBZkError(kErrBadArgument)), nullptr;
  if (forUpdate && fReadOnly) return Report(err, DBZkError(kErrRecordReadOnly)), nullptr;
  if (fValues.size() < fCells.size()) fValues.resize(fCells.size(), nullptr);
  if (!fValues[i]) {
    fValues[i] = TakeValueForKind(fCells[i].GetValueKind());
    if (!fValues[i]) return Report(err, DBZkError(kErrNotSupported)), nullptr;
    CellIntoValue(fCells[i], fValues[i]);
  }
  if (forUpdate) TouchField(field);
  Report(err, VE_OK);
  return fValues[i];
}

void CDBZkRecord::EnsureCells(const DBZkTableDef& t) {
  fShape = nullptr;  // the values are now given back one by one
  if (fCells.empty() && !fValues.empty()) {
    TakeRowCells(t, &fCells);
  } else {
    while (fCells.size() < t.fields.size()) fCells.emplace_back(DBZkValueKind(t.fields[fCells.size()].kind));
  }
  if (fCells.size() < fValues.size()) {
    // Not expected (fields are never taken out of a table): the record keeps what it had.
    for (size_t i = fCells.size(); i < fValues.size(); ++i) fCells.emplace_back(fValues[i]->GetValueKind());
  }
  if (fValues.size() < fCells.size()) fValues.resize(fCells.size(), nullptr);
}

VError CDBZkRecord::CurrentCells(std::vector<DBZkCell>* out) const {
  *out = fCells;
  if (out->empty() && !fValues.empty()) {
    DBZkBaseCore* c = fTable->GetOwner()->Core();
    std::lock_guard<std::recursive_mutex> g(c->mutex);
    const DBZkTableDef* t = c->cat.Table(fTableNumber);
    for (size_t i = 0; i < fValues.size(); ++i) {
      out->emplace_back(t && i < t->fields.size() ? DBZkValueKind(t->fields[i].kind) : fValues[i]->GetValueKind());
    }
  }
  for (size_t i = 0; i < fValues.size() && i < out->size(); ++i) {
    if (!fValues[i]) continue;
    VError e = ValueIntoCell(fValues[i], &(*out)[i]);
    if (e != VE_OK) return e;
  }
  return VE_OK;
}

VError CDBZkRecord::SyncValues(const DBZkTableDef& t) {
  EnsureCells(t);
  for (size_t i = 0; i < fValues.size() && i < fCells.size(); ++i) {
    if (!fValues[i]) continue;
    VError e = ValueIntoCell(fValues[i], &fCells[i]);
    if (e != VE_OK) return e;
  }
  return VE_OK;
}

bool CDBZkRecord::Save(VError* err) {
  if (fReadOnly) return Report(err, DBZkError(kErrRecordReadOnly)), false;
  DBZkBaseCore* c = fTable->GetOwner()->Core();
  // The trigger runs first, with nothing locked or open: it may change this record or use others.
  if (IsModified() && c->triggers) {
    int32_t event = fNew ? kTriggerInsert : kTriggerUpdate;
    if (c->triggers->HasTrigger(event, int16_t(fTableNumber))) {
      VError te = c->triggers->ExecuteTrigger(event, this, fContext);
      if (te != VE_OK) return Report(err, te), false;
    }
  }
  c->WaitWhileHeld();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  VError e = c->CheckDataWritable();
  if (e != VE_OK) return Report(err, e), false;
  if (!IsModified()) return Report(err, VE_OK), true;
  const DBZkTableDef* t = c->cat.Table(fTableNumber);
  if ((e = SyncValues(*t)) != VE_OK) return Report(err, e), false;
  for (const auto& f : t->fields) {
    if ((f.flags & kFieldMandatory) && size_t(f.number) <= fCells.size() && fCells[size_t(f.number - 1)].IsNull()) {
      return Report(err, DBZkError(kErrSaveFailed)), false;
    }
  }
  int32_t level = fContext->GetTransactionLevel();
  int32_t recno = fRecno;
  if (fNew && level > 0 && (e = c->ReserveRecno(fTableNumber)) != VE_OK) return Report(err, e), false;
  {
    // Inside a transaction the write joins the context's open backend transaction; one statement.
    DBZkStoreTxn tx(c->dataStore.get(), level > 0 ? fContext->GetID() : 0, false);
    if ((e = tx.Error()) != VE_OK) return Report(err, e), false;
    DBZkUndoEntry u;
    u.context = fContext->GetID();
    u.level = level;
    u.table = fTableNumber;
    if (fNew) {
      if ((e = c->AllocRecno(fTableNumber, &recno)) != VE_OK) return Report(err, e), false;
      e = c->dataStore->InsertRow(c->dataNs, *t, recno, fCells, false);
      u.op = kUndoInsert;
    } else {
      if (level > 0) {
        std::vector<DBZkCell> before;
        bool found = false;
        e = c->dataStore->LoadRow(c->dataNs, *t, recno, &before, &found);
        if (e == VE_OK && !found) e = DBZkError(kErrRecordNotFound);
        u.op = kUndoUpdate;
        u.before = EncodeRowImage(*t, before);
      }
      if (e == VE_OK) e = c->dataStore->UpdateRow(c->dataNs, *t, recno, fCells, fModified);
    }
    u.recno = recno;
    if (e == VE_OK && level > 0) e = c->dataStore->AppendUndo(c->dataNs, u);
    DBZkJournalWriter::Mark mark;
    bool journaled = false;
    if (e == VE_OK) e = c->JournalChange(fContext, fNew ? kJournalCreate : kJournalModify, fTableNumber, recno, &fCells,
                                         &mark, &journaled);
    if (e == VE_OK) e = tx.Commit();
    if (e != VE_OK) return c->JournalRetract(mark, journaled), Report(err, e), false;
    if (journaled && level == 0) DBZkJournalFaults::Reach("data-committed");
  }
  if (fNew) {
    fNew = false;
    fRecno = recno;
    fHoldsLock = c->TryLock(fContext, fTableNumber, recno, level > 0);
  } else if (level > 0) {
    c->HoldForTransaction(fContext, fTableNumber, recno);
  }
  std::fill(fModified.begin(), fModified.end(), 0);
  Report(err, VE_OK);
  return true;
}

CDBZkRecord* CDBZkRecord::Clone() const {
  // A copy of the values, read-only: it holds no lock of its own.
  CDBZkRecord* r = new CDBZkRecord(fTable, fContext);
  r->fRecno = fRecno;
  r->fNew = fNew;
  r->fReadOnly = true;
  CurrentCells(&r->fCells);
  r->fModified = fModified;
  r->fStamps = fStamps;
  return r;
}

CDBZkRecord* CDBZkRecord::CopyForStack() const {
  CDBZkRecord* r = new CDBZkRecord(fTable, fContext);
  r->fRecno = fRecno;
  r->fNew = fNew;
  r->fReadOnly = fReadOnly;
  r->fOnStack = true;
  CurrentCells(&r->fCells);
  r->fModified = fModified;
  r->fStamps = fStamps;
  if (fHoldsLock) {
    DBZkBaseCore* c = fTable->GetOwner()->Core();
    std::lock_guard<std::recursive_mutex> g(c->mutex);
    r->fHoldsLock = c->TryLock(fContext, fTableNumber, fRecno);  // same owner: one more hold
  }
  return r;
}

VError CDBZkRecord::HandOverTo(CDBZkRecord* dest) {
  if (!dest || dest == this || dest->fTable != fTable) return Report(nullptr, DBZkError(kErrBadArgument));
  std::vector<DBZkCell> cells;
  VError e = CurrentCells(&cells);
  if (e != VE_OK) return Report(nullptr, e);
  DBZkBaseCore* c = fTable->GetOwner()->Core();
  {
    std::lock_guard<std::recursive_mutex> g(c->mutex);
    if (dest->fHoldsLock) c->Unlock(dest->fContext, dest->fTableNumber, dest->fRecno);
    dest->fHoldsLock = false;
    // The hold moves when both work for the same context; otherwise dest takes its own.
    if (fHoldsLock && dest->fContext != fContext) {
      c->Unlock(fContext, fTableNumber, fRecno);
      dest->fHoldsLock = c->TryLock(dest->fContext, fTableNumber, fRecno);
    } else {
      dest->fHoldsLock = fHoldsLock;
    }
  }
  {
    std::lock_guard<std::recursive_mutex> g(c->mutex);
    dest->DropValues(c);
  }
  dest->fCells = std::move(cells);
  dest->fRecno = fRecno;
  dest->fNew = fNew;
  dest->fReadOnly = fReadOnly || (!fNew && !dest->fHoldsLock && fHoldsLock);
  dest->fModified = fModified;
  dest->fStamps = fStamps;
  fHoldsLock = false;
  fReadOnly = true;
  return VE_OK;
}

}  // namespace dbmg
