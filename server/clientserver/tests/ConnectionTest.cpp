// Connections and processes over loopback: greeting, framing, staging, errors, keep-alive,
// reconnection.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <tuple>

#include "server/clientserver/tests/LayerHarness.h"

namespace {

struct EventLog {
  static inline std::vector<int> events;
  static void Record(CZkConn*, CZkProc*, uint8_t event, int32_t, uint32_t) { events.push_back(event); }
};

class Connections : public ::testing::Test {
 protected:
  void SetUp() override {
    EventLog::events.clear();
    pair.Init();
    ASSERT_TRUE(pair.Start("Main server"));
  }
  LayerPair pair;
};

TEST_F(Connections, GreetingNameAndIdReuse) {
  CommPB pb;
  NetAddress address;
  CZkProc* first = pair.Open(pb, address);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Id(), 1);
  auto* name = static_cast<const uint8_t*>(pb.text);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), "Main server");
  auto [second, peer2] = pair.OpenPair();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Id(), 2);
  EXPECT_EQ(pair.client.layer.Connections().size(), 1u);  // one connection per server

  EXPECT_EQ(Transfer(pair, pair.client, 8, first, nullptr, 0), 0);
  auto [third, peer3] = pair.OpenPair();
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->Id(), 1);  // the id of the closed process
  ASSERT_NE(peer3, nullptr);
  EXPECT_EQ(peer3->Id(), 1);
}

TEST_F(Connections, StagingBufferHoldsHeaderAndMessage) {
  CZkProc* c = nullptr;
  CZkProc* s = nullptr;
  std::tie(c, s) = pair.OpenPair();  // plain variables: lambdas below capture them
  ASSERT_NE(s, nullptr);
  for (int32_t size : {2988, 2989}) {
    std::vector<uint8_t> out(size_t(size), 7);
    std::vector<uint8_t> in(out.size());
    CommPB send;
    Post(pair.client, send, 10, c, out.data(), size);
    EXPECT_EQ(send.result, 1);
    EXPECT_EQ(c->StagedBytes(), 3000u);
    EXPECT_EQ(c->CopiedBytes(), size == 2988 ? 0u : 2988u);  // one byte left in the caller's buffer
    EXPECT_EQ(Transfer(pair, pair.server, 9, s, in.data(), size), 0);
    EXPECT_EQ(send.result, 0);
    EXPECT_EQ(in, out);
  }
}

TEST_F(Connections, LengthMismatchDropsTheMessage) {
  CZkProc* c = nullptr;
  CZkProc* s = nullptr;
  std::tie(c, s) = pair.OpenPair();  // plain variables: lambdas below capture them
  ASSERT_NE(s, nullptr);
  std::vector<uint8_t> msg(120, 1), in(120);
  // Waiting first, then queued first: -10033 both ways and the message is gone.
  CommPB recv;
  Post(pair.server, recv, 9, s, in.data(), 100);
  EXPECT_EQ(recv.result, 1);
  EXPECT_EQ(Transfer(pair, pair.client, 10, c, msg.data(), 120), 0);
  ASSERT_TRUE(pair.PumpUntil([&] { return recv.result != 1; }));
  EXPECT_EQ(recv.result, -10033);
  EXPECT_EQ(s->QueuedMessages(), 0u);

  EXPECT_EQ(Transfer(pair, pair.client, 10, c, msg.data(), 120), 0);
  ASSERT_TRUE(pair.PumpUntil([&] { return s->QueuedMessages() == 1 && s->ReadState() == 0; }));
  EXPECT_EQ(Transfer(pair, pair.server, 9, s, in.data(), 100), -10033);
  EXPECT_EQ(s->QueuedMessages(), 0u);
  EXPECT_EQ(Transfer(pair, pair.server, 9, s, in.data(), 0), 0);  // a poll: nothing queued
}

TEST_F(Connections, ShortMessageLeavesWithTheNextSend) {
  CZkProc* c = nullptr;
  CZkProc* s = nullptr;
  std::tie(c, s) = pair.OpenPair();  // plain variables: lambdas below capture them
  ASSERT_NE(s, nullptr);
  uint8_t header[6] = {0, 13, 0, 0, 0, 5};
  uint8_t body[5] = {'h', 'e', 'l', 'l', 'o'};
  CommPB shortPb;
  Post(pair.client, shortPb, 20, c, header, 6);
  EXPECT_EQ(shortPb.result, 0);
  shortPb.length = 128;
  pair.client.layer.Process(&shortPb);
  EXPECT_EQ(shortPb.result, -10001);  // not under 128 bytes
  EXPECT_EQ(Transfer(pair, pair.client, 10, c, body, 5), 0);
  uint8_t h[6], b[5];
  EXPECT_EQ(Transfer(pair, pair.server, 9, s, h, 6), 0);
  EXPECT_EQ(Transfer(pair, pair.server, 9, s, b, 5), 0);
  EXPECT_EQ(std::memcmp(h, header, 6), 0);
  EXPECT_EQ(std::memcmp(b, body, 5), 0);
}

