// Key presses of the library: the character, the library's key code (letters and digits as their
// upper-case codes, tab 9, return 13, space 32, arrows 142 to 145, enter 152, escape 153,
// function keys 155 to 169...) and the command, option and shift states, each with a flag that
// says whether it matters when two key switches are compared. Built from key events, collecting
// both bytes of a double-byte character.
#pragma once

#include <cstdint>

#include "core/base/memory/VObject.h"
#include "platform/mac/events/MacEvents.h"

namespace oldmosa {

class VString;

// Library key codes used by the views.
enum : int16_t {
  kKeyTypeTab = 9,
  kKeyTypeReturn = 13,
  kKeyTypeSpace = 32,
  kKeyTypeLeftArrow = 142,
  kKeyTypeRightArrow = 143,
  kKeyTypeUpArrow = 144,
  kKeyTypeDownArrow = 145,
  kKeyTypeEnter = 152,
  kKeyTypeEscape = 153,
};

class VKeySwitch : public VObject {
 public:
  // Everything zero.
  VKeySwitch();
  // The given values; nothing marked significant.
  VKeySwitch(char16_t character, int16_t keyCode, bool command = false, bool option = false, bool shift = false);
  // Zero state, then SetFromKeyEvent.
  VKeySwitch(const EventRecord& record, bool translate);
  VKeySwitch(const VKeySwitch&) = default;
  VKeySwitch& operator=(const VKeySwitch& other);
  ~VKeySwitch() override;

  // Takes a key event; true when a complete key is held. The first byte of a double-byte
  // character answers false and waits for the next event.
  virtual bool SetFromKeyEvent(const EventRecord& record, bool translate);
  // From an event, the record's character byte; otherwise the character in the Mac set.
  virtual uint8_t GetCharCode() const;
  virtual bool HasEvent() const { return fFromEvent; }

  // Each of command, option and shift is compared only when one of the two marks it
  // significant; then the key codes must be equal (the characters are not compared).
  bool Matches(const VKeySwitch& other) const;

  char16_t GetCharacter() const { return fCharacter; }
  int16_t GetKeyCode() const { return fKeyCode; }
  bool IsCommand() const { return fCommand; }
  bool IsOption() const { return fOption; }
  bool IsShift() const { return fShift; }
  bool IsCommandSignificant() const { return fCommandSignificant; }
  bool IsOptionSignificant() const { return fOptionSignificant; }
  bool IsShiftSignificant() const { return fShiftSignificant; }
  void SetSignificant(bool command, bool option, bool shift) {
    fCommandSignificant = command, fOptionSignificant = option, fShiftSignificant = shift;
  }
  bool IsTwoByte() const { return fTwoByte; }
  int32_t GetByteCount() const { return fByteCount; }
  const EventRecord& GetRecord() const { return fRecord; }
  const EventRecord& GetLeadRecord() const { return fLeadRecord; }

 protected:
  EventRecord fRecord{};
  bool fFromEvent = false;
  EventRecord fLeadRecord{};
  uint8_t fByteCount = 0;
  uint8_t fBytes[3] = {0, 0, 0};
  bool fTwoByte = false;
  bool fTranslate = false;
  char16_t fCharacter = 0;
  int16_t fKeyCode = 0;
  bool fCommand : 1 = false;
  bool fCommandSignificant : 1 = false;
  bool fOption : 1 = false;
  bool fOptionSignificant : 1 = false;
  bool fShift : 1 = false;
  bool fShiftSignificant : 1 = false;
};

}  // namespace oldmosa
