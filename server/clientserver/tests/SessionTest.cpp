// The server's session tasks, request gate, dispatch and client registry on loopback.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VValueBag.h"
#include "server/clientserver/session/ClientRegistry.h"
#include "server/clientserver/tests/RequestHarness.h"
#include "server/clientserver/tests/TlsSetup.h"
#include "server/clientserver/tests/SessionFixture.h"

namespace {
auto Kind(int32_t kind) {
  return [kind](mosa::VStream& out) { out.PutLong(kind); };
}

TEST(Session, OpenConnectionGateAndDispatch) {
  Server s;
  ASSERT_TRUE(s.net.started);
  CZkProc* p = s.net.OpenProcess();
  ASSERT_NE(p, nullptr);
  mosa::VValueBag answer;
  ASSERT_EQ(s.Open(p, &answer), 0);
  EXPECT_EQ(s.registry.UserCount(), 1u);
  EXPECT_EQ(s.registry.GetClientCount(), 1);
  EXPECT_EQ(s.registry.TaskCount(), 1u);
  // Default SQL port: no key, read back as the default.
  EXPECT_EQ(answer.GetAttribute("sql_server_port"), nullptr);
  EXPECT_EQ(ReadSqlServerPort(answer), 19812);
  EXPECT_NE(answer.GetAttribute("server_user_uuid"), nullptr);
  mosa::VString token;
  EXPECT_TRUE(answer.GetString("reconnect_token", token));
  EXPECT_EQ(token.ToUTF8().size(), 32u);

  // Before login: the structure's resources may be listed, no operation and the structure check
  // pass, and the session goes on.
  std::vector<uint8_t> reply;
  EXPECT_EQ(s.Call(p, kReqListFolder, Kind(kFolderStructureResources), &reply), 0);
  EXPECT_EQ(reply, std::vector<uint8_t>{0});
  EXPECT_EQ(s.Call(p, kReqStructureCheck, nullptr, &reply), 0);
  EXPECT_TRUE(reply.empty());
  EXPECT_EQ(s.Call(p, kReqNoOperation), 0);
  // Another folder, or a named-selection request, is refused and ends the session.
  EXPECT_EQ(s.Call(p, kReqListFolder, Kind(16)), kNotYet);
  EXPECT_EQ(s.db.listed, std::vector<int32_t>{kFolderStructureResources});
  // The session has ended: the client's request fails as a lost connection.
  EXPECT_EQ(s.Call(p, kReqNoOperation), int16_t(kCommStreamFailed));
  EXPECT_TRUE(s.Settled());
  EXPECT_EQ(s.registry.GetClientCount(), 0);
  // The close method ran with 0, the process, 0.
  ASSERT_FALSE(s.db.calls.empty());
  EXPECT_EQ(s.db.calls.back().number, 7);
  EXPECT_EQ(s.db.calls.back().a, 0);
  EXPECT_NE(s.db.calls.back().b, 0);
  EXPECT_EQ(s.db.calls.back().c, 0);
  s.net.client.CommCloseProcess(p);
}

TEST(Session, RefusedCodesEndTheSession) {
  struct Case {
    int16_t code;
    int16_t status;
  } cases[] = {{21, kNotYet}, {20000, kNoHandler}, {10500, kNotYet}, {92, kNotYet}, {kReqOpenConnection, kNotYet}};
  for (const Case& c : cases) {
    Server s;
    ASSERT_TRUE(s.net.started);
    CZkProc* p = s.net.OpenProcess();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(s.Open(p), 0);
    EXPECT_EQ(s.Call(p, c.code), c.status) << c.code;
    EXPECT_TRUE(s.Settled()) << c.code;
    s.net.client.CommCloseProcess(p);
  }
}

TEST(Session, UnservedCodeAfterLoginIsMinus50) {
  Server s(true);
  ASSERT_TRUE(s.net.started);
  s.tls.Trust();
  CZkProc* main = s.net.OpenProcess(true);
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(s.Open(main), 0);
  CZkProc* worker = s.net.OpenProcess(true);
  ASSERT_NE(worker, nullptr);
  ASSERT_EQ(s.Register(worker, "right horse"), 0);
  EXPECT_EQ(s.registry.TaskCount(), 2u);
  EXPECT_EQ(s.Call(worker, kReqNoOperation), 0);
  EXPECT_EQ(s.Call(worker, 92), kNoHandler);
  EXPECT_TRUE(s.net.RunUntil([&] { return s.registry.TaskCount() == 1; }));
  s.net.client.CommCloseProcess(main);
  s.net.client.CommCloseProcess(worker);
  EXPECT_TRUE(s.Settled());
}

TEST(Session, BodyAboveTheLimitIsRefusedWithoutServing) {
  Server s;
  ASSERT_TRUE(s.net.started);
  s.registry.SetMaxRequestBody(1000);
  CZkProc* p = s.net.OpenProcess();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(s.Open(p), 0);
  EXPECT_EQ(s.Call(p, kReqNoOperation, [](mosa::VStream& out) {
    std::vector<uint8_t> big(2000, 7);
    out.PutData(big.data(), int64_t(big.size()));
  }), kNoMemory);
  EXPECT_TRUE(s.Settled());
  s.net.client.CommCloseProcess(p);
}

TEST(Registry, SecondOpenOnOneConnectionAndPasswords) {
  Server s(true);
  ASSERT_TRUE(s.net.started);
  s.tls.Trust();
  CZkProc* first = s.net.OpenProcess(true);
  CZkProc* second = s.net.OpenProcess(true);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(s.Open(first), 0);
  EXPECT_EQ(s.Open(second), kNoHandler);
  EXPECT_EQ(s.registry.UserCount(), 1u);
  EXPECT_EQ(s.registry.GetClientCount(), 1);
  // A wrong password: no task.
  CZkProc* third = s.net.OpenProcess(true);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(s.Register(third, "wrong"), kUnknownUser);
  EXPECT_EQ(s.registry.TaskCount(), 1u);
  EXPECT_EQ(s.login.checks, 1);
  s.net.client.CommCloseProcess(first);
  s.net.client.CommCloseProcess(second);
  s.net.client.CommCloseProcess(third);
  EXPECT_TRUE(s.Settled());
}

TEST(Registry, NoPasswordOverAPlainConnection) {
  Server s;
  ASSERT_TRUE(s.net.started);
  CZkProc* main = s.net.OpenProcess();
  CZkProc* worker = s.net.OpenProcess();
  ASSERT_NE(worker, nullptr);
  ASSERT_EQ(s.Open(main), 0);
  EXPECT_EQ(s.Register(worker, "right horse"), kUnknownUser);
  EXPECT_EQ(s.login.checks, 0);
  // Nor a login on the session.
  EXPECT_EQ(s.Call(main, kReqLogin, [](mosa::VStream& out) {
    mosa::VString("Designer").WriteToStream(&out);
    mosa::VString("right horse").WriteToStream(&out);
  }), -1);
  EXPECT_EQ(s.login.checks, 0);
  s.net.client.CommCloseProcess(main);
  s.net.client.CommCloseProcess(worker);
  EXPECT_TRUE(s.Settled());
}

TEST(Registry, UsersAndTheStoredProcedureClient) {
  Server s;
  ASSERT_TRUE(s.net.started);
  // Two connections, two users.
  LayerPeer other;
  CZkProc* a = s.net.OpenProcess();
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(s.Open(a), 0);
  CommCalls second(other.layer);
  second.CommInitialize(nullptr);
  second.SetYield([&] {
    s.net.Turn();
    second.CommIdle(nullptr);
  });
  CZkProc* b = nullptr;
  CZkConn* c = nullptr;
  ASSERT_EQ(second.CommOpenProcess(s.net.pair.Address(), b, c, false, false), 0);
  VZkRequest* r = VZkRequest::NewRequestForProcess(nullptr, &second, b, kReqOpenConnection, false);
  mosa::VValueBag bag;
  bag.WriteToStream(r->GetRequestStream());
  EXPECT_EQ(r->Send(), 0);
  r->Release();
  ASSERT_EQ(s.registry.UserCount(), 2u);
  std::vector<mosa::VUUID> ids;
  s.registry.ListUserIdentifiers(ids, nullptr);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_FALSE(s.registry.IsOnlyUser(ids[0]));
  int32_t min = 1;
  ids.clear();
  s.registry.ListUserIdentifiers(ids, &min);
  EXPECT_EQ(ids.size(), 1u);

  SessionTask t1, t2;
  t1.context = mosa::VUUID(true);
  t2.context = mosa::VUUID(true);
  VZkServerUser* sp = s.registry.GetStoredProcedureUser(&t1);
  EXPECT_EQ(s.registry.GetStoredProcedureUser(&t2), sp);
  EXPECT_EQ(sp->ClientId(), -5);
  EXPECT_EQ(sp->ProcessCount(), 2u);
  EXPECT_EQ(s.registry.UserCount(), 3u);
  EXPECT_EQ(s.registry.GetClientCount(), 2);

  s.net.client.CommCloseProcess(a);
  second.CommCloseProcess(b);
  EXPECT_TRUE(s.net.RunUntil([&] { return s.registry.GetClientCount() == 0; }));
  EXPECT_EQ(s.registry.UserCount(), 1u);  // the pseudo-client stays
}

TEST(Registry, OpenMethodRefusingTheClient) {
  Server s;
  ASSERT_TRUE(s.net.started);
  s.db.refuse = true;
  CZkProc* p = s.net.OpenProcess();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(s.Open(p), kRefusedByDatabase);
  EXPECT_TRUE(s.Settled());
  ASSERT_EQ(s.db.calls.size(), 1u);
  EXPECT_EQ(s.db.calls[0].number, 5);
  EXPECT_EQ(s.db.calls[0].a, 1);  // the client id
  EXPECT_EQ(s.db.calls[0].c, 0);
  s.net.client.CommCloseProcess(p);
}

}  // namespace

