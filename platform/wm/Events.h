// Event records, kinds, masks and modifier bits as the classic toolbox numbers them.
#pragma once

#include <cstdint>

#include "platform/wm/Geometry.h"

namespace wm {

enum EventKind : int16_t {
  kNullEvent = 0,
  kMouseDown = 1,
  kMouseUp = 2,
  kKeyDown = 3,
  kKeyUp = 4,
  kAutoKey = 5,
  kUpdateEvent = 6,
  kActivateEvent = 8,
  kOSEvent = 15,
  kHighLevelEvent = 23,
  kWheelEvent = 39,  // the program's own kind for wheel turns
};

// Masks: bit k for kinds below 16; high-level events answer 0x0400; other kinds
// above 15 are taken only by a mask with all 16 low bits set.
enum EventMask : uint32_t {
  kMouseDownMask = 0x0002,
  kMouseUpMask = 0x0004,
  kKeyDownMask = 0x0008,
  kKeyUpMask = 0x0010,
  kAutoKeyMask = 0x0020,
  kUpdateMask = 0x0040,
  kActivateMask = 0x0100,
  kHighLevelEventMask = 0x0400,
  kEveryEvent = 0xFFFF,
};

bool EventMatchesMask(int16_t what, uint32_t mask);

enum Modifier : uint16_t {
  kActiveFlag = 0x0001,
  kButtonStateUp = 0x0080,  // set while the button is up
  kCmdKey = 0x0100,
  kShiftKey = 0x0200,
  kAlphaLock = 0x0400,
  kOptionKey = 0x0800,
  kControlKey = 0x1000,
};

// The 16-byte classic event record (in memory; never written to a file).
struct EventRecord {
  int16_t what = kNullEvent;
  uint32_t message = 0;
  uint32_t when = 0;
  Point where;
  uint16_t modifiers = 0;
};

// Key map: key code k is bit (k mod 8) of byte (k div 8).
struct KeyMap {
  uint8_t bytes[16] = {};
  bool test(uint8_t code) const { return code < 128 && ((bytes[code >> 3] >> (code & 7)) & 1); }
  void set(uint8_t code, bool down) {
    if (code >= 128) return;
    if (down) bytes[code >> 3] |= uint8_t(1u << (code & 7));
    else bytes[code >> 3] &= uint8_t(~(1u << (code & 7)));
  }
};

}  // namespace wm
