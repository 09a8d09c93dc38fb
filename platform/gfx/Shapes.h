// Pixel shapes of QuickDraw's pen: ovals, round rectangles, frames and lines as regions.
#pragma once

#include <vector>

#include "platform/gfx/Region.h"

namespace gfx {

// The pixels of the oval inscribed in r, symmetric in both axes.
Region ovalRegion(const IntRect& r);
// r with its corners cut by quarter ovals of ovalWidth x ovalHeight (clamped to the rectangle).
Region roundRectRegion(const IntRect& r, int32_t ovalWidth, int32_t ovalHeight);
// Outlines drawn inside the shape by a pen of penWidth x penHeight.
Region frameRectRegion(const IntRect& r, int32_t penWidth, int32_t penHeight);
Region frameOvalRegion(const IntRect& r, int32_t penWidth, int32_t penHeight);
Region frameRoundRectRegion(const IntRect& r, int32_t ovalWidth, int32_t ovalHeight, int32_t penWidth,
                            int32_t penHeight);
// The region's own outline: the region less its inset by the pen.
Region frameRegion(const Region& r, int32_t penWidth, int32_t penHeight);
// A line from (x1, y1) to (x2, y2), both ends included, drawn by a pen rectangle that hangs below and to
// the right of each point it passes (Bresenham steps). Empty for a pen of zero width or height.
Region lineRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t penWidth, int32_t penHeight);

struct Segment {
  int32_t x1, y1, x2, y2;
};
// The area that the segments enclose by the even-odd rule, sampled at pixel centres: a pixel is in when
// a ray from its centre crosses the segments an odd number of times. Open chains count as if closed
// by pairing their crossings.
Region evenOddRegion(const std::vector<Segment>& segments);

}  // namespace gfx
