// The LZSS block decoder: any stream expands into exactly the asked length or is refused.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "language/commands/data/codecs/LZSSCodec.h"

namespace {

zkfuzz::Seeds MakeSeeds() {
  zkfuzz::Seeds seeds;
  const char* texts[] = {"", "a", "abababababababababababab", "the quick brown fox jumps over the lazy dog; the quick brown fox"};
  int n = 0;
  for (const char* t : texts) {
    std::vector<uint8_t> in(t, t + std::strlen(t));
    for (int i = 0; i < 300; ++i) in.push_back(uint8_t(i * 7 % 13));
    std::vector<uint8_t> out(in.size() * 2 + 64);
    int32_t size = CompressLZSS(in.data(), out.data(), int32_t(in.size()), int32_t(out.size()));
    if (size < 0) continue;
    // The first two bytes carry the expected length for the target.
    zkfuzz::Bytes seed;
    zkfuzz::PutBE16(seed, uint16_t(in.size()));
    seed.insert(seed.end(), out.begin(), out.begin() + size);
    seeds.push_back({"lzss-" + std::to_string(n++), seed});
  }
  return seeds;
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  int32_t expected = int32_t(data[0] << 8 | data[1]);
  std::vector<uint8_t> out(size_t(expected) + 1, 0xEE);
  int32_t r = ExpandLZSS(data + 2, out.data(), expected, int32_t(size - 2));
  if (r != expected && r != kLZSSDamaged && r != kLZSSMemoryFull) __builtin_trap();
  if (out[size_t(expected)] != 0xEE) __builtin_trap();  // wrote past the asked length
  return 0;
}
