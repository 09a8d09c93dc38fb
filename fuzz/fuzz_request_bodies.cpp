// The server's readers of request bodies: the first byte picks the request code, the rest is
// its body, handed to the request entry of a session task (logged in or not, or reading a new
// process's first request).
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>

#include "fuzz/FuzzSupport.h"
#include "platform/mosa/core/VPtrStream.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VUUID.h"
#include "platform/mosa/core/VValueBag.h"
#include "server/clientserver/session/ClientRegistry.h"
#include "server/clientserver/session/FileRequests.h"
#include "server/clientserver/session/ServerMessages.h"
#include "server/clientserver/session/Shutdown.h"
#include "server/clientserver/tests/NullServedDatabase.h"

namespace {

const int16_t kCodes[] = {13, 14, 20, 41, 52, 53, 54, 58, 71, 72, 73, 89, 94, 21, 10500, 20000,
                          15, 74, 75, 77, 78, 91, 42, 43, 55, 56, 57, 59, 60, 61, 62, 63, 70, 90};


class Login : public ILoginChecker {
 public:
  mosa::IRefCountable* OpenToken(const std::string&, const std::string&) override { return nullptr; }
};

class Token : public mosa::VObject, public mosa::IRefCountable {};

// File requests work in a folder of their own, made once per run.
class Folders : public IServedFolders {
 public:
  std::string FolderPath(int32_t kind, bool) override {
    static const std::string root = [] {
      static char dir[] = "/tmp/zk-fuzz-files-XXXXXX";
      if (mkdtemp(dir) == nullptr) return std::string();
      std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
      });
      return std::string(dir);
    }();
    return kind == 40 ? root : "";
  }
  bool HoldsCode(int32_t) override { return false; }
  bool IsAdministrator(mosa::IRefCountable*) override { return true; }
};

class Parameters : public VShutdownParameters {
 public:
  mosa::VValueBag& OperationBag() override { return bag; }
  void SetStructureOpeningMode(int32_t) override {}
  mosa::VValueBag bag;
};

class ShutdownHost : public IShutdownHost {
 public:
  VShutdownParameters* CopyStartupParameters() override { return new Parameters; }
  bool IsAdministrator(mosa::IRefCountable*) override { return true; }
};

zkfuzz::Bytes Body(const std::function<void(mosa::VStream&)>& write) {
  mosa::VPtrStream s;
  s.OpenWriting();
  write(s);
  s.CloseWriting();
  return zkfuzz::ToBytes(s.GetDataPtr(), size_t(s.GetDataSize()));
}

zkfuzz::Seeds MakeSeeds() {
  zkfuzz::Seeds seeds;
  auto add = [&](const char* name, uint8_t pick, const zkfuzz::Bytes& body) {
    zkfuzz::Bytes b = {pick};
    b.insert(b.end(), body.begin(), body.end());
    seeds.push_back({name, b});
  };
  add("open", 0, Body([](mosa::VStream& s) {
        mosa::VValueBag bag;
        bag.SetString("task_name", mosa::VString("Main"));
        bag.WriteToStream(&s);
      }));
  add("register", 1, Body([](mosa::VStream& s) {
        for (const char* t : {"Worker", "Designer", "secret"}) mosa::VString(t).WriteToStream(&s);
        mosa::VUUID(true).WriteToStream(&s);
      }));
  add("login", 2 | 0x40, Body([](mosa::VStream& s) {
        for (const char* t : {"Designer", "secret"}) mosa::VString(t).WriteToStream(&s);
      }));
  add("exists", 5 | 0x40, Body([](mosa::VStream& s) { mosa::VString("Structure.RSR").WriteToStream(&s); }));
  add("list", 6, Body([](mosa::VStream& s) { s.PutLong(40); }));
  add("parameter", 8 | 0x40, Body([](mosa::VStream& s) {
        s.PutByte(1);
        s.PutWord(3);
        s.PutLong(12);
        s.PutLong(7);
      }));
  add("admin", 12 | 0x40, {1});
  return seeds;
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t pick = zkfuzz::Selector(data, size);
  const int16_t code = kCodes[(pick & 0x3F) % (sizeof kCodes / sizeof kCodes[0])];
  ConnectionLayer layer;  // not started: replies fail at once
  CommCalls comm(layer);
  FiberSessionHost host;
  NullServedDatabase db;
  Login login;
  ClientRegistry registry(comm, host, &db, &login);
  ClientCallQueue calls;
  InstallServerMessages(registry, calls);
  Folders folders;
  InstallFileRequests(registry, &folders);
  InstallNoticeRequests(registry, nullptr);
  ShutdownHost shutdownHost;
  ServerShutdown shutdown(registry, &shutdownHost);
  shutdown.Install();
  comm.SetYield([&] { host.Yield(); });
  SessionTask task;
  task.accepting = code == 13 || code == 14;
  Token* token = (pick & 0x40) != 0 ? new Token : nullptr;
  task.token = token;
  {
    VZkRequestReply reply(&registry, nullptr, 1, nullptr, code, size > 0 ? data : nullptr, int32_t(size));
    registry.HandleClientRequest(reply, task);
  }
  host.StopAll();
  if (task.token != nullptr) task.token->Release();
  return 0;
}