TEST_F(Connections, PeerCloseAndAbort) {
  CZkProc* c = nullptr;
  CZkProc* s = nullptr;
  std::tie(c, s) = pair.OpenPair();  // plain variables: lambdas below capture them
  ASSERT_NE(s, nullptr);
  uint8_t buf[4];
  CommPB waiting;
  Post(pair.server, waiting, 9, s, buf, 4);
  CommPB abort;
  abort.selector = 32;
  abort.process = s;
  pair.server.layer.Process(&abort);
  EXPECT_EQ(waiting.result, -10052);

  pair.server.layer.Process(&waiting);
  EXPECT_EQ(waiting.result, 1);
  EXPECT_EQ(Transfer(pair, pair.client, 8, c, nullptr, 0), 0);
  ASSERT_TRUE(pair.PumpUntil([&] { return waiting.result != 1; }));
  EXPECT_EQ(waiting.result, -10001);
  EXPECT_EQ(Transfer(pair, pair.server, 8, s, nullptr, 0), 0);
  EXPECT_TRUE(pair.PumpUntil([&] { return pair.server.layer.Connections().empty() && pair.client.layer.Connections().empty(); }));
}

TEST_F(Connections, AbortedSendFinishesFromACopy) {
  CZkProc* c = nullptr;
  CZkProc* s = nullptr;
  std::tie(c, s) = pair.OpenPair();  // plain variables: lambdas below capture them
  ASSERT_NE(s, nullptr);
  const int32_t size = 1 << 20;
  auto out = std::make_unique<std::vector<uint8_t>>(size_t(size), 0x33);
  CommPB send;
  Post(pair.client, send, 10, c, out->data(), size);
  ASSERT_EQ(send.result, 1);
  CommPB abort;
  Post(pair.client, abort, 32, c, nullptr, 0);
  EXPECT_EQ(send.result, -10052);
  out.reset();  // the caller's buffer is gone; the frame still completes
  uint8_t one = 1;
  EXPECT_EQ(Transfer(pair, pair.client, 10, c, &one, 1), -10001);  // the write is still under way
  std::vector<uint8_t> in(static_cast<size_t>(size));
  EXPECT_EQ(Transfer(pair, pair.server, 9, s, in.data(), size), 0);
  EXPECT_EQ(in, std::vector<uint8_t>(static_cast<size_t>(size), 0x33));
  ASSERT_TRUE(pair.PumpUntil([&] { return c->State() == kProcIdle; }));
  EXPECT_EQ(Transfer(pair, pair.client, 10, c, &one, 1), 0);
}

// A raw peer on the server's port, speaking frames by hand.
class RawPeer {
 public:
  explicit RawPeer(uint16_t port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(kLoopback);
    timeval tv{5, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
  }
  ~RawPeer() { close(fd_); }
  bool connected() const { return connected_; }
  void Send(const std::vector<uint8_t>& bytes) { ASSERT_EQ(send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size())); }
  static std::vector<uint8_t> Frame(uint8_t kind, uint16_t id, const std::vector<uint8_t>& payload, uint32_t value = ~0u) {
    std::vector<uint8_t> f(12);
    wire::EncodeHeader(f.data(), kind, id, value == ~0u ? uint32_t(payload.size()) : value);
    f.insert(f.end(), payload.begin(), payload.end());
    return f;
  }
  int fd() const { return fd_; }

 private:
  int fd_;
  bool connected_ = false;
};

