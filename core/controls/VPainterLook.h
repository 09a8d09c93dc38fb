// What a painter asks of its look: numbered colours and fonts, and the drawing of look parts
// (13 check box, 3 list cell...). Stand-in interface until the controls subsystem's look handlers
// take its place.
#pragma once

#include <cstdint>
#include <string>

#include "core/base/memory/VObject.h"

namespace oldmosa {

class VPainter;
class VString;

struct VLookFont {
  std::string name;
  int16_t size = 0;
  int16_t style = 0;  // QuickDraw face bits
};

// Look parts and states the older views draw with.
enum : int16_t {
  kLookPartListCell = 3,
  kLookPartCheckBox = 13,
  kLookStateSelected = -100,
};

class VPainterLook : public VObject {
 public:
  ~VPainterLook() override = default;
  // Colour n packed 0x00BBGGRR.
  virtual uint32_t GetColor(int32_t index) const = 0;
  // Font n; false when the look has none.
  virtual bool GetFont(int32_t index, VLookFont& font) const = 0;
  // Draws the part in the state inside the rectangle (the painter's coordinates), with the label
  // when one is given.
  virtual void DrawPart(VPainter& painter, int16_t part, int16_t state, int32_t x, int32_t y, int32_t width,
                        int32_t height, const VString* label, int32_t extra) = 0;
};

}  // namespace oldmosa
