// Shared by the fuzz targets: seed files written by the project's own writers, a scratch folder.
//
// Every target defines MakeSeeds() and passes it to Initialize() from LLVMFuzzerInitialize;
// run with "-zk_write_seeds=DIR" the program writes its seeds into DIR and exits (fuzz/run.sh
// does that before each run).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zkfuzz {

using Bytes = std::vector<uint8_t>;
struct Seed {
  std::string name;
  Bytes bytes;
};
using Seeds = std::vector<Seed>;

// Handles -zk_write_seeds=DIR (writes and exits); otherwise returns 0.
int Initialize(int* argc, char*** argv, Seeds (*makeSeeds)());

// A folder of this process, created on first use and removed at exit.
const std::string& ScratchFolder();

// Removes everything below path (not following links) and the path itself.
void RemoveTree(const std::string& path);

inline Bytes ToBytes(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  return Bytes(p, p + size);
}
inline Bytes ToBytes(const std::string& s) { return ToBytes(s.data(), s.size()); }

// Appends big-endian fields (for hand-built damaged seeds).
inline void PutBE16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}
inline void PutBE32(Bytes& b, uint32_t v) {
  PutBE16(b, uint16_t(v >> 16));
  PutBE16(b, uint16_t(v));
}

// Takes the first input byte: targets that drive several forms of one reader let it choose
// the form.
inline uint8_t Selector(const uint8_t*& data, size_t& size) {
  if (size == 0) return 0;
  uint8_t s = data[0];
  ++data;
  --size;
  return s;
}

}  // namespace zkfuzz

#define ZK_FUZZ_ENTRY_POINTS(makeSeeds)                                      \
  extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {             \
    return zkfuzz::Initialize(argc, argv, makeSeeds);                       \
  }
