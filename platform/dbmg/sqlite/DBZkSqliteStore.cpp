// SQLite row store: schema of the catalogue and data spaces, row codec, undo log, file lock.
#include "platform/dbmg/sqlite/DBZkSqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>

#include "platform/dbmg/core/DBZkIntlManager.h"
#include "platform/dbmg/core/DBZkValues.h"
#include "platform/mosa/core/VBlob.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VUUID.h"

namespace dbmg {

std::string QuoteIdentifier(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += "\"\"";
    else out += c;
  }
  out += '"';
  return out;
}

namespace {

std::string RowTable(const std::string& ns, int32_t table) {
  return QuoteIdentifier(ns + "_" + std::to_string(table));
}
std::string Aux(const std::string& ns, const char* what) { return QuoteIdentifier(ns + "_" + what); }
std::string Column(int32_t field) { return "f_" + std::to_string(field); }

const char* DeclaredType(int16_t kind) {
  switch (kind) {
    case VK_REAL: return "REAL";
    case VK_FLOAT: case VK_STRING: case VK_TEXT: return "TEXT COLLATE zk";
    case VK_BLOB: case VK_IMAGE: case VK_UUID: return "BLOB";
    default: return "INTEGER";
  }
}

int CollateZk(void* arg, int la, const void* a, int lb, const void* b) {
  auto* intl = static_cast<CDBZkIntlManager*>(arg);
  return intl->Compare(static_cast<const char16_t*>(a), la / 2, static_cast<const char16_t*>(b), lb / 2);
}

void ReleaseIntl(void* arg) { static_cast<CDBZkIntlManager*>(arg)->Release(); }

// Reads column i of a stepped statement into a cell of the cell's kind.
void ReadCell(sqlite3_stmt* st, int i, DBZkCell* c) {
  if (sqlite3_column_type(st, i) == SQLITE_NULL) {
    c->SetNull();
    return;
  }
  switch (c->GetValueKind()) {
    case VK_REAL: c->SetReal(sqlite3_column_double(st, i)); break;
    case VK_FLOAT: case VK_STRING: case VK_TEXT: {
      const void* p = sqlite3_column_text16(st, i);
      int n = sqlite3_column_bytes16(st, i);
      c->SetString(static_cast<const char16_t*>(p), size_t(n) / 2);
      break;
    }
    case VK_BLOB: case VK_IMAGE: case VK_UUID: {
      const void* p = sqlite3_column_blob(st, i);
      int n = sqlite3_column_bytes(st, i);
      c->FromData(p, n);
      break;
    }
    default: c->SetLong8(sqlite3_column_int64(st, i)); break;
  }
}

// The same into a framework value of the field's value class (see TakeRowValues); the same result
// as ReadCell then CellIntoValue.
void ReadValue(sqlite3_value* sv, int16_t kind, mosa::VValue* value) {
  auto* v = static_cast<mosa::VValueSingle*>(value);
  if (sqlite3_value_type(sv) == SQLITE_NULL) {
    v->Clear();  // a reused value keeps nothing of its last row (some kinds keep their number when null)
    v->SetNull(true);
    return;
  }
  switch (kind) {
    case VK_BOOLEAN: v->FromBoolean(sqlite3_value_int64(sv) != 0); break;
    case VK_REAL: v->FromReal(sqlite3_value_double(sv)); break;
    case VK_STRING: case VK_TEXT: {
      const void* p = sqlite3_value_text16(sv);
      int n = sqlite3_value_bytes16(sv);
      // FromUniChars clears the null state.
      static_cast<mosa::VString*>(value)->FromUniChars(static_cast<const mosa::UniChar*>(p), n / 2);
      return;
    }
    case VK_BLOB: case VK_IMAGE: {
      auto* b = static_cast<mosa::VBlob*>(value);
      const void* p = sqlite3_value_blob(sv);
      int n = sqlite3_value_bytes(sv);
      b->SetSize(0);
      if (p && n > 0) b->PutData(p, n, 0);
      break;
    }
    case VK_UUID: {
      DBZkUUID u{};
      const void* p = sqlite3_value_blob(sv);
      if (p && sqlite3_value_bytes(sv) == int(u.size())) std::memcpy(u.data(), p, u.size());
      static_cast<mosa::VUUID*>(value)->FromBytes(u);
      break;
    }
    default: v->FromLong8(sqlite3_value_int64(sv)); break;
  }
  if (v->IsNull()) v->SetNull(false);
}

// Rows read ahead through the private aggregate zk_rows(recno, fields...): the rows of a range are
// decoded in one statement step, each straight from the values the aggregate is given, into the
// sink the store set for that step (nothing happens when it is called without one).
constexpr int kMaxRowsArgs = 127;  // SQLite's default limit of function arguments

struct RowSink {
  const DBZkTableDef* table;
  const std::vector<int32_t>* recnos;  // ascending
  size_t want = 0;
  std::vector<std::pair<int32_t, std::vector<mosa::VValue*>>>* rows;
  size_t* filled;
  const std::vector<uint64_t>* wanted = nullptr;  // bits of the numbers asked, from recnos->front()
};

// zk_want(recno): whether the read running asked for this record (every record without a sink),
// so that the rows in between are passed over without reading their columns.
void WantFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* sink = static_cast<RowSink*>(static_cast<DBZkSqliteStore*>(sqlite3_user_data(ctx))->CurrentRowSink());
  if (!sink || !sink->wanted) {
    sqlite3_result_int(ctx, 1);
    return;
  }
  int64_t k = sqlite3_value_int64(argv[0]) - sink->recnos->front();
  bool in = k >= 0 && uint64_t(k) / 64 < sink->wanted->size() && ((*sink->wanted)[size_t(k) / 64] >> (k % 64)) & 1;
  sqlite3_result_int(ctx, in ? 1 : 0);
}

void RowsStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto* sink = static_cast<RowSink*>(static_cast<DBZkSqliteStore*>(sqlite3_user_data(ctx))->CurrentRowSink());
  if (!sink || argc != int(sink->table->fields.size()) + 1) {
    sqlite3_result_error(ctx, "zk_rows: bad call", -1);
    return;
  }
  int32_t recno = sqlite3_value_int(argv[0]);
  const std::vector<int32_t>& recnos = *sink->recnos;
  while (sink->want < recnos.size() && recnos[sink->want] < recno) ++sink->want;
  if (sink->want == recnos.size() || recnos[sink->want] != recno || *sink->filled >= sink->rows->size()) return;
  auto& row = (*sink->rows)[(*sink->filled)++];
  row.first = recno;
  mosa::VValue* const* values = row.second.data();
  const auto& fields = sink->table->fields;
  for (size_t k = 0; k < fields.size(); ++k) ReadValue(argv[k + 1], fields[k].kind, values[k]);
}

void RowsFinal(sqlite3_context* ctx) { sqlite3_result_null(ctx); }

void BindCell(sqlite3_stmt* st, int i, const DBZkCell& c) {
  if (c.IsNull()) {
    sqlite3_bind_null(st, i);
    return;
  }
  switch (c.GetValueKind()) {
    case VK_REAL: sqlite3_bind_double(st, i, c.GetReal()); break;
    case VK_FLOAT: case VK_STRING: case VK_TEXT:
      sqlite3_bind_text16(st, i, c.GetString().data(), int(c.GetString().size() * 2), SQLITE_TRANSIENT);
      break;
    case VK_BLOB: case VK_IMAGE: case VK_UUID:
      // A null pointer would bind SQL NULL: an empty BLOB is a zero-length BLOB.
      if (c.GetBytes().empty()) sqlite3_bind_zeroblob(st, i, 0);
      else sqlite3_bind_blob64(st, i, c.GetBytes().data(), c.GetBytes().size(), SQLITE_TRANSIENT);
      break;
    default: sqlite3_bind_int64(st, i, c.GetLong8()); break;
  }
}

void BindBytes(sqlite3_stmt* st, int i, const std::vector<uint8_t>& b) {
  if (b.empty()) {
    sqlite3_bind_zeroblob(st, i, 0);
    return;
  }
  sqlite3_bind_blob64(st, i, b.data(), b.size(), SQLITE_TRANSIENT);
}
std::vector<uint8_t> ColumnBytes(sqlite3_stmt* st, int i) {
  const uint8_t* p = static_cast<const uint8_t*>(sqlite3_column_blob(st, i));
  int n = sqlite3_column_bytes(st, i);
  return p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>();
}
void BindU16(sqlite3_stmt* st, int i, const std::u16string& s) {
  sqlite3_bind_text16(st, i, s.data(), int(s.size() * 2), SQLITE_TRANSIENT);
}
std::u16string ColumnU16(sqlite3_stmt* st, int i) {
  const void* p = sqlite3_column_text16(st, i);
  int n = sqlite3_column_bytes16(st, i);
  return p ? std::u16string(static_cast<const char16_t*>(p), size_t(n) / 2) : std::u16string();
}
void BindUUID(sqlite3_stmt* st, int i, const DBZkUUID& u) {
  sqlite3_bind_blob(st, i, u.data(), int(u.size()), SQLITE_TRANSIENT);
}
DBZkUUID ColumnUUID(sqlite3_stmt* st, int i) {
  DBZkUUID u{};
  if (sqlite3_column_bytes(st, i) == int(u.size())) std::memcpy(u.data(), sqlite3_column_blob(st, i), u.size());
  return u;
}

// Statement reset on scope exit so no statement stays stepping after a call.
struct StReset {
  sqlite3_stmt* st;
  ~StReset() {
    if (st) {
      sqlite3_reset(st);
      sqlite3_clear_bindings(st);
    }
  }
};

}  // namespace

