// Requests and replies against a fake server on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include <cstring>

#include "platform/mosa/core/VValueBag.h"
#include "server/clientserver/tests/RequestHarness.h"

namespace {

struct Header {
  int16_t code;
  int32_t length;
};

// The fake server: accepts one process and runs the script on it in a task.
class FakeServer {
 public:
  explicit FakeServer(RequestNet& net) : net_(net) {
    net.serverIdle = [this] {
      CommPB pb;
      pb.selector = 5;
      net_.server.SendCommPB(&pb);
      if (pb.result == 0 && pb.process != nullptr) {
        auto* p = static_cast<CZkProc*>(pb.process);
        net_.host.StartTask("fake", [this, p] { script(p); });
      }
    };
  }
  Header ReadHeader(CZkProc* p) {
    uint8_t h[6];
    Header out{0, -1};
    if (net_.server.CommReceiveMessage(p, h, 6) != 0) return out;
    std::memcpy(&out.code, h, 2);
    std::memcpy(&out.length, h + 2, 4);
    return out;
  }
  std::function<void(CZkProc*)> script;

 private:
  RequestNet& net_;
};

TEST(RequestLayer, EmptyBodyIsOneHeaderMessageAndStatusesAreRead) {
  RequestNet net;
  ASSERT_TRUE(net.started);
  FakeServer fake(net);
  std::vector<Header> seen;
  fake.script = [&](CZkProc* p) {
    // Request 52 with an empty body: the next message is already the second request's header.
    seen.push_back(fake.ReadHeader(p));
    SendReplyMessage(net.server, p, 0, nullptr, 0);
    seen.push_back(fake.ReadHeader(p));
    std::vector<uint8_t> body(size_t(std::max(seen.back().length, 0)));
    if (!body.empty()) net.server.CommReceiveMessage(p, body.data(), int32_t(body.size()));
    // A server message first, then the reply: status 7 with a 3-byte body.
    const uint8_t box[] = {1, 2, 3, 4};
    SendReplyMessage(net.server, p, kStatusServerMessage, box, 4);
    const uint8_t data[] = {9, 8, 7};
    SendReplyMessage(net.server, p, 7, data, 3);
  };
  CZkProc* p = net.OpenProcess();
  ASSERT_NE(p, nullptr);
  VZkRemoteConnection conn;
  std::vector<std::vector<uint8_t>> boxes;
  conn.onServerMessage = [&](const std::vector<uint8_t>& b) { boxes.push_back(b); };
  VZkRequest* r = VZkRequest::NewRequestForProcess(&conn, &net.client, p, 52, false);
  EXPECT_EQ(r->Send(), 0);
  EXPECT_EQ(r->GetErrorCode(), 0);
  r->Release();
  r = VZkRequest::NewRequestForProcess(&conn, &net.client, p, 41, false);
  r->GetRequestStream()->PutLong(12345);
  EXPECT_EQ(r->Send(), ZkError(7));
  EXPECT_EQ(r->GetErrorCode(), 7);
  uint8_t got[3] = {};
  EXPECT_EQ(r->GetReplyStream()->GetData(got, 3), 0);
  EXPECT_EQ(got[0], 9);
  EXPECT_EQ(got[2], 7);
  r->Release();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].code, 52);
  EXPECT_EQ(seen[0].length, 0);
  EXPECT_EQ(seen[1].code, 41);
  EXPECT_EQ(seen[1].length, 4);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_FALSE(conn.broken);
}

TEST(RequestLayer, ErrorStackReplyLandsOnTheClientsErrorContext) {
  RequestNet net;
  ASSERT_TRUE(net.started);
  FakeServer fake(net);
  const mosa::VError first = mosa::MakeVError(mosa::FourCC("dbmg"), 1009);
  const mosa::VError second = ZkError(-9971);
  fake.script = [&](CZkProc* p) {
    fake.ReadHeader(p);
    mosa::StErrorContextInstaller errors(false);
    mosa::_ThrowError(first);
    mosa::_ThrowError(second);
    VZkRequestReply reply(nullptr, p, 1, nullptr, 52, nullptr, 0);
    ReplyWithError(net.server, reply, 0);
  };
  CZkProc* p = net.OpenProcess();
  ASSERT_NE(p, nullptr);
  mosa::StErrorContextInstaller client(false);
  VZkRequest* r = VZkRequest::NewRequestForProcess(nullptr, &net.client, p, 52, false);
  EXPECT_EQ(r->Send(), second);
  r->Release();
  const auto& stack = client.GetContext()->GetErrorStack();
  ASSERT_EQ(stack.size(), 2u);
  EXPECT_EQ(stack[0]->GetError(), first);
  EXPECT_EQ(stack[1]->GetError(), second);
}

TEST(RequestLayer, ClosedServerProcessFailsTheRequestAndMarksTheConnection) {
  RequestNet net;
  ASSERT_TRUE(net.started);
  FakeServer fake(net);
  fake.script = [&](CZkProc* p) {
    fake.ReadHeader(p);
    net.server.CommCloseProcess(p);
  };
  CZkProc* p = net.OpenProcess();
  ASSERT_NE(p, nullptr);
  VZkRemoteConnection conn;
  mosa::VError signalled = 0;
  conn.onNetworkFailure = [&](mosa::VError e) { signalled = e; };
  VZkRequest* r = VZkRequest::NewRequestForProcess(&conn, &net.client, p, 52, false);
  mosa::VError e = r->Send();
  r->Release();
  // The layer ends the wait with "no process"; for the request the session is gone.
  EXPECT_EQ(e, ZkError(int16_t(kCommStreamFailed)));
  EXPECT_EQ(signalled, e);
  EXPECT_TRUE(conn.broken);
}

