// The writing side of the method-code generator (VCodeGenerator, declared with the language
// values) and the string-list reader it uses.
#pragma once

#include <cstdint>

#include "language/values/LanguageParameterList.h"
#include "platform/mac/MacTypes.h"

constexpr uint32_t kConstantsListType = 0x5A6B4B23;  // 'ZkK#'
constexpr uint32_t kStringListType = 0x53545223;     // 'STR#'

// The resource (type, id) of the program's internal database (a copy the caller disposes), or
// null. Installed by the application; without it no list is found.
using InternalResourceReader = Handle (*)(uint32_t type, int16_t id);
void SetInternalResourceReader(InternalResourceReader reader);

// Item n of a string list into a length-prefixed string (empty when missing): constant names
// for 'ZkK#', else a list resource of a 16-bit count and length-prefixed strings.
bool GetResourceListString(uint32_t type, int16_t list, int16_t item, uint8_t* out);

// Forgets the remembered list items (tests, language changes).
void ClearCodeGeneratorCaches();