namespace {

// Writer locks, per file of this process (see the header).
struct FileLocks {
  int fd = -1;       // a descriptor of the file, kept while users > 0
  int users = 0;     // stores of this process on the file
  bool writer = false;
};
std::mutex gFileLocksMutex;
std::map<std::pair<uint64_t, uint64_t>, FileLocks> gFileLocks;
// Far past the bytes SQLite locks (around 1 GiB) and past any file this engine writes.
constexpr off_t kWriterLockByte = off_t(1) << 62;

bool SetWriterLock(int fd, short type) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = kWriterLockByte;
  fl.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// The statement seam of the crash tests.
std::atomic<bool> gSeamInstalled{false};
std::atomic<int64_t> gStatementsRun{0};
std::atomic<int64_t> gKillAt{0};

int CountStatement(unsigned, void*, void*, void*) {
  int64_t n = ++gStatementsRun;
  int64_t at = gKillAt.load();
  if (at > 0 && n >= at) ::kill(::getpid(), SIGKILL);
  return 0;
}

// A file URI for SQLite: everything but unreserved characters and '/' percent-encoded.
std::string FileURI(const std::string& path, const char* query) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out = "file:";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out + "?" + query;
}

}  // namespace

void DBZkSqliteStore::KillAtStatement(int64_t n) {
  gSeamInstalled = true;
  gStatementsRun = 0;
  gKillAt = n;
}

int64_t DBZkSqliteStore::StatementsRun() { return gStatementsRun.load(); }

