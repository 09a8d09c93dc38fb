// A growable block of heap memory with its data size and allocated size.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mosa {

// The block comes from malloc. Growth: at least half the allocated size again (at most
// maxGrowth at a time, never less than needed), rounded up to the granularity.
class VMemoryBuffer {
public:
  explicit VMemoryBuffer(size_t granularity = 1024, size_t maxGrowth = size_t(1) << 20);
  ~VMemoryBuffer();
  VMemoryBuffer(const VMemoryBuffer&) = delete;
  VMemoryBuffer& operator=(const VMemoryBuffer&) = delete;
  VMemoryBuffer(VMemoryBuffer&& other) noexcept;
  VMemoryBuffer& operator=(VMemoryBuffer&& other) noexcept;

  void* GetDataPtr() { return fData; }
  const void* GetDataPtr() const { return fData; }
  size_t GetDataSize() const { return fSize; }
  size_t GetAllocatedSize() const { return fAllocated; }

  // Room for n bytes; false when memory is short (nothing changes then).
  bool Reserve(size_t n);
  // The data size becomes n; bytes added are 0.
  bool SetSize(size_t n);
  // Writes n bytes at offset, growing the data; a gap before offset is filled with 0.
  bool PutData(size_t offset, const void* data, size_t n);
  bool AddData(const void* data, size_t n) { return PutData(fSize, data, n); }
  // Copies up to n bytes from offset; *outCount (when given) receives the number copied.
  // Answers whether all n were there.
  bool GetData(size_t offset, void* out, size_t n, size_t* outCount = nullptr) const;
  // Frees the block.
  void Clear();
  // Adopts a block from malloc (freed with the buffer).
  void SetDataPtr(void* data, size_t size, size_t allocated);
  // Gives the block to the caller (free it with std::free); the buffer becomes empty.
  void* ForgetData();

private:
  uint8_t* fData = nullptr;
  size_t fSize = 0;
  size_t fAllocated = 0;
  size_t fGranularity;
  size_t fMaxGrowth;
};

}  // namespace mosa
