// Inputs shared by the codec tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace codectest {

using Bytes = std::vector<uint8_t>;

inline Bytes Random(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = uint8_t(rng());
  return b;
}

inline Bytes Run(size_t n, uint8_t value) { return Bytes(n, value); }

inline Bytes Text(size_t n) {
  static const std::string kWords[] = {"record ", "field ", "table ", "the ", "of ", "selection ",
                                       "query ", "form ", "method ", "\n", "value ", "42 "};
  std::mt19937 rng(n);
  Bytes b;
  while (b.size() < n) {
    const std::string& w = kWords[rng() % 12];
    b.insert(b.end(), w.begin(), w.end());
  }
  b.resize(n);
  return b;
}

// Byte k occurs with probability about 2^-(k+1): deep Huffman trees, long codes.
inline Bytes Skewed(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) {
    int k = 0;
    while (k < 30 && (rng() & 1)) ++k;
    x = uint8_t(k);
  }
  return b;
}

// Bytes whose counts follow the Fibonacci numbers (1, 1, 2, ... 4181), shuffled: their
// Huffman tree is 18 deep, deeper than codes may be.
inline Bytes Fibonacci(uint32_t seed) {
  Bytes b;
  uint32_t a = 1, c = 1;
  for (int s = 0; s < 19; ++s) {
    b.insert(b.end(), a, uint8_t(s * 13 + 7));
    uint32_t next = a + c;
    a = c;
    c = next;
  }
  std::shuffle(b.begin(), b.end(), std::mt19937(seed));
  return b;
}

inline Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Input {
  std::string name;
  Bytes data;
};

// The inputs every codec round-trips.
inline std::vector<Input> RoundTripInputs() {
  Bytes random8000 = Random(8000, 3);
  Bytes random9000 = Random(9000, 4);
  return {
      {"empty", {}},
      {"one byte", {0x41}},
      {"two bytes", {0, 255}},
      {"five bytes", {1, 2, 3, 4, 5}},
      {"run of 21", Run(21, 'a')},
      {"run of 1000", Run(1000, 0)},
      {"run of 32768", Run(32768, 0xEE)},
      {"random 100", Random(100, 1)},
      {"random 32768", Random(32768, 2)},
      {"text 287", Text(287)},
      {"text 288", Text(288)},
      {"text 305", Text(305)},
      {"text 8448", Text(8192 + 256)},
      {"text 32768", Text(32768)},
      {"text 100000", Text(100000)},
      {"repeat within the window", Concat(random8000, random8000)},
      {"repeat beyond the window", Concat(random9000, random9000)},
      {"skewed", Skewed(30000, 5)},
      {"fibonacci counts", Fibonacci(6)},
      {"starts with 123", Concat(Bytes{'1', '2', '3', '4', '5'}, Text(40))},
  };
}

}  // namespace codectest