TEST(RequestLayer, ReplyOfARequestCutByReconnectionIsDropped) {
  RequestNet net;
  ASSERT_TRUE(net.started);
  FakeServer fake(net);
  fake.script = [&](CZkProc* p) {
    fake.ReadHeader(p);
    // The late reply of the earlier request, then this one's.
    const uint8_t old[] = {1, 1, 1, 1};
    SendReplyMessage(net.server, p, -9971, old, 4);
    SendReplyMessage(net.server, p, 0, nullptr, 0);
  };
  CZkProc* p = net.OpenProcess();
  ASSERT_NE(p, nullptr);
  net.client.MarkStaleReply(p);
  mosa::StErrorContextInstaller errors(false);
  VZkRequest* r = VZkRequest::NewRequestForProcess(nullptr, &net.client, p, 52, false);
  EXPECT_EQ(r->Send(), 0);
  EXPECT_EQ(r->GetReplyStream()->GetSize(), 0);
  r->Release();
  EXPECT_TRUE(errors.GetContext()->IsEmpty());
  EXPECT_FALSE(net.client.TakeStaleReply(p));
}

TEST(RequestLayer, ErrorCodesAndVersions) {
  struct Case {
    mosa::VError error;
    int16_t code;
  } cases[] = {{0, 0}, {ZkError(-9978), -9978}, {mosa::VE_MOSA_MEMORY_FULL, -108},
               {mosa::MakeVError(mosa::FourCC("dbmg"), 12), -1}};
  for (const Case& c : cases) {
    RequestNet net;
    VZkRequest* r = VZkRequest::NewRequestForProcess(nullptr, &net.client, nullptr, 52, false);
    if (c.error != 0) static_cast<mosa::VStream*>(r->GetRequestStream())->SetError(c.error);
    EXPECT_EQ(r->GetErrorCode(), c.code) << c.error;
    r->Release();
  }
  const uint32_t empty[] = {0};
  EXPECT_TRUE(ServerVersionAtLeast(0x00010B05, empty));
  EXPECT_FALSE(ServerVersionAtLeast(0, empty));
  // Major version 11 (bits 8-15): low 16 bits first, then the high ones.
  const uint32_t list[] = {0x00000A01, 0x00020B05, 0};
  EXPECT_TRUE(ServerVersionAtLeast(0x00020B05, list));
  EXPECT_TRUE(ServerVersionAtLeast(0x00010B06, list));
  EXPECT_FALSE(ServerVersionAtLeast(0x00010B05, list));
  EXPECT_FALSE(ServerVersionAtLeast(0x00090B04, list));
  EXPECT_TRUE(ServerVersionAtLeast(0x00000C00, list));  // no entry of major 12
}

TEST(CommCalls, SettingsAndMessages) {
  RequestNet net;
  EXPECT_EQ(net.client.CommSetSecurePort(0), 0);
  CommPB pb;
  pb.selector = 12;
  pb.option = FourCC("sslp");
  net.pair.client.layer.Process(&pb);
  EXPECT_EQ(pb.value, 443);
  // A layer call in progress keeps the network turn out: the search by name, run in a task, gives
  // the processor away while it waits, and a network turn then answers 2. (The task's state lives on
  // the heap: the task's stack is not the test's.)
  struct Search {
    int32_t inside = 0;
    int32_t answer = 0;
    bool resolved = false;
  };
  auto search = std::make_shared<Search>();
  CommCalls* client = &net.client;
  FiberSessionHost* host = &net.host;
  net.pair.client.layer.SetYield([search, client, host] {
    if (search->inside == 0) search->inside = client->CommIdle(nullptr);
    host->Yield();
  });
  net.client.SetYield(nullptr);
  net.host.StartTask("resolve", [search, client] {
    NetAddress out;
    search->answer = client->CommResolveAddress("^no-such-server-name", out);
    search->resolved = true;
  });
  // The search gives up after about two seconds; the loop is bounded by ten.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!search->resolved && std::chrono::steady_clock::now() < limit) net.host.RunTurn();
  ASSERT_TRUE(search->resolved);
  EXPECT_NE(search->answer, 0);
  EXPECT_EQ(search->inside, 2);
  net.pair.client.layer.SetYield(nullptr);
  EXPECT_EQ(CommCalls::EventMessage({6, 0, 0x7F000001}),
            "Disconnecting because the connection has been detected as closed by peer while reading from 127.0.0.1.");
  EXPECT_EQ(CommCalls::EventMessage({6, 104, 0x0A000002}),
            "Disconnecting because got error 104 while reading from the network from 10.0.0.2.");
  EXPECT_EQ(CommCalls::EventMessage({12, 0, 0}), "");
  // A queued event is written once by the next turn.
  net.client.PushEvent({6, 0, 0x7F000001});
  net.client.CommIdle(nullptr);
  net.client.CommIdle(nullptr);
  ASSERT_EQ(net.messages.size(), 1u);
  EXPECT_NE(net.messages[0].find("closed by peer"), std::string::npos);
}

TEST(CommCalls, ProfilingWindows) {
  RequestNet net;
  uint64_t us = 0;
  uint32_t ticks = 100;
  // Every clock read is 50 microseconds after the last: each call takes 50.
  net.client.SetClocks([&] { return us += 50; }, [&] { return ticks; });
  net.client.SetProfiling(true);
  for (int i = 0; i < 30; ++i) {
    CommPB pb;
    pb.selector = 10;  // no process: fails at once, timed all the same
    net.client.SendCommPB(&pb);
  }
  ticks += 181;
  CommPB pb;
  pb.selector = 10;
  net.client.SendCommPB(&pb);
  EXPECT_EQ(net.client.LastWindow().calls[10], 31u);
  EXPECT_EQ(net.client.LastWindow().micros[10], 31u * 50);
}

}  // namespace
