// Opening a structure of 500 tables and 10,000 fields with its data file through the open chain of
// the application database object, against opening the same SQLite files and reading every
// catalogue row directly, in the same run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/database/VZkDatabase_application.h"
#include "core/text/intl/VIntlMgr.h"
#include "database/VMethodList.h"
#include "language/runtime/RuntimeHost.h"
#include "language/values/ValueStorage.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "resources/pseudo/CPseudoResManager.h"

namespace {

constexpr int kTables = 500;
constexpr int kFieldsPerTable = 20;

// 'PRZk' 0: signature, structure version 18, the table count, zeros.
std::vector<uint8_t> Description(int16_t tables) {
  std::vector<uint8_t> d(size_t(94 + 24 * tables), 0);
  int16_t signature = oldmosa::kStructureSignature;
  int32_t version = 18;
  std::memcpy(d.data(), &signature, 2);
  std::memcpy(d.data() + 2, &tables, 2);
  std::memcpy(d.data() + 4, &version, 4);
  return d;
}

// An empty method table: format word -1 and a count of 0.
std::vector<uint8_t> EmptyMethodTable() {
  std::vector<uint8_t> t(8, 0);
  int16_t format = -1;
  std::memcpy(t.data(), &format, 2);
  return t;
}

struct Fixture {
  std::string folder, structure, data;
  Fixture() {
    char tmpl[] = "/tmp/zk-openbench-XXXXXX";
    folder = mkdtemp(tmpl);
    std::filesystem::create_directories(folder + "/Big.zkbase");
    structure = folder + "/Big.zkbase/Big.ZkB";
    data = folder + "/Big.zkbase/Big.ZkD";
    oldmosa::IntlInit(1033);
    InstallValueCellServices();
    InstallLanguageRuntimeServices();
    std::vector<uint8_t> description = Description(kTables);
    std::vector<uint8_t> methods = EmptyMethodTable();
    dbmg::CDBZkManager* mgr = dbmg::CDBZkManager::New();
    dbmg::VError err = mosa::VE_OK;
    dbmg::CDBZkBase* base = mgr->CreateBase(structure, 0, nullptr, &err);
    for (int t = 0; t < kTables; ++t) {
      std::u16string name = u"Table_";
      for (char c : std::to_string(t)) name.push_back(char16_t(c));
      dbmg::CDBZkTable* table = base->CreateTable(name, &err);
      for (int f = 0; f < kFieldsPerTable; ++f) {
        std::u16string field = u"Field_";
        for (char c : std::to_string(f)) field.push_back(char16_t(c));
        if (dbmg::CDBZkField* made = table->AddField(field, mosa::VK_LONG, 0, 0, &err)) made->Release();
      }
      table->Release();
    }
    {
      CPseudoResManager manager;
      CPseudoResContainer* c = manager.OpenDBZk(nullptr, base, false);
      c->AddResourceData(description.data(), int32_t(description.size()), oldmosa::kStructureDescriptionType, 0,
                         nullptr, nullptr, 0);
      c->AddResourceData(methods.data(), int32_t(methods.size()), oldmosa::kMethodListType, 0, nullptr, nullptr, 0);
      c->Close(true);
    }
    base->CreateData(data, 2);
    base->CloseBase(true);
    base->Release();
    mgr->Release();
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

Fixture& Get() {
  static Fixture f;
  return f;
}

void OpenChain(benchmark::State& state) {
  Fixture& f = Get();
  for (auto _ : state) {
    mosa::VRefPtr<VDatabaseStartupParameters> p(new VDatabaseStartupParameters());
    mosa::VRefPtr<mosa::VFile> s(new mosa::VFile(mosa::VFilePath(f.structure)));
    mosa::VRefPtr<mosa::VFile> d(new mosa::VFile(mosa::VFilePath(f.data)));
    p->SetStructureFile(s.Get());
    p->SetDataFile(d.Get());
    VZkDatabase_application_impl* db = OpenApplicationDatabase(p.Get(), false);
    if (db == nullptr || db->CountTables() != kTables) state.SkipWithError("open failed");
    if (db != nullptr) db->Release();
  }
}
BENCHMARK(OpenChain)->Unit(benchmark::kMillisecond);

int64_t ReadAllRows(const std::string& path) {
  sqlite3* db = nullptr;
  int64_t rows = 0;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return -1;
  std::vector<std::string> tables;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table'", -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  for (const std::string& t : tables) {
    std::string sql = "SELECT * FROM \"" + t + "\"";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) continue;
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(st); ++c) benchmark::DoNotOptimize(sqlite3_column_blob(st, c));
      ++rows;
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return rows;
}

void PlainSQLiteCatalogue(benchmark::State& state) {
  Fixture& f = Get();
  for (auto _ : state) {
    int64_t rows = ReadAllRows(f.structure) + ReadAllRows(f.data);
    if (rows < kTables * kFieldsPerTable) state.SkipWithError("catalogue not read");
  }
}
BENCHMARK(PlainSQLiteCatalogue)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
