// A plain deterministic look for the older views: the library's built-in colours, no fonts of
// its own, check boxes as framed squares (filled inside when checked) and list cells (selected
// ones in dark grey with white text). Stand-in until the controls subsystem's look handlers exist.
#pragma once

#include "core/controls/VPainterLook.h"

namespace oldmosa {

class VBasicLook : public VPainterLook {
 public:
  // Side of a check box's square.
  static constexpr int32_t kCheckBoxSize = 11;

  uint32_t GetColor(int32_t index) const override;
  bool GetFont(int32_t index, VLookFont& font) const override;
  void DrawPart(VPainter& painter, int16_t part, int16_t state, int32_t x, int32_t y, int32_t width,
                int32_t height, const VString* label, int32_t extra) override;

  // Where the check box of a cell goes: 4 pixels in from the left, centred vertically.
  static void CheckBoxRect(int32_t x, int32_t y, int32_t height, int32_t& boxX, int32_t& boxY);
};

}  // namespace oldmosa
