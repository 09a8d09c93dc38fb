// The journal's cost and the backup hold, with the peer measured in the same run:
//   JournalSave_Engine      records saved one commit each with the journal on (each commit syncs
//                           the journal frame, then commits the data)
//   JournalSave_PlainFull   plain SQLite inserts, one commit each, WAL with synchronous=FULL
//   Hold_Engine/<MB>        the hold of a base of that size (the write-ahead log folded into the
//                           file) with 4 MB written since the last hold, and its release
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mosa/core/VBlob.h"
#include "platform/mosa/core/VString.h"

namespace jbench {

using namespace dbmg;

struct JFolder {
  std::string path;
  JFolder() {
    char tmpl[] = "/tmp/dbmg-jbenchXXXXXX";
    char* p = mkdtemp(tmpl);
    path = p ? p : "/tmp";
  }
  ~JFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

struct JEngine {
  JFolder dir;
  CDBZkManager* mgr = CDBZkManager::New();
  CDBZkBase* base = nullptr;
  CDBZkTable* table = nullptr;
  CDBZkBaseContext* ctx = nullptr;
  JEngine() {
    VError err = VE_OK;
    base = mgr->CreateBase(dir.path + "/b.ZkB", 0, nullptr, &err);
    table = base->CreateTable(u"T", &err);
    for (auto [n, k] : {std::pair{u"num", VK_LONG}, {u"name", VK_STRING}, {u"data", VK_BLOB}}) {
      CDBZkField* f = table->AddField(n, k, 0, 0, &err);
      f->Release();
    }
    base->CreateData(dir.path + "/b.ZkD", 0);
    ctx = base->NewContext(nullptr);
  }
  ~JEngine() {
    ctx->Release();
    table->Release();
    base->CloseBase(true);
    base->Release();
    mgr->Release();
  }
  void Save(int i, size_t blob) {
    VError err = VE_OK;
    CDBZkRecord* r = table->NewRecord(ctx, &err);
    static_cast<mosa::VValueSingle*>(r->GetFieldValue(1, true))->FromLong8(i);
    static_cast<mosa::VValueSingle*>(r->GetFieldValue(2, true))->FromString(mosa::VString(u"name of a record"));
    if (blob) {
      std::vector<uint8_t> bytes(blob, uint8_t(i));
      static_cast<mosa::VBlob*>(r->GetFieldValue(3, true))->PutData(bytes.data(), int64_t(bytes.size()), 0);
    }
    if (!r->Save(&err)) abort();
    r->Release();
  }
};

constexpr int kJSaves = 500;

void JournalSave_Engine(benchmark::State& state) {
  JEngine e;
  if (e.base->OpenJournal(e.dir.path + "/b.journal") != VE_OK) abort();
  int i = 0;
  for (auto _ : state) {
    for (int k = 0; k < kJSaves; ++k) e.Save(i++, 0);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kJSaves);
}
BENCHMARK(JournalSave_Engine)->Unit(benchmark::kMillisecond);

void JournalSave_PlainFull(benchmark::State& state) {
  JFolder dir;
  sqlite3* db = nullptr;
  sqlite3_open((dir.path + "/p.db").c_str(), &db);
  sqlite3_exec(db, "PRAGMA encoding='UTF-16le'; PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
               "CREATE TABLE t(recno INTEGER PRIMARY KEY, num INTEGER, name TEXT, data BLOB)",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t(recno, num, name, data) VALUES(?, ?, ?, NULL)", -1, &st, nullptr);
  const std::u16string name = u"name of a record";
  int i = 0;
  for (auto _ : state) {
    for (int k = 0; k < kJSaves; ++k, ++i) {
      sqlite3_bind_int(st, 1, i);
      sqlite3_bind_int64(st, 2, i);
      sqlite3_bind_text16(st, 3, name.data(), int(name.size() * 2), SQLITE_STATIC);
      if (sqlite3_step(st) != SQLITE_DONE) abort();
      sqlite3_reset(st);
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  state.SetItemsProcessed(int64_t(state.iterations()) * kJSaves);
}
BENCHMARK(JournalSave_PlainFull)->Unit(benchmark::kMillisecond);

void Hold_Engine(benchmark::State& state) {
  JEngine e;
  constexpr size_t kBlob = 1 << 20;
  int i = 0;
  for (int64_t mb = 0; mb < state.range(0); ++mb) e.Save(i++, kBlob);
  for (auto _ : state) {
    state.PauseTiming();
    for (int k = 0; k < 4; ++k) e.Save(i++, kBlob);
    state.ResumeTiming();
    if (e.base->HoldForBackup() != VE_OK) abort();
    e.base->ReleaseHold();
  }
  state.counters["MB"] = double(state.range(0));
}
BENCHMARK(Hold_Engine)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace jbench
