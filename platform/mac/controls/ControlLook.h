// Geometry and drawing of the stand-in controls: one description for hit tests and pictures.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/wm/Geometry.h"

namespace gfx {
class Canvas;
}

namespace mac {

enum class ControlKind { kPushButton, kScrollBar, kPopupButton };

struct ControlState {
  ControlKind kind = ControlKind::kPushButton;
  wm::Rect bounds;  // port coordinates
  int32_t value = 0, minimum = 0, maximum = 0, viewSize = 0;
  std::u16string title;
  bool enabled = true;
  bool isDefault = false;
  int16_t pressedPart = 0;  // part drawn pressed (0 none)
};

// Scroll bars: arrows of the bar's thickness at both ends, the thumb in the track between.
struct ScrollBarGeometry {
  bool vertical = true;
  wm::Rect upArrow, downArrow, track, thumb;  // thumb empty when the bar has no range
};
ScrollBarGeometry ComputeScrollBarGeometry(const ControlState& c);
// The value for a thumb whose leading edge is at `offset` pixels into the track.
int32_t ScrollBarValueForThumbOffset(const ControlState& c, int32_t offset);

int16_t HitTestControl(const ControlState& c, wm::Point local);
void DrawControl(gfx::Canvas& canvas, const ControlState& c);

// A theme module may take over both drawing and hit testing (they must share its geometry);
// null hooks restore the built-in look.
struct ControlLookHooks {
  std::function<void(gfx::Canvas&, const ControlState&)> draw;
  std::function<int16_t(const ControlState&, wm::Point)> hitTest;
};
void SetControlLookHooks(ControlLookHooks hooks);

}  // namespace mac

namespace mac {
// Drops the controls of a window that is being disposed.
void ForgetControlsOfWindow(uint32_t windowId);
}  // namespace mac
