// The base's journal, backup hold and integration of a journal into the data.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>

#include "platform/dbmg/core/DBZkBaseCore.h"
#include "platform/dbmg/core/DBZkJournal.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/ipc/IFiberScheduler.h"
#include "platform/mosa/ipc/VTask.h"
#include "platform/mosa/core/VValueBag.h"

namespace dbmg {

namespace {

const char* const kMetaLastOperation = "last_op";
const char* const kMetaJournalPath = "journal_path";
const char* const kMetaBackupMark = "backup_op";

std::atomic<DBZkWaitHook> gJrnWaitHook{nullptr};

// Without a hook: a fiber, or the main task that runs them, lets the other fibers run; a thread sleeps.
void JrnWait() {
  DBZkWaitHook hook = gJrnWaitHook.load();
  if (hook) {
    hook();
    return;
  }
  mosa::VTask* task = mosa::VTask::GetCurrent();
  if (task && (task->IsFiber() || task->IsMainTask())) {
    mosa::VRefPtr<mosa::IFiberScheduler> scheduler(mosa::VTaskMgr::Get()->RetainFiberScheduler());
    if (scheduler) {
      scheduler->Yield();
      return;
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::vector<uint8_t> U64Bytes(uint64_t v) {
  std::vector<uint8_t> b;
  PutLE64(b, v);
  return b;
}

uint64_t U64FromBytes(const std::vector<uint8_t>& b) {
  uint64_t v = 0;
  if (b.size() != 8) return 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | b[size_t(i)];
  return v;
}

int64_t NowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::vector<uint8_t> UserBagOf(CDBZkBaseContext* ctx) {
  mosa::VRefPtr<mosa::VValueBag> bag(new mosa::VValueBag());
  mosa::VString name;
  if (ctx) {
    mosa::VRefPtr<mosa::VValueBag> info(ctx->GetExtraData()->RetainInfoBag());
    if (info) info->GetString("user_name", name);
  }
  bag->SetString("user_name", name);
  return BagToBytes(bag.Get());
}

// The data's "journal_file" element: its sequence number (0 when absent) and a new one stored.
uint32_t ReadSequenceNumber(CDBZkBase* base) {
  mosa::VRefPtr<mosa::VValueBag> props(base->RetainDataExtraProperties());
  if (!props) return 0;
  mosa::VValueBag* j = props->GetUniqueElement("journal_file");
  int32_t n = 0;
  return j && j->GetLong("sequence_number", n) && n > 0 ? uint32_t(n) : 0;
}

VError WriteSequenceNumber(CDBZkBase* base, uint32_t n) {
  mosa::VRefPtr<mosa::VValueBag> props(base->RetainDataExtraProperties());
  if (!props) props = mosa::VRefPtr<mosa::VValueBag>(new mosa::VValueBag());
  mosa::VValueBag* j = props->GetUniqueElement("journal_file");
  if (!j) {
    mosa::VRefPtr<mosa::VValueBag> fresh(new mosa::VValueBag());
    props->AddElement("journal_file", fresh.Get());
    j = fresh.Get();
  }
  j->SetLong("sequence_number", int32_t(n));
  return base->SetDataExtraProperties(props.Get());
}

using JrnPending = std::map<int64_t, std::vector<DBZkJournalOperation>>;

// Follows the transactions of a journal read in order: a change of a transaction waits in pending
// for its commit; a cancel of level L drops its changes of levels >= L; a validation of a level > 1
// folds them into the level below; the commit of level 1 moves them into committed. Changes on their
// own go to committed at once. Answers the operation when it is not a transaction frame.
void FoldJournalOperation(DBZkJournalOperation&& op, JrnPending* pending,
                          std::vector<DBZkJournalOperation>* committed) {
  if (op.kind != kJournalCommit && op.kind != kJournalCancel) {
    if (op.level > 0) (*pending)[op.context].push_back(std::move(op));
    else committed->push_back(std::move(op));
    return;
  }
  auto it = pending->find(op.context);
  if (it == pending->end()) return;
  std::vector<DBZkJournalOperation>& ops = it->second;
  if (op.kind == kJournalCancel) {
    ops.erase(std::remove_if(ops.begin(), ops.end(), [&](const auto& o) { return o.level >= op.level; }), ops.end());
    if (op.level <= 1) pending->erase(it);
  } else if (op.level > 1) {
    for (auto& o : ops) if (o.level == op.level) o.level = op.level - 1;
  } else {
    committed->insert(committed->end(), ops.begin(), ops.end());
    pending->erase(it);
  }
}

}  // namespace

void SetDBZkWaitHook(DBZkWaitHook hook) { gJrnWaitHook = hook; }

// Core

void DBZkBaseCore::WaitWhileHeld() const {
  while (held.load() > 0) JrnWait();
}

uint64_t DBZkBaseCore::DataLastOperation() const {
  if (!dataStore) return 0;
  std::lock_guard<std::recursive_mutex> g(dataStore->Mutex());
  std::vector<uint8_t> b;
  bool found = false;
  if (dataStore->GetMeta(kMetaLastOperation, &b, &found) != VE_OK || !found) return 0;
  return U64FromBytes(b);
}

VError DBZkBaseCore::WriteDataLastOperation(uint64_t n) {
  return dataStore->SetMeta(kMetaLastOperation, U64Bytes(n));
}

VError DBZkBaseCore::JournalChange(CDBZkBaseContext* ctx, uint8_t kind, int32_t table, int32_t recno,
                                   const std::vector<DBZkCell>* cells, DBZkJournalWriter::Mark* mark,
                                   bool* journaled) {
  *journaled = false;
  if (!journal) return VE_OK;
  const DBZkTableDef* t = cat.Table(table);
  if (!t) return DBZkError(kErrBadArgument);
  DBZkJournalOperation op;
  op.kind = kind;
  op.time = NowMillis();
  op.context = ctx ? ctx->GetID() : 0;
  op.level = ctx ? ctx->GetTransactionLevel() : 0;
  op.table = t->uuid;
  op.tableNumber = table;
  op.recno = recno;
  op.userBag = UserBagOf(ctx);
  if (cells) op.image = EncodeRowImage(*t, *cells);
  const bool alone = op.level == 0;
  VError e = journal->Append(&op, alone, mark);
  if (e != VE_OK) return e;
  *journaled = true;
  if (alone) {
    e = WriteDataLastOperation(op.number);
    if (e != VE_OK) {
      journal->Retract(*mark);
      *journaled = false;
    }
  } else {
    journaledContexts[op.context] = std::max(journaledContexts[op.context], op.level);
  }
  return e;
}

VError DBZkBaseCore::JournalSequence(int32_t table, int64_t next, DBZkJournalWriter::Mark* mark, bool* journaled) {
  *journaled = false;
  if (!journal) return VE_OK;
  const DBZkTableDef* t = cat.Table(table);
  if (!t) return DBZkError(kErrBadArgument);
  DBZkJournalOperation op;
  op.kind = kJournalSequence;
  op.time = NowMillis();
  op.table = t->uuid;
  op.tableNumber = table;
  PutLE64(op.image, uint64_t(next));
  VError e = journal->Append(&op, true, mark);
  if (e != VE_OK) return e;
  if ((e = WriteDataLastOperation(op.number)) != VE_OK) return journal->Retract(*mark), e;
  *journaled = true;
  return VE_OK;
}

void DBZkBaseCore::JournalRetract(const DBZkJournalWriter::Mark& mark, bool journaled) {
  if (journaled && journal) journal->Retract(mark);
}

VError DBZkBaseCore::JournalLevelEnd(CDBZkBaseContext* ctx, int32_t level, bool cancel,
                                     DBZkJournalWriter::Mark* mark, bool* journaled) {
  *journaled = false;
  auto it = journaledContexts.find(ctx->GetID());
  if (it == journaledContexts.end()) return VE_OK;
  if (level == 1) journaledContexts.erase(it);
  if (!journal) return VE_OK;
  DBZkJournalOperation op;
  op.kind = cancel ? kJournalCancel : kJournalCommit;
  op.time = NowMillis();
  op.context = ctx->GetID();
  op.level = level;
  op.userBag = UserBagOf(ctx);
  VError e = journal->Append(&op, level == 1, mark);
  if (e == VE_OK) *journaled = level == 1;
  return e;
}

// Base

VError CDBZkBase::HoldForBackup() {
  DBZkBaseCore* c = fCore.get();
  {
    std::lock_guard<std::recursive_mutex> g(c->mutex);
    VError e = c->CheckData();
    if (e != VE_OK) return e;
    if (c->held.fetch_add(1) > 0) return VE_OK;  // already held
  }
  // New writes wait from now on; those under way end before the store's mutex is had.
  VError e = VE_OK;
  {
    std::lock_guard<std::recursive_mutex> g(c->dataStore->Mutex());
    if (c->journal) e = c->journal->Sync();
    if (e == VE_OK && !c->dataStore->IsReadOnly()) e = c->dataStore->Checkpoint();
  }
  if (e != VE_OK) c->held.fetch_sub(1);
  return e;
}

VError CDBZkBase::ReleaseHold() {
  int32_t n = fCore->held.load();
  while (n > 0 && !fCore->held.compare_exchange_weak(n, n - 1)) {
  }
  return n > 0 ? VE_OK : DBZkError(kErrTransaction);
}

bool CDBZkBase::IsHeld() const { return fCore->held.load() > 0; }

VError CDBZkBase::CopyDataTo(const std::string& path, DBZkProgress* progress) {
  std::shared_ptr<DBZkRowStore> store;
  {
    std::lock_guard<std::recursive_mutex> g(fCore->mutex);
    VError e = fCore->CheckData();
    if (e != VE_OK) return e;
    store = fCore->dataStore;
  }
  return store->CopyTo(path, [&](int64_t done, int64_t total) {
    return progress == nullptr || progress->Progress(done, total);
  });
}

std::vector<std::pair<std::string, int>> CDBZkBase::GetOpenDescriptors() const {
  std::vector<std::string> paths;
  {
    std::lock_guard<std::recursive_mutex> g(fCore->mutex);
    if (!fCore->dataPath.empty()) {
      paths = {fCore->dataPath, fCore->dataPath + "-wal", fCore->dataPath + "-shm"};
    }
    if (fCore->journal) paths.push_back(fCore->journal->GetPath());
  }
  std::vector<std::pair<std::string, int>> out;
  DIR* d = ::opendir("/proc/self/fd");
  if (!d) return out;
  while (dirent* ent = ::readdir(d)) {
    char* end = nullptr;
    long fd = std::strtol(ent->d_name, &end, 10);
    if (!end || *end != '\0' || fd < 0 || fd > INT_MAX) continue;
    char target[4096];
    std::string link = std::string("/proc/self/fd/") + ent->d_name;
    ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    std::string t(target, size_t(n));
    for (const std::string& p : paths) {
      char real[PATH_MAX];
      if (::realpath(p.c_str(), real) && t == real) out.emplace_back(p, int(fd));
    }
  }
  ::closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

std::string CDBZkBase::GetExternalDataFolder() const {
  std::lock_guard<std::recursive_mutex> g(fCore->mutex);
  if (fCore->dataPath.empty()) return std::string();
  const std::string& p = fCore->dataPath;
  size_t slash = p.rfind('/');
  return (slash == std::string::npos ? std::string() : p.substr(0, slash + 1)) + "ExternalData";
}

uint64_t CDBZkBase::GetLastOperationMark() const {
  std::lock_guard<std::recursive_mutex> g(fCore->mutex);
  return fCore->DataLastOperation();
}

uint64_t CDBZkBase::GetBackupOperationMark() const {
  std::lock_guard<std::recursive_mutex> g(fCore->mutex);
  if (!fCore->dataStore) return 0;
  std::lock_guard<std::recursive_mutex> sg(fCore->dataStore->Mutex());
  std::vector<uint8_t> b;
  bool found = false;
  if (fCore->dataStore->GetMeta(kMetaBackupMark, &b, &found) != VE_OK || !found) return 0;
  return U64FromBytes(b);
}

VError CDBZkBase::SetBackupOperationMark(uint64_t mark) {
  std::lock_guard<std::recursive_mutex> g(fCore->mutex);
  VError e = fCore->CheckDataWritable();
  if (e != VE_OK) return e;
  DBZkStoreTxn tx(fCore->dataStore.get());
  if ((e = tx.Error()) != VE_OK) return e;
  if ((e = fCore->dataStore->SetMeta(kMetaBackupMark, U64Bytes(mark))) != VE_OK) return e;
  return tx.Commit();
}

std::string CDBZkBase::GetJournalPath() const {
  std::lock_guard<std::recursive_mutex> g(fCore->mutex);
  if (fCore->journal) return fCore->journal->GetPath();
  if (!fCore->dataStore) return std::string();
  std::lock_guard<std::recursive_mutex> sg(fCore->dataStore->Mutex());
  std::vector<uint8_t> b;
  bool found = false;
  if (fCore->dataStore->GetMeta(kMetaJournalPath, &b, &found) != VE_OK || !found) return std::string();
  return StringOf(b);
}

bool CDBZkBase::IsJournalOpen() const {
  std::lock_guard<std::recursive_mutex> g(fCore->mutex);
  return fCore->journal != nullptr;
}

DBZkUUID CDBZkBase::GetJournalLink() const {
  std::lock_guard<std::recursive_mutex> g(fCore->mutex);
  return fCore->journal ? fCore->journal->GetHeader().link : fCore->dataUUID;
}

VError CDBZkBase::OpenJournal(const std::string& path, const DBZkUUID* link) {
  fCore->WaitWhileHeld();
  std::lock_guard<std::recursive_mutex> g(fCore->mutex);
  VError e = fCore->CheckDataWritable();
  if (e != VE_OK) return e;
  if (path.empty()) return DBZkError(kErrBadArgument);
  if (fCore->journal && fCore->journal->GetPath() == path) return VE_OK;
  const bool exists = ::access(path.c_str(), F_OK) == 0;
  const uint64_t last = fCore->DataLastOperation();
  DBZkJournalHeader fresh;
  fresh.link = link ? *link : fCore->dataUUID;
  fresh.before = last;
  fresh.sequence = exists ? 0 : ReadSequenceNumber(this) + 1;
  // Changes of transactions still open go on into a new journal, so that their commit there finds them.
  std::vector<DBZkJournalOperation> carried;
  if (!exists && fCore->journal && !fCore->journaledContexts.empty()) {
    mosa::VRefPtr<CDBZkJournalReader> old(new CDBZkJournalReader());
    if ((e = fCore->journal->Sync()) != VE_OK || (e = old->Open(fCore->journal->GetPath())) != VE_OK) return e;
    JrnPending pending;
    std::vector<DBZkJournalOperation> committed;
    for (int64_t n = 1; n <= old->CountOperations(); ++n) {
      DBZkJournalOperation op;
      if ((e = old->GetOperation(n, &op)) != VE_OK) return e;
      FoldJournalOperation(std::move(op), &pending, &committed);
      committed.clear();
    }
    for (auto& kv : pending) {
      if (fCore->journaledContexts.count(kv.first)) carried.insert(carried.end(), kv.second.begin(), kv.second.end());
    }
    std::sort(carried.begin(), carried.end(), [](const auto& x, const auto& y) { return x.number < y.number; });
  }
  std::unique_ptr<DBZkJournalWriter> w = DBZkJournalWriter::Open(path, fresh, &e);
  if (!w) return e;
  if (w->LastOperation() > last) return DBZkError(kErrJournalAhead);
  if (w->LastOperation() < last || w->GetHeader().before > last) return DBZkError(kErrJournalUnusable);
  for (size_t k = 0; k < carried.size(); ++k) {
    if ((e = w->Append(&carried[k], k + 1 == carried.size(), nullptr)) != VE_OK) {
      w.reset();
      ::unlink(path.c_str());
      return e;
    }
  }
  if (!exists && (e = WriteSequenceNumber(this, fresh.sequence)) != VE_OK) {
    w.reset();
    ::unlink(path.c_str());
    return e;
  }
  {
    std::lock_guard<std::recursive_mutex> sg(fCore->dataStore->Mutex());
    DBZkStoreTxn tx(fCore->dataStore.get());
    if ((e = tx.Error()) != VE_OK) return e;
    if ((e = fCore->dataStore->SetMeta(kMetaJournalPath, BytesOf(path))) != VE_OK) return e;
    if (!carried.empty() && (e = fCore->WriteDataLastOperation(w->LastOperation())) != VE_OK) return e;
    if ((e = tx.Commit()) != VE_OK) return e;
  }
  if (fCore->journal) fCore->journal->Sync();
  fCore->journal = std::move(w);
  return VE_OK;
}

VError CDBZkBase::CloseJournal(bool forget) {
  fCore->WaitWhileHeld();
  std::lock_guard<std::recursive_mutex> g(fCore->mutex);
  VError e = fCore->CheckData();
  if (e != VE_OK) return e;
  if (fCore->journal) {
    std::lock_guard<std::recursive_mutex> sg(fCore->dataStore->Mutex());
    e = fCore->journal->Sync();
    fCore->journal.reset();
  }
  if (forget && fCore->dataStore && !fCore->dataStore->IsReadOnly()) {
    DBZkStoreTxn tx(fCore->dataStore.get());
    VError fe = tx.Error();
    if (fe == VE_OK) fe = fCore->dataStore->SetMeta(kMetaJournalPath, std::vector<uint8_t>());
    if (fe == VE_OK) fe = tx.Commit();
    if (e == VE_OK) e = fe;
  }
  return e;
}

VError CDBZkBase::SetJournalFile(const std::string& path, const DBZkUUID* link) {
  // The journal open now is replaced by OpenJournal, which carries open transactions over.
  return path.empty() ? CloseJournal(true) : OpenJournal(path, link);
}

namespace {

// Applies one change to the data, as the journal holds it: no trigger, no journal, no lock.
VError ApplyJournalChange(DBZkBaseCore* c, const DBZkJournalOperation& op) {
  const DBZkTableDef* t = nullptr;
  for (const auto& td : c->cat.tables) {
    if (td.uuid == op.table) t = &td;
  }
  if (!t) return VE_OK;  // a table gone from the catalogue
  VError e = VE_OK;
  switch (op.kind) {
    case kJournalCreate:
    case kJournalModify: {
      std::vector<DBZkCell> cells;
      if ((e = DecodeRowImage(*t, op.image, &cells)) != VE_OK) return DBZkError(kErrJournalUnusable);
      if (op.recno < 0) return DBZkError(kErrJournalUnusable);
      e = c->dataStore->InsertRow(c->dataNs, *t, op.recno, cells, true);
      if (e == VE_OK && op.recno < INT32_MAX && c->NextRecno(t->number) <= op.recno) {
        c->nextRecno[t->number] = op.recno + 1;
      }
      if (e == VE_OK) e = c->dataStore->WriteNextRecordNumber(c->dataNs, t->number, c->NextRecno(t->number));
      return e;
    }
    case kJournalDelete:
      return c->dataStore->DeleteRow(c->dataNs, t->number, op.recno, nullptr);
    case kJournalTruncate:
      return c->dataStore->DeleteAllRows(c->dataNs, t->number);
    case kJournalSequence:
      if (op.image.size() != 8) return DBZkError(kErrJournalUnusable);
      return c->dataStore->WriteSequence(c->dataNs, t->number, int64_t(U64FromBytes(op.image)));
    default:
      return VE_OK;
  }
}

// Cuts the journal file after its operation `keep` (the frames past it go).
VError CutJournalAfter(const std::string& path, const CDBZkJournalReader& r, int64_t keep) {
  uint64_t size = kJournalHeaderSize;
  for (int64_t i = 1; i <= keep; ++i) {
    DBZkJournalOperation op;
    if (r.GetOperation(i, &op) != VE_OK) return DBZkError(kErrJournalUnusable);
    size += 8 + EncodeJournalOperation(op).size();
  }
  if (::truncate(path.c_str(), off_t(size)) != 0) return DBZkError(kErrBackend);
  return VE_OK;
}

}  // namespace

VError CDBZkBase::IntegrateJournal(CDBZkJournalReader* reader, uint64_t upTo, DBZkProgress* progress,
                                   const std::string& cutPath) {
  DBZkBaseCore* c = fCore.get();
  if (!reader) return DBZkError(kErrBadArgument);
  uint64_t last = 0;
  {
    std::lock_guard<std::recursive_mutex> g(c->mutex);
    VError e = c->CheckDataWritable();
    if (e != VE_OK) return e;
    if (!reader->BelongsTo(c->dataUUID)) return DBZkError(kErrJournalOtherData);
    last = c->DataLastOperation();
  }
  const uint64_t end = upTo == 0 ? reader->LastOperation() : std::min(upTo, reader->LastOperation());
  if (reader->GetHeader().before > last && end > last) return DBZkError(kErrJournalUnusable);  // a gap
  // Changes of open transactions wait for their commit; one of a level cancelled goes.
  JrnPending pending;
  constexpr int64_t kChunk = 500;
  const int64_t count = reader->CountOperations();
  int64_t n = 1;
  int64_t keep = 0;  // operations up to the end
  bool past = false;
  uint64_t reached = last;
  while (n <= count && !past) {
    std::vector<DBZkJournalOperation> apply;
    const int64_t stop = std::min(count, n + kChunk - 1);
    for (; n <= stop; ++n) {
      DBZkJournalOperation op;
      VError e = reader->GetOperation(n, &op);
      if (e != VE_OK) return e;
      if (op.number > end) {
        past = true;
        break;
      }
      keep = n;
      reached = std::max(reached, op.number);
      // A change on its own counts by its number, a transaction by the number of its commit.
      std::vector<DBZkJournalOperation> committed;
      const uint64_t number = op.number;
      FoldJournalOperation(std::move(op), &pending, &committed);
      if (number > last) apply.insert(apply.end(), committed.begin(), committed.end());
    }
    {
      std::lock_guard<std::recursive_mutex> g(c->mutex);
      DBZkStoreTxn tx(c->dataStore.get());
      VError e = tx.Error();
      for (const auto& op : apply) {
        if (e == VE_OK) e = ApplyJournalChange(c, op);
      }
      // The data reaches the last operation read so far.
      if (e == VE_OK && reached > last) e = c->WriteDataLastOperation(reached);
      if (e == VE_OK) e = tx.Commit();
      if (e != VE_OK) return e;
    }
    if (progress && !progress->Progress(n - 1, count)) return DBZkError(kErrCancelled);
    JrnWait();
  }
  {
    std::lock_guard<std::recursive_mutex> g(c->mutex);
    DBZkStoreTxn tx(c->dataStore.get());
    VError e = tx.Error();
    if (e == VE_OK && end > last) e = c->WriteDataLastOperation(end);
    if (e == VE_OK) e = tx.Commit();
    if (e != VE_OK) return e;
    c->LoadNextRecordNumbers();
  }
  if (!cutPath.empty() && end < reader->LastOperation()) return CutJournalAfter(cutPath, *reader, keep);
  return VE_OK;
}

}  // namespace dbmg
