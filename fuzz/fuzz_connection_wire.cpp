// The connection layer's readers of peer bytes: a frame stream into an accepted connection (with
// processes taking messages), the greeting, frame headers, address records and discovery
// datagrams.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "server/clientserver/ConnectionLayer.h"
#include "server/clientserver/connection/Discovery.h"
#include "server/clientserver/connection/Wire.h"

namespace {

zkfuzz::Bytes Frame(uint8_t kind, uint16_t id, const zkfuzz::Bytes& payload) {
  zkfuzz::Bytes f(12);
  wire::EncodeHeader(f.data(), kind, id, uint32_t(payload.size()));
  f.insert(f.end(), payload.begin(), payload.end());
  return f;
}

zkfuzz::Seeds MakeSeeds() {
  zkfuzz::Seeds seeds;
  zkfuzz::Bytes stream = {0};
  for (const auto& f : {Frame(1, 1, {}), Frame(3, 1, {1, 2, 3}), Frame(1, 2, {}), Frame(3, 9, {7, 7}),
                        Frame(249, 0, {}), Frame(3, 2, zkfuzz::Bytes(300, 5)), Frame(2, 1, {})})
    stream.insert(stream.end(), f.begin(), f.end());
  seeds.push_back({"frames", stream});
  zkfuzz::Bytes reconnect = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  wire::EncodeReconnect(reconnect.data() + 1);
  auto token = Frame(3, 1, {1, 2, 3, 4});
  reconnect.insert(reconnect.end(), token.begin(), token.end());
  seeds.push_back({"reconnect", reconnect});
  auto g = wire::EncodeGreeting("Server");
  zkfuzz::Bytes greeting = {1};
  greeting.insert(greeting.end(), g.begin(), g.end());
  seeds.push_back({"greeting", greeting});
  seeds.push_back({"address", zkfuzz::ToBytes(std::string("\x02") + "10.0.0.5:19820")});
  auto d = discovery::Encode({"machine", "Zu Rariro RO", "Server"});
  zkfuzz::Bytes datagram = {3};
  datagram.insert(datagram.end(), d.begin(), d.end());
  seeds.push_back({"datagram", datagram});
  return seeds;
}

// Feeds a byte stream to an accepted connection and lets it run: every process it opens is
// accepted and receives with a few lengths.
void RunStream(const uint8_t* data, size_t size) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds) != 0) return;
  ConnectionLayer layer;
  layer.SetClock([] { return uint32_t(1000); });
  layer.SetMaxMessageSize(4096);
  auto sock = std::make_unique<SockGen>();
  if (!sock->Open(1, kProtocolTCP, nullptr, Transport::Adopt(fds[0], 1, kProtocolTCP))) {
    close(fds[1]);
    return;
  }
  CZkConn conn(&layer);
  conn.TakeAccepted(std::move(sock), 0x7F000001, "fuzz");
  size_t sent = 0;
  std::vector<std::vector<uint8_t>> buffers;
  std::vector<std::unique_ptr<CommPB>> blocks;
  for (int round = 0; round < 64; ++round) {
    if (sent < size) {
      ssize_t n = send(fds[1], data + sent, size - sent, MSG_NOSIGNAL);
      if (n > 0) sent += size_t(n);
    }
    uint8_t drain[4096];
    while (recv(fds[1], drain, sizeof drain, 0) > 0) {
    }
    if (conn.Poll() == 0) break;
    while (CZkProc* p = conn.TakePending()) {
      for (int32_t length : {0, 3, 300}) {
        buffers.emplace_back(size_t(length));
        blocks.push_back(std::make_unique<CommPB>());
        CommPB* pb = blocks.back().get();
        pb->selector = 9;
        pb->process = p;
        pb->buffer = buffers.back().data();
        pb->length = length;
        if (conn.Receive(p, pb) == 1) break;
      }
    }
    if (sent == size && round > 8) break;
  }
  close(fds[1]);
  // Pending blocks must be released before their buffers go.
  for (const auto& pb : blocks)
    if (auto* p = static_cast<CZkProc*>(pb->process); p != nullptr && conn.Owns(p)) conn.Detach(p, pb.get());
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t form = zkfuzz::Selector(data, size);
  switch (form % 4) {
    case 0:
      RunStream(data, std::min<size_t>(size, 64 * 1024));
      break;
    case 1: {
      std::string name;
      if (wire::DecodeGreeting(data, size, name) && name.size() > wire::kMaxServerName) __builtin_trap();
      wire::DecodeHeader(data, size);
      break;
    }
    case 2: {
      NetAddress a;
      std::string text(reinterpret_cast<const char*>(data), size);
      if (ParseAddressText(text, 19813, nullptr, a) && (a.Address() == 0 || a.Family() != 2)) __builtin_trap();
      if (size >= NetAddress::kSize) NetAddress::FromBytes(data).SameAs(a);
      break;
    }
    default: {
      discovery::Fields f;
      if (discovery::Decode(data, size, f) && (f.machine.size() > 32 || f.service.size() > 32 || f.server.size() > 32))
        __builtin_trap();
      break;
    }
  }
  return 0;
}
