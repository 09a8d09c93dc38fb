// A byte buffer that keeps its first 512 bytes inline and moves to the heap past them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mosa/core/VObject.h"

class VMemoryInlineBuffer : public mosa::VObject {
 public:
  static constexpr size_t kInlineSize = 512;

  VMemoryInlineBuffer() = default;
  // Used size at least n; past the inline size the heap buffer is sized (contents not kept).
  bool Reserve(size_t n);
  void Truncate(size_t n);
  bool AppendByte(uint8_t value) { return Append(&value, 1); }
  bool AppendWord(uint16_t value) { return Append(&value, 2); }
  bool AppendLong(uint32_t value) { return Append(&value, 4); }
  bool Append(const void* bytes, size_t n);

  uint8_t* GetDataPtr() { return fInline ? fBytes : fHeap.data(); }
  const uint8_t* GetDataPtr() const { return fInline ? fBytes : fHeap.data(); }
  size_t GetDataSize() const { return fInline ? fUsed : fHeapUsed; }
  bool IsInline() const { return fInline; }

 private:
  bool GrowHeap(size_t n);

  uint8_t fBytes[kInlineSize] = {};
  size_t fUsed = 0;
  std::vector<uint8_t> fHeap;  // capacity managed by GrowHeap
  size_t fHeapUsed = 0;
  bool fInline = true;
};
