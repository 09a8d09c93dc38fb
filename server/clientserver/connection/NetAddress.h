// The 20-byte address record of the connection layer, its text syntax and the machine's names.
//
// Layout (network byte order unless said):
//   0  1  zero            1  1  family, 2 (IPv4)     2  2  port
//   4  4  IPv4 address    8  8  zero                 16 2  port again
//   18 2  protocol (host byte order), 6 when parsed from text
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

constexpr int32_t kProtocolTCP = 6;
constexpr int32_t kProtocolUDP = 17;
constexpr int32_t kProtocolSecure = 25;
constexpr int32_t kProtocolSecureMode5 = 26;

struct NetAddress {
  static constexpr size_t kSize = 20;
  std::array<uint8_t, kSize> bytes{};

  // A record for an IPv4 address in host byte order.
  static NetAddress Make(uint32_t hostAddress, uint16_t port, int32_t protocol = kProtocolTCP);
  // The record from its 20 bytes (no check beyond the size).
  static NetAddress FromBytes(const uint8_t* data);

  uint8_t Family() const { return bytes[1]; }
  uint16_t Port() const;
  // The IPv4 address in host byte order.
  uint32_t Address() const;
  int32_t Protocol() const;
  void SetProtocol(int32_t protocol);
  // Family 2 on both sides, same port and address.
  bool SameAs(const NetAddress& other) const;
};

// The host's name resolver (gethostbyname's role): IPv4 of a name in host byte order, false when
// unknown. Injectable so tests need no look-up.
using HostLookup = std::function<bool(const std::string& name, uint32_t& address)>;
bool SystemHostLookup(const std::string& name, uint32_t& address);

// Parses "host", "host:port" or "host,port" (the first ',' wins over ':'; the digits after it are
// the port, up to the first other character). A host of digits and dots is a dotted address
// unless it gives 0 or 255.255.255.255; other hosts are looked up unless the text holds a tab.
// False when nothing was found.
bool ParseAddressText(const std::string& text, uint16_t defaultPort, const HostLookup& lookup,
                      NetAddress& out);

// "a.b.c.d" of an IPv4 address in host byte order.
std::string DottedAddress(uint32_t hostAddress);

// The machine's multicast-capable, non-loopback IPv4 addresses (host byte order), at most
// `capacity`; the count.
int32_t GetLocalAddresses(uint32_t* out, int32_t capacity);

// The computer's name (at most 255 bytes), fetched once.
const std::string& GetMachineName();
