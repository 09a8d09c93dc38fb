// Byte layouts of the connection layer's stream (all big-endian unless said).
//
// Greeting, 72 bytes, sent once by the accepting side:
//   0 4 record length (72)   4 4 protocol version (2)   8 1 server name length
//   9 .. server name (at most 63 bytes), a zero byte, the rest zero
// Frame header, 12 bytes, before every frame:
//   0 1 kind   1 1 zero   2 2 process id   4 4 payload length or control value   8 4 01 02 03 04
// Kinds: 1 open, 2 close, 3 data (one message), 66 reconnection (id 1, value 1111 as a
// little-endian word: 57 04 00 00), 249 keep-alive (value: the sender's time-out in seconds).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace wire {

constexpr size_t kGreetingSize = 72;
constexpr uint32_t kProtocolVersion = 2;
constexpr size_t kMaxServerName = 63;
constexpr size_t kHeaderSize = 12;

enum FrameKind : uint8_t { kOpen = 1, kClose = 2, kData = 3, kReconnect = 66, kKeepAlive = 249 };

struct FrameHeader {
  uint8_t kind = 0;
  uint16_t process = 0;
  uint32_t value = 0;
  bool markerOk = true;
};

void EncodeHeader(uint8_t* out, uint8_t kind, uint16_t process, uint32_t value);
// The reconnection frame, whose value is little-endian.
void EncodeReconnect(uint8_t* out);
// Reads 12 bytes; markerOk tells whether the marker was 01 02 03 04.
FrameHeader DecodeHeader(const uint8_t* data, size_t size);

std::array<uint8_t, kGreetingSize> EncodeGreeting(const std::string& serverName);
// False when the length or the version is wrong; the name is cut at its zero byte.
bool DecodeGreeting(const uint8_t* data, size_t size, std::string& serverName);

}  // namespace wire