std::unique_ptr<DBZkSqliteStore> DBZkSqliteStore::Open(const std::string& path, bool create, bool writable,
                                                       VError* err, bool probe) {
  *err = VE_OK;
  std::unique_ptr<DBZkSqliteStore> s(new DBZkSqliteStore());
  s->fPath = path;
  struct stat sb;
  bool exists = ::stat(path.c_str(), &sb) == 0;
  // Only a regular file is opened: SQLite's own open of a FIFO or a device blocks or misreads.
  // The probe itself never blocks, and fstat looks at what it opened.
  if (exists && !create) {
    const int probe = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    const bool regular = probe >= 0 && ::fstat(probe, &sb) == 0 && S_ISREG(sb.st_mode);
    if (probe >= 0) ::close(probe);
    if (!regular) {
      *err = DBZkError(kErrCannotOpenFile);
      return nullptr;
    }
  }
  if (exists == create) {
    *err = DBZkError(kErrCannotOpenFile);  // missing, or never overwritten
    return nullptr;
  }
  if (writable && exists && ::access(path.c_str(), W_OK) != 0) {
    *err = DBZkError(kErrFileNotWritable);
    return nullptr;
  }
  int newFd = -1;
  if (create) {
    newFd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (newFd < 0 || ::fstat(newFd, &sb) != 0) {
      if (newFd >= 0) ::close(newFd);
      *err = DBZkError(errno == EEXIST ? kErrCannotOpenFile : kErrFileNotWritable);
      return nullptr;
    }
  }
  s->fDevice = uint64_t(sb.st_dev);
  s->fInode = uint64_t(sb.st_ino);
  {
    std::lock_guard<std::mutex> g(gFileLocksMutex);
    FileLocks& l = gFileLocks[{s->fDevice, s->fInode}];
    VError e = VE_OK;
    if (writable) {
      if (l.writer) {
        e = DBZkError(kErrFileInUse);
      } else {
        if (l.fd < 0) l.fd = newFd >= 0 ? newFd : ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        else if (newFd >= 0) ::close(newFd);
        newFd = -1;
        struct stat lb;
        if (l.fd < 0 || ::fstat(l.fd, &lb) != 0) e = DBZkError(kErrFileNotWritable);
        else if (uint64_t(lb.st_dev) != s->fDevice || uint64_t(lb.st_ino) != s->fInode) e = DBZkError(kErrFileInUse);
        else if (!SetWriterLock(l.fd, F_WRLCK)) e = DBZkError(kErrFileInUse);
      }
    }
    if (e != VE_OK) {
      // Nothing of this process has the file open: its descriptor can go.
      if (l.users == 0) {
        if (l.fd >= 0) ::close(l.fd);
        gFileLocks.erase({s->fDevice, s->fInode});
      }
      *err = e;
      return nullptr;
    }
    ++l.users;
    s->fRegistered = true;
    if (writable) l.writer = s->fHoldsWriterLock = true;
  }
  if (create) {
    s->fWritable = true;
  } else {
    s->fWantsWriting = writable;
  }
  int flags = (create ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX |
              SQLITE_OPEN_URI;
  // A file no one has open (no WAL beside it) is read as it lies: no lock, no side file created.
  struct stat wb;
  bool quiet = !create && (probe || writable) && ::stat((path + "-wal").c_str(), &wb) != 0;
  std::string uri = FileURI(path, create ? "mode=rwc" : quiet ? "mode=ro&immutable=1" : "mode=ro");
  int rc = sqlite3_open_v2(uri.c_str(), &s->fDb, flags, nullptr);
  if (rc != SQLITE_OK) {
    *err = DBZkError(rc == SQLITE_READONLY || rc == SQLITE_PERM ? kErrFileNotWritable : kErrCannotOpenFile);
    return nullptr;
  }
  if ((*err = s->SetUpConnection(create)) != VE_OK) return nullptr;
  return s;
}

VError DBZkSqliteStore::SetUpConnection(bool create) {
  sqlite3_extended_result_codes(fDb, 1);
  if (gSeamInstalled) sqlite3_trace_v2(fDb, SQLITE_TRACE_STMT, CountStatement, nullptr);
  // Page cache of the connection (in KiB when negative), so that walking a sorted selection stays in memory.
  const std::string cacheSize = "PRAGMA cache_size = -" + std::to_string(kDBZkStoreCacheBytes / 1024);
  sqlite3_exec(fDb, cacheSize.c_str(), nullptr, nullptr, nullptr);
  sqlite3_busy_timeout(fDb, 2000);
  InstallCollation(fIntl);
  InstallQueryFunctions();
  sqlite3_create_function_v2(fDb, "zk_rows", -1, SQLITE_UTF16LE | SQLITE_DIRECTONLY, this, nullptr, RowsStep,
                             RowsFinal, nullptr);
  sqlite3_create_function_v2(fDb, "zk_want", 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, this, WantFn, nullptr, nullptr,
                             nullptr);
  if (create && Exec("PRAGMA encoding = 'UTF-16le'") != VE_OK) return DBZkError(kErrCannotOpenFile);
  // A file that is not a SQLite database fails on its first read.
  if (sqlite3_exec(fDb, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return DBZkError(kErrCannotOpenFile);
  }
  if (fWritable) {
    // Every commit survives a killed process (it is in the WAL); the WAL is synced at checkpoints, so an
    // OS crash can lose the commits since the last one. A checkpoint every 16384 pages (64 MiB) instead
    // of 1000 cuts the syncs of a run of short commits by about 16.
    if (Exec("PRAGMA journal_mode = WAL") != VE_OK || Exec("PRAGMA synchronous = NORMAL") != VE_OK ||
        Exec("PRAGMA wal_autocheckpoint = 16384") != VE_OK ||
        Exec("CREATE TABLE IF NOT EXISTS zk_meta(key TEXT PRIMARY KEY, value BLOB)") != VE_OK) {
      return DBZkError(kErrCannotOpenFile);
    }
  }
  return VE_OK;
}

VError DBZkSqliteStore::BecomeWritable() {
  std::lock_guard<std::recursive_mutex> g(fMutex);
  if (fWritable) return VE_OK;
  if (!fWantsWriting) return DBZkError(kErrFileNotWritable);
  CDBZkIntlManager* intl = fIntl;
  intl->Retain();  // the closing connection releases its collation's reference
  CloseConnection();
  fIntl = intl;
  fWritable = true;
  int rc = sqlite3_open_v2(FileURI(fPath, "mode=rw").c_str(), &fDb,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
  VError e = rc == SQLITE_OK ? SetUpConnection(false)
                             : DBZkError(rc == SQLITE_READONLY || rc == SQLITE_PERM ? kErrFileNotWritable
                                                                                    : kErrCannotOpenFile);
  intl->Release();
  if (e != VE_OK) fWritable = false;
  return e;
}

int32_t DBZkSqliteStore::MaxFieldsPerTable() const {
  // The row table has the record number besides one column per field.
  return fDb ? sqlite3_limit(fDb, SQLITE_LIMIT_COLUMN, -1) - 1 : 0;
}

void DBZkSqliteStore::CloseConnection() {
  for (auto& kv : fStatements) sqlite3_finalize(kv.second);
  fStatements.clear();
  fKeyedStatements.clear();
  if (fDb) sqlite3_close_v2(fDb);
  fDb = nullptr;
}

DBZkSqliteStore::~DBZkSqliteStore() {
  CloseConnection();
  if (!fRegistered) return;
  std::lock_guard<std::mutex> g(gFileLocksMutex);
  auto it = gFileLocks.find({fDevice, fInode});
  if (it == gFileLocks.end()) return;
  FileLocks& l = it->second;
  if (fHoldsWriterLock) {
    if (l.fd >= 0) SetWriterLock(l.fd, F_UNLCK);
    l.writer = false;
  }
  // The last store of this process on the file is closed, SQLite's locks with it: the descriptor can go.
  if (--l.users <= 0) {
    if (l.fd >= 0) ::close(l.fd);
    gFileLocks.erase(it);
  }
}

void DBZkSqliteStore::InstallCollation(CDBZkIntlManager* intl) {
  if (intl == nullptr) {
    intl = CDBZkIntlManager::New("root");
  } else {
    intl->Retain();
  }
  fIntl = intl;
  // SQLite calls the destructor of the previous collation's argument.
  sqlite3_create_collation_v2(fDb, "zk", SQLITE_UTF16LE, intl, CollateZk, ReleaseIntl);
}

VError DBZkSqliteStore::SetIntlManager(CDBZkIntlManager* intl) {
  std::lock_guard<std::recursive_mutex> g(fMutex);
  CDBZkIntlManager* previous = fIntl;
  if (previous) previous->Retain();
  InstallCollation(intl);
  VError e = VE_OK;
  if (fWritable && TableExists("zk_meta")) {
    std::vector<uint8_t> b;
    bool found = false;
    std::string sig = fIntl->Signature();
    e = GetMeta("collation", &b, &found);
    if (e == VE_OK && (!found || std::string(b.begin(), b.end()) != sig)) {
      e = Exec("REINDEX zk");
      if (e == VE_OK) e = SetMeta("collation", std::vector<uint8_t>(sig.begin(), sig.end()));
    }
  }
  if (e != VE_OK && previous) InstallCollation(previous);
  if (previous) previous->Release();
  return e;
}

sqlite3_stmt* DBZkSqliteStore::Prepare(const std::string& sql, VError* err) {
  auto it = fStatements.find(sql);
  if (it != fStatements.end()) return it->second;
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v3(fDb, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
  if (rc != SQLITE_OK) {
    *err = MapError(rc);
    return nullptr;
  }
  fStatements.emplace(sql, st);
  return st;
}

template <class BuildFn>
sqlite3_stmt* DBZkSqliteStore::PrepareKeyed(const StatementKey& key, BuildFn&& build, VError* err) {
  auto it = fKeyedStatements.find(key);
  if (it != fKeyedStatements.end()) return it->second;
  sqlite3_stmt* st = Prepare(build(), err);
  if (st) fKeyedStatements.emplace(key, st);
  return st;
}

VError DBZkSqliteStore::MapError(int rc) const {
  switch (rc & 0xFF) {
    case SQLITE_OK: case SQLITE_DONE: case SQLITE_ROW: return VE_OK;
    case SQLITE_CONSTRAINT:
      return rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY ? DBZkError(kErrDuplicateKey)
                                                                                  : DBZkError(kErrSaveFailed);
    case SQLITE_READONLY: return DBZkError(kErrFileNotWritable);
    case SQLITE_CORRUPT: case SQLITE_NOTADB: return DBZkError(kErrDataDamaged);
    case SQLITE_BUSY: case SQLITE_LOCKED: return DBZkError(kErrFileInUse);
    case SQLITE_FULL: return kDBZkDiskFull;
    case SQLITE_IOERR: {
      int sys = fDb ? sqlite3_system_errno(fDb) : 0;
      return sys == ENOSPC || sys == EDQUOT ? kDBZkDiskFull : DBZkError(kErrBackend);
    }
    default: return DBZkError(kErrBackend);
  }
}

VError DBZkSqliteStore::StepDone(sqlite3_stmt* st) {
  int rc = sqlite3_step(st);
  VError e = (rc == SQLITE_DONE || rc == SQLITE_ROW) ? VE_OK : MapError(sqlite3_extended_errcode(fDb));
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  return e;
}

VError DBZkSqliteStore::Exec(const std::string& sql) {
  std::lock_guard<std::recursive_mutex> g(fMutex);
  if (fLongOwner != 0 && fTxDepth == 1) SuspendContextTransaction();
  int rc = sqlite3_exec(fDb, sql.c_str(), nullptr, nullptr, nullptr);
  return rc == SQLITE_OK ? VE_OK : MapError(sqlite3_extended_errcode(fDb));
}

bool DBZkSqliteStore::TableExists(const std::string& name) {
  VError err = VE_OK;
  sqlite3_stmt* st = Prepare("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?", &err);
  if (!st) return false;
  StReset r{st};
  sqlite3_bind_text(st, 1, name.c_str(), int(name.size()), SQLITE_TRANSIENT);
  return sqlite3_step(st) == SQLITE_ROW;
}

// Transaction statements are prepared once: parsing them again for every short write costs as much
// as the row it writes.
VError DBZkSqliteStore::RunCached(const char* sql) {
  std::lock_guard<std::recursive_mutex> g(fMutex);
  VError err = VE_OK;
  sqlite3_stmt* st = Prepare(sql, &err);
  return st ? StepDone(st) : err;
}

VError DBZkSqliteStore::Begin(int64_t owner, bool savepoint) {
  std::lock_guard<std::recursive_mutex> g(fMutex);
  ++fGeneration;
  if (owner != 0 && fLevels.find(owner) == fLevels.end()) owner = 0;  // not in an engine transaction
  if (fLongOwner != 0 && fLongOwner != owner) {
    VError e = SuspendContextTransaction();
    if (e != VE_OK) return e;
  }
  if (owner != 0 && fLongOwner == 0 && fTxDepth == 0) {
    VError e = OpenLong(owner);
    if (e != VE_OK) return e;
  }
  if (fTxDepth++ > 0) {
    // Nested: a savepoint lets a failed group of writes go without the writes around it.
    fSavepoints.push_back(savepoint);
    if (!savepoint) return VE_OK;
    VError e = RunCached("SAVEPOINT zk_op");
    if (e != VE_OK) {
      fSavepoints.pop_back();
      --fTxDepth;
    }
    return e;
  }
  VError e = RunCached("BEGIN IMMEDIATE");
  if (e != VE_OK) fTxDepth = 0;
  return e;
}

VError DBZkSqliteStore::Commit() {
  std::lock_guard<std::recursive_mutex> g(fMutex);
  if (fTxDepth <= 0) return DBZkError(kErrTransaction);
  if (--fTxDepth > 0) {
    bool made = !fSavepoints.empty() && fSavepoints.back();
    if (!fSavepoints.empty()) fSavepoints.pop_back();
    return made ? RunCached("RELEASE zk_op") : VE_OK;
  }
  VError e = RunCached("COMMIT");
  if (e != VE_OK) RunCached("ROLLBACK");
  return e;
}

void DBZkSqliteStore::Rollback() {
  std::lock_guard<std::recursive_mutex> g(fMutex);
  if (fTxDepth <= 0) return;
  ++fGeneration;
  if (fTxDepth > 1) {
    bool made = !fSavepoints.empty() && fSavepoints.back();
    if (!fSavepoints.empty()) fSavepoints.pop_back();
    --fTxDepth;
    if (made) {
      RunCached("ROLLBACK TO zk_op");
      RunCached("RELEASE zk_op");
    }
    return;
  }
  if (fLongOwner != 0) return;  // the context's transaction is ended by its owner only
  fTxDepth = 0;
  RunCached("ROLLBACK");
}

namespace {
std::string LevelSavepoint(int32_t level) { return "zk_l" + std::to_string(level); }
}  // namespace

// Opens the backend transaction of a context in an engine transaction, with a savepoint per level.
VError DBZkSqliteStore::OpenLong(int64_t ctx) {
  if (fTxDepth != 0) return DBZkError(kErrFileInUse);
  VError e = RunCached("BEGIN IMMEDIATE");
  if (e != VE_OK) return e;
  fTxDepth = 1;
  fLongOwner = ctx;
  std::vector<Level>& levels = fLevels[ctx];
  for (size_t l = 0; l < levels.size(); ++l) {
    levels[l].savepoint = RunCached(LevelSavepoint(int32_t(l + 1)).insert(0, "SAVEPOINT ").c_str()) == VE_OK;
    levels[l].covers = levels[l].savepoint && !levels[l].hasWrites;
  }
  return VE_OK;
}

void DBZkSqliteStore::StartLevel(int64_t ctx, int32_t level) {
  std::lock_guard<std::recursive_mutex> g(fMutex);
  std::vector<Level>& levels = fLevels[ctx];
  levels.resize(size_t(std::max(level, 1)) - 1);
  Level l;
  if (LongOpenFor(ctx) && fTxDepth == 1) {
    l.savepoint = RunCached(LevelSavepoint(level).insert(0, "SAVEPOINT ").c_str()) == VE_OK;
    l.covers = l.savepoint;
  }
  levels.push_back(l);
}

VError DBZkSqliteStore::RollbackLevel(int64_t ctx, int32_t level, bool* done) {
  std::lock_guard<std::recursive_mutex> g(fMutex);
  *done = false;
  auto it = fLevels.find(ctx);
  if (it == fLevels.end() || level < 1 || size_t(level) != it->second.size()) return VE_OK;
  const Level& l = it->second.back();
  if (!LongOpenFor(ctx) || fTxDepth != 1 || !l.savepoint || !l.covers) return VE_OK;
  ++fGeneration;
  const std::string name = LevelSavepoint(level);
  VError e = RunCached(("ROLLBACK TO " + name).c_str());
  if (e == VE_OK) e = RunCached(("RELEASE " + name).c_str());
  if (e != VE_OK) return e;
  fMemUndo.erase(std::remove_if(fMemUndo.begin(), fMemUndo.end(),
                                [&](const DBZkUndoEntry& u) { return u.context == ctx && u.level == level; }),
                 fMemUndo.end());
  it->second.pop_back();
  *done = true;
  return VE_OK;
}

void DBZkSqliteStore::EndLevel(int64_t ctx, int32_t level, bool validated) {
  std::lock_guard<std::recursive_mutex> g(fMutex);
  auto it = fLevels.find(ctx);
  if (it == fLevels.end() || level < 1 || size_t(level) != it->second.size()) return;
  Level l = it->second.back();
  it->second.pop_back();
  if (l.savepoint && LongOpenFor(ctx) && fTxDepth == 1) RunCached(("RELEASE " + LevelSavepoint(level)).c_str());
  if (validated && !it->second.empty()) it->second.back().hasWrites |= l.hasWrites;
}

VError DBZkSqliteStore::EndContextTransaction(int64_t ctx) {
  std::lock_guard<std::recursive_mutex> g(fMutex);
  VError e = VE_OK;
  if (LongOpenFor(ctx)) {
    if (fTxDepth != 1) return DBZkError(kErrFileInUse);
    ++fGeneration;
    e = RunCached("COMMIT");
    if (e != VE_OK) RunCached("ROLLBACK");
    fTxDepth = 0;
    fLongOwner = 0;
    fMemUndo.clear();
  }
  fLevels.erase(ctx);
  if (e == VE_OK) fFlushed.erase(ctx);  // else the entries committed before are still to be replayed
  return e;
}

VError DBZkSqliteStore::SuspendContextTransaction() {
  std::lock_guard<std::recursive_mutex> g(fMutex);
  if (fLongOwner == 0) return VE_OK;
  if (fTxDepth != 1) return DBZkError(kErrFileInUse);  // its own writes are under way
  const int64_t owner = fLongOwner;
  // The entries go to the table in the transaction they describe, then it commits.
  VError e = VE_OK;
  for (const DBZkUndoEntry& u : fMemUndo) {
    if ((e = WriteUndoRow(fLongNs, u)) != VE_OK) break;
  }
  if (!fMemUndo.empty()) fFlushed[owner] = true;
  if (e == VE_OK) e = RunCached("COMMIT");
  if (e != VE_OK) {
    ++fGeneration;
    RunCached("ROLLBACK");
    fFailures[owner] = e;
  }
  fMemUndo.clear();
  fTxDepth = 0;
  fLongOwner = 0;
  for (Level& l : fLevels[owner]) l.savepoint = l.covers = false;
  return VE_OK;  // the foreign write goes on; the owner hears of a failure when it ends
}

VError DBZkSqliteStore::TakeContextFailure(int64_t ctx) {
  std::lock_guard<std::recursive_mutex> g(fMutex);
  auto it = fFailures.find(ctx);
  if (it == fFailures.end()) return VE_OK;
  VError e = it->second;
  fFailures.erase(it);
  return e;
}

VError DBZkSqliteStore::GetMeta(const std::string& key, std::vector<uint8_t>* out, bool* found) {
  *found = false;
  out->clear();
  if (!TableExists("zk_meta")) return VE_OK;
  VError err = VE_OK;
  sqlite3_stmt* st = Prepare("SELECT value FROM zk_meta WHERE key=?", &err);
  if (!st) return err;
  StReset r{st};
  sqlite3_bind_text(st, 1, key.c_str(), int(key.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    *found = true;
    *out = ColumnBytes(st, 0);
    return VE_OK;
  }
  return rc == SQLITE_DONE ? VE_OK : MapError(rc);
}

VError DBZkSqliteStore::SetMeta(const std::string& key, const std::vector<uint8_t>& value) {
  VError err = VE_OK;
  sqlite3_stmt* st = Prepare("INSERT OR REPLACE INTO zk_meta(key, value) VALUES(?, ?)", &err);
  if (!st) return err;
  sqlite3_bind_text(st, 1, key.c_str(), int(key.size()), SQLITE_TRANSIENT);
  BindBytes(st, 2, value);
  return StepDone(st);
}

VError DBZkSqliteStore::ReadCatalogue(const std::string& ns, DBZkCatalogue* out) {
  *out = DBZkCatalogue();
  if (!TableExists(ns + "_table")) return DBZkError(kErrCannotOpenFile);
  VError err = VE_OK;
  {
    sqlite3_stmt* st = Prepare("SELECT num, name, uuid, props FROM " + Aux(ns, "table") + " ORDER BY num", &err);
    if (!st) return err;
    StReset r{st};
    while (sqlite3_step(st) == SQLITE_ROW) {
      DBZkTableDef t;
      t.number = sqlite3_column_int(st, 0);
      t.name = ColumnU16(st, 1);
      t.uuid = ColumnUUID(st, 2);
      t.props = ColumnBytes(st, 3);
      if (t.number != int32_t(out->tables.size()) + 1) return DBZkError(kErrDataDamaged);
      out->tables.push_back(std::move(t));
    }
  }
  {
    sqlite3_stmt* st = Prepare("SELECT tbl, num, name, kind, width, flags, uuid, props FROM " + Aux(ns, "field") +
                                   " ORDER BY tbl, num", &err);
    if (!st) return err;
    StReset r{st};
    while (sqlite3_step(st) == SQLITE_ROW) {
      DBZkTableDef* t = out->Table(sqlite3_column_int(st, 0));
      DBZkFieldDef f;
      f.number = sqlite3_column_int(st, 1);
      f.name = ColumnU16(st, 2);
      f.kind = int16_t(sqlite3_column_int(st, 3));
      f.width = sqlite3_column_int(st, 4);
      f.flags = uint32_t(sqlite3_column_int64(st, 5));
      f.uuid = ColumnUUID(st, 6);
      f.props = ColumnBytes(st, 7);
      // Subtable fields are catalogue entries without a column of their own.
      bool subtable = f.kind == VK_SUBTABLE || f.kind == VK_SUBTABLE_KEY;
      if (!t || f.number != int32_t(t->fields.size()) + 1 || (!IsStorableKind(f.kind) && !subtable)) {
        return DBZkError(kErrDataDamaged);
      }
      t->fields.push_back(std::move(f));
    }
  }
  {
    sqlite3_stmt* st = Prepare("SELECT num, tbl, name, kind, uniq, fields, uuid, props FROM " + Aux(ns, "index") +
                                   " ORDER BY num", &err);
    if (!st) return err;
    StReset r{st};
    while (sqlite3_step(st) == SQLITE_ROW) {
      DBZkIndexDef i;
      i.number = sqlite3_column_int(st, 0);
      i.table = sqlite3_column_int(st, 1);
      i.name = ColumnU16(st, 2);
      i.kind = int16_t(sqlite3_column_int(st, 3));
      i.unique = sqlite3_column_int(st, 4) != 0;
      std::vector<uint8_t> fb = ColumnBytes(st, 5);
      if (fb.size() % 4 != 0) return DBZkError(kErrDataDamaged);
      const DBZkTableDef* t = out->Table(i.table);
      if (!t) return DBZkError(kErrDataDamaged);
      for (size_t k = 0; k < fb.size(); k += 4) {
        int32_t f = int32_t(uint32_t(fb[k]) | uint32_t(fb[k + 1]) << 8 | uint32_t(fb[k + 2]) << 16 |
                            uint32_t(fb[k + 3]) << 24);
        if (!t->Field(f)) return DBZkError(kErrDataDamaged);
        i.fields.push_back(f);
      }
      i.uuid = ColumnUUID(st, 6);
      i.props = ColumnBytes(st, 7);
      out->indexes.push_back(std::move(i));
    }
  }
  {
    sqlite3_stmt* st = Prepare("SELECT num, name, stbl, sfld, dtbl, dfld, flags, uuid, props FROM " +
                                   Aux(ns, "relation") + " ORDER BY num", &err);
    if (!st) return err;
    StReset r{st};
    while (sqlite3_step(st) == SQLITE_ROW) {
      DBZkRelationDef rel;
      rel.number = sqlite3_column_int(st, 0);
      rel.name = ColumnU16(st, 1);
      rel.sourceTable = sqlite3_column_int(st, 2);
      rel.sourceField = sqlite3_column_int(st, 3);
      rel.destTable = sqlite3_column_int(st, 4);
      rel.destField = sqlite3_column_int(st, 5);
      rel.flags = uint32_t(sqlite3_column_int64(st, 6));
      rel.uuid = ColumnUUID(st, 7);
      rel.props = ColumnBytes(st, 8);
      const DBZkTableDef* s = out->Table(rel.sourceTable);
      const DBZkTableDef* d = out->Table(rel.destTable);
      if (!s || !d || !s->Field(rel.sourceField) || !d->Field(rel.destField)) return DBZkError(kErrDataDamaged);
      out->relations.push_back(std::move(rel));
    }
  }
  return VE_OK;
}

namespace {

bool SameField(const DBZkFieldDef& a, const DBZkFieldDef& b) {
  return a.number == b.number && a.name == b.name && a.kind == b.kind && a.width == b.width && a.flags == b.flags &&
         a.uuid == b.uuid && a.props == b.props;
}
bool SameTableRow(const DBZkTableDef& a, const DBZkTableDef& b) {
  return a.number == b.number && a.name == b.name && a.uuid == b.uuid && a.props == b.props;
}
bool SameIndex(const DBZkIndexDef& a, const DBZkIndexDef& b) {
  return a.number == b.number && a.table == b.table && a.name == b.name && a.kind == b.kind &&
         a.unique == b.unique && a.fields == b.fields && a.uuid == b.uuid && a.props == b.props;
}
bool SameRelation(const DBZkRelationDef& a, const DBZkRelationDef& b) {
  return a.number == b.number && a.name == b.name && a.sourceTable == b.sourceTable &&
         a.sourceField == b.sourceField && a.destTable == b.destTable && a.destField == b.destField &&
         a.flags == b.flags && a.uuid == b.uuid && a.props == b.props;
}

template <class T>
const T* ByNumber(const std::vector<T>& v, int32_t n) {
  for (const auto& x : v) if (x.number == n) return &x;
  return nullptr;
}

}  // namespace

VError DBZkSqliteStore::WriteCatalogue(const std::string& ns, const DBZkCatalogue& cat) {
  std::lock_guard<std::recursive_mutex> g(fMutex);
  VError e = Begin();
  if (e != VE_OK) return e;
  e = WriteCatalogueRows(ns, cat);
  if (e != VE_OK) {
    Rollback();
    return e;
  }
  return Commit();
}

// The rows of the catalogue that differ from those stored (all of them when the stored ones do not read).
VError DBZkSqliteStore::WriteCatalogueRows(const std::string& ns, const DBZkCatalogue& cat) {
  const std::string schema =
      "CREATE TABLE IF NOT EXISTS " + Aux(ns, "table") + "(num INTEGER PRIMARY KEY, name TEXT, uuid BLOB, props BLOB);"
      "CREATE TABLE IF NOT EXISTS " + Aux(ns, "field") + "(tbl INTEGER, num INTEGER, name TEXT, kind INTEGER, "
      "width INTEGER, flags INTEGER, uuid BLOB, props BLOB, PRIMARY KEY(tbl, num));"
      "CREATE TABLE IF NOT EXISTS " + Aux(ns, "index") + "(num INTEGER PRIMARY KEY, tbl INTEGER, name TEXT, "
      "kind INTEGER, uniq INTEGER, fields BLOB, uuid BLOB, props BLOB);"
      "CREATE TABLE IF NOT EXISTS " + Aux(ns, "relation") + "(num INTEGER PRIMARY KEY, name TEXT, stbl INTEGER, "
      "sfld INTEGER, dtbl INTEGER, dfld INTEGER, flags INTEGER, uuid BLOB, props BLOB);";
  DBZkCatalogue old;
  bool haveOld = TableExists(ns + "_table") && ReadCatalogue(ns, &old) == VE_OK;
  VError e = VE_OK;
  if (!haveOld) {
    old = DBZkCatalogue();
    if ((e = Exec(schema)) != VE_OK) return e;
    e = Exec("DELETE FROM " + Aux(ns, "table") + "; DELETE FROM " + Aux(ns, "field") + "; DELETE FROM " +
             Aux(ns, "index") + "; DELETE FROM " + Aux(ns, "relation") + ";");
    if (e != VE_OK) return e;
  }
  VError err = VE_OK;
  auto remove = [&](const std::string& sql, int32_t a, int32_t b) -> VError {
    sqlite3_stmt* st = Prepare(sql, &err);
    if (!st) return err;
    sqlite3_bind_int(st, 1, a);
    if (b >= 0) sqlite3_bind_int(st, 2, b);
    return StepDone(st);
  };
  // Rows gone from the catalogue.
  for (const auto& t : old.tables) {
    const DBZkTableDef* nt = cat.Table(t.number);
    if (!nt && (e = remove("DELETE FROM " + Aux(ns, "table") + " WHERE num=?", t.number, -1)) != VE_OK) return e;
    for (const auto& f : t.fields) {
      if ((!nt || !nt->Field(f.number)) &&
          (e = remove("DELETE FROM " + Aux(ns, "field") + " WHERE tbl=? AND num=?", t.number, f.number)) != VE_OK) {
        return e;
      }
    }
  }
  for (const auto& i : old.indexes) {
    if (!ByNumber(cat.indexes, i.number) &&
        (e = remove("DELETE FROM " + Aux(ns, "index") + " WHERE num=?", i.number, -1)) != VE_OK) {
      return e;
    }
  }
  for (const auto& r : old.relations) {
    if (!ByNumber(cat.relations, r.number) &&
        (e = remove("DELETE FROM " + Aux(ns, "relation") + " WHERE num=?", r.number, -1)) != VE_OK) {
      return e;
    }
  }
  // Rows new or changed.
  for (const auto& t : cat.tables) {
    const DBZkTableDef* ot = old.Table(t.number);
    if (!ot || !SameTableRow(*ot, t)) {
      sqlite3_stmt* st = Prepare("INSERT OR REPLACE INTO " + Aux(ns, "table") + " VALUES(?, ?, ?, ?)", &err);
      if (!st) return err;
      sqlite3_bind_int(st, 1, t.number);
      BindU16(st, 2, t.name);
      BindUUID(st, 3, t.uuid);
      BindBytes(st, 4, t.props);
      if ((e = StepDone(st)) != VE_OK) return e;
    }
    for (const auto& f : t.fields) {
      const DBZkFieldDef* of = ot ? ot->Field(f.number) : nullptr;
      if (of && SameField(*of, f)) continue;
      sqlite3_stmt* sf = Prepare("INSERT OR REPLACE INTO " + Aux(ns, "field") + " VALUES(?, ?, ?, ?, ?, ?, ?, ?)", &err);
      if (!sf) return err;
      sqlite3_bind_int(sf, 1, t.number);
      sqlite3_bind_int(sf, 2, f.number);
      BindU16(sf, 3, f.name);
      sqlite3_bind_int(sf, 4, f.kind);
      sqlite3_bind_int(sf, 5, f.width);
      sqlite3_bind_int64(sf, 6, f.flags);
      BindUUID(sf, 7, f.uuid);
      BindBytes(sf, 8, f.props);
      if ((e = StepDone(sf)) != VE_OK) return e;
    }
  }
  for (const auto& i : cat.indexes) {
    const DBZkIndexDef* oi = ByNumber(old.indexes, i.number);
    if (oi && SameIndex(*oi, i)) continue;
    sqlite3_stmt* st = Prepare("INSERT OR REPLACE INTO " + Aux(ns, "index") + " VALUES(?, ?, ?, ?, ?, ?, ?, ?)", &err);
    if (!st) return err;
    std::vector<uint8_t> fb;
    for (int32_t f : i.fields) PutLE32(fb, uint32_t(f));
    sqlite3_bind_int(st, 1, i.number);
    sqlite3_bind_int(st, 2, i.table);
    BindU16(st, 3, i.name);
    sqlite3_bind_int(st, 4, i.kind);
    sqlite3_bind_int(st, 5, i.unique ? 1 : 0);
    BindBytes(st, 6, fb);
    BindUUID(st, 7, i.uuid);
    BindBytes(st, 8, i.props);
    if ((e = StepDone(st)) != VE_OK) return e;
  }
  for (const auto& r : cat.relations) {
    const DBZkRelationDef* orel = ByNumber(old.relations, r.number);
    if (orel && SameRelation(*orel, r)) continue;
    sqlite3_stmt* st = Prepare("INSERT OR REPLACE INTO " + Aux(ns, "relation") + " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)", &err);
    if (!st) return err;
    sqlite3_bind_int(st, 1, r.number);
    BindU16(st, 2, r.name);
    sqlite3_bind_int(st, 3, r.sourceTable);
    sqlite3_bind_int(st, 4, r.sourceField);
    sqlite3_bind_int(st, 5, r.destTable);
    sqlite3_bind_int(st, 6, r.destField);
    sqlite3_bind_int64(st, 7, r.flags);
    BindUUID(st, 8, r.uuid);
    BindBytes(st, 9, r.props);
    if ((e = StepDone(st)) != VE_OK) return e;
  }
  return VE_OK;
}

VError DBZkSqliteStore::PrepareSpace(const std::string& ns) {
  if (!fWritable) return VE_OK;
  // Undo entries only need increasing numbers among those present: a new one is always above the
  // others, and numbers freed at the end of a transaction may be given again.
  return Exec("CREATE TABLE IF NOT EXISTS " + Aux(ns, "state") + "(tbl INTEGER PRIMARY KEY, next INTEGER);"
              "CREATE TABLE IF NOT EXISTS " + Aux(ns, "seq") + "(tbl INTEGER PRIMARY KEY, value INTEGER);"
              "CREATE TABLE IF NOT EXISTS " + Aux(ns, "undo") + "(seq INTEGER PRIMARY KEY, "
              "ctx INTEGER, lvl INTEGER, tbl INTEGER, recno INTEGER, op INTEGER, before BLOB);");
}

VError DBZkSqliteStore::ApplyTable(const std::string& ns, const DBZkTableDef& t,
                                   const std::vector<DBZkIndexDef>& indexes) {
  if (!fWritable) return VE_OK;
  const std::string name = ns + "_" + std::to_string(t.number);
  const std::string q = QuoteIdentifier(name);
  VError e = VE_OK;
  if (!TableExists(name)) {
    std::string sql = "CREATE TABLE " + q + "(recno INTEGER PRIMARY KEY";
    for (const auto& f : t.fields) sql += ", " + Column(f.number) + " " + DeclaredType(f.kind);
    sql += ")";
    if ((e = Exec(sql)) != VE_OK) return e;
  } else {
    // Columns of fields added since: the row table keeps columns of deleted fields.
    int32_t have = 0;
    VError err = VE_OK;
    sqlite3_stmt* st = Prepare("SELECT count(*) FROM pragma_table_info(?)", &err);
    if (!st) return err;
    {
      StReset r{st};
      sqlite3_bind_text(st, 1, name.c_str(), int(name.size()), SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW) have = sqlite3_column_int(st, 0) - 1;
    }
    for (const auto& f : t.fields) {
      if (f.number > have) {
        if ((e = Exec("ALTER TABLE " + q + " ADD COLUMN " + Column(f.number) + " " + DeclaredType(f.kind))) != VE_OK) {
          return e;
        }
      }
    }
  }
  for (const auto& i : indexes) {
    std::string sql = std::string("CREATE ") + (i.unique ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " +
                      QuoteIdentifier("i_" + name + "_" + std::to_string(i.number)) + " ON " + q + "(";
    for (size_t k = 0; k < i.fields.size(); ++k) sql += (k ? ", " : "") + Column(i.fields[k]);
    sql += ")";
    if ((e = Exec(sql)) != VE_OK) return e;
  }
  return VE_OK;
}

VError DBZkSqliteStore::LoadRow(const std::string& ns, const DBZkTableDef& t, int32_t recno,
                                std::vector<DBZkCell>* cells, bool* found) {
  *found = false;
  auto build = [&] {
    std::string sql = "SELECT ";
    for (size_t k = 0; k < t.fields.size(); ++k) sql += (k ? ", " : "") + Column(t.fields[k].number);
    if (t.fields.empty()) sql += "recno";
    return sql + " FROM " + RowTable(ns, t.number) + " WHERE recno=?";
  };
  VError err = VE_OK;
  sqlite3_stmt* st = ns.size() == 1 ? PrepareKeyed({1, t.number, int32_t(t.fields.size()), 0, ns[0]}, build, &err)
                                    : Prepare(build(), &err);
  if (!st) return err;
  StReset r{st};
  sqlite3_bind_int(st, 1, recno);
  int rc = sqlite3_step(st);
  if (rc == SQLITE_DONE) return VE_OK;
  if (rc != SQLITE_ROW) return MapError(rc);
  cells->clear();
  cells->reserve(t.fields.size());
  for (size_t k = 0; k < t.fields.size(); ++k) {
    cells->emplace_back(DBZkValueKind(t.fields[k].kind));
    ReadCell(st, int(k), &cells->back());
  }
  *found = true;
  return VE_OK;
}

template <class RowFn>
VError DBZkSqliteStore::StepRows(const std::string& ns, const DBZkTableDef& t, const std::vector<int32_t>& recnos,
                                 RowFn&& row) {
  constexpr size_t kBatch = 64;
  if (recnos.empty()) return VE_OK;
  std::string columns = "SELECT recno";
  for (const auto& f : t.fields) columns += ", " + Column(f.number);
  columns += " FROM " + RowTable(ns, t.number);
  // Ascending and dense (a selection of all records walked in order): one range scan.
  bool ascending = std::is_sorted(recnos.begin(), recnos.end()) && recnos.front() >= 0;
  if (ascending && int64_t(recnos.back()) - recnos.front() < 2 * int64_t(recnos.size())) {
    VError err = VE_OK;
    sqlite3_stmt* st = Prepare(columns + " WHERE recno BETWEEN ? AND ?", &err);
    if (!st) return err;
    StReset r{st};
    sqlite3_bind_int(st, 1, recnos.front());
    sqlite3_bind_int(st, 2, recnos.back());
    size_t want = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      int32_t recno = sqlite3_column_int(st, 0);
      while (want < recnos.size() && recnos[want] < recno) ++want;
      if (want == recnos.size() || recnos[want] != recno) continue;
      row(recno, st);
    }
    return rc == SQLITE_DONE ? VE_OK : MapError(rc);
  }
  std::string sql = columns + " WHERE recno IN (?";
  for (size_t k = 1; k < kBatch; ++k) sql += ", ?";
  sql += ")";
  VError err = VE_OK;
  sqlite3_stmt* st = Prepare(sql, &err);
  if (!st) return err;
  for (size_t start = 0; start < recnos.size(); start += kBatch) {
    StReset r{st};
    for (size_t k = 0; k < kBatch; ++k) {
      // Unused places stay NULL, which matches no row.
      if (start + k < recnos.size()) sqlite3_bind_int(st, int(k + 1), recnos[start + k]);
      else sqlite3_bind_null(st, int(k + 1));
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) row(sqlite3_column_int(st, 0), st);
    if (rc != SQLITE_DONE) return MapError(rc);
  }
  return VE_OK;
}

VError DBZkSqliteStore::LoadRows(const std::string& ns, const DBZkTableDef& t, const std::vector<int32_t>& recnos,
                                 std::vector<std::pair<int32_t, std::vector<DBZkCell>>>* out) {
  out->clear();
  out->reserve(recnos.size());
  return StepRows(ns, t, recnos, [&](int32_t recno, sqlite3_stmt* st) {
    std::vector<DBZkCell> cells;
    TakeRowCells(t, &cells);
    for (size_t k = 0; k < t.fields.size(); ++k) ReadCell(st, int(k + 1), &cells[k]);
    out->emplace_back(recno, std::move(cells));
  });
}

VError DBZkSqliteStore::LoadRowValues(const std::string& ns, const DBZkTableDef& t, const std::vector<int32_t>& recnos,
                                      std::vector<std::pair<int32_t, std::vector<mosa::VValue*>>>* rows,
                                      size_t* filled) {
  *filled = 0;
  if (rows->size() < recnos.size()) return DBZkError(kErrBadArgument);
  if (recnos.empty()) return VE_OK;
  const size_t n = t.fields.size();
  // Every row of the range of ascending numbers through the aggregate, in one step; with wanted, the
  // rows not asked are passed over without reading their columns.
  auto range = [&](const std::vector<int32_t>& ascending, const std::vector<uint64_t>* wanted) -> VError {
    std::string sql = "SELECT zk_rows(recno";
    for (const auto& f : t.fields) sql += ", " + Column(f.number);
    sql += ") FROM " + RowTable(ns, t.number) + " WHERE recno BETWEEN ? AND ?";
    if (wanted) sql += " AND zk_want(recno)";
    std::lock_guard<std::recursive_mutex> g(fMutex);
    VError err = VE_OK;
    sqlite3_stmt* st = Prepare(sql, &err);
    if (!st) return err;
    StReset r{st};
    RowSink sink{&t, &ascending, 0, rows, filled, wanted};
    sqlite3_bind_int(st, 1, ascending.front());
    sqlite3_bind_int(st, 2, ascending.back());
    void* outer = fRowSink;
    fRowSink = &sink;
    int rc = sqlite3_step(st);
    fRowSink = outer;
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? VE_OK : MapError(sqlite3_extended_errcode(fDb));
  };
  bool ascending = std::is_sorted(recnos.begin(), recnos.end()) && recnos.front() >= 0;
  if (ascending && int64_t(recnos.back()) - recnos.front() < 2 * int64_t(recnos.size()) &&
      n + 1 <= size_t(kMaxRowsArgs)) {
    return range(recnos, nullptr);
  }
  if (recnos.size() >= 256 && n + 1 <= size_t(kMaxRowsArgs)) {
    // Records in another order (a sorted selection) but close together: one pass over their range
    // in number order is cheaper than a search for each.
    std::vector<int32_t> sorted(recnos);
    std::sort(sorted.begin(), sorted.end());
    if (sorted.front() >= 0 && int64_t(sorted.back()) - sorted.front() < 16 * int64_t(sorted.size())) {
      std::vector<uint64_t> wanted(size_t(sorted.back() - sorted.front()) / 64 + 1, 0);
      for (int32_t r : sorted) wanted[size_t(r - sorted.front()) / 64] |= uint64_t(1) << ((r - sorted.front()) % 64);
      return range(sorted, &wanted);
    }
  }
  return StepRows(ns, t, recnos, [&](int32_t recno, sqlite3_stmt* st) {
    if (*filled >= rows->size()) return;
    auto& row = (*rows)[(*filled)++];
    row.first = recno;
    mosa::VValue* const* values = row.second.data();
    for (size_t k = 0; k < n; ++k) ReadValue(sqlite3_column_value(st, int(k + 1)), t.fields[k].kind, values[k]);
  });
}

VError DBZkSqliteStore::InsertRow(const std::string& ns, const DBZkTableDef& t, int32_t recno,
                                  const std::vector<DBZkCell>& cells, bool replace) {
  size_t n = std::min(cells.size(), t.fields.size());
  auto build = [&] {
    std::string sql = std::string(replace ? "INSERT OR REPLACE" : "INSERT") + " INTO " + RowTable(ns, t.number) + "(recno";
    for (size_t k = 0; k < n; ++k) sql += ", " + Column(t.fields[k].number);
    sql += ") VALUES(?";
    for (size_t k = 0; k < n; ++k) sql += ", ?";
    return sql + ")";
  };
  VError err = VE_OK;
  sqlite3_stmt* st = ns.size() == 1 ? PrepareKeyed({4, t.number, int32_t(n), replace ? 1 : 0, ns[0]}, build, &err)
                                    : Prepare(build(), &err);
  if (!st) return err;
  sqlite3_bind_int(st, 1, recno);
  for (size_t k = 0; k < n; ++k) BindCell(st, int(k + 2), cells[k]);
  return StepDone(st);
}

VError DBZkSqliteStore::UpdateRow(const std::string& ns, const DBZkTableDef& t, int32_t recno,
                                  const std::vector<DBZkCell>& cells, const std::vector<uint8_t>& changed) {
  std::string sql = "UPDATE " + RowTable(ns, t.number) + " SET ";
  std::vector<size_t> cols;
  for (size_t k = 0; k < cells.size() && k < changed.size() && k < t.fields.size(); ++k) {
    if (changed[k]) {
      sql += (cols.empty() ? "" : ", ") + Column(t.fields[k].number) + "=?";
      cols.push_back(k);
    }
  }
  if (cols.empty()) return VE_OK;
  sql += " WHERE recno=?";
  VError err = VE_OK;
  sqlite3_stmt* st = Prepare(sql, &err);
  if (!st) return err;
  int i = 1;
  for (size_t k : cols) BindCell(st, i++, cells[k]);
  sqlite3_bind_int(st, i, recno);
  VError e = StepDone(st);
  if (e == VE_OK && sqlite3_changes(fDb) == 0) e = DBZkError(kErrRecordNotFound);
  return e;
}

VError DBZkSqliteStore::DeleteRow(const std::string& ns, int32_t table, int32_t recno, bool* existed) {
  VError err = VE_OK;
  sqlite3_stmt* st = Prepare("DELETE FROM " + RowTable(ns, table) + " WHERE recno=?", &err);
  if (!st) return err;
  sqlite3_bind_int(st, 1, recno);
  VError e = StepDone(st);
  if (existed) *existed = e == VE_OK && sqlite3_changes(fDb) > 0;
  return e;
}

VError DBZkSqliteStore::DeleteAllRows(const std::string& ns, int32_t table) {
  return Exec("DELETE FROM " + RowTable(ns, table));
}

VError DBZkSqliteStore::DeleteRowRange(const std::string& ns, int32_t table, int32_t first, int32_t last) {
  VError err = VE_OK;
  sqlite3_stmt* st = Prepare("DELETE FROM " + RowTable(ns, table) + " WHERE recno BETWEEN ? AND ?", &err);
  if (!st) return err;
  sqlite3_bind_int(st, 1, first);
  sqlite3_bind_int(st, 2, last);
  return StepDone(st);
}

VError DBZkSqliteStore::RecordNumbers(const std::string& ns, int32_t table, std::vector<int32_t>* out) {
  out->clear();
  VError err = VE_OK;
  // Without gaps, the numbers follow from the count and the span: no row needs to be read.
  int64_t count = 0;
  int32_t last = -1;
  if ((err = CountRows(ns, table, &count)) != VE_OK) return err;
  if (count == 0) return VE_OK;
  if ((err = MaxRecordNumber(ns, table, &last)) != VE_OK) return err;
  sqlite3_stmt* first = Prepare("SELECT recno FROM " + RowTable(ns, table) + " ORDER BY recno LIMIT 1", &err);
  if (!first) return err;
  {
    StReset r{first};
    int rc = sqlite3_step(first);
    if (rc != SQLITE_ROW) return MapError(rc == SQLITE_DONE ? SQLITE_CORRUPT : rc);
    int64_t from = sqlite3_column_int64(first, 0);
    if (from >= 0 && int64_t(last) - from + 1 == count) {
      out->resize(size_t(count));
      for (size_t k = 0; k < out->size(); ++k) (*out)[k] = int32_t(from + int64_t(k));
      return VE_OK;
    }
  }
  sqlite3_stmt* st = Prepare("SELECT recno FROM " + RowTable(ns, table) + " ORDER BY recno", &err);
  if (!st) return err;
  StReset r{st};
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) out->push_back(sqlite3_column_int(st, 0));
  return rc == SQLITE_DONE ? VE_OK : MapError(rc);
}

VError DBZkSqliteStore::CountRows(const std::string& ns, int32_t table, int64_t* out) {
  *out = 0;
  VError err = VE_OK;
  sqlite3_stmt* st = Prepare("SELECT count(*) FROM " + RowTable(ns, table), &err);
  if (!st) return err;
  StReset r{st};
  if (sqlite3_step(st) != SQLITE_ROW) return MapError(sqlite3_errcode(fDb));
  *out = sqlite3_column_int64(st, 0);
  return VE_OK;
}

VError DBZkSqliteStore::MaxRecordNumber(const std::string& ns, int32_t table, int32_t* out) {
  *out = -1;
  VError err = VE_OK;
  sqlite3_stmt* st = Prepare("SELECT max(recno) FROM " + RowTable(ns, table), &err);
  if (!st) return err;
  StReset r{st};
  if (sqlite3_step(st) != SQLITE_ROW) return MapError(sqlite3_errcode(fDb));
  if (sqlite3_column_type(st, 0) != SQLITE_NULL) *out = sqlite3_column_int(st, 0);
  return VE_OK;
}

VError DBZkSqliteStore::FindEqual(const std::string& ns, const DBZkTableDef& t, const std::vector<int32_t>& fields,
                                  const std::vector<DBZkCell>& key, std::vector<int32_t>* out) {
  out->clear();
  if (fields.empty() || fields.size() != key.size()) return DBZkError(kErrBadArgument);
  std::string sql = "SELECT recno FROM " + RowTable(ns, t.number) + " WHERE ";
  for (size_t k = 0; k < fields.size(); ++k) {
    if (!t.Field(fields[k])) return DBZkError(kErrBadArgument);
    sql += (k ? " AND " : "") + Column(fields[k]) + (key[k].IsNull() ? " IS NULL" : "=?");
  }
  sql += " ORDER BY recno";
  VError err = VE_OK;
  sqlite3_stmt* st = Prepare(sql, &err);
  if (!st) return err;
  StReset r{st};
  int i = 1;
  for (const auto& c : key) if (!c.IsNull()) BindCell(st, i++, c);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) out->push_back(sqlite3_column_int(st, 0));
  return rc == SQLITE_DONE ? VE_OK : MapError(rc);
}

VError DBZkSqliteStore::FindFirstRow(const std::string& ns, const DBZkTableDef& t, const std::vector<int32_t>& fields,
                                     const std::vector<DBZkCell>& key, int32_t* recno, std::vector<DBZkCell>* cells,
                                     bool* found) {
  *found = false;
  if (fields.empty() || fields.size() != key.size()) return DBZkError(kErrBadArgument);
  for (int32_t f : fields) if (!t.Field(f)) return DBZkError(kErrBadArgument);
  // The index gives the key's records in record number order: the first one is the row wanted.
  // Without cells, the record number only (the index alone answers).
  const bool row = cells != nullptr;
  auto build = [&] {
    std::string sql = "SELECT recno";
    if (row) for (const auto& f : t.fields) sql += ", " + Column(f.number);
    sql += " FROM " + RowTable(ns, t.number) + " WHERE ";
    for (size_t k = 0; k < fields.size(); ++k) {
      sql += (k ? " AND " : "") + Column(fields[k]) + (key[k].IsNull() ? " IS NULL" : "=?");
    }
    return sql + " ORDER BY recno LIMIT 1";
  };
  VError err = VE_OK;
  sqlite3_stmt* st = nullptr;
  if (fields.size() == 1 && ns.size() == 1) {
    st = PrepareKeyed({row ? 2 : 3, t.number, row ? int32_t(t.fields.size()) : 0,
                       fields[0] * 2 + (key[0].IsNull() ? 1 : 0), ns[0]},
                      build, &err);
  } else {
    st = Prepare(build(), &err);
  }
  if (!st) return err;
  StReset r{st};
  int i = 1;
  for (const auto& c : key) if (!c.IsNull()) BindCell(st, i++, c);
  int rc = sqlite3_step(st);
  if (rc == SQLITE_DONE) return VE_OK;
  if (rc != SQLITE_ROW) return MapError(sqlite3_extended_errcode(fDb));
  *recno = sqlite3_column_int(st, 0);
  if (row) {
    TakeRowCells(t, cells);
    for (size_t k = 0; k < t.fields.size(); ++k) ReadCell(st, int(k + 1), &(*cells)[k]);
  }
  *found = true;
  return VE_OK;
}

VError DBZkSqliteStore::RowExists(const std::string& ns, int32_t table, int32_t recno, bool* out) {
  *out = false;
  VError err = VE_OK;
  sqlite3_stmt* st = Prepare("SELECT 1 FROM " + RowTable(ns, table) + " WHERE recno=?", &err);
  if (!st) return err;
  StReset r{st};
  sqlite3_bind_int(st, 1, recno);
  *out = sqlite3_step(st) == SQLITE_ROW;
  return VE_OK;
}

VError DBZkSqliteStore::ReadColumn(const std::string& ns, const DBZkTableDef& t, int32_t field,
                                   std::vector<std::pair<int32_t, DBZkCell>>* out) {
  out->clear();
  const DBZkFieldDef* f = t.Field(field);
  if (!f) return DBZkError(kErrBadArgument);
  const DBZkValueKind kind = DBZkValueKind(f->kind);
  return ScanColumn(ns, t, field, [&](int32_t recno, const DBZkColumnValue& v) {
    DBZkCell c{kind};
    if (!v.null) {
      switch (kind) {
        case VK_REAL: c.SetReal(v.real); break;
        case VK_FLOAT: case VK_STRING: case VK_TEXT: c.SetString(v.text, v.units); break;
        case VK_BLOB: case VK_IMAGE: case VK_UUID: c.FromData(v.bytes, int64_t(v.size)); break;
        default: c.SetLong8(v.integer); break;
      }
    }
    out->emplace_back(recno, std::move(c));
  });
}

VError DBZkSqliteStore::ScanColumn(const std::string& ns, const DBZkTableDef& t, int32_t field,
                                   const std::function<void(int32_t, const DBZkColumnValue&)>& fn) {
  const DBZkFieldDef* f = t.Field(field);
  if (!f) return DBZkError(kErrBadArgument);
  VError err = VE_OK;
  sqlite3_stmt* st = Prepare("SELECT recno, " + Column(field) + " FROM " + RowTable(ns, t.number) + " ORDER BY recno", &err);
  if (!st) return err;
  StReset r{st};
  int rc;
  DBZkColumnValue v;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    v = DBZkColumnValue();
    v.null = sqlite3_column_type(st, 1) == SQLITE_NULL;
    if (!v.null) {
      switch (f->kind) {
        case VK_REAL: v.real = sqlite3_column_double(st, 1); break;
        case VK_FLOAT: case VK_STRING: case VK_TEXT:
          v.text = static_cast<const char16_t*>(sqlite3_column_text16(st, 1));
          v.units = size_t(sqlite3_column_bytes16(st, 1)) / 2;
          break;
        case VK_BLOB: case VK_IMAGE: case VK_UUID:
          v.bytes = static_cast<const uint8_t*>(sqlite3_column_blob(st, 1));
          v.size = size_t(sqlite3_column_bytes(st, 1));
          break;
        default: v.integer = sqlite3_column_int64(st, 1); break;
      }
    }
    fn(sqlite3_column_int(st, 0), v);
  }
  return rc == SQLITE_DONE ? VE_OK : MapError(rc);
}

VError DBZkSqliteStore::ReadNextRecordNumbers(const std::string& ns, std::map<int32_t, int32_t>* out) {
  out->clear();
  if (!TableExists(ns + "_state")) return VE_OK;
  VError err = VE_OK;
  sqlite3_stmt* st = Prepare("SELECT tbl, next FROM " + Aux(ns, "state"), &err);
  if (!st) return err;
  StReset r{st};
  while (sqlite3_step(st) == SQLITE_ROW) (*out)[sqlite3_column_int(st, 0)] = sqlite3_column_int(st, 1);
  return VE_OK;
}

VError DBZkSqliteStore::WriteNextRecordNumber(const std::string& ns, int32_t table, int32_t next, bool exact) {
  VError err = VE_OK;
  sqlite3_stmt* st = Prepare("INSERT INTO " + Aux(ns, "state") + "(tbl, next) VALUES(?, ?) ON CONFLICT(tbl) " +
                                 (exact ? "DO UPDATE SET next = excluded.next" : "DO UPDATE SET next = max(next, excluded.next)"),
                             &err);
  if (!st) return err;
  sqlite3_bind_int(st, 1, table);
  sqlite3_bind_int(st, 2, next);
  return StepDone(st);
}

VError DBZkSqliteStore::ReadSequence(const std::string& ns, int32_t table, int64_t* value, bool* found) {
  *found = false;
  *value = 0;
  if (!TableExists(ns + "_seq")) return VE_OK;
  VError err = VE_OK;
  sqlite3_stmt* st = Prepare("SELECT value FROM " + Aux(ns, "seq") + " WHERE tbl=?", &err);
  if (!st) return err;
  StReset r{st};
  sqlite3_bind_int(st, 1, table);
  if (sqlite3_step(st) == SQLITE_ROW) {
    *found = true;
    *value = sqlite3_column_int64(st, 0);
  }
  return VE_OK;
}

VError DBZkSqliteStore::WriteSequence(const std::string& ns, int32_t table, int64_t value) {
  VError err = VE_OK;
  sqlite3_stmt* st = Prepare("INSERT OR REPLACE INTO " + Aux(ns, "seq") + "(tbl, value) VALUES(?, ?)", &err);
  if (!st) return err;
  sqlite3_bind_int(st, 1, table);
  sqlite3_bind_int64(st, 2, value);
  return StepDone(st);
}

VError DBZkSqliteStore::AppendUndo(const std::string& ns, const DBZkUndoEntry& e) {
  std::lock_guard<std::recursive_mutex> g(fMutex);
  auto lv = fLevels.find(e.context);
  if (lv != fLevels.end() && e.level >= 1 && size_t(e.level) <= lv->second.size()) {
    lv->second[size_t(e.level - 1)].hasWrites = true;
  }
  if (!LongOpenFor(e.context)) return WriteUndoRow(ns, e);
  fLongNs = ns;
  if (e.op == kUndoInsert && !fMemUndo.empty()) {
    // The next number inserted after the last entry's: one range.
    DBZkUndoEntry& b = fMemUndo.back();
    bool insert = b.op == kUndoInsert || b.op == kUndoInsertRange;
    int32_t last = b.op == kUndoInsertRange ? b.last : b.recno;
    if (insert && b.context == e.context && b.level == e.level && b.table == e.table && last < INT32_MAX &&
        last + 1 == e.recno) {
      b.op = kUndoInsertRange;
      b.last = e.recno;
      return VE_OK;
    }
  }
  fMemUndo.push_back(e);
  return VE_OK;
}

VError DBZkSqliteStore::WriteUndoRow(const std::string& ns, const DBZkUndoEntry& e) {
  VError err = VE_OK;
  sqlite3_stmt* st = Prepare("INSERT INTO " + Aux(ns, "undo") + "(ctx, lvl, tbl, recno, op, before) "
                             "VALUES(?, ?, ?, ?, ?, ?)", &err);
  if (!st) return err;
  sqlite3_bind_int64(st, 1, e.context);
  sqlite3_bind_int(st, 2, e.level);
  sqlite3_bind_int(st, 3, e.table);
  sqlite3_bind_int(st, 4, e.recno);
  sqlite3_bind_int(st, 5, e.op);
  if (e.op == kUndoInsertRange) {
    std::vector<uint8_t> b;
    PutLE32(b, uint32_t(e.last));
    BindBytes(st, 6, b);
  } else if (e.before.empty()) {
    sqlite3_bind_null(st, 6);
  } else {
    BindBytes(st, 6, e.before);
  }
  if (e.context > 0) fFlushed[e.context] = true;
  return StepDone(st);
}

namespace {
bool UndoMatches(const DBZkUndoEntry& u, int64_t context, int32_t level) {
  return (context < 0 || u.context == context) && (level < 0 || u.level == level);
}
}  // namespace

VError DBZkSqliteStore::ReadUndo(const std::string& ns, int64_t context, int32_t level,
                                 std::vector<DBZkUndoEntry>* out) {
  std::lock_guard<std::recursive_mutex> g(fMutex);
  out->clear();
  // Entries in memory are newer than those in the table.
  for (auto it = fMemUndo.rbegin(); it != fMemUndo.rend(); ++it) {
    if (UndoMatches(*it, context, level)) out->push_back(*it);
  }
  if (context > 0 && fFlushed.find(context) == fFlushed.end()) return VE_OK;
  if (!TableExists(ns + "_undo")) return VE_OK;
  VError err = VE_OK;
  sqlite3_stmt* st = Prepare("SELECT seq, ctx, lvl, tbl, recno, op, before FROM " + Aux(ns, "undo") +
                             " WHERE (?1 < 0 OR ctx = ?1) AND (?2 < 0 OR lvl = ?2) ORDER BY seq DESC", &err);
  if (!st) return err;
  StReset r{st};
  sqlite3_bind_int64(st, 1, context);
  sqlite3_bind_int(st, 2, level);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    DBZkUndoEntry e;
    e.seq = sqlite3_column_int64(st, 0);
    e.context = sqlite3_column_int64(st, 1);
    e.level = sqlite3_column_int(st, 2);
    e.table = sqlite3_column_int(st, 3);
    e.recno = sqlite3_column_int(st, 4);
    e.op = sqlite3_column_int(st, 5);
    e.before = ColumnBytes(st, 6);
    if (e.op == kUndoInsertRange) {
      if (e.before.size() != 4) return DBZkError(kErrDataDamaged);
      e.last = int32_t(uint32_t(e.before[0]) | uint32_t(e.before[1]) << 8 | uint32_t(e.before[2]) << 16 |
                       uint32_t(e.before[3]) << 24);
      e.before.clear();
    }
    out->push_back(std::move(e));
  }
  return rc == SQLITE_DONE ? VE_OK : MapError(rc);
}

VError DBZkSqliteStore::DeleteUndo(const std::string& ns, int64_t context, int32_t level) {
  std::lock_guard<std::recursive_mutex> g(fMutex);
  fMemUndo.erase(std::remove_if(fMemUndo.begin(), fMemUndo.end(),
                                [&](const DBZkUndoEntry& u) { return UndoMatches(u, context, level); }),
                 fMemUndo.end());
  if (context > 0 && fFlushed.find(context) == fFlushed.end()) return VE_OK;
  VError err = VE_OK;
  sqlite3_stmt* st = Prepare("DELETE FROM " + Aux(ns, "undo") + " WHERE (?1 < 0 OR ctx = ?1) AND (?2 < 0 OR lvl = ?2)", &err);
  if (!st) return err;
  sqlite3_bind_int64(st, 1, context);
  sqlite3_bind_int(st, 2, level);
  return StepDone(st);
}

VError DBZkSqliteStore::MoveUndo(const std::string& ns, int64_t context, int32_t fromLevel, int32_t toLevel) {
  std::lock_guard<std::recursive_mutex> g(fMutex);
  for (DBZkUndoEntry& u : fMemUndo) {
    if (u.context == context && u.level == fromLevel) u.level = toLevel;
  }
  if (context > 0 && fFlushed.find(context) == fFlushed.end()) return VE_OK;
  VError err = VE_OK;
  sqlite3_stmt* st = Prepare("UPDATE " + Aux(ns, "undo") + " SET lvl=? WHERE ctx=? AND lvl=?", &err);
  if (!st) return err;
  sqlite3_bind_int(st, 1, toLevel);
  sqlite3_bind_int64(st, 2, context);
  sqlite3_bind_int(st, 3, fromLevel);
  return StepDone(st);
}

}  // namespace dbmg

