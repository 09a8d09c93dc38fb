// How a framework picture is drawn: transforms, origin, drawing mode, transparent colour, alpha,
// display mode and flags.
//
// Display modes (placement of the picture's natural size in the destination rectangle):
// 1 natural size at the top-left corner, through the transform and picture transform;
// 2 natural size centred; 3 tiled from the top-left corner; 4 natural size at the top-left
// corner; 5 stretched to the rectangle; 6 scaled proportionally at the top-left corner;
// 7 scaled proportionally and centred; 8 as 7 but never enlarged; 9 stretched, then through the
// transform (off-screen rendering). Other values draw as 5.
#pragma once

#include <cstdint>

#include "platform/mosa/graphics/VGraphicTypes.h"

namespace mosa {

enum : int16_t { kDrawingModeNormal = 0, kDrawingModeTransparentColor = 1, kDrawingModeAlphaBlend = 2 };
enum : int32_t { kDisplayModeOffscreen = 9, kDisplayModeDefault = 5 };

struct VPictureDrawSettings {
  VAffineTransform transform;
  int32_t originX = 0, originY = 0;
  int16_t drawingMode = kDrawingModeNormal;
  VColor transparentColor;  // white, opaque
  uint8_t alpha = 100;      // 0..100
  int32_t option1 = 0;
  int32_t option2 = 1;
  int32_t displayMode = kDisplayModeDefault;
  VAffineTransform pictureTransform;
  uint8_t printingFlag = 0;
  uint8_t auxiliaryFlag = 0;
  // Set by the QuickDraw bridge; this framework draws upright in any case.
  int32_t verticalFlipHeight = 0;
  uint8_t verticalFlip = 0;
  bool operator==(const VPictureDrawSettings&) const = default;
};

}  // namespace mosa
