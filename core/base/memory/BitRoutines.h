// Byte-level routines shared by several layers: the free-run search of an allocation bitmap,
// the nibble text encoding, and two XOR checksums. Plain functions without state.
#pragma once

#include <cstdint>

namespace oldmosa {

constexpr int32_t kAllocationBitmapBytes = 512;  // 4096 blocks

// Searches a 512-byte bitmap (bit 0 = least significant bit of byte 0; a set bit is a used
// block) for `wanted` clear bits in a row. run carries in the free run that ended the previous
// bitmap and receives the run reached: one that reached `wanted`, or the run at the end of the
// bitmap. Answers the first bit of that run; -1 when it began in the previous bitmap.
int32_t FindFreeBitRun(const uint8_t* bitmap, int32_t& run, int32_t wanted);

// Two characters 0x40-0x4F per byte (high four bits first); 2 x length bytes, no terminator.
void NibbleEncode(const uint8_t* source, int32_t length, uint8_t* destination);
// length bytes from 2 x length characters.
void NibbleDecode(const uint8_t* source, int32_t length, uint8_t* destination);

// The XOR of the native-order 16-bit words of the first (length mod 65536, rounded down to
// even) bytes.
int16_t XorWords16(const void* data, int32_t length);

// From seed: each big-endian 32-bit word, then each remaining byte, XORed in and followed by a
// one-bit left rotation.
uint32_t RotatingXorChecksum(uint32_t seed, const void* data, int32_t length);

}  // namespace oldmosa
