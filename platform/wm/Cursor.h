// Cursor state of the window server: 'CURS' images, theme cursors, show, hide and obscure.
#pragma once

#include <cstdint>
#include <cstddef>

#include "platform/wm/Geometry.h"

namespace wm {

// A 16 x 16 one-bit cursor with its mask and hot spot, as the 68-byte 'CURS' resource holds it.
struct CursorImage {
  uint16_t data[16] = {};
  uint16_t mask[16] = {};
  Point hotSpot;  // h, v within the 16 x 16 square
  friend bool operator==(const CursorImage&, const CursorImage&) = default;

  // Reads the big-endian 'CURS' layout: 32 bytes data, 32 bytes mask, hot spot v then h.
  // False when fewer than 68 bytes are given.
  static bool FromCURS(const uint8_t* bytes, size_t size, CursorImage* out);
};

enum ThemeCursor : int32_t {
  kThemeArrowCursor = 0, kThemeContextualMenuArrowCursor = 2, kThemeIBeamCursor = 4,
  kThemeCrossCursor = 5, kThemeWatchCursor = 7, kThemeClosedHandCursor = 8, kThemeOpenHandCursor = 9,
  kThemePointingHandCursor = 10, kThemeResizeLeftCursor = 15, kThemeResizeRightCursor = 16,
  kThemeResizeLeftRightCursor = 17, kThemeNotAllowedCursor = 18, kThemeResizeUpCursor = 19,
  kThemeResizeDownCursor = 20, kThemeResizeUpDownCursor = 21,
};

class CursorState {
public:
  enum Kind { kTheme, kImage };
  void setArrow() { setTheme(kThemeArrowCursor); }
  void setTheme(int32_t theme) { fKind = kTheme; fTheme = theme; }
  void setImage(const CursorImage& image) { fKind = kImage; fImage = image; }
  // Hide and show nest: the cursor shows when the level is back at 0.
  void hide() { --fLevel; }
  void show() { if (fLevel < 0) ++fLevel; fObscured = false; }
  void obscure() { fObscured = true; }
  void mouseMoved() { fObscured = false; }
  void reset() { *this = CursorState(); }

  Kind kind() const { return fKind; }
  int32_t theme() const { return fTheme; }
  const CursorImage& image() const { return fImage; }
  bool visible() const { return fLevel == 0 && !fObscured; }
  int32_t level() const { return fLevel; }

private:
  Kind fKind = kTheme;
  int32_t fTheme = kThemeArrowCursor;
  CursorImage fImage;
  int32_t fLevel = 0;
  bool fObscured = false;
};

}  // namespace wm
