// Server discovery by UDP datagrams on the server port.
//
// Datagram, 96 bytes: three zero-terminated 32-byte fields
//   0 machine name (a tab in a name search's query, empty in a browse query)
//   32 service name   64 server name (empty in a browse query)
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "server/clientserver/connection/Sock.h"

namespace discovery {

constexpr size_t kDatagramSize = 96;
constexpr size_t kFieldSize = 32;
using Datagram = std::array<uint8_t, kDatagramSize>;

struct Fields {
  std::string machine, service, server;
};

// Each field cut to 31 bytes; with replaceTabs every tab becomes "_".
Datagram Encode(const Fields& fields, bool replaceTabs = false);
// False unless exactly 96 bytes; each field ends at its first zero (or after 32 bytes).
bool Decode(const uint8_t* data, size_t size, Fields& out);

// A datagram socket bound to `port` (0: any) with SO_BROADCAST, non-blocking.
std::unique_ptr<SockGen> OpenSocket(uint16_t port);

}  // namespace discovery

// Browsing: a query to the broadcast address, then the answers collected as entries of three
// length-prefixed strings (server name, machine name, dotted address).
class ServerBrowser {
 public:
  ServerBrowser(std::string service, uint16_t port, uint32_t broadcast);
  bool Open();
  int32_t Query();
  // Reads every waiting datagram; the entries so far and their count.
  int32_t Collect();
  const std::vector<uint8_t>& Entries() const { return entries_; }
  int32_t Count() const { return count_; }

 private:
  std::string service_;
  uint16_t port_;
  uint32_t broadcast_;
  std::unique_ptr<SockGen> sock_;
  std::vector<uint8_t> entries_;
  int32_t count_ = 0;
};
