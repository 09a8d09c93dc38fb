// Unicode string records, UTF-16 texts and the host's comparisons.
#include "plugins/api/newer/NewerLibrary.h"

using namespace newerlib;

namespace {

constexpr int16_t kSelCompareMac = 60;
constexpr int16_t kSelCompareUnicode = 611;
constexpr int16_t kSelCreateUnistring = 612;
constexpr int16_t kSelSetUnistring = 613;
constexpr int16_t kSelDisposeUnistring = 614;

int8_t ComparisonResult(const PluginCallBlockEx& block) { return int8_t(uint8_t(block.oldBlock.param1 & 0xFF)); }

}  // namespace

PA_Unichar* PA_GetUnistring(PA_Unistring* record) { return record->chars; }

int32_t PA_GetUnistringLength(PA_Unistring* record) { return record->length; }

PA_Unistring PA_CreateUnistring(const PA_Unichar* text) {
  PluginCallBlockEx block;
  block.uniString = PA_Unistring{};
  block.oldBlock.handle = reinterpret_cast<intptr_t>(text);
  CallHost(kSelCreateUnistring, block);
  return block.uniString;
}

void PA_SetUnistring(PA_Unistring* record, const PA_Unichar* text) {
  PluginCallBlockEx block;
  block.uniString = *record;
  block.oldBlock.handle = reinterpret_cast<intptr_t>(text);
  CallHost(kSelSetUnistring, block);
  *record = block.uniString;
}

void PA_DisposeUnistring(PA_Unistring* record) {
  PluginCallBlockEx block;
  block.uniString = *record;
  CallHost(kSelDisposeUnistring, block);
  *record = PA_Unistring{};
}

int32_t PA_GetUnicharsLength(const PA_Unichar* text) {
  int32_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

PA_Unichar* PA_CopyUnichars(const PA_Unichar* source, PA_Unichar* destination, int32_t capacity) {
  while (*source != 0 && capacity > 2) {
    *destination++ = *source++;
    capacity -= 2;
  }
  *destination = 0;
  return destination;
}

int8_t PA_CompareUniBuffers(const PA_Unichar* text1, int32_t length1, const PA_Unichar* text2, int32_t length2,
                            char option, char pattern) {
  sErrorCode = 0;
  PluginCallBlockEx block;
  block.oldBlock.param1 = reinterpret_cast<intptr_t>(text1);
  block.oldBlock.param2 = reinterpret_cast<intptr_t>(text2);
  block.oldBlock.param3 = length1;
  block.oldBlock.param4 = length2;
  block.oldBlock.flagB = uint8_t(option);
  block.oldBlock.flagA = uint8_t(pattern);
  CallHost(kSelCompareUnicode, block);
  return ComparisonResult(block);
}

int8_t PA_CompareUnistrings(PA_Unistring* record1, PA_Unistring* record2, char option, char pattern) {
  return PA_CompareUniBuffers(record1->chars, record1->length, record2->chars, record2->length, option, pattern);
}

int8_t PA_CompareUnichars(const PA_Unichar* text1, const PA_Unichar* text2, char option, char pattern) {
  return PA_CompareUniBuffers(text1, PA_GetUnicharsLength(text1), text2, PA_GetUnicharsLength(text2), option,
                              pattern);
}

int8_t PA_CompareMacStrings(const char* text1, int32_t length1, const char* text2, int32_t length2, char option) {
  sErrorCode = 0;
  PluginCallBlockEx block;
  block.oldBlock.param1 = reinterpret_cast<intptr_t>(text1);
  block.oldBlock.param2 = reinterpret_cast<intptr_t>(text2);
  block.oldBlock.param3 = option != 0 ? -int64_t(length1) : length1;
  block.oldBlock.param4 = length2;
  CallHost(kSelCompareMac, block);
  return ComparisonResult(block);
}
