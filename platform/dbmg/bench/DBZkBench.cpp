// 100,000 records through the engine and through plain SQLite doing the same work in the same run.
//
// Both sides use the same file settings (WAL, synchronous NORMAL, checkpoint interval, UTF-16 text,
// the same ICU collation for text order). Pairs doing the same work:
//   Insert_Engine                 / Insert_Plain_PerRowCommit          one commit per record
//   Insert_Engine_InTransaction   / Insert_Plain_PerRowCommitWithUndo  the same, plus an undo-log row
//                                                                      per record in the same commit
//   FullScan_Engine               / FullScan_Plain                     every record, every field
//   SelectSortRead_Engine         / SelectSortRead_Plain               sorted by the text field
//   IndexedLookup_Engine          / IndexedLookup_Plain                100,000 random keys of an indexed
//                                                                      field, each to its whole record
//   KeyToRecordNumber_Engine      / KeyToRecordNumber_Plain            the same keys to record numbers
//   Insert_Engine_InTransaction   / Insert_Plain_OneTransaction        bulk insert inside one transaction
// "Insert_Plain_OneTransaction" is also plain SQLite's best case: the engine never leaves a SQLite
// transaction open between its calls, so every save is its own commit (with an undo-log row inside an
// engine transaction).
//
// The journal and the backup hold, with the peer in the same run:
//   JournalSave_Engine      records saved one commit each with the journal on (each commit syncs
//                           the journal frame, then commits the data)
//   JournalSave_PlainFull   plain SQLite inserts, one commit each, WAL with synchronous=FULL
//   Hold_Engine/<MB>        the hold of a base of that size (the write-ahead log folded into the
//                           file) with 4 MB written since the last hold, and its release
//   Hold_PlainCheckpoint    plain SQLite's TRUNCATE checkpoint of the same amount
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VString.h"

