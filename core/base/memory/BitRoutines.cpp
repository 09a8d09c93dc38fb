#include "core/base/memory/BitRoutines.h"

#include <cstring>

namespace oldmosa {

int32_t FindFreeBitRun(const uint8_t* bitmap, int32_t& run, int32_t wanted) {
  int32_t start = run > 0 ? -1 : 0;
  int32_t current = run > 0 ? run : 0;
  // A used block at bit `next - 1`: the run ends there and the next one starts at `next`.
  auto endRun = [&](int32_t next) -> bool {
    if (current >= wanted) return true;  // a run that reached what is wanted is kept
    current = 0;
    start = next;
    return false;
  };
  for (int32_t word = 0; word < kAllocationBitmapBytes / 4; ++word) {
    const uint8_t* bytes = bitmap + 4 * word;
    uint32_t value = 0;
    std::memcpy(&value, bytes, 4);
    const int32_t wordBit = 32 * word;
    if (value == 0xFFFFFFFFu) {
      if (endRun(wordBit + 32)) break;
    } else if (value == 0) {
      current += 32;
    } else {
      bool stop = false;
      for (int32_t b = 0; b < 4 && !stop; ++b) {
        const uint8_t byte = bytes[b];
        const int32_t byteBit = wordBit + 8 * b;
        if (byte == 0) {
          current += 8;
        } else if (byte == 0xFF) {
          stop = endRun(byteBit + 8);
        } else {
          for (int32_t bit = 0; bit < 8 && !stop; ++bit) {
            if ((byte >> bit) & 1) stop = endRun(byteBit + bit + 1);
            else ++current;
          }
        }
      }
      if (stop) break;
    }
    if (current >= wanted) break;
  }
  run = current;
  return start;
}

void NibbleEncode(const uint8_t* source, int32_t length, uint8_t* destination) {
  for (int32_t i = 0; i < length; ++i) {
    destination[2 * i] = uint8_t(0x40 + (source[i] >> 4));
    destination[2 * i + 1] = uint8_t(0x40 + (source[i] & 0x0F));
  }
}

void NibbleDecode(const uint8_t* source, int32_t length, uint8_t* destination) {
  for (int32_t i = 0; i < length; ++i) {
    destination[i] = uint8_t((source[2 * i] * 16) | (source[2 * i + 1] - 0x40));
  }
}

int16_t XorWords16(const void* data, int32_t length) {
  const int32_t count = (length & 0xFFFF) / 2;
  const auto* bytes = static_cast<const uint8_t*>(data);
  uint16_t result = 0;
  for (int32_t i = 0; i < count; ++i) {
    uint16_t word = 0;
    std::memcpy(&word, bytes + 2 * i, 2);
    result ^= word;
  }
  return int16_t(result);
}

uint32_t RotatingXorChecksum(uint32_t seed, const void* data, int32_t length) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  const auto rotate = [](uint32_t v) { return (v << 1) | (v >> 31); };
  uint32_t value = seed;
  const int32_t words = length > 0 ? length / 4 : 0;
  for (int32_t i = 0; i < words; ++i) {
    const uint8_t* p = bytes + 4 * i;
    value ^= (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    value = rotate(value);
  }
  for (int32_t i = 4 * words; i < length; ++i) {
    value ^= bytes[i];
    value = rotate(value);
  }
  return value;
}

}  // namespace oldmosa
