// The picture shape that painters draw and picture recorders produce: picture data (owned) in
// a rectangle of the data's size, with a display mode and a transfer mode.
#pragma once

#include <cstdint>

#include "core/graphics/VShape.h"

namespace oldmosa {

class VImageData;

class VPicture : public VShape {
 public:
  // Takes the data (may be null); the shape's size is the data's width and height.
  explicit VPicture(VImageData* data);
  VPicture(const VPicture&) = delete;
  VPicture& operator=(const VPicture&) = delete;
  ~VPicture() override;

  VImageData* GetPictureData() const { return fData; }
  int16_t GetDisplayMode() const { return fDisplayMode; }
  void SetDisplayMode(int16_t mode) { fDisplayMode = mode; }
  int16_t GetTransferMode() const { return fTransferMode; }
  void SetTransferMode(int16_t mode) { fTransferMode = mode; }

 private:
  VImageData* fData;
  int16_t fDisplayMode = 1;
  int16_t fTransferMode = 0;
};

}  // namespace oldmosa
