// Finding a project method by name among 10,000 (the method list's name index) against SQLite's
// indexed look-up of the same names under the same ICU collation, in the same run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/base/text-conversion/PStringText.h"
#include "database/VMethodList.h"
#include "platform/dbmg/core/DBZkIntlManager.h"
#include "platform/mac/memory/MacMemory.h"

namespace {

constexpr int kMethods = 10000;

std::string MethodNameOf(int i) { return "Method_" + std::to_string((i * 7919) % kMethods) + "_x"; }

// A read-only list of kMethods records held in memory.
oldmosa::VMethodList* NewBenchList() {
  Handle h = oldmosa::NewEmptyMethodTable();
  SetHandleSize(h, oldmosa::kMethodListHeaderSize + Size(oldmosa::kMethodRecordSize) * kMethods);
  for (int i = 0; i < kMethods; ++i) {
    MethodRecord r{};
    std::string name = MethodNameOf(i);
    r.name[0] = uint8_t(name.size());
    std::memcpy(r.name + 1, name.data(), name.size());
    r.id = i + 1;
    std::memcpy(*h + oldmosa::kMethodListHeaderSize + Size(oldmosa::kMethodRecordSize) * i, &r, sizeof(r));
  }
  int32_t count = kMethods;
  std::memcpy(*h + 4, &count, 4);
  return new oldmosa::VMethodList(nullptr, nullptr, h, 0, 0, false);
}

void BM_MethodListFindByName(benchmark::State& state) {
  oldmosa::VMethodList* list = NewBenchList();
  std::vector<mosa::VString> names;
  for (int i = 0; i < 256; ++i) names.emplace_back(MethodNameOf(i * 37).c_str());
  list->FindIndexByName(names[0]);  // the index is built once
  size_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(list->FindIndexByName(names[n++ & 255]));
  delete list;
}
BENCHMARK(BM_MethodListFindByName);

int CollateBench(void* arg, int la, const void* a, int lb, const void* b) {
  return static_cast<dbmg::CDBZkIntlManager*>(arg)->Compare(static_cast<const char16_t*>(a), la / 2,
                                                            static_cast<const char16_t*>(b), lb / 2);
}

void BM_SqliteFindByName(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  dbmg::CDBZkIntlManager* intl = dbmg::CDBZkIntlManager::New("root");
  sqlite3_exec(db, "PRAGMA encoding='UTF-16le'", nullptr, nullptr, nullptr);
  sqlite3_create_collation(db, "zk", SQLITE_UTF16LE, intl, CollateBench);
  sqlite3_exec(db, "CREATE TABLE m(id INTEGER, name TEXT COLLATE zk); CREATE INDEX m_name ON m(name)", nullptr,
               nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO m(id, name) VALUES(?, ?)", -1, &insert, nullptr);
  for (int i = 0; i < kMethods; ++i) {
    std::string name = MethodNameOf(i);
    sqlite3_bind_int(insert, 1, i + 1);
    sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_stmt* find = nullptr;
  sqlite3_prepare_v2(db, "SELECT id FROM m WHERE name = ? LIMIT 1", -1, &find, nullptr);
  std::vector<std::u16string> names;
  for (int i = 0; i < 256; ++i) {
    mosa::VString s(MethodNameOf(i * 37).c_str());
    names.emplace_back(s.View());
  }
  size_t n = 0;
  for (auto _ : state) {
    const std::u16string& name = names[n++ & 255];
    sqlite3_bind_text16(find, 1, name.data(), int(name.size() * 2), SQLITE_STATIC);
    if (sqlite3_step(find) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_int(find, 0));
    sqlite3_reset(find);
  }
  sqlite3_finalize(find);
  sqlite3_close(db);
  intl->Release();
}
BENCHMARK(BM_SqliteFindByName);

}  // namespace
