// The framework's picture value, minimal form: an opaque, shared block of picture bytes.
//
// Not emulated yet: decoding, drawing, the picture's formats and their conversions. A picture
// keeps the bytes it was given (its own stream form or Mac PICT data) and gives them back.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/mac/MacTypes.h"
#include "platform/mosa/core/VString.h"

namespace mosa {

class VBlob;

class VPicture : public VValueSingle {
public:
  VPicture() = default;
  VPicture(const VPicture& other) = default;
  VPicture& operator=(const VPicture& other) = default;

  const VValueInfo* GetValueInfo() const override;
  VValue* Clone() const override { return new VPicture(*this); }
  void Clear() override;
  void SetNull(bool isNull) override;
  CompareResult CompareToSameKind(const VValue* other, bool diacritical = false) const override;

  bool IsEmpty() const { return !fData || fData->empty(); }
  // The picture's bytes (empty when there is none).
  const std::vector<uint8_t>& GetData() const;

  // Shares the other picture's data (copyData true: a copy of it). Null empties.
  void FromVPicture_Retain(const VPicture* other, bool copyData);
  // The stream form: a 4-byte signature "ZKPI", then the picture's bytes. An empty picture
  // saves an empty blob.
  VError SaveToBlob(VBlob* blob) const;
  // Reads the stream form; VE_MOSA_STREAM_BAD_DATA when the bytes are not one.
  VError LoadFromBytes(const void* bytes, int64_t size);
  // Whether the bytes start with the stream form's signature.
  static bool IsVPictureData(const void* bytes, int64_t size);
  // Imports Mac PICT data from a handle (kept as they are); false for a null or empty handle.
  bool FromMacHandle(Handle pict);
  // The picture's bytes in a new handle (the caller frees it); null when empty or short of memory.
  Handle GetPicHandle() const;
  // Takes the bytes as they are.
  void FromBytes(const void* bytes, int64_t size);

private:
  std::shared_ptr<const std::vector<uint8_t>> fData;
};

}  // namespace mosa
