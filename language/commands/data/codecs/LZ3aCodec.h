// The fast block codec 'LZ3a': single-pass LZ whose copy items name an entry of a hash
// table that the reader rebuilds as the writer did. No entropy coding.
//
// Stream: a flag word (byte 0: 0 compressed, 1 copy form; bytes 1-3 are 0), then either the
// source unchanged, or groups of a 16-bit control word (low byte first; bit i for item i:
// 0 literal byte, 1 copy item of two bytes b0 b1 naming entry ((b0 & 0xF0) << 4) | b1 with
// length (b0 & 0x0F) + 3) followed by up to 16 items.
#pragma once

#include <cstdint>

// Damaged input: the stream cannot be expanded into the destination.
constexpr int32_t kLZ3aDamaged = -1;

// Compresses `length` bytes; `destination` needs room for length + 34 bytes. Answers the
// output length; data that does not shrink ends in the copy form (length + 4).
int32_t CompressLZ3a(const uint8_t* source, uint8_t* destination, int32_t length);

// Expands `length` compressed bytes into `destination`, which holds `destinationSize`
// bytes and receives nothing beyond them. Answers the output length, or kLZ3aDamaged.
int32_t ExpandLZ3a(const uint8_t* source, uint8_t* destination, int32_t destinationSize, int32_t length);
