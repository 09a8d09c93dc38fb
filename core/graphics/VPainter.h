// Painter of the older views over a QuickDraw port: fills and frames in look colours, a stack of
// origins and clips, fonts from the look, text and look parts, the look id, and lines with their
// lazily applied line state (width, colour, pattern, drawing mode). It draws through
// platform/mac's QuickDraw into the port's canvas, with icons, pictures, copies between painters
// and the seed fill.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/base/memory/VObject.h"
#include "platform/mac/quickdraw/QuickDraw.h"

namespace oldmosa {

class VString;
class VLookHandler;
class VRegion;
class VPicture;
class VIcon;
class VShape;
class VRect;
class VOval;
class VRoundRect;
class VFrame;
class VView;
class VPictureContainer;

// A font of the painter: family name, size and QuickDraw face bits.
struct VLookFont {
  std::string name;
  int16_t size = 0;
  int16_t style = 0;
};

// Widths of one font of one painter, by UTF-16 character, in pages of 256 filled on first use.
class VFontBuffer : public VObject {
 public:
  VFontBuffer(uint32_t serial, int16_t fontId, int16_t size, uint8_t style);
  ~VFontBuffer() override;
  VFontBuffer(const VFontBuffer&) = delete;
  VFontBuffer& operator=(const VFontBuffer&) = delete;
  // The entry of the character (0xFFFF: not yet measured); null when its page cannot be made.
  uint16_t* Entry(char16_t character);
  uint32_t lastUse = 0;
  int16_t fontId = 0;
  int16_t size = 0;
  uint8_t style = 0;
  int16_t ascent = -1, descent = -1, leading = -1;
  uint8_t flag = 0;
  uint32_t serial = 0;

 private:
  uint16_t* fPages[256] = {};
};

// Character sets of text buffers handed to the painter.
enum : int16_t { kPainterMacText = 0, kPainterWinText = 1, kPainterUniText = 2 };
// Text flags: what must still be done before text is measured or drawn.
enum : uint16_t { kTextRebuildBuffer = 1, kTextSetPortFont = 2, kTextMeasureMetrics = 4, kTextAllFlags = 7 };

// What the painter asks of a view to copy into it and to clip to it; the views install it. Until
// they do, views have no visible part: nothing is copied and a view clip is empty.
struct VPainterViewServices {
  // The view's position in its window port's coordinates.
  void (*absolutePosition)(const VView& view, int32_t& x, int32_t& y) = nullptr;
  // The part of the view that can be drawn, in window port coordinates.
  void (*visibleRegion)(const VView& view, VRegion& region) = nullptr;
  CGrafPtr (*windowPort)(const VView& view) = nullptr;
  // True for a scrolled view, with its horizontal and vertical scroll offsets.
  bool (*scrollOffsets)(const VView& view, int32_t& x, int32_t& y) = nullptr;
  // Width and height of the view's frame.
  void (*size)(const VView& view, int32_t& width, int32_t& height) = nullptr;
};
// Disposes the image rotated text is drawn into, shared by every painter.
void DisposeRotationWorld();

void SetPainterViewServices(const VPainterViewServices& services);
const VPainterViewServices& GetPainterViewServices();

class VPainter : public VObject {
 public:
  // A painter without a port; the look defaults are in use, look 5.
  VPainter();
  // Attached to the port (AttachPort), with or without the look defaults.
  VPainter(CGrafPtr port, bool useLookDefaults);
  // Draws into the port (not owned) with look 5's handler.
  explicit VPainter(CGrafPtr port);
  // Puts the port's clip, colours and text settings back as they were.
  ~VPainter() override;
  VPainter(const VPainter&) = delete;
  VPainter& operator=(const VPainter&) = delete;