namespace dbmg {

VError DBZkSqliteStore::Checkpoint() {
  std::lock_guard<std::recursive_mutex> g(fMutex);
  if (!fWritable) return VE_OK;
  if (fTxDepth > 1 || (fTxDepth == 1 && fLongOwner == 0)) return DBZkError(kErrFileInUse);
  VError e = SuspendContextTransaction();
  if (e != VE_OK) return e;
  int rc = sqlite3_wal_checkpoint_v2(fDb, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  return rc == SQLITE_OK ? VE_OK : MapError(sqlite3_extended_errcode(fDb));
}

VError DBZkSqliteStore::CopyTo(const std::string& path, const std::function<bool(int64_t, int64_t)>& step) {
  // A new file only, made private first: it holds the user's data.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return DBZkError(errno == EEXIST ? kErrCannotOpenFile : kErrFileNotWritable);
  ::close(fd);
  sqlite3* dest = nullptr;
  int rc = sqlite3_open_v2(FileURI(path, "mode=rw").c_str(), &dest,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
  VError e = VE_OK;
  sqlite3_backup* b = nullptr;
  {
    std::lock_guard<std::recursive_mutex> g(fMutex);
    if (rc == SQLITE_OK) b = sqlite3_backup_init(dest, "main", fDb, "main");
  }
  if (!b) e = DBZkError(kErrBackend);
  // A few pages at a time: readers of the base go on between the steps.
  while (e == VE_OK) {
    int64_t done = 0, total = 0;
    {
      std::lock_guard<std::recursive_mutex> g(fMutex);
      rc = sqlite3_backup_step(b, 256);
      total = sqlite3_backup_pagecount(b);
      done = total - sqlite3_backup_remaining(b);
    }
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_LOCKED) e = MapError(rc);
    else if (step && !step(done, total)) e = DBZkError(kErrCancelled);
  }
  if (b) {
    std::lock_guard<std::recursive_mutex> g(fMutex);
    if (sqlite3_backup_finish(b) != SQLITE_OK && e == VE_OK) e = MapError(sqlite3_extended_errcode(dest));
  }
  if (e == VE_OK && sqlite3_exec(dest, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    e = DBZkError(kErrBackend);
  }
  sqlite3_close_v2(dest);
  if (e != VE_OK) ::unlink(path.c_str());
  return e;
}

}  // namespace dbmg
