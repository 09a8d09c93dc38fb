// The Script Manager's byte-type test over Mac bytes of a script, answered from the lead-byte
// flags of the international manager's converter.
#pragma once

#include <cstdint>

namespace oldmosa {

constexpr int16_t smSingleByte = 0;
constexpr int16_t smFirstByte = -1;
constexpr int16_t smLastByte = 1;
constexpr int16_t smMiddleByte = 2;

// Type of the byte at offset in text, walking the characters from the start of text. script
// -2 is the current manager's. Single-byte scripts (and converters without lead-byte flags)
// answer smSingleByte for every byte. Not emulated: scripts other than the current one.
int16_t CharacterByteType(const uint8_t* text, int32_t offset, int16_t script);

}  // namespace oldmosa
