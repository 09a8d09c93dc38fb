// 10,000 pseudo-resources written through the database store, then read by type and id, cold
// (a freshly opened store: every read loads its record) and cached (the store's handles), and
// plain SQLite doing the same: one commit per write, keyed reads of the data through an index
// on (type, id), the cached pass served from a map of the rows read.
// Pairs: Write_Store / Write_Plain, ReadCold_Store / ReadCold_Plain, ReadCached_Store /
// ReadCached_Plain.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mac/memory/MacMemory.h"
#include "resources/pseudo/CPseudoResDBZk.h"

namespace {

constexpr int kResources = 10000;
constexpr uint32_t kType = 0x54455854;  // 'TEXT'
const std::string kData(200, 'r');

struct Folder {
  std::string path;
  Folder() {
    char tmpl[] = "/tmp/pseudores-benchXXXXXX";
    char* p = mkdtemp(tmpl);
    path = p ? p : "/tmp";
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

struct Store {
  Folder dir;
  dbmg::CDBZkManager* mgr = dbmg::CDBZkManager::New();
  dbmg::CDBZkBase* base = nullptr;
  dbmg::CDBZkBase* structure = nullptr;
  Store() {
    dbmg::VError err = mosa::VE_OK;
    base = mgr->CreateBase(dir.path + "/s.ZkB", 0, nullptr, &err);
    structure = base->RetainStructureBase();
  }
  ~Store() {
    structure->Release();
    base->CloseBase(true);
    base->Release();
    mgr->Release();
  }
  CPseudoResDBZk* Open() {
    auto* s = new CPseudoResDBZk(nullptr, false, nullptr, structure, false);
    s->Open(false, true, false);
    return s;
  }
  void Fill() {
    CPseudoResDBZk* s = Open();
    for (int i = 1; i <= kResources; ++i) s->AddResourceData(kData.data(), int32_t(kData.size()), kType, i, nullptr, nullptr, 0);
    s->Close(true);
  }
};

struct Plain {
  Folder dir;
  sqlite3* db = nullptr;
  Plain() {
    sqlite3_open((dir.path + "/p.db").c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                 "CREATE TABLE r(type INTEGER, id INTEGER, data BLOB, stamp INTEGER);"
                 "CREATE INDEX r_key ON r(type, id)", nullptr, nullptr, nullptr);
  }
  ~Plain() { sqlite3_close(db); }
  void Fill() {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO r(type, id, data, stamp) VALUES(?, ?, ?, ?)", -1, &st, nullptr);
    for (int i = 1; i <= kResources; ++i) {
      sqlite3_bind_int(st, 1, int(kType));
      sqlite3_bind_int(st, 2, i);
      sqlite3_bind_blob(st, 3, kData.data(), int(kData.size()), SQLITE_STATIC);
      sqlite3_bind_int(st, 4, i);
      if (sqlite3_step(st) != SQLITE_DONE) abort();
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
  }
  size_t Read(std::map<int, std::string>* cache) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT data FROM r WHERE type = ? AND id = ?", -1, &st, nullptr);
    size_t total = 0;
    for (int i = 1; i <= kResources; ++i) {
      if (cache != nullptr) {
        auto it = cache->find(i);
        if (it != cache->end()) {
          total += it->second.size();
          continue;
        }
      }
      sqlite3_bind_int(st, 1, int(kType));
      sqlite3_bind_int(st, 2, i);
      if (sqlite3_step(st) == SQLITE_ROW) {
        std::string data(static_cast<const char*>(sqlite3_column_blob(st, 0)), size_t(sqlite3_column_bytes(st, 0)));
        total += data.size();
        if (cache != nullptr) (*cache)[i] = std::move(data);
      }
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    return total;
  }
};

void Write_Store(benchmark::State& state) {
  for (auto _ : state) {
    Store store;
    store.Fill();
  }
}
void Write_Plain(benchmark::State& state) {
  for (auto _ : state) {
    Plain plain;
    plain.Fill();
  }
}

void ReadCold_Store(benchmark::State& state) {
  Store store;
  store.Fill();
  for (auto _ : state) {
    CPseudoResDBZk* s = store.Open();
    size_t total = 0;
    for (int i = 1; i <= kResources; ++i) {
      int16_t err = 0;
      if (Handle h = s->GetResource(kType, i, &err)) total += size_t(GetHandleSize(h));
    }
    benchmark::DoNotOptimize(total);
    s->Close(false);
  }
}
void ReadCold_Plain(benchmark::State& state) {
  Plain plain;
  plain.Fill();
  for (auto _ : state) benchmark::DoNotOptimize(plain.Read(nullptr));
}

void ReadCached_Store(benchmark::State& state) {
  Store store;
  store.Fill();
  CPseudoResDBZk* s = store.Open();
  for (int i = 1; i <= kResources; ++i) s->GetResource(kType, i, nullptr);
  for (auto _ : state) {
    size_t total = 0;
    for (int i = 1; i <= kResources; ++i) {
      int16_t err = 0;
      if (Handle h = s->GetResource(kType, i, &err)) total += size_t(GetHandleSize(h));
    }
    benchmark::DoNotOptimize(total);
  }
  s->Close(false);
}
void ReadCached_Plain(benchmark::State& state) {
  Plain plain;
  plain.Fill();
  std::map<int, std::string> cache;
  plain.Read(&cache);
  for (auto _ : state) benchmark::DoNotOptimize(plain.Read(&cache));
}

BENCHMARK(Write_Store)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Write_Plain)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ReadCold_Store)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadCold_Plain)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadCached_Store)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ReadCached_Plain)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
