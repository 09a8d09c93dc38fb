// Tokenised code of a method.
#include "language/values/VZkTokens.h"

#include "platform/mac/memory/MacMemory.h"

VZkTokens::VZkTokens(const void* data, int32_t size, int16_t* result) {
  bool ok = size == 0 || (data != nullptr && size > 0);
  if (ok && size > 0) fData.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  if (result != nullptr) *result = ok ? 0 : -1;
}

VZkTokens::~VZkTokens() {
  for (TokenizedCode line : fLines)
    if (line != nullptr) DisposeHandle(line);
}
