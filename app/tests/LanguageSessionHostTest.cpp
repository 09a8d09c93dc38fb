// Session tasks as language processes: they start by name, give way while they wait and end.
#include <gtest/gtest.h>

#include <vector>

#include "app/services/LanguageSessionHost.h"
#include "language/runtime/LanguageProcesses.h"
#include "language/runtime/ProcessScheduler.h"
#include "platform/task/Fiber.h"
#include "platform/task/TickClock.h"
#include "server/clientserver/session/ClientRegistry.h"
#include "server/clientserver/tests/NullServedDatabase.h"
#include "server/clientserver/tests/LayerHarness.h"
#include "platform/mosa/core/VValueBag.h"

TEST(LanguageSessionHost, TasksRunAsProcessesAndGiveWay) {
  zk::task::TickClock::UseVirtual(1000000);
  InstallProcessScheduler();
  {
    LanguageSessionHost host;
    std::vector<int> order;
    bool flag = false;
    int32_t kind = 0;
    EXPECT_GT(host.StartTask("waiter", [&] {
      while (!flag) host.Yield();
      order.push_back(1);
    }), 0);
    EXPECT_GT(host.StartTask("setter", [&] {
      flag = true;
      order.push_back(2);
      if (taskuser* record = GetCurrentProcessRecord()) kind = record->kind;
    }), 0);
    EXPECT_GE(host.CountLiveTasks(), 1);  // a task may run its first slice as it starts
    for (int i = 0; i < 200 && CountProcesses() > 0; ++i) RunEachProcessOnce();
    EXPECT_EQ(host.CountLiveTasks(), 0);
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    EXPECT_EQ(kind, kProcessKindClientSession);  // a language process with its record
  }
  RemoveProcessScheduler();
  ReleaseProcessTable();
  zk::task::TickClock::UseReal();
  EXPECT_EQ(zk::task::Fiber::CountMappedStacks(), 0);
}

// A client on loopback opens a connection served by a session task running as a process.
TEST(LanguageSessionHost, ServesAClientSession) {
  zk::task::TickClock::UseVirtual(1000000);
  InstallProcessScheduler();
  {
    LayerPair pair;
    CommCalls server(pair.server.layer), client(pair.client.layer);
    server.CommInitialize(nullptr);
    client.CommInitialize(nullptr);
    ASSERT_TRUE(pair.Start("Processes"));
    LanguageSessionHost host;
    NullServedDatabase db;
    ClientRegistry registry(server, host, &db, nullptr);
    server.SetYield([&] { host.Yield(); });
    int rounds = 0;
    client.SetYield([&] {
      server.CommIdle(nullptr);
      registry.AcceptTurn();
      RunEachProcessOnce();
      client.CommIdle(nullptr);
      if (++rounds > 200000) {
        CommPB pb;
        pb.selector = 2;
        pair.client.layer.Process(&pb);  // give up: the wait ends
      }
    });
    CZkProc* p = nullptr;
    CZkConn* c = nullptr;
    ASSERT_EQ(client.CommOpenProcess(pair.Address(), p, c, false, false), 0);
    VZkRequest* r = VZkRequest::NewRequestForProcess(nullptr, &client, p, kReqOpenConnection, false);
    mosa::VValueBag bag;
    bag.WriteToStream(r->GetRequestStream());
    EXPECT_EQ(r->Send(), 0);
    r->Release();
    // Before a login only the requests of the gate pass.
    r = VZkRequest::NewRequestForProcess(nullptr, &client, p, kReqNoOperation, false);
    EXPECT_EQ(r->Send(), 0);
    r->Release();
    EXPECT_EQ(registry.UserCount(), 1u);
    client.CommCloseProcess(p);
    for (int i = 0; i < 20000 && (registry.UserCount() != 0 || CountProcesses() != 0); ++i) {
      server.CommIdle(nullptr);
      RunEachProcessOnce();
      client.CommIdle(nullptr);
    }
    EXPECT_EQ(registry.UserCount(), 0u);
    EXPECT_EQ(CountProcesses(), 0);
  }
  RemoveProcessScheduler();
  ReleaseProcessTable();
  zk::task::TickClock::UseReal();
}

// A session process never takes its starter's context; it works under the token it is given.
TEST(LanguageSessionHost, TasksWorkUnderTheirOwnTokenOnly) {
  zk::task::TickClock::UseVirtual(1000000);
  InstallProcessScheduler();
  {
    LanguageSessionHost host;
    struct Token : mosa::VObject, mosa::IRefCountable {};
    mosa::VRefPtr<Token> starter(new Token), login(new Token);
    Token* starterToken = starter.Get();
    Token* loginToken = login.Get();
    mosa::IRefCountable* atStart = starterToken;
    mosa::IRefCountable* afterLogin = nullptr;
    mosa::IRefCountable* afterLogout = starterToken;
    host.StartTask("starter", [&] {
      taskuser* r = GetCurrentProcessRecord();
      starterToken->Retain();
      if (r->inherited != nullptr) r->inherited->Release();
      r->inherited = starterToken;
      host.StartTask("session", [&] {
        atStart = GetCurrentProcessRecord()->inherited;
        host.SetCurrentTaskToken(loginToken);
        afterLogin = GetCurrentProcessRecord()->inherited;
        host.SetCurrentTaskToken(nullptr);
        afterLogout = GetCurrentProcessRecord()->inherited;
      });
    });
    for (int i = 0; i < 200 && CountProcesses() > 0; ++i) RunEachProcessOnce();
    EXPECT_EQ(CountProcesses(), 0);
    EXPECT_EQ(atStart, nullptr);
    EXPECT_EQ(afterLogin, loginToken);
    EXPECT_EQ(afterLogout, nullptr);
  }
  RemoveProcessScheduler();
  ReleaseProcessTable();
  zk::task::TickClock::UseReal();
}
