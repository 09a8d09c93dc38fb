// Bases: data files, catalogue edits, extra properties, contexts and their transactions.
#include <atomic>

#include "platform/dbmg/core/DBZkBaseCore.h"
#include "platform/dbmg/sqlite/DBZkSqliteStore.h"

namespace dbmg {

namespace {
std::atomic<int64_t> gNextContextID{1};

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
}  // namespace

CDBZkContextExtraData::~CDBZkContextExtraData() {
  if (fInfoBag) fInfoBag->Release();
}

mosa::VValueBag* CDBZkContextExtraData::RetainInfoBag() const {
  std::lock_guard<std::mutex> g(fMutex);
  if (fInfoBag) fInfoBag->Retain();
  return fInfoBag;
}

void CDBZkContextExtraData::SetInfoBag(mosa::VValueBag* bag) {
  std::lock_guard<std::mutex> g(fMutex);
  mosa::CopyRefCountable(&fInfoBag, bag);
}

CDBZkBase* CDBZkBase::MakeBase(std::shared_ptr<DBZkBaseCore> core) {
  CDBZkBase* b = new CDBZkBase(std::move(core));
  for (const auto& t : b->fCore->cat.tables) {
    b->fCore->tables.push_back(new CDBZkTable(b, t.number));
    b->AddCatalogueObjects(t.number);
  }
  for (const auto& r : b->fCore->cat.relations) b->fCore->relations[r.number] = new CDBZkRelation(b, r.number);
  return b;
}

void CDBZkBase::AddCatalogueObjects(int32_t table) {
  DBZkBaseCore* c = fCore.get();
  const DBZkTableDef* t = c->cat.Table(table);
  CDBZkTable* tobj = c->Table(table);
  if (!t || !tobj) return;
  for (const auto& f : t->fields) {
    if (!c->Field(table, f.number)) c->fields[{table, f.number}] = new CDBZkField(tobj, f.number);
  }
  for (const auto& i : c->cat.indexes) {
    if (i.table == table && !c->Index(i.number)) c->indexes[i.number] = new CDBZkIndex(tobj, i.number);
  }
}

CDBZkBase::~CDBZkBase() {
  CloseBase(true);
  if (fStructureBase) fStructureBase->Release();
}

bool CDBZkBase::IsStructureBase() const { return fCore->structureBase; }

VError CDBZkBase::CloseBase(bool) {
  std::lock_guard<std::recursive_mutex> g(fCore->mutex);
  if (fCore->closed) return VE_OK;
  VError e = Flush(true);
  fCore->closed = true;
  fCore->journal.reset();
  if (fStructureBase) fStructureBase->CloseBase(true);
  // Stores close when their last user goes; records still held keep the core alive but fail.
  fCore->dataStore.reset();
  fCore->catStore.reset();
  return e;
}

VError CDBZkBase::Flush(bool) {
  std::lock_guard<std::recursive_mutex> g(fCore->mutex);
  if (!fCore->dataStore || fCore->dataStore->IsReadOnly() || fCore->closed) return VE_OK;
  DBZkStoreTxn tx(fCore->dataStore.get());
  if (tx.Error() != VE_OK) return tx.Error();
  for (const auto& kv : fCore->nextRecno) {
    VError e = fCore->dataStore->WriteNextRecordNumber(fCore->dataNs, kv.first, kv.second);
    if (e != VE_OK) return e;
  }
  return tx.Commit();
}

CDBZkBase* CDBZkBase::RetainStructureBase() { return Retained(fStructureBase); }

const DBZkUUID& CDBZkBase::GetUUID() const { return fCore->uuid; }

DBZkUUID CDBZkBase::GetDataUUID() const {
  std::lock_guard<std::recursive_mutex> g(fCore->mutex);
  return fCore->dataStore ? fCore->dataUUID : DBZkUUID{};
}

std::vector<uint8_t> CDBZkBase::GetExtraPropertiesData() const {
  std::lock_guard<std::recursive_mutex> g(fCore->mutex);
  std::vector<uint8_t> b;
  bool found = false;
  if (fCore->catStore) {
    std::lock_guard<std::recursive_mutex> sg(fCore->catStore->Mutex());
    fCore->catStore->GetMeta(fCore->PropsKey(), &b, &found);
  }
  return b;
}

uint32_t CDBZkBase::GetStructureStamp() const {
  std::lock_guard<std::recursive_mutex> g(fCore->mutex);
  return fCore->structureStamp;
}

void CDBZkBase::NotifyContextIdle(CDBZkBaseContext* ctx) {
  if (!ctx || ctx->GetOwnerBase() != this) return;
  std::lock_guard<std::recursive_mutex> g(fCore->mutex);
  ++fCore->idleNotifications;
}

int64_t CDBZkBase::CountIdleNotifications() const {
  std::lock_guard<std::recursive_mutex> g(fCore->mutex);
  return fCore->idleNotifications;
}

VError CDBZkBase::SetExtraPropertiesData(const std::vector<uint8_t>& bag) {
  std::lock_guard<std::recursive_mutex> g(fCore->mutex);
  if (!fCore->CatalogueWritable()) return DBZkError(kErrFileNotWritable);
  DBZkStoreTxn tx(fCore->catStore.get());
  if (tx.Error() != VE_OK) return tx.Error();
  VError e = fCore->catStore->SetMeta(fCore->PropsKey(), bag);
  return e != VE_OK ? e : tx.Commit();
}

std::vector<uint8_t> CDBZkBase::GetDataExtraPropertiesData() const {
  std::lock_guard<std::recursive_mutex> g(fCore->mutex);
  std::vector<uint8_t> b;
  bool found = false;
  if (fCore->dataStore && !fCore->structureBase) {
    std::lock_guard<std::recursive_mutex> sg(fCore->dataStore->Mutex());
    fCore->dataStore->GetMeta(kMetaDataProps, &b, &found);
  }
  return b;
}

VError CDBZkBase::SetDataExtraPropertiesData(const std::vector<uint8_t>& bag) {
  std::lock_guard<std::recursive_mutex> g(fCore->mutex);
  if (fCore->structureBase) return DBZkError(kErrNotSupported);
  VError e = fCore->CheckDataWritable();
  if (e != VE_OK) return e;
  DBZkStoreTxn tx(fCore->dataStore.get());
  if (tx.Error() != VE_OK) return tx.Error();
  e = fCore->dataStore->SetMeta(kMetaDataProps, bag);
  return e != VE_OK ? e : tx.Commit();
}

VError CDBZkBase::CreateData(const std::string& path, int32_t) {
  std::lock_guard<std::recursive_mutex> g(fCore->mutex);
  if (fCore->structureBase || fCore->closed) return DBZkError(kErrNotSupported);
  if (fCore->dataStore) return DBZkError(kErrFileInUse);
  VError e = VE_OK;
  std::shared_ptr<DBZkRowStore> store(DBZkSqliteStore::Open(path, true, true, &e).release());
  if (!store) return e;
  DBZkUUID id = NewDBZkUUID();
  {
    DBZkStoreTxn tx(store.get());
    e = tx.Error();
    if (e == VE_OK) e = store->SetMeta(kMetaFormat, BytesOf(kFormatData));
    if (e == VE_OK) e = store->SetMeta(kMetaUUID, UUIDBytes(id));
    if (e == VE_OK) e = store->SetMeta(kMetaStructureUUID, UUIDBytes(fCore->uuid));
    if (e == VE_OK) e = store->SetMeta(kMetaVersion, VersionBytes(kDBZkEngineVersion));
    if (e == VE_OK) e = tx.Commit();
  }
  if (e != VE_OK) return e;
  fCore->dataStore = store;
  fCore->dataNs = "d";
  fCore->dataPath = path;
  fCore->dataUUID = id;
  e = fCore->ApplyCatalogueToData();
  if (e == VE_OK) e = store->SetIntlManager(fCore->intl);
  if (e == VE_OK) e = fCore->LoadNextRecordNumbers();
  if (e != VE_OK) fCore->dataStore.reset();
  return e;
}

VError CDBZkBase::OpenData(const std::string& path, bool writable) {
  std::lock_guard<std::recursive_mutex> g(fCore->mutex);
  if (fCore->structureBase || fCore->closed) return DBZkError(kErrNotSupported);
  if (fCore->dataStore) return DBZkError(kErrFileInUse);
  VError e = VE_OK;
  // Read-only until the checks pass: a refused file is left as it was.
  std::unique_ptr<DBZkSqliteStore> sqlite = DBZkSqliteStore::Open(path, false, writable, &e);
  DBZkSqliteStore* checked = sqlite.get();
  std::shared_ptr<DBZkRowStore> store(sqlite.release());
  if (!store) return e;
  std::vector<uint8_t> b;
  bool found = false;
  if (store->GetMeta(kMetaFormat, &b, &found) != VE_OK || !found || StringOf(b) != kFormatData) {
    return DBZkError(kErrCannotOpenFile);
  }
  uint64_t version = 0;
  if (store->GetMeta(kMetaVersion, &b, &found) != VE_OK || !found || !VersionFromBytes(b, &version) ||
      (version >> 32) > (kDBZkEngineVersion >> 32)) {
    return DBZkError(kErrCannotOpenFile);
  }
  DBZkUUID sid{}, id{};
  if (store->GetMeta(kMetaStructureUUID, &b, &found) != VE_OK || !found || !UUIDFromBytes(b, &sid) ||
      store->GetMeta(kMetaUUID, &b, &found) != VE_OK || !found || !UUIDFromBytes(b, &id)) {
    return DBZkError(kErrDataDamaged);
  }
  if (sid != fCore->uuid) return DBZkError(kErrDataOfOtherStructure);
  if (writable && (e = checked->BecomeWritable()) != VE_OK) return e;
  if ((e = store->SetIntlManager(fCore->intl)) != VE_OK) return e;
  fCore->dataStore = store;
  fCore->dataNs = "d";
  fCore->dataPath = path;
  fCore->dataUUID = id;
  e = fCore->ApplyCatalogueFinishingChange();
  if (e == VE_OK) e = fCore->LoadNextRecordNumbers();
  if (e == VE_OK) e = fCore->RecoverUndo();
  if (e == VE_OK) e = fCore->LoadNextRecordNumbers();
  if (e != VE_OK) {
    fCore->dataStore.reset();
    return e == DBZkError(kErrFileNotWritable) ? e : DBZkError(kErrDataDamaged);
  }
  return VE_OK;
}

bool CDBZkBase::HasData() const {
  std::lock_guard<std::recursive_mutex> g(fCore->mutex);
  return fCore->dataStore != nullptr;
}

bool CDBZkBase::IsDataWritable() const {
  std::lock_guard<std::recursive_mutex> g(fCore->mutex);
  return fCore->dataStore && !fCore->dataStore->IsReadOnly();
}

int32_t CDBZkBase::CountTables() const {
  std::lock_guard<std::recursive_mutex> g(fCore->mutex);
  return int32_t(fCore->tables.size());
}

CDBZkTable* CDBZkBase::RetainNthTable(int32_t n, VError* err) {
  std::lock_guard<std::recursive_mutex> g(fCore->mutex);
  CDBZkTable* t = fCore->Table(n);
  Report(err, t ? VE_OK : DBZkError(kErrBadArgument));
  return Retained(t);
}

CDBZkTable* CDBZkBase::RetainTableByName(const std::u16string& name) {
  std::lock_guard<std::recursive_mutex> g(fCore->mutex);
  for (const auto& t : fCore->cat.tables) {
    if (t.name == name) return Retained(fCore->Table(t.number));
  }
  return nullptr;
}

CDBZkTable* CDBZkBase::CreateTable(const std::u16string& name, VError* err) {
  std::lock_guard<std::recursive_mutex> g(fCore->mutex);
  if (fCore->structureBase) return Report(err, DBZkError(kErrNotSupported)), nullptr;
  if (!fCore->CatalogueWritable()) return Report(err, DBZkError(kErrFileNotWritable)), nullptr;
  CDBZkManager* mgr = CDBZkManager::New();
  VError e = mgr->CheckTableName(name, this, nullptr);
  mgr->Release();
  if (e != VE_OK) return Report(err, e), nullptr;
  DBZkTableDef t;
  t.number = int32_t(fCore->cat.tables.size()) + 1;
  t.name = name;
  t.uuid = NewDBZkUUID();
  fCore->cat.tables.push_back(t);
  e = fCore->SaveCatalogue(t.number);
  if (e != VE_OK) {
    fCore->cat.tables.pop_back();
    return Report(err, e), nullptr;
  }
  fCore->tables.push_back(new CDBZkTable(this, t.number));
  fCore->nextRecno[t.number] = 0;
  fCore->TouchDefinition(t.number, 0);
  Report(err, VE_OK);
  return Retained(fCore->tables.back());
}

CDBZkRelation* CDBZkBase::CreateRelation(const std::u16string& name, CDBZkField* source, CDBZkField* dest,
                                         VError* err) {
  std::lock_guard<std::recursive_mutex> g(fCore->mutex);
  if (!source || !dest || source->GetOwner()->GetOwner() != this || dest->GetOwner()->GetOwner() != this) {
    return Report(err, DBZkError(kErrBadArgument)), nullptr;
  }
  if (!fCore->CatalogueWritable()) return Report(err, DBZkError(kErrFileNotWritable)), nullptr;
  DBZkRelationDef r;
  r.number = fCore->cat.relations.empty() ? 1 : fCore->cat.relations.back().number + 1;
  r.name = name;
  r.sourceTable = source->GetOwner()->GetTableNumber();
  r.sourceField = source->GetFieldNumber();
  r.destTable = dest->GetOwner()->GetTableNumber();
  r.destField = dest->GetFieldNumber();
  r.uuid = NewDBZkUUID();
  fCore->cat.relations.push_back(r);
  VError e = fCore->SaveCatalogue(0);
  if (e != VE_OK) {
    fCore->cat.relations.pop_back();
    return Report(err, e), nullptr;
  }
  fCore->relations[r.number] = new CDBZkRelation(this, r.number);
  fCore->TouchDefinition(0, 0);
  Report(err, VE_OK);
  return Retained(fCore->relations[r.number]);
}

int32_t CDBZkBase::CountRelations() const {
  std::lock_guard<std::recursive_mutex> g(fCore->mutex);
  return int32_t(fCore->cat.relations.size());
}

CDBZkRelation* CDBZkBase::RetainNthRelation(int32_t n) {
  std::lock_guard<std::recursive_mutex> g(fCore->mutex);
  if (n < 1 || size_t(n) > fCore->cat.relations.size()) return nullptr;
  auto it = fCore->relations.find(fCore->cat.relations[size_t(n - 1)].number);
  return it == fCore->relations.end() ? nullptr : Retained(it->second);
}

CDBZkIntlManager* CDBZkBase::GetIntlManager() const {
  std::lock_guard<std::recursive_mutex> g(fCore->mutex);
  return fCore->intl;
}

VError CDBZkBase::SetIntlManager(CDBZkIntlManager* intl) {
  if (!intl) return DBZkError(kErrBadArgument);
  std::lock_guard<std::recursive_mutex> g(fCore->mutex);
  if (!fCore->CatalogueWritable()) return DBZkError(kErrFileNotWritable);
  // Indexes first: a unique text index that the new order cannot hold refuses the change.
  VError e = VE_OK;
  if (fCore->dataStore && (e = fCore->dataStore->SetIntlManager(intl)) != VE_OK) return e;
  if ((e = fCore->catStore->SetIntlManager(intl)) != VE_OK) {
    if (fCore->dataStore) fCore->dataStore->SetIntlManager(fCore->intl);
    return e;
  }
  std::vector<uint8_t> b;
  b.push_back(intl->GetCollationOptions());
  b.push_back(uint8_t(intl->GetWildcard()));
  b.push_back(uint8_t(intl->GetWildcard() >> 8));
  b.insert(b.end(), intl->GetDialect().begin(), intl->GetDialect().end());
  {
    DBZkStoreTxn tx(fCore->catStore.get());
    e = tx.Error();
    if (e == VE_OK) e = fCore->catStore->SetMeta(kMetaIntl, b);
    if (e == VE_OK) e = tx.Commit();
    if (e != VE_OK) return e;
  }
  intl->Retain();
  if (fCore->intl) fCore->intl->Release();
  fCore->intl = intl;
  if (fStructureBase) {
    DBZkBaseCore* s = fStructureBase->Core();
    std::lock_guard<std::recursive_mutex> sg(s->mutex);
    intl->Retain();
    if (s->intl) s->intl->Release();
    s->intl = intl;
  }
  return VE_OK;
}

CDBZkBaseContext* CDBZkBase::NewContext(CDBZkUser* user) {
  return new CDBZkBaseContext(this, user);
}

// Contexts

CDBZkBaseContext::CDBZkBaseContext(CDBZkBase* base, CDBZkUser* user)
    : fBase(base), fUser(user), fID(gNextContextID.fetch_add(1)) {
  fBase->Retain();
  if (fUser) fUser->Retain();
}

CDBZkBaseContext::~CDBZkBaseContext() {
  while (fLevel > 0) {
    if (CancelTransaction() != VE_OK) break;
  }
  DBZkBaseCore* c = fBase->Core();
  {
    std::lock_guard<std::recursive_mutex> g(c->mutex);
    c->ReleaseAllLocks(this);
  }
  if (fUser) fUser->Release();
  fBase->Release();
}

VError CDBZkBaseContext::StartTransaction() {
  DBZkBaseCore* c = fBase->Core();
  c->WaitWhileHeld();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  if (fLevel == INT32_MAX) return DBZkError(kErrTransaction);
  ++fLevel;
  if (fLevel == 1) ++c->contextsInTransaction;
  if (c->dataStore && !c->dataStore->IsReadOnly()) c->dataStore->StartLevel(fID, fLevel);
  return VE_OK;
}

VError CDBZkBaseContext::EndTransaction(bool cancel) {
  DBZkBaseCore* c = fBase->Core();
  c->WaitWhileHeld();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  if (fLevel <= 0) return DBZkError(kErrTransaction);
  VError e = VE_OK;
  if (c->dataStore && !c->dataStore->IsReadOnly() && !c->closed) {
    bool ended = false;
    e = c->EndTransactionLevel(this, fLevel, cancel, &ended);
    if (!ended) return e;  // the level stays open
  }
  if (--fLevel == 0) {
    --c->contextsInTransaction;
    c->ReleaseTransactionHolds(this);
  }
  return e;
}

VError CDBZkBaseContext::CancelTransaction() { return EndTransaction(true); }

VError CDBZkBaseContext::ValidateTransaction() { return EndTransaction(false); }

VError CDBZkBaseContext::WriteFileInfo(const mosa::VValueBag* bag) {
  std::vector<uint8_t> info = BagToBytes(bag);
  DBZkBaseCore* c = fBase->Core();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  if (!c->CatalogueWritable()) return DBZkError(kErrFileNotWritable);
  DBZkStoreTxn tx(c->catStore.get());
  if (tx.Error() != VE_OK) return tx.Error();
  VError e = c->catStore->SetMeta(kMetaFileInfo, info);
  return e != VE_OK ? e : tx.Commit();
}

}  // namespace dbmg
