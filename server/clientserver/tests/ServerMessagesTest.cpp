// Server messages pushed on the message process, and client-to-client calls.
#include <gtest/gtest.h>

#include "platform/mosa/core/VPtrStream.h"
#include "server/clientserver/client/ServerConnect.h"
#include "server/clientserver/session/ServerMessages.h"
#include "server/clientserver/tests/SessionFixture.h"

namespace {

struct MessageClient {
  MessageClient() : s(true) {
    InstallServerMessages(s.registry, queue);
    s.tls.Trust();
    main = s.net.OpenProcess(true);
    second = s.net.OpenProcess(true);
    worker = s.net.OpenProcess(true);
    ok = main != nullptr && second != nullptr && worker != nullptr && s.Open(main) == 0 &&
         s.Register(second, "right horse") == 0 && s.Register(worker, "right horse") == 0;
    std::vector<mosa::VUUID> ids;
    s.registry.ListUserIdentifiers(ids, nullptr);
    if (ids.size() == 1) user = s.registry.FindUserByIdentifier(ids[0]);
    ok = ok && user != nullptr;
  }
  ~MessageClient() {
    s.net.client.CommCloseProcess(main);
    s.net.client.CommCloseProcess(second);
    s.net.client.CommCloseProcess(worker);
    s.Settled();
    if (user != nullptr) user->Release();
  }
  void Add(const char* kind) {
    mosa::VValueBag bag;
    bag.SetString("kind", mosa::VString(kind));
    AddServerMessageBag(user, &bag);
  }
  // Reads one push from the message process: its sequence and the kinds it carries.
  bool ReadPush(uint32_t& sequence, std::vector<std::string>& kinds) {
    uint8_t header[6];
    if (s.net.client.CommReceiveMessage(second, header, 6) != 0) return false;
    int16_t status;
    int32_t length;
    std::memcpy(&status, header, 2);
    std::memcpy(&length, header + 2, 4);
    if (status != kStatusServerMessage || length <= 0 || length > 1 << 20) return false;
    std::vector<uint8_t> body(static_cast<size_t>(length));
    if (s.net.client.CommReceiveMessage(second, body.data(), length) != 0) return false;
    mosa::VConstPtrStream in(body.data(), length);
    in.OpenReading();
    std::vector<mosa::VValueBag*> bags;
    bool read = VServerMessageBox::Read(&in, sequence, bags, 1000);
    in.CloseReading();
    for (mosa::VValueBag* b : bags) {
      mosa::VString k;
      b->GetString("kind", k);
      kinds.push_back(k.ToUTF8());
      b->Release();
    }
    return read;
  }
  ClientCallQueue queue;
  Server s;
  CZkProc* main = nullptr;
  CZkProc* second = nullptr;  // the message process
  CZkProc* worker = nullptr;
  VZkServerUser* user = nullptr;
  bool ok = false;
};

TEST(ServerMessages, BoxGoesOutInOnePushAfterRequest15) {
  MessageClient c;
  ASSERT_TRUE(c.ok);
  // No message process yet: the box keeps them.
  c.Add("a");
  c.Add("b");
  c.Add("c");
  c.s.net.RunUntil([] { return false; }, 50);
  EXPECT_EQ(c.user->box_->Count(), 3u);
  ASSERT_EQ(c.s.Call(c.second, kReqWaitForMessages), 0);
  uint32_t sequence = 0;
  std::vector<std::string> kinds;
  ASSERT_TRUE(c.ReadPush(sequence, kinds));
  EXPECT_EQ(sequence, 1u);
  EXPECT_EQ(kinds, std::vector<std::string>({"a", "b", "c"}));
  // Two in quick succession coalesce into one push.
  c.Add("d");
  c.Add("e");
  kinds.clear();
  ASSERT_TRUE(c.ReadPush(sequence, kinds));
  EXPECT_EQ(sequence, 2u);
  EXPECT_EQ(kinds, std::vector<std::string>({"d", "e"}));
  // A second request 15 of the same client: -50, the message process stays.
  EXPECT_EQ(c.s.Call(c.worker, kReqWaitForMessages), -50);
  EXPECT_EQ(c.user->messageProcess_ != nullptr, true);
}

TEST(ServerMessages, ClientCallQueueTargetsAndLifetime) {
  ClientCallQueue q;
  q.Register(1, "Sales 1", "Ann");
  q.Register(2, "Sales 2", "Bob");
  q.Register(3, "Stock", "Cy");
  auto call = [](const char* pattern) {
    ClientCallQueue::Call c;
    c.method = "Refresh";
    c.pattern = pattern;
    c.parameterCount = 1;
    c.parameters = {7, 0, 0, 0};
    return c;
  };
  // Two matches: both are targets; the call lives until both fetched.
  EXPECT_EQ(q.Queue(call("sales@")), std::vector<int32_t>({1, 2}));
  EXPECT_EQ(q.FindCallee(1)->pending, 1);
  ClientCallQueue::Call got;
  EXPECT_FALSE(q.Fetch(3, got));
  ASSERT_TRUE(q.Fetch(1, got));
  EXPECT_EQ(got.method, "Refresh");
  EXPECT_EQ(got.parameters, std::vector<uint8_t>({7, 0, 0, 0}));
  EXPECT_FALSE(q.Fetch(1, got));
  EXPECT_EQ(q.CallCount(), 1u);
  ASSERT_TRUE(q.Fetch(2, got));
  EXPECT_EQ(q.CallCount(), 0u);
  // One fetched, the other unregistered: gone too.
  q.Queue(call("Sales@"));
  ASSERT_TRUE(q.Fetch(2, got));
  q.Unregister(1);
  EXPECT_EQ(q.CallCount(), 0u);
  EXPECT_EQ(q.FindCallee(2)->pending, 0);
  // No match: nothing queued.
  EXPECT_TRUE(q.Queue(call("Nobody")).empty());
  EXPECT_EQ(q.CallCount(), 0u);
}

TEST(ServerMessages, WildcardNames) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {{"Sales 1", "Sales@", true}, {"Sales 1", "@1", true}, {"Sales 1", "S@s@", true},
               {"Sales 1", "Sales", false}, {"Sales", "Sales 1", false}, {"", "@", true}, {"x", "", false}};
  for (const Case& c : cases) EXPECT_EQ(WildcardMatch(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

TEST(ServerMessages, CallOtherClientsOverTheWire) {
  MessageClient c;
  ASSERT_TRUE(c.ok);
  ASSERT_EQ(c.s.Call(c.worker, kReqRegisterCallee, [](mosa::VStream& o) { mosa::VString("Desk 1").WriteToStream(&o); }), 0);
  auto call77 = [](const char* pattern, int32_t size) {
    return [pattern, size](mosa::VStream& o) {
      mosa::VString(pattern).WriteToStream(&o);
      mosa::VString("Refresh").WriteToStream(&o);
      o.PutLong(1);
      o.PutLong(size);
      for (int32_t i = 0; i < 3; ++i) o.PutByte(uint8_t(i + 1));
    };
  };
  // A size beyond the body: refused, nothing queued.
  EXPECT_EQ(c.s.Call(c.worker, kReqCallOtherClients, call77("Desk@", 1 << 30)), kNoMemory);
  EXPECT_EQ(c.s.Call(c.worker, kReqCallOtherClients, call77("Nobody", 3)), 0);
  EXPECT_EQ(c.queue.CallCount(), 0u);
  EXPECT_EQ(c.user->box_->Count(), 0u);
  EXPECT_EQ(c.s.Call(c.worker, kReqCallOtherClients, call77("Desk@", 3)), 0);
  EXPECT_EQ(c.queue.CallCount(), 1u);
  EXPECT_EQ(c.user->box_->Count(), 1u);
  std::vector<uint8_t> reply;
  ASSERT_EQ(c.s.Call(c.worker, kReqFetchCall, nullptr, &reply), 0);
  ASSERT_GE(reply.size(), 1u);
  EXPECT_EQ(reply[0], 1);
  EXPECT_EQ(std::vector<uint8_t>(reply.end() - 3, reply.end()), std::vector<uint8_t>({1, 2, 3}));
  EXPECT_EQ(c.queue.CallCount(), 0u);
  ASSERT_EQ(c.s.Call(c.worker, kReqFetchCall, nullptr, &reply), 0);
  EXPECT_EQ(reply, std::vector<uint8_t>({0}));
}

TEST(ServerMessages, TheServiceConnectionDeliversPushedBoxes) {
  MessageClient c;
  ASSERT_TRUE(c.ok);
  VZkRemoteConnection conn;
  conn.comm = &c.s.net.client;
  std::vector<uint32_t> delivered;
  std::vector<uint8_t> last;
  VZkServiceConnectionHandler handler(&conn, c.second, [&](uint32_t n, const std::vector<uint8_t>& box) {
    delivered.push_back(n);
    last = box;
  }, nullptr);
  ASSERT_TRUE(handler.Start());
  c.Add("server_shutdown");
  ASSERT_TRUE(c.s.net.RunUntil([&] {
    handler.Poll();
    return !delivered.empty();
  }));
  EXPECT_EQ(delivered, std::vector<uint32_t>({1}));
  mosa::VConstPtrStream in(last.data(), int64_t(last.size()));
  in.OpenReading();
  uint32_t sequence = 0;
  std::vector<mosa::VValueBag*> bags;
  ASSERT_TRUE(VServerMessageBox::Read(&in, sequence, bags, 10));
  in.CloseReading();
  ASSERT_EQ(bags.size(), 1u);
  mosa::VString kind;
  bags[0]->GetString("kind", kind);
  EXPECT_EQ(kind.ToUTF8(), "server_shutdown");
  for (auto* b : bags) b->Release();
}

TEST(ServerMessages, AFailedPushDropsLaterMessagesAndIsLogged) {
  MessageClient c;
  ASSERT_TRUE(c.ok);
  std::vector<std::string> log;
  c.s.registry.SetLog([&](const std::string& line) { log.push_back(line); });
  c.user->SetUserName("Designer");
  ASSERT_EQ(c.s.Call(c.worker, kReqWaitForMessages), 0);
  // The layer process goes away under the user: the push fails.
  CZkProc* gone = c.user->messageProcess_;
  c.s.net.server.CommCloseProcess(gone);
  c.Add("a");
  ASSERT_TRUE(c.s.net.RunUntil([&] { return c.user->box_ == nullptr; }));
  EXPECT_EQ(c.user->messageProcess_, nullptr);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("Designer"), std::string::npos);
  c.Add("b");  // dropped
  EXPECT_EQ(c.user->box_, nullptr);
}

}  // namespace
