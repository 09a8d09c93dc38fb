// A framework picture: one or more picture data of the same image (each retained, shared
// between copies) and the picture's own draw settings. Its blob form (ours): "ZKPB", version 1
// (16-bit), data count (16-bit), then per data the codec id (16-bit length, bytes) and the
// codec bytes (32-bit length, bytes); little-endian, every length checked on reading.
#pragma once

#include <string>
#include <vector>

#include "platform/mosa/core/VBlob.h"
#include "platform/mosa/graphics/VPictureData.h"
#include "platform/mosa/graphics/VPictureQDBridgeBase.h"

namespace mosa {

class VPicture : public VObject {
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

  void FromVPicture_Retain(const VPicture& other);
  // The picture becomes that one data (retained); null empties it.
  void FromVPictureData(VPictureData* data);
  // Adds a data (retained) of the same image in another codec.
  void AppendPictData(VPictureData* data);
  void Clear();
  bool IsEmpty() const { return fData.empty(); }
  int32_t CountPictData() const { return int32_t(fData.size()); }

  // The data to draw on screen (the first), to print (the first too: every codec here prints
  // as it draws), or of that codec; retained for the caller, null when there is none.
  VPictureData* RetainPictDataForDisplay() const;
  VPictureData* RetainPictDataForPrinting() const;
  VPictureData* RetainPictDataByIdentifier(const char* codec) const;

  // Size of the display data, 0 without data.
  int32_t GetWidth(bool = false) const;
  int32_t GetHeight(bool = false) const;
  // The native picture of the PICT data; with `copy` a duplicate owned by the caller.
  PicHandle GetPicHandle(bool copy = false) const;
  int64_t GetDataSize() const;

  const VPictureDrawSettings& GetSettings() const { return fSettings; }
  void SetSettings(const VPictureDrawSettings& settings) { fSettings = settings; }

  // Blob form; VE_MOSA_MEMORY_FULL when it cannot be written.
  VError SaveToBlob(VBlob& blob) const;
  // VE_MOSA_STREAM_BAD_DATA for damaged bytes, leaving the picture as it was.
  VError ReadFromBlob(const VBlob& blob);

  // Draw or print the display (printing) data into the port at the rectangle.
  void Draw(CGrafPtr port, const VRect& r, const VPictureDrawSettings* settings) const;
  void Print(CGrafPtr port, const VRect& r, const VPictureDrawSettings* settings) const;

 private:
  std::vector<VPictureData*> fData;
  VPictureDrawSettings fSettings;
};

}  // namespace mosa