namespace {

TEST(Registry, StatisticsWindowsAndPublishing) {
  Server s;
  ASSERT_TRUE(s.net.started);
  uint32_t ticks = 100;
  std::vector<int64_t> published;
  s.registry.SetStatistics([&](int64_t requests, uint32_t sent, uint32_t) {
    published.push_back(requests);
    EXPECT_GT(sent, 0u);
  }, [&] { return ticks; });
  CZkProc* p = s.net.OpenProcess();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(s.Open(p), 0);
  EXPECT_EQ(s.Call(p, kReqNoOperation), 0);
  EXPECT_EQ(s.Call(p, kReqNoOperation), 0);
  EXPECT_TRUE(published.empty());
  ticks += 181;
  EXPECT_EQ(s.Call(p, kReqNoOperation), 0);
  EXPECT_EQ(published, std::vector<int64_t>{4});
  s.net.client.CommCloseProcess(p);
  EXPECT_TRUE(s.Settled());

  LayerPeer peer;
  CommCalls comm(peer.layer);
  comm.CommInitialize(nullptr);
  peer.SetOption("port", 0);
  peer.SetOption("brst", 0);
  FiberSessionHost host;
  ClientRegistry registry(comm, host, nullptr, nullptr);
  std::vector<std::string> reports;
  EXPECT_EQ(registry.StartPublishing("Published", false, [&](const std::string& m) { reports.push_back(m); }), 0);
  EXPECT_TRUE(registry.IsPublished());
  EXPECT_NE(peer.layer.ListeningPort(), 0);
  registry.StopPublishing();
  EXPECT_FALSE(registry.IsPublished());
  EXPECT_TRUE(reports.empty());
}

}  // namespace