namespace {

using namespace dbmg;
constexpr int kRecords = 100000;

mosa::VValueSingle* V(mosa::VValue* v) { return static_cast<mosa::VValueSingle*>(v); }

std::u16string NameOf(int i) {
  // Scrambled so that the text order differs from insertion order.
  uint32_t x = uint32_t(i) * 2654435761u;
  std::u16string s = u"name ";
  for (int k = 0; k < 8; ++k) s.push_back(char16_t(u'a' + (x >> (k * 4)) % 26));
  return s;
}

struct Folder {
  std::string path;
  Folder() {
    char tmpl[] = "/tmp/dbmg-benchXXXXXX";
    char* p = mkdtemp(tmpl);
    path = p ? p : "/tmp";
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// Engine side.
struct Engine {
  Folder dir;
  CDBZkManager* mgr = CDBZkManager::New();
  CDBZkBase* base = nullptr;
  CDBZkTable* table = nullptr;
  CDBZkBaseContext* ctx = nullptr;
  explicit Engine(bool indexed = false) {
    VError err = VE_OK;
    base = mgr->CreateBase(dir.path + "/b.ZkB", 0, nullptr, &err);
    table = base->CreateTable(u"T", &err);
    for (auto [n, k] : {std::pair{u"num", VK_LONG}, {u"name", VK_STRING}, {u"amount", VK_REAL}}) {
      CDBZkField* f = table->AddField(n, k, 0, indexed && k == VK_LONG ? kFieldIndexed : 0, &err);
      f->Release();
    }
    base->CreateData(dir.path + "/b.ZkD", 0);
    ctx = base->NewContext(nullptr);
  }
  ~Engine() {
    ctx->Release();
    table->Release();
    base->CloseBase(true);
    base->Release();
    mgr->Release();
  }
  void Load() {
    VError err = VE_OK;
    for (int i = 0; i < kRecords; ++i) {
      CDBZkRecord* r = table->NewRecord(ctx, &err);
      V(r->GetFieldValue(1, true))->FromLong8(i);
      V(r->GetFieldValue(2, true))->FromString(mosa::VString(NameOf(i)));
      V(r->GetFieldValue(3, true))->FromReal(i * 0.5);
      if (!r->Save(&err)) abort();
      r->Release();
    }
  }
  double ReadAll(CDBZkSelection* s) {
    VError err = VE_OK;
    double sum = 0;
    for (int64_t p = 1; p <= s->Count(); ++p) {
      CDBZkRecord* r = s->LoadRecordAt(p, false, ctx, &err);
      sum += double(V(r->GetFieldValue(1, false))->GetLong8()) + V(r->GetFieldValue(3, false))->GetReal() +
             double(static_cast<mosa::VString*>(r->GetFieldValue(2, false))->GetLength());
      r->Release();
    }
    return sum;
  }
};

// Plain SQLite side.
int Collate(void* arg, int la, const void* a, int lb, const void* b) {
  return static_cast<CDBZkIntlManager*>(arg)->Compare(static_cast<const char16_t*>(a), la / 2,
                                                      static_cast<const char16_t*>(b), lb / 2);
}

struct Plain {
  Folder dir;
  sqlite3* db = nullptr;
  CDBZkIntlManager* intl = CDBZkIntlManager::New("root");
  explicit Plain(bool indexed = false) {
    sqlite3_open((dir.path + "/p.db").c_str(), &db);
    sqlite3_exec(db, "PRAGMA encoding='UTF-16le'; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
                 "PRAGMA wal_autocheckpoint=16384; PRAGMA cache_size=-65536;", nullptr, nullptr, nullptr);
    sqlite3_create_collation(db, "zk", SQLITE_UTF16LE, intl, Collate);
    sqlite3_exec(db, "CREATE TABLE t(recno INTEGER PRIMARY KEY, num INTEGER, name TEXT COLLATE zk, amount REAL);"
                 "CREATE TABLE undo(seq INTEGER PRIMARY KEY, ctx INTEGER, lvl INTEGER, tbl INTEGER, recno INTEGER, "
                 "op INTEGER, before BLOB)",
                 nullptr, nullptr, nullptr);
    if (indexed) sqlite3_exec(db, "CREATE INDEX t_num ON t(num)", nullptr, nullptr, nullptr);
  }
  ~Plain() {
    sqlite3_close(db);
    intl->Release();
  }
  enum Mode { kOneTransaction, kPerRowCommit, kPerRowCommitWithUndo };
  void Load(Mode mode) {
    sqlite3_stmt* st = nullptr;
    sqlite3_stmt* undo = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t(recno, num, name, amount) VALUES(?, ?, ?, ?)", -1, &st, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO undo(ctx, lvl, tbl, recno, op, before) VALUES(1, 1, 1, ?, 1, NULL)", -1,
                       &undo, nullptr);
    sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &begin, nullptr);
    sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr);
    auto run = [](sqlite3_stmt* s) {
      if (sqlite3_step(s) != SQLITE_DONE) abort();
      sqlite3_reset(s);
    };
    if (mode == kOneTransaction) run(begin);
    for (int i = 0; i < kRecords; ++i) {
      std::u16string name = NameOf(i);
      if (mode == kPerRowCommitWithUndo) run(begin);
      sqlite3_bind_int(st, 1, i);
      sqlite3_bind_int64(st, 2, i);
      sqlite3_bind_text16(st, 3, name.data(), int(name.size() * 2), SQLITE_TRANSIENT);
      sqlite3_bind_double(st, 4, i * 0.5);
      run(st);
      if (mode == kPerRowCommitWithUndo) {
        sqlite3_bind_int(undo, 1, i);
        run(undo);
        run(commit);
      }
    }
    if (mode == kOneTransaction) run(commit);
    for (sqlite3_stmt* s : {st, undo, begin, commit}) sqlite3_finalize(s);
  }
  double Query(const char* sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    double sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::u16string name(static_cast<const char16_t*>(sqlite3_column_text16(st, 2)),
                          size_t(sqlite3_column_bytes16(st, 2)) / 2);
      sum += double(sqlite3_column_int64(st, 1)) + sqlite3_column_double(st, 3) + double(name.size());
    }
    sqlite3_finalize(st);
    return sum;
  }
};

void BM_Insert_Engine(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto* e = new Engine();
    state.ResumeTiming();
    e->Load();
    state.PauseTiming();
    delete e;
    state.ResumeTiming();
  }
}
void BM_Insert_Engine_InTransaction(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto* e = new Engine();
    state.ResumeTiming();
    e->ctx->StartTransaction();
    e->Load();
    e->ctx->ValidateTransaction();
    state.PauseTiming();
    delete e;
    state.ResumeTiming();
  }
}
void BM_Insert_Plain_PerRowCommit(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto* p = new Plain();
    state.ResumeTiming();
    p->Load(Plain::kPerRowCommit);
    state.PauseTiming();
    delete p;
    state.ResumeTiming();
  }
}
void BM_Insert_Plain_PerRowCommitWithUndo(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto* p = new Plain();
    state.ResumeTiming();
    p->Load(Plain::kPerRowCommitWithUndo);
    state.PauseTiming();
    delete p;
    state.ResumeTiming();
  }
}
void BM_Insert_Plain_OneTransaction(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto* p = new Plain();
    state.ResumeTiming();
    p->Load(Plain::kOneTransaction);
    state.PauseTiming();
    delete p;
    state.ResumeTiming();
  }
}

