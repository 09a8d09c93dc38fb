// Bringing the proxies of 500 tables in line after one field of one table changed (each proxy
// compares its table's definition stamp; only the changed one is synchronised), against
// re-reading the column lists of 500 tables from a plain SQLite catalogue, in the same run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/base/system/StructureServices.h"
#include "platform/dbmg/core/DBZkEngine.h"

namespace {

constexpr int kSyncTables = 500;
constexpr int kSyncFields = 5;

void BM_SynchronizeAfterOneFieldChange(benchmark::State& state) {
  char pattern[] = "/tmp/zk-syncbench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return;
  const std::string folder = pattern;
  mosa::VRefPtr<dbmg::CDBZkManager> mgr(dbmg::CDBZkManager::New());
  dbmg::VError err = mosa::VE_OK;
  mosa::VRefPtr<dbmg::CDBZkBase> base(mgr->CreateBase(folder + "/s.ZkB", 0, nullptr, &err));
  std::vector<oldmosa::VDBZkTableProxy*> proxies;
  mosa::VRefPtr<dbmg::CDBZkField> changing;
  for (int t = 0; t < kSyncTables; ++t) {
    mosa::VRefPtr<dbmg::CDBZkTable> table(base->CreateTable(u"T" + std::u16string(mosa::VString(std::to_string(t).c_str()).View()), &err));
    for (int f = 0; f < kSyncFields; ++f) {
      mosa::VRefPtr<dbmg::CDBZkField> field(
          table->AddField(u"F" + std::u16string(1, char16_t(u'a' + f)), mosa::VK_LONG, 0, 0, &err));
      if (t == kSyncTables / 2 && f == 2) changing = field;
    }
    proxies.push_back(new oldmosa::VDBZkTableProxy(table.Get()));
  }
  int round = 0;
  for (auto _ : state) {
    changing->SetName(++round % 2 ? u"Renamed" : u"Fc");
    int32_t synchronised = 0;
    for (oldmosa::VDBZkTableProxy* p : proxies) {
      mosa::VRefPtr<dbmg::CDBZkTable> table(p->RetainTable());
      if (table->GetDefinitionStamp() == p->GetStamp()) continue;
      bool changed = false;
      p->Synchronize(false, &changed, nullptr);
      synchronised += changed ? 1 : 0;
    }
    benchmark::DoNotOptimize(synchronised);
  }
  for (oldmosa::VDBZkTableProxy* p : proxies) delete p;
  base->CloseBase(true);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_SynchronizeAfterOneFieldChange);

void BM_SqliteReReadCatalogue(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  std::string ddl = "BEGIN;";
  for (int t = 0; t < kSyncTables; ++t) ddl += "CREATE TABLE t" + std::to_string(t) + "(fa INTEGER, fb INTEGER, fc INTEGER, fd INTEGER, fe INTEGER);";
  ddl += "COMMIT;";
  sqlite3_exec(db, ddl.c_str(), nullptr, nullptr, nullptr);
  std::vector<sqlite3_stmt*> reads;
  for (int t = 0; t < kSyncTables; ++t) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, ("PRAGMA table_info(t" + std::to_string(t) + ")").c_str(), -1, &st, nullptr);
    reads.push_back(st);
  }
  int round = 0;
  for (auto _ : state) {
    const char* rename = ++round % 2 ? "ALTER TABLE t250 RENAME COLUMN fc TO renamed"
                                     : "ALTER TABLE t250 RENAME COLUMN renamed TO fc";
    sqlite3_exec(db, rename, nullptr, nullptr, nullptr);
    int64_t columns = 0;
    for (sqlite3_stmt* st : reads) {
      while (sqlite3_step(st) == SQLITE_ROW) columns += sqlite3_column_bytes(st, 1);
      sqlite3_reset(st);
    }
    benchmark::DoNotOptimize(columns);
  }
  for (sqlite3_stmt* st : reads) sqlite3_finalize(st);
  sqlite3_close(db);
}
BENCHMARK(BM_SqliteReReadCatalogue);

}  // namespace
