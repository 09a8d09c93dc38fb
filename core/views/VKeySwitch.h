// Key event handed to a view: the library's key type (13 Return, 32 space, 144 up arrow, 145 down
// arrow, 152 Enter...), the character and the modifiers. Stand-in until the views subsystem brings
// its event records.
#pragma once

#include <cstdint>

namespace oldmosa {

enum : int16_t {
  kKeyTypeReturn = 13,
  kKeyTypeSpace = 32,
  kKeyTypeUpArrow = 144,
  kKeyTypeDownArrow = 145,
  kKeyTypeEnter = 152,
};

class VKeySwitch {
 public:
  explicit VKeySwitch(int16_t keyType, char16_t character = 0, uint16_t modifiers = 0)
      : fKeyType(keyType), fCharacter(character), fModifiers(modifiers) {}

  int16_t GetKeyType() const { return fKeyType; }
  char16_t GetCharacter() const { return fCharacter; }
  uint16_t GetModifiers() const { return fModifiers; }

 private:
  int16_t fKeyType;
  char16_t fCharacter;
  uint16_t fModifiers;
};

}  // namespace oldmosa
