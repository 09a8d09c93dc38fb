// A key switch bound to a command number, as the 'XKEY' resources list them; with the text
// that shows it in menus.
#pragma once

#include <cstdint>

#include "core/views/VKeySwitch.h"

namespace oldmosa {

class VShortcut : public VKeySwitch {
 public:
  // Character 0, the key code and modifier states, the command number and the toggle flag.
  VShortcut(int32_t command, int16_t keyCode, bool commandKey, bool optionKey, bool shiftKey, bool toggle);
  ~VShortcut() override;

  int32_t GetCommand() const { return fCommandNumber; }
  // When the shortcut fires, its command's value is switched between 0 and 1 first.
  bool IsToggle() const { return fToggle != 0; }

  // The modifier names of string list 9000 (items 2, 3, 4 for command, option, shift) joined
  // by "+", then the key's name (its item of list 9000, or the key as a character; keypad
  // keys as their digits).
  virtual void GetDisplayText(VString& text) const;

 private:
  int32_t fCommandNumber;
  int32_t fToggle;
};

}  // namespace oldmosa
