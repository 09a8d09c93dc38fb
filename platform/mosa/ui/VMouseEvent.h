// The framework's mouse and wheel events: where, which modifiers, which button.
// Not emulated: the event's window, time stamps and dispatching.
#pragma once

#include <cstdint>

namespace mosa {

struct VMouseEvent {
  enum Kind : int32_t { kMouseDown = 1, kMouseUp = 2, kMouseMoved = 3 };
  Kind kind = kMouseDown;
  int32_t x = 0;  // global coordinates
  int32_t y = 0;
  uint32_t modifiers = 0;  // the VKeyEvent modifier bits
  int32_t button = 1;
  int32_t clickCount = 1;
  // The click opens a contextual menu.
  bool contextual = false;
};

struct VWheelEvent {
  int32_t x = 0;
  int32_t y = 0;
  uint32_t modifiers = 0;
  int32_t delta = 0;
  // false: the vertical axis.
  bool horizontal = false;
};

}  // namespace mosa
