// Walking 100,000 records with a table context's GotoNextRecord, and loading the same records
// straight from the engine table (CDBZkTable::LoadRecord) in the same run: the difference is the
// table context's overhead per record.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "database/VDBBaseContext.h"
#include "database/VDBTableContext.h"
#include "database/VZkDatabase.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mosa/core/VFile.h"
#include "resources/pseudo/CPseudoResManager.h"

namespace {

constexpr int kRecords = 100000;

// A database over a structure made here, with one table of two fields.
class BenchDatabase : public oldmosa::VZkDatabase {
 public:
  explicit BenchDatabase(const std::string& folder) : VZkDatabase(false), fFolder(folder) {
    mosa::VRefPtr<dbmg::CDBZkManager> mgr(dbmg::CDBZkManager::New());
    dbmg::VError err = mosa::VE_OK;
    std::string path = folder + "/b.ZkB";
    fBase = mgr->CreateBase(path, 0, nullptr, &err);
    mosa::VRefPtr<dbmg::CDBZkTable> t(fBase->CreateTable(u"A", &err));
    mosa::VRefPtr<dbmg::CDBZkField>(t->AddField(u"L", mosa::VK_LONG, 0, 0, &err));
    mosa::VRefPtr<dbmg::CDBZkField>(t->AddField(u"T", mosa::VK_STRING, 0, 0, &err));
    fBase->CreateData(folder + "/b.ZkD", 0);
    fFile = new mosa::VFile(mosa::VFilePath(path));
    fManager = new CPseudoResManager();
  }
  ~BenchDatabase() override {
    ClearProxies();
    delete fManager;
    fBase->CloseBase(true);
    fBase->Release();
    fFile->Release();
  }
  dbmg::CDBZkBase* GetEngineBase() override { return fBase; }
  mosa::VFile* GetStructureFile() override { return fFile; }
  CPseudoResManager* GetPseudoResManager() override { return fManager; }
  void GetName(mosa::VString& out, bool) override { out = mosa::VString(u"b"); }
  void GetReferenceName(mosa::VString& out) override { GetName(out, false); }

 private:
  std::string fFolder;
  dbmg::CDBZkBase* fBase = nullptr;
  mosa::VFile* fFile = nullptr;
  CPseudoResManager* fManager = nullptr;
};

struct Fixture {
  std::string folder;
  BenchDatabase* db = nullptr;
  mosa::VRefPtr<dbmg::CDBZkUser> user;
  mosa::VRefPtr<VDBBaseContext_dbzk> base;
  std::vector<int32_t> numbers;

  Fixture() {
    char tmpl[] = "/tmp/tblctx-benchXXXXXX";
    char* p = mkdtemp(tmpl);
    folder = p ? p : "/tmp";
    db = new BenchDatabase(folder);
    db->BuildTableProxies();
    mosa::VRefPtr<dbmg::CDBZkManager> mgr(dbmg::CDBZkManager::New());
    user = mosa::VRefPtr<dbmg::CDBZkUser>(mgr->NewUser(nullptr));
    base = mosa::VRefPtr<VDBBaseContext_dbzk>(new VDBBaseContext_dbzk(db, user.Get()));
    mosa::VRefPtr<dbmg::CDBZkTable> t(db->GetTableProxy(1)->RetainTable());
    base->StartTransaction();
    for (int i = 0; i < kRecords; ++i) {
      dbmg::VError err = mosa::VE_OK;
      mosa::VRefPtr<dbmg::CDBZkRecord> r(t->NewRecord(base->GetEngineContext(), &err));
      static_cast<mosa::VValueSingle*>(r->GetFieldValue(1, true))->FromLong(i);
      static_cast<mosa::VValueSingle*>(r->GetFieldValue(2, true))->FromString(mosa::VString(u"some text"));
      r->Save(&err);
      numbers.push_back(r->GetRecordNumber());
    }
    base->ValidateTransaction();
  }
  ~Fixture() {
    base = mosa::VRefPtr<VDBBaseContext_dbzk>();
    delete db;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

Fixture& Shared() {
  static Fixture* f = new Fixture();
  return *f;
}

void Walk_TableContext_GotoNextRecord(benchmark::State& state) {
  Fixture& f = Shared();
  VDBTableContext* t = f.base->GetTableContext(f.db->GetTableProxy(1), true);
  for (auto _ : state) {
    t->SelectAllRecords(0);
    int64_t sum = 0;
    while (!t->IsAfterLastRecord()) {
      ValueCell c;
      t->GetCurrentRecord()->GetFieldValue(1, false, c);
      sum += c.longint.value;
      t->GotoNextRecord(0);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(Walk_TableContext_GotoNextRecord)->Unit(benchmark::kMillisecond);

void Walk_Engine_LoadRecord(benchmark::State& state) {
  Fixture& f = Shared();
  mosa::VRefPtr<dbmg::CDBZkTable> table(f.db->GetTableProxy(1)->RetainTable());
  for (auto _ : state) {
    int64_t sum = 0;
    for (int32_t n : f.numbers) {
      dbmg::VError err = mosa::VE_OK;
      mosa::VRefPtr<dbmg::CDBZkRecord> r(table->LoadRecord(n, true, f.base->GetEngineContext(), &err));
      sum += static_cast<mosa::VValueSingle*>(r->GetFieldValue(1, false))->GetLong();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(Walk_Engine_LoadRecord)->Unit(benchmark::kMillisecond);

}  // namespace