namespace {

// A client naming another client's context gets an info of its own; the context stays the other's.
TEST(Registry, ContextsStayWithTheirClient) {
  Server s;
  int16_t status = 0;
  VZkServerUser* a = s.registry.RegisterClient(1, nullptr, status);
  VZkServerUser* b = s.registry.RegisterClient(2, nullptr, status);
  ASSERT_NE(b, nullptr);
  SessionTask ta, tb, ta2, ta3;
  ta.context = tb.context = ta2.context = ta3.context = mosa::VUUID(true);
  s.registry.AttachTask(a, &ta);
  s.registry.AttachTask(b, &tb);
  s.registry.AttachTask(a, &ta2);
  s.registry.AttachTask(a, &ta3);  // both slots taken: an info of its own
  VZkServerTaskInfo* info = s.registry.FindTaskInfo(ta.context);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->user, a);
  EXPECT_EQ(info->second, &ta2);
  info->Release();
  EXPECT_EQ(a->ProcessCount(), 2u);
  EXPECT_EQ(b->ProcessCount(), 1u);
  VZkServerUser* owner = s.registry.FindUserOfTask(&tb);
  EXPECT_EQ(owner, b);
  owner->Release();
}

}  // namespace

namespace {

// Session tasks that are ended or unwound while they wait leave the registry clean.
TEST(Session, StoppedTasksLeaveTheRegistry) {
  for (int turns : {10000, 1}) {
    Server s;
    ASSERT_TRUE(s.net.started);
    CZkProc* a = s.net.OpenProcess();
    CZkProc* b = s.net.OpenProcess();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(s.Open(a), 0);
    EXPECT_EQ(s.Call(a, kReqNoOperation), 0);
    s.net.RunUntil([&] { return s.net.host.CountLiveTasks() == 2; });  // the session and b's first-request task
    s.net.host.StopAll(turns);
    EXPECT_EQ(s.net.host.CountLiveTasks(), 0) << turns;
    EXPECT_EQ(s.registry.TaskCount(), 0u) << turns;
    EXPECT_EQ(s.registry.UserCount(), 0u) << turns;
  }
}

}  // namespace

