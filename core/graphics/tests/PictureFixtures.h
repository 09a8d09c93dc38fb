// Picture files for the tests, made with the libraries themselves (PNG, JPEG, GIF, TIFF) or by
// hand (BMP, PICT with PackBitsRect and DirectBitsRect of pack types 1 and 4).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace picturetest {

// The test image: w x h, opaque, colour by quadrant: red top left, green top right, blue bottom
// left, white bottom right (0xAARRGGBB).
uint32_t QuadrantColour(int32_t x, int32_t y, int32_t w, int32_t h);
std::vector<uint32_t> QuadrantPixels(int32_t w, int32_t h);

std::vector<uint8_t> MakePNG(int32_t w, int32_t h, const std::vector<uint32_t>& argb);
std::vector<uint8_t> MakeJPEG(int32_t w, int32_t h, const std::vector<uint32_t>& argb);
std::vector<uint8_t> MakeGIF(int32_t w, int32_t h, const std::vector<uint32_t>& argb);
std::vector<uint8_t> MakeTIFF(int32_t w, int32_t h, const std::vector<uint32_t>& argb);
std::vector<uint8_t> MakeBMP24(int32_t w, int32_t h, const std::vector<uint32_t>& argb);
// A version 2 picture (no file header) holding one PackBitsRect of 8-bit indexes (a table of
// the colours used), or one DirectBitsRect of pack type 1 or 4.
std::vector<uint8_t> MakePackBitsPICT(int32_t w, int32_t h, const std::vector<uint32_t>& argb);
std::vector<uint8_t> MakeDirectPICT(int32_t w, int32_t h, const std::vector<uint32_t>& argb, int packType);

// Big-endian writers.
void Put16(std::vector<uint8_t>& v, uint32_t x);
void Put32(std::vector<uint8_t>& v, uint32_t x);
// PackBits of one row.
std::vector<uint8_t> PackBits(const uint8_t* row, size_t n);

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
// A fresh temporary folder (removed by RemoveTree).
std::string MakeTempDir();
void RemoveTree(const std::string& dir);

}  // namespace picturetest
