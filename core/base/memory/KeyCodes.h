// Mac virtual key codes to the library's key codes, and keys to the indexes of their names.
#pragma once

#include <cstdint>

namespace oldmosa {

// Library key code of a virtual key code (low 7 bits used); 0 when it has none.
// Keys outside the fixed table give their shifted character when it is a digit or an
// upper-case letter (through the US keyboard layout; the keyboard layouts are not here yet).
int16_t MacKeyCodeToKey(int16_t virtualKeyCode);
// Index of the key's name in the localised string list 9000; 0 when it has no name.
int16_t KeyToNameIndex(int16_t key);
// Index of the name of a character (low byte used); 0 when it has none.
int16_t CharToNameIndex(uint16_t character);
// 0 to 15 for '0'-'9', 'A'-'F', 'a'-'f'; -1 otherwise.
int16_t HexDigitValue(uint16_t character);

}  // namespace oldmosa