  // The port drawing goes to (the current port); it differs from the attached port only while a
  // screen painter draws off-screen.
  CGrafPtr GetPort() const { return fPort; }
  CGrafPtr GetCurrentPort() const { return fPort; }
  CGrafPtr GetAttachedPort() const { return fAttachedPort; }
  bool IsDrawingOffscreen() const { return fPort != fAttachedPort; }
  // Taken from a process-wide counter that every new painter increments.
  uint32_t GetSerialNumber() const { return fSerial; }
  // Makes the current port current; with the look defaults in use, puts its pen back to normal,
  // black on white with a white background pattern. With forget, both ports become null. Answers
  // the previous current port.
  CGrafPtr ReleasePort(bool forget);
  // Flushes the port's buffer when the port is buffered.
  void FlushPort();

  // Variant operations; the base painter draws nothing off-screen, records no picture, does not
  // print and has no pixel size.
  virtual void BeginOffscreen(VFrame* frame) {}
  virtual void EndOffscreen(bool keep) {}
  virtual void EndOffscreenInRect(const VShape& rect, bool keep) {}
  virtual void EndOffscreenInRegion(const VRegion& region, bool keep) {}
  // The names the views use for the off-screen drawing.
  void BeginBufferedDrawing(VFrame* frame) { BeginOffscreen(frame); }
  void EndBufferedDrawing(bool keep) { EndOffscreen(keep); }
  void EndBufferedDrawingInShape(const VShape& shape) { EndOffscreenInRect(shape, false); }
  // Neutral state: the off-screen save, origin and clip stacks emptied, origin (0, 0), the port
  // black on white with a normal pen, the port colours unknown and every pen state dirty. The
  // painter's colours, patterns, width and font are kept and reach the port again.
  virtual void Reset();
  virtual void DiscardOffscreen() {}
  virtual bool IsPictureRecorder() const { return false; }
  virtual bool IsPrinting() const { return false; }
  virtual int32_t GetWidth() const { return 0; }
  virtual int32_t GetHeight() const { return 0; }
  // Colour n of the look: the look handler of the look id; a painter before start-up takes the
  // built-in table.
  uint32_t GetLookColor(int32_t index) const;

  // Brackets drawing by code that was handed the painter: the outermost BeginDraw sets the look
  // defaults, brings the origin to (0, 0) and attaches the port (the attached one again when
  // null); the matching EndDraw puts the port's pen back to black on white and the origin back.
  void BeginDraw(CGrafPtr port = nullptr);
  void EndDraw();
  int32_t GetBeginDrawCount() const { return fBeginDrawCount; }
  // Attaches the port: every pen state dirty, origin (0, 0), colours unknown; the look defaults
  // follow when they are in use.
  void AttachPort(CGrafPtr port);
  // With a port: background look colour 0; fill, line and text look colour 10; patterns 6; line
  // width 1; drawing mode 0; look font 5; text mode 1.
  void ApplyLookDefaults();
  bool GetUseLookDefaults() const { return fUseLookDefaults; }
  void SetUseLookDefaults(bool use) { fUseLookDefaults = use; }

  // The background (erase) colour; changing it marks every pen state dirty.
  void SetBackColorIndex(int32_t index) { SetBackColor(GetLookColor(index)); }
  void SetBackColor(uint32_t color) {
    fBack = color;
    fLineDirty = fFillDirty = fEraseDirty = true;
  }
  uint32_t GetBackColor() const { return fBack; }
  uint32_t GetTextColor() const { return fText; }
  int16_t GetTextMode() const { return fTextMode; }
  void SetTextMode(int16_t mode) { fTextMode = mode; }
  bool IsEraseStateDirty() const { return fEraseDirty; }
  // Erase in the background colour; the rectangle then puts the line colour back on the port.
  void EraseRect(int32_t x, int32_t y, int32_t width, int32_t height);
  void EraseRegion(VRegion& region);

  // The clip region stack: SaveClip pushes a copy of the clip (and, with reset, then clips to the
  // port's bounds); RestoreClip pops it back, nothing when the stack is empty.
  void SaveClip(bool reset);
  void RestoreClip();
  size_t GetSavedClipCount() const { return fSavedClips.size(); }

