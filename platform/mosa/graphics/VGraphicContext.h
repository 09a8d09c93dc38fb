// Graphic contexts of the framework: colours, lines, patterns, shapes, clipping, fonts and text boxes
// drawn with Cairo into a QuickDraw port's own pixels, a bitmap of their own or a given Cairo context
// (a PDF page). Coordinates are floating point, y downwards.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Surface.h"
#include "platform/gfx/TextEngine.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/graphics/VFont.h"
#include "platform/mosa/graphics/VGraphicShapes.h"
#include "platform/mosa/graphics/VGraphicTypes.h"
#include "platform/mosa/graphics/VPictureQDBridgeBase.h"

namespace mosa {

// The native context behind a graphic context.
using ContextRef = cairo_t*;

// Text alignment: AL_LEFT, AL_CENTER, AL_RIGHT horizontally (AL_JUST draws as AL_LEFT), AL_TOP,
// AL_CENTER, AL_BOTTOM vertically; AL_DEFAULT is left or top.
using AlignStyle = int16_t;
enum : AlignStyle { AL_DEFAULT = 0, AL_LEFT = 1, AL_CENTER = 2, AL_RIGHT = 3, AL_JUST = 4, AL_TOP = 5, AL_BOTTOM = 6 };

// Text box layout flags.
using TextLayoutMode = uint32_t;
enum : TextLayoutMode {
  TLM_NORMAL = 0,
  TLM_DONT_WRAP = 1,                     // one line: line breaks become spaces, nothing wraps
  TLM_TRUNCATE_END_IF_NECESSARY = 2,     // a line wider than the box ends with an ellipsis
  TLM_TRUNCATE_MIDDLE_IF_NECESSARY = 4,  // a line wider than the box loses its middle
};

enum CapStyle : int16_t { CS_BUTT = 0, CS_ROUND = 1, CS_SQUARE = 2 };
enum JoinStyle : int16_t { JS_MITER = 0, JS_ROUND = 1, JS_BEVEL = 2 };

class VGraphicContext : public VObject, public IRefCountable {
 public:
  // One clip: a rectangle, a region or a path; the clip is the intersection of its items.
  struct ClipItem {
    enum class Kind { kRect, kRegion, kPath } kind;
    VRect rect;
    VRegion region;
    VGraphicPath path;
  };
  using ClipState = std::vector<ClipItem>;

  ~VGraphicContext() override;
  VGraphicContext(const VGraphicContext&) = delete;
  VGraphicContext& operator=(const VGraphicContext&) = delete;

  // --- Native context -------------------------------------------------------------------------------
  ContextRef GetParentContext() const { return fCr; }
  // The native context ready for drawing of the caller's own: pixels shared with QuickDraw are taken
  // over, the context's clip is set. Pairs with EndUsingParentContext (which hands the pixels back).
  ContextRef BeginUsingParentContext();
  void EndUsingParentContext();
  bool IsPrinting() const { return fPrinting; }
  const VRect& GetBounds() const { return fBounds; }

  // --- Colours and lines -----------------------------------------------------------------------------
  void SetFillColor(const VColor& c) { fState.fill = c; }
  void SetLineColor(const VColor& c) { fState.line = c; }
  void SetTextColor(const VColor& c) { fState.text = c; }
  const VColor& GetFillColor() const { return fState.fill; }
  const VColor& GetLineColor() const { return fState.line; }
  const VColor& GetTextColor() const { return fState.text; }
  void SetLineWidth(float width) { fState.lineWidth = width > 0 ? width : 0; }
  float GetLineWidth() const { return fState.lineWidth; }
  // Hairlines are one pixel wide whatever the line width.
  void SetHairline(bool on) { fState.hairline = on; }
  bool GetHairline() const { return fState.hairline; }
  void SetLineCap(CapStyle cap) { fState.cap = cap; }
  CapStyle GetLineCap() const { return fState.cap; }
  void SetLineJoin(JoinStyle join) { fState.join = join; }
  JoinStyle GetLineJoin() const { return fState.join; }
  void SetLineStyle(CapStyle cap, JoinStyle join) { fState.cap = cap, fState.join = join; }
  // Standard patterns by number: lines 1000 solid, 1003 and 1004 dotted, 15 grey; fills 0 solid, 2
  // grey. Unknown numbers are solid.
  void SetLineStdPattern(int16_t id) { fState.linePattern = VPattern::LineStd(id); }
  void SetFillStdPattern(int16_t id) { fState.fillPattern = VPattern::FillStd(id); }
  void SetLinePattern(const VPattern& p) { fState.linePattern = p; }
  void SetFillPattern(const VPattern& p) { fState.fillPattern = p; }
  // Dashes and gaps (lengths in context units); an empty list draws solid.
  void SetLineDashPattern(float offset, const std::vector<float>& dashes) {
    fState.linePattern = VPattern::Dashes(offset, dashes);
  }
  const VPattern& GetLinePattern() const { return fState.linePattern; }
  const VPattern& GetFillPattern() const { return fState.fillPattern; }

