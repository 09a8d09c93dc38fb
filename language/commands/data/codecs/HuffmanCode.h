// Huffman codes of the LZSS codec's tables: lengths from frequencies, at most 16 bits,
// and canonical codes.
#pragma once

#include <cstdint>

constexpr int kLiteralLengthSymbols = 510;  // 256 literals, then match lengths 3..256
constexpr int kMaxCodeLength = 16;

// Lengths and codes of one table of up to 510 symbols. `single` is the only symbol when
// fewer than two occur (all lengths 0: the symbol costs no bits), else -1.
struct HuffmanCode {
  int single = 0;
  uint8_t length[kLiteralLengthSymbols] = {};
  uint16_t code[kLiteralLengthSymbols] = {};
};

class HuffmanBuilder {
 public:
  // Fills `table` for `symbols` symbols (at most 510) from their frequencies: a min-heap
  // merge, depths above 16 folded back into a complete code, the longest lengths given to
  // the leaves removed first, then canonical codes.
  void Build(int symbols, const uint32_t* freq, HuffmanCode& table);

 private:
  void SiftDown(int i);
  void CountDepths(int node, int depth, uint32_t* count) const;

  int fSymbols = 0;
  int fHeapSize = 0;
  int fHeap[kLiteralLengthSymbols + 1] = {};
  uint32_t fFreq[2 * kLiteralLengthSymbols] = {};
  int fLeft[2 * kLiteralLengthSymbols] = {};
  int fRight[2 * kLiteralLengthSymbols] = {};
  int fOrder[kLiteralLengthSymbols] = {};  // leaves in their order of removal
  int fOrderCount = 0;
};

// Canonical codes from the lengths: codes of one length are consecutive in symbol order.
void AssignCanonicalCodes(int symbols, HuffmanCode& table);
