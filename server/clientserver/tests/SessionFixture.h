// A served database, logins and a server registry on loopback for the session tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VValueBag.h"
#include "server/clientserver/session/ClientRegistry.h"
#include "server/clientserver/tests/RequestHarness.h"
#include "server/clientserver/tests/TlsSetup.h"

namespace {

class FakeDatabase : public IServedDatabase {
 public:
  bool HasMethod(int32_t number) override { return (number == 5 && refuse) || number == 7; }
  int32_t RunMethod(int32_t number, int32_t a, int32_t b, int32_t c) override {
    calls.push_back({number, a, b, c});
    return number == 5 ? 1 : 0;
  }
  Description Describe() override {
    Description d;
    d.databaseName = "Demo";
    d.sqlPort = sqlPort;
    return d;
  }
  bool ListFolder(int32_t kind, mosa::VStream& out, mosa::VError&) override {
    listed.push_back(kind);
    out.PutByte(0);
    return true;
  }
  bool StructureFileExists(const std::string&) override { return false; }
  int32_t Parameter(bool, int16_t, int32_t, int32_t) override { return 0; }
  void FlushBuffers() override {}

  struct Call {
    int32_t number, a, b, c;
  };
  std::vector<Call> calls;
  std::vector<int32_t> listed;
  bool refuse = false;
  int32_t sqlPort = kDefaultSqlPort;
};

class Token : public mosa::VObject, public mosa::IRefCountable {
 public:
  explicit Token(bool administrator = false) : admin(administrator) {}
  bool admin;
};

class FakeLogin : public ILoginChecker {
 public:
  mosa::IRefCountable* OpenToken(const std::string& user, const std::string& password) override {
    ++checks;
    // "Designer" is in the administrator group, "Clerk" is not.
    if ((user != "Designer" && user != "Clerk") || password != "right horse") return nullptr;
    return new Token(user == "Designer");
  }
  int checks = 0;
};

struct Server {
  explicit Server(bool secure = false)
      : net(secure ? &tls.server : nullptr, secure ? &tls.client : nullptr, secure),
        registry(net.server, net.host, &db, &login) {
    net.serverIdle = [this] { registry.AcceptTurn(); };
  }
  TlsSetup tls;
  FakeDatabase db;
  FakeLogin login;
  RequestNet net;
  ClientRegistry registry;

  // A request on p; the status (the reply's error code) and the reply bytes.
  int16_t Call(CZkProc* p, int16_t code, const std::function<void(mosa::VStream&)>& body = nullptr,
               std::vector<uint8_t>* reply = nullptr) {
    VZkRequest* r = VZkRequest::NewRequestForProcess(nullptr, &net.client, p, code, false);
    if (body) body(*r->GetRequestStream());
    r->Send();
    int16_t status = r->GetErrorCode();
    if (reply != nullptr) {
      auto* s = static_cast<mosa::VPtrStream*>(r->GetReplyStream());
      auto* d = static_cast<const uint8_t*>(s->GetDataPtr());
      reply->assign(d, d + s->GetDataSize());
    }
    r->Release();
    return status;
  }
  int16_t Open(CZkProc* p, mosa::VValueBag* answer = nullptr) {
    std::vector<uint8_t> bytes;
    int16_t s = Call(p, kReqOpenConnection, [](mosa::VStream& out) {
      mosa::VValueBag bag;
      bag.SetString("task_name", mosa::VString("Client main"));
      bag.SetString("user_name", mosa::VString("Designer"));
      bag.WriteToStream(&out);
    }, &bytes);
    if (answer != nullptr && s == 0) {
      mosa::VConstPtrStream in(bytes.data(), int64_t(bytes.size()));
      in.OpenReading();
      answer->ReadFromStream(&in);
      in.CloseReading();
    }
    return s;
  }
  int16_t Register(CZkProc* p, const std::string& password, const char* user = "Designer") {
    return Call(p, kReqRegisterProcess, [&](mosa::VStream& out) {
      mosa::VString("Worker").WriteToStream(&out);
      mosa::VString(user).WriteToStream(&out);
      mosa::VString(password.c_str()).WriteToStream(&out);
      mosa::VUUID(true).WriteToStream(&out);
    });
  }
  // Whether the server has let go of everything (tasks ended, users gone).
  bool Settled() { return net.RunUntil([&] { return registry.TaskCount() == 0 && registry.UserCount() == 0; }); }
};

// A client of the server whose connection's main process is a logged-in worker (the
// connection's main process opened the session).
struct LoggedInClient {
  explicit LoggedInClient(Server& server) : s(server) {
    s.tls.Trust();
    main = s.net.OpenProcess(true);
    worker = s.net.OpenProcess(true);
    ok = main != nullptr && worker != nullptr && s.Open(main) == 0 && s.Register(worker, "right horse") == 0;
    conn.comm = &s.net.client;
    conn.mainProcess = worker;
  }
  ~LoggedInClient() { Close(); }
  // Closes both processes (before the server is asked whether it settled).
  void Close() {
    if (main != nullptr) s.net.client.CommCloseProcess(main);
    if (worker != nullptr) s.net.client.CommCloseProcess(worker);
    main = worker = nullptr;
  }
  Server& s;
  CZkProc* main = nullptr;
  CZkProc* worker = nullptr;
  VZkRemoteConnection conn;
  bool ok = false;
};

}  // namespace
