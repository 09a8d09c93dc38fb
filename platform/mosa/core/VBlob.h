// The framework's binary values: VBlob (the interface) and VBlobWithPtr (bytes in memory).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mosa/core/VString.h"

namespace mosa {

// Bytes of any length. Stream form: 32-bit byte count, then the bytes; a blob of 2 GB or
// more has no stream form (writing fails with VE_MOSA_INVALID_PARAMETER). Text form: none
// (empty). Blobs order by their bytes, a shorter prefix first.
class VBlob : public VValueSingle {
public:
  using VValueSingle::VValueSingle;

  virtual int64_t GetSize() const = 0;
  // Grows with zeros or cuts.
  virtual VError SetSize(int64_t size) = 0;
  // Copies up to size bytes from offset; *outRead gets the count (VE_MOSA_STREAM_EOF when short).
  virtual VError GetData(void* buffer, int64_t size, int64_t offset = 0, int64_t* outRead = nullptr) const = 0;
  // Writes size bytes at offset, growing the blob with zeros up to offset when needed.
  virtual VError PutData(const void* buffer, int64_t size, int64_t offset = 0) = 0;

  VError ReadFromStream(VStream* stream, int32_t param = 0) override;
  VError WriteToStream(VStream* stream, int32_t param = 0) const override;
  // Raw form: 64-bit byte count in the host's order, then the bytes.
  int64_t GetSpace() const override { return 8 + GetSize(); }
  void* WriteToPtr(void* data, bool refOnly = false) const override;
  const void* LoadFromPtr(const void* data, const void* dataEnd, bool refOnly = false) override;
  bool GetBoolean() const override { return GetSize() != 0; }
  int32_t GetLong() const override { return 0; }
  int64_t GetLong8() const override { return 0; }
  double GetReal() const override { return 0; }
  void FromString(const VString&) override {}
  void FromValue(const VValueSingle& other) override;
  CompareResult CompareToSameKind(const VValue* other, bool diacritical = false) const override;
};

// A blob over a block of memory: made over the caller's bytes it reads them in place (they
// must outlive it); its first change copies them into a block of its own.
class VBlobWithPtr : public VBlob {
public:
  VBlobWithPtr() = default;
  // A blob over the caller's bytes (copy false) or over a copy of them.
  VBlobWithPtr(const void* data, int64_t size, bool copy = false);
  VBlobWithPtr(const VBlobWithPtr& other);
  VBlobWithPtr& operator=(const VBlobWithPtr& other);

  const VValueInfo* GetValueInfo() const override;
  VValue* Clone() const override { return new VBlobWithPtr(*this); }
  void Clear() override;
  void SetNull(bool isNull) override;

  int64_t GetSize() const override { return fSize; }
  VError SetSize(int64_t size) override;
  VError GetData(void* buffer, int64_t size, int64_t offset = 0, int64_t* outRead = nullptr) const override;
  VError PutData(const void* buffer, int64_t size, int64_t offset = 0) override;
  // The bytes (null when empty); valid until the next change.
  const void* GetDataPtr() const { return fSize == 0 ? nullptr : fData; }

private:
  bool MakeOwn(int64_t size);

  std::vector<uint8_t> fOwned;
  const uint8_t* fData = nullptr;  // fOwned.data() or the caller's bytes
  int64_t fSize = 0;
};

}  // namespace mosa
