// Small helpers: string copies, drawing-state guard, lazy bag, resource map and dictionary reads.
#include "core/base/system/LibraryHelpers.h"

#include <algorithm>
#include <cstring>

#include "core/base/files/VFile.h"
#include "core/base/memory/CStringRoutines.h"
#include "core/base/strings/VString.h"
#include "platform/mac/files/FileManager.h"
#include "platform/mac/resources/ResourceManager.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VValueBag.h"

namespace oldmosa {

void CopyPString(const uint8_t* source, uint8_t* destination, int32_t size) {
  VString::CopyPStringMax(source, destination, size);
}

void CStringToPString(uint8_t* destination, const char* source) {
  if (destination == nullptr) return;
  if (source == nullptr) {
    destination[0] = 0;
    return;
  }
  CopyCStringToPString(source, destination, 256);
}

void CopyPSubString(uint8_t* destination, int16_t size, const uint8_t* source, int16_t pos, int16_t count) {
  if (destination == nullptr || size <= 0) return;
  destination[0] = 0;
  if (source == nullptr || pos < 1 || pos > source[0] || count <= 0) return;
  int32_t n = std::min<int32_t>(count, source[0] - pos + 1);
  n = std::min<int32_t>(n, size - 1);
  std::memmove(destination + 1, source + pos, size_t(n));
  destination[0] = uint8_t(n);
}

void PStringToCString(const uint8_t* source, char* destination) {
  if (destination == nullptr) return;
  const size_t n = source != nullptr ? source[0] : 0;
  if (n > 0) std::memmove(destination, source + 1, n);
  destination[n] = 0;
}

char* PStringToCStringInPlace(uint8_t* string) {
  const size_t n = string[0];
  std::memmove(string, string + 1, n);
  string[n] = 0;
  return reinterpret_cast<char*>(string);
}

void CStringToPStringInPlace(char* string) {
  size_t n = std::strlen(string);
  if (n > 255) n = 255;
  std::memmove(string + 1, string, n);
  string[0] = char(uint8_t(n));
}

int16_t FindPString(const uint8_t* pattern, const uint8_t* text) {
  const int32_t p = pattern[0], t = text[0];
  for (int32_t at = 1; at <= t - p + 1; ++at)
    if (std::memcmp(text + at, pattern + 1, size_t(p)) == 0) return int16_t(at);
  return 0;
}

int32_t ComparePStrings(const uint8_t* a, const uint8_t* b) {
  const int32_t n = std::min(a[0], b[0]);
  for (int32_t i = 1; i <= n; ++i)
    if (a[i] != b[i]) return int32_t(a[i]) - int32_t(b[i]);
  return int32_t(a[0]) - int32_t(b[0]);
}

void DeletePSubString(uint8_t* string, int16_t pos, int16_t count) {
  const int32_t length = string[0];
  if (pos < 1 || pos > length || count <= 0) return;
  const int32_t n = std::min<int32_t>(count, length - pos + 1);
  std::memmove(string + pos, string + pos + n, size_t(length - pos - n + 1));
  string[0] = uint8_t(length - n);
}

void InsertPString(const uint8_t* insert, uint8_t* string, int16_t pos) {
  const int32_t length = string[0];
  const int32_t at = std::clamp<int32_t>(pos, 1, length + 1);
  const int32_t n = std::min<int32_t>(insert[0], 255 - length);
  if (n <= 0) return;
  uint8_t copy[256];
  std::memcpy(copy, insert, size_t(insert[0]) + 1);  // insert may lie inside string
  std::memmove(string + at + n, string + at, size_t(length - at + 1));
  std::memcpy(string + at, copy + 1, size_t(n));
  string[0] = uint8_t(length + n);
}

void ConcatPStrings(uint8_t* destination, const uint8_t* a, const uint8_t* b) {
  if (destination == b && destination != a) {
    InsertPString(a, destination, 1);
    return;
  }
  uint8_t tail[256];
  std::memcpy(tail, b, size_t(b[0]) + 1);
  if (destination != a) std::memmove(destination, a, size_t(a[0]) + 1);
  const int32_t n = std::min<int32_t>(tail[0], 255 - destination[0]);
  std::memcpy(destination + 1 + destination[0], tail + 1, size_t(n));
  destination[0] = uint8_t(destination[0] + n);
}

void ConcatPStringList(uint8_t* destination, int16_t size, std::initializer_list<PStringListItem> items) {
  if (destination == nullptr || size <= 0) return;
  const int32_t limit = std::min<int32_t>(size - 1, 255);
  uint8_t scratch[256] = {0};
  for (const PStringListItem& item : items) {
    const int32_t length = scratch[0];
    if (length >= limit) break;
    if (item.fString == nullptr) {
      scratch[length + 1] = item.fCode;
      scratch[0] = uint8_t(length + 1);
      continue;
    }
    const int32_t n = std::min<int32_t>(item.fString[0], limit - length);
    std::memcpy(scratch + 1 + length, item.fString + 1, size_t(n));
    scratch[0] = uint8_t(length + n);
  }
  std::memcpy(destination, scratch, size_t(scratch[0]) + 1);
}

StNormalizeDrawingState::StNormalizeDrawingState() {
  if (GetThemeDrawingState(&fSavedState) == noErr) NormalizeThemeDrawingState();
}

StNormalizeDrawingState::~StNormalizeDrawingState() {
  if (fSavedState != nullptr) SetThemeDrawingState(fSavedState, true);
}

void SetBagLongLazily(mosa::VValueBag** bagPointer, int32_t value) {
  if (bagPointer == nullptr) return;
  if (*bagPointer == nullptr) *bagPointer = new mosa::VValueBag();
  (*bagPointer)->SetLong("X", value);
}

int16_t OpenResourceForkOfFile(VFile& file, int8_t permission) {
  FSSpec spec;
  FSRef ref;
  if (file.GetFSSpec(spec) != 0 || FSpMakeFSRef(&spec, &ref) != noErr) return -1;
  ResFileRefNum refNum = -1;
  if (FSOpenResourceFile(&ref, 0, nullptr, permission, &refNum) != noErr) return -1;
  return refNum;
}

void GetDictionaryString(CFDictionaryRef dictionary, CFStringRef key, mosa::VString& string) {
  string.Clear();
  if (dictionary == nullptr || key == nullptr) return;
  CFTypeRef value = CFDictionaryGetValue(dictionary, key);
  if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID()) return;
  char16_t units[500];  // the 1,000-byte buffer
  if (!CFStringGetCString(static_cast<CFStringRef>(value), reinterpret_cast<char*>(units), sizeof units,
                          kCFStringEncodingUnicode)) {
    return;
  }
  string = mosa::VString(units);
}

}  // namespace oldmosa