  // Colours packed 0x00BBGGRR; 0xFFFFFFFF stands for white.
  void SetFillColorIndex(int32_t index) { SetFillColor(GetLookColor(index)); }
  void SetFillColor(uint32_t color) {
    fFill = color;
    fFillDirty = true;
  }
  void SetPenColorIndex(int32_t index) { SetPenColor(GetLookColor(index)); }
  void SetPenColor(uint32_t color) {
    fPen = color;
    fLineDirty = true;
  }
  void SetLineColor(uint32_t color) { SetPenColor(color); }
  uint32_t GetLineColor() const { return fPen; }
  uint32_t SetLineColorIndex(int32_t index) {
    SetPenColor(GetLookColor(index));
    return fPen;
  }
  uint32_t SetTextColorIndex(int32_t index) {
    fText = GetLookColor(index);
    return fText;
  }
  void SetLineColorRGB(uint8_t red, uint8_t green, uint8_t blue) { SetPenColor(Pack(red, green, blue)); }
  void SetTextColorRGB(uint8_t red, uint8_t green, uint8_t blue) { SetTextColor(Pack(red, green, blue)); }
  void SetBackColorRGB(uint8_t red, uint8_t green, uint8_t blue) { SetBackColor(Pack(red, green, blue)); }
  void GetTextColorRGB(uint8_t& red, uint8_t& green, uint8_t& blue) const {
    red = uint8_t(fText), green = uint8_t(fText >> 8), blue = uint8_t(fText >> 16);
  }
  void SetCopyForeColor(uint32_t color) { fCopyFore = color; }
  // Kept for callers; no drawing reads it.
  void SetLineDash(uint8_t dash) {
    fLineDash = dash;
    fLineDirty = true;
  }
  uint8_t GetLineDash() const { return fLineDash; }
  void SetTextColor(uint32_t color) { fText = color; }
  uint32_t GetFillColor() const { return fFill; }

  // Look ids: -1 (the application's default), 1, 4 and 5 select 5; 2 and 3 select 3; other ids
  // are kept, and 0 and ids above 7 take look 6's handler. Ids below -1 change nothing. Answers
  // the previous id.
  int16_t SetLook(int16_t id);
  int16_t GetLookId() const { return fLookId; }
  // The handler of the look id in the look table (look 6's for 0 and ids above 7); null before
  // start-up.
  VLookHandler* GetLookHandler() const;

  // The line state: width (pen size = width + 0.99, truncated), colour, pattern, drawing mode.
  // Setters only mark the state; it reaches the port before the next line, and only when the
  // port does not hold it already.
  void SetLineWidth(double width) {
    fLineWidth = width;
    fLineDirty = true;
  }
  double GetLineWidth() const { return fLineWidth; }
  // Patterns by number (0 to 12, see the table); larger numbers keep the pattern but still mark
  // the state.
  void SetLinePattern(int32_t number);
  void SetFillPattern(int32_t number);
  void SetLinePatternBits(const uint8_t bits[8]);
  void SetFillPatternBits(const uint8_t bits[8]);
  const Pattern& GetLinePattern() const { return fLinePattern; }
  const Pattern& GetFillPattern() const { return fFillPattern; }
  // 0 copy, 1 or, 2 xor, 8 transparent; answers the previous mode.
  int16_t SetDrawingMode(int16_t mode);
  int16_t GetDrawingMode() const { return fDrawingMode; }
  bool IsLineStateDirty() const { return fLineDirty; }
  bool IsFillStateDirty() const { return fFillDirty; }