TEST_F(Connections, UnknownProcessFramesAreDroppedOversizedRefused) {
  pair.server.layer.SetMaxMessageSize(1000);
  RawPeer raw(pair.port);
  ASSERT_TRUE(raw.connected());
  std::vector<uint8_t> out = RawPeer::Frame(1, 1, {});
  auto add = [&](const std::vector<uint8_t>& f) { out.insert(out.end(), f.begin(), f.end()); };
  add(RawPeer::Frame(3, 9, std::vector<uint8_t>(50, 9)));      // unknown process
  add(RawPeer::Frame(3, 1, std::vector<uint8_t>(2000, 8)));    // over the maximum: dropped
  add(RawPeer::Frame(3, 1, {'o', 'k'}));
  raw.Send(out);
  ASSERT_TRUE(pair.PumpUntil([&] { return !pair.accepted.empty(); }));
  CZkProc* s = pair.accepted.back();
  uint8_t buf[2];
  EXPECT_EQ(Transfer(pair, pair.server, 9, s, buf, 2), 0);
  EXPECT_EQ(std::memcmp(buf, "ok", 2), 0);
  EXPECT_EQ(pair.server.layer.Connections().size(), 1u);

  // A waiting receive gets -10033 when an oversized frame comes.
  CommPB waiting;
  Post(pair.server, waiting, 9, s, buf, 2);
  raw.Send(RawPeer::Frame(3, 1, std::vector<uint8_t>(5000, 1)));
  ASSERT_TRUE(pair.PumpUntil([&] { return waiting.result != 1; }));
  EXPECT_EQ(waiting.result, -10033);
}

TEST_F(Connections, BadMarkerClosesTheConnection) {
  CommPB events;
  events.selector = 33;
  events.buffer = reinterpret_cast<void*>(&EventLog::Record);
  pair.server.layer.Process(&events);
  RawPeer raw(pair.port);
  ASSERT_TRUE(raw.connected());
  raw.Send(RawPeer::Frame(1, 1, {}));
  ASSERT_TRUE(pair.PumpUntil([&] { return !pair.accepted.empty(); }));
  CZkProc* s = pair.accepted.back();
  uint8_t buf[3];
  CommPB waiting;
  Post(pair.server, waiting, 9, s, buf, 3);
  std::vector<uint8_t> bad = RawPeer::Frame(3, 1, {1, 2, 3});
  bad[11] = 9;
  raw.Send(bad);
  ASSERT_TRUE(pair.PumpUntil([&] { return waiting.result != 1; }));
  EXPECT_EQ(waiting.result, -10002);
  EXPECT_EQ(EventLog::events, std::vector<int>{6});
  EXPECT_EQ(Transfer(pair, pair.server, 8, s, nullptr, 0), 0);  // the abandoned process is freed
  EXPECT_TRUE(pair.server.layer.Connections().empty());
}

TEST_F(Connections, RefusedByTheFilter) {
  const char* rules[] = {"-127.*"};
  pair.server.Call(11, [&](CommPB& b) {
    b.option = FourCC("IPTa");
    b.buffer = rules;
    b.length = 1;
  });
  CommPB events;
  events.selector = 33;
  events.buffer = reinterpret_cast<void*>(&EventLog::Record);
  pair.client.layer.Process(&events);
  CommPB pb;
  NetAddress address;
  EXPECT_EQ(pair.Open(pb, address), nullptr);
  EXPECT_EQ(pb.result, -10002);
  EXPECT_EQ(EventLog::events, std::vector<int>{5});
  EXPECT_TRUE(pair.server.layer.Connections().empty());
}

TEST_F(Connections, KeepAliveOnTheVirtualClock) {
  CommPB events;
  events.selector = 33;
  events.buffer = reinterpret_cast<void*>(&EventLog::Record);
  pair.client.layer.Process(&events);
  pair.server.SetOption("time", 5);
  pair.client.SetOption("time", 30);
  CZkProc* c = nullptr;
  CZkProc* s = nullptr;
  std::tie(c, s) = pair.OpenPair();  // plain variables: lambdas below capture them
  ASSERT_NE(s, nullptr);
  CZkConn* clientConn = c->Connection();
  CZkConn* serverConn = s->Connection();
  EXPECT_EQ(clientConn->KeepAlive(), 30);

  // The server's probe carries 5: the client adopts it and answers with a probe of its own,
  // whose arrival clears the server's probe state.
  pair.server.clock += 6;
  ASSERT_TRUE(pair.PumpUntil([&] { return clientConn->KeepAlive() == 5 && serverConn->ProbeState() == 0; }, 2000));
  EXPECT_EQ(clientConn->ProbeState(), -1);

  // Silence: the server is no longer polled. The answer was the first period; after two more
  // the peer is not responding.
  for (int period = 0; period < 3; ++period) {
    pair.client.clock += 6;
    pair.client.Call(1);
  }
  EXPECT_EQ(EventLog::events, std::vector<int>{1});
  uint8_t buf[1];
  EXPECT_EQ(Transfer(pair, pair.client, 9, c, buf, 1), -10030);  // abandoned
  EXPECT_TRUE(pair.client.layer.Connections().empty());
}

