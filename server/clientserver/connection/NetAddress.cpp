// The address record, address texts and the machine's names.
#include "server/clientserver/connection/NetAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <unistd.h>

#include <cstring>

#include "platform/bytes/BoundedReader.h"

NetAddress NetAddress::Make(uint32_t hostAddress, uint16_t port, int32_t protocol) {
  NetAddress a;
  a.bytes[1] = 2;
  a.bytes[2] = uint8_t(port >> 8);
  a.bytes[3] = uint8_t(port);
  for (int i = 0; i < 4; ++i) a.bytes[4 + i] = uint8_t(hostAddress >> (24 - 8 * i));
  a.bytes[16] = a.bytes[2];
  a.bytes[17] = a.bytes[3];
  a.SetProtocol(protocol);
  return a;
}

NetAddress NetAddress::FromBytes(const uint8_t* data) {
  NetAddress a;
  std::memcpy(a.bytes.data(), data, kSize);
  return a;
}

uint16_t NetAddress::Port() const { return zk::LoadBE16(&bytes[2]); }
uint32_t NetAddress::Address() const { return zk::LoadBE32(&bytes[4]); }
int32_t NetAddress::Protocol() const { return zk::LoadHost16(&bytes[18]); }

void NetAddress::SetProtocol(int32_t protocol) {
  uint16_t p = uint16_t(protocol);
  std::memcpy(&bytes[18], &p, 2);
}

bool NetAddress::SameAs(const NetAddress& other) const {
  return Family() == 2 && other.Family() == 2 && Port() == other.Port() && Address() == other.Address();
}

bool SystemHostLookup(const std::string& name, uint32_t& address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
  bool ok = found->ai_family == AF_INET;
  if (ok) address = ntohl(reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
  freeaddrinfo(found);
  return ok;
}

namespace {

bool IsDotted(const std::string& host) {
  if (host.empty()) return false;
  for (char c : host)
    if (!(c == '.' || (c >= '0' && c <= '9'))) return false;
  return true;
}

bool UsableAddress(uint32_t a) { return a != 0 && a != 0xFFFFFFFFu; }

}  // namespace

bool ParseAddressText(const std::string& text, uint16_t defaultPort, const HostLookup& lookup, NetAddress& out) {
  std::string host = text;
  uint16_t port = defaultPort;
  size_t sep = text.find(',');
  if (sep == std::string::npos) sep = text.find(':');
  if (sep != std::string::npos) {
    host = text.substr(0, sep);
    uint32_t p = 0;
    for (size_t i = sep + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) p = (p * 10 + uint32_t(text[i] - '0')) & 0xFFFF;
    port = uint16_t(p);
  }
  uint32_t address = 0;
  in_addr parsed{};
  if (IsDotted(host) && inet_aton(host.c_str(), &parsed) != 0 && UsableAddress(ntohl(parsed.s_addr))) {
    address = ntohl(parsed.s_addr);
  } else {
    // A dotted 0 or broadcast address is looked up as a name; neither is accepted from there.
    if (host.empty() || host.find('\t') != std::string::npos || !lookup) return false;
    if (!lookup(host, address) || !UsableAddress(address)) return false;
  }
  out = NetAddress::Make(address, port, kProtocolTCP);
  return true;
}

std::string DottedAddress(uint32_t a) {
  return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 255) + "." + std::to_string((a >> 8) & 255) + "." +
         std::to_string(a & 255);
}

int32_t GetLocalAddresses(uint32_t* out, int32_t capacity) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return 0;
  int32_t n = 0;
  for (ifaddrs* i = list; i != nullptr && n < capacity; i = i->ifa_next) {
    if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
    if ((i->ifa_flags & IFF_LOOPBACK) != 0 || (i->ifa_flags & IFF_MULTICAST) == 0) continue;
    out[n++] = ntohl(reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
  }
  freeifaddrs(list);
  return n;
}

const std::string& GetMachineName() {
  static const std::string name = [] {
    char buf[256] = {};
    if (gethostname(buf, sizeof buf - 1) != 0) return std::string();
    return std::string(buf);
  }();
  return name;
}