namespace {

class FakeEngine : public IEngineRequests {
 public:
  bool IsReadOnlyCatalogueCall(int16_t code) override { return code == 10001; }
  void Handle(int16_t code, VZkRequestReply& reply, const mosa::VUUID& context) override {
    served.push_back(code);
    contexts.push_back(context);
    reply.GetReplyStream()->PutLong(code);
  }
  void ForgetContext(const mosa::VUUID& context) override { forgotten.push_back(context); }
  std::vector<int16_t> served;
  std::vector<mosa::VUUID> contexts, forgotten;
};

TEST(Session, EngineRequestsKeepTheGateAndTheirContextEndsWithTheSession) {
  Server s(true);
  ASSERT_TRUE(s.net.started);
  FakeEngine engine;
  s.registry.SetEngine(&engine);
  s.tls.Trust();
  CZkProc* main = s.net.OpenProcess(true);
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(s.Open(main), 0);
  // Before login: the catalogue call only.
  EXPECT_EQ(s.Call(main, 10001), 0);
  CZkProc* worker = s.net.OpenProcess(true);
  ASSERT_NE(worker, nullptr);
  ASSERT_EQ(s.Register(worker, "right horse"), 0);
  std::vector<uint8_t> reply;
  EXPECT_EQ(s.Call(worker, 10010, nullptr, &reply), 0);
  EXPECT_EQ(reply, std::vector<uint8_t>({0x1A, 0x27, 0, 0}));
  EXPECT_EQ(engine.served, std::vector<int16_t>({10001, 10010}));
  // A query before login is refused and ends that session.
  EXPECT_EQ(s.Call(main, 10010), kNotYet);
  EXPECT_EQ(engine.served.size(), 2u);
  s.net.client.CommCloseProcess(main);
  s.net.client.CommCloseProcess(worker);
  EXPECT_TRUE(s.Settled());
  // Every context the engine served in was forgotten when its last task ended.
  for (const mosa::VUUID& c : engine.contexts)
    EXPECT_NE(std::find(engine.forgotten.begin(), engine.forgotten.end(), c), engine.forgotten.end());
}

}  // namespace
