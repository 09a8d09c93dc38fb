// Huffman code construction for the LZSS codec.
#include "language/commands/data/codecs/HuffmanCode.h"

#include <algorithm>
#include <cstring>

void AssignCanonicalCodes(int symbols, HuffmanCode& table) {
  uint32_t count[kMaxCodeLength + 2] = {};
  for (int i = 0; i < symbols; ++i) ++count[table.length[i]];
  uint32_t start[kMaxCodeLength + 2] = {};
  for (int len = 1; len <= kMaxCodeLength; ++len) start[len + 1] = (start[len] + count[len]) << 1;
  for (int i = 0; i < symbols; ++i)
    if (table.length[i] != 0) table.code[i] = uint16_t(start[table.length[i]]++);
}

void HuffmanBuilder::SiftDown(int i) {
  // The right child only when strictly less frequent; stop at a child not less frequent.
  int entry = fHeap[i];
  int child;
  while ((child = 2 * i) <= fHeapSize) {
    if (child < fHeapSize && fFreq[fHeap[child + 1]] < fFreq[fHeap[child]]) ++child;
    if (fFreq[entry] <= fFreq[fHeap[child]]) break;
    fHeap[i] = fHeap[child];
    i = child;
  }
  fHeap[i] = entry;
}

void HuffmanBuilder::CountDepths(int node, int depth, uint32_t* count) const {
  if (node < fSymbols) {
    ++count[std::min(depth, kMaxCodeLength)];
    return;
  }
  CountDepths(fLeft[node], depth + 1, count);
  CountDepths(fRight[node], depth + 1, count);
}

void HuffmanBuilder::Build(int symbols, const uint32_t* freq, HuffmanCode& table) {
  fSymbols = symbols = std::clamp(symbols, 0, kLiteralLengthSymbols);
  std::memset(table.length, 0, sizeof table.length);
  std::memset(table.code, 0, sizeof table.code);
  fHeapSize = 0;
  for (int i = 0; i < symbols; ++i) {
    fFreq[i] = freq[i];
    if (freq[i] != 0) fHeap[++fHeapSize] = i;
  }
  if (fHeapSize < 2) {
    table.single = fHeapSize == 1 ? fHeap[1] : 0;
    return;
  }
  table.single = -1;
  for (int i = fHeapSize / 2; i >= 1; --i) SiftDown(i);
  fOrderCount = 0;
  int next = symbols;
  int node = 0;
  do {
    int i = fHeap[1];
    if (i < symbols) fOrder[fOrderCount++] = i;
    fHeap[1] = fHeap[fHeapSize--];
    SiftDown(1);
    int j = fHeap[1];
    if (j < symbols) fOrder[fOrderCount++] = j;
    node = next++;
    fFreq[node] = fFreq[i] + fFreq[j];
    fHeap[1] = node;
    SiftDown(1);
    fLeft[node] = i;
    fRight[node] = j;
  } while (fHeapSize > 1);

  uint32_t count[kMaxCodeLength + 1] = {};
  CountDepths(node, 0, count);
  uint32_t total = 0;
  for (int len = 1; len <= kMaxCodeLength; ++len) total += count[len] << (kMaxCodeLength - len);
  while (total != (1u << kMaxCodeLength)) {
    --count[kMaxCodeLength];
    for (int len = kMaxCodeLength - 1; len >= 1; --len) {
      if (count[len] != 0) {
        --count[len];
        count[len + 1] += 2;
        break;
      }
    }
    --total;
  }
  int k = 0;
  for (int len = kMaxCodeLength; len >= 1; --len)
    for (uint32_t c = count[len]; c > 0; --c) table.length[fOrder[k++]] = uint8_t(len);
  AssignCanonicalCodes(symbols, table);
}