TEST_F(Connections, CutWithoutReconnectionFailsPendingOperations) {
  CommPB events;
  events.selector = 33;
  events.buffer = reinterpret_cast<void*>(&EventLog::Record);
  pair.client.layer.Process(&events);
  CZkProc* c = nullptr;
  CZkProc* s = nullptr;
  std::tie(c, s) = pair.OpenPair();  // plain variables: lambdas below capture them
  ASSERT_NE(s, nullptr);
  uint8_t buf[8];
  CommPB waiting;
  Post(pair.client, waiting, 9, c, buf, 8);
  pair.server.Call(2);  // the server goes away
  for (int i = 0; i < 2000 && waiting.result == 1; ++i) {
    pair.client.Call(1);
    poll(nullptr, 0, 1);
  }
  EXPECT_EQ(waiting.result, -10002);
  ASSERT_EQ(EventLog::events.size(), 1u);
  EXPECT_TRUE(EventLog::events[0] == 6 || EventLog::events[0] == 8);
}

// The server has not noticed the cut yet: only the newer connection is polled until the merge.
void Reconnect(bool rightToken) {
  SCOPED_TRACE(rightToken);
  LayerPair pair;
  pair.Init();
  ASSERT_TRUE(pair.Start("Main server"));
  pair.client.SetOption("reco", 1);
  CZkProc* c = nullptr;
  CZkProc* s = nullptr;
  std::tie(c, s) = pair.OpenPair();  // plain variables: lambdas below capture them
  ASSERT_NE(s, nullptr);
  std::vector<uint8_t> issued = {1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<uint8_t> sent = rightToken ? issued : std::vector<uint8_t>{9, 9, 9};
  auto setToken = [](LayerPeer& side, CZkProc* p, std::vector<uint8_t>& t) {
    return side
        .Call(11,
              [&](CommPB& b) {
                b.option = FourCC("tokn");
                b.process = p;
                b.buffer = t.data();
                b.length = int32_t(t.size());
              })
        .result;
  };
  ASSERT_EQ(setToken(pair.server, s, issued), 0);
  ASSERT_EQ(setToken(pair.client, c, sent), 0);
  CZkConn* older = s->Connection();
  SockGen* oldSocket = older->Socket();

  CommPB re;
  NetAddress address = pair.Address();
  re.selector = 7;
  re.address = &address;
  re.length = 666;
  pair.client.layer.Process(&re);
  ASSERT_EQ(re.result, 0);

  const auto& conns = pair.server.layer.Connections();
  CZkConn* newer = nullptr;
  std::vector<uint8_t> proof;
  for (int i = 0; i < 5000 && !(newer != nullptr && newer->ReconnectionProof(proof)); ++i) {
    pair.server.Call(5, [](CommPB& b) { b.length = 667; });  // takes the new socket in
    newer = conns.size() == 2 ? conns[1].get() : nullptr;
    if (newer != nullptr) newer->Poll();
    poll(nullptr, 0, i > 100 ? 1 : 0);
  }
  ASSERT_NE(newer, nullptr);
  EXPECT_TRUE(newer->Reconnected());
  EXPECT_EQ(proof, sent);
  CommPB merge = pair.server.Call(5, [](CommPB& b) { b.length = 667; });
  EXPECT_EQ(merge.result, 1);
  EXPECT_EQ(merge.process, nullptr);
  ASSERT_EQ(conns.size(), 1u);
  EXPECT_EQ(conns[0].get(), older);
  if (!rightToken) {
    EXPECT_EQ(older->Socket(), oldSocket);  // nothing taken over
    return;
  }
  EXPECT_NE(older->Socket(), oldSocket);
  std::vector<uint8_t> msg = {4, 2};
  uint8_t in[2] = {};
  EXPECT_EQ(Transfer(pair, pair.client, 10, c, msg.data(), 2), 0);
  EXPECT_EQ(Transfer(pair, pair.server, 9, s, in, 2), 0);  // over the new socket
  EXPECT_EQ(in[1], 2);
}

TEST(Reconnection, MergesOnlyWithTheSessionToken) {
  Reconnect(false);
  Reconnect(true);
}

}  // namespace
