// Values of print settings and page formats, and their flattened form: one small XML element,
// "<pmsettings .../>" or "<pmformat .../>", attributes in any order, unknown ones ignored.
// Flattened bytes come from stored records (outside data): the reader is bounded, refuses
// anything it does not understand and never keeps a value out of range.
#pragma once

#include <cstdint>
#include <string>

namespace pmflat {

constexpr double kMaxPaper = 14400;  // points (200 inches)
constexpr double kMaxScale = 10000;  // percent
constexpr size_t kMaxJobName = 255;  // bytes
constexpr int64_t kMaxFlatSize = 4096;

struct SettingsValues {
  uint32_t copies = 1;
  uint32_t firstPage = 1;
  uint32_t lastPage = 0x7FFFFFFF;
  uint32_t minPage = 1, maxPage = 0x7FFFFFFF;
  uint32_t colorMode = 3;  // colour
  std::string jobName;
};

struct FormatValues {
  double paperWidth = 612, paperHeight = 792;  // points, portrait
  double marginLeft = 18, marginTop = 18, marginRight = 18, marginBottom = 18;
  uint16_t orientation = 1;
  double scale = 100;  // percent
  double hRes = 72, vRes = 72;
};

// A scale of 0 (or one that is not a positive number) counts as 100.
double EffectiveScale(double scale);

bool Valid(const SettingsValues& v);
bool Valid(const FormatValues& v);

std::string Write(const SettingsValues& v);
std::string Write(const FormatValues& v);
// False (out untouched) for bytes that are not one well-formed element of the kind with valid values.
bool Read(const char* data, int64_t size, SettingsValues* out);
bool Read(const char* data, int64_t size, FormatValues* out);

}  // namespace pmflat
