// Character sets by number, IANA name and MIB number; converters between bytes and UTF-16.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/mosa/core/VMemoryBuffer.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

namespace mosa {

// Bytes of one character set to UTF-16. Reference counted; made by VTextConverters.
class VToUnicodeConverter : public VObject, public IRefCountable {
public:
  // Converts as many whole characters as fit; *outBytesUsed and *outProduced receive what was
  // consumed and written. Answers false when the target became full before the source ended.
  // Bytes that form no character become U+FFFD. An incomplete sequence at the end of the
  // source is left unused (so a caller can feed the rest later).
  virtual bool Convert(const void* source, int32_t sourceBytes, int32_t* outBytesUsed, UniChar* target,
                       int32_t targetCapacity, int32_t* outProduced) = 0;
  // Converts the whole block into a string (replacing its text); answers false on failure.
  bool ConvertString(const void* source, int32_t sourceBytes, int32_t* outBytesUsed, VString& out);
};

// UTF-16 to the bytes of one character set. Reference counted; made by VTextConverters.
class VFromUnicodeConverter : public VObject, public IRefCountable {
public:
  // Converts as many whole characters as fit. A character the set lacks becomes its
  // substitution byte. Answers false when the target became full before the source ended.
  virtual bool Convert(const UniChar* source, int32_t sourceUnits, int32_t* outUnitsUsed, void* target,
                       int32_t targetBytes, int32_t* outProduced) = 0;
  // Converts everything, growing the buffer; the bytes are appended. Answers false when
  // memory is short.
  bool ConvertRealloc(const UniChar* source, int32_t sourceUnits, VMemoryBuffer& out);
};

// The framework's list of character sets. Not emulated: sets outside this list.
class VTextConverters {
public:
  // Set of an IANA name or alias, case ignored ("utf-8", "Latin1"...); VTC_UNKNOWN when none.
  static CharSet GetCharSetFromName(const VString& name);
  // The set's preferred IANA name; false (and empty) for an unknown set.
  static bool GetNameFromCharSet(CharSet cs, VString& outName);
  // Set of an IANA MIB enum number; VTC_UNKNOWN when none.
  static CharSet GetCharSetFromMIBEnum(int32_t mib);
  // MIB enum number of a set; 0 when none.
  static int32_t GetMIBEnumFromCharSet(CharSet cs);
  // Every set (names and numbers, in the list's order); the web sets are those a browser
  // may be sent.
  static void EnumCharsets(std::vector<std::pair<VString, CharSet>>& out);
  static void EnumWebCharsets(std::vector<std::pair<VString, CharSet>>& out);

  // Byte-order mark at the start of the bytes: answers whether there is one, with its set
  // and length (UTF-8, UTF-16 and UTF-32 of either order).
  static bool ParseBOM(const void* bytes, size_t size, CharSet& outCharSet, size_t& outBOMSize);

  // New converters (the caller releases them); null for an unknown set.
  static VToUnicodeConverter* RetainToUnicodeConverter(CharSet cs);
  static VFromUnicodeConverter* RetainFromUnicodeConverter(CharSet cs);

  // Whole-block conversions; false for an unknown set (and, from UTF-16, when a character
  // has no form in the set: the output then holds substitutes).
  static bool ConvertToVString(const void* bytes, size_t size, CharSet cs, VString& out);
  static bool ConvertFromVString(const VString& s, CharSet cs, std::string& out);

  // The converter name ICU knows the set by; null for an unknown set.
  static const char* GetICUName(CharSet cs);
};

}  // namespace mosa
