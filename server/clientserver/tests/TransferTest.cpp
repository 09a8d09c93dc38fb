// Many processes carrying tagged messages plain and over TLS, certificate checks, raw streams
// and discovery, all on loopback.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include "server/clientserver/connection/RawStream.h"
#include "server/clientserver/request/CommCalls.h"
#include "server/clientserver/tests/LayerHarness.h"
#include "server/clientserver/tests/TlsSetup.h"
#include "server/web/Security.h"

namespace {


// One process's flow of tagged messages: an 8-byte descriptor (tag, length), then the body.
struct Flow {
  CZkProc* tx = nullptr;
  CZkProc* rx = nullptr;
  size_t sendIndex = 0, recvIndex = 0;
  bool sendBody = false, recvBody = false;
  CommPB send, recv;
  std::vector<uint8_t> out, in, descriptorOut, descriptorIn = std::vector<uint8_t>(8);
  uint64_t sentBytes = 0, receivedBytes = 0;
  bool ordered = true;
};

uint8_t Pattern(size_t flow, size_t tag, size_t i) { return uint8_t(flow * 31 + tag * 7 + i * 13); }

void RunFlows(bool secure) {
  const std::vector<uint32_t> sizes = {0, 1, 127, 128, 2987, 2988, 2989, 30000, 1u << 20};
  TlsSetup tls;
  tls.Trust();
  LayerPair pair;
  pair.Init(secure ? &tls.server : nullptr, secure ? &tls.client : nullptr);
  ASSERT_TRUE(pair.Start("Flows", secure));
  std::vector<Flow> flows(4);
  for (auto& f : flows) {
    auto [c, s] = pair.OpenPair(secure);
    ASSERT_NE(s, nullptr);
    f.tx = c;
    f.rx = s;
    f.send.result = f.recv.result = 0;
    f.recv.selector = -1;  // nothing posted yet
  }
  auto step = [&](size_t fi) {
    Flow& f = flows[fi];
    if (f.send.result != 1 && f.sendIndex < sizes.size()) {
      ASSERT_EQ(f.send.result, 0);
      uint32_t len = sizes[f.sendIndex];
      f.send = CommPB();
      f.send.selector = 10;
      f.send.process = f.tx;
      if (!f.sendBody) {
        f.descriptorOut = {0, 0, 0, uint8_t(f.sendIndex), uint8_t(len >> 24), uint8_t(len >> 16), uint8_t(len >> 8), uint8_t(len)};
        f.send.buffer = f.descriptorOut.data();
        f.send.length = 8;
        f.sendBody = len > 0;
        if (len == 0) ++f.sendIndex;
      } else {
        f.out.resize(len);
        for (size_t i = 0; i < len; ++i) f.out[i] = Pattern(fi, f.sendIndex, i);
        f.send.buffer = f.out.data();
        f.send.length = int32_t(len);
        f.sentBytes += len;
        f.sendBody = false;
        ++f.sendIndex;
      }
      pair.client.layer.Process(&f.send);
    }
    if (f.recv.result != 1 && f.recvIndex < sizes.size()) {
      if (f.recv.selector == 9) {
        ASSERT_EQ(f.recv.result, 0);
        if (!f.recvBody) {
          uint32_t tag = f.descriptorIn[3];
          uint32_t len = uint32_t(f.descriptorIn[4]) << 24 | f.descriptorIn[5] << 16 | f.descriptorIn[6] << 8 | f.descriptorIn[7];
          if (tag != f.recvIndex || len != sizes[f.recvIndex]) f.ordered = false;
          f.recvBody = len > 0;
          if (len == 0) ++f.recvIndex;
        } else {
          for (size_t i = 0; i < f.in.size(); ++i)
            if (f.in[i] != Pattern(fi, f.recvIndex, i)) {
              f.ordered = false;
              break;
            }
          f.receivedBytes += f.in.size();
          f.recvBody = false;
          ++f.recvIndex;
        }
      }
      if (f.recvIndex < sizes.size()) {
        f.recv = CommPB();
        f.recv.selector = 9;
        f.recv.process = f.rx;
        if (f.recvBody) {
          f.in.assign(sizes[f.recvIndex], 0);
          f.recv.buffer = f.in.data();
          f.recv.length = int32_t(f.in.size());
        } else {
          f.recv.buffer = f.descriptorIn.data();
          f.recv.length = 8;
        }
        pair.server.layer.Process(&f.recv);
      }
    }
  };
  auto done = [&] {
    for (size_t i = 0; i < flows.size(); ++i) {
      step(i);
      if (flows[i].recvIndex < sizes.size() || flows[i].send.result == 1) return false;
    }
    return true;
  };
  ASSERT_TRUE(pair.PumpUntil(done, 50000));
  for (const auto& f : flows) {
    EXPECT_TRUE(f.ordered);
    EXPECT_EQ(f.sentBytes, f.receivedBytes);
    EXPECT_EQ(f.rx->Connection()->Secure(), secure);
  }
  EXPECT_EQ(pair.client.layer.Connections().size(), 1u);
}

TEST(Transfers, TaggedMessagesOnFourProcessesPlain) { RunFlows(false); }
TEST(Transfers, TaggedMessagesOnFourProcessesTls) { RunFlows(true); }

TEST(Transfers, UntrustedCertificateIsRefused) {
  for (mode_t mode : {mode_t(0), mode_t(0644)}) {  // no trusted-servers file; one others may read
    TlsSetup tls;
    if (mode != 0) tls.Trust(mode);
    LayerPair pair;
    pair.Init(&tls.server, &tls.client);
    ASSERT_TRUE(pair.Start("Secure", true));
    CommPB pb;
    NetAddress address;
    EXPECT_EQ(pair.Open(pb, address, true), nullptr);
    EXPECT_EQ(pb.result, -10002);
    ASSERT_EQ(tls.log.size(), 1u);
    EXPECT_NE(tls.log[0].find("127.0.0.1"), std::string::npos);
    EXPECT_TRUE(pair.accepted.empty());
  }
}

TEST(Transfers, TlsListenerWithoutCredentialsFails) {
  Security security;  // no credentials provider: never a built-in key
  LayerPair pair;
  pair.Init(&security, nullptr);
  EXPECT_FALSE(pair.Start("Secure", true));
}

// Raw streams on the alternate listener.
class RawStreams : public ::testing::Test {
 protected:
  void SetUp() override {
    pair.Init();
    pair.server.SetOption("altp", 0);
    ASSERT_EQ(pair.server.Call(18).result, 0);
    address = NetAddress::Make(kLoopback, pair.server.layer.AlternateListener()->GetLocalPort());
    CommPB open;
    open.selector = 30;
    open.address = &address;
    pair.client.layer.Process(&open);
    for (int i = 0; i < 5000 && (open.result == 1 || server == nullptr); ++i) {
      if (server == nullptr) {
        CommPB accept = pair.server.Call(13);
        if (accept.result == 0) server = static_cast<RawStream*>(accept.process);
      }
      pair.client.Call(14);
      poll(nullptr, 0, i > 50 ? 1 : 0);
    }
    ASSERT_EQ(open.result, 0);
    ASSERT_NE(server, nullptr);
    client = static_cast<RawStream*>(open.process);
  }
  int32_t Run(LayerPeer& side, int32_t selector, RawStream* s, void* buffer, int32_t length, intptr_t value, CommPB* out = nullptr) {
    CommPB pb;
    pb.selector = selector;
    pb.process = s;
    pb.buffer = buffer;
    pb.length = length;
    pb.value = value;
    side.layer.Process(&pb);
    for (int i = 0; i < 20000 && pb.result == 1; ++i) {
      pair.server.Call(14);
      pair.client.Call(14);
      if (i > 50) poll(nullptr, 0, 1);
    }
    if (out != nullptr) *out = pb;
    return pb.result;
  }
  LayerPair pair;
  NetAddress address;
  RawStream* server = nullptr;
  RawStream* client = nullptr;
};

TEST_F(RawStreams, ExactLinesAndWhatArrived) {
  std::vector<uint8_t> data(40000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
  CommPB send;
  Post(pair.client, send, 17, client, data.data(), int32_t(data.size()));
  EXPECT_EQ(Run(pair.client, 17, client, data.data(), 1, 0), -10031);  // a send is pending
  std::vector<uint8_t> in(40000);
  EXPECT_EQ(Run(pair.server, 16, server, in.data(), 40000, 0), 0);
  EXPECT_EQ(in, data);
  EXPECT_LE(server->sock->Stats().largestReceive, 30000u);  // served in pieces
  EXPECT_GE(server->sock->Stats().receives, 2u);

  const char text[] = "GET / HTTP/1.0\r\nrest";
  EXPECT_EQ(Run(pair.client, 17, client, const_cast<char*>(text), 20, 0), 0);
  char line[64] = {};
  CommPB got;
  EXPECT_EQ(Run(pair.server, 16, server, line, 0, FourCC("sync"), &got), 0);
  EXPECT_EQ(std::string(line, size_t(got.length)), "GET / HTTP/1.0\r\n");
  EXPECT_EQ(Run(pair.server, 16, server, line, -10, FourCC("sync"), &got), 0);
  EXPECT_EQ(std::string(line, size_t(got.length)), "rest");
}

TEST_F(RawStreams, SilentPeerTimesOut) {
  uint8_t buf[4];
  CommPB recv;
  Post(pair.server, recv, 16, server, buf, 4);
  pair.server.Call(14);
  EXPECT_EQ(recv.result, 1);
  pair.server.clock += 16;
  pair.server.Call(14);
  EXPECT_EQ(recv.result, -10002);
  EXPECT_EQ(pair.server.Call(35, [&](CommPB& b) { b.process = server; }).result, -10002);  // removed
}

TEST(Discovery, BrowseAndSearchOnLoopback) {
  LayerPair pair;
  pair.Init();
  ASSERT_TRUE(pair.Start("Finder", false, true));
  ASSERT_NE(pair.server.layer.DiscoverySocket(), nullptr);
  pair.client.SetOption("port", pair.port);

  CommPB browser = pair.client.Call(24);
  ASSERT_EQ(browser.result, 0);
  EXPECT_EQ(pair.client.Call(26, [&](CommPB& b) { b.address = browser.address; }).result, 0);
  CommPB list;
  for (int i = 0; i < 2000 && list.length == 0; ++i) {
    pair.server.Call(5);
    list = pair.client.Call(27, [&](CommPB& b) { b.address = browser.address; });
    poll(nullptr, 0, 1);
  }
  ASSERT_EQ(list.length, 1);
  auto* p = static_cast<const uint8_t*>(list.buffer);
  std::vector<std::string> fields;
  for (int i = 0; i < 3; ++i) {
    fields.emplace_back(reinterpret_cast<const char*>(p + 1), p[0]);
    p += 1 + p[0];
  }
  EXPECT_EQ(fields[0], "Finder");
  EXPECT_EQ(fields[1], GetMachineName().substr(0, 31));
  EXPECT_EQ(fields[2], "127.0.0.1");
  EXPECT_EQ(pair.client.Call(25, [&](CommPB& b) { b.address = browser.address; }).result, 0);

  // A search by name while the server answers on another thread.
  std::atomic<bool> stop{false};
  std::thread answering([&] {
    while (!stop) {
      pair.server.Call(5);
      poll(nullptr, 0, 1);
    }
  });
  std::string text = "Finder\t" + GetMachineName().substr(0, 31);
  CommPB found = pair.client.Call(6, [&](CommPB& b) { b.text = text.c_str(); });
  stop = true;
  answering.join();
  ASSERT_EQ(found.result, 0);
  auto* a = static_cast<NetAddress*>(found.address);
  EXPECT_EQ(a->Address(), kLoopback);
  EXPECT_EQ(a->Port(), pair.port);
  pair.client.Call(6, [&](CommPB& b) { b.address = a; b.option = FourCC("dele"); });

  // Refusing: queries are no longer answered.
  pair.server.Call(29, [](CommPB& b) { b.value = 1; });
  CommPB again = pair.client.Call(24);
  pair.client.Call(26, [&](CommPB& b) { b.address = again.address; });
  for (int i = 0; i < 20; ++i) pair.server.Call(5);
  poll(nullptr, 0, 20);
  EXPECT_EQ(pair.client.Call(27, [&](CommPB& b) { b.address = again.address; }).length, 0);
}

}  // namespace

// The client call's time-out without a value is 5 seconds; the stream's wait ends after it.
TEST_F(RawStreams, ClientCallStreamTimeOut) {
  CommCalls calls(pair.server.layer);
  EXPECT_EQ(calls.CommSetStreamTimeout(server, 30), 0);
  EXPECT_EQ(server->timeout, 30u);
  EXPECT_EQ(calls.CommSetStreamTimeout(server, 0), 0);
  EXPECT_EQ(server->timeout, 5u);
  uint8_t buf[4];
  CommPB recv;
  Post(pair.server, recv, 16, server, buf, 4);
  pair.server.Call(14);
  pair.server.clock += 4;
  pair.server.Call(14);
  EXPECT_EQ(recv.result, 1);
  pair.server.clock += 2;
  pair.server.Call(14);
  EXPECT_EQ(recv.result, -10002);
}
