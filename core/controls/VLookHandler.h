// The look handlers of the graphics layer as the core classes use them: seven handlers made
// at start-up with the line-dash list, asked for their theme colours, fonts and look parts,
// all destroyed at shutdown. The graphics layer installs the real handlers through a factory;
// without one every look is a headless handler with the built-in colours, no theme font and
// plain check boxes and list cells.
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/memory/VObject.h"

namespace oldmosa {

class VPainter;
class VString;

// Look numbers: 1 Mac, 2 and 3 Windows, 4 to 6 Mac themes, 7 printing.
constexpr int32_t kLookCount = 7;

// Look parts and states the older views draw with.
enum : int16_t {
  kLookPartListCell = 3,
  kLookPartCheckBox = 13,
  kLookStateSelected = -100,
};

class VLookHandler : public VObject {
 public:
  explicit VLookHandler(int32_t number) : fNumber(number) {}
  ~VLookHandler() override;

  int32_t GetNumber() const { return fNumber; }
  // Theme colour of the index, packed 0x00BBGGRR.
  virtual uint32_t GetThemeColor(int32_t index) = 0;
  // Theme font: port or frame, font selector, name (length-prefixed), out size, style, flags.
  virtual bool GetThemeFont(void* portOrFrame, int32_t selector, uint8_t* name, int16_t* size, int16_t* style,
                            int32_t* flags) = 0;
  // Draws the part in the state inside the rectangle (the painter's coordinates), with the label
  // when one is given; false when this look does not draw the part.
  virtual bool DrawPart(VPainter& /*painter*/, int16_t /*part*/, int16_t /*state*/, int32_t /*x*/, int32_t /*y*/,
                        int32_t /*width*/, int32_t /*height*/, const VString* /*label*/, int32_t /*extra*/) {
    return false;
  }

 private:
  int32_t fNumber;
};

// A look without theme: the built-in colour table, no theme font, check boxes as framed squares
// (filled inside when checked) and list cells (selected ones in dark grey with white text); other
// parts are left to the painter.
class VHeadlessLookHandler : public VLookHandler {
 public:
  // Side of a check box's square.
  static constexpr int32_t kCheckBoxSize = 11;

  using VLookHandler::VLookHandler;
  uint32_t GetThemeColor(int32_t index) override;
  bool GetThemeFont(void*, int32_t, uint8_t*, int16_t*, int16_t*, int32_t*) override { return false; }
  bool DrawPart(VPainter& painter, int16_t part, int16_t state, int32_t x, int32_t y, int32_t width, int32_t height,
                const VString* label, int32_t extra) override;

  // Where the check box of a cell goes: 4 pixels in from the left, centred vertically.
  static void CheckBoxRect(int32_t x, int32_t y, int32_t height, int32_t& boxX, int32_t& boxY);
};

// The library's line-dash patterns: each a run of on and off lengths.
class VLineDashList : public VObject {
 public:
  ~VLineDashList() override;
  int32_t Count() const { return int32_t(fPatterns.size()); }
  std::vector<std::vector<uint8_t>> fPatterns;
};

// What start-up makes and shutdown destroys.
struct VLookHandlerTable {
  VLookHandler* handlers[kLookCount] = {};
  VLineDashList* lineDashes = nullptr;
  std::vector<VObject*> objects;   // empty at start-up; owned
  VObject* offscreen = nullptr;    // made by the graphics layer when needed; owned
  VObject* patterns = nullptr;     // likewise
};

// The table (null before start-up and after shutdown).
extern VLookHandlerTable* gLookHandlers;

// Makes handler `number` (1 to 7); null leaves a headless handler in that place.
using LookHandlerFactory = VLookHandler* (*)(int32_t number);
void SetLookHandlerFactory(LookHandlerFactory factory);

// Makes the line-dash list, the seven handlers and an empty object list; nothing when made.
void CreateLookHandlers();
// Destroys the line-dash list, the handlers, the offscreen world and the pattern list.
void DestroyLookHandlers();

// The handler of the current look, null when no look is current (the headless default).
VLookHandler* CurrentLookHandler();
// Makes look n (1 to 7) current; any other number leaves no current look.
void SetCurrentLookNumber(int32_t number);
int32_t GetCurrentLookNumber();

}  // namespace oldmosa