void BM_FullScan_Engine(benchmark::State& state) {
  Engine e;
  e.Load();
  VError err = VE_OK;
  for (auto _ : state) {
    CDBZkSelection* s = e.table->SelectAllRecords(e.ctx, &err);
    benchmark::DoNotOptimize(e.ReadAll(s));
    s->Release();
  }
}
void BM_FullScan_Plain(benchmark::State& state) {
  Plain p;
  p.Load(Plain::kOneTransaction);
  for (auto _ : state) benchmark::DoNotOptimize(p.Query("SELECT recno, num, name, amount FROM t ORDER BY recno"));
}

void BM_SelectSortRead_Engine(benchmark::State& state) {
  Engine e;
  e.Load();
  VError err = VE_OK;
  for (auto _ : state) {
    CDBZkSelection* s = e.table->SelectAllRecords(e.ctx, &err);
    s->Sort({{2, true}}, e.ctx, nullptr);
    benchmark::DoNotOptimize(e.ReadAll(s));
    s->Release();
  }
}
void BM_SelectSortRead_Plain(benchmark::State& state) {
  Plain p;
  p.Load(Plain::kOneTransaction);
  for (auto _ : state) benchmark::DoNotOptimize(p.Query("SELECT recno, num, name, amount FROM t ORDER BY name"));
}

// The keys looked up: 100,000 drawn at random among those stored.
std::vector<int> RandomKeys() {
  std::vector<int> keys(kRecords);
  uint64_t x = 88172645463325252ull;
  for (int& k : keys) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    k = int(x % uint64_t(kRecords));
  }
  return keys;
}

void BM_IndexedLookup_Engine(benchmark::State& state) {
  Engine e(true);
  e.Load();
  const std::vector<int> keys = RandomKeys();
  VError err = VE_OK;
  CDBZkField* num = e.table->RetainField(1, &err);
  CDBZkIndex* index = num->RetainIndex(1, e.ctx);
  if (!index) abort();
  for (auto _ : state) {
    double sum = 0;
    for (int k : keys) {
      mosa::VLong key(k);
      int32_t recno = index->FindKey({&key}, &err, e.ctx, nullptr);
      CDBZkRecord* r = e.table->LoadRecord(recno, false, e.ctx, &err);
      if (!r) abort();
      sum += double(V(r->GetFieldValue(1, false))->GetLong8()) + V(r->GetFieldValue(3, false))->GetReal() +
             double(static_cast<mosa::VString*>(r->GetFieldValue(2, false))->GetLength());
      r->Release();
    }
    benchmark::DoNotOptimize(sum);
  }
  index->Release();
  num->Release();
}
void BM_IndexedLookup_Plain(benchmark::State& state) {
  Plain p(true);
  p.Load(Plain::kOneTransaction);
  const std::vector<int> keys = RandomKeys();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(p.db, "SELECT recno, num, name, amount FROM t WHERE num=?", -1, &st, nullptr);
  for (auto _ : state) {
    double sum = 0;
    for (int k : keys) {
      sqlite3_bind_int64(st, 1, k);
      if (sqlite3_step(st) != SQLITE_ROW) abort();
      std::u16string name(static_cast<const char16_t*>(sqlite3_column_text16(st, 2)),
                          size_t(sqlite3_column_bytes16(st, 2)) / 2);
      sum += double(sqlite3_column_int64(st, 1)) + sqlite3_column_double(st, 3) + double(name.size());
      sqlite3_reset(st);
    }
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_finalize(st);
}

void BM_KeyToRecordNumber_Engine(benchmark::State& state) {
  Engine e(true);
  e.Load();
  const std::vector<int> keys = RandomKeys();
  VError err = VE_OK;
  CDBZkField* num = e.table->RetainField(1, &err);
  CDBZkIndex* index = num->RetainIndex(1, e.ctx);
  if (!index) abort();
  for (auto _ : state) {
    int64_t sum = 0;
    for (int k : keys) {
      mosa::VLong key(k);
      sum += index->FindKey({&key}, &err, e.ctx, nullptr);
    }
    benchmark::DoNotOptimize(sum);
  }
  index->Release();
  num->Release();
}
void BM_KeyToRecordNumber_Plain(benchmark::State& state) {
  Plain p(true);
  p.Load(Plain::kOneTransaction);
  const std::vector<int> keys = RandomKeys();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(p.db, "SELECT recno FROM t WHERE num=? ORDER BY recno LIMIT 1", -1, &st, nullptr);
  for (auto _ : state) {
    int64_t sum = 0;
    for (int k : keys) {
      sqlite3_bind_int64(st, 1, k);
      if (sqlite3_step(st) == SQLITE_ROW) sum += sqlite3_column_int(st, 0);
      sqlite3_reset(st);
    }
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_finalize(st);
}

BENCHMARK(BM_Insert_Engine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Insert_Engine_InTransaction)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Insert_Plain_PerRowCommit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Insert_Plain_PerRowCommitWithUndo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Insert_Plain_OneTransaction)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FullScan_Engine)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FullScan_Plain)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SelectSortRead_Engine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SelectSortRead_Plain)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IndexedLookup_Engine)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_IndexedLookup_Plain)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_KeyToRecordNumber_Engine)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_KeyToRecordNumber_Plain)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

