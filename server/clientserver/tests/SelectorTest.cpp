// The selector entry: initialise, options, the address filter, resolving, no-ops.
#include <gtest/gtest.h>

#include <cstring>

#include "server/clientserver/tests/LayerHarness.h"

namespace {

TEST(Selectors, InitialiseOnceAndNoOps) {
  LayerPeer p;
  CommPB first = p.Call(0);
  EXPECT_EQ(first.result, 0);
  EXPECT_EQ(first.option, 0x4E455743u);
  ASSERT_NE(first.name, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.name), 6), std::string("\x05v2004"));
  EXPECT_EQ(first.value, 29);

  p.SetOption("time", 42);
  CommPB second = p.Call(0);
  EXPECT_EQ(second.result, 0);
  EXPECT_EQ(second.option, 0u);  // not filled again
  EXPECT_EQ(second.name, nullptr);
  EXPECT_EQ(second.value, 0);
  EXPECT_EQ(p.layer.KeepAlive(), 42);  // state kept

  for (int32_t selector : {23, 40, 77}) {
    CommPB pb = p.Call(selector, [](CommPB& b) { b.length = 5; });
    EXPECT_EQ(pb.result, 0);
    EXPECT_EQ(pb.length, 5);
  }
  EXPECT_EQ(p.layer.KeepAlive(), 42);
  EXPECT_EQ(p.Call(28).result, -1);
}

TEST(Selectors, OptionsAndNames) {
  LayerPeer p;
  p.Call(0);
  EXPECT_EQ(p.layer.ServerPort(), 19813);
  EXPECT_EQ(p.Call(12, [](CommPB& b) { b.option = FourCC("port"); }).value, 19813);
  EXPECT_EQ(p.Call(12, [](CommPB& b) { b.option = FourCC("altp"); }).value, 80);
  EXPECT_EQ(p.Call(12, [](CommPB& b) { b.option = FourCC("sslp"); }).value, 443);
  EXPECT_EQ(p.SetOption("xxxx", 1), -10050);
  EXPECT_EQ(p.Call(12, [](CommPB& b) { b.option = FourCC("yyyy"); }).result, -10050);

  uint8_t name[41] = {40};
  std::memset(name + 1, 'p', 40);
  EXPECT_EQ(p.Call(11, [&](CommPB& b) { b.option = FourCC("tpub"); b.buffer = name; }).result, 0);
  EXPECT_EQ(p.layer.PublishedName(), std::string(31, 'p'));
  uint8_t out[256] = {};
  p.Call(12, [&](CommPB& b) { b.option = FourCC("tpub"); b.value = intptr_t(out); });
  EXPECT_EQ(out[0], 31);
  EXPECT_EQ(p.layer.SelectionName(), "Zu Rariro RO");
  p.Call(12, [&](CommPB& b) { b.option = FourCC("tfin"); b.value = intptr_t(out); });
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), out[0]), "Zu Rariro RO");
}

TEST(Selectors, AddressFilter) {
  struct Case {
    std::vector<const char*> rules;
    const char* peer;
    bool allowed;
  } cases[] = {
      {{"-192.168.1.*", "+*"}, "192.168.1.7", false},
      {{"-192.168.1.*", "+*"}, "10.0.0.1", true},
      {{"+10.*"}, "192.168.1.7", false},
      {{"+10.*"}, "10.2.3.4", true},
      {{"+10.0.0.?"}, "10.0.0.12", false},
      {{"x10.*", "+*"}, "10.0.0.1", true},  // a rule with another first character is skipped
      {{}, "8.8.8.8", true},                // an empty filter allows everyone
  };
  for (const auto& c : cases) {
    LayerPeer p;
    p.Call(11, [&](CommPB& b) {
      b.option = FourCC("IPTa");
      b.buffer = const_cast<const char**>(c.rules.data());
      b.length = int32_t(c.rules.size());
    });
    EXPECT_EQ(p.layer.FilterAllows(c.peer), c.allowed) << c.peer;
  }
}

TEST(Selectors, ResolveDuplicateAndFree) {
  LayerPeer p;
  p.SetOption("brst", 0);
  CommPB r = p.Call(6, [](CommPB& b) { b.text = "10.0.0.5:19820"; });
  ASSERT_EQ(r.result, 0);
  auto* a = static_cast<NetAddress*>(r.address);
  EXPECT_EQ(a->Port(), 19820);
  EXPECT_EQ(a->bytes[17], 0x6C);
  CommPB d = p.Call(6, [&](CommPB& b) { b.address = a; b.option = FourCC("dupl"); });
  ASSERT_NE(d.address, a);
  EXPECT_TRUE(static_cast<NetAddress*>(d.address)->SameAs(*a));
  for (void* record : {static_cast<void*>(a), d.address})
    EXPECT_EQ(p.Call(6, [&](CommPB& b) { b.address = record; b.option = FourCC("dele"); }).address, nullptr);

  EXPECT_EQ(p.Call(6, [](CommPB& b) { b.text = "0.0.0.0"; }).result, -10021);
  EXPECT_EQ(p.Call(6, [](CommPB& b) { b.text = "nowhere"; }).result, -10021);
}

TEST(Selectors, OperationsWithoutAProcess) {
  LayerPeer p;
  p.Call(0);
  CZkProc* bogus = reinterpret_cast<CZkProc*>(uintptr_t(0x1000));
  for (int32_t selector : {8, 9, 10, 20, 32}) {
    EXPECT_EQ(p.Call(selector, [](CommPB&) {}).result, -10001) << selector;
    EXPECT_EQ(p.Call(selector, [&](CommPB& b) { b.process = bogus; }).result, -10001) << selector;
  }
  EXPECT_EQ(p.Call(15).result, -10002);
  EXPECT_EQ(p.Call(35).result, -10002);
  CommPB secure = p.Call(21);
  EXPECT_EQ(secure.result, 1);
  EXPECT_EQ(secure.value, 0);
}

}  // namespace
