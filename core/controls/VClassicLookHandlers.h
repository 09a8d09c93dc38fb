// The classic look handlers: Windows (with bitmaps for check boxes, radio buttons and scroll
// arrows), the printer look (no bitmaps, drawn glyphs, no highlight colour) and the classic Mac
// look (its own arrows, otherwise drawn as the printer look).
#pragma once

#include "core/controls/VLookHandler.h"

namespace oldmosa {

class VIcon;
class LookPen;
struct LookRect;

// The system highlight colour packed 0x00BBGGRR (high byte of each 16-bit component).
uint32_t GetSystemHiliteColor();

class VClassicLookHandler : public VLookHandler {
 public:
  enum class Style { kWindows, kPrinter, kMac };
  bool DrawPart(VPainter& painter, int16_t part, int16_t state, int32_t x, int32_t y, int32_t width, int32_t height,
                const VString* text, intptr_t extra) override;

 protected:
  explicit VClassicLookHandler(Style style) : fStyle(style) {}
  // The arrow bitmap of part 26 to 30 (Windows and Mac); null for the printer.
  virtual VIcon* ArrowBitmap(int16_t part) { return nullptr; }
  // The check-box (13) or radio (12) bitmap of the state; null for the printer and Mac.
  virtual VIcon* ButtonBitmap(int16_t part, int16_t state) { return nullptr; }

 private:
  void DrawButtonFace(LookPen& pen, int16_t part, int16_t state, const LookRect& r, const VString* text);
  void DrawButtonText(LookPen& pen, int16_t state, const LookRect& r, const VString* text);
  void DrawCheck(LookPen& pen, int16_t part, int16_t state, const LookRect& r, const VString* text);
  void DrawArrow(LookPen& pen, int16_t part, int16_t state, const LookRect& r);
  void DrawHeader(LookPen& pen, int16_t state, const LookRect& r, intptr_t extra);

  Style fStyle;
};

class VWinLookHandler : public VClassicLookHandler {
 public:
  VWinLookHandler() : VClassicLookHandler(Style::kWindows) {}
  ~VWinLookHandler() override;
  uint32_t GetColor(int32_t index) override;
  bool GetFont(void* port, int32_t index, uint8_t* name, int16_t* size, uint8_t* bold, uint8_t* italic) override;
  int32_t GetMetric(int32_t index) override;

 protected:
  VIcon* ArrowBitmap(int16_t part) override;
  VIcon* ButtonBitmap(int16_t part, int16_t state) override;

 private:
  VIcon* fArrows[4] = {};   // left, right, top, bottom
  VIcon* fChecks[9] = {};   // by state suffix
  VIcon* fRadios[9] = {};
};

class VPrintLookHandler : public VClassicLookHandler {
 public:
  VPrintLookHandler() : VClassicLookHandler(Style::kPrinter) {}
  uint32_t GetColor(int32_t index) override;
  bool GetFont(void* port, int32_t index, uint8_t* name, int16_t* size, uint8_t* bold, uint8_t* italic) override;
  int32_t GetMetric(int32_t index) override;
};

class VMacLookHandler : public VClassicLookHandler {
 public:
  VMacLookHandler() : VClassicLookHandler(Style::kMac) {}
  ~VMacLookHandler() override;
  uint32_t GetColor(int32_t index) override;
  bool GetFont(void* port, int32_t index, uint8_t* name, int16_t* size, uint8_t* bold, uint8_t* italic) override;
  int32_t GetMetric(int32_t index) override;

 protected:
  VIcon* ArrowBitmap(int16_t part) override;

 private:
  VIcon* fArrows[4] = {};
};

// Shared by the handlers: font n of the system (id 0) or application (id 1) font family.
void SetLookFont(int16_t familyId, int16_t size, bool bold, uint8_t* name, int16_t* outSize, uint8_t* outBold,
                 uint8_t* outItalic);
void SetLookFontName(const char* family, int16_t size, uint8_t* name, int16_t* outSize, uint8_t* outBold,
                     uint8_t* outItalic);
// The grey ramp and pure colours of indexes 0 to 16, shared by every handler.
bool CommonLookColor(int32_t index, uint32_t& color);

}  // namespace oldmosa