  // Lines in painter coordinates; each end is moved so that the pen, which hangs below and to the
  // right of QuickDraw's line, stays centred on it.
  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void DrawLineBy(int32_t x, int32_t y, int32_t dx, int32_t dy);
  void DrawTwoLines(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
  void DrawRelativeLines(int32_t x, int32_t y, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2);
  // From (x, y) by (dx, dy), then on by each pair of `pairs` until the pair (0, 0).
  void DrawPolyline(int32_t x, int32_t y, int32_t dx, int32_t dy, const int32_t* pairs);

  // Paints with the fill state, then frames with the line state.
  void DrawRect(int32_t x, int32_t y, int32_t width, int32_t height);
  void InvertRect(int32_t x, int32_t y, int32_t width, int32_t height);
  // Shape forms: the shape's bounding rectangle.
  void FillShapeRect(const VShape& shape);
  void FrameShapeRect(const VShape& shape);
  void DrawShapeRect(const VShape& shape);
  void PaintAndFrameShapeRect(const VShape& shape) { DrawShapeRect(shape); }
  void EraseShapeRect(const VShape& shape);
  void InvertShapeRect(const VShape& shape);
  // The dimmed fill: 4 x 4 squares of look colours 2 and 0.
  void FillShapeRectDimmed(const VShape& shape);
  void FillShapeRectChecked(const VShape& shape) { FillShapeRectDimmed(shape); }
  // Paint with the fill state, then frame with the line state.
  void DrawOval(const VOval& oval);
  void DrawRoundRect(const VRoundRect& roundRect);
  // Frames the region at its position plus the origin with the line state; the region stays.
  void FrameRegion(VRegion& region);
  void SetFillPatternData(const uint8_t bits[8]) { SetFillPatternBits(bits); }
  void DrawLinePath(int32_t x, int32_t y, int32_t dx, int32_t dy, const int32_t* pairs) {
    DrawPolyline(x, y, dx, dy, pairs);
  }

  // Clips: the shape's rectangle plus the origin (ClipToPortRect: without it), cut by the current
  // clip when asked, else exactly that rectangle; SaveClip and RestoreClip bracket them.
  void ClipToShapeRect(const VShape& shape, bool intersect);
  void ClipToPortRect(const VShape& shape, bool intersect);
  // A shape of the view (moved by the view's scroll offsets for a scrolled view), or the whole
  // view, placed at the view's position in the current port.
  void ClipToViewShape(const VView& view, const VShape* shape, bool intersect);
  // A copy of the region moved by its own position plus the origin (ClipToRegion: by its own
  // position only), cut by the current clip when asked; the region stays where it was.
  void ClipToLocalRegion(const VRegion& region, bool intersect);
  void ClipToRegion(const VRegion& region, bool intersect);
  void SetClipRegion(const VRegion& region, bool intersect) { ClipToRegion(region, intersect); }
  // Copies the clip into the region, placed at (0, 0).
  void GetClipRegion(VRegion& region) const;
  // Whether the rectangle plus the origin meets the clip.
  bool IsRectVisible(const VShape& shape) const;
  bool IsRectInClip(const VShape& shape) const { return IsRectVisible(shape); }
  // The same for ClipToViewShape's rectangle (without the scroll offsets).
  bool IsViewShapeVisible(const VView& view, const VShape* shape) const;
  bool IsFrameInClip(const VView& view, const VShape* shape) const { return IsViewShapeVisible(view, shape); }
  // Moves the rectangle by the origin.
  void LocalToPortRect(VRect& rect) const;
  // The off-screen offset of the current port in the attached one; (0, 0) on screen.
  void GetPortOrigin(int32_t& x, int32_t& y) const { x = fOffscreenX, y = fOffscreenY; }

  // Inverts in highlight mode: the highlight colour takes the place of the white background.
  void HiliteRect(int32_t x, int32_t y, int32_t width, int32_t height);
  void HiliteShapeRect(const VShape& shape);
  void HiliteRegion(VRegion& region);
  // Scrolls the shape's rectangle by (dx, dy) (taken as 16-bit), widened on the side the content
  // moves to so that it is not cut at the rectangle's edge; the uncovered part is erased.
  void ScrollRect(const VShape& shape, int32_t dx, int32_t dy);
  // The pixel at (x, y) plus the origin, packed; in a 1-bit port look colour 10 for a set pixel and
  // look colour 0 for a clear one. -1 when the port's pixels cannot be locked.
  int32_t GetPixel(int32_t x, int32_t y);
  // Clipped to the port's bounds less 15 pixels at the right and bottom; remembered (grow icon
  // pending) while drawing off-screen, for the variant that copies the image to draw it.
  void DrawGrowIcon();
  bool IsGrowIconPending() const { return fGrowIconPending; }
  void FrameOval(int32_t x, int32_t y, int32_t width, int32_t height);
  void FillOval(int32_t x, int32_t y, int32_t width, int32_t height);
  // Paints with look colour 0 behind look colour 2 in the dimmed pattern (F0 F0 F0 F0 0F 0F 0F
  // 0F); the painter's own colours and pattern stay.
  void FillShapeRectDimmed(int32_t x, int32_t y, int32_t width, int32_t height);

  // Draws the picture shape's data in its rectangle by its display mode: 1 and 3 (tiled) at the
  // top-left corner in the natural size, 2 centred, 4 scaled proportionally, 6 scaled
  // proportionally and centred, 5 stretched. The data gets its fix-up first; framework data is
  // drawn through its native picture. A picture of no width or height draws nothing.
  void DrawPicture(const VPicture& picture);

  // Draws the icon at its rectangle plus the origin, the port's colours set to look colours 10
  // (foreground) and 0 (background) meanwhile. Modes: 0 plain, 1 darkened, 2 dimmed (each channel
  // moves halfway to white), 3 the one-bit image alone in bit clear; others draw nothing, and so
  // does an icon missing any of its three images.
  void DrawIcon(const VIcon& icon, int16_t mode);
  void DrawIconDarkened(const VIcon& icon) { DrawIcon(icon, 1); }
  void DrawIconDimmed(const VIcon& icon) { DrawIcon(icon, 2); }
  void DrawIconDisabled(const VIcon& icon) { DrawIcon(icon, 2); }

  // Copies the source rectangle (plus this origin) of this port to the destination rectangle (plus
  // the destination's origin) of the destination painter's port, with the copy colours as the
  // port colours. Modes 0 to 7 are the transfer modes, 8 transparent, 10 blend by the blend weight;
  // other modes copy.
  void CopyBitsTo(const VShape& source, VPainter& destination, const VShape& destinationShape, int16_t mode);
  // Copies into the visible part of the view's window: the destination shape plus the view's
  // position (less its scroll offsets), with the window's clip set to the view's visible region
  // meanwhile. Modes as for CopyBitsTo; other modes go to QuickDraw unchanged. Nothing when the
  // view has no visible part.
  void CopyBitsToView(const VShape& source, const VView& view, const VShape& destinationShape, int16_t mode);
  // A picture recorder records the container's picture through DrawPicture in the shape; other
  // painters set the display mode on the container and let it draw itself in the shape plus the
  // origin.
  void DrawPictureContainer(VPictureContainer& container, const VShape& shape, int32_t displayMode);
  uint32_t GetCopyForeColor() const { return fCopyFore; }
  uint32_t GetCopyBackColor() const { return fCopyBack; }

  // Paints the area of same-coloured pixels connected (4 ways) to (x, y) plus the origin in the
  // colour, or in the pattern (colour on the copy background colour) when one is given.
  void FillSeed(int32_t x, int32_t y, uint32_t color, const uint8_t* pattern);

  // Inverts the region at its position plus the origin; the region is moved there and back by
  // exactly the same amounts.
  void InvertRegion(VRegion& region);

  void FillRect(int32_t x, int32_t y, int32_t width, int32_t height);
  // One-pixel outline in the pen colour.
  void FrameRect(int32_t x, int32_t y, int32_t width, int32_t height);

  // Moves the drawing origin by (dx, dy); PopOrigin goes back to the previous one.
  void PushOrigin(int32_t dx, int32_t dy);
  void PopOrigin();
  int32_t GetOriginX() const { return fOriginX; }
  int32_t GetOriginY() const { return fOriginY; }
  // The origin in the attached port's coordinates, also while drawing off-screen.
  void GetLocalOrigin(int32_t& x, int32_t& y) const {
    x = int32_t(int64_t(fOriginX) + fOffscreenX);
    y = int32_t(int64_t(fOriginY) + fOffscreenY);
  }
  // Narrows drawing to the rectangle (current coordinates) within the current clip.
  void PushClip(int32_t x, int32_t y, int32_t width, int32_t height);
  void PopClip();

  // Font n of the look; "Geneva" 9 plain when the look has none.
  void SetFontFromLook(int32_t index);
  void SetFont(const std::string& name, int16_t size, int16_t style);
  VLookFont GetFont() const { return VLookFont{fFontName, int16_t(fFontSize), int16_t(fStyle)}; }
  // Each change of name, size or style sets every text flag.
  void SetFontName(const std::string& name);
  void GetFontName(std::string& name) const { name = fFontName; }
  void SetFontSize(double size);
  double GetFontSize() const { return fFontSize; }
  void SetStyle(uint8_t style);
  void SetPlainStyle() { SetStyle(0); }
  uint8_t GetStyle() const { return fStyle; }
  void SetBold(bool on) { SetStyleBit(bold, on); }
  void SetItalic(bool on) { SetStyleBit(italic, on); }
  void SetUnderline(bool on) { SetStyleBit(underline, on); }
  void SetOutline(bool on) { SetStyleBit(outline, on); }
  void SetShadow(bool on) { SetStyleBit(shadow, on); }
  void SetCondensed(bool on) { SetStyleBit(condense, on); }
  void SetExtended(bool on) { SetStyleBit(extend, on); }
  bool IsBold() const { return (fStyle & bold) != 0; }
  bool IsItalic() const { return (fStyle & italic) != 0; }
  bool IsUnderlined() const { return (fStyle & underline) != 0; }
  bool IsOutlined() const { return (fStyle & outline) != 0; }
  bool IsCondensed() const { return (fStyle & condense) != 0; }
  bool IsExtended() const { return (fStyle & extend) != 0; }
  // Saves and restores font id, size and style.
  void PushFont();
  void PopFont();
  uint16_t GetTextFlags() const { return fTextFlags; }
  // Font buffers this painter has made so far.
  uint32_t GetFontBufferBuilds() const { return fFontBufferBuilds; }
  // Degrees, counter-clockwise; 0 draws unrotated.
  void SetTextAngle(float degrees) { fTextAngle = degrees; }
  float GetTextAngle() const { return fTextAngle; }
  bool GetUseATSUI() const { return fUseATSUI; }

  int16_t GetFontAscent();
  int16_t GetFontDescent();
  // Ascent, descent and leading.
  int16_t GetLineHeight();
  bool GetFontBufferFlag();
  double GetTextWidth(const VString& text);
  double MeasureText(const void* buffer, int32_t length, int16_t kind);
  double GetCharWidth(uint8_t character);
  double GetUniCharWidth(char16_t character);

  // The text position: x and the baseline y, in painter coordinates.
  void MoveTo(double x, double y) { fTextX = x, fTextY = y; }
  double GetTextX() const { return fTextX; }
  double GetTextY() const { return fTextY; }
  void PushTextPosition();
  void PopTextPosition();
  // Draws at the text position; an unrotated text advances it by its width.
  void DrawText(const VString& text);
  void DrawTextBytes(const void* buffer, int32_t length, int16_t kind);
  // Draws the text in the text colour with its baseline at (x, baseline).
  void DrawText(const VString& text, int32_t x, int32_t baseline);
  // Wrapped text in the box. Horizontal: 0 left, 1 and 3 centred, 2 right; vertical: 0 top, 1 and 3
  // centred, 2 bottom; other codes act as 0.
  void DrawTextBox(const VString& text, int16_t horizontal, int16_t vertical, int32_t x, int32_t y, int32_t width,
                   int32_t height, bool theme);
  void DrawTextBoxInShape(const VString& text, int16_t horizontal, int16_t vertical, const VShape& shape, bool theme);
  // TextEdit's text box in the port rectangle without erasing it; justification 0, 1 centre, -1
  // right; with rotate and an angle, the text is turned about the rectangle's top-left corner.
  void DrawTextInRect(const void* buffer, int32_t length, const Rect& rect, int16_t justification, bool rotate,
                      const Rect& clip);
  // The plain text block of DrawTextBox in painter coordinates: top and height.
  static void GetTextBlock(int16_t vertical, int32_t y, int32_t height, int32_t textWidth, int32_t width,
                           int32_t lineHeight, int32_t& top, int32_t& blockHeight);

  // Lets the look draw the part; without a look, fills the box with look colour 0, frames it with
  // look colour 10 and draws the label.
  void DrawLookBox(int16_t part, int16_t state, int32_t x, int32_t y, int32_t width, int32_t height,
                   const VString* label, intptr_t extra);

 protected:
  // For the variants that draw off-screen: the port drawing goes to, and the offset of its (0, 0)
  // in the attached port.
  void SetCurrentPort(CGrafPtr port) { fPort = port; }
  void SetOffscreenOffset(int32_t x, int32_t y) { fOffscreenX = x, fOffscreenY = y; }
  void SetGrowIconPending(bool pending) { fGrowIconPending = pending; }
  std::vector<uintptr_t>& OffscreenSaveStack() { return fOffscreenSaves; }
  // Picture recorders record text as QuickDraw text.
  void SetUseATSUI(bool use) { fUseATSUI = use; }
  // After the current port changed: both port colour caches unknown, every text flag set, every
  // pen state dirty.
  void ForgetPortState();
  void ApplyClip() const;
  // Carries the pending text state into the port: 1 font buffer, 2 port font (implies 1), 4 metrics
  // (implies 2).
  void ApplyTextState(uint16_t bits);

 private:
  void SetStyleBit(uint8_t bit, bool on) { SetStyle(on ? uint8_t(fStyle | bit) : uint8_t(fStyle & ~bit)); }
  int16_t LookUpFontId();
  // The text as system-set bytes.
  static std::string ToSystemBytes(const void* buffer, int32_t length, int16_t kind);
  static std::u16string ToUnits(const void* buffer, int32_t length, int16_t kind);
  double UnitsWidth(std::u16string_view units);
  // Draws the bytes into the rotation image and turns it onto the port; false when no image.
  bool DrawRotated(const std::string& bytes);
  // The clip, the whole text state and the text colour on the port (current) for a text box.
  void PrepareTextBox();
  // Wrapped lines of TextEdit's text box in the port rectangle; justification 0, 1 centre, -1 right.
  void TextBoxInRect(const std::string& bytes, const Rect& box, int16_t justification);
  static uint32_t Pack(uint8_t red, uint8_t green, uint8_t blue) {
    return uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16;
  }
  struct Box {
    int32_t left, top, right, bottom;  // port coordinates
  };
  // The rectangle in port coordinates, clipped to the current clip; false when nothing is left.
  bool ToPort(int32_t x, int32_t y, int32_t width, int32_t height, Box& box) const;
  // Carries the line state into the current port when needed.
  void ApplyLineState();
  void Segment(int64_t x1, int64_t y1, int64_t x2, int64_t y2);
  void ApplyFillState();
  void ApplyEraseState();
  // The rectangle of ClipToViewShape in port coordinates (unclamped); false without view services.
  bool ViewRect(const VView& view, const VShape* shape, bool scrolled, int64_t& left, int64_t& top, int64_t& right,
                int64_t& bottom) const;
  void SetClipBox(int64_t left, int64_t top, int64_t right, int64_t bottom, bool intersect);
  // Sets the clip to the region moved by (dx, dy), cut by the current clip when asked.
  void SetClipRgn(RgnHandle region, int64_t dx, int64_t dy, bool intersect);
  // The clip as a new region in port coordinates (null when memory runs out); the caller disposes it.
  RgnHandle NewClipRgn() const;
  // Whether the port rectangle (unclamped) meets the clip.
  bool BoxMeetsClip(int64_t left, int64_t top, int64_t right, int64_t bottom) const;
  void DropClipRgn();
  // The rectangle plus the origin, clamped to 16 bits; false when it is empty.
  bool PortRect(int32_t x, int32_t y, int32_t width, int32_t height, Rect& out) const;
  void ApplyFont();

  CGrafPtr fPort;
  CGrafPtr fAttachedPort = nullptr;
  CGrafPtr fRestorePort = nullptr;  // the port whose clip, colours and text come back at the end
  uint32_t fSerial = 0;
  std::vector<uintptr_t> fOffscreenSaves;
  int32_t fOffscreenX = 0, fOffscreenY = 0;
  uint8_t fLineDash = 0;
  bool fGrowIconPending = false;
  RgnHandle fSavedClip = nullptr;
  RGBColor fSavedFore{};
  std::string fSavedFamily;
  int16_t fSavedSize = 12, fSavedFace = 0, fSavedMode = 0;
  int16_t fLookId = 5;
  double fLineWidth = 1.0;
  Pattern fLinePattern{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
  Pattern fFillPattern{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
  int16_t fDrawingMode = 0;
  bool fLineDirty = true;
  bool fFillDirty = true;
  uint32_t fPortFore = 0xFFFFFFFF;  // the colour the painter last set on the port; unknown
  bool fPenChanged = false;          // the pen is put back to normal at the end
  int32_t fBeginDrawCount = 0;
  bool fUseLookDefaults = false;
  bool fEraseDirty = true;
  uint32_t fBack = 0xFFFFFFFF;
  uint32_t fPortBack = 0xFFFFFFFF;
  int16_t fTextMode = 0;
  // A saved clip: the port's clip region, the painter's clip box and its region (or null).
  struct SavedClip {
    RgnHandle port;
    Box box;
    RgnHandle region;
  };
  std::vector<SavedClip> fSavedClips;
  uint32_t fCopyFore = 0;
  uint32_t fCopyBack = 0xFFFFFF;
  uint8_t fBlendWeight = 0x80;
  uint32_t fFill = 0xFFFFFFFF;
  uint32_t fPen = 0;
  uint32_t fText = 0;
  int32_t fOriginX = 0;
  int32_t fOriginY = 0;
  std::vector<int32_t> fOrigins;  // pairs pushed by PushOrigin
  // The clip: the box, cut by the region (port coordinates) when there is one.
  Box fClip{-32767, -32767, 32767, 32767};
  RgnHandle fClipRgn = nullptr;
  std::vector<std::pair<Box, RgnHandle>> fClips;
  // Text state.
  std::string fFontName = "Geneva";
  int16_t fFontId = -1;
  uint8_t fStyle = 0;
  double fFontSize = -1.0;
  std::unique_ptr<VFontBuffer> fFontBuffer;
  uint16_t fTextFlags = kTextAllFlags;
  uint32_t fFontBufferBuilds = 0;
  double fTextX = 0, fTextY = 0;
  float fTextAngle = 0;
  bool fUseATSUI = true;
  std::vector<double> fFontStack;
  std::vector<int32_t> fTextPositions;
};

}  // namespace oldmosa
