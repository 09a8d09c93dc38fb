// Converters of a database not in Unicode mode: the system's single-byte code page (Mac or
// Windows variant) with every byte passed through the application's 256-byte character map.
#pragma once

#include <array>
#include <cstdint>

#include "platform/mosa/core/VTextConverters.h"

using CharacterMap = std::array<uint8_t, 256>;
CharacterMap IdentityCharacterMap();

class VFilteredToUnicodeConverter : public mosa::VToUnicodeConverter {
 public:
  VFilteredToUnicodeConverter(bool windows, const CharacterMap& map);
  ~VFilteredToUnicodeConverter() override;
  bool Convert(const void* source, int32_t sourceBytes, int32_t* outBytesUsed, mosa::UniChar* target,
               int32_t targetCapacity, int32_t* outProduced) override;
  int32_t GetQuery() const { return 2; }

 private:
  mosa::VToUnicodeConverter* fSystem;
  bool fWindows;
  CharacterMap fMap;
};

class VFilteredFromUnicodeConverter : public mosa::VFromUnicodeConverter {
 public:
  VFilteredFromUnicodeConverter(bool windows, const CharacterMap& map);
  ~VFilteredFromUnicodeConverter() override;
  // The Windows variant writes a line or paragraph separator as CR LF, the Mac one as CR.
  bool Convert(const mosa::UniChar* source, int32_t sourceUnits, int32_t* outUnitsUsed, void* target, int32_t targetBytes,
               int32_t* outProduced) override;
  int32_t GetQuery() const { return 1; }

 private:
  mosa::VFromUnicodeConverter* fSystem;
  bool fWindows;
  CharacterMap fMap;
};
