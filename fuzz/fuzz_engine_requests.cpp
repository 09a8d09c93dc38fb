// The storage engine's side of remote clients' requests: the first byte picks the request code,
// the rest is its body, served in a session context over a small base (one table, three
// records) made once per process; each input's changes are cancelled.
#include <cstdint>
#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "platform/dbmg/core/DBZkPredicate.h"
#include "platform/dbmg/remote/DBZkRemoteRequests.h"
#include "platform/mosa/core/VConstPtrStream.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VPtrStream.h"
#include "platform/mosa/core/VString.h"

namespace {

const int16_t kEngineCodes[] = {dbmg::kRemoteCatalogue,   dbmg::kRemoteStructureStamp, dbmg::kRemoteQuery,
                                dbmg::kRemoteAllRecords,  dbmg::kRemoteCountRecords,   dbmg::kRemoteLoadRecord,
                                dbmg::kRemoteSaveRecord};

struct EngineBase {
  dbmg::CDBZkManager* manager = dbmg::CDBZkManager::New();
  dbmg::CDBZkBase* base = nullptr;
  dbmg::CDBZkBaseContext* ctx = nullptr;
  int32_t table = 0;
  EngineBase() {
    dbmg::VError err = 0;
    dbmg::CDBZkIntlManager* intl = dbmg::CDBZkIntlManager::New("en");
    base = manager->CreateBase(zkfuzz::ScratchFolder() + "/e.ZkB", 0, intl, &err);
    intl->Release();
    if (base == nullptr) return;
    dbmg::CDBZkTable* t = base->CreateTable(u"People", &err);
    if (t == nullptr) return;
    table = t->GetTableNumber();
    if (auto* f = t->AddField(u"name", dbmg::VK_STRING, 0, 0, &err)) f->Release();
    if (auto* f = t->AddField(u"age", dbmg::VK_LONG, 0, 0, &err)) f->Release();
    if (base->CreateData(zkfuzz::ScratchFolder() + "/e.ZkD", 0) != 0) return;
    ctx = base->NewContext(nullptr);
    for (int i = 0; i < 3; ++i) {
      dbmg::CDBZkRecord* r = t->NewRecord(ctx, &err);
      if (r == nullptr) continue;
      static_cast<mosa::VValueSingle*>(r->GetFieldValue(1, true))->FromString(mosa::VString("Someone"));
      r->Save(&err);
      r->Release();
    }
    t->Release();
  }
};

EngineBase& Engine() {
  static EngineBase engine;
  return engine;
}

zkfuzz::Bytes EngineBody(uint8_t pick, const std::function<void(mosa::VStream&)>& write) {
  mosa::VPtrStream s;
  s.OpenWriting();
  s.PutByte(pick);
  if (write) write(s);
  s.CloseWriting();
  return zkfuzz::ToBytes(s.GetDataPtr(), size_t(s.GetDataSize()));
}

zkfuzz::Seeds MakeSeeds() {
  const int32_t t = Engine().table;
  zkfuzz::Seeds seeds;
  seeds.push_back({"catalogue", EngineBody(0, nullptr)});
  seeds.push_back({"query", EngineBody(2, [t](mosa::VStream& s) {
                     s.PutLong(t);
                     s.PutWord(1);
                     s.PutLong(0);
                     s.PutLong(1);
                     s.PutLong(dbmg::kCompEqual);
                     s.PutValue(mosa::VString("Someone"));
                   })});
  seeds.push_back({"count", EngineBody(4, [t](mosa::VStream& s) { s.PutLong(t); })});
  seeds.push_back({"load", EngineBody(5, [t](mosa::VStream& s) {
                     s.PutLong(t);
                     s.PutLong(1);
                     s.PutByte(1);
                   })});
  seeds.push_back({"save", EngineBody(6, [t](mosa::VStream& s) {
                     s.PutLong(t);
                     s.PutLong(-1);
                     s.PutWord(2);
                     s.PutLong(1);
                     s.PutValue(mosa::VString("New"));
                     s.PutLong(2);
                     s.PutValue(mosa::VLong(40));
                   })});
  return seeds;
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EngineBase& engine = Engine();
  if (engine.ctx == nullptr) __builtin_trap();  // the set-up failed
  const uint8_t pick = zkfuzz::Selector(data, size);
  const int16_t code = kEngineCodes[pick % (sizeof kEngineCodes / sizeof kEngineCodes[0])];
  mosa::VConstPtrStream in(data, int64_t(size));
  in.OpenReading();
  mosa::VPtrStream out;
  out.OpenWriting();
  engine.ctx->StartTransaction();
  dbmg::StorageEngineRequestEntry(engine.base, code, in, out, engine.ctx);
  engine.ctx->CancelTransaction();
  out.CloseWriting();
  in.CloseReading();
  return 0;
}