  // --- Shapes: Frame strokes, Fill fills, Draw fills then strokes --------------------------------------
  void FrameRect(const VRect& r);
  void FillRect(const VRect& r);
  void DrawRect(const VRect& r);
  void FrameRoundRect(const VRect& r, float ovalWidth, float ovalHeight);
  void FillRoundRect(const VRect& r, float ovalWidth, float ovalHeight);
  void DrawRoundRect(const VRect& r, float ovalWidth, float ovalHeight);
  void FrameOval(const VRect& r);
  void FillOval(const VRect& r);
  void DrawOval(const VRect& r);
  // Arcs of the oval in r, angles in degrees from 3 o'clock, clockwise; filled arcs are pie slices.
  void FrameArc(const VRect& r, float startDeg, float endDeg);
  void FillArc(const VRect& r, float startDeg, float endDeg);
  void DrawArc(const VRect& r, float startDeg, float endDeg);
  void FramePolygon(const VPolygon& p);
  void FillPolygon(const VPolygon& p);
  void DrawPolygon(const VPolygon& p);
  void FramePath(const VGraphicPath& p);
  void FillPath(const VGraphicPath& p);
  void DrawPath(const VGraphicPath& p);
  void FillRegion(const VRegion& r);
  void DrawLine(const VPoint& from, const VPoint& to);
  void DrawLine(float x1, float y1, float x2, float y2) { DrawLine(VPoint(x1, y1), VPoint(x2, y2)); }
  // Connected lines through the points, not closed.
  void DrawLines(const VPolygon& p);

  // --- State ---------------------------------------------------------------------------------------------
  // Saves every setting (colours, lines, patterns, anti-aliasing, font, clip); restores nest. A
  // restore without a save is ignored.
  void SaveContext();
  void RestoreContext();
  size_t GetSaveDepth() const { return fSaved.size(); }

  // Clipping narrows the present clip.
  void ClipRect(const VRect& r);
  void ClipRegion(const VRegion& r);
  void ClipPath(const VGraphicPath& p);
  const ClipState& GetClip() const { return fState.clip; }
  void SetClip(ClipState clip) { fState.clip = std::move(clip); }

  // Anti-aliasing off means crisp edges: strokes of odd width land on pixel centres and frames of
  // rectangles lie inside them.
  void EnableAntiAliasing() { fState.antiAliasing = true; }
  void DisableAntiAliasing() { fState.antiAliasing = false; }
  void SetAntiAliasing(bool on) { fState.antiAliasing = on; }
  bool IsAntiAliasingEnabled() const { return fState.antiAliasing; }

  // --- Fonts and text ---------------------------------------------------------------------------------
  // Sets the font (retained) at its size times scale; null restores the standard font.
  void SetFont(VFont* font, float scale = 1);
  // The context's font, retained for the caller.
  VFont* RetainFont() const;
  float GetLineHeight() const;
  void SetTextEngine(gfx::TextEngine* engine) { fEngine = engine; }
  gfx::TextEngine& GetTextEngine() const { return fEngine ? *fEngine : gfx::defaultTextEngine(); }
  float GetTextWidth(const VString& text) const;
  // Draws the text in the box with the text colour, clipped to the box.
  void DrawTextBox(const VString& text, AlignStyle hAlign, AlignStyle vAlign, const VRect& box,
                   TextLayoutMode mode = TLM_NORMAL);
  // Size of the text laid out as DrawTextBox would lay it out: ioBounds.width is the width limit (0 or
  // less for none); width and height come back as the widest line and the lines' height.
  void GetTextBoxBounds(const VString& text, VRect& ioBounds, TextLayoutMode mode = TLM_NORMAL) const;

 protected:
  // cr is adopted; surface (may be null) is the pixel buffer shared with other drawing layers.
  VGraphicContext(cairo_t* cr, gfx::Surface* surface, const VRect& bounds, bool printing);
  // Translation and clip to apply under the context's own (a port's origin and drawable region).
  virtual void ApplyBase(cairo_t* cr);
  // Called before each drawing: a kind whose pixels can move (a resized window) follows them here.
  virtual void Refresh() {}

  cairo_t* fCr;
  gfx::Surface* fSurface;
  VRect fBounds;
  bool fPrinting;

