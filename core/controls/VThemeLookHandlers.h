// The native look: the theme handler draws what the system's theme drawing can draw, through a
// drawing context that brackets each theme call, and falls back on its embedded Cop handler (the
// program's own drawing in the style of the classic appearance) for everything else.
#pragma once

#include "core/controls/VClassicLookHandlers.h"
#include "platform/mac/controls/Appearance.h"
#include "platform/mac/controls/ThemeDrawingState.h"
#include "platform/mac/quickdraw/QuickDraw.h"

namespace oldmosa {

// Whether the appearance services are present with version 0x0110 or later.
bool IsAppearanceAtLeast110();

class VCopLookHandler : public VClassicLookHandler {
 public:
  VCopLookHandler();
  ~VCopLookHandler() override;
  bool DrawPart(VPainter& painter, int16_t part, int16_t state, int32_t x, int32_t y, int32_t width, int32_t height,
                const VString* text, intptr_t extra) override;
  uint32_t GetColor(int32_t index) override;
  bool GetFont(void* port, int32_t index, uint8_t* name, int16_t* size, uint8_t* bold, uint8_t* italic) override;
  int32_t GetMetric(int32_t index) override;
  bool HasAppearance() const { return fAppearance; }

  // The accent colour table is read once per run; tests read it again.
  static void ForgetAccentColors();

 protected:
  VIcon* ArrowBitmap(int16_t part) override;
  VIcon* ButtonBitmap(int16_t part, int16_t state) override;

 private:
  VIcon* fChecks[9] = {};
  VIcon* fRadios[9] = {};
  VIcon* fArrowBottom = nullptr;
  bool fAppearance = false;
};

// Brackets one theme call: the painter's port current, the theme state saved, and an off-screen
// world in between when the port records a picture or prints.
class VMacThemeDrawContext {
 public:
  VMacThemeDrawContext() = default;
  virtual ~VMacThemeDrawContext();
  void Begin(VPainter& painter, const Rect& rect);
  void End();
  bool IsActive() const { return fActive != 0; }
  bool IsOffscreen() const { return fOffscreen != nullptr; }
  int16_t GetDepth() const { return fDepth; }

 private:
  int32_t fActive = 0;
  CGrafPtr fSavedPort = nullptr;
  CGrafPtr fSavedWorld = nullptr;
  ThemeDrawingState fSavedState = nullptr;
  int16_t fDepth = 32;
  CGrafPtr fOffscreen = nullptr;
  Rect fRect{};
  RgnHandle fSavedClip = nullptr;  // the port's clip, while the painter's is in force
};

// Puts the painter's clip on its port (theme calls draw straight into it) and the port's own back.
class VThemeClipScope {
 public:
  explicit VThemeClipScope(VPainter& painter);
  ~VThemeClipScope();
  VThemeClipScope(const VThemeClipScope&) = delete;
  VThemeClipScope& operator=(const VThemeClipScope&) = delete;

 private:
  CGrafPtr fPort = nullptr;
  RgnHandle fSaved = nullptr;
};

class VMacThemeLookHandler : public VLookHandler {
 public:
  VMacThemeLookHandler();
  ~VMacThemeLookHandler() override;
  bool DrawPart(VPainter& painter, int16_t part, int16_t state, int32_t x, int32_t y, int32_t width, int32_t height,
                const VString* text, intptr_t extra) override;
  uint32_t GetColor(int32_t index) override;
  bool GetFont(void* port, int32_t index, uint8_t* name, int16_t* size, uint8_t* bold, uint8_t* italic) override;
  int32_t GetMetric(int32_t index) override;

  VCopLookHandler& GetCop() { return fCop; }
  bool HasAppearance() const { return fAppearance; }
  // The QuickDraw rectangle of (x, y, w, h) in the painter's port.
  static Rect MakePortRect(VPainter& painter, int32_t x, int32_t y, int32_t w, int32_t h);

 private:
  void DrawScrollBar(VPainter& painter, int16_t state, const Rect& p, int32_t w, int32_t h, intptr_t extra);
  void DrawCheck(VPainter& painter, int16_t part, int16_t state, int32_t x, int32_t y, int32_t w, int32_t h,
                 const Rect& p, const VString* text);
  void DrawMenu(VPainter& painter, int16_t part, int16_t state, int32_t x, int32_t y, int32_t w, int32_t h,
                const Rect& p, const VString* text, intptr_t extra);

  VIcon* fArrowBottom = nullptr;
  bool fAppearance = false;
  VCopLookHandler fCop;
  VMacThemeDrawContext fContext;
  // Copies the label rectangle the system reports into the rectangle given as user data.
  ThemeButtonDrawProcPtr fLabelProc = nullptr;
  // Erases nothing: a disclosure triangle draws over what lies below.
  ThemeEraseProcPtr fEraseProc = nullptr;
};

}  // namespace oldmosa
