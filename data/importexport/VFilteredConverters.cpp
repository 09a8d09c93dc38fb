#include "data/importexport/VFilteredConverters.h"

#include <new>
#include <vector>

CharacterMap IdentityCharacterMap() {
  CharacterMap map;
  for (int i = 0; i < 256; ++i) map[size_t(i)] = uint8_t(i);
  return map;
}

VFilteredToUnicodeConverter::VFilteredToUnicodeConverter(bool windows, const CharacterMap& map)
    : fSystem(mosa::VTextConverters::RetainToUnicodeConverter(windows ? mosa::VTC_Win32Ansi : mosa::VTC_MacOSAnsi)),
      fWindows(windows),
      fMap(map) {}

VFilteredToUnicodeConverter::~VFilteredToUnicodeConverter() {
  if (fSystem != nullptr) fSystem->Release();
}

bool VFilteredToUnicodeConverter::Convert(const void* source, int32_t sourceBytes, int32_t* outBytesUsed,
                                          mosa::UniChar* target, int32_t targetCapacity, int32_t* outProduced) {
  *outBytesUsed = 0;
  *outProduced = 0;
  if (fSystem == nullptr || sourceBytes < 0) return false;
  std::vector<uint8_t> translated;
  try {
    translated.resize(size_t(sourceBytes));
  } catch (const std::bad_alloc&) {
    return false;
  }
  const uint8_t* in = static_cast<const uint8_t*>(source);
  for (int32_t i = 0; i < sourceBytes; ++i) translated[size_t(i)] = fMap[in[i]];
  return fSystem->Convert(translated.data(), sourceBytes, outBytesUsed, target, targetCapacity, outProduced);
}

VFilteredFromUnicodeConverter::VFilteredFromUnicodeConverter(bool windows, const CharacterMap& map)
    : fSystem(mosa::VTextConverters::RetainFromUnicodeConverter(windows ? mosa::VTC_Win32Ansi
                                                                        : mosa::VTC_MacOSAnsi)),
      fWindows(windows),
      fMap(map) {}

VFilteredFromUnicodeConverter::~VFilteredFromUnicodeConverter() {
  if (fSystem != nullptr) fSystem->Release();
}

bool VFilteredFromUnicodeConverter::Convert(const mosa::UniChar* source, int32_t sourceUnits, int32_t* outUnitsUsed,
                                            void* target, int32_t targetBytes, int32_t* outProduced) {
  *outUnitsUsed = 0;
  *outProduced = 0;
  if (fSystem == nullptr) return false;
  uint8_t* out = static_cast<uint8_t*>(target);
  int32_t used = 0, produced = 0;
  bool complete = true;
  while (used < sourceUnits) {
    // The run up to the next separator goes through the system converter.
    int32_t end = used;
    while (end < sourceUnits && source[end] != 0x2028 && source[end] != 0x2029) ++end;
    if (end > used) {
      int32_t u = 0, p = 0;
      bool whole = fSystem->Convert(source + used, end - used, &u, out + produced, targetBytes - produced, &p);
      used += u;
      produced += p;
      if (!whole) {
        complete = false;
        break;
      }
    }
    if (used < sourceUnits) {
      int32_t need = fWindows ? 2 : 1;
      if (targetBytes - produced < need) {
        complete = false;
        break;
      }
      out[produced++] = 13;
      if (fWindows) out[produced++] = 10;
      ++used;
    }
  }
  for (int32_t i = 0; i < produced; ++i) out[i] = fMap[out[i]];
  *outUnitsUsed = used;
  *outProduced = produced;
  return complete;
}
