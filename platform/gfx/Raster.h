// Exact pixel operations on surfaces: pattern fills in the QuickDraw transfer modes, invert, hilite, blits, scrolling.
#pragma once

#include <array>
#include <cstdint>

#include "platform/gfx/Region.h"
#include "platform/gfx/Surface.h"

namespace gfx {

// 8x8 one-bit pattern, one byte per row, top row first, bit 7 the leftmost pixel.
struct Pattern {
  std::array<uint8_t, 8> rows{};
  static Pattern solid() { return {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}; }
  static Pattern clear() { return {}; }
  bool bit(int32_t x, int32_t y) const { return rows[y & 7] >> (7 - (x & 7)) & 1; }
  bool operator==(const Pattern&) const = default;
};

// QuickDraw transfer mode numbers.
enum Mode : int16_t {
  kSrcCopy = 0, kSrcOr = 1, kSrcXor = 2, kSrcBic = 3,
  kNotSrcCopy = 4, kNotSrcOr = 5, kNotSrcXor = 6, kNotSrcBic = 7,
  kPatCopy = 8, kPatOr = 9, kPatXor = 10, kPatBic = 11,
  kNotPatCopy = 12, kNotPatOr = 13, kNotPatXor = 14, kNotPatBic = 15,
  kBlend = 32, kTransparent = 36, kHilite = 50,
};

// How a pattern fill colours pixels. The pattern bit of surface pixel (x, y) is the bit of
// (x + phaseX, y + phaseY): the phase puts the pattern's origin at the port's local (0, 0).
struct Paint {
  Pattern pattern = Pattern::solid();
  int32_t phaseX = 0, phaseY = 0;
  uint32_t fore = kBlack, back = kWhite;  // ARGB
  int16_t mode = kPatCopy;                // 8..15 (0..7 are taken as their pattern forms), or kHilite
  uint32_t hilite = 0xFF9999FF;           // highlight colour for kHilite
};

// Fills the part of area inside the surface. Copy/or/xor/bic and their not-forms work on the pattern
// bit: copy sets fore or back, or sets fore where the bit is set, xor inverts (dst ^ 0xFFFFFF, its own
// inverse), bic sets back; the not-forms use the inverted bit. kHilite swaps back and highlight colours.
void fillRegion(Surface& s, const Region& area, const Paint& paint);
void fillRect(Surface& s, const IntRect& r, const Paint& paint);
// Inverts RGB (dst ^ 0xFFFFFF) inside the area.
void invertRegion(Surface& s, const Region& area);

struct BlitOptions {
  int16_t mode = kSrcCopy;    // 0..7, kTransparent or kBlend
  uint32_t fore = kBlack;     // colours a 1-bit source: set bits take fore, clear bits back
  uint32_t back = kWhite;     // also the colour kTransparent leaves out
  uint32_t opColor = 0xFF808080;  // blend weights per channel for kBlend
  const Surface* mask = nullptr;  // black copies, white keeps the destination, grey blends
  IntRect maskRect;               // the part of the mask that lies over srcRect
};

// Copies srcRect of src onto dstRect of dst (scaled to the nearest pixel when the sizes differ),
// only inside clip (destination coordinates). src and dst may be the same surface.
void copyBits(const Surface& src, const IntRect& srcRect, Surface& dst, const IntRect& dstRect, const Region& clip,
              const BlitOptions& options);

// Moves the pixels of area by (dx, dy), keeping them inside area. Answers the part of area that the
// move uncovered (the caller erases it).
Region scrollArea(Surface& s, const Region& area, int32_t dx, int32_t dy);

}  // namespace gfx
