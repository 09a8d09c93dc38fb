// A SELECT over 100,000 records read to the last value: through the SQL server component
// (ExecuteStatement, then ReadResultValue for every value) and through plain SQLite (the sqlite3 C
// API on the same backend file, the row table's columns), in the same run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/dbmg/core/DBZkSQLServer.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VString.h"

namespace sqlbench {

using namespace dbmg;
constexpr int kSqlRecords = 100000;

// One base of 100,000 records, shared by both sides.
struct SqlBase {
  std::string folder;
  CDBZkManager* mgr = CDBZkManager::New();
  CDBZkBase* base = nullptr;
  CDBZkBaseContext* ctx = nullptr;
  SqlBase() {
    char tmpl[] = "/tmp/dbmg-sqlbenchXXXXXX";
    char* p = mkdtemp(tmpl);
    folder = p ? p : "/tmp";
    VError err = VE_OK;
    base = mgr->CreateBase(folder + "/b.ZkB", 0, nullptr, &err);
    CDBZkTable* table = base->CreateTable(u"People", &err);
    for (auto [n, k] : {std::pair{u"Name", VK_STRING}, {u"Age", VK_LONG}}) {
      CDBZkField* f = table->AddField(n, k, 0, 0, &err);
      f->Release();
    }
    base->CreateData(folder + "/b.ZkD", 0);
    ctx = base->NewContext(nullptr);
    ctx->StartTransaction();
    for (int i = 0; i < kSqlRecords; ++i) {
      CDBZkRecord* r = table->NewRecord(ctx, &err);
      static_cast<mosa::VValueSingle*>(r->GetFieldValue(1, true))->FromString(mosa::VString(("name " + std::to_string(i)).c_str()));
      static_cast<mosa::VValueSingle*>(r->GetFieldValue(2, true))->FromLong(i % 90);
      if (!r->Save(&err)) abort();
      r->Release();
    }
    ctx->ValidateTransaction();
    table->Release();
  }
  ~SqlBase() {
    ctx->Release();
    base->CloseBase(true);
    base->Release();
    mgr->Release();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  static SqlBase& Get() {
    static SqlBase b;
    return b;
  }
};

void BM_SQLSelect_Component(benchmark::State& state) {
  SqlBase& b = SqlBase::Get();
  CDBZkSQLServer* server = new CDBZkSQLServer();
  int64_t id = 0;
  server->CreateSession(&id, b.base, b.ctx, true, 0, u"", u"", 0, 0, 0, kSQLSessionBlocks);
  int32_t count = 0;
  server->ParseStatements(id, u"SELECT [Name], [Age] FROM [People]", nullptr, nullptr, &count, nullptr, nullptr, nullptr, 1,
                          nullptr, nullptr, nullptr);
  for (auto _ : state) {
    int64_t rows = 0;
    int32_t columns = 0;
    server->ExecuteStatement(id, 0, u"", {}, &rows, &columns, -1, -1, nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr,
                             nullptr);
    int64_t reader = server->OpenResultReader(id);
    int64_t sum = 0;
    for (int64_t r = 0; r < rows; ++r) {
      const auto* name = static_cast<const mosa::VString*>(server->ReadResultValue(id, reader, r, 0));
      const auto* age = static_cast<const mosa::VValueSingle*>(server->ReadResultValue(id, reader, r, 1));
      sum += name->GetLength() + age->GetLong8();
    }
    if (rows != kSqlRecords) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(sum);
  }
  server->CloseSession(id);
  server->Release();
}

void BM_SQLSelect_PlainSQLite(benchmark::State& state) {
  SqlBase& b = SqlBase::Get();
  sqlite3* db = nullptr;
  sqlite3_open_v2((b.folder + "/b.ZkD").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT f_1, f_2 FROM d_1", -1, &st, nullptr);
    int64_t rows = 0, sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      const void* text = sqlite3_column_text16(st, 0);
      benchmark::DoNotOptimize(text);
      sum += sqlite3_column_bytes16(st, 0) / 2 + sqlite3_column_int64(st, 1);
      ++rows;
    }
    sqlite3_finalize(st);
    if (rows != kSqlRecords) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_close(db);
}

BENCHMARK(BM_SQLSelect_Component)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SQLSelect_PlainSQLite)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace sqlbench
