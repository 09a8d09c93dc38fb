// Address texts and records, frame headers, the greeting and discovery datagrams.
#include <gtest/gtest.h>

#include <cstring>

#include "server/clientserver/connection/Discovery.h"
#include "server/clientserver/connection/NetAddress.h"
#include "server/clientserver/connection/Wire.h"

namespace {

struct AddressCase {
  const char* text;
  bool found;
  uint32_t address;
  uint16_t port;
  int lookups;
};

TEST(AddressText, PortsHostsAndLookups) {
  const AddressCase cases[] = {
      {"h:19820", true, 0x0A000001, 19820, 1},
      {"h,19820", true, 0x0A000001, 19820, 1},
      {"h,19820:5", true, 0x0A000001, 19820, 1},  // the comma wins
      {"h:80x", true, 0x0A000001, 80, 1},
      {"10.0.0.5", true, 0x0A000005, 19813, 0},
      {"10.0.0.5:1", true, 0x0A000005, 1, 0},
      {"0.0.0.0", false, 0, 0, 1},  // looked up as a name; 0 is never an address
      {"255.255.255.255", false, 0, 0, 1},
      {"a\tb", false, 0, 0, 0},  // no look-up for a text with a tab
      {"", false, 0, 0, 0},
      {"unknown", false, 0, 0, 1},
  };
  for (const auto& c : cases) {
    int lookups = 0;
    HostLookup lookup = [&](const std::string& name, uint32_t& out) {
      ++lookups;
      if (name == "h") out = 0x0A000001;
      if (name == "0.0.0.0") out = 0;
      if (name == "255.255.255.255") out = 0xFFFFFFFF;
      return name == "h" || name == "0.0.0.0" || name == "255.255.255.255";
    };
    NetAddress a;
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseAddressText(c.text, 19813, lookup, a), c.found);
    EXPECT_EQ(lookups, c.lookups);
    if (c.found) {
      EXPECT_EQ(a.Address(), c.address);
      EXPECT_EQ(a.Port(), c.port);
      EXPECT_EQ(a.Protocol(), 6);
    }
  }
}

TEST(AddressRecord, LayoutAndEquality) {
  NetAddress a = NetAddress::Make(0x0A000005, 19820);
  const uint8_t expected[20] = {0, 2, 0x4D, 0x6C, 10, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0x4D, 0x6C, 6, 0};
  EXPECT_EQ(std::memcmp(a.bytes.data(), expected, 20), 0);
  NetAddress b = NetAddress::FromBytes(expected);
  b.SetProtocol(26);
  EXPECT_TRUE(a.SameAs(b));  // the protocol does not count
  EXPECT_FALSE(a.SameAs(NetAddress::Make(0x0A000005, 19821)));
  NetAddress zero;
  EXPECT_FALSE(zero.SameAs(zero));  // family 2 on both sides
  EXPECT_EQ(DottedAddress(0xC0A80107), "192.168.1.7");
}

TEST(Wire, HeadersRoundTripAndMarkers) {
  uint8_t h[12];
  wire::EncodeHeader(h, wire::kData, 0x1234, 2988);
  const uint8_t expected[12] = {3, 0, 0x12, 0x34, 0, 0, 0x0B, 0xAC, 1, 2, 3, 4};
  EXPECT_EQ(std::memcmp(h, expected, 12), 0);
  wire::FrameHeader d = wire::DecodeHeader(h, 12);
  EXPECT_TRUE(d.markerOk);
  EXPECT_EQ(d.kind, 3);
  EXPECT_EQ(d.process, 0x1234);
  EXPECT_EQ(d.value, 2988u);

  wire::EncodeReconnect(h);
  const uint8_t reconnect[12] = {66, 0, 0, 1, 0x57, 0x04, 0, 0, 1, 2, 3, 4};
  EXPECT_EQ(std::memcmp(h, reconnect, 12), 0);
  EXPECT_EQ(wire::DecodeHeader(h, 12).value, 1111u);

  h[11] = 5;
  EXPECT_FALSE(wire::DecodeHeader(h, 12).markerOk);
  EXPECT_FALSE(wire::DecodeHeader(h, 11).markerOk);  // short input
}

TEST(Wire, Greeting) {
  auto g = wire::EncodeGreeting("Main server");
  EXPECT_EQ(g[3], 72);
  EXPECT_EQ(g[7], 2);
  EXPECT_EQ(g[8], 11);
  EXPECT_EQ(g[9 + 11], 0);
  std::string name;
  ASSERT_TRUE(wire::DecodeGreeting(g.data(), g.size(), name));
  EXPECT_EQ(name, "Main server");

  auto longName = wire::EncodeGreeting(std::string(80, 'n'));
  EXPECT_EQ(longName[8], 63);
  ASSERT_TRUE(wire::DecodeGreeting(longName.data(), longName.size(), name));
  EXPECT_EQ(name.size(), 63u);

  auto bad = g;
  bad[7] = 3;  // version
  EXPECT_FALSE(wire::DecodeGreeting(bad.data(), bad.size(), name));
  bad = g;
  bad[3] = 0;  // refused: zero words
  EXPECT_FALSE(wire::DecodeGreeting(bad.data(), bad.size(), name));
  EXPECT_FALSE(wire::DecodeGreeting(g.data(), 20, name));
}

TEST(Discovery, DatagramFields) {
  discovery::Datagram d = discovery::Encode({"my\tmachine", "Zu Rariro RO", std::string(40, 's')}, true);
  discovery::Fields f;
  ASSERT_TRUE(discovery::Decode(d.data(), d.size(), f));
  EXPECT_EQ(f.machine, "my_machine");
  EXPECT_EQ(f.service, "Zu Rariro RO");
  EXPECT_EQ(f.server, std::string(31, 's'));
  EXPECT_FALSE(discovery::Decode(d.data(), 95, f));  // a 95-byte answer is ignored
  discovery::Datagram full;
  full.fill('x');  // no zero byte: each field stops at 32
  ASSERT_TRUE(discovery::Decode(full.data(), full.size(), f));
  EXPECT_EQ(f.server.size(), 32u);
}

}  // namespace
