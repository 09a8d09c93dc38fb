// The LZ3a block decoder: never writes past the destination, answers a length within it.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "language/commands/data/codecs/LZ3aCodec.h"

namespace {

zkfuzz::Seeds MakeSeeds() {
  zkfuzz::Seeds seeds;
  const char* texts[] = {"", "xyz", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "record field table of the query 42 record field table"};
  int n = 0;
  for (const char* t : texts) {
    std::vector<uint8_t> in(t, t + std::strlen(t));
    std::vector<uint8_t> out(in.size() + 34);
    int32_t size = CompressLZ3a(in.data(), out.data(), int32_t(in.size()));
    zkfuzz::Bytes seed;
    zkfuzz::PutBE16(seed, uint16_t(in.size()));
    seed.insert(seed.end(), out.begin(), out.begin() + size);
    seeds.push_back({"lz3a-" + std::to_string(n++), seed});
  }
  return seeds;
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  int32_t room = int32_t(data[0] << 8 | data[1]);
  std::vector<uint8_t> out(size_t(room) + 1, 0xEE);
  int32_t r = ExpandLZ3a(data + 2, out.data(), room, int32_t(size - 2));
  if (r != kLZ3aDamaged && (r < 0 || r > room)) __builtin_trap();
  if (out[size_t(room)] != 0xEE) __builtin_trap();
  return 0;
}
