// The server's readers of the named selection and set requests of remote clients
// (AnswerNamedSetRequest, codes 21 to 39): the first byte picks the code, the rest is its body,
// answered on the lists of a process context over a small database whose lists hold a few
// named selections and sets before each input.
#include <cstdint>
#include <functional>
#include <string>

#include "core/base/system/StructureServices.h"
#include "core/text/intl/VIntlMgr.h"
#include "database/VDBBaseContext.h"
#include "database/VZkDatabase.h"
#include "database/engine/VDBLanguageExpression.h"
#include "database/sets/NamedSetOperations.h"
#include "database/sets/NamedSetRequests.h"
#include "fuzz/FuzzDatabase.h"
#include "fuzz/FuzzSupport.h"
#include "language/runtime/InterpretedContext.h"
#include "language/runtime/LanguageContexts.h"
#include "language/runtime/RuntimeHost.h"
#include "language/values/ValueStorage.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mosa/core/VFile.h"
#include "platform/mosa/core/VPtrStream.h"
#include "resources/pseudo/CPseudoResManager.h"
#include "server/clientserver/request/RequestLayer.h"

namespace {

// Kept for the whole process; null members when a step failed.
struct NamedSetWorld {
  zkfuzz::FuzzDatabase* database = nullptr;
  dbmg::CDBZkTable* table = nullptr;
  VDBBaseContext_dbzk* process = nullptr;
  VDBLanguageContext* language = nullptr;
};

NamedSetWorld* MakeWorld() {
  auto* w = new NamedSetWorld();
  oldmosa::IntlInit(1033);
  InstallValueCellServices();
  InstallLanguageRuntimeServices();
  const std::string path = zkfuzz::ScratchFolder() + "/named.ZkB";
  {
    mosa::VRefPtr<dbmg::CDBZkManager> mgr(dbmg::CDBZkManager::New());
    dbmg::VError err = mosa::VE_OK;
    mosa::VRefPtr<dbmg::CDBZkBase> base(mgr->CreateBase(path, 0, nullptr, &err));
    if (!base) return w;
    mosa::VRefPtr<dbmg::CDBZkTable> t(base->CreateTable(u"A", &err));
    if (t) mosa::VRefPtr<dbmg::CDBZkField>(t->AddField(u"L", mosa::VK_LONG, 0, 0, &err));
    base->CloseBase(true);
  }
  w->database = new zkfuzz::FuzzDatabase(path);
  if (w->database->GetEngineBase() == nullptr || !w->database->BuildTableProxies()) return w;
  if (w->database->GetEngineBase()->CreateData(zkfuzz::ScratchFolder() + "/named.ZkD", 0) != mosa::VE_OK) return w;
  oldmosa::VZkDatabase::SetCurrentDatabase(w->database);
  oldmosa::VDBZkTableProxy* proxy = w->database->GetTableProxy(1);
  if (proxy == nullptr) return w;
  w->table = proxy->RetainTable();
  mosa::VRefPtr<dbmg::CDBZkManager> mgr(dbmg::CDBZkManager::New());
  w->process = new VDBBaseContext_dbzk(w->database, mgr->NewUser(nullptr));
  dbmg::CDBZkBaseContext* ctx = w->process->GetEngineContext();
  for (int32_t i = 1; w->table != nullptr && ctx != nullptr && i <= 4; ++i) {
    dbmg::VError err = mosa::VE_OK;
    mosa::VRefPtr<dbmg::CDBZkRecord> r(w->table->NewRecord(ctx, &err));
    if (r) r->Save(&err);
  }
  mosa::VIntlMgr settings(1033);
  w->language = NewLanguageContext(CreateInterpretedRoot(w->database, nullptr), w->process, nullptr, &settings);
  if (w->language != nullptr) AttachLanguageContext(ctx, w->language);
  return w;
}

// The same lists before each input: a selection "sel" of every record and a set "set".
void ResetLists(NamedSetWorld& w) {
  for (const char16_t* n : {u"sel", u"cut"}) ClearNamedSelection(w.language, mosa::VString(n));
  for (const char16_t* n : {u"set", u"other", u"copy"}) ClearNamedSet(w.language, mosa::VString(n));
  dbmg::VError err = mosa::VE_OK;
  mosa::VRefPtr<dbmg::CDBZkSelection> all(w.table->SelectAllRecords(w.process->GetEngineContext(), &err));
  if (all) NameSelection(w.language, mosa::VString("sel"), 1, all.Get(), 1, false);
  mosa::VRefPtr<dbmg::CDBZkSet> set(w.table->NewSet());
  if (set && all && all->Count() > 0) set->Add(all->GetRecordNumberAt(1));
  if (set) StoreNamedSet(w.language, mosa::VString("set"), 1, set.Get(), -1, -1);
}

zkfuzz::Bytes Body(int16_t code, const std::function<void(mosa::VStream&)>& write) {
  mosa::VPtrStream s;
  s.OpenWriting();
  s.PutByte(uint8_t(code - 21));
  write(s);
  s.CloseWriting();
  return zkfuzz::ToBytes(s.GetDataPtr(), size_t(s.GetDataSize()));
}

zkfuzz::Seeds MakeSeeds() {
  zkfuzz::Seeds seeds;
  seeds.push_back({"use-selection", Body(21, [](mosa::VStream& s) {
                     mosa::VString("sel").WriteToStream(&s);
                     s.PutByte(1);
                     s.PutLong(1);
                     s.PutByte(1);
                   })});
  seeds.push_back({"name-selection", Body(23, [](mosa::VStream& s) {
                     mosa::VString("cut").WriteToStream(&s);
                     s.PutByte(2);
                     s.PutWord(1);
                     s.PutLong(0);
                     s.PutByte('s');
                     s.PutLong8(2);
                     s.PutLong(0);
                     s.PutLong(1);
                     s.PutByte('f');
                     s.PutLong(0);
                     s.PutByte('.');
                   })});
  seeds.push_back({"store-set", Body(28, [](mosa::VStream& s) {
                     mosa::VString("other").WriteToStream(&s);
                     s.PutWord(1);
                     s.PutLong(-1);
                     s.PutLong(-1);
                     s.PutByte(0);
                     s.PutLong8(1);
                     s.PutLong(2);
                   })});
  seeds.push_back({"combine", Body(37, [](mosa::VStream& s) {
                     s.PutWord(2);
                     s.PutByte('n');
                     mosa::VString("set").WriteToStream(&s);
                     s.PutByte('s');
                     s.PutWord(1);
                     s.PutLong8(1);
                     s.PutLong(3);
                     s.PutByte('s');
                   })});
  seeds.push_back({"in-set", Body(26, [](mosa::VStream& s) {
                     mosa::VString("set").WriteToStream(&s);
                     s.PutWord(1);
                     s.PutLong(0);
                   })});
  return seeds;
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static NamedSetWorld* world = MakeWorld();
  if (world->language == nullptr || world->table == nullptr) __builtin_trap();
  ResetLists(*world);
  const uint8_t pick = zkfuzz::Selector(data, size);
  const int16_t code = int16_t(21 + pick % 19);
  VZkRequestReply reply(nullptr, nullptr, 1, nullptr, code, size > 0 ? data : nullptr, int32_t(size));
  AnswerNamedSetRequest(reply, world->language);
  return 0;
}