namespace {

// The journal and the backup hold.

// One record saved on its own; text: the name field's value.
void SaveOne(Engine& e, int i, const std::u16string& text) {
  VError err = VE_OK;
  CDBZkRecord* r = e.table->NewRecord(e.ctx, &err);
  V(r->GetFieldValue(1, true))->FromLong8(i);
  V(r->GetFieldValue(2, true))->FromString(mosa::VString(text));
  V(r->GetFieldValue(3, true))->FromReal(i * 0.5);
  if (!r->Save(&err)) abort();
  r->Release();
}

constexpr int kJSaves = 500;

void JournalSave_Engine(benchmark::State& state) {
  Engine e;
  if (e.base->OpenJournal(e.dir.path + "/b.journal") != VE_OK) abort();
  int i = 0;
  for (auto _ : state) {
    for (int k = 0; k < kJSaves; ++k, ++i) SaveOne(e, i, NameOf(i));
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kJSaves);
}
BENCHMARK(JournalSave_Engine)->Unit(benchmark::kMillisecond)->UseRealTime();

void JournalSave_PlainFull(benchmark::State& state) {
  Folder dir;
  sqlite3* db = nullptr;
  sqlite3_open((dir.path + "/p.db").c_str(), &db);
  sqlite3_exec(db, "PRAGMA encoding='UTF-16le'; PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
               "CREATE TABLE t(recno INTEGER PRIMARY KEY, num INTEGER, name TEXT, amount REAL)",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t(recno, num, name, amount) VALUES(?, ?, ?, ?)", -1, &st, nullptr);
  int i = 0;
  for (auto _ : state) {
    for (int k = 0; k < kJSaves; ++k, ++i) {
      const std::u16string name = NameOf(i);
      sqlite3_bind_int(st, 1, i);
      sqlite3_bind_int64(st, 2, i);
      sqlite3_bind_text16(st, 3, name.data(), int(name.size() * 2), SQLITE_TRANSIENT);
      sqlite3_bind_double(st, 4, i * 0.5);
      if (sqlite3_step(st) != SQLITE_DONE) abort();
      sqlite3_reset(st);
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  state.SetItemsProcessed(int64_t(state.iterations()) * kJSaves);
}
BENCHMARK(JournalSave_PlainFull)->Unit(benchmark::kMillisecond)->UseRealTime();

void Hold_Engine(benchmark::State& state) {
  Engine e;
  const std::u16string mb(1 << 19, u'x');  // 1 MB of UTF-16
  int i = 0;
  for (int64_t k = 0; k < state.range(0); ++k) SaveOne(e, i++, mb);
  for (auto _ : state) {
    state.PauseTiming();
    for (int k = 0; k < 4; ++k) SaveOne(e, i++, mb);
    state.ResumeTiming();
    if (e.base->HoldForBackup() != VE_OK) abort();
    e.base->ReleaseHold();
  }
  state.counters["MB"] = double(state.range(0));
}
BENCHMARK(Hold_Engine)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void Hold_PlainCheckpoint(benchmark::State& state) {
  Folder dir;
  sqlite3* db = nullptr;
  sqlite3_open((dir.path + "/p.db").c_str(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=16384;"
               "CREATE TABLE t(recno INTEGER PRIMARY KEY, data BLOB)",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t(data) VALUES(zeroblob(1048576))", -1, &st, nullptr);
  auto insert = [&](int64_t n) {
    for (int64_t k = 0; k < n; ++k) {
      if (sqlite3_step(st) != SQLITE_DONE) abort();
      sqlite3_reset(st);
    }
  };
  insert(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    insert(4);
    state.ResumeTiming();
    if (sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) != SQLITE_OK) abort();
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  state.counters["MB"] = double(state.range(0));
}
BENCHMARK(Hold_PlainCheckpoint)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
