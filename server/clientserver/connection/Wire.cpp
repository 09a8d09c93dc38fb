// Frame headers and the greeting (see the header for the layouts).
#include "server/clientserver/connection/Wire.h"

#include <algorithm>
#include <cstring>

#include "platform/bytes/BoundedReader.h"

namespace wire {

void EncodeHeader(uint8_t* out, uint8_t kind, uint16_t process, uint32_t value) {
  out[0] = kind;
  out[1] = 0;
  out[2] = uint8_t(process >> 8);
  out[3] = uint8_t(process);
  for (int i = 0; i < 4; ++i) out[4 + i] = uint8_t(value >> (24 - 8 * i));
  out[8] = 1;
  out[9] = 2;
  out[10] = 3;
  out[11] = 4;
}

void EncodeReconnect(uint8_t* out) {
  EncodeHeader(out, kReconnect, 1, 0);
  const uint32_t v = 1111;
  for (int i = 0; i < 4; ++i) out[4 + i] = uint8_t(v >> (8 * i));
}

FrameHeader DecodeHeader(const uint8_t* data, size_t size) {
  zk::BoundedReader r(data, size);
  FrameHeader h;
  h.kind = r.U8();
  r.Skip(1);
  h.process = r.BE16();
  h.value = h.kind == kReconnect ? r.LE32() : r.BE32();
  h.markerOk = r.BE32() == 0x01020304u && r.ok();
  return h;
}

std::array<uint8_t, kGreetingSize> EncodeGreeting(const std::string& serverName) {
  std::array<uint8_t, kGreetingSize> g{};
  g[3] = uint8_t(kGreetingSize);
  g[7] = uint8_t(kProtocolVersion);
  size_t n = std::min(serverName.size(), kMaxServerName);
  g[8] = uint8_t(n);
  std::memcpy(&g[9], serverName.data(), n);
  return g;
}

bool DecodeGreeting(const uint8_t* data, size_t size, std::string& serverName) {
  if (size != kGreetingSize) return false;
  zk::BoundedReader r(data, size);
  if (r.BE32() != kGreetingSize || r.BE32() != kProtocolVersion) return false;
  size_t n = std::min<size_t>(r.U8(), kMaxServerName);
  auto name = r.Bytes(n);
  if (!r.ok()) return false;
  std::string s(reinterpret_cast<const char*>(name.data()), name.size());
  serverName = s.substr(0, s.find('\0'));
  return true;
}

}  // namespace wire
