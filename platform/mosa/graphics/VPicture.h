// A framework picture: one or more picture data of the same image (each retained, shared
// between copies) and the picture's own draw settings. Its blob form (ours): "ZKPB", version 1
// (16-bit), data count (16-bit), then per data the codec id (16-bit length, bytes) and the
// codec bytes (32-bit length, bytes); little-endian, every length checked on reading.
// As a framework value its kind is VK_IMAGE; a null picture has no data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mosa/core/VBlob.h"
#include "platform/mosa/core/VValue.h"
#include "platform/mosa/graphics/VPictureData.h"
#include "platform/mosa/graphics/VPictureQDBridgeBase.h"

namespace mosa {

class VPicture : public VValueSingle {
 public:
  VPicture() = default;
  // Shares the other's data.
  VPicture(const VPicture& other);
  VPicture& operator=(const VPicture& other);
  // One data (retained).
  explicit VPicture(VPictureData* data);
  ~VPicture() override;

  // Installs the program's bridge and allocator (once, at start-up).
  static void Init(VPictureQDBridgeBase* bridge, VMacPictureAllocatorBase* allocator);

  const VValueInfo* GetValueInfo() const override;
  VValue* Clone() const override { return new VPicture(*this); }
  void SetNull(bool isNull) override;
  // Equal when both hold the same data objects (or none).
  CompareResult CompareToSameKind(const VValue* other, bool diacritical = false) const override;

  void FromVPicture_Retain(const VPicture& other);
  // Null empties. The data are shared either way (picture data never change once made).
  void FromVPicture_Retain(const VPicture* other, bool copyData);
  bool SharesData(const VPicture& other) const { return fData == other.fData; }
  // The picture becomes that one data (retained); null empties it.
  void FromVPictureData(VPictureData* data);
  // Adds a data (retained) of the same image in another codec.
  void AppendPictData(VPictureData* data);
  void Clear() override;
  bool IsEmpty() const { return fData.empty(); }
  int32_t CountPictData() const { return int32_t(fData.size()); }

  // The data to draw on screen (the first), to print (the first too: every codec here prints
  // as it draws), or of that codec; retained for the caller, null when there is none.
  VPictureData* RetainPictDataForDisplay() const;
  VPictureData* RetainPictDataForPrinting() const;
  VPictureData* RetainPictDataByIdentifier(const char* codec) const;

  // The display data's own bytes (the PICT bytes of PICT data); empty without data.
  std::vector<uint8_t> GetData() const;
  // Reads any bytes as the picture: the blob form, else a PICT, else kept undecoded. No bytes
  // empty it.
  void FromBytes(const void* bytes, int64_t size);
  // The bytes of a Mac picture handle, read as FromBytes does; false for a null or empty handle.
  bool FromMacHandle(Handle pict);
  // Whether the bytes start as the blob form.
  static bool IsVPictureData(const void* bytes, int64_t size);
  // The blob form from bytes; VE_MOSA_STREAM_BAD_DATA for damaged bytes, leaving the picture as it was.
  VError LoadFromBytes(const void* bytes, int64_t size);

  // Size of the display data, 0 without data.
  int32_t GetWidth(bool = false) const;
  int32_t GetHeight(bool = false) const;
  // The native picture of the PICT data; with `copy` a duplicate owned by the caller.
  PicHandle GetPicHandle(bool copy = false) const;
  int64_t GetDataSize() const;

  // The name of the file the picture was read from (UTF-8, a native path or a name); empty when
  // none. Copies keep it.
  const std::string& GetSourceFileName() const { return fSourceFileName; }
  void SetSourceFileName(const std::string& name) { fSourceFileName = name; }

  const VPictureDrawSettings& GetSettings() const { return fSettings; }
  void SetSettings(const VPictureDrawSettings& settings) { fSettings = settings; }

  // Blob form; VE_MOSA_MEMORY_FULL when it cannot be written.
  VError SaveToBlob(VBlob& blob) const;
  // The same into *blob, except that an empty picture writes an empty blob.
  VError SaveToBlob(VBlob* blob) const;
  // VE_MOSA_STREAM_BAD_DATA for damaged bytes, leaving the picture as it was.
  VError ReadFromBlob(const VBlob& blob);

  // Draw or print the display (printing) data into the port at the rectangle.
  void Draw(CGrafPtr port, const VRect& r, const VPictureDrawSettings* settings) const;
  void Print(CGrafPtr port, const VRect& r, const VPictureDrawSettings* settings) const;

 private:
  std::vector<VPictureData*> fData;
  VPictureDrawSettings fSettings;
  std::string fSourceFileName;
};

}  // namespace mosa
