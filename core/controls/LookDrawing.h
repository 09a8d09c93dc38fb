// Drawing steps the look handlers share: look colours on the painter, edges, lines and points,
// text in a box, and bitmaps found by name in the open resource files.
#pragma once

#include <cstdint>

namespace oldmosa {

class VIcon;
class VLookHandler;
class VPainter;
class VString;

// A part's rectangle, its right column and bottom row.
struct LookRect {
  int32_t x, y, w, h;
  int32_t Right() const { return x + w - 1; }
  int32_t Bottom() const { return y + h - 1; }
};

// The painter with the colours of one handler.
class LookPen {
 public:
  LookPen(VPainter& painter, VLookHandler& handler) : fPainter(painter), fHandler(handler) {}
  VPainter& Painter() { return fPainter; }
  uint32_t Color(int32_t index);

  // Solid patterns, width 1, mode copy: how every part starts.
  void Start();
  void Fill(int32_t color, const LookRect& r);
  void Frame(int32_t color, const LookRect& r);
  // Filled in one colour, framed in the other.
  void Box(int32_t fill, int32_t line, const LookRect& r);
  // Both ends included.
  void Line(int32_t color, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void Point(int32_t color, int32_t x, int32_t y) { Line(color, x, y, x, y); }
  void OuterTopLeft(int32_t color, const LookRect& r);
  void OuterBottomRight(int32_t color, const LookRect& r);
  void InnerTopLeft(int32_t color, const LookRect& r);
  void InnerBottomRight(int32_t color, const LookRect& r);
  // Outer top-left 20, outer bottom-right 10, inner bottom-right 21.
  void Raised(const LookRect& r);
  // Outer bottom-right 10, inner top-left 20, inner bottom-right 21.
  void Bevel(const LookRect& r);
  // The default box: fill colour 0, line colour 10.
  void DefaultBox(const LookRect& r) { Box(0, 10, r); }
  // Text in colour in the box: horizontal 0 left, 1 centre, 2 right; vertical likewise; cut
  // shortens it with an ellipsis when it is too wide. Nothing for an empty box.
  void Text(int32_t color, const VString& text, int32_t hAlign, int32_t vAlign, const LookRect& r, bool cut);
  // The icon at (x, y), lightened when asked; nothing without an icon.
  void Icon(VIcon* icon, int32_t x, int32_t y, bool lightened);

 private:
  VPainter& fPainter;
  VLookHandler& fHandler;
};

// The 'cicn' of that name in the open resource files, loaded once into the field; a name the
// files lack gives an icon that draws nothing.
VIcon* LookBitmap(VIcon*& field, const char* name);

// Suffix of a check-box or radio bitmap for the state ("Normal" for unknown states).
const char* LookStateSuffix(int16_t state);
// Index 0 to 8 of the state's suffix, in the order Normal, Checked, Mixed, PushedNormal,
// PushedChecked, PushedMixed, DisabledNormal, DisabledChecked, DisabledMixed.
int32_t LookStateIndex(int16_t state);

}  // namespace oldmosa
