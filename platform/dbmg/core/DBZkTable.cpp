// Tables, fields, indexes, relations and sequences: catalogue access and record operations.
#include <climits>

#include "platform/dbmg/core/DBZkBaseCore.h"
#include "platform/dbmg/core/DBZkCallbacks.h"
#include "platform/dbmg/core/DBZkValues.h"

namespace dbmg {

namespace {

template <class T>
T* Retained(T* p) {
  if (p) p->Retain();
  return p;
}

VError Report(VError* err, VError e) {
  if (err) *err = e;
  if (e != VE_OK) PushDBZkError(e);
  return e;
}

// The context must belong to the table's base.
VError CheckContext(DBZkBaseCore* core, CDBZkBase* base, CDBZkBaseContext* ctx) {
  if (!ctx || ctx->GetOwnerBase() != base) return DBZkError(kErrBadArgument);
  return core->CheckData();
}

}  // namespace

// Table: catalogue

std::u16string CDBZkTable::GetName() const {
  std::lock_guard<std::recursive_mutex> g(fBase->Core()->mutex);
  const DBZkTableDef* t = fBase->Core()->cat.Table(fNumber);
  return t ? t->name : std::u16string();
}

VError CDBZkTable::SetName(const std::u16string& name) {
  DBZkBaseCore* c = fBase->Core();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  if (!c->CatalogueWritable() || c->structureBase) return DBZkError(kErrFileNotWritable);
  CDBZkManager* mgr = CDBZkManager::New();
  VError e = mgr->CheckTableName(name, fBase, this);
  mgr->Release();
  if (e != VE_OK) return e;
  DBZkTableDef* t = c->cat.Table(fNumber);
  std::u16string old = t->name;
  t->name = name;
  if ((e = c->SaveCatalogue(0)) != VE_OK) t->name = old;
  else c->TouchDefinition(fNumber, 0);
  return e;
}

int32_t CDBZkTable::GetDefinitionStamp() const {
  DBZkBaseCore* c = fBase->Core();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  auto it = c->tableStamps.find(fNumber);
  return it == c->tableStamps.end() ? 0 : it->second;
}

DBZkUUID CDBZkTable::GetUUID() const {
  std::lock_guard<std::recursive_mutex> g(fBase->Core()->mutex);
  const DBZkTableDef* t = fBase->Core()->cat.Table(fNumber);
  return t ? t->uuid : DBZkUUID{};
}

std::vector<uint8_t> CDBZkTable::GetExtraPropertiesData() const {
  std::lock_guard<std::recursive_mutex> g(fBase->Core()->mutex);
  const DBZkTableDef* t = fBase->Core()->cat.Table(fNumber);
  return t ? t->props : std::vector<uint8_t>();
}

VError CDBZkTable::SetExtraPropertiesData(const std::vector<uint8_t>& bag) {
  DBZkBaseCore* c = fBase->Core();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  if (!c->CatalogueWritable()) return DBZkError(kErrFileNotWritable);
  DBZkTableDef* t = c->cat.Table(fNumber);
  std::vector<uint8_t> old = t->props;
  t->props = bag;
  VError e = c->SaveCatalogue(0);
  if (e != VE_OK) t->props = old;
  else c->TouchDefinition(fNumber, 0);
  return e;
}

int64_t CDBZkTable::GetTableOption(int32_t option) const {
  std::lock_guard<std::recursive_mutex> g(fBase->Core()->mutex);
  auto it = fOptions.find(option);
  return it == fOptions.end() ? 0 : it->second;
}

void CDBZkTable::SetTableOption(int32_t option, int64_t value) {
  std::lock_guard<std::recursive_mutex> g(fBase->Core()->mutex);
  fOptions[option] = value;
}

int32_t CDBZkTable::CountFields() const {
  std::lock_guard<std::recursive_mutex> g(fBase->Core()->mutex);
  const DBZkTableDef* t = fBase->Core()->cat.Table(fNumber);
  return t ? int32_t(t->fields.size()) : 0;
}

CDBZkField* CDBZkTable::RetainField(int32_t n, VError* err) {
  std::lock_guard<std::recursive_mutex> g(fBase->Core()->mutex);
  CDBZkField* f = fBase->Core()->Field(fNumber, n);
  Report(err, f ? VE_OK : DBZkError(kErrBadArgument));
  return Retained(f);
}

CDBZkField* CDBZkTable::RetainFieldByName(const std::u16string& name) {
  DBZkBaseCore* c = fBase->Core();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  const DBZkTableDef* t = c->cat.Table(fNumber);
  if (!t) return nullptr;
  for (const auto& f : t->fields) {
    if (f.name == name) return Retained(c->Field(fNumber, f.number));
  }
  return nullptr;
}

CDBZkField* CDBZkTable::AddField(const std::u16string& name, DBZkValueKind kind, int32_t width, uint32_t flags,
                                 VError* err) {
  DBZkBaseCore* c = fBase->Core();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  if (c->structureBase) return Report(err, DBZkError(kErrNotSupported)), nullptr;
  if (!c->CatalogueWritable()) return Report(err, DBZkError(kErrFileNotWritable)), nullptr;
  kind = StoredFieldKind(kind);
  bool subtable = kind == VK_SUBTABLE || kind == VK_SUBTABLE_KEY;
  if ((!IsStorableKind(kind) && !subtable) || width < 0) return Report(err, DBZkError(kErrBadArgument)), nullptr;
  CDBZkManager* mgr = CDBZkManager::New();
  VError e = mgr->CheckFieldName(name, this, nullptr);
  mgr->Release();
  if (e != VE_OK) return Report(err, e), nullptr;
  DBZkTableDef* t = c->cat.Table(fNumber);
  // Refused before anything is written when a file could not hold it.
  int32_t most = c->catStore->MaxFieldsPerTable();
  if (c->dataStore && c->dataStore->MaxFieldsPerTable() < most) most = c->dataStore->MaxFieldsPerTable();
  if (int64_t(t->fields.size()) >= most) return Report(err, DBZkError(kErrTooManyFields)), nullptr;
  DBZkFieldDef f;
  f.number = int32_t(t->fields.size()) + 1;
  f.name = name;
  f.kind = kind;
  f.width = width;
  f.flags = flags & (kFieldUnique | kFieldMandatory);
  f.uuid = NewDBZkUUID();
  t->fields.push_back(f);
  size_t indexCount = c->cat.indexes.size();
  if (flags & (kFieldUnique | kFieldIndexed)) {
    DBZkIndexDef i;
    i.number = c->cat.indexes.empty() ? 1 : c->cat.indexes.back().number + 1;
    i.table = fNumber;
    i.unique = (flags & kFieldUnique) != 0;
    i.fields = {f.number};
    i.uuid = NewDBZkUUID();
    c->cat.indexes.push_back(i);
  }
  e = c->SaveCatalogue(fNumber);
  if (e != VE_OK) {
    t->fields.pop_back();
    c->cat.indexes.resize(indexCount);
    return Report(err, e), nullptr;
  }
  fBase->AddCatalogueObjects(fNumber);
  c->TouchDefinition(fNumber, f.number);
  Report(err, VE_OK);
  return Retained(c->Field(fNumber, f.number));
}

CDBZkIndex* CDBZkTable::CreateIndexOnOneField(CDBZkField* f, int32_t kind, bool unique, const std::u16string& name,
                                              VError* err) {
  return CreateIndexOnMultipleFields({f}, kind, unique, name, err);
}

CDBZkIndex* CDBZkTable::CreateIndexOnMultipleFields(const std::vector<CDBZkField*>& fields, int32_t kind,
                                                    bool unique, const std::u16string& name, VError* err) {
  DBZkBaseCore* c = fBase->Core();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  if (fields.empty()) return Report(err, DBZkError(kErrBadArgument)), nullptr;
  std::vector<int32_t> nums;
  for (CDBZkField* f : fields) {
    if (!f || f->GetOwner() != this) return Report(err, DBZkError(kErrBadArgument)), nullptr;
    nums.push_back(f->GetFieldNumber());
  }
  // The same fields already indexed: that index answers.
  for (const auto& i : c->cat.indexes) {
    if (i.table == fNumber && i.fields == nums && i.unique == unique) {
      Report(err, VE_OK);
      return Retained(c->Index(i.number));
    }
  }
  if (!c->CatalogueWritable()) return Report(err, DBZkError(kErrFileNotWritable)), nullptr;
  DBZkIndexDef i;
  i.number = c->cat.indexes.empty() ? 1 : c->cat.indexes.back().number + 1;
  i.table = fNumber;
  i.name = name;
  i.kind = int16_t(kind);
  i.unique = unique;
  i.fields = nums;
  i.uuid = NewDBZkUUID();
  c->cat.indexes.push_back(i);
  VError e = c->SaveCatalogue(fNumber);
  if (e != VE_OK) {
    c->cat.indexes.pop_back();  // SaveCatalogue left both files as they were
    return Report(err, e), nullptr;
  }
  fBase->AddCatalogueObjects(fNumber);
  Report(err, VE_OK);
  return Retained(c->Index(i.number));
}

CDBZkField* CDBZkTable::GetRecordNumberColumn() {
  if (!fRecordNumberColumn) fRecordNumberColumn = mosa::VRefPtr<CDBZkField>(new CDBZkField(this, 0));
  return fRecordNumberColumn.Get();
}

CDBZkSequence* CDBZkTable::RetainSequence(VError* err) {
  Report(err, VE_OK);
  return new CDBZkSequence(this);
}

std::vector<mosa::VRefPtr<CDBZkRelation>> CDBZkTable::GetManyToOneRelations() const {
  DBZkBaseCore* c = fBase->Core();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  std::vector<mosa::VRefPtr<CDBZkRelation>> out;
  for (const auto& r : c->cat.relations) {
    auto it = c->relations.find(r.number);
    if (r.sourceTable == fNumber && it != c->relations.end()) out.push_back(mosa::VRefPtr<CDBZkRelation>::Retained(it->second));
  }
  return out;
}

std::vector<mosa::VRefPtr<CDBZkRelation>> CDBZkTable::GetOneToManyRelations() const {
  DBZkBaseCore* c = fBase->Core();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  std::vector<mosa::VRefPtr<CDBZkRelation>> out;
  for (const auto& r : c->cat.relations) {
    auto it = c->relations.find(r.number);
    if (r.destTable == fNumber && it != c->relations.end()) out.push_back(mosa::VRefPtr<CDBZkRelation>::Retained(it->second));
  }
  return out;
}

// Table: data

int64_t CDBZkTable::CountRecords(CDBZkBaseContext* ctx, VError* err) {
  DBZkBaseCore* c = fBase->Core();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  VError e = CheckContext(c, fBase, ctx);
  if (e != VE_OK) return Report(err, e), 0;
  int64_t n = 0;
  std::lock_guard<std::recursive_mutex> sg(c->dataStore->Mutex());
  e = c->dataStore->CountRows(c->dataNs, fNumber, &n);
  Report(err, e);
  return n;
}

CDBZkRecord* CDBZkTable::LoadRecord(int32_t recno, bool lock, CDBZkBaseContext* ctx, VError* err) {
  std::lock_guard<std::recursive_mutex> g(fBase->Core()->mutex);
  return LoadRecordLocked(recno, lock, ctx, err);
}

CDBZkRecord* CDBZkTable::LoadRecordLocked(int32_t recno, bool lock, CDBZkBaseContext* ctx, VError* err) {
  DBZkBaseCore* c = fBase->Core();
  VError e = CheckContext(c, fBase, ctx);
  if (e != VE_OK) return Report(err, e), nullptr;
  if (recno < 0) return Report(err, DBZkError(kErrRecordNotFound)), nullptr;
  const DBZkTableDef* t = c->cat.Table(fNumber);
  CDBZkRecord* r = c->NewRecordObject(this, ctx);
  bool found = false;
  if (c->TakeCachedRow(fNumber, recno, &r->fCells, &r->fValues, &r->fShape)) {
    found = true;
  } else {
    r->DropValues(c);  // a kept record's row: the row is read as cells
    // The row an index lookup just read, else from the file.
    if (c->TakeKeyRow(fNumber, recno, &r->fCells)) {
      found = true;
    } else {
      std::lock_guard<std::recursive_mutex> sg(c->dataStore->Mutex());
      e = c->dataStore->LoadRow(c->dataNs, *t, recno, &r->fCells, &found);
    }
  }
  if (e != VE_OK || !found) {
    r->Release();
    return Report(err, e != VE_OK ? e : DBZkError(kErrRecordNotFound)), nullptr;
  }
  r->fRecno = recno;
  r->fNew = false;
  if (lock && !c->dataStore->IsReadOnly() && c->TryLock(ctx, fNumber, recno)) {
    r->fHoldsLock = true;
  } else {
    r->fReadOnly = true;
  }
  Report(err, VE_OK);
  return r;
}

CDBZkRecord* CDBZkTable::NewRecord(CDBZkBaseContext* ctx, VError* err) {
  DBZkBaseCore* c = fBase->Core();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  VError e = CheckContext(c, fBase, ctx);
  if (e == VE_OK) e = c->CheckDataWritable();
  if (e != VE_OK) return Report(err, e), nullptr;
  const DBZkTableDef* t = c->cat.Table(fNumber);
  CDBZkRecord* r = new CDBZkRecord(this, ctx);
  for (const auto& f : t->fields) r->fCells.emplace_back(DBZkValueKind(f.kind));
  Report(err, VE_OK);
  return r;
}

VError CDBZkTable::DeleteRecord(int32_t recno, CDBZkBaseContext* ctx) {
  DBZkBaseCore* c = fBase->Core();
  if (c->triggers && ctx && c->triggers->HasTrigger(kTriggerDelete, int16_t(fNumber))) {
    // The trigger sees the record and runs with nothing locked or open.
    VError le = VE_OK;
    mosa::VRefPtr<CDBZkRecord> r(LoadRecord(recno, false, ctx, &le));
    if (!r) return le;
    if ((le = c->triggers->ExecuteTrigger(kTriggerDelete, r.Get(), ctx)) != VE_OK) return le;
  }
  c->WaitWhileHeld();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  VError e = CheckContext(c, fBase, ctx);
  if (e == VE_OK) e = c->CheckDataWritable();
  if (e != VE_OK) return e;
  CDBZkBaseContext* holder = c->LockHolder(fNumber, recno);
  if (holder && holder != ctx) return DBZkError(kErrRecordNotDeleted);
  const DBZkTableDef* t = c->cat.Table(fNumber);
  int32_t level = ctx->GetTransactionLevel();
  DBZkStoreTxn tx(c->dataStore.get(), level > 0 ? ctx->GetID() : 0);
  if (tx.Error() != VE_OK) return tx.Error();
  if (level > 0) {
    std::vector<DBZkCell> before;
    bool found = false;
    e = c->dataStore->LoadRow(c->dataNs, *t, recno, &before, &found);
    if (e != VE_OK) return e;
    if (!found) return DBZkError(kErrRecordNotFound);
    DBZkUndoEntry u;
    u.context = ctx->GetID();
    u.level = level;
    u.table = fNumber;
    u.recno = recno;
    u.op = kUndoDelete;
    u.before = EncodeRowImage(*t, before);
    if ((e = c->dataStore->AppendUndo(c->dataNs, u)) != VE_OK) return e;
  }
  bool existed = false;
  e = c->dataStore->DeleteRow(c->dataNs, fNumber, recno, &existed);
  if (e != VE_OK) return e;
  if (!existed) return DBZkError(kErrRecordNotFound);
  // Record the next number so that a deleted last number is never given again.
  if ((e = c->dataStore->WriteNextRecordNumber(c->dataNs, fNumber, c->NextRecno(fNumber))) != VE_OK) return e;
  DBZkJournalWriter::Mark mark;
  bool journaled = false;
  if ((e = c->JournalChange(ctx, kJournalDelete, fNumber, recno, nullptr, &mark, &journaled)) != VE_OK) return e;
  if ((e = tx.Commit()) != VE_OK) return c->JournalRetract(mark, journaled), e;
  if (level > 0) c->HoldForTransaction(ctx, fNumber, recno);
  return VE_OK;
}

CDBZkSelection* CDBZkTable::SelectAllRecords(CDBZkBaseContext* ctx, VError* err) {
  DBZkBaseCore* c = fBase->Core();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  VError e = CheckContext(c, fBase, ctx);
  if (e != VE_OK) return Report(err, e), nullptr;
  CDBZkSelection* s = new CDBZkSelection(this);
  {
    std::lock_guard<std::recursive_mutex> sg(c->dataStore->Mutex());
    e = c->dataStore->RecordNumbers(c->dataNs, fNumber, &s->fRecords);
  }
  if (e != VE_OK) {
    s->Release();
    return Report(err, e), nullptr;
  }
  Report(err, VE_OK);
  return s;
}

CDBZkSelection* CDBZkTable::NewSelection(int32_t) { return new CDBZkSelection(this); }

CDBZkSet* CDBZkTable::NewSet() { return new CDBZkSet(this); }

int32_t CDBZkTable::GetRecordNumberLimit() const {
  DBZkBaseCore* c = fBase->Core();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  return c->NextRecno(fNumber);
}

VError CDBZkTable::GetLockInfo(int32_t recno, CDBZkBaseContext* ctx, int32_t* state, mosa::VValueBag** bag) {
  DBZkBaseCore* c = fBase->Core();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  if (state) *state = kLockNone;
  if (bag) *bag = nullptr;
  CDBZkBaseContext* holder = c->LockHolder(fNumber, recno);
  if (!holder) return VE_OK;
  if (state) *state = holder == ctx ? kLockBySelf : kLockByOther;
  if (bag) *bag = holder->GetExtraData()->RetainInfoBag();
  return VE_OK;
}

VError CDBZkTable::Truncate(CDBZkBaseContext* ctx, DBZkProgress* progress) {
  DBZkBaseCore* c = fBase->Core();
  c->WaitWhileHeld();
  std::unique_lock<std::recursive_mutex> g(c->mutex);
  VError e = CheckContext(c, fBase, ctx);
  if (e == VE_OK) e = c->CheckDataWritable();
  if (e != VE_OK) return e;
  if (c->OtherHoldsInTable(ctx, fNumber)) return DBZkError(kErrRecordNotDeleted);
  if (ctx->GetTransactionLevel() > 0) {
    // Inside a transaction every row goes through the undo log.
    g.unlock();
    CDBZkSelection* all = SelectAllRecords(ctx, &e);
    if (!all) return e;
    e = all->DeleteRecords(ctx, nullptr, progress);
    all->Release();
    return e;
  }
  DBZkStoreTxn tx(c->dataStore.get());
  if (tx.Error() != VE_OK) return tx.Error();
  if ((e = c->dataStore->WriteNextRecordNumber(c->dataNs, fNumber, c->NextRecno(fNumber))) != VE_OK) return e;
  if ((e = c->dataStore->DeleteAllRows(c->dataNs, fNumber)) != VE_OK) return e;
  DBZkJournalWriter::Mark mark;
  bool journaled = false;
  if ((e = c->JournalChange(ctx, kJournalTruncate, fNumber, -1, nullptr, &mark, &journaled)) != VE_OK) return e;
  if ((e = tx.Commit()) != VE_OK) c->JournalRetract(mark, journaled);
  return e;
}

// Fields

namespace {
const DBZkFieldDef* FieldDef(CDBZkTable* t, int32_t n) {
  const DBZkTableDef* td = t->GetOwner()->Core()->cat.Table(t->GetTableNumber());
  return td ? td->Field(n) : nullptr;
}
}  // namespace

std::u16string CDBZkField::GetName() const {
  std::lock_guard<std::recursive_mutex> g(fTable->GetOwner()->Core()->mutex);
  const DBZkFieldDef* f = FieldDef(fTable, fNumber);
  return f ? f->name : std::u16string();
}

DBZkValueKind CDBZkField::GetValueKind() const {
  std::lock_guard<std::recursive_mutex> g(fTable->GetOwner()->Core()->mutex);
  const DBZkFieldDef* f = FieldDef(fTable, fNumber);
  return f ? ReportedFieldKind(f->kind) : VK_EMPTY;
}

DBZkValueKind CDBZkField::GetRealKind() const {
  std::lock_guard<std::recursive_mutex> g(fTable->GetOwner()->Core()->mutex);
  const DBZkFieldDef* f = FieldDef(fTable, fNumber);
  return f ? DBZkValueKind(f->kind) : VK_EMPTY;
}

int32_t CDBZkField::GetWidth() const {
  std::lock_guard<std::recursive_mutex> g(fTable->GetOwner()->Core()->mutex);
  const DBZkFieldDef* f = FieldDef(fTable, fNumber);
  return f ? f->width : 0;
}

bool CDBZkField::IsUnique() const {
  std::lock_guard<std::recursive_mutex> g(fTable->GetOwner()->Core()->mutex);
  const DBZkFieldDef* f = FieldDef(fTable, fNumber);
  return f && (f->flags & kFieldUnique);
}

bool CDBZkField::IsMandatory() const {
  std::lock_guard<std::recursive_mutex> g(fTable->GetOwner()->Core()->mutex);
  const DBZkFieldDef* f = FieldDef(fTable, fNumber);
  return f && (f->flags & kFieldMandatory);
}

bool CDBZkField::IsIndexed() const {
  DBZkBaseCore* c = fTable->GetOwner()->Core();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  for (const auto& i : c->cat.indexes) {
    if (i.table == fTable->GetTableNumber() && !i.fields.empty() && i.fields[0] == fNumber) return true;
  }
  return false;
}

DBZkUUID CDBZkField::GetUUID() const {
  std::lock_guard<std::recursive_mutex> g(fTable->GetOwner()->Core()->mutex);
  const DBZkFieldDef* f = FieldDef(fTable, fNumber);
  return f ? f->uuid : DBZkUUID{};
}

std::vector<uint8_t> CDBZkField::GetExtraPropertiesData() const {
  std::lock_guard<std::recursive_mutex> g(fTable->GetOwner()->Core()->mutex);
  const DBZkFieldDef* f = FieldDef(fTable, fNumber);
  return f ? f->props : std::vector<uint8_t>();
}

VError CDBZkField::SetExtraPropertiesData(const std::vector<uint8_t>& bag) {
  DBZkBaseCore* c = fTable->GetOwner()->Core();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  if (!c->CatalogueWritable()) return DBZkError(kErrFileNotWritable);
  DBZkFieldDef* f = &c->cat.Table(fTable->GetTableNumber())->fields[size_t(fNumber - 1)];
  std::vector<uint8_t> old = f->props;
  f->props = bag;
  VError e = c->SaveCatalogue(0);
  if (e != VE_OK) f->props = old;
  else c->TouchDefinition(fTable->GetTableNumber(), fNumber);
  return e;
}

VError CDBZkField::SetName(const std::u16string& name) {
  DBZkBaseCore* c = fTable->GetOwner()->Core();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  if (!c->CatalogueWritable() || c->structureBase) return DBZkError(kErrFileNotWritable);
  CDBZkManager* mgr = CDBZkManager::New();
  VError e = mgr->CheckFieldName(name, fTable, this);
  mgr->Release();
  if (e != VE_OK) return e;
  DBZkFieldDef* f = &c->cat.Table(fTable->GetTableNumber())->fields[size_t(fNumber - 1)];
  std::u16string old = f->name;
  f->name = name;
  if ((e = c->SaveCatalogue(0)) != VE_OK) f->name = old;
  else c->TouchDefinition(fTable->GetTableNumber(), fNumber);
  return e;
}

int32_t CDBZkField::GetDefinitionStamp() const {
  DBZkBaseCore* c = fTable->GetOwner()->Core();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  auto it = c->fieldStamps.find({fTable->GetTableNumber(), fNumber});
  return it == c->fieldStamps.end() ? 0 : it->second;
}

CDBZkIndex* CDBZkField::RetainIndex(int32_t, CDBZkBaseContext*) {
  DBZkBaseCore* c = fTable->GetOwner()->Core();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  for (const auto& i : c->cat.indexes) {
    if (i.table == fTable->GetTableNumber() && i.fields.size() == 1 && i.fields[0] == fNumber) {
      return Retained(c->Index(i.number));
    }
  }
  return nullptr;
}

// Indexes

namespace {
const DBZkIndexDef* IndexDef(DBZkBaseCore* c, int32_t n) {
  for (const auto& i : c->cat.indexes) if (i.number == n) return &i;
  return nullptr;
}
}  // namespace

std::vector<int32_t> CDBZkIndex::GetFields() const {
  DBZkBaseCore* c = fTable->GetOwner()->Core();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  const DBZkIndexDef* i = IndexDef(c, fNumber);
  return i ? i->fields : std::vector<int32_t>();
}

bool CDBZkIndex::IsUnique() const {
  DBZkBaseCore* c = fTable->GetOwner()->Core();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  const DBZkIndexDef* i = IndexDef(c, fNumber);
  return i && i->unique;
}

int32_t CDBZkIndex::FindKey(const std::vector<const mosa::VValue*>& values, VError* err, CDBZkBaseContext* ctx,
                            CDBZkSelection* within) {
  DBZkBaseCore* c = fTable->GetOwner()->Core();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  VError e = CheckContext(c, fTable->GetOwner(), ctx);
  const DBZkIndexDef* idx = IndexDef(c, fNumber);
  if (e == VE_OK && (!idx || idx->fields.size() != values.size())) e = DBZkError(kErrBadArgument);
  if (e != VE_OK) return Report(err, e), -1;
  const DBZkTableDef* t = c->cat.Table(fTable->GetTableNumber());
  // Keys are converted to the indexed fields' kinds.
  std::vector<DBZkCell> key;
  for (size_t k = 0; k < values.size(); ++k) {
    const DBZkFieldDef* f = t->Field(idx->fields[k]);
    key.emplace_back(DBZkValueKind(f->kind));
    if (!values[k] || ValueIntoCell(values[k], &key.back()) != VE_OK) {
      return Report(err, DBZkError(kErrBadArgument)), -1;
    }
  }
  // Text keys with a wildcard are matched here; the others go to the backend's index.
  std::vector<int32_t> exactFields;
  std::vector<DBZkCell> exactKey;
  std::vector<size_t> wild;
  for (size_t k = 0; k < key.size(); ++k) {
    bool text = key[k].GetValueKind() == VK_STRING || key[k].GetValueKind() == VK_TEXT;
    if (text && !key[k].IsNull() && c->intl->HasWildcard(key[k].GetString())) {
      wild.push_back(k);
    } else {
      exactFields.push_back(idx->fields[k]);
      exactKey.push_back(key[k]);
    }
  }
  if (!within && wild.empty()) {
    // The first record of the key, and its row for the load that usually follows, in one read.
    int32_t recno = -1;
    bool hit = false;
    e = c->FindFirstByKey(*t, exactFields, exactKey, &recno, &hit);
    if (e != VE_OK) return Report(err, e), -1;
    Report(err, VE_OK);
    return hit ? recno : -1;
  }
  std::vector<int32_t> found;
  {
    std::lock_guard<std::recursive_mutex> sg(c->dataStore->Mutex());
    if (!exactFields.empty()) {
      e = c->dataStore->FindEqual(c->dataNs, *t, exactFields, exactKey, &found);
    } else {
      e = c->dataStore->RecordNumbers(c->dataNs, t->number, &found);
    }
    for (size_t w : wild) {
      if (e != VE_OK) break;
      std::vector<std::pair<int32_t, DBZkCell>> column;
      e = c->dataStore->ReadColumn(c->dataNs, *t, idx->fields[w], &column);
      std::vector<int32_t> keep;
      size_t j = 0;
      for (int32_t r : found) {
        while (j < column.size() && column[j].first < r) ++j;
        if (j < column.size() && column[j].first == r && !column[j].second.IsNull() &&
            c->intl->Matches(column[j].second.GetString(), key[w].GetString())) {
          keep.push_back(r);
        }
      }
      found.swap(keep);
    }
  }
  if (e != VE_OK) return Report(err, e), -1;
  Report(err, VE_OK);
  if (!within) return found.empty() ? -1 : found.front();
  std::set<int32_t> hits(found.begin(), found.end());
  for (int32_t r : within->RecordNumbers()) {
    if (hits.count(r)) return r;
  }
  return -1;
}

// Relations

namespace {
const DBZkRelationDef* RelationDef(DBZkBaseCore* c, int32_t n) {
  for (const auto& r : c->cat.relations) if (r.number == n) return &r;
  return nullptr;
}
}  // namespace

std::u16string CDBZkRelation::GetName() const {
  std::lock_guard<std::recursive_mutex> g(fBase->Core()->mutex);
  const DBZkRelationDef* r = RelationDef(fBase->Core(), fNumber);
  return r ? r->name : std::u16string();
}

CDBZkField* CDBZkRelation::RetainSource() const {
  std::lock_guard<std::recursive_mutex> g(fBase->Core()->mutex);
  const DBZkRelationDef* r = RelationDef(fBase->Core(), fNumber);
  return r ? Retained(fBase->Core()->Field(r->sourceTable, r->sourceField)) : nullptr;
}

CDBZkField* CDBZkRelation::RetainDestination() const {
  std::lock_guard<std::recursive_mutex> g(fBase->Core()->mutex);
  const DBZkRelationDef* r = RelationDef(fBase->Core(), fNumber);
  return r ? Retained(fBase->Core()->Field(r->destTable, r->destField)) : nullptr;
}

std::vector<uint8_t> CDBZkRelation::GetExtraPropertiesData() const {
  std::lock_guard<std::recursive_mutex> g(fBase->Core()->mutex);
  const DBZkRelationDef* r = RelationDef(fBase->Core(), fNumber);
  return r ? r->props : std::vector<uint8_t>();
}

VError CDBZkRelation::SetExtraPropertiesData(const std::vector<uint8_t>& bag) {
  DBZkBaseCore* c = fBase->Core();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  if (!c->CatalogueWritable()) return DBZkError(kErrFileNotWritable);
  for (auto& r : c->cat.relations) {
    if (r.number != fNumber) continue;
    std::vector<uint8_t> old = r.props;
    r.props = bag;
    VError e = c->SaveCatalogue(0);
    if (e != VE_OK) r.props = old;
    return e;
  }
  return DBZkError(kErrBadArgument);
}

DBZkUUID CDBZkRelation::GetUUID() const {
  std::lock_guard<std::recursive_mutex> g(fBase->Core()->mutex);
  const DBZkRelationDef* r = RelationDef(fBase->Core(), fNumber);
  return r ? r->uuid : DBZkUUID{};
}

// Sequences

CDBZkSequence::CDBZkSequence(CDBZkTable* t) : fTable(t), fBase(t->GetOwner()) { fBase->Retain(); }

CDBZkSequence::~CDBZkSequence() { fBase->Release(); }

int64_t CDBZkSequence::GetNextValue(CDBZkBaseContext* ctx, VError* err) {
  DBZkBaseCore* c = fBase->Core();
  c->WaitWhileHeld();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  VError e = c->CheckDataWritable();
  if (e != VE_OK) return Report(err, e), 0;
  DBZkStoreTxn tx(c->dataStore.get());
  int64_t v = 1;
  bool found = false;
  e = tx.Error();
  if (e == VE_OK) e = c->dataStore->ReadSequence(c->dataNs, fTable->GetTableNumber(), &v, &found);
  if (e == VE_OK && !found) v = 1;
  if (e == VE_OK && v == INT64_MAX) e = DBZkError(kErrSaveFailed);
  if (e == VE_OK) e = c->dataStore->WriteSequence(c->dataNs, fTable->GetTableNumber(), v + 1);
  DBZkJournalWriter::Mark mark;
  bool journaled = false;
  if (e == VE_OK) e = c->JournalSequence(fTable->GetTableNumber(), v + 1, &mark, &journaled);
  if (e == VE_OK && (e = tx.Commit()) != VE_OK) c->JournalRetract(mark, journaled);
  Report(err, e);
  return e == VE_OK ? v : 0;
}

VError CDBZkSequence::SetNextValue(CDBZkBaseContext*, int64_t value) {
  DBZkBaseCore* c = fBase->Core();
  c->WaitWhileHeld();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  VError e = c->CheckDataWritable();
  if (e != VE_OK) return e;
  DBZkStoreTxn tx(c->dataStore.get());
  if (tx.Error() != VE_OK) return tx.Error();
  e = c->dataStore->WriteSequence(c->dataNs, fTable->GetTableNumber(), value);
  DBZkJournalWriter::Mark mark;
  bool journaled = false;
  if (e == VE_OK) e = c->JournalSequence(fTable->GetTableNumber(), value, &mark, &journaled);
  if (e == VE_OK && (e = tx.Commit()) != VE_OK) c->JournalRetract(mark, journaled);
  return e;
}

}  // namespace dbmg
