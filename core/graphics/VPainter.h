// Painter of the older views over a QuickDraw port: fills and frames in look colours, a stack of
// origins and clips, fonts from the look, text and look parts. Stand-in until the graphics
// subsystem brings its painter; it draws through platform/mac's QuickDraw into the port's canvas.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/memory/VObject.h"
#include "core/controls/VPainterLook.h"
#include "platform/mac/quickdraw/QuickDraw.h"

namespace oldmosa {

class VString;

class VPainter : public VObject {
 public:
  // Draws into the port (not owned); the look may be null (built-in colours, "Geneva" 9, plain boxes).
  explicit VPainter(CGrafPtr port, VPainterLook* look = nullptr);
  // Puts the port's clip, colours and text settings back as they were.
  ~VPainter() override;
  VPainter(const VPainter&) = delete;
  VPainter& operator=(const VPainter&) = delete;

  CGrafPtr GetPort() const { return fPort; }
  VPainterLook* GetLook() const { return fLook; }
  void SetLook(VPainterLook* look) { fLook = look; }
  // Colour n of the look, or of the built-in table without a look.
  uint32_t GetLookColor(int32_t index) const;

  // Colours packed 0x00BBGGRR; 0xFFFFFFFF stands for white.
  void SetFillColorIndex(int32_t index) { fFill = GetLookColor(index); }
  void SetFillColor(uint32_t color) { fFill = color; }
  void SetPenColorIndex(int32_t index) { fPen = GetLookColor(index); }
  void SetPenColor(uint32_t color) { fPen = color; }
  void SetTextColor(uint32_t color) { fText = color; }
  uint32_t GetFillColor() const { return fFill; }

  void FillRect(int32_t x, int32_t y, int32_t width, int32_t height);
  // One-pixel outline in the pen colour.
  void FrameRect(int32_t x, int32_t y, int32_t width, int32_t height);

  // Moves the drawing origin by (dx, dy); PopOrigin goes back to the previous one.
  void PushOrigin(int32_t dx, int32_t dy);
  void PopOrigin();
  int32_t GetOriginX() const { return fOriginX; }
  int32_t GetOriginY() const { return fOriginY; }
  // Narrows drawing to the rectangle (current coordinates) within the current clip.
  void PushClip(int32_t x, int32_t y, int32_t width, int32_t height);
  void PopClip();

  // Font n of the look; "Geneva" 9 plain when the look has none.
  void SetFontFromLook(int32_t index);
  void SetFont(const std::string& name, int16_t size, int16_t style);
  const VLookFont& GetFont() const { return fFont; }
  // Line height of the font: ascent, descent and leading.
  int32_t GetFontAscent() const;
  int32_t GetFontDescent() const;
  int32_t GetTextWidth(const VString& text) const;
  // Draws the text in the text colour with its baseline at (x, baseline).
  void DrawText(const VString& text, int32_t x, int32_t baseline);
  // Draws the text inside the box, 2 pixels in from the left, centred vertically and clipped to it.
  void DrawTextInBox(const VString& text, int32_t x, int32_t y, int32_t width, int32_t height);

  // Lets the look draw the part; without a look, fills the box with look colour 0, frames it with
  // look colour 10 and draws the label.
  void DrawLookBox(int16_t part, int16_t state, int32_t x, int32_t y, int32_t width, int32_t height,
                   const VString* label, int32_t extra);

 private:
  struct Box {
    int32_t left, top, right, bottom;  // port coordinates
  };
  // The rectangle in port coordinates, clipped to the current clip; false when nothing is left.
  bool ToPort(int32_t x, int32_t y, int32_t width, int32_t height, Box& box) const;
  void ApplyClip() const;
  void ApplyFont() const;

  CGrafPtr fPort;
  VPainterLook* fLook;
  RgnHandle fSavedClip = nullptr;
  RGBColor fSavedFore{};
  std::string fSavedFamily;
  int16_t fSavedSize = 12, fSavedFace = 0, fSavedMode = 0;
  uint32_t fFill = 0xFFFFFFFF;
  uint32_t fPen = 0;
  uint32_t fText = 0;
  int32_t fOriginX = 0;
  int32_t fOriginY = 0;
  std::vector<int32_t> fOrigins;  // pairs pushed by PushOrigin
  Box fClip{-32767, -32767, 32767, 32767};
  std::vector<Box> fClips;
  VLookFont fFont{"Geneva", 9, 0};
};

}  // namespace oldmosa