 private:
  struct State {
    VColor fill{255, 255, 255, 255};
    VColor line{0, 0, 0, 255};
    VColor text{0, 0, 0, 255};
    float lineWidth = 1;
    bool hairline = false;
    CapStyle cap = CS_BUTT;
    JoinStyle join = JS_MITER;
    VPattern linePattern = VPattern::LineStd(kPAT_LINE_PLAIN);
    VPattern fillPattern = VPattern::FillStd(kPAT_FILL_PLAIN);
    bool antiAliasing = true;
    VRefPtr<VFont> font;
    ClipState clip;
  };
  struct Line {
    std::u16string text;
    float width;
  };
  enum class PaintMode { kFill, kFrame, kDraw };

  bool Begin();
  void End();
  void ApplyClip(cairo_t* cr, const ClipState& clip);
  float StrokeWidth() const { return fState.hairline ? 1 : fState.lineWidth; }
  void SetSource(const VColor& c, const VPattern& pattern);
  void SetUpStroke();
  void Paint(PaintMode how, const std::function<void(bool forStroke)>& path);
  VRect ShapeBox(const VRect& r, bool forStroke) const;
  void DrawArcShape(const VRect& r, float startDeg, float endDeg, PaintMode how);
  void AddPolygon(const VPolygon& p, bool forStroke, bool close);
  float Snap(float c) const;
  gfx::FontRequest Request() const;
  std::vector<Line> Layout(const VString& text, float widthLimit, TextLayoutMode mode) const;
  // s cut to width with an ellipsis; full is the width of all of s.
  std::u16string Truncate(std::u16string_view s, float full, float width, bool middle) const;

  int fUseDepth = 0;
  gfx::TextEngine* fEngine = nullptr;
  State fState;
  std::vector<State> fSaved;
};

// Sets anti-aliasing and puts the former setting back at the end of the scope; holds a reference to
// the context meanwhile (the _NoRetain form does not).
class StSetAntiAliasing {
 public:
  StSetAntiAliasing(VGraphicContext* context, bool on);
  ~StSetAntiAliasing();
  StSetAntiAliasing(const StSetAntiAliasing&) = delete;
  StSetAntiAliasing& operator=(const StSetAntiAliasing&) = delete;

 private:
  VRefPtr<VGraphicContext> fContext;
  bool fFormer = true;
};

class StSetAntiAliasing_NoRetain {
 public:
  StSetAntiAliasing_NoRetain(VGraphicContext* context, bool on);
  ~StSetAntiAliasing_NoRetain();
  StSetAntiAliasing_NoRetain(const StSetAntiAliasing_NoRetain&) = delete;
  StSetAntiAliasing_NoRetain& operator=(const StSetAntiAliasing_NoRetain&) = delete;

 private:
  VGraphicContext* fContext;
  bool fFormer = true;
};

// Narrows the clip to a rectangle, region or path and puts the former clip back at the end of the scope.
class StSetClipping {
 public:
  StSetClipping(VGraphicContext* context, const VRect& r);
  StSetClipping(VGraphicContext* context, const VRegion& r);
  StSetClipping(VGraphicContext* context, const VGraphicPath& p);
  ~StSetClipping();
  StSetClipping(const StSetClipping&) = delete;
  StSetClipping& operator=(const StSetClipping&) = delete;

 private:
  VGraphicContext* fContext;
  VGraphicContext::ClipState fFormer;
};

// A context on an existing native context, or on a QuickDraw port's own pixels: QuickDraw and the
// context then draw into one buffer, in the port's local coordinates, within its clip. The port or
// native context must outlive the graphic context.
class VMacQuartzGraphicContext : public VGraphicContext {
 public:
  // The context is referenced (not destroyed with this one); bounds clip the drawing.
  VMacQuartzGraphicContext(ContextRef context, const VRect& bounds, bool printing = false);
  // Bounds are relative to the port's top-left pixel. Print ports are not built yet: printing only
  // marks the context as printing.
  VMacQuartzGraphicContext(const VMacQDPort& port, const VRect& bounds, bool printing = false);
  // Null when the port has no pixels.
  static VMacQuartzGraphicContext* Create(CGrafPtr port, bool printing = false);

 protected:
  void ApplyBase(cairo_t* cr) override;
  void Refresh() override;

 private:
  bool Attach();
  CGrafPtr fPort = nullptr;
};

// A context on a transparent bitmap of its own whose top-left pixel is the bounds' top-left.
class VMacQuartzBitmapContext : public VGraphicContext {
 public:
  VMacQuartzBitmapContext();
  ~VMacQuartzBitmapContext() override;
  // Makes the bitmap; false when the bounds are empty or too large.
  bool Init(const VRect& bounds);
  gfx::Surface* GetSurface() const { return fOwned.get(); }

 protected:
  void ApplyBase(cairo_t* cr) override;

 private:
  std::unique_ptr<gfx::Surface> fOwned;
};

}  // namespace mosa
