// The compact block codec 'LZSS': LZ77 over an 8 KiB window followed by static Huffman
// coding per block (the data stream of the lh5 method, with no archive header).
//
// Stream, bits most significant first: blocks of [16-bit item count, code-length code
// (5-bit counts), literal/length code (9-bit count), position code (4-bit counts), items],
// then 7 zero bits completing the last byte. Symbols 0-255 are literals, 256-509 matches
// of length symbol - 253; a position class c gives the distance value 0, 1, or
// 2^(c-1) plus c - 1 further bits; a match copies from distance value + 1 bytes back.
#pragma once

#include <cstdint>

// The coder's working memory could not be obtained.
constexpr int32_t kLZSSMemoryFull = -108;
// The output would not fit the destination.
constexpr int32_t kLZSSNoRoom = -1;
// Damaged input: the stream does not expand to the expected length.
constexpr int32_t kLZSSDamaged = -2;

// Compresses `length` bytes into `destination`, which holds `capacity` bytes. Answers the
// number of bytes written, kLZSSNoRoom or kLZSSMemoryFull.
int32_t CompressLZSS(const uint8_t* source, uint8_t* destination, int32_t length, int32_t capacity);

// Expands into exactly `uncompressedLength` bytes, reading at most `compressedLength` bytes
// (bits past them read as zero). Answers `uncompressedLength`, kLZSSDamaged or kLZSSMemoryFull.
int32_t ExpandLZSS(const uint8_t* source, uint8_t* destination, int32_t uncompressedLength,
                   int32_t compressedLength);
