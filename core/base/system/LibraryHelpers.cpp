// Small helpers: string copies, drawing-state guard, lazy bag, resource map and dictionary reads.
#include "core/base/system/LibraryHelpers.h"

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
