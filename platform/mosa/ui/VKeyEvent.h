// The framework's key event: key code, modifier bits and the text typed.
// Not emulated: the event's window, time stamps and dispatching.
#pragma once

#include <cstdint>

#include "platform/mosa/core/VString.h"

namespace mosa {

// Modifier bits: 1 command, 2 shift, 4 caps lock, 8 option, 16 control.
enum : uint32_t { MODIFIER_COMMAND = 1, MODIFIER_SHIFT = 2, MODIFIER_CAPS = 4, MODIFIER_OPTION = 8, MODIFIER_CONTROL = 16 };

struct VKeyEvent {
  int32_t keyCode = 0;     // 8 backspace, 13 return, 37..40 arrows, 112.. F1; 0 for text keys
  uint32_t modifiers = 0;
  bool isTextInput = false;
  VString text;
  bool isRepeat = false;  // a key repeat rather than a key down
  uint32_t when = 0;      // ticks
};

}  // namespace mosa
