// Character to key-code table of the ANSI layout.
#include "platform/wm/KeyCodes.h"

#include <cstring>

namespace wm {

bool KeyForCharacter(char c, uint8_t* keyCode, bool* shift) {
  static const char kLetters[] = "asdfhgzxcv\0bqweryt123465=97-80]ou[ip\0lj'k;\\,/nm.\0\0`";
  static const char kShifted[] = "ASDFHGZXCV\0BQWERYT!@#$^%+(&_*)}OU{IP\0LJ\"K:|<?NM>\0\0~";
  uint8_t code = 0;
  bool shifted = false;
  if (c == '\r' || c == '\n') code = kVK_Return;
  else if (c == '\t') code = kVK_Tab;
  else if (c == ' ') code = kVK_Space;
  else if (c == 0x1B) code = kVK_Escape;
  else if (c == 0x08) code = kVK_Delete;
  else {
    if (c == 0) return false;
    const void* at = std::memchr(kLetters, c, sizeof kLetters - 1);
    if (at) code = uint8_t(static_cast<const char*>(at) - kLetters);
    else if ((at = std::memchr(kShifted, c, sizeof kShifted - 1))) {
      code = uint8_t(static_cast<const char*>(at) - kShifted);
      shifted = true;
    } else
      return false;
  }
  if (keyCode) *keyCode = code;
  if (shift) *shift = shifted;
  return true;
}

}  // namespace wm
