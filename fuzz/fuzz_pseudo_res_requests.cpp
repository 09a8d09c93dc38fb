// The server's readers of the remote clients' pseudo-resource requests (VPseudoResRequests):
// the first byte picks the request code (1 to 12), the rest is its body, answered from a small
// served store.
#include <cstdint>
#include <functional>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mosa/core/VPtrStream.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VTime.h"
#include "resources/pseudo/CPseudoResClientServer.h"
#include "resources/pseudo/CPseudoResDBZk.h"
#include "resources/pseudo/PseudoResRequests.h"
#include "server/clientserver/request/RequestLayer.h"

namespace {

const int16_t kPseudoResCodes[] = {kReqPseudoResFetch,      kReqPseudoResAdd,      kReqPseudoResWrite,
                                   kReqPseudoResRemove,     kReqPseudoResRemoveType, kReqPseudoResSync,
                                   kReqPseudoResUniqueID,   kReqPseudoResSetName,  kReqPseudoResOpen,
                                   kReqPseudoResReserveID};
constexpr uint32_t kTextType = 0x54455854;

zkfuzz::Bytes RequestBody(uint8_t pick, const std::function<void(mosa::VStream&)>& write) {
  mosa::VPtrStream s;
  s.OpenWriting();
  s.PutByte(pick);
  s.PutWord(kServedBaseStore);
  write(s);
  s.CloseWriting();
  return zkfuzz::ToBytes(s.GetDataPtr(), size_t(s.GetDataSize()));
}

zkfuzz::Seeds MakeSeeds() {
  zkfuzz::Seeds seeds;
  seeds.push_back({"fetch", RequestBody(0, [](mosa::VStream& s) {
                     s.Put(kTextType);
                     s.PutLong(1);
                   })});
  seeds.push_back({"add", RequestBody(1, [](mosa::VStream& s) {
                     s.Put(kTextType);
                     s.PutLong(9);
                     WriteResourceInfo(&s, VResourceInfo(mosa::VString("nine"), mosa::VTime::Now()));
                     s.PutLong(4);
                     s.PutData("data", 4);
                   })});
  seeds.push_back({"write", RequestBody(2, [](mosa::VStream& s) {
                     s.Put(kTextType);
                     s.PutLong(1);
                     s.PutData("changed", 7);
                   })});
  seeds.push_back({"sync", RequestBody(5, [](mosa::VStream& s) {
                     s.Put(uint32_t(0));
                     s.Put(uint64_t(42));
                   })});
  seeds.push_back({"name", RequestBody(7, [](mosa::VStream& s) {
                     s.Put(kTextType);
                     s.PutLong(1);
                     mosa::VString("renamed").WriteToStream(&s);
                   })});
  return seeds;
}

struct ServedStore {
  mosa::VRefPtr<dbmg::CDBZkManager> engine;
  mosa::VRefPtr<dbmg::CDBZkBase> base, structure;
  CPseudoResDBZk* store = nullptr;
  ServedStore() {
    const std::string file = zkfuzz::ScratchFolder() + "/served.ZkB";
    engine = mosa::VRefPtr<dbmg::CDBZkManager>(dbmg::CDBZkManager::New());
    dbmg::VError err = mosa::VE_OK;
    base = mosa::VRefPtr<dbmg::CDBZkBase>(engine->CreateBase(file, 0, nullptr, &err));
    if (!base) __builtin_trap();
    structure = mosa::VRefPtr<dbmg::CDBZkBase>(base->RetainStructureBase());
    store = new CPseudoResDBZk(nullptr, false, nullptr, structure.Get(), false);
    if (store->Open(false, true, false) != 0) __builtin_trap();
  }
  // The same few resources before each input.
  void Reset() {
    store->RemoveAllResources();
    store->AddResourceData("one", 3, kTextType, 1, nullptr, nullptr, 0);
    store->AddResourceData("two", 3, kTextType, 2, nullptr, nullptr, 0);
  }
};

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ServedStore* served = new ServedStore;
  static VPseudoResRequests requests(served->store);
  served->Reset();
  const uint8_t pick = zkfuzz::Selector(data, size);
  const int16_t code = kPseudoResCodes[pick % (sizeof kPseudoResCodes / sizeof kPseudoResCodes[0])];
  VZkRequestReply reply(nullptr, nullptr, 1, nullptr, code, size > 0 ? data : nullptr, int32_t(size));
  requests.Handle(reply);
  return 0;
}
